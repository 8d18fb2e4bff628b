/*
 * Turns a cube table into the bytes of a binary PDS3 table and the label object that describes
 * them. exportTable checks its arguments, stores the record length and byte order that
 * fillMetaData reads later, packs each row into a scratch row and copies that into its record in
 * the caller's buffer. Field widths are worked out twice, by Pack for the bytes and by
 * fillMetaData for the columns; a change to one needs the same change in the other, or the label
 * stops matching the data.
 */
#include "ExportPdsTable.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <QByteArray>

#include "EndianSwapper.h"
#include "IException.h"
#include "IString.h"
#include "TableField.h"
#include "TableRecord.h"

namespace Tavi {

  namespace {
    // Shared by Pack and fillMetaData, which both sort the fields by type and must accept the same
    // set.
    QString invalidFieldMessage(const TableField &field) {
      return "Unable to export Tavi::Table object to PDS. Invalid field type found for [" +
             field.name() + "].";
    }

    /**
     * Writes each value in the requested byte order. The swapper converts
     * between that order and the host's; the conversion is its own inverse,
     * so it serves writing as well as reading.
     */
    template <typename Value, typename Convert>
    int packValues(const std::vector<Value> &values, char *target, Convert convert) {
      for (size_t i = 0; i < values.size(); i++) {
        Value value = values[i];
        // The converter takes a pointer, so it gets a local copy and the caller's values stay
        // const.
        const Value stored = convert(&value);
        // Fields follow one another without alignment gaps: after a 5-byte text field a double
        // starts at offset 5. Copying bytes works there, where storing through a double pointer
        // would not be allowed.
        std::memcpy(target + i * sizeof(Value), &stored, sizeof(Value));
      }
      // The byte count moves Pack on to the next field; three doubles give 24.
      return int(values.size() * sizeof(Value));
    }

    // Fills exactly field.size() bytes whatever the length of the text: "MARS" in a field of 8
    // becomes four letters and four zero bytes, and a longer value is cut at the field's size.
    int packText(const TableField &field, const QString &table, char *target) {
      const QString value = field;
      if (!isAsciiText(value)) {
        throw IException(IException::UserError,
                         "Field [" + field.name() + "] of table [" + table + "] holds [" + value +
                             "], which is not ASCII text; a PDS table holds ASCII text only",
                         TAVI_FILEINFO);
      }
      // One byte per character, so the loop's index counts characters and field bytes alike.
      const QByteArray text = value.toLatin1();
      for (int j = 0; j < field.size(); j++) {
        target[j] = j < text.size() ? text[j] : '\0';
      }
      return field.size();
    }
  }


  ExportPdsTable::ExportPdsTable(Table table)
      : m_outputTable(table),
        m_numRows(table.Records()),
        m_outputRecordBytes(0),
        m_rowBytes(table.RecordSize()),
        m_pdsByteOrder("LSB") {
  }


  ExportPdsTable::~ExportPdsTable() = default;


  PvlObject ExportPdsTable::exportTable(char *pdsTableBuffer, int pdsFileRecordBytes,
                                        QString pdsByteOrder) {
    m_outputRecordBytes = pdsFileRecordBytes;
    // Equal sizes pass and give no suffix bytes. The check also keeps the padding length below
    // from going negative, which as a size_t would be an enormous count.
    if (m_outputRecordBytes < m_rowBytes) {
      throw IException(IException::UnclassifiedError,
                       "Unable to export Tavi::Table object to PDS. The Tavi::Table record size [" +
                           QString::number(m_rowBytes) +
                           "] is larger than the record bytes allowed in the PDS file [" +
                           QString::number(m_outputRecordBytes) + "].",
                       TAVI_FILEINFO);
    }

    // Stored in upper case, so "msb" is accepted here and the comparison with "MSB" in
    // fillMetaData still holds.
    m_pdsByteOrder = pdsByteOrder.toUpper();
    if (m_pdsByteOrder != "MSB" && m_pdsByteOrder != "LSB") {
      throw IException(IException::UnclassifiedError,
                       "Unable to export the Tavi Table [" + m_outputTable.Name() +
                           "] to a PDS table using the requested byte order [" + m_pdsByteOrder +
                           "]. Valid values are MSB or LSB.",
                       TAVI_FILEINFO);
    }

    requireAsciiNames();
    EndianSwapper swapper(m_pdsByteOrder);
    std::vector<char> row(static_cast<size_t>(m_rowBytes));
    for (int i = 0; i < m_numRows; i++) {
      Pack(m_outputTable[i], row.data(), &swapper);
      // With 60-byte rows in 100-byte records, row 2 starts at byte 200, its fields end at 259 and
      // zeros fill 260 to 299. The product is taken in size_t because a large table can pass the
      // range of int.
      char *record = pdsTableBuffer + size_t(i) * size_t(m_outputRecordBytes);
      std::memcpy(record, row.data(), row.size());
      std::memset(record + m_rowBytes, 0, size_t(m_outputRecordBytes - m_rowBytes));
    }
    return fillMetaData();
  }


  /**
   * The names become the TABLE object's name, its pointer and the columns'
   * NAME values: asked before anything is packed, so that a caller learns
   * of them before it writes a file, in words that name the table.
   */
  void ExportPdsTable::requireAsciiNames() {
    const QString table = m_outputTable.Name();
    if (!isAsciiText(table)) {
      throw IException(IException::UserError,
                       "The name of table [" + table +
                           "] is not ASCII text; a PDS label holds ASCII text only",
                       TAVI_FILEINFO);
    }
    // The field names are read from the first record, and an empty table has none to read.
    if (m_numRows == 0) {
      return;
    }
    const TableRecord &record = m_outputTable[0];
    for (int f = 0; f < record.Fields(); f++) {
      if (!isAsciiText(record[f].name())) {
        throw IException(IException::UserError,
                         "The name of field [" + record[f].name() + "] of table [" + table +
                             "] is not ASCII text; a PDS label holds ASCII text only",
                         TAVI_FILEINFO);
      }
    }
  }


