/*
 * Looks up titles and positions in a fixed array of column descriptions and builds new column
 * objects from it, all in the array's order.
 */
#include "ItemColumnTable.h"

#include "IException.h"
#include "TableColumn.h"
#include "TableColumnList.h"

namespace Tavi {
  namespace ZeruRir {
    // The pointer is kept without copying the array, so the array must outlive the table and hold
    // at least count entries.
    ItemColumnTable::ItemColumnTable(const Column *columns, int count)
        : m_columns(columns), m_count(count) {
    }


    QString ItemColumnTable::title(int column) const {
      if (column < 0 || column >= m_count) {
        return QString();
      }
      return m_columns[column].title;
    }


    int ItemColumnTable::indexOf(const QString &title) const {
      for (int i = 0; i < m_count; i++) {
        // The comparison is case-sensitive, and the first of two equal titles wins.
        if (title == m_columns[i].title) {
          return i;
        }
      }
      throw IException(IException::ProgrammerError,
                       "Column title [" + title +
                           "] does not match any of the defined column types",
                       TAVI_FILEINFO);
    }


    TableColumnList *ItemColumnTable::createColumns() const {
      TableColumnList *columnList = new TableColumnList;
      for (int i = 0; i < m_count; i++) {
        columnList->append(new TableColumn(m_columns[i].title, m_columns[i].readOnly,
                                           m_columns[i].affectsNetworkStructure));
      }
      return columnList;
    }
  }
}
