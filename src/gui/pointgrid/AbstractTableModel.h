#ifndef AbstractTableModel_h
#define AbstractTableModel_h

#include <atomic>
#include <exception>

#include <QExplicitlySharedDataPointer>
#include <QException>
#include <QList>
#include <QObject>
#include <QSharedData>
#include <QString>

#include "AbstractTreeItem.h"
#include "AbstractTreeModel.h"

template <typename T> class QFutureWatcher;
class QTimer;

namespace Tavi {
  namespace ZeruRir {
    class AbstractTableDelegate;
    class BusyLeafItem;
    class TableColumn;
    class TableColumnList;

    /**
     * The rows of a network editor table: the items of one kind that a tree
     * model holds. With sorting off they are the tree's visible items in
     * tree order; with sorting on the model keeps its own list of them,
     * sorted by the first titled column of the sorting order in a worker,
     * restarted whenever the tree is filtered again or the key changes, and
     * switched off above a row limit. It owns its columns and its cell
     * delegate and relays the tree's progress, counts and selections.
     *
     * Who owns what, and which thread touches it:
     * - The GUI thread owns the row list, the columns, the busy item, the
     *   watcher and the poll timer, and runs every public operation, every
     *   slot and the end of a sort.
     * - One worker at a time sorts its own copy of the row list; it reads the
     *   items' values and the comparison object, made on the GUI thread with
     *   the key column's title and direction copied into it, and shares with
     *   the GUI thread only the comparison's atomic count and interrupt flag
     *   and the atomic sorting flag. Its signals are queued calls, so they
     *   arrive later also when the GUI thread runs it itself while waiting
     *   for it. The poll timer is started and stopped by the GUI thread.
     * - The tree model cancels every sort (synchronously, on the GUI thread)
     *   before it rebuilds, filters or stops, so no sort reads an item that
     *   may go; any row item's destruction also empties the list and
     *   cancels the sort.
     * - Cancelling interrupts a running sort and cancels one that still
     *   waits for a pool thread, which then never starts; either is awaited.
     *   The destructor cancels the sort, but only once the concrete model's
     *   part is gone: so the worker calls nothing virtual of the model (nor
     *   its meta-object, for calls by name) and touches only what this base
     *   owns. Its queued deliveries go to the model itself and are dropped
     *   with it.
     * - A comparison that is interrupted throws at its next call; the sort
     *   ends with an empty result that is never installed, and the sort
     *   starts again with the current key. A sort is stable merge sort of
     *   its own (StableMergeSort), which stays in bounds for this
     *   comparison, that is no strict weak ordering.
     * - Qt's pool and watcher order these threads out of the thread
     *   sanitizer's sight; the hand-overs are told to it (ThreadHandOff.h).
     */
    class AbstractTableModel : public QObject {
        Q_OBJECT

      public:
        enum Warning {
          None = 0,
          SortingDisabled = 1,
          SortingTableSizeLimitReached = 2
        };

        ~AbstractTableModel() override;

        virtual QList<AbstractTreeItem *> getItems(int start, int end) = 0;
        virtual QList<AbstractTreeItem *> getItems(AbstractTreeItem *item1,
                                                   AbstractTreeItem *item2) = 0;
        virtual QList<AbstractTreeItem *> getSelectedItems() = 0;
        virtual int getVisibleRowCount() const = 0;
        //! The question to ask before the value is written into the cell; empty for none.
        virtual QString getWarningMessage(AbstractTreeItem const *row, TableColumn const *column,
                                          QString valueToSave) const = 0;
        virtual int indexOfVisibleItem(AbstractTreeItem const *item) const = 0;

        virtual bool isSorting() const;
        virtual bool isFiltering() const;
        virtual bool sortingIsEnabled() const;
        virtual void setSortingEnabled(bool enabled);
        virtual int sortLimit() const;
        virtual void setSortLimit(int limit);
        //! Enabled, and no more visible rows than the limit.
        virtual bool sortingOn() const;
        virtual TableColumnList *getColumns();
        virtual AbstractTableDelegate *getDelegate() const;

        AbstractTreeModel *getDataModel();
        const AbstractTreeModel *getDataModel() const;

      public slots:
        virtual void setGlobalSelection(bool selected) = 0;
        virtual void applyFilter();
        virtual void sort();
        virtual void reverseOrder(TableColumn *);
        virtual void updateSort();
        virtual void rebuildSort();