  // Lays the fields end to end in record order, each branch returning the bytes it wrote. A field
  // of several numbers is written whole.
  void ExportPdsTable::Pack(TableRecord record, char *buffer, EndianSwapper *swapper) {
    int written = 0;
    for (int f = 0; f < record.Fields(); f++) {
      const TableField &field = record[f];
      char *target = buffer + written;
      if (field.isDouble()) {
        written += packValues(std::vector<double>(field), target,
                              [swapper](double *v) { return swapper->Double(v); });
      }
      else if (field.isInteger()) {
        written += packValues(std::vector<int>(field), target,
                              [swapper](int *v) { return int(swapper->Int(v)); });
      }
      else if (field.isText()) {
        written += packText(field, m_outputTable.Name(), target);
      }
      else if (field.isReal()) {
        written += packValues(std::vector<float>(field), target,
                              [swapper](float *v) { return swapper->Float(v); });
      }
      else {
        throw IException(IException::ProgrammerError, invalidFieldMessage(field), TAVI_FILEINFO);
      }
    }

    // The fields must add up to the table's record size: a double, an integer and a text of 10
    // make 8 + 4 + 10 = 22 bytes. Any other total would make ROW_BYTES and the column positions
    // wrong.
    if (written != m_rowBytes) {
      throw IException(IException::UnclassifiedError,
                       "Unable to export Tavi::Table object [" + m_outputTable.Name() +
                           "] to PDS. Record lengths are uneven.",
                       TAVI_FILEINFO);
    }
  }


  PvlObject ExportPdsTable::fillMetaData() {
    PvlObject table(formatPdsTableName());
    table += PvlKeyword("INTERCHANGE_FORMAT", "BINARY");
    table += PvlKeyword("ROWS", QString::number(m_numRows));
    table += PvlKeyword("COLUMNS", QString::number(m_outputTable.RecordFields()));
    table += PvlKeyword("ROW_BYTES", QString::number(m_rowBytes));
    // The zero padding after each row: 60-byte rows in 100-byte records have 40 suffix bytes.
    table += PvlKeyword("ROW_SUFFIX_BYTES", QString::number(m_outputRecordBytes - m_rowBytes));

    const bool msb = m_pdsByteOrder == "MSB";
    TableRecord &record = m_outputTable[0];
    // PDS counts bytes from 1, so the first column starts at 1, not 0.
    int startByte = 1;
    for (int f = 0; f < record.Fields(); f++) {
      const TableField &field = record[f];
      QString dataType;
      int bytes = 0;
      if (field.isText()) {
        dataType = "CHARACTER";
        bytes = field.size();
      }
      else if (field.isInteger()) {
        dataType = msb ? "MSB_INTEGER" : "LSB_INTEGER";
        bytes = 4;
      }
      else if (field.isDouble() || field.isReal()) {
        // PDS names the big-endian form IEEE_REAL and the little-endian one PC_REAL; the width
        // goes into BYTES.
        dataType = msb ? "IEEE_REAL" : "PC_REAL";
        bytes = field.isDouble() ? 8 : 4;
      }
      else {
        throw IException(IException::ProgrammerError, invalidFieldMessage(field), TAVI_FILEINFO);
      }

      // A numeric field of several values is packed whole, so its column
      // spans all of them as items; the columns after it start past them.
      const int items = field.isText() ? 1 : field.size();
      PvlObject column("COLUMN");
      column += PvlKeyword("COLUMN_NUMBER", QString::number(f + 1));
      column += PvlKeyword("NAME", field.name());
      column += PvlKeyword("DATA_TYPE", dataType);
      column += PvlKeyword("START_BYTE", QString::number(startByte));
      column += PvlKeyword("BYTES", QString::number(items * bytes));
      // Three integers after one double give START_BYTE 9, BYTES 12, ITEMS 3 and ITEM_BYTES 4, and
      // the next column starts at 21.
      if (items > 1) {
        column += PvlKeyword("ITEMS", QString::number(items));
        column += PvlKeyword("ITEM_BYTES", QString::number(bytes));
      }
      table.addObject(column);
      startByte += items * bytes;
    }
    return table;
  }


  QString ExportPdsTable::formatPdsTableName() {
    return formatPdsTableName(m_outputTable.Name());
  }


  // Puts an underscore before each capital A to Z except at the start, then upper-cases the whole:
  // "SunPosition" becomes "SUN_POSITION_TABLE".
  QString ExportPdsTable::formatPdsTableName(QString tableName) {
    const QString simplified = tableName.simplified();
    QString pdsName;
    for (int i = 0; i < simplified.size(); i++) {
      const QChar c = simplified[i];
      if (i > 0 && c >= 'A' && c <= 'Z') {
        pdsName += '_';
      }
      pdsName += c;
    }
    pdsName = pdsName.toUpper();
    // Tested after the upper-casing, so "PointingTable", by now "POINTING_TABLE", gets no second
    // suffix.
    if (!pdsName.endsWith("_TABLE")) {
      pdsName += "_TABLE";
    }
    return pdsName;
  }
}
