/*
 * Supplies the editors of the point table and moves values between them and a row. The column
 * title decides the kind of editor, and loading relies on the same choice, so a widget must be
 * used with the column it was made for. Combo entries are selected by position, which ties their
 * order here to the numeric values ControlPoint returns. Saving goes through a warning text that
 * PointTableModel works out first.
 */
#include "PointTableDelegate.h"

#include <QComboBox>
#include <QLineEdit>

#include "AbstractPointItem.h"
#include "AbstractTreeItem.h"
#include "ControlMeasure.h"
#include "ControlPoint.h"
#include "PointTableModel.h"
#include "TableColumn.h"

namespace Tavi {
  namespace ZeruRir {
    namespace {
      // Keeps the entries in the given order, on which the index selection in readData() depends.
      // The combo has no parent yet.
      QComboBox *comboOf(const QStringList &entries) {
        QComboBox *combo = new QComboBox;
        combo->addItems(entries);
        return combo;
      }
    }


    PointTableDelegate::PointTableDelegate() {
    }


    PointTableDelegate::~PointTableDelegate() {
    }


    QWidget *PointTableDelegate::getWidget(TableColumn const *column) const {
      switch (AbstractPointItem::getColumn(column->getTitle())) {
        case AbstractPointItem::PointType:
          // The order matters: readData() uses the value from StringToPointType() directly as the
          // index.
          return comboOf({ControlPoint::PointTypeToString(ControlPoint::Fixed),
                          ControlPoint::PointTypeToString(ControlPoint::Constrained),
                          ControlPoint::PointTypeToString(ControlPoint::Free)});
        case AbstractPointItem::EditLock:
        case AbstractPointItem::Ignored:
          // "Yes" is index 0 and "No" index 1, as readData() expects for both flags.
          return comboOf({"Yes", "No"});
        case AbstractPointItem::Reference:
          // Left empty because the entries depend on the point, which is not known until
          // readData().
          return new QComboBox;
        case AbstractPointItem::APrioriSPSource:
          // The position of each name must equal its surface point source value, and likewise
          // below for the radius source.
          return comboOf({"None", "User", "AverageOfMeasures", "Reference", "Basemap",
                          "BundleSolution"});
        case AbstractPointItem::APrioriRadiusSource:
          return comboOf({"None", "User", "AverageOfMeasures", "Ellipsoid", "DEM",
                          "BundleSolution"});
        default:
          return new QLineEdit;
      }
    }


    // A point without a reference measure fails here with the point's own
    // error, after its serial numbers are in.
    void PointTableDelegate::readData(QWidget *widget, AbstractTreeItem *row,
                                      TableColumn const *column) const {
      const QString title = column->getTitle();
      const QString text = row->getFormattedData(title);
      // The cast is unchecked, so the row must be one that stands for a control point.
      ControlPoint *point = static_cast<ControlPoint *>(row->getPointer());
      // Null for a line edit; the cases that use combo are those for which getWidget() makes a
      // combo box.
      QComboBox *combo = qobject_cast<QComboBox *>(widget);

      switch (AbstractPointItem::getColumn(title)) {
        case AbstractPointItem::PointType:
          combo->setCurrentIndex(ControlPoint::StringToPointType(text));
          break;
        case AbstractPointItem::EditLock:
          combo->setCurrentIndex(point->IsEditLocked() ? 0 : 1);
          break;
        case AbstractPointItem::Ignored:
          combo->setCurrentIndex(point->IsIgnored() ? 0 : 1);
          break;
        case AbstractPointItem::Reference:
          // Entry i is the serial number of measure i, so the measure's index selects it: if the
          // second of three measures is the reference, index 1 is chosen.
          for (int i = 0; i < point->GetNumMeasures(); i++) {
            combo->insertItem(i, point->GetMeasure(i)->GetCubeSerialNumber());
          }
          combo->setCurrentIndex(point->IndexOfRefMeasure());
          break;
        case AbstractPointItem::APrioriSPSource:
          combo->setCurrentIndex(ControlPoint::StringToSurfacePointSource(text));
          break;
        case AbstractPointItem::APrioriRadiusSource:
          combo->setCurrentIndex(ControlPoint::StringToRadiusSource(text));
          break;
        default:
          static_cast<QLineEdit *>(widget)->setText(text);
          break;
      }
    }


    void PointTableDelegate::readData(QWidget *widget, AbstractTreeItem *row,
                                      TableColumn const *column, QString newData) const {
      // Loading the row's own value first is needed for the reference column, whose combo has no
      // entries to select from before that.
      readData(widget, row, column);
      if (qobject_cast<QComboBox *>(widget)) {
        selectByPrefix(widget, newData);
      }
      else {
        static_cast<QLineEdit *>(widget)->setText(newData);
      }
    }


    void PointTableDelegate::saveData(QWidget *widget, AbstractTreeItem *row,
                                      TableColumn const *column) const {
      const QString value = editorText(widget);
      // The message is worked out before the save starts, so it compares the new value with what
      // the row still holds.
      confirmAndSave(row, column, value,
                     PointTableModel::getPointWarningMessage(row, column, value));
    }
  }
}
