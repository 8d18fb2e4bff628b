/*
 * Builds the parts that the point and measure dialogs have in common. A dialog creates the list,
 * fills it from the cube list, adds the buttons and reads the selected texts back after it closes.
 */
#include "PteditFileList.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>

#include "ControlPoint.h"
#include "SerialNumberList.h"

namespace Tavi {
  void PteditFileList::fill(QListWidget *list, SerialNumberList &cubes, const QStringList &chosen,
                            const ControlPoint *point) {
    // Counts the chosen rows already in front, which keeps them in list order: files a, b, c, d
    // with b and d chosen give b, d, a, c.
    int front = 0;
    for (int j = 0; j < cubes.size(); j++) {
      // This comes before the look at chosen, so an image the point already measures is left out
      // even when it was asked for.
      if (point && point->HasSerialNumber(cubes.serialNumber(j))) continue;
      const QString file = cubes.fileName(j);
      QListWidgetItem *item = new QListWidgetItem(file);
      if (chosen.contains(file, Qt::CaseSensitive)) {
        list->insertItem(front++, item);
        // Selected after the insertion, because an item outside a list widget has no selection to
        // join.
        item->setSelected(true);
      }
      else {
        list->addItem(item);
      }
    }
  }


  QStringList PteditFileList::selected(const QListWidget *list) {
    QStringList files;
    for (const QListWidgetItem *item : list->selectedItems()) files << item->text();
    return files;
  }


  QListWidget *PteditFileList::create(QDialog *dialog) {
    QListWidget *list = new QListWidget(dialog);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
  }


  QPushButton *PteditFileList::addButtons(QDialog *dialog, QBoxLayout *layout) {
    QPushButton *ok = new QPushButton("OK", dialog);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QPushButton *cancel = new QPushButton("Cancel", dialog);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QHBoxLayout *row = new QHBoxLayout;
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    return ok;
  }
}
