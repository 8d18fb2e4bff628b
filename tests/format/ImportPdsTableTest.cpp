#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <QByteArray>

#include "ErrorExpectations.h"
#include "IException.h"
#include "ImportPdsTable.h"
#include "PdsFixture.h"
#include "RawFixture.h"
#include "Table.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  QString column(const QString &name, const QString &type, int start, int bytes) {
    return QString("  OBJECT = COLUMN\n    NAME = \"%1\"\n    DATA_TYPE = %2\n"
                   "    START_BYTE = %3\n    BYTES = %4\n  END_OBJECT = COLUMN\n")
        .arg(name, type).arg(start).arg(bytes);
  }

  //! A label with one table object of the columns; the pointer line is given whole.
  QString tableLabel(const QString &pointer, const QString &format, int rows, int rowBytes,
                     const QString &columns, int columnCount) {
    return QString("PDS_VERSION_ID = PDS3\nRECORD_BYTES = %1\n%2\nOBJECT = DATA_TABLE\n"
                   "  INTERCHANGE_FORMAT = %3\n  ROWS = %4\n  COLUMNS = %5\n"
                   "  ROW_BYTES = %1\n%6END_OBJECT = DATA_TABLE\nEND\n")
        .arg(rowBytes).arg(pointer, format).arg(rows).arg(columnCount).arg(columns);
  }

  const QString asciiColumns = column("ET", "ASCII_REAL", 1, 6) +
                               column("SUN AZIMUTH (DEG)", "ASCII_INTEGER", 8, 4) +
                               column("FILTER", "CHARACTER", 13, 5);

  QByteArray bigEndian(std::int32_t value) {
    QByteArray bytes(4, 0);
    for (int i = 0; i < 4; i++) bytes[i] = char((std::uint32_t(value) >> (24 - 8 * i)) & 0xff);
    return bytes;
  }

  class ImportPdsTableTest : public ::testing::Test {
    protected:
      TemporaryFolder folder;
  };
}


// ASCII cells are cut by position, trimmed and typed; the last row counts
// even when no line feed ends the file.
TEST_F(ImportPdsTableTest, AsciiRowsAreTypedAndTheLastRowWithoutLineFeedIsKept) {
  folder.writeFile("rows.tab", "  1.50   12  RED \r\n-2.25  -7   BLUE\n 3.0    9   IR");
  const QString label = folder.writeFile("rows.lbl",
      tableLabel("^DATA_TABLE = \"ROWS.TAB\"", "ASCII", 3, 18, asciiColumns, 3).toLatin1());

  ImportPdsTable pds(label, "", "DATA_TABLE");
  EXPECT_EQ(pds.rows(), 3);
  EXPECT_EQ(pds.getColumnNames(), (QStringList{"Et", "SunAzimuthDeg", "Filter"}));
  Table table = pds.importTable("Rows");
  ASSERT_EQ(table.Records(), 3);
  EXPECT_EQ(double(table[0]["Et"]), 1.5);
  EXPECT_EQ(int(table[1]["SunAzimuthDeg"]), -7);
  EXPECT_EQ(QString(table[2]["Filter"]), "IR   ");
  EXPECT_EQ(int(table[2]["SunAzimuthDeg"]), 9);

  // Columns chosen by any spelling of their names, in the order asked.
  Table chosen = pds.importTable(QString("Sun Azimuth (deg),ET"), "Chosen");
  EXPECT_EQ(chosen.RecordFields(), 2);
  EXPECT_EQ(double(chosen[2][1]), 3.0);
  expectError([&] { pds.importTable(QString("ET,,X"), "Bad"); }, IException::ProgrammerError,
              "Unable to import the PDS table [DATA_TABLE] into Tavi. The requested column "
              "name [] does not exist in table.");
}


