#ifndef TableRecord_h
#define TableRecord_h

#include <QString>

#include <vector>

#include "TableField.h"

namespace Tavi {
  /**
   * An ordered list of table fields: the layout of a table and, filled with
   * values, one of its rows. The record packs its fields back to back into
   * the byte image a table stores (no separators, no padding), unpacks such
   * an image, and swaps the byte order of an image read from a big-endian
   * table.
   */
  class TableRecord {
    public:
      TableRecord() = default;

      void operator+=(const TableField &field);
      TableField &operator[](int index);
      const TableField &operator[](int index) const;
      //! The first field of that name, letter case ignored.
      TableField &operator[](const QString &name);

      int Fields() const { return int(m_fields.size()); }
      int RecordSize() const;

      void Pack(char *buffer) const;
      void Unpack(const char *buffer);
      void Swap(char *buffer) const;

      static QString toString(const TableRecord &record, const QString &delimiter = ",",
                              bool fieldNames = false, bool endLine = true);

    private:
      std::vector<TableField> m_fields;
  };
}

#endif