      signals:
        void modelModified();
        void filterProgressChanged(int);
        void filterProgressRangeChanged(int, int);
        void rebuildProgressChanged(int);
        void rebuildProgressRangeChanged(int, int);
        void sortProgressChanged(int);
        void sortProgressRangeChanged(int, int);
        void filterCountsChanged(int visibleRows, int totalRows);
        void treeSelectionChanged(QList<AbstractTreeItem *>);
        void tableSelectionChanged(QList<AbstractTreeItem *>);
        void userWarning(AbstractTableModel::Warning);

      protected:
        AbstractTableModel(AbstractTreeModel *model, AbstractTableDelegate *delegate);

        virtual TableColumnList *createColumns() = 0;
        //! Rows start to end - 1 of the table, busy rows padding them while the tree filters.
        QList<AbstractTreeItem *> getSortedItems(int start, int end,
                                                 AbstractTreeModel::InterestingItemsFlag flags);
        /**
         * The item's row in the table: its place in the table's own order
         * while sorting is on, else among the tree's visible items of the
         * kind; -1 while the tree filters or when the item is no row.
         */
        int indexOfSortedItem(AbstractTreeItem const *item,
                              AbstractTreeModel::InterestingItemsFlag flags) const;
        //! Rows from item1 to item2 along the table, both included.
        QList<AbstractTreeItem *> getSortedItems(AbstractTreeItem *item1, AbstractTreeItem *item2,
                                                 AbstractTreeModel::InterestingItemsFlag flags);
        void handleTreeSelectionChanged(QList<AbstractTreeItem *> newlySelectedItems,
                                        AbstractTreeItem::InternalPointerType pointerType);

      public:
        class LessThanFunctorData;

        /**
         * The comparison of one sort: the key column's value of two rows, by
         * kind (texts, numbers, the busy row below any number, else texts),
         * exclusive-or the column's direction. Copies share one count and one
         * interrupt flag.
         */
        class LessThanFunctor {
          public:
            explicit LessThanFunctor(TableColumn const *column);
            LessThanFunctor(LessThanFunctor const &other);
            ~LessThanFunctor();
            LessThanFunctor &operator=(LessThanFunctor const &other);

            int getCompareCount() const;
            void interrupt();
            void reset();
            bool interrupted();

            bool operator()(AbstractTreeItem *const &left, AbstractTreeItem *const &right) const;

          private:
            TableColumn const *m_column;
            //! The column's title and direction when the sort was started.
            QString m_title;
            bool m_ascending;
            QExplicitlySharedDataPointer<LessThanFunctorData> m_sharedData;
        };

        class LessThanFunctorData : public QSharedData {
          public:
            LessThanFunctorData();
            LessThanFunctorData(LessThanFunctorData const &other);
            ~LessThanFunctorData();

            int getCompareCount() const;
            void incrementCompareCount();
            void setInterrupted(bool);
            bool interrupted();

          private:
            QAtomicInt m_compareCount;
            QAtomicInt m_interruptFlag;
        };

        //! What an interrupted comparison throws; it crosses the worker's boundary.
        class SortingCanceledException : public QException {
          public:
            void raise() const override;
            QException *clone() const override;
        };

      private slots:
        void cancelSort();
        void itemsLost();
        void sortStatusUpdated();
        void sortFinished();

      private:
        AbstractTableModel(const AbstractTableModel &) = delete;
        AbstractTableModel &operator=(const AbstractTableModel &) = delete;

        //! The worker's sort of the rows the GUI thread left in m_itemsToSort.
        QList<AbstractTreeItem *> doSort();
        void setSorting(bool isSorting);
        const void *sortToken() const;

        AbstractTreeModel *m_dataModel;
        AbstractTableDelegate *m_delegate;
        QList<AbstractTreeItem *> *m_sortedItems;
        /**
         * The rows a sort starts from, set before the sort is handed over:
         * Qt's stored call then holds no copy of its own that the worker
         * would read before it takes the sort over.
         */
        QList<AbstractTreeItem *> m_itemsToSort;
        BusyLeafItem *m_busyItem;
        TableColumnList *m_columns;
        QTimer *m_sortStatusPoller;
        LessThanFunctor *m_lessThanFunctor;
        std::atomic<bool> m_sortingEnabled;
        std::atomic<int> m_sortLimit;
        std::atomic<bool> m_sorting;
        QFutureWatcher<QList<AbstractTreeItem *>> *m_sortingWatcher;
        //! An error of the last sort's comparison, raised again when its end is handled.
        std::exception_ptr m_sortFailure;
    };
  }
}

Q_DECLARE_METATYPE(Tavi::ZeruRir::AbstractTableModel::Warning)

#endif