// Columns are found by their bytes, and a text cell reads as UTF-8 where
// its bytes are, as Latin-1 elsewhere: a table of an editor of either kind
// keeps its letters, where a cell in UTF-8 read as "Î©m" once.
TEST_F(ImportPdsTableTest, TextCellsInUtf8OrLatin1KeepTheirLetters) {
  folder.writeFile("rows.tab", "  1.50   12  \xce\xa9m  \n  2.00   13  caf\xe9 \n"
                               "  3.00   14  \xe5\x9c\xb0  \n");
  const QString label = folder.writeFile("rows.lbl",
      tableLabel("^DATA_TABLE = \"rows.tab\"", "ASCII", 3, 18, asciiColumns, 3).toLatin1());
  ImportPdsTable pds(label, "", "DATA_TABLE");
  Table table = pds.importTable("Rows");
  ASSERT_EQ(table.Records(), 3);
  EXPECT_EQ(QString(table[0]["Filter"]).trimmed(), QString::fromUtf8("\xce\xa9m"));
  EXPECT_EQ(QString(table[1]["Filter"]).trimmed(), QString::fromUtf8("caf\xc3\xa9"));
  EXPECT_EQ(QString(table[2]["Filter"]).trimmed(), QString::fromUtf8("\xe5\x9c\xb0"));
  EXPECT_EQ(int(table[2]["SunAzimuthDeg"]), 14);
}


// A cell that does not convert is the user's error, naming the table
// file, the row and the column, by either form of the import.
TEST_F(ImportPdsTableTest, UnconvertibleCellNamesFileRowAndColumn) {
  const QString rows = folder.writeFile("rows.tab", "  1.50   12  RED \n  2.00   ab  RED \n");
  const QString label = folder.writeFile("rows.lbl",
      tableLabel("^DATA_TABLE = \"rows.tab\"", "ASCII", 2, 18, asciiColumns, 3).toLatin1());
  ImportPdsTable pds(label, "", "DATA_TABLE");
  const QString cell = "**USER ERROR** Failed to convert data in row [1] of the PDS table file [" +
                       rows + "].\n**USER ERROR** Conversion failure of column SUN AZIMUTH (DEG).\n"
                       "**ERROR** Failed to convert string [ab] to an integer.";
  expectFailure([&] { pds.importTable("Rows"); }, IException::UserError,
                "**USER ERROR** Unable to import the PDS table [DATA_TABLE] from the PDS file [" +
                    rows + "] into Tavi.\n" + cell);
  expectFailure([&] { pds.importTable(QString("ET,Sun Azimuth (deg)"), "Chosen"); },
                IException::UserError, cell);
}


// A text column of Latin-1 bytes (a degree sign fills a 5-byte column)
// imports with its letters: the field takes the bytes the text needs as
// UTF-8, where it was refused as longer than the column. A column of ASCII
// keeps the column's width.
TEST_F(ImportPdsTableTest, TextColumnsInLatin1GrowToTheirLettersAsUtf8) {
  const QString degree = QString::fromUtf8("R\xc2\xb0" "DXY");
  const QString columns = column("FILTER", "CHARACTER", 1, 5) + column("MODE", "CHARACTER", 7, 4);
  const struct {
    const char *format;
    QByteArray rows;
  } cases[] = {
      {"ASCII", "R\xb0" "DXY ON  \r\nCLEAR OFF \r\n"},
      {"BINARY", QByteArray("R\xb0" "DXY ON  \r\nCLEAR OFF \r\n")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.format);
    folder.writeFile("rows.tab", c.rows);
    const QString label = folder.writeFile("rows.lbl",
        tableLabel("^DATA_TABLE = \"rows.tab\"", c.format, 2, 12, columns, 2).toLatin1());
    ImportPdsTable pds(label, "", "DATA_TABLE");
    Table table = pds.importTable("Rows");
    ASSERT_EQ(table.Records(), 2);
    TableRecord &first = table[0];
    EXPECT_EQ(first[0].size(), 6);
    EXPECT_EQ(QString(first[0]), degree);
    EXPECT_EQ(first[1].size(), 4);
    EXPECT_EQ(QString(table[1][0]).trimmed(), "CLEAR");
    EXPECT_EQ(QString(table[1][1]).trimmed(), "OFF");
  }
}


