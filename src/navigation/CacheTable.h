#ifndef CacheTable_h
#define CacheTable_h

#include <QStringList>

#include "TableRecord.h"

namespace Tavi {
  class Table;

  /**
   * What the position and rotation cache tables have in common: records of
   * single doubles, label keywords that are appended (a keyword of the same
   * name already there stays, as readers of older tables expect), and the
   * refusal of a table too short or too narrow to describe a cache.
   */
  class CacheTable {
    public:
      //! A record of one Double field of size 1 per name, in order.
      static TableRecord doubleRecord(const QStringList &fieldNames);

      //! Appends a keyword of these values, each without a unit, to the table's label.
      static void appendKeyword(Table &table, const QString &name, const QStringList &values);

      //! Raises an I/O error naming the table when it holds fewer records than the minimum.
      static void requireRecords(Table &table, int minimum);

      //! Raises an I/O error naming the table when its records hold fewer fields than the minimum.
      static void requireFields(const Table &table, int minimum);
  };
}

#endif
