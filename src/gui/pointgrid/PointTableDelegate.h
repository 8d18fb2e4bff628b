#ifndef PointTableDelegate_h
#define PointTableDelegate_h

#include "AbstractTableDelegate.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * The cell editors of the point table: combo boxes for the point type,
     * the two flags, the reference measure (the point's serial numbers) and
     * the two sources, line edits for every other column.
     */
    class PointTableDelegate : public AbstractTableDelegate {
      public:
        PointTableDelegate();
        ~PointTableDelegate() override;

        QWidget *getWidget(TableColumn const *column) const override;
        void readData(QWidget *widget, AbstractTreeItem *row,
                      TableColumn const *column) const override;
        void readData(QWidget *widget, AbstractTreeItem *row, TableColumn const *column,
                      QString newData) const override;
        void saveData(QWidget *widget, AbstractTreeItem *row,
                      TableColumn const *column) const override;
    };
  }
}

#endif
