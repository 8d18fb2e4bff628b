/*
 * Shared helpers for cell editors: reading an editor's text, storing it in the row after an
 * optional question, and preselecting a combo box entry from typed text.
 */
#include "AbstractTableDelegate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

#include "AbstractTreeItem.h"
#include "TableColumn.h"

namespace Tavi {
  namespace ZeruRir {
    AbstractTableDelegate::AbstractTableDelegate() : QObject(nullptr) {
    }


    AbstractTableDelegate::~AbstractTableDelegate() {
    }


    QString AbstractTableDelegate::editorText(QWidget *widget) {
      if (QComboBox *combo = qobject_cast<QComboBox *>(widget)) {
        return combo->currentText();
      }
      // The cast is unchecked, so an editor that is no combo box has to be a QLineEdit.
      return static_cast<QLineEdit *>(widget)->text();
    }


    void AbstractTableDelegate::confirmAndSave(AbstractTreeItem *row, TableColumn const *column,
                                               const QString &value, const QString &question) {
      if (!question.isEmpty()) {
        QMessageBox::StandardButton status = QMessageBox::warning(
            nullptr, "Change cell?", question, QMessageBox::Yes | QMessageBox::No,
            QMessageBox::NoButton);
        // Anything but an explicit Yes leaves the row untouched.
        if (status != QMessageBox::Yes) {
          return;
        }
      }
      row->setData(column->getTitle(), value);
    }


    // Walked from the last entry up, so the first match in index order wins.
    void AbstractTableDelegate::selectByPrefix(QWidget *widget, const QString &newData) {
      // The widget has to be a combo box. With entries "Free" and "Fixed", typing "f" selects
      // index 1, then 0, and 0 stays. An empty text matches every entry and so ends at index 0.
      QComboBox *combo = static_cast<QComboBox *>(widget);
      for (int i = combo->count() - 1; i >= 0; i--) {
        if (combo->itemText(i).toLower().startsWith(newData.toLower())) {
          combo->setCurrentIndex(i);
        }
      }
    }
  }
}