// A binary table is read in the byte order its data types name, from the
// record its pointer gives, inside the label file or in a file of its own.
TEST_F(ImportPdsTableTest, BinaryTablesInEveryPointerForm) {
  const QString columns = column("SPACECRAFT_CLOCK_START_COUNT", "MSB_INTEGER", 1, 4) +
                          column("ET", "IEEE_REAL", 5, 8) + column("NAME", "CHARACTER", 13, 3);
  QByteArray rows;
  for (int r = 0; r < 2; r++) {
    rows += bigEndian(1000 + r);
    QByteArray et = storedBytes(0.5 + r, Double, Msb);
    rows += et + QByteArray(r == 0 ? "AB\0" : "XYZ", 3);
    rows += QByteArray(16 - 15, ' ');
  }

  struct Case {
    const char *pointer;
    QByteArray tableFile;   // written as data.tab beside the label when not empty
    bool rowsInLabel;
  } cases[] = {
    {"^DATA_TABLE = \"DATA.TAB\"", rows, false},
    {"^DATA_TABLE = (\"DATA.TAB\", 3)", QByteArray(32, 'h') + rows, false},
    {"^DATA_TABLE = (\"DATA.TAB\", 5 <BYTES>)", QByteArray(4, 'h') + rows, false},
    {"^DATA_TABLE = %DATA%", QByteArray(), true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pointer);
    QFile::remove(folder.filePath("data.tab"));
    if (!c.tableFile.isEmpty()) folder.writeFile("data.tab", c.tableFile);
    const QString text = tableLabel(c.pointer, "binary", 2, 16, columns, 3);
    const QString label = folder.writeFile("data.lbl",
        c.rowsInLabel ? attachedProduct(text, 16, rows) : text.toLatin1());
    ImportPdsTable pds(label, "", "DATA_TABLE");
    EXPECT_EQ(pds.rows(), 0);
    Table table = pds.importTable("Data");
    ASSERT_EQ(table.Records(), 2);
    EXPECT_EQ(int(table[1]["SPACECRAFT_CLOCK_START_COUNT"]), 1001);
    EXPECT_EQ(double(table[1]["ET"]), 1.5);
    EXPECT_EQ(QString(table[0]["NAME"]).left(2), "AB");
    EXPECT_EQ(QString(table[1]["NAME"]), "XYZ");
  }
}


// Columns the binary reader cannot type are refused with their reasons.
TEST_F(ImportPdsTableTest, BinaryColumnsThatCannotBeRead) {
  struct Case {
    QString columns;
    QString message;
  } cases[] = {
    {column("A", "MSB_INTEGER", 1, 4) + column("B", "PC_REAL", 5, 4),
     "Unable to import the binary PDS table [DATA_TABLE]. The column DATA_TYPE values indicate "
     "differing byte orders"},
    {column("A", "LSB_INTEGER", 1, 2),
     "Only 4 byte integer values are supported in Tavi. PDS Column [A] has an integer "
     "DATA_TYPE with [BYTES = 2]."},
    {column("A", "IEEE_REAL", 1, 2),
     "Only 4 byte or 8 byte real values are supported in Tavi. PDS Column [A] has a real "
     "DATA_TYPE with [BYTES = 2]."},
    {column("A", "BIT_STRING", 1, 2), "PDS Column [A] has an unsupported DATA_TYPE [BIT_STRING]."},
    // A column past the record end would be read beyond the row.
    {column("A", "LSB_INTEGER", 15, 4), "PDS Column [A] lies outside the records of [16] bytes"},
    {column("A", "LSB_INTEGER", 2147483647, 4), "PDS Column [A] lies outside the records of [16] bytes"},
  };
  folder.writeFile("data.tab", QByteArray(32, 0));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    const QString label = folder.writeFile("data.lbl",
        tableLabel("^DATA_TABLE = \"data.tab\"", "BINARY", 2, 16, c.columns, 2).toLatin1());
    ImportPdsTable pds(label, "", "DATA_TABLE");
    const QString error = raisedError([&] { pds.importTable("Data"); });
    EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
  }
}


