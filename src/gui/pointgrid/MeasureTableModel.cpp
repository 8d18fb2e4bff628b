/*
 * Presents the measure items of a tree model as table rows. The overrides pass the measure item
 * type to the sorted-item helpers of the base class or straight to the tree model. Signals of the
 * tree model drive the selection handling and the counts, which go out through this model's own
 * filterCountsChanged. The unlock question is a static method, so the delegate can ask for it
 * without holding a model.
 */
#include "MeasureTableModel.h"

#include "AbstractMeasureItem.h"
#include "MeasureTableDelegate.h"
#include "TableColumn.h"

namespace Tavi {
  namespace ZeruRir {
    MeasureTableModel::MeasureTableModel(AbstractTreeModel *model)
        : AbstractTableModel(model, new MeasureTableDelegate) {
      // The slot takes no arguments and asks the tree for the measure counts itself.
      connect(model, &AbstractTreeModel::filterCountsChanged, this,
              &MeasureTableModel::calculateFilterCounts);
      connect(model, &AbstractTreeModel::treeSelectionChanged, this,
              &MeasureTableModel::handleTreeSelectionChanged);
    }


    MeasureTableModel::~MeasureTableModel() {
    }


    QList<AbstractTreeItem *> MeasureTableModel::getItems(int start, int end) {
      // Positions refer to the sorted order, as they do in indexOfVisibleItem.
      return getSortedItems(start, end, AbstractTreeModel::MeasureItems);
    }


    QList<AbstractTreeItem *> MeasureTableModel::getItems(AbstractTreeItem *item1,
                                                          AbstractTreeItem *item2) {
      return getSortedItems(item1, item2, AbstractTreeModel::MeasureItems);
    }


    QList<AbstractTreeItem *> MeasureTableModel::getSelectedItems() {
      return getDataModel()->getSelectedItems(AbstractTreeModel::MeasureItems, true);
    }


    int MeasureTableModel::getVisibleRowCount() const {
      return getDataModel()->getVisibleItemCount(AbstractTreeModel::MeasureItems, true);
    }


    QString MeasureTableModel::getWarningMessage(AbstractTreeItem const *row,
                                                 TableColumn const *column,
                                                 QString valueToSave) const {
      return getMeasureWarningMessage(row, column, valueToSave);
    }


    int MeasureTableModel::indexOfVisibleItem(AbstractTreeItem const *item) const {
      return indexOfSortedItem(item, AbstractTreeModel::MeasureItems);
    }


    QString MeasureTableModel::getMeasureWarningMessage(AbstractTreeItem const *row,
                                                        TableColumn const *column,
                                                        QString valueToSave) {
      const QString title = column->getTitle();
      // The question comes only for a change from Yes to No in the lock column; a cell that
      // already reads No, or a new value of Yes, gives an empty string. Case does not matter, as
      // both texts are lowered first.
      if (AbstractMeasureItem::getColumn(title) == AbstractMeasureItem::EditLocked &&
          valueToSave.toLower() == "no" && row->getFormattedData(title).toLower() == "yes") {
        return "Are you sure you want to unlock control measure [" + row->getFormattedData() +
               "] in point [" + row->getFormattedData("Point ID") + "] for editing?";
      }
      return QString();
    }


    void MeasureTableModel::setGlobalSelection(bool selected) {
      getDataModel()->setGlobalSelection(selected, AbstractTreeModel::MeasureItems);
    }


    void MeasureTableModel::handleTreeSelectionChanged(
        QList<AbstractTreeItem *> newlySelectedItems) {
      AbstractTableModel::handleTreeSelectionChanged(newlySelectedItems,
                                                     AbstractTreeItem::Measure);
    }


    // No visible count is known while the tree rebuilds or filters.
    void MeasureTableModel::calculateFilterCounts() {
      // A real count is never negative, so -1 can stand for unknown; receivers must not take it
      // for a number of rows.
      const int visible =
          getDataModel()->isRebuilding()
              ? -1
              : getDataModel()->getVisibleItemCount(AbstractTreeModel::MeasureItems, true);
      // The total is asked for even during a rebuild, so it goes out together with the -1.
      const int total = getDataModel()->getItemCount(AbstractTreeModel::MeasureItems);
      emit filterCountsChanged(visible, total);
    }


    TableColumnList *MeasureTableModel::createColumns() {
      return AbstractMeasureItem::createColumns();
    }
  }
}
