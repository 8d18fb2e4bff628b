/*
 * Small stateless helpers for writing and checking navigation cache tables: one lays out the
 * record, one adds to the label, and two checks let a reader refuse a table before it indexes
 * records or fields that are not there.
 */
#include "CacheTable.h"

#include "IException.h"
#include "IString.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "Table.h"
#include "TableField.h"

namespace Tavi {
  TableRecord CacheTable::doubleRecord(const QStringList &fieldNames) {
    TableRecord record;
    for (const QString &name : fieldNames) {
      // The order of the names fixes the order of the fields, so code that reads fields by index
      // depends on it.
      record += TableField(name, TableField::Double, 1);
    }
    return record;
  }


  void CacheTable::appendKeyword(Table &table, const QString &name, const QStringList &values) {
    PvlKeyword keyword(name);
    for (const QString &value : values) {
      keyword.addValue(value, "");
    }
    table.Label().addKeyword(keyword, PvlContainer::Append);
  }


  void CacheTable::requireRecords(Table &table, int minimum) {
    // A table with exactly the minimum passes; the message carries both counts.
    if (table.Records() < minimum) {
      throw IException(IException::IoError,
                       "The table [" + table.Name() + "] holds [" + toString(table.Records()) +
                           "] records, fewer than the [" + toString(minimum) +
                           "] a navigation cache of its form needs",
                       TAVI_FILEINFO);
    }
  }


  void CacheTable::requireFields(const Table &table, int minimum) {
    if (table.RecordFields() < minimum) {
      throw IException(IException::IoError,
                       "The table [" + table.Name() + "] holds [" + toString(table.RecordFields()) +
                           "] fields in a record, fewer than the [" + toString(minimum) +
                           "] a navigation cache of its form needs",
                       TAVI_FILEINFO);
    }
  }
}
