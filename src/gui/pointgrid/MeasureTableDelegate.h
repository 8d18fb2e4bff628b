#ifndef MeasureTableDelegate_h
#define MeasureTableDelegate_h

#include "AbstractTableDelegate.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * The cell editors of the measure table: combo boxes for the two flags
     * and the measure type, line edits for every other column.
     */
    class MeasureTableDelegate : public AbstractTableDelegate {
      public:
        MeasureTableDelegate();
        ~MeasureTableDelegate() override;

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
