/*
 * Loads one field of a cube's table into a two-dimensional array of doubles, with a row for each
 * record and a column for each value in the field. The blob and field names must be set before
 * load, which reads the table, looks at the field's type in the first record and passes the table
 * to the matching loader.
 */
#include "Blobber.h"

#include <vector>

#include "Cube.h"
#include "FileName.h"
#include "IException.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TableField.h"

namespace Tavi {
  Blobber::Blobber() : m_blobName("_undefined_"), m_fieldName("_undefined_"), m_name("Blob") {
  }

  Blobber::Blobber(const QString &blobname, const QString &fieldname, const QString &name)
      : m_blobName(blobname), m_fieldName(fieldname), m_name(name) {
  }

  Blobber::Blobber(Cube &cube, const QString &blobname, const QString &fieldname,
                   const QString &name)
      : Blobber(blobname, fieldname, name) {
    load(cube);
  }

  Blobber::~Blobber() = default;

  // Copying a TNT array shares its storage, so copy() is what makes the values independent.
  Blobber Blobber::deepcopy() const {
    Blobber copy(m_blobName, m_fieldName, m_name);
    copy.m_buf = m_buf.copy();
    return copy;
  }

  void Blobber::load(const QString &filename) {
    Cube cube;
    cube.open(FileName(filename).expanded(), "r");
    load(cube);
  }

  void Blobber::load(Cube &cube) {
    Table table(m_blobName);
    cube.read(table);
    // A table of no records has no record to take the field from; it gives
    // an empty array rather than a look at a record that does not exist.
    if (table.Records() == 0) {
      m_buf = TNT::Array2D<double>();
      return;
    }
    // The first record's type stands for the whole table.
    TableField &field = table[0][m_fieldName];
    if (field.isDouble()) {
      loadDouble(table);
    }
    else if (field.isInteger()) {
      loadInteger(table);
    }
    else {
      throw IException(IException::ProgrammerError,
                       "Field type for " + m_fieldName + " is not double or integer",
                       TAVI_FILEINFO);
    }
  }

  // The five lowest two-byte values mark special pixels and become their double counterparts;
  // -32763 and above convert as plain numbers.
  double Blobber::int2ToDouble(int value) {
    switch (value) {
      case -32768:
        return Null;
      case -32767:
        return Lrs;
      case -32766:
        return Lis;
      case -32765:
        return His;
      case -32764:
        return Hrs;
      default:
        return double(value);
    }
  }

  void Blobber::loadDouble(Table &table) {
    const int rows = table.Records();
    // The first record sets the column count, so every later record must hold at least as many
    // values.
    const int columns = table[0][m_fieldName].size();
    TNT::Array2D<double> values(rows, columns);
    for (int r = 0; r < rows; r++) {
      const std::vector<double> record = table[r][m_fieldName];
      for (int c = 0; c < columns; c++) {
        values[r][c] = record[size_t(c)];
      }
    }
    // Assigned only once all rows are filled, so an exception on the way leaves the earlier array
    // in place.
    m_buf = values;
  }

  void Blobber::loadInteger(Table &table) {
    const int rows = table.Records();
    const int columns = table[0][m_fieldName].size();
    TNT::Array2D<double> values(rows, columns);
    for (int r = 0; r < rows; r++) {
      const std::vector<int> record = table[r][m_fieldName];
      for (int c = 0; c < columns; c++) {
        // Integers need this mapping, whereas loadDouble stores its values unchanged.
        values[r][c] = int2ToDouble(record[size_t(c)]);
      }
    }
    m_buf = values;
  }
}
