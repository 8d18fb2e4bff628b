#ifndef TableColumnList_h
#define TableColumnList_h

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Tavi {
  namespace ZeruRir {
    class TableColumn;

    /**
     * The columns of one network editor table in two orders at once: the
     * display order, left to right, and the sorting order, a priority list
     * whose first titled column is the one the table is sorted by.
     *
     * The list owns its two list objects but not the columns: the table
     * model that made the list deletes the columns and then the list. Copies
     * share the column objects. Columns enter only through append and
     * prepend, so both orders hold the same columns, each once. GUI thread
     * only.
     */
    class TableColumnList : public QObject {
        Q_OBJECT

      public:
        TableColumnList();
        TableColumnList(const TableColumnList &other);
        ~TableColumnList() override;

        TableColumnList &operator=(const TableColumnList &other);

        TableColumn *&operator[](int index);
        TableColumn *&operator[](QString title);

        //! Last in sorting priority too; its sort changes are forwarded.
        void append(TableColumn *column);
        //! First in display order, last in sorting priority, its sort changes not forwarded.
        void prepend(TableColumn *column);

        int indexOf(TableColumn const *column) const;
        bool contains(TableColumn const *column) const;
        bool contains(QString title) const;

        void lower(TableColumn *column, bool emitSortOutDated = true);
        void lower(int visibleIndex, bool emitSortOutDated = true);
        void raise(TableColumn *column, bool emitSortOutDated = true);
        void raise(int visibleIndex, bool emitSortOutDated = true);
        void raiseToTop(TableColumn *column);
        void raiseToTop(int visibleIndex);

        int size() const;

        //! Left and right x of a visible column, from the first visible column's left edge.
        QPair<int, int> getVisibleXRange(int visibleIndex);
        //! The visible column at a visible index, or null outside them.
        TableColumn *getVisibleColumn(int visibleIndex) const;
        int getVisibleCount() const;
        /**
         * The visible columns in both orders, as a copy: like any copy it
         * forwards no sort changes (the painting asks for one per row).
         */
        TableColumnList getVisibleColumns();
        int getVisibleWidth() const;

        //! The sorting order without columns of empty title.
        QList<TableColumn *> getSortingOrder();
        QStringList getSortingOrderAsStrings() const;
        void setSortingOrder(QStringList newOrder);

      signals:
        void sortOutDated();

      private:
        void checkIndexRange(int index) const;

        QList<TableColumn *> *m_cols;
        QList<TableColumn *> *m_sortingOrder;
    };
  }
}

#endif
