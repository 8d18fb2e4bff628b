#ifndef PointTableModel_h
#define PointTableModel_h

#include "AbstractTableModel.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * The point table: the point items of a tree model as rows, the 24 point
     * columns, the point delegate, and the questions to ask before a cell of
     * a locked point or of a missing a priori position or sigma is written.
     * A measure selected in a tree brings its point into the table.
     */
    class PointTableModel : public AbstractTableModel {
        Q_OBJECT

      public:
        explicit PointTableModel(AbstractTreeModel *model);
        ~PointTableModel() override;

        QList<AbstractTreeItem *> getItems(int start, int end) override;
        QList<AbstractTreeItem *> getItems(AbstractTreeItem *item1,
                                           AbstractTreeItem *item2) override;
        QList<AbstractTreeItem *> getSelectedItems() override;
        int getVisibleRowCount() const override;
        QString getWarningMessage(AbstractTreeItem const *row, TableColumn const *column,
                                  QString valueToSave) const override;
        int indexOfVisibleItem(AbstractTreeItem const *item) const override;

        static QString getPointWarningMessage(AbstractTreeItem const *row,
                                              TableColumn const *column, QString valueToSave);

      public slots:
        void setGlobalSelection(bool selected) override;
        void handleTreeSelectionChanged(QList<AbstractTreeItem *> newlySelectedItems);

      protected:
        TableColumnList *createColumns() override;
    };
  }
}

#endif
