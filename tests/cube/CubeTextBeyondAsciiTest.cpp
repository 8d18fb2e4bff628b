// Text outside ASCII in a cube: label values, table and field names, the
// text of table fields, the history and the original label, each read back
// from the file as it was given, in letters of several scripts.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "BytesBlob.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "History.h"
#include "IException.h"
#include "NumberedCube.h"
#include "OriginalLabel.h"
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
using Tavi::Testing::createCube;
using Tavi::Testing::pixel;

namespace {
  //! Accented, Greek, CJK and emoji text (the emoji lies beyond 16 bits).
  const QStringList Texts = {QString::fromUtf8("J\xc3\xa9r\xc3\xb4me"),
                             QString::fromUtf8("\xce\xa9mega"),
                             QString::fromUtf8("\xe5\x9c\xb0\xe5\x9b\xb3"),
                             QString::fromUtf8("smile\xf0\x9f\x99\x82")};

  PvlObject runEntry(const QString &text) {
    PvlObject entry("probe");
    entry += PvlKeyword("UserName", text);
    PvlGroup parameters("UserParameters");
    parameters += PvlKeyword("FROM", text + ".cub");
    entry.addGroup(parameters);
    return entry;
  }

  TableRecord namedRecord(const QString &text, int bytes) {
    TableRecord record;
    record += TableField("Time", TableField::Double);
    record += TableField("Name" + text, TableField::Text, bytes);
    return record;
  }

  QByteArray bytesOf(const TableRecord &record) {
    QByteArray bytes(record.RecordSize(), '\x7f');
    record.Pack(bytes.data());
    return bytes;
  }
}

TEST(CubeTextBeyondAscii, EveryPartOfTheCubeReopensWithItsText) {
  // A group put into the label, a table and its field named with the text
  // and holding it, a history run, an original label and a blob of other
  // bytes: the label once lost its end at the first such letter, and with
  // it every blob of the cube.
  for (const QString &text : Texts) {
    Testing::TemporaryFolder folder;
    const QString path = folder.filePath("c.cub");
    createCube(path, 3, 2, 1);
    const int fieldBytes = text.toUtf8().size();
    {
      Cube cube(path, "rw");
      PvlGroup instrument("Instrument");
      instrument += PvlKeyword("Observer", text);
      instrument += PvlKeyword("Note" + text, "x", text);
      cube.putGroup(instrument);

      History history("TaviCube");
      PvlObject entry = runEntry(text);
      history.AddEntry(entry);
      cube.write(history);

      Pvl product;
      product += PvlKeyword("OBSERVER", text);
      OriginalLabel original(product);
      cube.write(original);

      TableRecord record = namedRecord(text, fieldBytes);
      record[0] = 1.5;
      record[1] = text;
      Table table("T" + text, record);
      table += record;
      cube.write(table);

      Testing::BytesBlob outline("Footprint", "Polygon", "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)))");
      cube.write(outline);
      cube.close();
    }

    Cube cube(path);
    EXPECT_EQ(pixel(cube, 3, 2, 1), 102.75) << text.toStdString();
    const PvlGroup &instrument = cube.group("Instrument");
    EXPECT_EQ(instrument["Observer"][0], text);
    ASSERT_TRUE(instrument.hasKeyword("Note" + text)) << text.toStdString();
    EXPECT_EQ(instrument["Note" + text].unit(), text);

    History history("TaviCube");
    cube.read(history);
    const Pvl runs = history.ReturnHist();
    ASSERT_EQ(runs.objects(), 1) << text.toStdString();
    EXPECT_EQ(runs.object(0)["UserName"][0], text);
    EXPECT_EQ(runs.object(0).findGroup("UserParameters")["FROM"][0], text + ".cub");

    OriginalLabel original;
    cube.read(original);
    EXPECT_EQ(original.ReturnLabels()["OBSERVER"][0], text);

    ASSERT_TRUE(cube.hasTable("T" + text)) << text.toStdString();
    Table table("T" + text);
    cube.read(table);
    ASSERT_EQ(table.Records(), 1) << text.toStdString();
    EXPECT_EQ(QString(table[0]["Name" + text]), text);
    EXPECT_EQ(double(table[0]["Time"]), 1.5);

    Testing::BytesBlob outline("Footprint", "Polygon");
    cube.read(outline);
    EXPECT_EQ(outline.bytes(), QByteArray("MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)))"))
        << text.toStdString();
  }
}

TEST(CubeTextBeyondAscii, PointersNameFilesOfAnyName) {
  // The DN file of a detached cube and the cube an external one takes its
  // DNs from, named outside ASCII: both were refused at create, though the
  // label holds such a name like any other text now.
  for (const QString &text : Texts) {
    Testing::TemporaryFolder folder;
    const QString detached = folder.filePath(text + ".cub");
    createCube(detached, 3, 2, 1, [](Cube &cube) { cube.setLabelsAttached(false); });
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(text + ".lbl"))) << text.toStdString();

    Cube external;
    external.setExternalDnData(FileName(folder.filePath(text + ".lbl")));
    external.create(folder.filePath("x.ecub"));
    external.close();

    Cube reopened(folder.filePath("x.ecub"));
    EXPECT_EQ(pixel(reopened, 3, 2, 1), 102.75) << text.toStdString();
    EXPECT_EQ(reopened.externalCubeFileName().name(), text + ".lbl");
    Cube labelOnly(folder.filePath(text + ".lbl"));
    EXPECT_EQ(labelOnly.label()->findObject("TaviCube").findObject("Core")["^Core"][0],
              text + ".cub");
  }
}

