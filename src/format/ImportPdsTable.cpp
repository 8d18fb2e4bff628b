/*
 * Turns a PDS table, described by a label and stored as text or binary rows, into a Table. Loading
 * reads the label first, for the layout, the column descriptions and the pointer to the rows, and
 * then settles which file holds the rows and where they begin. ASCII rows are cut into cells and
 * kept in memory at load, while binary rows stay in their file and are read again at each import,
 * so that file must still be there then. An import builds a record from the column descriptions,
 * widens its text fields to fit the cells, and fills the table row by row through that one record.
 */
#include "ImportPdsTable.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "EndianSwapper.h"
#include "FileIdentity.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "PdsFileCandidates.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  namespace {
    // A keyword can hold several values; the number is taken from the first.
    int firstInt(const PvlObject &holder, const QString &keyword) {
      return toInt(holder.findKeyword(keyword)[0]);
    }

    //! A cell without the blanks, tabs and line ends around it.
    QString trimmedCell(const QString &text) {
      // The pattern matches a run at the start or at the end, and remove() drops both, so blanks
      // inside stay: "  12 34 \r" becomes "12 34".
      static const QRegularExpression ends("^[ \\t\\r\\n]+|[ \\t\\r\\n]+$");
      return QString(text).remove(ends);
    }

    //! The bytes a text takes in a Text field, without the blanks and NULs that end it.
    int textBytes(const QString &text) {
      // Counted on the encoded bytes and not on the letters, since a letter outside ASCII takes
      // more than one byte.
      QByteArray bytes = toEightBit(text);
      int end = bytes.size();
      while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0')) end--;
      return end;
    }

    //! Whether no byte lies outside ASCII: a cell of such bytes is a letter a byte.
    bool onlyAscii(const char *bytes, int size) {
      for (int i = 0; i < size; i++) {
        // Where char is signed, a byte such as 0xB0 is negative and would pass as below 0x80
        // without the cast.
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
      }
      return true;
    }
  }


  // Loads nothing. The name "TABLE" is what loadLabel looks for when load is given no name of its
  // own.
  ImportPdsTable::ImportPdsTable() : m_tableName("TABLE") {
    init();
  }


  ImportPdsTable::ImportPdsTable(QString labelFile, QString tableFile, QString tableName)
      : m_tableName(tableName) {
    init();
    load(labelFile, tableFile, tableName);
  }


  ImportPdsTable::~ImportPdsTable() = default;


  // Puts back the state before a load, so that nothing of an earlier table leaks into the next.
  // The table name is left alone, since loadLabel falls back on it.
  void ImportPdsTable::init() {
    m_trows = 0;
    m_coldesc.clear();
    m_rows.clear();
    m_pdsTableType = "";
    m_rowBytes = 0;
    m_recordBytes = 0;
    m_pdsTableFile = "";
    m_pdsTableStart = 0;
    // Offsets count from 1, so 1 stands for the very start of the file.
    m_pointerOffset = 1;
    m_offsetInBytes = false;
    m_byteOrder = "";
  }


  // The steps depend on each other: loadLabel sets the pointer offset, the record length and the
  // interchange format, locateTableFile turns the offset into a start, and loadTable needs all of
  // these and the columns.
  void ImportPdsTable::load(QString labelFile, QString tableFile, QString tableName) {
    init();
    QString labelTableFile;
    loadLabel(labelFile, labelTableFile, tableName);
    // A file given by the caller wins over the one the label points to, but the offset and its
    // unit still come from the label's pointer.
    m_pdsTableFile = tableFile.isEmpty() ? labelTableFile : tableFile;
    locateTableFile(labelFile);
    // Binary rows are not read here; forEachBinaryRow streams them when a table is imported.
    if (isAscii()) loadTable(m_pdsTableFile);
  }


  // Handles both forms of pointer. ("T.TAB", 5 <BYTES>) gives offset 5 counted in bytes. A lone 12
  // gives offset 1 here, because the 12 travels on as the file name and locateTableFile makes it
  // the start.
  void ImportPdsTable::readPointerOffset(const PvlKeyword &pointer) {
    // A pointer of a file and an offset places the rows inside that file; a
    // lone offset's unit says whether it counts bytes or records.
    const int unitAt = pointer.size() == 2 ? 1 : 0;
    // Any other unit, or none, means that the offset counts records.
    m_offsetInBytes = pointer.unit(unitAt).trimmed().toUpper() == "BYTES";
    m_pointerOffset = pointer.size() == 2 ? toInt(pointer[1]) : 1;
  }


  // Settles m_pdsTableFile and m_pdsTableStart together; firstRowByte and both row readers rely on
  // the two agreeing.
  void ImportPdsTable::locateTableFile(const QString &labelFile) {
    // A table file named by a number is a record of the label file itself.
    const FileName named(m_pdsTableFile);
    bool isRecord = false;
    // loadLabel has put the label's folder in front of the pointer's value, so the base name alone
    // is tested for a number.
    const int record = named.baseName().toInt(&isRecord);
    if (isRecord) {
      m_pdsTableFile = labelFile;
      // The number itself is the start and m_pointerOffset is not used; its unit, kept in
      // m_offsetInBytes, still applies.
      m_pdsTableStart = record;
      return;
    }
    if (!named.fileExists()) {
      // A name that does not exist as the label writes it gets a second try in the same folder;
      // existing() is empty when neither name is there.
      const PdsFileCandidates candidates(named.path(), named.name());
      m_pdsTableFile = candidates.existing();
      if (m_pdsTableFile.isEmpty()) {
        throw IException(IException::UnclassifiedError,
                         "Unable to import PDS table.  Neither of the following possible table "
                         "files were found: [" + named.expanded() + "]  or [" +
                             candidates.second() + "]",
                         TAVI_FILEINFO);
      }
    }
    m_pdsTableStart = m_pointerOffset;
  }


  // The 0-based byte of the first row. With records of 512 bytes, a start of 3 gives 2 * 512 =
  // 1024, and a start of 1025 in bytes gives 1024 as well. The 64-bit offset keeps the product
  // from overflowing an int.
  qint64 ImportPdsTable::firstRowByte() const {
    const qint64 offset = qint64(m_pdsTableStart) - 1;
    return m_offsetInBytes ? offset : offset * m_recordBytes;
  }


  // Fills the layout members and the column descriptions from the label, and hands back the file
  // its pointer names. tableFile is left as it came when no pointer is found.
  void ImportPdsTable::loadLabel(QString labelFile, QString &tableFile, QString tableName) {
    Pvl label(labelFile);
    const QString name = tableName.isEmpty() ? m_tableName : tableName;

    PvlObject *table = nullptr;
    // The first object of that name is taken; the loop ends as soon as table is set.
    for (int i = 0; i < label.objects() && !table; i++) {
      if (PvlKeyword::stringEqual(label.object(i).name(), name)) table = &label.object(i);
    }
    if (!table) {
      throw IException(IException::UnclassifiedError,
                       "The PDS file " + labelFile + " does not have the required TABLE object, [" +
                           name + "]. The PDS label file is probably invalid",
                       TAVI_FILEINFO);
    }

    // A record length in the table object goes before the one of the whole label. Binary rows are
    // read in steps of this length, so it has to be that of the file holding the rows.
    m_recordBytes = table->hasKeyword("RECORD_BYTES") ? firstInt(*table, "RECORD_BYTES")
                                                      : firstInt(label, "RECORD_BYTES");

    const QString directory = FileName(labelFile).path();
    // Two layouts are accepted. With the pointer at the top of the label, the table object itself
    // describes the rows. Otherwise a table with exactly one nested object has the pointer beside
    // that object, under the object's name, and ROWS, COLUMNS and the COLUMN objects are taken
    // from inside it.
    PvlObject *holder = table;
    const PvlKeyword *pointer = nullptr;
    if (label.hasKeyword("^" + name)) {
      pointer = &label.findKeyword("^" + name);
    }
    else if (table->objects() == 1) {
      holder = &table->object(0);
      pointer = &table->findKeyword("^" + holder->name());
    }
    if (pointer) {
      // The first value may be a record number instead of a file name; it gets the folder in front
      // all the same, and locateTableFile tells the two apart.
      tableFile = directory + "/" + (*pointer)[0];
      readPointerOffset(*pointer);
    }

    m_trows = firstInt(*holder, "ROWS");
    const int expectedColumns = firstInt(*holder, "COLUMNS");
    // Has to be set before the columns are described, since getColumnDescription asks isAscii how
    // to store their types.
    m_pdsTableType = holder->findKeyword("INTERCHANGE_FORMAT")[0];
    // ASCII is matched exactly, just as isAscii does, and BINARY in any case. Whatever passes here
    // without being "ASCII" is treated as binary from then on.
    if (m_pdsTableType != "ASCII" && m_pdsTableType.toUpper() != "BINARY") {
      throw IException(IException::UserError,
                       "Unable to import the PDS table [" + m_tableName +
                           "] from the PDS file [" + tableFile +
                           "] into Tavi. The PDS INTERCHANGE_FORMAT [" + m_pdsTableType +
                           "] is not supported. Valid values are ASCII or BINARY.",
                       TAVI_FILEINFO);
    }
    m_rowBytes = firstInt(*holder, "ROW_BYTES");

    m_coldesc.clear();
    for (int i = 0; i < holder->objects(); i++) {
      PvlObject &column = holder->object(i);
      if (PvlKeyword::stringEqual(column.name(), "COLUMN")) {
        // The index counts COLUMN objects only, not every nested object, so it is the column's
        // place in m_coldesc and also the place of its cell in a row of m_rows.
        m_coldesc.push_back(getColumnDescription(column, int(m_coldesc.size())));
      }
    }
    // A mismatch is only reported. The COLUMN objects found decide the columns, not the COLUMNS
    // keyword.
    if (int(m_coldesc.size()) != expectedColumns) {
      std::cout << "Number of columns in the COLUMNS label keyword (" << expectedColumns
                << ") does not match number of COLUMN objects found (" << m_coldesc.size()
                << ")" << std::endl;
    }
  }


  // Reads the rows of an ASCII table into m_rows. ROWS is an upper limit: a file that ends sooner
  // gives fewer rows and no error, unlike a binary table.
  void ImportPdsTable::loadTable(QString tableFile) {
    FileIdentity::requireRegularFile(tableFile, "PDS table file");
    QFile file(tableFile);
    if (!file.open(QIODevice::ReadOnly)) {
      throw IException(IException::IoError,
                       "Unable to open file containing PDS table [" + tableFile + "].",
                       TAVI_FILEINFO);
    }
    // A table inside the label file begins at its record, not at the label.
    file.seek(firstRowByte());
    m_rows.clear();
    // readLine also returns a last row that no line feed ends.
    for (int row = 0; row < m_trows && !file.atEnd(); row++) {
      // Only the line feed is taken off. A carriage return before it stays in the row, and
      // trimmedCell drops it if it falls into the last cell.
      QByteArray line = file.readLine();
      if (line.endsWith('\n')) line.chop(1);
      // One character per byte, so that columns are found at their bytes.
      processRow(row, QString::fromLatin1(line));
    }
  }


  // Cuts a row into one cell for each described column, in the order of m_coldesc, so that
  // m_colnum finds a cell again. Columns nobody asks for are kept too, because a later import may
  // choose other ones. A row too short for a column gives it a short or empty cell.
  bool ImportPdsTable::processRow(const int &, const QString &line) {
    QStringList cells;
    for (const ColumnDescr &column : m_coldesc) {
      // The row holds a character for each byte; a cell is read as text.
      cells.append(fromEightBit(getColumnValue(line, column).toLatin1()));
    }
    m_rows.push_back(cells);
    return true;
  }


  bool ImportPdsTable::isAscii() const {
    return m_pdsTableType == "ASCII";
  }


  // Turns a COLUMN object into byte positions counted from 0, filling in the keywords a label may
  // leave out.
  ImportPdsTable::ColumnDescr ImportPdsTable::getColumnDescription(PvlObject &column,
                                                                   int index) const {
    ColumnDescr descr;
    descr.m_name = column.findKeyword("NAME")[0];
    descr.m_colnum = index;
    const QString type = column.findKeyword("DATA_TYPE")[0];
    // An ASCII type loses its prefix, so "ASCII_REAL" becomes "REAL", which makeField knows. A
    // binary type keeps it, because the prefix of "MSB_INTEGER" tells the byte order. Upper case
    // lets later comparisons be exact.
    descr.m_dataType = (isAscii() ? getGenericType(type) : type).toUpper();
    // START_BYTE counts from 1; positions in the row count from 0.
    descr.m_startByte = firstInt(column, "START_BYTE") - 1;
    descr.m_numBytes = firstInt(column, "BYTES");
    descr.m_itemBytes = column.hasKeyword("ITEM_BYTES") ? firstInt(column, "ITEM_BYTES")
                                                        : descr.m_numBytes;
    descr.m_items = column.hasKeyword("ITEMS") ? firstInt(column, "ITEMS") : 1;
    // Without an offset the items lie side by side: three items of 4 bytes begin at bytes 0, 4 and
    // 8 of the column.
    descr.m_itemOffset = column.hasKeyword("ITEM_OFFSET") ? firstInt(column, "ITEM_OFFSET")
                                                          : descr.m_itemBytes;
    return descr;
  }


  QString ImportPdsTable::name() const {
    return m_tableName;
  }


  // Sets the name a later load looks for when it is given none. After a load it changes only what
  // name() and the error messages say, not the data.
  void ImportPdsTable::setName(QString name) {
    m_tableName = name;
  }


  int ImportPdsTable::columns() const {
    return int(m_coldesc.size());
  }


  // Counts the rows held in memory, which only loadTable puts there, so a binary table has none to
  // count.
  int ImportPdsTable::rows() const {
    return int(m_rows.size());
  }


  bool ImportPdsTable::hasColumn(QString name) const {
    return findColumn(name) != nullptr;
  }


  // The index is unsigned, so a negative number passed in arrives as a huge one and is refused by
  // the same test.
  QString ImportPdsTable::getColumnName(const unsigned int &index, const bool &formatted) const {
    if (index >= m_coldesc.size()) {
      throw IException(IException::ProgrammerError,
                       "Unable to import the binary PDS table [" + m_tableName +
                           "] into Tavi. The requested column index [" + QString::number(index) +
                           "] exceeds the last column index [" +
                           QString::number(int(m_coldesc.size()) - 1) + "]",
                       TAVI_FILEINFO);
    }
    const QString name = m_coldesc[index].m_name;
    return formatted ? getFormattedName(name) : name;
  }


  QStringList ImportPdsTable::getColumnNames(const bool &formatted) const {
    QStringList names;
    for (const ColumnDescr &column : m_coldesc) {
      names.append(formatted ? getFormattedName(column.m_name) : column.m_name);
    }
    return names;
  }


  // The type as stored: upper case, and without its prefix in an ASCII table. An unknown column
  // gives a null string.
  QString ImportPdsTable::getType(QString name) const {
    const ColumnDescr *column = findColumn(name);
    return column ? column->m_dataType : QString();
  }


  // Changes how later imports read the column; cells already loaded are kept as text and so need
  // no new load. Returns false, with nothing changed, for an unknown column.
  bool ImportPdsTable::setType(QString name, QString dataType) {
    ColumnDescr *column = findColumn(name);
    if (column) column->m_dataType = dataType.toUpper();
    return column != nullptr;
  }


  // Joins the words of a name, each with a capital first letter: "START_TIME (utc)" turns into
  // "START_TIME utc" once brackets and blanks are tidied, and then into "StartTimeUtc".
  QString ImportPdsTable::getFormattedName(QString text) const {
    QString words = text;
    words.replace(QRegularExpression("[(),]"), " ");
    // Runs of blanks have to shrink to one first, since the loop would take a second blank for the
    // first letter of a word.
    words = words.simplified();

    QString name;
    bool upper = true;
    for (const QChar c : words) {
      if (upper) {
        name += c.toUpper();
        upper = false;
      }
      else if (c == ' ' || c == '_') {
        upper = true;
      }
      else {
        name += c.toLower();
      }
    }
    return name;
  }


  // Shares the search of the const form. Casting the const away is allowed because this object is
  // not const here.
  ImportPdsTable::ColumnDescr *ImportPdsTable::findColumn(QString name) {
    const ImportPdsTable &self = *this;
    return const_cast<ColumnDescr *>(self.findColumn(name));
  }


  // Names are compared without regard to case, blanks, brackets or single underscores between
  // words, so "Start Time" finds "START_TIME". The first match wins. The pointer leads into
  // m_coldesc and does not outlast the next load.
  const ImportPdsTable::ColumnDescr *ImportPdsTable::findColumn(QString name) const {
    const QString wanted = getFormattedName(name).toUpper();
    for (const ColumnDescr &column : m_coldesc) {
      if (getFormattedName(column.m_name).toUpper() == wanted) return &column;
    }
    return nullptr;
  }


  const ImportPdsTable::ColumnDescr &ImportPdsTable::getColumnDescriptor(const int &index) const {
    if (index < 0 || index >= columns()) {
      throw IException(IException::ProgrammerError,
                       "Index (" + QString::number(index) + ") into Columns invalid (max: " +
                           QString::number(columns()) + ")",
                       TAVI_FILEINFO);
    }
    return m_coldesc[index];
  }


  // Characters stand for bytes here, so the line must have one character for each byte, as
  // loadTable makes it. The delimiter plays no part.
  QString ImportPdsTable::getColumnValue(QString line, const ColumnDescr &column,
                                         QString) const {
    return line.mid(column.m_startByte, column.m_numBytes);
  }


  QStringList ImportPdsTable::getColumnFields(QString line, const ColumnDescr &column,
                                              QString delimiter) const {
    const QString value = getColumnValue(line, column, delimiter);
    if (column.m_items == 1) return QStringList{value};
    if (column.m_itemBytes != 0) {
      QStringList items;
      for (int k = 0; k < column.m_items; k++) {
        // Items are taken one byte apart, leaving room for a separator: with ITEM_BYTES 4,
        // "12.3,45.6" gives "12.3" from 0 and "45.6" from 5.
        items.append(value.mid(k * (column.m_itemBytes + 1), column.m_itemBytes));
      }
      return items;
    }
    // Splitting at the delimiter is reached only when the item size is 0; without a delimiter the
    // value stays whole.
    if (!delimiter.isEmpty()) return value.split(delimiter, Qt::SkipEmptyParts);
    return QStringList{value};
  }


  // The part after the last underscore. Without an underscore lastIndexOf gives -1, and mid(0)
  // returns the type unchanged.
  QString ImportPdsTable::getGenericType(QString dataType) const {
    return dataType.mid(dataType.lastIndexOf('_') + 1);
  }


  // The field of an ASCII column holds one value, whatever ITEMS says. A type that is neither an
  // integer nor a real becomes text as wide as the column, so no type is refused here, unlike in a
  // binary table.
  TableField ImportPdsTable::makeField(const ColumnDescr &column) {
    const QString name = getFormattedName(column.m_name);
    const QString type = column.m_dataType;
    if (type == "INTEGER") return TableField(name, TableField::Integer);
    if (type == "DOUBLE" || type == "REAL" || type == "FLOAT") {
      return TableField(name, TableField::Double);
    }
    return TableField(name, TableField::Text, column.m_numBytes);
  }


  /**
   * A numeric column of several items (ITEMS above 1) becomes a field of as
   * many values, each typed by its item bytes and read at its item offset;
   * items that do not fit the column's bytes are refused, since read as
   * one value they would give a wrong number.
   */
  TableField ImportPdsTable::makeFieldFromBinaryTable(const ColumnDescr &column) {
    const QString type = column.m_dataType;
    // An ITEMS of 0 or less counts as a single value.
    const int items = std::max(column.m_items, 1);
    // With several items the size checks below apply to one item, not to the whole column.
    const int valueBytes = items > 1 ? column.m_itemBytes : column.m_numBytes;
    const QString bytes = QString::number(valueBytes);
    // Text types skip the item check, since a text column is read as one string over all its
    // bytes.
    const bool numeric = !(type.contains("CHARACTER") || type.contains("ASCII") ||
                           type == "DATE" || type == "TIME");
    // Three items of 4 bytes, 6 bytes apart, need 2 * 6 + 4 = 16 bytes, so BYTES must be at least
    // 16. The 64-bit product keeps large label values from wrapping around and passing the test.
    if (numeric && items > 1 &&
        (column.m_itemBytes < 1 || column.m_itemOffset < column.m_itemBytes ||
         qint64(items - 1) * column.m_itemOffset + column.m_itemBytes > column.m_numBytes)) {
      throw IException(IException::UnclassifiedError,
                       "PDS Column [" + column.m_name + "] has [" + QString::number(items) +
                           "] items of [ITEM_BYTES = " + QString::number(column.m_itemBytes) +
                           "] every [" + QString::number(column.m_itemOffset) +
                           "] bytes, which do not fit its [BYTES = " +
                           QString::number(column.m_numBytes) + "].",
                       TAVI_FILEINFO);
    }
    // Integer types without a prefix count as most significant byte first, as do the plain reals
    // below.
    const bool msbInteger = type == "MSB_INTEGER" || type == "INTEGER" ||
                            type == "SUN_INTEGER" || type == "MAC_INTEGER";
    const bool lsbInteger = type == "LSB_INTEGER" || type == "VAX_INTEGER" ||
                            type == "PC_INTEGER";
    if (msbInteger || lsbInteger) {
      if (valueBytes != 4) {
        throw IException(IException::UnclassifiedError,
                         "Only 4 byte integer values are supported in Tavi. PDS Column [" +
                             column.m_name + "] has an integer DATA_TYPE with [BYTES = " + bytes +
                             "].",
                         TAVI_FILEINFO);
      }
      setPdsByteOrder(msbInteger ? "MSB" : "LSB");
      // Binary fields keep the column's name as the label has it, because extractBinary pairs
      // fields with columns by comparing exactly that name.
      return TableField(column.m_name, TableField::Integer, items);
    }
    const bool msbReal = type == "FLOAT" || type == "REAL" || type == "SUN_REAL" ||
                         type == "MAC_REAL" || type == "IEEE_REAL";
    if (msbReal || type == "PC_REAL") {
      setPdsByteOrder(msbReal ? "MSB" : "LSB");
      if (valueBytes == 8) return TableField(column.m_name, TableField::Double, items);
      if (valueBytes == 4) return TableField(column.m_name, TableField::Real, items);
      throw IException(IException::UnclassifiedError,
                       "Only 4 byte or 8 byte real values are supported in Tavi. PDS Column [" +
                           column.m_name + "] has a real DATA_TYPE with [BYTES = " + bytes +
                           "].",
                       TAVI_FILEINFO);
    }
    if (type.contains("CHARACTER") || type.contains("ASCII") || type == "DATE" ||
        type == "TIME") {
      return TableField(column.m_name, TableField::Text, column.m_numBytes);
    }
    throw IException(IException::UnclassifiedError,
                     "PDS Column [" + column.m_name + "] has an unsupported DATA_TYPE [" + type +
                         "].",
                     TAVI_FILEINFO);
  }


  // The whole table is read with a single byte order. The first numeric column made into a field
  // sets it, later ones must agree, and it stays until the next load. Text columns have no say.
  void ImportPdsTable::setPdsByteOrder(QString order) {
    if (!m_byteOrder.isEmpty() && m_byteOrder != order) {
      throw IException(IException::UnclassifiedError,
                       "Unable to import the binary PDS table [" + m_tableName +
                           "]. The column DATA_TYPE values indicate differing byte orders. ",
                       TAVI_FILEINFO);
    }
    m_byteOrder = order;
  }


  // Field f of the record belongs to columns[f], which widenTextFields and extract depend on. For
  // a binary table this also sets m_byteOrder, so it has to run before any row is decoded.
  TableRecord ImportPdsTable::makeRecord(const std::vector<ColumnDescr> &columns) {
    TableRecord record;
    for (const ColumnDescr &column : columns) {
      record += isAscii() ? makeField(column) : makeFieldFromBinaryTable(column);
    }
    return record;
  }


  Table ImportPdsTable::importTable(QString tableName) {
    try {
      TableRecord record = makeRecord(m_coldesc);
      // Widening comes before the table is made, so that the table and every row added to it share
      // the final field widths.
      widenTextFields(record, m_coldesc);
      Table table(tableName, record);
      fillTable(table, m_coldesc, record);
      return table;
    }
    catch (IException &e) {
      // A cell of the table's own that cannot be read stays the user's error.
      const IException::ErrorType type = e.errorType() == IException::UserError
                                             ? IException::UserError
                                             : IException::UnclassifiedError;
      throw IException(e, type,
                       "Unable to import the PDS table [" + m_tableName + "] from the PDS file [" +
                           m_pdsTableFile + "] into Tavi.",
                       TAVI_FILEINFO);
    }
  }


  // Imports the chosen columns in the order asked for. Errors leave as they were thrown, without
  // the table and file names that the import of all columns adds.
  Table ImportPdsTable::importTable(QStringList columnNames, QString tableName) {
    const std::vector<ColumnDescr> columns = requestedColumns(columnNames);
    TableRecord record = makeRecord(columns);
    widenTextFields(record, columns);
    Table table(tableName, record);
    fillTable(table, columns, record);
    return table;
  }


  // Blanks after the commas do no harm, since findColumn ignores them. A column whose name
  // contains a comma can only be asked for through the list form.
  Table ImportPdsTable::importTable(QString columnNames, QString tableName) {
    return importTable(columnNames.split(","), tableName);
  }


  std::vector<ImportPdsTable::ColumnDescr> ImportPdsTable::requestedColumns(
      const QStringList &columnNames) const {
    std::vector<ColumnDescr> columns;
    for (const QString &name : columnNames) {
      const ColumnDescr *column = findColumn(name);
      if (!column) {
        throw IException(IException::ProgrammerError,
                         "Unable to import the PDS table [" + m_tableName +
                             "] into Tavi. The requested column name [" + name +
                             "] does not exist in table.",
                         TAVI_FILEINFO);
      }
      // The copy keeps its m_colnum from the full table, which is how its cell is found in a row
      // that holds all columns.
      columns.push_back(*column);
    }
    return columns;
  }


  Table &ImportPdsTable::fillTable(Table &table, const std::vector<ColumnDescr> &columns,
                                   TableRecord &record) const {
    // The binary path needs no column list: extractBinary goes through all described columns and
    // fills those that have a field in the record.
    if (!isAscii()) {
      fillBinaryTable(table, record);
      return table;
    }
    for (int i = 0; i < int(m_rows.size()); i++) {
      try {
        // One record serves all rows; extract overwrites each of its fields before the row is
        // added.
        table += extract(m_rows[i], columns, record);
      }
      catch (IException &e) {
        // Rows are numbered from 0 in the message. The column's name is already in the inner
        // exception from extract.
        throw IException(e, IException::UserError,
                         "Failed to convert data in row [" + QString::number(i) +
                             "] of the PDS table file [" + m_pdsTableFile + "]",
                         TAVI_FILEINFO);
      }
    }
    return table;
  }


  /**
   * A Text field is made as many bytes wide as its column, and grows to what
   * the longest of its cells takes as UTF-8: a cell in Latin-1 (a degree
   * sign) takes a byte more for each such letter, which the column's bytes
   * do not hold. Cells of ASCII keep the column's width.
   */
  void ImportPdsTable::widenTextFields(TableRecord &record,
                                       const std::vector<ColumnDescr> &columns) const {
    std::vector<int> widths;
    bool anyText = false;
    for (int f = 0; f < record.Fields(); f++) {
      widths.push_back(record[f].size());
      anyText = anyText || record[f].isText();
    }
    // Without text there is nothing to measure, which spares a binary table an extra pass over its
    // file.
    if (!anyText) {
      return;
    }
    auto widen = [&](int f, const QString &cell) {
      // Widths only grow. A 4-byte cell "45°N" in Latin-1 takes 5 bytes as UTF-8, so its field
      // goes from 4 to 5, and shorter cells leave it there.
      widths[size_t(f)] = std::max(widths[size_t(f)], textBytes(cell));
    };
    // A cell of ASCII letters no longer than its field fits it as it stands,
    // which is told without trimming or converting it: most cells are such.
    if (isAscii()) {
      for (const QStringList &row : m_rows) {
        for (int f = 0; f < record.Fields(); f++) {
          if (!record[f].isText()) continue;
          const QString &cell = row[columns[size_t(f)].m_colnum];
          if (cell.size() > widths[size_t(f)] || !isAsciiText(cell)) widen(f, trimmedCell(cell));
        }
      }
    }
    else {
      // A binary file is read twice in an import, once here to measure its text and once to fill
      // the table.
      forEachBinaryRow([&](char *row) {
        for (int f = 0; f < record.Fields(); f++) {
          const ColumnDescr &column = columns[size_t(f)];
          const char *cell = row + column.m_startByte;
          if (record[f].isText() && !onlyAscii(cell, column.m_numBytes)) {
            widen(f, fromEightBit(cell, column.m_numBytes));
          }
        }
      });
    }
    for (int f = 0; f < record.Fields(); f++) {
      if (widths[size_t(f)] > record[f].size()) {
        // The wider field takes the old one's name and place, so pairing by name and by index both
        // still hold.
        record[f] = TableField(record[f].name(), TableField::Text, widths[size_t(f)]);
      }
    }
  }


  void ImportPdsTable::fillBinaryTable(Table &table, TableRecord &record) const {
    forEachBinaryRow([&](char *row) { table += extractBinary(row, record); });
  }


  // Runs the action on each binary row in file order. The buffer is reused, so the pointer and its
  // contents are good only during the call. Every described column is checked against the record
  // first, even if the import uses only some, because extractBinary forms an address for each of
  // them.
  void ImportPdsTable::forEachBinaryRow(
      const std::function<void(char *row)> &action) const {
    // A label without a usable pointer leaves its folder as the table file:
    // a folder opens as a stream, but holds no rows to check or read.
    // Its kind is asked first: a FIFO would block the open.
    if (!QFileInfo(m_pdsTableFile).isFile()) {
      throw IException(IException::UnclassifiedError,
                       "Unable to open file containing PDS table [" + m_pdsTableFile + "].",
                       TAVI_FILEINFO);
    }
    std::ifstream file(m_pdsTableFile.toStdString(), std::ios::in | std::ios::binary);
    if (!file) {
      throw IException(IException::UnclassifiedError,
                       "Unable to open file containing PDS table [" + m_pdsTableFile + "].",
                       TAVI_FILEINFO);
    }
    // A column outside the record would be read from beyond the row buffer.
    for (const ColumnDescr &column : m_coldesc) {
      if (column.m_startByte < 0 || column.m_numBytes < 0 ||
          qint64(column.m_startByte) + column.m_numBytes > m_recordBytes) {
        throw IException(IException::UnclassifiedError,
                         "PDS Column [" + column.m_name + "] lies outside the records of [" +
                             QString::number(m_recordBytes) + "] bytes",
                         TAVI_FILEINFO);
      }
    }
    // A table without rows ends here without an error, but only after the file and the columns
    // have passed their checks.
    if (m_trows <= 0) {
      return;
    }
    const qint64 rowsAt = firstRowByte();
    file.seekg(0, std::ios::end);
    const qint64 length = file.tellg();
    // A row longer than the file fails before its memory is taken: a label
    // may give any length.
    const int rowBytes = std::max(m_recordBytes, 0);
    // Comparing with what is left after the start avoids a sum that could overflow. In a file of
    // 1000 bytes with rows from byte 512, a 512-byte record fails at once, as only 488 bytes
    // remain.
    if (rowsAt < 0 || rowsAt > length || rowBytes > length - rowsAt) {
      throw tableEndsBefore(0);
    }
    file.seekg(rowsAt, std::ios::beg);
    std::unique_ptr<char[]> row(new char[size_t(rowBytes) + 1]);
    for (int r = 0; r < m_trows; r++) {
      file.read(row.get(), rowBytes);
      // Only the first row was checked against the file's length; a file that ends within a later
      // row is caught here, so no action sees a partly filled buffer.
      if (file.gcount() != rowBytes) {
        throw tableEndsBefore(r);
      }
      action(row.get());
    }
  }


  // Builds the exception and leaves the throwing to the caller. The row, counted from 0, is the
  // first that could not be read whole.
  IException ImportPdsTable::tableEndsBefore(int row) const {
    return IException(IException::IoError,
                      "The PDS table file [" + m_pdsTableFile + "] ends before row [" +
                          QString::number(row) + "] of [" + QString::number(m_trows) + "]",
                      TAVI_FILEINFO);
  }


  TableField &ImportPdsTable::extract(const QStringList &row, const ColumnDescr &column,
                                      TableField &field) const {
    const QString cell = trimmedCell(row[column.m_colnum]);
    try {
      // The field's type decides the conversion, not the column's. Text is padded with blanks to
      // the field's width, which widenTextFields has already made large enough.
      if (field.isInteger()) field = toInt(cell);
      else if (field.isDouble()) field = toDouble(cell);
      else field = cell.leftJustified(field.size(), ' ');
    }
    catch (IException &e) {
      // Adds the column's name to the failure; fillTable then adds the row and the file.
      throw IException(e, IException::UserError,
                       "Conversion failure of column " + column.m_name, TAVI_FILEINFO);
    }
    return field;
  }


  // Relies on the record having been made from these same columns in this order.
  TableRecord &ImportPdsTable::extract(const QStringList &row,
                                       const std::vector<ColumnDescr> &columns,
                                       TableRecord &record) const {
    for (int f = 0; f < int(columns.size()); f++) {
      extract(row, columns[f], record[f]);
    }
    return record;
  }


  TableRecord ImportPdsTable::extractBinary(char *row, TableRecord &record) const {
    // With no numeric column no byte order was set; either would do then, as text is not swapped.
    EndianSwapper swapper(m_byteOrder.isEmpty() ? QString("LSB") : m_byteOrder);
    for (const ColumnDescr &column : m_coldesc) {
      char *bytes = row + column.m_startByte;
      for (int f = 0; f < record.Fields(); f++) {
        TableField &field = record[f];
        // Pairing by name lets the record hold fewer columns than the table, and in another order.
        if (field.name() != column.m_name) continue;
        // Text has to be tested before the size, because the size of a text field is its width in
        // bytes and not a number of values.
        if (field.isText()) {
          field = fromEightBit(bytes, column.m_numBytes);
        }
        else if (field.size() > 1) {
          extractItems(swapper, bytes, column.m_itemOffset, field);
        }
        else if (field.isInteger()) field = swapper.Int(bytes);
        else if (field.isDouble()) field = swapper.Double(bytes);
        else if (field.isReal()) field = swapper.Float(bytes);
      }
    }
    return record;
  }


  //! The values of a field of several items, each at its offset from the column's start.
  void ImportPdsTable::extractItems(EndianSwapper &swapper, char *bytes, int itemOffset,
                                    TableField &field) {
    const size_t items = size_t(field.size());
    if (field.isInteger()) {
      std::vector<int> values(items);
      // The last item begins at (items - 1) * itemOffset, which makeFieldFromBinaryTable has
      // checked to lie within the column.
      for (size_t k = 0; k < items; k++) values[k] = swapper.Int(bytes + k * itemOffset);
      field = values;
    }
    else if (field.isDouble()) {
      std::vector<double> values(items);
      for (size_t k = 0; k < items; k++) values[k] = swapper.Double(bytes + k * itemOffset);
      field = values;
    }
    else {
      // Only 4-byte reals are left at this point, since extractBinary handles text before it calls
      // this.
      std::vector<float> values(items);
      for (size_t k = 0; k < items; k++) values[k] = swapper.Float(bytes + k * itemOffset);
      field = values;
    }
  }
}
