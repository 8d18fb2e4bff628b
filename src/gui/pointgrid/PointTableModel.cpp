/*
 * Shows the control points of the tree model as a table. Rows, counts and positions are asked of
 * the tree model or the sorted list with the point item kind, so measures don't appear as rows.
 * Selections made in the tree are translated into point rows. Before an edit is saved, a static
 * check decides whether the user must be asked, and a null string means no question.
 */
#include "PointTableModel.h"

#include "AbstractPointItem.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "Latitude.h"
#include "Longitude.h"
#include "PointTableDelegate.h"
#include "SurfacePoint.h"
#include "TableColumn.h"

namespace Tavi {
  namespace ZeruRir {
    PointTableModel::PointTableModel(AbstractTreeModel *model)
        : AbstractTableModel(model, new PointTableDelegate) {
      // Passes the tree model's count changes on as the table's own.
      connect(model, &AbstractTreeModel::filterCountsChanged, this,
              &AbstractTableModel::filterCountsChanged);
      connect(model, &AbstractTreeModel::treeSelectionChanged, this,
              &PointTableModel::handleTreeSelectionChanged);
    }


    PointTableModel::~PointTableModel() {
    }


    QList<AbstractTreeItem *> PointTableModel::getItems(int start, int end) {
      // The item kind must be the same here, in the other getItems() and in indexOfVisibleItem(),
      // so that positions and rows agree.
      return getSortedItems(start, end, AbstractTreeModel::PointItems);
    }


    QList<AbstractTreeItem *> PointTableModel::getItems(AbstractTreeItem *item1,
                                                        AbstractTreeItem *item2) {
      return getSortedItems(item1, item2, AbstractTreeModel::PointItems);
    }


    QList<AbstractTreeItem *> PointTableModel::getSelectedItems() {
      return getDataModel()->getSelectedItems(AbstractTreeModel::PointItems, true);
    }


    int PointTableModel::getVisibleRowCount() const {
      return getDataModel()->getVisibleItemCount(AbstractTreeModel::PointItems, true);
    }


    QString PointTableModel::getWarningMessage(AbstractTreeItem const *row,
                                               TableColumn const *column,
                                               QString valueToSave) const {
      // The rules sit in a static method so that the delegate can apply them without a table
      // model.
      return getPointWarningMessage(row, column, valueToSave);
    }


    int PointTableModel::indexOfVisibleItem(AbstractTreeItem const *item) const {
      return indexOfSortedItem(item, AbstractTreeModel::PointItems);
    }


    // Only when all three values of the group are missing: one of them set
    // means the point item fills in nothing.
    QString PointTableModel::getPointWarningMessage(AbstractTreeItem const *row,
                                                    TableColumn const *column,
                                                    QString valueToSave) {
      const QString title = column->getTitle();
      const AbstractPointItem::Column which = AbstractPointItem::getColumn(title);
      // Lower case makes the comparisons below accept "No" and "Null" in any spelling of case.
      const QString value = valueToSave.toLower();

      // Settled before the point is looked at, since the row's text is enough. Changing "Yes" to
      // "No" asks; "No" to "Yes", or an unchanged value, does not.
      if (which == AbstractPointItem::EditLock) {
        if (value == "no" && row->getFormattedData(title).toLower() == "yes") {
          return "Are you sure you want to unlock control point [" + row->getFormattedData() +
                 "] for editing?";
        }
        return QString();
      }

      const ControlPoint *point = static_cast<const ControlPoint *>(row->getPointer());
      // Must come before the point is used below. Saving "null" sets no value, so it raises no
      // question either.
      if (!point || value == "null") {
        return QString();
      }
      if (which == AbstractPointItem::APrioriSPLat || which == AbstractPointItem::APrioriSPLon ||
          which == AbstractPointItem::APrioriSPRadius) {
        const SurfacePoint apriori = point->GetAprioriSurfacePoint();
        // Typing a latitude while latitude, longitude and radius are all invalid asks; if the
        // longitude is already valid, the test fails and no question is asked.
        if (!apriori.GetLatitude().isValid() && !apriori.GetLongitude().isValid() &&
            !apriori.GetLocalRadius().isValid()) {
          return "Some of the a priori surface point values are currently null. The surface "
                 "point lat and lon will be set to 0 if they are null, and the radius will be "
                 "set to 10,000 if it is null. Is this okay?";
        }
      }
      // The same rule for the sigmas, judged apart from the coordinates: a point with valid
      // coordinates but no sigma still asks here.
      if (which == AbstractPointItem::APrioriSPLatSigma ||
          which == AbstractPointItem::APrioriSPLonSigma ||
          which == AbstractPointItem::APrioriSPRadiusSigma) {
        const SurfacePoint apriori = point->GetAprioriSurfacePoint();
        if (!apriori.GetLatSigmaDistance().isValid() &&
            !apriori.GetLonSigmaDistance().isValid() &&
            !apriori.GetLocalRadiusSigma().isValid()) {
          return "The sigma values are currently null. The other sigmas will be set to 10,000, "
                 "which currently represents 'free'. Is this okay?";
        }
      }
      return QString();
    }


    void PointTableModel::setGlobalSelection(bool selected) {
      // Acts on all item kinds, not just points, so the measures in the tree follow as well.
      getDataModel()->setGlobalSelection(selected, AbstractTreeModel::AllItems);
    }


    // A measure selected in the tree brings its point along, once per measure.
    void PointTableModel::handleTreeSelectionChanged(QList<AbstractTreeItem *> newlySelectedItems) {
      // Handles the points that were selected themselves; the measures in the list are dealt with
      // below.
      AbstractTableModel::handleTreeSelectionChanged(newlySelectedItems, AbstractTreeItem::Point);
      QList<AbstractTreeItem *> pointParents;
      for (AbstractTreeItem *item : newlySelectedItems) {
        if (item->getPointerType() == AbstractTreeItem::Measure) {
          // In the point tree a measure item's parent is the item of its point.
          pointParents.append(item->parent());
        }
      }
      // Without any measure in the selection the second call is skipped.
      if (!pointParents.isEmpty()) {
        AbstractTableModel::handleTreeSelectionChanged(pointParents, AbstractTreeItem::Point);
      }
    }


    TableColumnList *PointTableModel::createColumns() {
      // The columns come from the class whose getColumn() later maps their titles back, which the
      // delegate and the warnings rely on.
      return AbstractPointItem::createColumns();
    }
  }
}
