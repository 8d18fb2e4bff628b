#ifndef ItemColumnTable_h
#define ItemColumnTable_h

#include <QString>

namespace Tavi {
  namespace ZeruRir {
    class TableColumnList;

    /**
     * The columns of one kind of table row, in the order of the item's
     * column enumeration: their titles and the two flags a table column
     * takes. Shared by the point and measure items, which look columns up
     * by exact title.
     */
    class ItemColumnTable {
      public:
        struct Column {
          const char *title;
          bool readOnly;
          bool affectsNetworkStructure;
        };

        ItemColumnTable(const Column *columns, int count);

        //! Empty for a position outside the table.
        QString title(int column) const;
        //! The position of the column of exactly that title; a programmer error for none.
        int indexOf(const QString &title) const;
        //! A new list of new columns, all owned by the caller.
        TableColumnList *createColumns() const;

      private:
        const Column *m_columns;
        int m_count;
    };
  }
}

#endif
