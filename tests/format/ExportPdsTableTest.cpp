/*
 * Checks how ExportPdsTable turns a cube table into the rows and the label object of a PDS table.
 * Most tests build a Table, export it into a buffer filled with 0x55, so that bytes left unwritten
 * stand out, and compare the bytes or the columns described. One test writes rows and label to a
 * temporary folder and reads them back through ImportPdsTable. The others cover table names and
 * the input that is refused: records too short, unknown byte orders and text outside ASCII.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QByteArray>

#include "ErrorExpectations.h"
#include "ExportPdsTable.h"
#include "IException.h"
#include "ImportPdsTable.h"
#include "PdsFixture.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! One record: an Integer, a Double and a Text of ten characters (22 bytes).
  Table mixedTable(const QString &name) {
    // The record serves twice: empty, it gives the table its layout, and then, filled, it is added
    // as the only row.
    TableRecord record;
    record += TableField("Id", TableField::Integer);
    record += TableField("Time", TableField::Double);
    record += TableField("Label", TableField::Text, 10);
    Table table(name, record);
    // 258 is 0x00000102, whose bytes differ when reversed, so a wrong byte order cannot pass
    // unnoticed.
    record[0] = 258;
    record[1] = 2.0;
    record[2] = "abc";
    table += record;
    return table;
  }
}


TEST(ExportPdsTable, TableNames) {
  // Each capital after the first letter starts a new word, so "ABC" becomes A_B_C. In a name with
  // spaces the outer ones are trimmed and inner runs shrink to one space, which is not turned into
  // an underscore.
  const struct {
    const char *cubeName;
    const char *pdsName;
  } cases[] = {{"SunPosition", "SUN_POSITION_TABLE"}, {"InstrumentPointing", "INSTRUMENT_POINTING_TABLE"},
               {"MyTable", "MY_TABLE"}, {"Atlas", "ATLAS_TABLE"}, {"ABC", "A_B_C_TABLE"},
               {"  my   odd name ", "MY ODD NAME_TABLE"}};
  for (const auto &c : cases) {
    EXPECT_EQ(ExportPdsTable::formatPdsTableName(c.cubeName), c.pdsName);
  }
}


TEST(ExportPdsTable, PacksInTheByteOrderAndDescribesTheColumns) {
  // One order is in lower case and one in upper case, as the export accepts either.
  for (const char *order : {"msb", "LSB"}) {
    SCOPED_TRACE(order);
    const bool msb = QString(order).toUpper() == "MSB";
    ExportPdsTable table(mixedTable("Atlas"));
    QByteArray buffer(30, '\x55');
    const PvlObject object = table.exportTable(buffer.data(), 30, order);
    const QByteArray id = msb ? QByteArray::fromHex("00000102") : QByteArray::fromHex("02010000");
    const QByteArray time =
        msb ? QByteArray::fromHex("4000000000000000") : QByteArray::fromHex("0000000000000040");
    // The row is 4 + 8 + 10 = 22 bytes, with "abc" padded by seven zero bytes, and eight more
    // zeros fill the 30 byte record. The explicit length of 10 is needed because QByteArray would
    // otherwise stop at the first zero.
    EXPECT_EQ(buffer, id + time + QByteArray("abc\0\0\0\0\0\0\0", 10) + QByteArray(8, '\0'));

    EXPECT_EQ(object.name(), "ATLAS_TABLE");
    EXPECT_EQ(object["ROW_BYTES"][0], "22");
    EXPECT_EQ(object["ROW_SUFFIX_BYTES"][0], "8");
    const char *types[] = {msb ? "MSB_INTEGER" : "LSB_INTEGER", msb ? "IEEE_REAL" : "PC_REAL",
                           "CHARACTER"};
    // START_BYTE counts from 1: the integer takes bytes 1 to 4, the double 5 to 12, and the text
    // starts at 13.
    const char *starts[] = {"1", "5", "13"};
    const char *bytes[] = {"4", "8", "10"};
    for (int i = 0; i < 3; i++) {
      const PvlObject &column = object.object(i);
      EXPECT_EQ(column["DATA_TYPE"][0], types[i]);
      EXPECT_EQ(column["START_BYTE"][0], starts[i]);
      EXPECT_EQ(column["BYTES"][0], bytes[i]);
    }
  }
}


TEST(ExportPdsTable, RefusesShortRecordsBeforeBadByteOrders) {
  ExportPdsTable table(mixedTable("Atlas"));
  QByteArray buffer(22, '\x55');
  // Both arguments are wrong here, 21 bytes for a record of 22 and an unknown order, and the size
  // must be the one reported. The buffer must stay untouched.
  EXPECT_NE(raisedError([&] { table.exportTable(buffer.data(), 21, "None"); })
                .indexOf("record size [22] is larger than the record bytes allowed in the PDS file [21]"),
            -1);
  EXPECT_EQ(buffer, QByteArray(22, '\x55'));
  // With the size now sufficient the order is reached; the message shows it in capitals.
  EXPECT_NE(raisedError([&] { table.exportTable(buffer.data(), 22, "None"); })
                .indexOf("requested byte order [NONE]. Valid values are MSB or LSB."),
            -1);
}


// A numeric field of several values is described as a column of that many
// items, so that the columns after it start where their bytes lie and the
// table imports back whole.
TEST(ExportPdsTable, FieldsOfSeveralValuesAreColumnsOfItems) {
  TableRecord record;
  record += TableField("Position", TableField::Double, 3);
  record += TableField("Counts", TableField::Integer, 2);
  record += TableField("Id", TableField::Integer);
  Table cubeTable("Atlas", record);
  for (int r = 0; r < 2; r++) {
    // The values depend on r so that the rows differ; the second holds 2.5, 8 and 101, which the
    // import is checked against below.
    record[0] = std::vector<double>{1.5 + r, -2.0, 1e10};
    record[1] = std::vector<int>{7 + r, -9};
    record[2] = 100 + r;
    cubeTable += record;
  }
  ExportPdsTable table(cubeTable);
  // Each row has 3 * 8 + 2 * 4 + 4 = 36 bytes of data in a 40 byte record, leaving 4 bytes of
  // suffix.
  QByteArray rows(2 * 40, '\x55');
  const PvlObject object = table.exportTable(rows.data(), 40, "MSB");
  EXPECT_EQ(object["ROW_BYTES"][0], "36");
  const char *starts[] = {"1", "25", "33"};
  const char *bytes[] = {"24", "8", "4"};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(object.object(i)["START_BYTE"][0], starts[i]);
    EXPECT_EQ(object.object(i)["BYTES"][0], bytes[i]);
  }
  // BYTES covers the whole column and ITEM_BYTES a single value: 24 = 3 * 8. A field of one value
  // gets no ITEMS.
  EXPECT_EQ(object.object(0)["ITEMS"][0], "3");
  EXPECT_EQ(object.object(0)["ITEM_BYTES"][0], "8");
  EXPECT_FALSE(object.object(2).hasKeyword("ITEMS"));

  TemporaryFolder folder;
  folder.writeFile("atlas.dat", rows);
  Pvl label;
  // The record length must match the 40 bytes used for the export, and the pointer must carry the
  // name of the table object, or the label would not describe the file written above.
  label += PvlKeyword("RECORD_BYTES", "40");
  label += PvlKeyword("^ATLAS_TABLE", "atlas.dat");
  label.addObject(object);
  label.write(folder.filePath("atlas.lbl"));
  ImportPdsTable imported(folder.filePath("atlas.lbl"), "", "ATLAS_TABLE");
  Table back = imported.importTable("Atlas");
  ASSERT_EQ(back.Records(), 2);
  // The second row is the one compared because it is found only if the suffix bytes of the first
  // are stepped over.
  EXPECT_EQ(std::vector<double>(back[1]["Position"]), (std::vector<double>{2.5, -2.0, 1e10}));
  EXPECT_EQ(std::vector<int>(back[1]["Counts"]), (std::vector<int>{8, -9}));
  EXPECT_EQ(int(back[1]["Id"]), 101);
}


// A PDS table's text is ASCII: a text field holding more is refused, where
// its letters once became "?" or Latin-1 bytes in the product.
TEST(ExportPdsTable, TextOutsideAsciiIsRefused) {
  // The samples hold characters of two, three and four bytes in UTF-8, and each is short enough
  // for the ten byte field, so length is not the reason for the refusal.
  for (const char *utf8 :
       {"caf\xc3\xa9", "\xce\xa9mega", "\xe5\x9c\xb0\xe5\x9b\xb3", "a\xf0\x9f\x99\x82"}) {
    const QString text = QString::fromUtf8(utf8);
    Table cubeTable = mixedTable("Atlas");
    // The row is taken out as a copy, so the changed text reaches the table only through Update.
    TableRecord record = cubeTable[0];
    record[2] = text;
    cubeTable.Update(record, 0);
    ExportPdsTable table(cubeTable);
    QByteArray rows(30, '\x55');
    expectError([&] { table.exportTable(rows.data(), 30, "LSB"); }, IException::UserError,
                "Field [Label] of table [Atlas] holds [" + text +
                    "], which is not ASCII text; a PDS table holds ASCII text only");
  }
}
