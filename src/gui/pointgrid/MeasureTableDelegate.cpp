/*
 * Creates, fills and saves the cell editors of measure rows. getWidget picks the editor by the
 * column's title, and both readData forms switch on the same column, so the three switches must
 * agree on which columns have a combo box. The form with typed text loads the stored value and
 * then lays the typing over it; saveData turns the editor back into text and hands it on.
 */
#include "MeasureTableDelegate.h"

#include <QComboBox>
#include <QLineEdit>

#include "AbstractMeasureItem.h"
#include "AbstractTreeItem.h"
#include "ControlMeasure.h"
#include "MeasureTableModel.h"
#include "TableColumn.h"

namespace Tavi {
  namespace ZeruRir {
    MeasureTableDelegate::MeasureTableDelegate() {
    }


    MeasureTableDelegate::~MeasureTableDelegate() {
    }


    QWidget *MeasureTableDelegate::getWidget(TableColumn const *column) const {
      QComboBox *combo = nullptr;
      switch (AbstractMeasureItem::getColumn(column->getTitle())) {
        case AbstractMeasureItem::EditLocked:
        case AbstractMeasureItem::Ignored:
          combo = new QComboBox;
          combo->addItems({"Yes", "No"});
          return combo;
        case AbstractMeasureItem::MeasureType:
          combo = new QComboBox;
          // The order matters: readData uses the value of the measure type as the index into this
          // list.
          combo->addItems({"Candidate", "Manual", "RegisteredPixel", "RegisteredSubPixel"});
          return combo;
        default:
          return new QLineEdit;
      }
    }


    void MeasureTableDelegate::readData(QWidget *widget, AbstractTreeItem *row,
                                        TableColumn const *column) const {
      const QString title = column->getTitle();
      const QString text = row->getFormattedData(title);
      // The row must stand for a measure, as its untyped pointer is cast without a check.
      ControlMeasure *measure = static_cast<ControlMeasure *>(row->getPointer());
      // Null for a line edit; only the combo box columns below use it.
      QComboBox *combo = qobject_cast<QComboBox *>(widget);

      switch (AbstractMeasureItem::getColumn(title)) {
        case AbstractMeasureItem::EditLocked:
          // Index 0 is Yes and 1 is No, in the order getWidget added them.
          combo->setCurrentIndex(measure->IsEditLocked() ? 0 : 1);
          break;
        case AbstractMeasureItem::Ignored:
          combo->setCurrentIndex(measure->IsIgnored() ? 0 : 1);
          break;
        case AbstractMeasureItem::MeasureType:
          combo->setCurrentIndex(ControlMeasure::StringToMeasureType(text));
          break;
        default:
          static_cast<QLineEdit *>(widget)->setText(text);
          break;
      }
    }


    // The yes/no cells take "y" or "n" at once; "Ignored" tries "No" last.
    void MeasureTableDelegate::readData(QWidget *widget, AbstractTreeItem *row,
                                        TableColumn const *column, QString newData) const {
      // With the stored value loaded first, a text that matches neither word, such as "x", leaves
      // that value selected in a yes/no cell.
      readData(widget, row, column);
      QComboBox *combo = qobject_cast<QComboBox *>(widget);
      const QString typed = newData.toLower();
      switch (AbstractMeasureItem::getColumn(column->getTitle())) {
        case AbstractMeasureItem::EditLocked:
          if (QString("yes").startsWith(typed)) {
            combo->setCurrentIndex(0);
          }
          else if (QString("no").startsWith(typed)) {
            combo->setCurrentIndex(1);
          }
          break;
        case AbstractMeasureItem::Ignored:
          if (QString("yes").startsWith(typed)) {
            combo->setCurrentIndex(0);
          }
          // No letter starts both words, so the order matters only for empty text: it matches both
          // and ends on No here, while EditLocked stops at Yes.
          if (QString("no").startsWith(typed)) {
            combo->setCurrentIndex(1);
          }
          break;
        case AbstractMeasureItem::MeasureType:
          selectByPrefix(widget, newData);
          break;
        default:
          static_cast<QLineEdit *>(widget)->setText(newData);
          break;
      }
    }


    void MeasureTableDelegate::saveData(QWidget *widget, AbstractTreeItem *row,
                                        TableColumn const *column) const {
      const QString value = editorText(widget);
      // The warning is empty unless the edit unlocks a locked measure.
      confirmAndSave(row, column, value,
                     MeasureTableModel::getMeasureWarningMessage(row, column, value));
    }
  }
}
