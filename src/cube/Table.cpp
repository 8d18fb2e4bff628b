/*
 * Holds rows of packed bytes that share one layout and moves them between memory, a file and text.
 * The layout record m_record gives the size and fields of the stored images and is also the buffer
 * that indexing unpacks into. On reading, ReadInit must run before ReadData, which relies on the
 * layout, record count and swap flag it takes from the label. Images are kept in host byte order
 * in memory, so WriteData can stream them unchanged.
 */
#include "Table.h"

#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  Table::Table(const QString &tableName)
      : Blob(tableName, "Table"), m_recordsToRead(0), m_assoc(None), m_swap(false) {
  }

  Table::Table(const QString &tableName, const QString &file) : Table(tableName) {
    Blob::Read(file);
  }

  Table::Table(const QString &tableName, const QString &file, const Pvl &fileHeader)
      : Table(tableName) {
    Blob::Read(file, fileHeader);
  }

  // Starts an empty table with the record's layout; the record's values are not added as a row.
  // Records and ByteOrder get their final values in WriteInit, and the Field groups go in field
  // order, the order in which ReadInit rebuilds them.
  Table::Table(const QString &tableName, const TableRecord &record) : Table(tableName) {
    m_record = record;
    p_blobPvl += PvlKeyword("Records", "");
    p_blobPvl += PvlKeyword("ByteOrder", "NULL");
    for (int f = 0; f < record.Fields(); f++) {
      p_blobPvl.addGroup(record[f].pvlGroup());
    }
  }

  // The row images are copied, so the two tables can then change independently. A new member has
  // to be added both here and in operator=.
  Table::Table(const Table &other)
      : Blob(other), m_record(other.m_record), m_records(other.m_records),
        m_recordsToRead(other.m_recordsToRead), m_assoc(other.m_assoc), m_swap(other.m_swap) {
  }

  Table &Table::operator=(const Table &other) {
    if (this != &other) {
      Blob::operator=(other);
      m_record = other.m_record;
      m_records = other.m_records;
      m_recordsToRead = other.m_recordsToRead;
      m_assoc = other.m_assoc;
      m_swap = other.m_swap;
    }
    return *this;
  }

  Table::~Table() = default;

  void Table::operator+=(const TableRecord &record) {
    const int recordSize = RecordSize();
    if (recordSize == 0) {
      throw IException(IException::UnclassifiedError,
                       "Unable to add records to Tavi Table [" + Name() +
                           "]. Bytes per record = [0 bytes].",
                       TAVI_FILEINFO);
    }
    // Sizes alone are compared, so the caller must keep the fields alike: two Integers and one
    // Double both take 8 bytes, and either would be accepted for the other.
    if (record.RecordSize() != recordSize) {
      throw IException(IException::UnclassifiedError,
                       "Unable to add the given record with size = [" +
                           Tavi::toString(record.RecordSize()) + " bytes] to to Tavi Table [" +
                           Name() + "] with record size = [" + Tavi::toString(recordSize) +
                           " bytes]. Record sizes must match.",
                       TAVI_FILEINFO);
    }
    std::vector<char> packed(static_cast<size_t>(recordSize));
    record.Pack(packed.data());
    m_records.push_back(std::move(packed));
  }

  // Changes made to the returned record do not reach the stored image until they are handed to
  // Update.
  TableRecord &Table::operator[](int index) {
    checkIndex(index);
    m_record.Unpack(m_records[size_t(index)].data());
    return m_record;
  }

  void Table::Update(const TableRecord &record, int index) {
    checkIndex(index);
    // Packing a record of another size would write past the stored image.
    if (record.RecordSize() != RecordSize()) {
      throw IException(IException::ProgrammerError,
                       "Unable to update record [" + Tavi::toString(index) + "] of Tavi Table [" +
                           Name() + "] with a record of size [" +
                           Tavi::toString(record.RecordSize()) + " bytes]; the table's records are [" +
                           Tavi::toString(RecordSize()) + " bytes]",
                       TAVI_FILEINFO);
    }
    record.Pack(m_records[size_t(index)].data());
  }

  void Table::Delete(int index) {
    checkIndex(index);
    // Later records move down one place: after Delete(1) on four records, the former record 2
    // answers to index 1.
    m_records.erase(m_records.begin() + index);
  }

  void Table::Clear() {
    m_records.clear();
  }

  QString Table::toString(const Table &table, const QString &delimiter) {
    // A table without records still names its columns.
    TableRecord record = table.m_record;
    if (table.m_records.empty()) {
      return TableRecord::toString(record, delimiter, true, false).section('\n', 0, 0) + "\n";
    }
    QString text;
    for (size_t r = 0; r < table.m_records.size(); r++) {
      record.Unpack(table.m_records[r].data());
      text += TableRecord::toString(record, delimiter, r == 0, true);
    }
    return text;
  }

  void Table::ReadInit() {
    m_recordsToRead = toInt(p_blobPvl["Records"][0]);

    // The layout is built aside and assigned once complete, so a bad Field group that throws
    // leaves the former m_record in place.
    TableRecord layout;
    for (int g = 0; g < p_blobPvl.groups(); g++) {
      PvlGroup &group = p_blobPvl.group(g);
      if (PvlKeyword::stringEqual(group.name(), "Field")) {
        layout += TableField(group);
      }
    }
    m_record = layout;

    if (p_blobPvl.hasKeyword("Association")) {
      const QString association = p_blobPvl["Association"][0].toUpper();
      if (association == "SAMPLES") {
        m_assoc = Samples;
      }
      else if (association == "LINES") {
        m_assoc = Lines;
      }
      else if (association == "BANDS") {
        m_assoc = Bands;
      }
    }

    // Tables are written in host (little-endian) order; only one marked
    // big-endian needs its values turned around.
    m_swap = p_blobPvl["ByteOrder"][0].toUpper() == "MSB";
    // ReadData appends, so old rows must go first or a second read would add to them.
    m_records.clear();
  }

  void Table::ReadData(std::istream &stream) {
    const int recordSize = RecordSize();
    // Records without fields hold no bytes; reading them one by one would
    // only spin through a damaged label's record count.
    if (recordSize == 0) {
      return;
    }
    for (int r = 0; r < m_recordsToRead; r++) {
      // p_startByte counts from 1. With a start byte of 101 and 20-byte records, r = 2 seeks to
      // 100 + 2 * 20 = 140.
      stream.seekg(std::streamoff(p_startByte - 1) + std::streamoff(r) * recordSize,
                   std::ios::beg);
      if (!stream.good()) {
        throw IException(IException::IoError,
                         "Error preparing to read record [" + Tavi::toString(r + 1) +
                             "] from Table [" + Name() + "]",
                         TAVI_FILEINFO);
      }
      std::vector<char> packed(static_cast<size_t>(recordSize));
      stream.read(packed.data(), recordSize);
      // A read cut short by the end of the file sets the fail bit and lands here; one that ends
      // exactly on the last byte does not.
      if (!stream.good()) {
        throw IException(IException::IoError,
                         "Error reading record [" + Tavi::toString(r + 1) + "] from Table [" +
                             Name() + "]",
                         TAVI_FILEINFO);
      }
      if (m_swap) {
        m_record.Swap(packed.data());
      }
      m_records.push_back(std::move(packed));
    }
  }

  void Table::WriteInit() {
    p_blobPvl["Records"] = Tavi::toString(Records());
    // Widened before multiplying: 3000000 records of 1000 bytes make 3000000000, more than an int
    // holds.
    p_nbytes = qint64(Records()) * RecordSize();
    p_blobPvl["ByteOrder"] = "Lsb";

    // Removed first, so that a keyword from an earlier read is neither doubled nor left behind
    // when the association is now None.
    if (p_blobPvl.hasKeyword("Association")) {
      p_blobPvl.deleteKeyword("Association");
    }
    static const char *const associationNames[] = {"", "Samples", "Lines", "Bands"};
    if (m_assoc != None) {
      p_blobPvl += PvlKeyword("Association", associationNames[m_assoc]);
    }
  }

  void Table::WriteData(std::ostream &stream) {
    for (const std::vector<char> &packed : m_records) {
      stream.write(packed.data(), std::streamsize(packed.size()));
    }
  }

  // Has to run before an index is converted to size_t, where a negative one would turn into a huge
  // value.
  void Table::checkIndex(int index) const {
    if (index < 0 || index >= Records()) {
      throw IException(IException::ProgrammerError,
                       "Record index [" + Tavi::toString(index) + "] is out of range for Tavi Table [" +
                           Name() + "] with [" + Tavi::toString(Records()) + "] records",
                       TAVI_FILEINFO);
    }
  }
}
