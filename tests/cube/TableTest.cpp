/*
 * Checks tables from single fields up to whole files. Fields are gathered into records, a record
 * packs its fields into bytes, and a table collects such records, writes them to a file with a PVL
 * label and reads them back. Expected bytes come from packing a record or from raw values, and are
 * compared with what a record or file holds. Tests that need a file share a fixture that remembers
 * the path last written, so writing has to come before reading.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include <QFile>

#include "Blob.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using Tavi::Testing::expectError;
using Tavi::Testing::expectFailure;

namespace {
  // Mixes a single double, an array of four and a text field, so that one record shows how each
  // kind is named and printed.
  TableRecord timeQuaternionLabel() {
    TableRecord record;
    record += TableField("Time", TableField::Double);
    record += TableField("Q", TableField::Double, 4);
    record += TableField("Label", TableField::Text, 10);
    return record;
  }

  // The buffer starts as 0x7f bytes instead of zeros, so padding that Pack fails to write shows up
  // in a comparison.
  QByteArray bytesOf(const TableRecord &record) {
    QByteArray bytes(record.RecordSize(), '\x7f');
    record.Pack(bytes.data());
    return bytes;
  }

  template <typename T>
  QByteArray raw(T value) {
    // Gives the bytes in the order of the host, the order the packed numbers are expected to have.
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof(T));
  }
}

TEST(TableField, TextAssignmentKeepsOnlyWhatFits) {
  TableField text("Name", TableField::Text, 8);
  text = QString("abc");
  TableRecord record;
  record += text;
  // Text shorter than its field is filled up with zero bytes: three letters and five zeros in a
  // field of 8.
  EXPECT_EQ(bytesOf(record), QByteArray("abc\0\0\0\0\0", 8));

  TableRecord unpacked;
  unpacked += TableField("Name", TableField::Text, 8);
  unpacked.Unpack(bytesOf(record).constData());
  EXPECT_EQ(QString(unpacked[0]), "abc");

  TableField four("Code", TableField::Text, 4);
  // Six characters are accepted for four bytes because the trailing blanks do not count; the six
  // letters tried next are refused.
  four = QString("abcd  ");
  EXPECT_EQ(QString(four), "abcd");
  expectError([&] { four = QString("abcdef"); }, IException::UnclassifiedError,
              "Unable to set the Text TableField to the given string. The number of bytes allowed "
              "for this field value [4] is less than the length of the given string [abcdef].");
  // A refused assignment leaves the earlier value in place.
  EXPECT_EQ(QString(four), "abcd");

  // A C string is not held to the field's length as a QString is: all eight characters can be read
  // back, and only packing cuts them to four bytes.
  four = "abcdefgh";
  EXPECT_EQ(QString(four), "abcdefgh");
  TableRecord cString;
  cString += four;
  EXPECT_EQ(bytesOf(cString), QByteArray("abcd"));
}

TEST(TableField, AssignmentsCheckTypeThenCount) {
  TableField three("Counts", TableField::Integer, 3);
  expectError([&] { three = 7; }, IException::ProgrammerError,
              "Unable to set field to the given int value. Field [Counts] has [3] Integer values. "
              "Use operator=(vector<int>).");
  expectError([&] { three = std::vector<int>{1, 2}; }, IException::ProgrammerError,
              "Unable to set field to the given vector of int values. Field [Counts] values has "
              "size [3].");
  // A single double is wrong here in both type and count; the message speaks of the type, so that
  // is checked first.
  expectError([&] { three = 1.5; }, IException::ProgrammerError,
              "Unable to set field to the given double value. Field [Counts] Type is not Double.");
  expectError([&] { three = QString("x"); }, IException::ProgrammerError,
              "Unable to set field to the given string value. Field [Counts] Type is not Text.");
  expectError([&] { three = std::vector<float>{1, 2, 3}; }, IException::ProgrammerError,
              "Unable to set field to the given vector of float values. Field [Counts] Type is not "
              "Real.");

  TableField one("Et", TableField::Double);
  one = 2.5;
  EXPECT_EQ(double(one), 2.5);
  // Reading is as strict as assigning: a Double field is not converted to int or float, even where
  // the language would do so.
  expectError([&] { (void)int(one); }, IException::ProgrammerError, "Field [Et] is not Integer.");
  expectError([&] { (void)float(one); }, IException::ProgrammerError, "Field [Et] is not Real.");
  expectError([&] { (void)std::vector<int>(one); }, IException::ProgrammerError,
              "Field [Et] is not an Integer array.");
  TableField four("Q", TableField::Double, 4);
  // The type is right here, but a field of several values can only be read as a vector.
  expectError([&] { (void)double(four); }, IException::ProgrammerError,
              "Field [Q] has multiple Double values. Use std::vector<double>().");
}

TEST(TableField, LabelGroupRoundTrip) {
  const TableField q("Q", TableField::Real, 4);
  PvlGroup group = q.pvlGroup();
  std::ostringstream text;
  text << group;
  EXPECT_EQ(text.str(), "Group = Field\n  Name = Q\n  Type = Real\n  Size = 4\nEnd_Group");
  const TableField rebuilt(group);
  EXPECT_EQ(rebuilt.name(), "Q");
  EXPECT_TRUE(rebuilt.isReal());
  // Four Real values of 4 bytes each make 16.
  EXPECT_EQ(rebuilt.bytes(), 16);

  // Sizes whose bytes do not fit the int that counts them wrapped to a
  // negative record length or to none.
  const struct {
    const char *type, *size;
  } badSizes[] = {{"Real", "-2"}, {"Integer", "536870912"}, {"Double", "268435456"}};
  // 536870912 integers of 4 bytes and 268435456 doubles of 8 bytes both come to 2147483648 bytes,
  // one more than the largest 32-bit int.
  for (const auto &bad : badSizes) {
    group["Type"] = bad.type;
    group["Size"] = bad.size;
    expectError([&] { TableField refused(group); }, IException::ProgrammerError,
                "Field [Q] has invalid size [" + QString(bad.size) + "].");
  }
  expectError([] { TableField("Q", TableField::Integer, 536870912); },
              IException::ProgrammerError, "Field [Q] has invalid size [536870912].");
  // The size is made valid again so that only the type can cause the refusal. Type names are
  // matched with their case: the label says Double, and double is not accepted.
  group["Size"] = "4";
  group["Type"] = "double";
  expectError([&] { TableField bad(group); }, IException::ProgrammerError,
              "Field [Q] has invalid type.");
}

TEST(TableRecord, PacksFieldsBackToBack) {
  TableRecord record;
  record += TableField("Et", TableField::Double);
  record += TableField("Pair", TableField::Integer, 2);
  record += TableField("Tag", TableField::Text, 5);
  record += TableField("Gain", TableField::Real);
  record[0] = 1.25;
  record[1] = std::vector<int>{-3, 70000};
  record[2] = QString("ab");
  record[3] = 0.5f;
  // 8 + 2 * 4 + 5 + 4 = 25. Nothing is added for alignment, so the last float starts at the odd
  // offset 21.
  ASSERT_EQ(record.RecordSize(), 25);
  EXPECT_EQ(bytesOf(record),
            raw(1.25) + raw(-3) + raw(70000) + QByteArray("ab\0\0\0", 5) + raw(0.5f));

  TableRecord copy = record;
  // The copy is changed first, so the checks below pass only if Unpack really replaces the values.
  // The five z's fill the text field and would show behind "ab" if its zero bytes were not
  // honoured.
  copy[0] = 0.0;
  copy[2] = QString("zzzzz");
  copy.Unpack(bytesOf(record).constData());
  EXPECT_EQ(double(copy[0]), 1.25);
  EXPECT_EQ(std::vector<int>(copy[1]), (std::vector<int>{-3, 70000}));
  EXPECT_EQ(QString(copy[2]), "ab");
  EXPECT_EQ(float(copy[3]), 0.5f);
}

TEST(TableRecord, SwapReversesNumbersAndSkipsText) {
  TableRecord record;
  record += TableField("D", TableField::Double);
  record += TableField("I", TableField::Integer);
  record += TableField("T", TableField::Text, 3);
  // The literal is split before abc because those letters are hexadecimal digits and would
  // otherwise be read as part of the last escape. The length 15 is 8 + 4 + 3.
  QByteArray bytes("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c" "abc", 15);
  record.Swap(bytes.data());
  EXPECT_EQ(bytes, QByteArray("\x08\x07\x06\x05\x04\x03\x02\x01\x0c\x0b\x0a\x09" "abc", 15));
}

TEST(TableRecord, LookupByNameAndTextForms) {
  TableRecord record = timeQuaternionLabel();
  // Field names are found in any case, but blanks inside a name count: "Ti me" does not find Time.
  record["time"] = 12.5;
  record["Q"] = std::vector<double>{0.1, 0.2, 0.3, 1.0 / 3.0};
  record["LABEL"] = QString("start");
  expectError([&] { record["Ti me"]; }, IException::ProgrammerError,
              "Field [Ti me] does not exist in record");

  // An array field gets one column per element, numbered from 0. A third is printed with 14
  // digits, so the text form does not keep the full precision of a double.
  EXPECT_EQ(TableRecord::toString(record, ",", true, true),
            "Time,Q(0),Q(1),Q(2),Q(3),Label\n12.5,0.1,0.2,0.3,0.33333333333333,start\n");
  EXPECT_EQ(TableRecord::toString(record, ";", false, false),
            "12.5;0.1;0.2;0.3;0.33333333333333;start");
}

class TableFile : public ::testing::Test {
  protected:
    //! Writes the table into a file of its own and returns the file's label.
    Pvl writeAlone(Table &table, const QString &name) {
      m_path = m_folder.filePath(name);
      table.Write(m_path);
      return Pvl(m_path);
    }

    // Returns the whole file last written, label included. Call writeAlone first, as it sets the
    // path.
    QByteArray fileBytes() const {
      QFile file(m_path);
      file.open(QIODevice::ReadOnly);
      return file.readAll();
    }

    Testing::TemporaryFolder m_folder;
    // Set by writeAlone and used by fileBytes and by the tests when they read a table back; a
    // second write moves it to the new file.
    QString m_path;
};

TEST_F(TableFile, WritesLayoutRecordsAndBytes) {
  TableRecord record;
  record += TableField("X", TableField::Double);
  record += TableField("Y", TableField::Double);
  record += TableField("Name", TableField::Text, 8);
  Table table("Points", record);
  QByteArray expected;
  // One record object is refilled for each row, so the table has to take over its contents at once
  // and not hold on to the record.
  for (int i = 0; i < 10; i++) {
    record["X"] = double(i);
    record["Y"] = -double(i);
    record["Name"] = "p" + QString::number(i);
    table += record;
    expected += bytesOf(record);
  }
  table.SetAssociation(Table::Lines);
  const Pvl label = writeAlone(table, "points.tbl");

  const PvlObject &object = label.findObject("Table");
  std::ostringstream text;
  PvlObject copy = object;
  text << copy;
  // The start of the data depends on the file's layout, so it is taken from the label and not
  // fixed. The other numbers are: 10 records of 8 + 8 + 8 bytes make 240.
  const QString startByte = object["StartByte"][0];
  EXPECT_EQ(QString::fromStdString(text.str()),
            "Object = Table\n"
            "  Name        = Points\n"
            "  StartByte   = " + startByte + "\n"
            "  Bytes       = 240\n"
            "  Records     = 10\n"
            "  ByteOrder   = Lsb\n"
            "  Association = Lines\n"
            "\n"
            "  Group = Field\n    Name = X\n    Type = Double\n    Size = 1\n  End_Group\n\n"
            "  Group = Field\n    Name = Y\n    Type = Double\n    Size = 1\n  End_Group\n\n"
            "  Group = Field\n    Name = Name\n    Type = Text\n    Size = 8\n  End_Group\n"
            "End_Object");
  // StartByte counts from 1 and mid() from 0. As mid() runs to the end of the file, this also
  // shows that nothing follows the records.
  EXPECT_EQ(fileBytes().mid(startByte.toInt() - 1), expected);

  Table back("Points", m_path);
  ASSERT_EQ(back.Records(), 10);
  EXPECT_TRUE(back.IsLineAssociated());
  // The first Y was stored as -double(0), which is minus zero, and is still printed as 0.0.
  EXPECT_EQ(Table::toString(back).section('\n', 0, 2), "X,Y,Name\n0.0,0.0,p0\n1.0,-1.0,p1");
  // Indexing hands out a reference to one record that is refilled on each call. After back[5], the
  // reference obtained from back[3] shows row 5 too, so copy a record when two rows are needed at
  // once.
  TableRecord &third = back[3];
  TableRecord &fifth = back[5];
  EXPECT_EQ(&third, &fifth);
  EXPECT_EQ(double(third["X"]), 5.0);

  // Deleting a row moves the later ones down by one, and the label written afterwards counts the
  // nine that remain.
  back.Delete(0);
  EXPECT_EQ(double(back[0]["X"]), 1.0);
  EXPECT_EQ(writeAlone(back, "fewer.tbl").findObject("Table")["Records"][0], "9");
}

TEST_F(TableFile, BigEndianTablesAreSwappedOnRead) {
  struct Case {
    const char *byteOrder;
    bool swapped;
  };
  // Msb is recognised in any case, while an unknown order such as Vax is read without swapping.
  const Case cases[] = {{"Msb", true}, {"MSB", true}, {"msb", true},
                        {"Lsb", false}, {"LSB", false}, {"Vax", false}};
  TableRecord record;
  record += TableField("N", TableField::Integer);
  for (const Case &c : cases) {
    Table table("Counts", record);
    record["N"] = 1;
    table += record;
    writeAlone(table, "counts.tbl");
    QString text = QString::fromLatin1(fileBytes());
    Pvl label(m_path);
    // Only the label in memory is changed; the file keeps its little-endian bytes 01 00 00 00.
    // Swapped, they read as 0x01000000, unswapped as 1.
    label.findObject("Table")["ByteOrder"] = c.byteOrder;
    Table back("Counts", m_path, label);
    EXPECT_EQ(int(back[0]["N"]), c.swapped ? 0x01000000 : 1) << c.byteOrder;
  }
}

TEST_F(TableFile, AssociationReadInAnyCase) {
  TableRecord record;
  record += TableField("N", TableField::Integer);
  Table table("Counts", record);
  table += record;
  writeAlone(table, "counts.tbl");
  for (const char *value : {"lines", "LINES", "Diagonal"}) {
    Pvl label(m_path);
    label.findObject("Table") += PvlKeyword("Association", value);
    Table back("Counts", m_path, label);
    // An unknown association is no error: the table is read and simply has none.
    EXPECT_EQ(back.IsLineAssociated(), QString(value) != "Diagonal") << value;
    EXPECT_FALSE(back.IsSampleAssociated() || back.IsBandAssociated());
  }
}

TEST_F(TableFile, EmptyRecordsAndShortFiles) {
  TableRecord record;
  record += TableField("N", TableField::Integer);
  Table table("Counts", record);
  // A table without records still writes its fields, so reading it back gives the header line and
  // no rows.
  writeAlone(table, "none.tbl");
  Table empty("Counts", m_path);
  EXPECT_EQ(empty.Records(), 0);
  EXPECT_EQ(Table::toString(empty), "N\n");

  Pvl label(m_path);
  // The label now promises three records where the file has none. Reading fails at the first,
  // which the message counts as 1, and each level of the call adds its own line with the outermost
  // on top.
  label.findObject("Table")["Records"] = "3";
  Table shortFile("Counts");
  expectFailure([&] { shortFile.Read(m_path, label); }, IException::IoError,
                "**I/O ERROR** Unable to open Table [Counts] in file [" + m_path + "].\n"
                "**I/O ERROR** Unable to read Table [Counts].\n"
                "**I/O ERROR** Error reading record [1] from Table [Counts].");
}

TEST(Table, MisuseIsRefused) {
  // A table made from a name alone has no fields, hence a record size of 0 and nothing that could
  // be added.
  Table bare("Bare");
  TableRecord record;
  record += TableField("N", TableField::Integer);
  expectError([&] { bare += record; }, IException::UnclassifiedError,
              "Unable to add records to Tavi Table [Bare]. Bytes per record = [0 bytes].");

  Table counts("Counts", record);
  TableRecord wide;
  wide += TableField("D", TableField::Double);
  expectError([&] { counts += wide; }, IException::UnclassifiedError,
              "Unable to add the given record with size = [8 bytes] to to Tavi Table [Counts] with "
              "record size = [4 bytes]. Record sizes must match.");
  // Only the sizes are compared: a record with one 4-byte Real is accepted by a table of 4-byte
  // integers, so matching the fields is up to the caller.
  TableRecord sameSize;
  sameSize += TableField("R", TableField::Real);
  counts += sameSize;
  ASSERT_EQ(counts.Records(), 1);

  // Valid indices run from 0 to Records() - 1, so with one record index 1 is already out of range.
  expectError([&] { counts[1]; }, IException::ProgrammerError,
              "Record index [1] is out of range for Tavi Table [Counts] with [1] records");
  expectError([&] { counts.Delete(-1); }, IException::ProgrammerError,
              "Record index [-1] is out of range for Tavi Table [Counts] with [1] records");
  expectError([&] { counts.Update(wide, 0); }, IException::ProgrammerError,
              "Unable to update record [0] of Tavi Table [Counts] with a record of size [8 bytes]; "
              "the table's records are [4 bytes]");

  Testing::TemporaryFolder folder;
  // Without a record layout the label lacks its Records keyword; that PVL error is reported
  // beneath the I/O error naming the file.
  expectFailure([&] { bare.Write(folder.filePath("bare.tbl")); }, IException::IoError,
                "**I/O ERROR** Unable to create Table file [" + folder.filePath("bare.tbl") + "].\n"
                "**ERROR** PVL Keyword [Records] does not exist in [Object = Table].");
}

TEST(Table, CopiesAreIndependent) {
  TableRecord record;
  record += TableField("N", TableField::Integer);
  Table original("Counts", record);
  record["N"] = 4;
  original += record;
  Table copy(original);
  // Each table is changed after it has been copied from: the original must keep 4 when its copy is
  // updated to 9, and the assigned table must keep 9 when the copy is cleared.
  record["N"] = 9;
  copy.Update(record, 0);
  Table assigned("Other");
  assigned = copy;
  copy.Clear();
  EXPECT_EQ(int(original[0]["N"]), 4);
  EXPECT_EQ(int(assigned[0]["N"]), 9);
  EXPECT_EQ(assigned.Name(), "Counts");
}
