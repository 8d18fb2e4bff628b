/*
 * Converts an ordered list of fields to packed record bytes and back, and to delimited text. Pack,
 * Unpack and Swap each walk the fields in the order they were added and advance an offset by
 * bytes(), so the three must agree on the layout. For an image in the other byte order, Swap has
 * to run on the raw bytes before Unpack reads them.
 */
#include "TableRecord.h"

#include <algorithm>

#include <QStringList>

#include "IException.h"
#include "IString.h"

namespace Tavi {
  void TableRecord::operator+=(const TableField &field) {
    m_fields.push_back(field);
  }

  // The index counts from 0 and is not checked here, so the caller keeps it below Fields(). The
  // reference holds only until the next +=, which may move the fields in memory.
  TableField &TableRecord::operator[](int index) {
    return m_fields[size_t(index)];
  }

  const TableField &TableRecord::operator[](int index) const {
    return m_fields[size_t(index)];
  }

  TableField &TableRecord::operator[](const QString &name) {
    const QString upperName = name.toUpper();
    for (TableField &field : m_fields) {
      if (field.name().toUpper() == upperName) {
        return field;
      }
    }
    throw IException(IException::ProgrammerError, "Field [" + name + "] does not exist in record",
                     TAVI_FILEINFO);
  }

  int TableRecord::RecordSize() const {
    int bytes = 0;
    for (const TableField &field : m_fields) {
      bytes += field.bytes();
    }
    return bytes;
  }

  void TableRecord::Pack(char *buffer) const {
    int offset = 0;
    for (const TableField &field : m_fields) {
      field.pack(buffer + offset);
      offset += field.bytes();
    }
  }

  void TableRecord::Unpack(const char *buffer) {
    int offset = 0;
    for (TableField &field : m_fields) {
      // The cast selects the overload that reads packed bytes; a plain const char pointer would be
      // taken as text.
      field = static_cast<const void *>(buffer + offset);
      offset += field.bytes();
    }
  }

  void TableRecord::Swap(char *buffer) const {
    int offset = 0;
    for (const TableField &field : m_fields) {
      int valueBytes = 0;
      switch (field.type()) {
        case TableField::Double:
          valueBytes = 8;
          break;
        case TableField::Integer:
        case TableField::Real:
          valueBytes = 4;
          break;
        case TableField::Text:
          break;
        default:
          throw IException(IException::ProgrammerError,
                           "Unable to swap bytes. Invalid field type", TAVI_FILEINFO);
      }
      if (valueBytes > 0) {
        // Each value is reversed on its own: an Integer field of size 3 has bytes 0-3, 4-7 and
        // 8-11 turned separately, which keeps the order of its values.
        for (int value = 0; value < field.size(); value++) {
          char *start = buffer + offset + value * valueBytes;
          std::reverse(start, start + valueBytes);
        }
      }
      // Text bytes stay as they are but still count here, or the fields after them would be
      // swapped at the wrong place.
      offset += field.bytes();
    }
  }

  QString TableRecord::toString(const TableRecord &record, const QString &delimiter,
                                bool fieldNames, bool endLine) {
    QString text;
    if (fieldNames) {
      QStringList header;
      for (const TableField &field : record.m_fields) {
        // A numeric field X of size 3 yields the headings X(0), X(1) and X(2), while a text gets
        // one heading whatever its length.
        if (field.size() == 1 || field.isText()) {
          header << field.name();
        }
        else {
          for (int i = 0; i < field.size(); i++) {
            header << field.name() + "(" + Tavi::toString(i) + ")";
          }
        }
      }
      text = header.join(delimiter) + "\n";
    }
    QStringList values;
    for (const TableField &field : record.m_fields) {
      values << TableField::toString(field, delimiter);
    }
    text += values.join(delimiter);
    if (endLine) {
      text += "\n";
    }
    return text;
  }
}