TEST(CubeTextBeyondAscii, TextFieldsHoldTheirTextAsUtf8Bytes) {
  // A text field counts bytes: a text whose bytes do not fit is refused, as
  // an ASCII one is, and is never cut inside a letter.
  const struct {
    const char *utf8;
    int size;
    bool fits;
  } cases[] = {
      {"\xc3\xa9", 2, true},                       // é: two bytes
      {"\xc3\xa9", 1, false},                      // half a letter would be kept
      {"\xce\xa9mega", 6, true},                   // Ωmega
      {"\xce\xa9mega", 5, false},
      {"\xe5\x9c\xb0\xe5\x9b\xb3", 6, true},       // 地図
      {"\xe5\x9c\xb0\xe5\x9b\xb3", 4, false},
      {"smile\xf0\x9f\x99\x82", 9, true},          // an emoji of four bytes
      {"smile\xf0\x9f\x99\x82", 8, false},
      {"J\xc3\xa9r\xc3\xb4me  ", 8, true},         // blanks past the end are let go
  };
  for (const auto &c : cases) {
    const QString text = QString::fromUtf8(c.utf8);
    TableField field("Name", TableField::Text, c.size);
    field = QString("o");
    if (!c.fits) {
      Testing::expectError([&] { field = text; }, IException::UnclassifiedError,
                           "Unable to set the Text TableField to the given string. The number of "
                           "bytes allowed for this field value [" + QString::number(c.size) +
                               "] is less than the length of the given string [" + text + "].");
      EXPECT_EQ(QString(field), "o") << c.utf8;
      continue;
    }
    field = text;
    TableRecord record;
    record += field;
    const QByteArray packed = bytesOf(record);
    const QByteArray stored = text.trimmed().toUtf8();
    EXPECT_EQ(packed, stored + QByteArray(c.size - stored.size(), '\0')) << c.utf8;

    TableRecord unpacked;
    unpacked += TableField("Name", TableField::Text, c.size);
    unpacked.Unpack(packed.constData());
    EXPECT_EQ(QString(unpacked[0]), text.trimmed()) << c.utf8;
  }

  // Tables written before held Latin-1 bytes; a byte that begins no UTF-8
  // letter reads as its Latin-1 one.
  TableRecord latin1;
  latin1 += TableField("Name", TableField::Text, 6);
  latin1.Unpack(QByteArray("caf\xe9\0\0", 6).constData());
  EXPECT_EQ(QString(latin1[0]), QString::fromUtf8("caf\xc3\xa9"));
}

TEST(CubeTextBeyondAscii, ATableReadAndWrittenBackKeepsTheBytesOfItsTexts) {
  // A table written before holds its name in Latin-1, as many bytes as
  // letters; in UTF-8 it would take one more than its field holds. Read,
  // changed in another field and written back, or copied record by record
  // into a table of its layout, it keeps those bytes whole: it was cut at
  // its last whole letter once.
  Testing::TemporaryFolder folder;
  const QString path = folder.filePath("c.cub");
  createCube(path, 2, 1, 1);
  {
    Cube cube(path, "rw");
    TableRecord record = namedRecord("", 14);
    record[0] = 1.0;
    record[1] = QString("cafe_input.cub");
    Table table("Inputs", record);
    table += record;
    cube.write(table);
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  const int at = bytes.indexOf("cafe_input.cub");
  ASSERT_GT(at, 0);
  bytes[at + 3] = '\xe9';
  ASSERT_TRUE(file.seek(0));
  ASSERT_EQ(file.write(bytes), bytes.size());
  file.close();
  const QByteArray stored("caf\xe9_input.cub", 14);

  Cube cube(path, "rw");
  Table table("Inputs");
  cube.read(table);
  TableRecord record = table[0];
  EXPECT_EQ(QString(record[1]), QString::fromUtf8("caf\xc3\xa9_input.cub"));
  record[0] = 2.0;
  table.Update(record, 0);
  Table copied("Copied", table[0]);
  copied += table[0];
  cube.write(table);
  cube.write(copied);
  // The text itself, given again, takes its UTF-8 bytes: refused, not cut.
  Testing::expectError([&] { record[1] = QString(record[1]); }, IException::UnclassifiedError,
                       "Unable to set the Text TableField to the given string. The number of "
                       "bytes allowed for this field value [14] is less than the length of the "
                       "given string [" + QString::fromUtf8("caf\xc3\xa9_input.cub") + "].");
  cube.close();

  Cube reopened(path);
  for (const QString &name : {QString("Inputs"), QString("Copied")}) {
    Table back(name);
    reopened.read(back);
    ASSERT_EQ(back.Records(), 1) << name.toStdString();
    EXPECT_EQ(QString(back[0][1]), QString::fromUtf8("caf\xc3\xa9_input.cub"));
    EXPECT_EQ(double(back[0][0]), 2.0);
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().count(stored), 2);
}

TEST(CubeTextBeyondAscii, ACStringTooLongIsPackedToItsLastWholeLetter) {
  // A C string is stored whole and packed to the field's size: the bytes of
  // a letter that would not fit whole are left out, never half of it kept.
  TableField field("Name", TableField::Text, 4);
  field = "\xe5\x9c\xb0\xe5\x9b\xb3";
  EXPECT_EQ(QString(field), QString::fromUtf8("\xe5\x9c\xb0\xe5\x9b\xb3"));
  TableRecord record;
  record += field;
  EXPECT_EQ(bytesOf(record), QByteArray("\xe5\x9c\xb0\0", 4));
}