// Label faults: a lower-case "ascii", a missing table file, a missing table object.
TEST_F(ImportPdsTableTest, LabelFaultsAreReported) {
  const QString refused = folder.writeFile("a.lbl",
      tableLabel("^DATA_TABLE = \"x.tab\"", "ascii", 1, 18, asciiColumns, 3).toLatin1());
  expectError([&] { ImportPdsTable(refused, "", "DATA_TABLE"); }, IException::UserError,
              "Unable to import the PDS table [DATA_TABLE] from the PDS file [" +
                  folder.filePath("x.tab") + "] into Tavi. The PDS INTERCHANGE_FORMAT [ascii] "
                  "is not supported. Valid values are ASCII or BINARY.");

  folder.writeFile("X.TAB", "1\n");
  const QString upper = folder.writeFile("b.lbl",
      tableLabel("^DATA_TABLE = \"x.tab\"", "ASCII", 1, 18, asciiColumns, 3).toLatin1());
  const QString error = raisedError([&] { ImportPdsTable(upper, "", "DATA_TABLE"); });
  EXPECT_TRUE(error.contains("Neither of the following possible table files were found: [" +
                             folder.filePath("x.tab") + "]"))
      << error.toStdString();

  expectError([&] { ImportPdsTable(upper, "", "OTHER_TABLE"); }, IException::UnclassifiedError,
              "The PDS file " + upper + " does not have the required TABLE object, "
              "[OTHER_TABLE]. The PDS label file is probably invalid");
}


// Field names follow the column names' words.
TEST_F(ImportPdsTableTest, FormattedNames) {
  ImportPdsTable pds;
  EXPECT_EQ(pds.getFormattedName("SPACECRAFT_CLOCK_START_COUNT"), "SpacecraftClockStartCount");
  EXPECT_EQ(pds.getFormattedName("EMISSION ANGLE (DEG)"), "EmissionAngleDeg");
  EXPECT_EQ(pds.getFormattedName("A__B"), "A_b");
}


// An ASCII table inside the label file begins at its record, not at the
// label; a COLUMNS count that disagrees is reported and the columns found are used.
TEST_F(ImportPdsTableTest, AsciiTableInTheLabelFileStartsAtItsRecord) {
  const QString text = tableLabel("^DATA_TABLE = %DATA%", "ASCII", 2, 20, asciiColumns, 4);
  const QString label = folder.writeFile("inside.lbl",
      attachedProduct(text, 20, "  1.50   12  RED   \n  2.00   13  BLUE  \n"));
  testing::internal::CaptureStdout();
  ImportPdsTable pds(label, "", "DATA_TABLE");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Number of columns in the COLUMNS label keyword (4) does not match number of COLUMN "
            "objects found (3)\n");
  Table table = pds.importTable("Inside");
  ASSERT_EQ(table.Records(), 2);
  EXPECT_EQ(int(table[1]["SunAzimuthDeg"]), 13);
  EXPECT_EQ(pds.getColumnName(2), "Filter");
  expectError([&] { pds.getColumnName(3); }, IException::ProgrammerError,
              "Unable to import the binary PDS table [DATA_TABLE] into Tavi. The requested "
              "column index [3] exceeds the last column index [2]");
}


