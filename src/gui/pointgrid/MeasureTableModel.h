#ifndef MeasureTableModel_h
#define MeasureTableModel_h

#include "AbstractTableModel.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * The measure table: the measure items of a tree model as rows, the 23
     * measure columns, the measure delegate, the question to ask before a
     * locked measure is unlocked, and counts of measures rather than of
     * top-level items.
     */
    class MeasureTableModel : public AbstractTableModel {
        Q_OBJECT

      public:
        explicit MeasureTableModel(AbstractTreeModel *model);
        ~MeasureTableModel() override;

        QList<AbstractTreeItem *> getItems(int start, int end) override;
        QList<AbstractTreeItem *> getItems(AbstractTreeItem *item1,
                                           AbstractTreeItem *item2) override;
        QList<AbstractTreeItem *> getSelectedItems() override;
        int getVisibleRowCount() const override;
        QString getWarningMessage(AbstractTreeItem const *row, TableColumn const *column,
                                  QString valueToSave) const override;
        int indexOfVisibleItem(AbstractTreeItem const *item) const override;

        static QString getMeasureWarningMessage(AbstractTreeItem const *row,
                                                TableColumn const *column, QString valueToSave);

      public slots:
        void setGlobalSelection(bool selected) override;
        void handleTreeSelectionChanged(QList<AbstractTreeItem *> newlySelectedItems);
        //! (visible measures, all measures), after the relayed counts of the tree.
        void calculateFilterCounts();

      protected:
        TableColumnList *createColumns() override;
    };
  }
}

#endif