// A binary table file that ends before its last row is an error, not a row of old bytes.
// A file too short for its rows fails at the first row it lacks; a row
// longer than the file fails before memory for it is taken, however long
// the label says it is.
TEST_F(ImportPdsTableTest, ShortBinaryTableFileIsAnError) {
  struct Case {
    const char *pointer;
    int rowBytes;
    const char *message;
  } cases[] = {
    {"^DATA_TABLE = \"data.tab\"", 16, "ends before row [1] of [2]"},
    {"^DATA_TABLE = \"data.tab\"", 2147483647, "ends before row [0] of [2]"},
    {"^DATA_TABLE = (\"data.tab\", 100)", 16, "ends before row [0] of [2]"},
  };
  folder.writeFile("data.tab", QByteArray(16 + 7, 1));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rowBytes);
    const QString label = folder.writeFile("data.lbl",
        tableLabel(c.pointer, "BINARY", 2, c.rowBytes, column("A", "LSB_INTEGER", 1, 4), 1).toLatin1());
    ImportPdsTable pds(label, "", "DATA_TABLE");
    const QString error = raisedError([&] { pds.importTable("Data"); });
    EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
  }
  // A pointer of no name places the rows in no file, not in the label's folder.
  const QString unplaced = folder.writeFile("unplaced.lbl",
      tableLabel("^DATA_TABLE = \"\"", "BINARY", 2, 16, column("A", "LSB_INTEGER", 1, 4), 1).toLatin1());
  const QString error = raisedError([&] { ImportPdsTable(unplaced, "", "DATA_TABLE").importTable("Data"); });
  EXPECT_TRUE(error.contains("Unable to open file containing PDS table")) << error.toStdString();
  // A table of no rows needs no row, however long the label says it is.
  const QString empty = folder.writeFile("empty.lbl",
      tableLabel("^DATA_TABLE = \"data.tab\"", "BINARY", 0, 2147483647, column("A", "LSB_INTEGER", 1, 4), 1)
          .toLatin1());
  EXPECT_EQ(ImportPdsTable(empty, "", "DATA_TABLE").importTable("Data").Records(), 0);
}


// A binary column of several items becomes a field of as many values,
// each typed by its item bytes and read at its item offset; items that do
// not fit the column are refused naming it. Read as one value, two reals
// once gave one wrong double.
TEST_F(ImportPdsTableTest, BinaryColumnsOfSeveralItemsGiveEveryItem) {
  const auto items = [](const QString &name, const QString &type, int start, int bytes,
                        int count, int itemBytes, int offset) {
    QString text = column(name, type, start, bytes);
    QString extra = QString("    ITEMS = %1\n    ITEM_BYTES = %2\n").arg(count).arg(itemBytes);
    if (offset > 0) extra += QString("    ITEM_OFFSET = %1\n").arg(offset);
    return text.replace("  END_OBJECT = COLUMN", extra + "  END_OBJECT = COLUMN");
  };
  const QString columns = items("POSITION", "IEEE_REAL", 1, 8, 2, 4, 0) +
                          items("COUNTS", "MSB_INTEGER", 9, 12, 2, 4, 8) +
                          items("ET", "IEEE_REAL", 21, 16, 2, 8, 0);
  QByteArray rows;
  for (int r = 0; r < 2; r++) {
    rows += storedBytes(1.25 + r, Real, Msb) + storedBytes(-2.5 - r, Real, Msb);
    rows += bigEndian(7 + r) + QByteArray(4, 'x') + bigEndian(-9 - r);
    rows += storedBytes(1e10 + r, Double, Msb) + storedBytes(0.125 * r, Double, Msb);
    rows += QByteArray(40 - 36, ' ');
  }
  folder.writeFile("items.tab", rows);
  const QString label = folder.writeFile("items.lbl",
      tableLabel("^DATA_TABLE = \"items.tab\"", "BINARY", 2, 40, columns, 3).toLatin1());
  ImportPdsTable pds(label, "", "DATA_TABLE");
  Table table = pds.importTable("Data");
  ASSERT_EQ(table.Records(), 2);
  EXPECT_EQ(std::vector<float>(table[1]["POSITION"]), (std::vector<float>{2.25f, -3.5f}));
  EXPECT_EQ(std::vector<int>(table[1]["COUNTS"]), (std::vector<int>{8, -10}));
  EXPECT_EQ(std::vector<double>(table[1]["ET"]), (std::vector<double>{1e10 + 1, 0.125}));

  const QString unfit = folder.writeFile("unfit.lbl",
      tableLabel("^DATA_TABLE = \"items.tab\"", "BINARY", 2, 40,
                 items("POSITION", "IEEE_REAL", 1, 8, 3, 4, 0), 1).toLatin1());
  ImportPdsTable refused(unfit, "", "DATA_TABLE");
  const QString error = raisedError([&] { refused.importTable("Data"); });
  EXPECT_TRUE(error.contains("PDS Column [POSITION] has [3] items of [ITEM_BYTES = 4] every [4] "
                             "bytes, which do not fit its [BYTES = 8]."))
      << error.toStdString();
}
