/*
 * Exercises the life of a cube: setting its shape, creating, opening, reading, writing, reopening
 * and closing it, with the exact error text for calls made in the wrong state. Setters work before
 * a cube is opened, and refused calls must leave the object closed and existing files unchanged.
 * Further tests follow the label and the blobs into the file by their one-based StartByte values
 * and compare raw bytes. Cubes from createCube hold 100 * band + line + 0.25 * sample, which makes
 * a pixel's origin readable from its value.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/resource.h>

#include "AsAnotherUser.h"
#include "Blob.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "IException.h"
#include "LineManager.h"
#include "NumberedCube.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using Tavi::Testing::createCube;
using Tavi::Testing::contentsOf;
using Tavi::Testing::expectError;
using Tavi::Testing::pixel;

namespace {
  //! A blob whose bytes a test sets and reads.
  class TestBlob : public Blob {
    public:
      // The type defaults to Table, so that hasTable() finds these blobs and label objects can be
      // looked up under that name.
      TestBlob(const QString &name, const QString &type = "Table") : Blob(name, type) {
      }
      void setBytes(const QByteArray &bytes) {
        m_bytes = bytes;
      }
      // Reads the base class buffer and not m_bytes, so after a read it returns what came from the
      // file.
      QByteArray bytes() const {
        return QByteArray(p_buffer, p_nbytes);
      }

    protected:
      // Copies the test's bytes into the buffer that Blob writes out. The earlier buffer is
      // released first, because the same blob is written several times with different lengths;
      // p_nbytes has to match the new allocation.
      void WriteInit() override {
        delete[] p_buffer;
        p_nbytes = m_bytes.size();
        p_buffer = new char[size_t(p_nbytes)];
        std::copy(m_bytes.begin(), m_bytes.end(), p_buffer);
      }

    private:
      QByteArray m_bytes;
  };

  // Returns the one-based StartByte of the object with this type and name, or -1 if the label has
  // none. Both are compared with their exact letter case.
  qint64 startByteOf(const Pvl &label, const QString &type, const QString &name) {
    for (int i = 0; i < label.objects(); i++) {
      const PvlObject &object = label.object(i);
      if (object.name() == type && object["Name"][0] == name) {
        return toBigInt(object["StartByte"][0]);
      }
    }
    return -1;
  }

  //! The size of the one file in the folder: the file a created cube is being written into.
  qint64 sizeOfTheFileIn(const QString &folder) {
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    // The -1 for no file or several files makes a size comparison fail instead of measuring the
    // wrong file.
    return files.size() == 1 ? files[0].size() : -1;
  }

  // Counts label objects of one type, which shows whether a rewritten blob replaced its entry or
  // added a second one.
  int objectCount(const Pvl &label, const QString &type) {
    int count = 0;
    for (int i = 0; i < label.objects(); i++) {
      count += label.object(i).name() == type ? 1 : 0;
    }
    return count;
  }
}

TEST(Cube, DefaultsOfANewCube) {
  Cube cube;
  EXPECT_EQ(cube.sampleCount(), 0);
  EXPECT_EQ(cube.bandCount(), 0);
  EXPECT_EQ(cube.pixelType(), Real);
  EXPECT_EQ(cube.byteOrder(), Lsb);
  EXPECT_EQ(cube.format(), Cube::Tile);
  EXPECT_TRUE(cube.labelsAttached());
  EXPECT_TRUE(cube.storesDnData());
  // Without an argument labelSize() gives the space reserved for the label; with true it gives the
  // length of the label text, which is 0 while there is no label.
  EXPECT_EQ(cube.labelSize(), 65536);
  EXPECT_EQ(cube.labelSize(true), 0);
  EXPECT_EQ(cube.base(), 0.0);
  EXPECT_EQ(cube.multiplier(), 1.0);
  EXPECT_EQ(cube.fileName(), QString());
  EXPECT_EQ(cube.label(), nullptr);
  EXPECT_FALSE(cube.isOpen());
  expectError([&] { cube.isReadOnly(); }, IException::ProgrammerError, "No cube opened");
  expectError([&] { cube.setDimensions(0, 1, 1); }, IException::ProgrammerError,
              "SetDimensions:  Invalid number of sample, lines or bands");
  // Without a band selection a band number passes through unchecked, even 0. VirtualBands shows
  // that the same call fails once bands are selected.
  EXPECT_EQ(cube.physicalBand(0), 0);
}

// With base -1 and multiplier 1 the range 0 to 253 is stored as the bytes 1 to 254. For words the
// base 32751 takes -1 to -32752 and 65518 to 32767. Real pixels need no scaling and keep the
// identity.
TEST(Cube, SettingTheRange) {
  Cube bytes;
  bytes.setPixelType(UnsignedByte);
  bytes.setMinMax(0.0, 253.0);
  EXPECT_EQ(bytes.multiplier(), 1.0);
  EXPECT_EQ(bytes.base(), -1.0);
  Cube words;
  words.setPixelType(SignedWord);
  words.setMinMax(-1.0, 65518.0);
  EXPECT_EQ(words.multiplier(), 1.0);
  EXPECT_EQ(words.base(), 32751.0);
  Cube real;
  real.setMinMax(0.0, 253.0);
  EXPECT_EQ(real.multiplier(), 1.0);
  EXPECT_EQ(real.base(), 0.0);
  // An empty or open range keeps the identity scaling instead of a multiplier of 0.
  bytes.setMinMax(5.0, 5.0);
  EXPECT_EQ(bytes.multiplier(), 1.0);
  bytes.setMinMax(Null, 5.0);
  EXPECT_EQ(bytes.multiplier(), 1.0);
  // The base is 0 again, although the first range had set it to -1, so a refused range also clears
  // earlier scaling.
  EXPECT_EQ(bytes.base(), 0.0);
}

// One Cube object goes through all the refusals. Each of them leaves it closed, which is why the
// setters in between still work.
TEST(Cube, CreateRefusals) {
  Testing::TemporaryFolder folder;
  Cube cube;
  expectError([&] { cube.create(folder.filePath("a")); }, IException::ProgrammerError,
              "Number of samples [0], lines [0], or bands [0] cannot be less than 1");
  cube.setDimensions(2, 2, 1);
  cube.setPixelType(None);
  expectError([&] { cube.create("none.cub"); }, IException::UnclassifiedError,
              "Cannot create the cube [none.cub] with a pixel type set to None");
  cube.setPixelType(Real);
  cube.setByteOrder(NoByteOrder);
  expectError([&] { cube.create(folder.filePath("order")); }, IException::UnclassifiedError,
              "Cannot create the cube [" + folder.filePath("order") +
                  "] with a byte order set to None");
  EXPECT_FALSE(QFile::exists(folder.filePath("order.cub")));
  EXPECT_FALSE(cube.isOpen());
}

TEST(Cube, AttachedAndDetachedNames) {
  Testing::TemporaryFolder folder;
  Cube cube;
  cube.setDimensions(2, 2, 1);
  cube.create(folder.filePath("out"));
  EXPECT_EQ(cube.fileName(), folder.filePath("out.cub"));
  // The pixels follow the 65536 bytes reserved for the label, and StartByte counts from 1, hence
  // 65537.
  EXPECT_EQ(toInt(cube.label()->findObject("TaviCube").findObject("Core")["StartByte"][0]),
            65537);
  EXPECT_TRUE(cube.isReadWrite());
  cube.close();

  Cube named;
  named.setDimensions(2, 2, 1);
  named.create(folder.filePath("again.cub"));
  EXPECT_EQ(named.fileName(), folder.filePath("again.cub"));
  named.close(true);
  EXPECT_FALSE(QFile::exists(folder.filePath("again.cub")));

  Cube detached;
  detached.setDimensions(2, 2, 1);
  detached.setLabelsAttached(false);
  detached.create(folder.filePath("split"));
  EXPECT_EQ(detached.fileName(), folder.filePath("split.lbl"));
  const PvlObject &core = detached.label()->findObject("TaviCube").findObject("Core");
  // The label names its data file without a folder, so the pair can be moved together. The data
  // start at byte 1, since no label lies in front of them.
  EXPECT_EQ(core["^Core"][0], QString("split.cub"));
  EXPECT_EQ(core["StartByte"][0], QString("1"));
  // Closing with true removes the data file as well as the label.
  detached.close(true);
  EXPECT_FALSE(QFile::exists(folder.filePath("split.lbl")));
  EXPECT_FALSE(QFile::exists(folder.filePath("split.cub")));
}

// The refusal has to come before the file is opened for writing, otherwise its old content would
// already be lost. Comparing the bytes before and after shows that it does.
TEST(Cube, OverwriteIsRefusedWithoutPermission) {
  Testing::TemporaryFolder folder;
  createCube(folder.filePath("kept.cub"), 3, 3, 1);
  const QByteArray before = contentsOf(folder.filePath("kept.cub"));
  Cube cube;
  cube.setDimensions(5, 5, 1);
  expectError([&] { cube.create(folder.filePath("kept.cub")); }, IException::UserError,
              "Cube file [" + folder.filePath("kept.cub") +
                  "] exists, user preference does not allow overwrite");
  EXPECT_EQ(contentsOf(folder.filePath("kept.cub")), before);
  EXPECT_FALSE(cube.isOpen());

  // An empty file may be replaced.
  folder.writeFile("empty.cub", QByteArray());
  cube.create(folder.filePath("empty.cub"));
  cube.close();

  // A detached cube does not truncate a data file that holds something.
  folder.writeFile("data.cub", QByteArray("precious"));
  Cube detached;
  detached.setDimensions(5, 5, 1);
  detached.setLabelsAttached(false);
  expectError([&] { detached.create(folder.filePath("data")); }, IException::UserError,
              "Cube file [" + folder.filePath("data.cub") +
                  "] exists, user preference does not allow overwrite");
  EXPECT_EQ(contentsOf(folder.filePath("data.cub")), QByteArray("precious"));
  // The data file is checked before a label is left behind, so a refused detached cube does not
  // leave a label that points to foreign data.
  EXPECT_FALSE(QFile::exists(folder.filePath("data.lbl")));
}

TEST(Cube, LabelDiscovery) {
  Testing::TemporaryFolder folder;
  Cube detached;
  detached.setDimensions(3, 2, 1);
  detached.setLabelsAttached(false);
  detached.create(folder.filePath("img"));
  detached.close();
  // A file named as given that is not a label is passed over silently.
  folder.writeFile("img", QByteArray("\x01\x02 not a label"));

  // The three names reach the same label: "img" is not a label, "img.cub" holds bare pixels, and
  // "img.lbl" is the label itself.
  for (const char *name : {"img", "img.cub", "img.lbl"}) {
    Cube cube;
    cube.open(folder.filePath(name));
    EXPECT_EQ(cube.fileName(), folder.filePath("img.lbl")) << name;
    EXPECT_FALSE(cube.labelsAttached());
    EXPECT_EQ(cube.sampleCount(), 3);
  }

  Cube missing;
  const QString nothing = folder.filePath("nothing");
  // The message lists the candidates tried: the name as given, then with .cub, .lbl and .ecub
  // added.
  Testing::expectFailure([&] { missing.open(nothing); }, IException::IoError,
                "**I/O ERROR** Unable to open [" + nothing + "].\n**I/O ERROR** No such file: [" +
                    nothing + "], [" + nothing + ".cub], [" + nothing + ".lbl], [" + nothing +
                    ".ecub].");
}

TEST(Cube, AccessTexts) {
  Testing::TemporaryFolder folder;
  createCube(folder.filePath("access.cub"), 2, 2, 1);
  Cube cube;
  // The access text is case-sensitive. The failed call leaves the cube closed, so the same object
  // can be opened right after it.
  expectError([&] { cube.open(folder.filePath("access.cub"), "R"); },
              IException::ProgrammerError, "Unknown value for access [R]. Expected 'r'  or 'rw'");
  EXPECT_FALSE(cube.isOpen());

  cube.open(folder.filePath("access.cub"));
  EXPECT_TRUE(cube.isReadOnly());
  expectError([&] { cube.open(folder.filePath("access.cub")); }, IException::ProgrammerError,
              "You already have a cube opened");
  expectError([&] { cube.setPixelType(Real); }, IException::ProgrammerError,
              "Sorry you can't do a SetMethod after the cube is opened");
  LineManager line(cube);
  line.SetLine(1, 1);
  expectError([&] { cube.write(line); }, IException::ProgrammerError,
              "Cannot write to the cube [access.cub] because it is opened read-only");
  // reopen() changes the access of a cube that is open. After close() the file name is forgotten,
  // so the same call fails at the end of this test.
  cube.reopen("rw");
  EXPECT_TRUE(cube.isReadWrite());
  cube.write(line);
  cube.close();
  expectError([&] { cube.read(line); }, IException::ProgrammerError,
              "Try opening a file before you read it");
  expectError([&] { cube.write(line); }, IException::ProgrammerError,
              "Tried to write to a cube before opening/creating it");
  expectError([&] { cube.reopen(); }, IException::ProgrammerError,
              "Cube has not been opened yet. The filename to re-open is unknown");
}

// The test first measures the label text and then reserves exactly that many bytes, and after that
// one more. The text needs a zero byte behind it, so the first size is refused and the second is
// just enough.
TEST(Cube, LabelSpace) {
  Testing::TemporaryFolder folder;
  // The label text of a cube depends on its reserved size only through the
  // digits of Bytes and StartByte, which stay three digits long here.
  const auto textLength = [&](int labelBytes) {
    Cube probe;
    probe.setDimensions(2, 2, 1);
    probe.setLabelSize(labelBytes);
    probe.create(folder.filePath("probe"));
    const int length = probe.labelSize(true);
    probe.close(true);
    return length;
  };
  const int length = textLength(500);
  // Guards the assumption that the length does not depend on the reserved size; if it did, the two
  // sizes tried below would not lie on either side of the limit.
  ASSERT_EQ(textLength(length + 1), length);

  Cube full;
  full.setDimensions(2, 2, 1);
  full.setLabelSize(length);
  expectError([&] { full.create(folder.filePath("full")); }, IException::IoError,
              "Label space is full in [full.cub] unable to write labels");
  EXPECT_FALSE(full.isOpen());

  Cube fits;
  fits.setDimensions(2, 2, 1);
  fits.setLabelSize(length + 1);
  fits.create(folder.filePath("fits"));
  fits.close();
  const QByteArray bytes = contentsOf(folder.filePath("fits.cub"));
  // The first zero byte follows the text directly, at the last byte of the reserved space.
  EXPECT_EQ(bytes.indexOf('\0'), length);
  EXPECT_EQ(bytes.at(length - 1), '\n');

  // A label that grows past its space is refused at close; the file keeps its label.
  Cube growing;
  growing.open(folder.filePath("fits.cub"), "rw");
  PvlGroup big("Big");
  // The label space is already used up, so 200 more characters cannot fit.
  big += PvlKeyword("Text", QString(200, 'x'));
  growing.putGroup(big);
  expectError([&] { growing.close(); }, IException::IoError,
              "Label space is full in [fits.cub] unable to write labels");
  // A close that fails still ends the connection to the file, so the object does not stay open
  // with a label it cannot store.
  EXPECT_FALSE(growing.isOpen());
  EXPECT_EQ(contentsOf(folder.filePath("fits.cub")).left(length + 1), bytes.left(length + 1));
}

TEST(Cube, LabelGroups) {
  Testing::TemporaryFolder folder;
  createCube(folder.filePath("groups.cub"), 2, 2, 1);
  Cube cube;
  cube.open(folder.filePath("groups.cub"), "rw");
  PvlGroup mapping("Mapping");
  mapping += PvlKeyword("ProjectionName", "Sinusoidal");
  cube.putGroup(mapping);
  EXPECT_TRUE(cube.isProjected());
  // The name differs from "Mapping" in letter case only and must still replace the group, not add
  // a second one.
  PvlGroup replacement("mapping");
  replacement += PvlKeyword("ProjectionName", "Equirectangular");
  cube.putGroup(replacement);
  EXPECT_EQ(cube.group("Mapping")["ProjectionName"][0], QString("Equirectangular"));
  cube.close();

  cube.open(folder.filePath("groups.cub"));
  EXPECT_TRUE(cube.hasGroup("MAPPING"));
  expectError([&] { cube.putGroup(mapping); }, IException::ProgrammerError,
              "Cannot add a group to the label of cube [groups.cub] because it is opened "
              "read-only");
}

TEST(Cube, UnknownPixelTypeIsRefusedAtOpen) {
  Testing::TemporaryFolder folder;
  const QString name = folder.filePath("odd.cub");
  createCube(name, 2, 2, 1);
  QByteArray bytes = contentsOf(name);
  const int at = bytes.indexOf("= Real");
  ASSERT_GT(at, 0);
  // Both texts are six bytes long, so the label keeps its length and the pixel data keep their
  // place.
  bytes.replace(at, 6, "= Huge");
  folder.writeFile("odd.cub", bytes);

  Cube cube;
  expectError([&] { cube.open(name); }, IException::IoError,
              "The cube data in [" + name + "] have the pixel type [Huge], which is not a "
              "known pixel type");
  EXPECT_FALSE(cube.isOpen());
}

TEST(Cube, VirtualBands) {
  Testing::TemporaryFolder folder;
  const QString name = folder.filePath("bands.cub");
  createCube(name, 4, 3, 3, [](Cube &cube) { cube.setFormat(Cube::Bsq); });

  Cube cube;
  cube.setVirtualBands(QList<QString>{"3", "1"});
  cube.open(name, "r");
  EXPECT_EQ(cube.bandCount(), 2);
  EXPECT_EQ(cube.physicalBand(1), 3);
  EXPECT_EQ(pixel(cube, 2, 1, 1), 301.5);
  EXPECT_EQ(pixel(cube, 2, 1, 2), 101.5);
  expectError([&] { cube.physicalBand(0); }, IException::ProgrammerError,
              "Out of array bounds [0]");

  // Reopened, the selection still decides what is read and written.
  cube.reopen("rw");
  EXPECT_EQ(cube.bandCount(), 2);
  EXPECT_EQ(cube.physicalBand(1), 3);
  EXPECT_EQ(pixel(cube, 3, 2, 1), 302.75);
  LineManager line(cube);
  line.SetLine(1, 1);
  line = 7.0;
  // The selection applies to writing too: the line goes to physical band 3, which the unselected
  // cube below confirms, while physical band 1 keeps its 101.25.
  cube.write(line);
  cube.close();

  Cube all;
  all.open(name);
  EXPECT_EQ(all.bandCount(), 3);
  EXPECT_EQ(pixel(all, 1, 1, 3), 7.0);
  EXPECT_EQ(pixel(all, 1, 1, 1), 101.25);
}

TEST(Cube, CreateWithOutputAttributes) {
  Testing::TemporaryFolder folder;
  Cube cube;
  cube.setDimensions(4, 1, 1);
  cube.create(folder.filePath("attr.cub"),
              CubeAttributeOutput(FileName("attr.cub+8bit+0:253+bsq+msb+external")));
  EXPECT_EQ(cube.pixelType(), UnsignedByte);
  EXPECT_EQ(cube.format(), Cube::Bsq);
  EXPECT_EQ(cube.byteOrder(), Msb);
  EXPECT_FALSE(cube.labelsAttached());
  EXPECT_TRUE(cube.storesDnData());
  EXPECT_EQ(cube.base(), -1.0);
  cube.close();

  // Without a range the stored values are the written ones.
  Cube plain;
  plain.setDimensions(4, 1, 1);
  plain.create(folder.filePath("plain.cub"), CubeAttributeOutput(FileName("plain.cub+8bit")));
  EXPECT_EQ(plain.multiplier(), 1.0);
  EXPECT_EQ(plain.base(), 0.0);
  LineManager line(plain);
  line.SetLine(1);
  line = 100.0;
  plain.write(line);
  // Clears the buffer, so that the 100.0 checked below must come from the cube and not from the
  // earlier assignment.
  line = 0.0;
  plain.read(line);
  EXPECT_EQ(line[0], 100.0);
}

// Opening other/second.ecub leads to first.ecub, from there to sub/dn.lbl, and then to the pixels.
// Each ^DnFile is relative to the folder of the file that contains it, so ../first.ecub is
// resolved from other/ and sub/dn.lbl from the folder above.
TEST(Cube, DnFileChains) {
  Testing::TemporaryFolder folder;
  QDir().mkpath(folder.filePath("sub"));
  QDir().mkpath(folder.filePath("other"));
  createCube(folder.filePath("sub/dn"), 3, 2, 1,
             [](Cube &cube) { cube.setLabelsAttached(false); });
  const QByteArray external = "Object = TaviCube\n"
                              "  Object = Core\n"
                              "    ^DnFile = %1\n"
                              "  End_Object\n"
                              "End_Object\n"
                              "Object = Label\n"
                              "  Bytes = 65536\n"
                              "End_Object\n"
                              "End\n";
  folder.writeFile("first.ecub", QString(external).arg("sub/dn.lbl").toLatin1());
  folder.writeFile("other/second.ecub", QString(external).arg("../first.ecub").toLatin1());

  const QString here = QDir::currentPath();
  Testing::TemporaryFolder elsewhere;
  // From an unrelated current directory, paths resolved against that directory would not find the
  // files.
  QDir::setCurrent(elsewhere.path());
  Cube cube;
  cube.open(folder.filePath("other/second"));
  EXPECT_EQ(cube.fileName(), folder.filePath("other/second.ecub"));
  EXPECT_FALSE(cube.storesDnData());
  EXPECT_EQ(cube.sampleCount(), 3);
  EXPECT_EQ(pixel(cube, 3, 2, 1), 102.75);
  QDir::setCurrent(here);
  cube.close();

  cube.open(folder.filePath("first.ecub"), "rw");
  LineManager line(cube);
  line.SetLine(1);
  // Write access covers the label here, but the pixels belong to another cube, so write() is
  // refused even after opening with "rw".
  expectError([&] { cube.write(line); }, IException::UnclassifiedError,
              "The cube [first.ecub] does not support storing DN data because it is using an "
              "external file for DNs");
}

TEST(Cube, AttachedBlobsArePlacedAndReused) {
  Testing::TemporaryFolder folder;
  const QString name = folder.filePath("blobs.cub");
  Cube cube;
  cube.setDimensions(10, 10, 1);
  cube.create(name);
  // The label space and the 400 bytes of pixels give 65936. Blobs are placed behind this area
  // although no pixel has been written yet, so the first one starts at byte 65937.
  const qint64 reservedEnd = 65536 + 10 * 10 * 4;

  TestBlob stats("Stats");
  stats.setBytes(QByteArray(100, 'a'));
  cube.write(stats);
  EXPECT_EQ(startByteOf(*cube.label(), "Table", "Stats"), reservedEnd + 1);
  EXPECT_EQ(sizeOfTheFileIn(folder.path()), reservedEnd + 100);

  // The old bytes end the file: the blob grows in place.
  stats.setBytes(QByteArray(200, 'c'));
  cube.write(stats);
  EXPECT_EQ(startByteOf(*cube.label(), "Table", "Stats"), reservedEnd + 1);
  EXPECT_EQ(sizeOfTheFileIn(folder.path()), reservedEnd + 200);

  // Fewer bytes fit the old place.
  stats.setBytes(QByteArray(50, 'b'));
  cube.write(stats);
  EXPECT_EQ(startByteOf(*cube.label(), "Table", "Stats"), reservedEnd + 1);

  TestBlob other("Other");
  other.setBytes(QByteArray(10, 'o'));
  cube.write(other);
  // Stats shrank to 50 bytes, but the file still ends at reservedEnd + 200. The next blob goes
  // behind that end and not into the gap.
  EXPECT_EQ(startByteOf(*cube.label(), "Table", "Other"), reservedEnd + 201);

  // Now it cannot grow in place: it moves to the end and its old bytes stay unused.
  stats.setBytes(QByteArray(300, 'd'));
  cube.write(stats);
  // Other occupies bytes reservedEnd + 201 to reservedEnd + 210, so the moved blob starts at the
  // next one. The label still has two Table objects, because the entry of Stats was updated.
  EXPECT_EQ(startByteOf(*cube.label(), "Table", "Stats"), reservedEnd + 211);
  EXPECT_EQ(objectCount(*cube.label(), "Table"), 2);
  EXPECT_TRUE(cube.hasTable("STATS"));
  const QString absentFailure =
      "**I/O ERROR** Unable to open Table [Absent] in file [" + name +
      "].\n**I/O ERROR** Unable to read Table [Absent].\n"
      "**PROGRAMMER ERROR** Unable to find Table [Absent].";
  TestBlob absent("Absent");
  // Still being created, under a temporary name that the message does not show.
  Testing::expectFailure([&] { cube.read(absent); }, IException::IoError, absentFailure);
  cube.close();

  Cube reopened;
  reopened.open(name);
  // Name and type are given in another letter case than they were written with, and the blob must
  // be found all the same.
  TestBlob readBack("stats", "table");
  reopened.read(readBack);
  EXPECT_EQ(readBack.bytes(), QByteArray(300, 'd'));
  Testing::expectFailure([&] { reopened.read(absent); }, IException::IoError, absentFailure);
}

// With a detached label each blob gets a file named after the cube, the type and the blob. The
// label stores that name without a folder, so reading from another current directory must look
// next to the label.
TEST(Cube, DetachedBlobsLieBesideTheLabel) {
  Testing::TemporaryFolder folder;
  Cube cube;
  cube.setDimensions(2, 2, 1);
  cube.setLabelsAttached(false);
  cube.create(folder.filePath("base"));
  TestBlob stats("Stats");
  stats.setBytes(QByteArray("detached bytes"));
  cube.write(stats);
  cube.close();
  EXPECT_EQ(contentsOf(folder.filePath("base.Table.Stats")), QByteArray("detached bytes"));

  const QString label = QString::fromLatin1(contentsOf(folder.filePath("base.lbl")));
  EXPECT_TRUE(label.contains(QRegularExpression("\\^Table\\s*=\\s*base.Table.Stats")));

  const QString here = QDir::currentPath();
  Testing::TemporaryFolder elsewhere;
  QDir::setCurrent(elsewhere.path());
  Cube reopened;
  reopened.open(folder.filePath("base.lbl"));
  TestBlob readBack("Stats");
  reopened.read(readBack);
  QDir::setCurrent(here);
  EXPECT_EQ(readBack.bytes(), QByteArray("detached bytes"));
  // deleteBlob() compares the type with its exact letter case and reports whether it removed
  // anything. It works on a cube opened without write access, since the entry leaves the label in
  // memory.
  EXPECT_FALSE(reopened.deleteBlob("table", "Stats"));
  EXPECT_TRUE(reopened.deleteBlob("Table", "Stats"));
  EXPECT_FALSE(reopened.hasTable("Stats"));
}

TEST(Cube, BlobsInFilesOfTheirOwn) {
  Testing::TemporaryFolder folder;
  const QString file = folder.filePath("own.blob");
  TestBlob written("Footprint", "Polygon");
  written.setBytes(QByteArray("0123456789"));
  written.Write(file);

  const QByteArray bytes = contentsOf(file);
  const QString text = QString::fromLatin1(bytes.left(bytes.indexOf('\0')));
  const QRegularExpressionMatch start =
      QRegularExpression("StartByte\\s*=\\s*(\\d+)").match(text);
  ASSERT_TRUE(start.hasMatch());
  // StartByte counts from 1, so the offset into the byte array is one less.
  const int offset = start.captured(1).toInt() - 1;
  EXPECT_GT(offset, text.size());
  // The gap between the label text and the data must consist of zero bytes only.
  EXPECT_EQ(bytes.mid(text.size(), offset - text.size()), QByteArray(offset - text.size(), '\0'));
  EXPECT_EQ(bytes.mid(offset), QByteArray("0123456789"));
  // The blob's own label object keeps its earlier place.
  EXPECT_EQ(written.Label()["StartByte"][0], QString("0"));

  class ReadBlob : public Blob {
    public:
      // Passing the file to the Blob constructor reads the data at once, so bytes() can be called
      // without a separate read.
      ReadBlob(const QString &file) : Blob("footprint", "Polygon", file) {
      }
      QByteArray bytes() const {
        return QByteArray(p_buffer, p_nbytes);
      }
  };
  EXPECT_EQ(ReadBlob(file).bytes(), QByteArray("0123456789"));
}

namespace {
  //! The error of work run where files may grow to limit bytes only, as on a full disk.
  QString failureWithFilesUpTo(qint64 limit, const std::function<void()> &work) {
    return QString::fromUtf8(Testing::inChildProcess([&]() {
      // Exceeding the limit raises SIGXFSZ, which would end the process by default. With the
      // signal ignored the write fails with "File too large" instead, and the error can be
      // reported.
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit files;
      getrlimit(RLIMIT_FSIZE, &files);
      const rlimit small{rlim_t(limit), files.rlim_max};
      setrlimit(RLIMIT_FSIZE, &small);
      try {
        work();
      }
      catch (IException &e) {
        return e.toString(false).toUtf8();
      }
      return QByteArray("written");
    }));
  }

  // Each record holds one Double of 8 bytes, so 100 records make 800 bytes, far beyond the ten
  // that the limit leaves free.
  Table tableOfRecords(int records) {
    TableRecord record;
    record += TableField("Value", TableField::Double);
    Table table("Stats", record);
    for (int r = 0; r < records; r++) {
      record["Value"] = double(r);
      table += record;
    }
    return table;
  }
}

// The stream keeps a blob's last bytes until it is flushed, and a table's
// records are not checked as they go: a blob the disk did not take whole
// passed for written, and the label recorded bytes the file never got.
TEST(Cube, BlobsTheDiskDoesNotTakeWholeAreErrors) {
  Testing::TemporaryFolder folder;
  const struct {
    const char *name;
    bool attached;
    bool table;
    //! Written into a cube being created, under a temporary name the message must not show.
    bool created;
  } cases[] = {{"attached", true, false, false},
               {"table", true, true, false},
               {"detached", false, false, false},
               {"created", true, true, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto make = [&](Cube &cube) {
      cube.setDimensions(2, 2, 1);
      cube.setLabelsAttached(c.attached);
      cube.create(folder.filePath(c.name));
    };
    Cube made;
    make(made);
    made.close();
    const QString label = folder.filePath(QString(c.name) + (c.attached ? ".cub" : ".lbl"));
    const QString blobFile =
        c.attached ? label : folder.filePath(QString(c.name) + ".Table.Stats");
    // An attached blob is appended to the cube file, so the limit is that file's size plus 10. A
    // detached blob starts a file of its own and gets 10 bytes in all. In either case the label
    // and pixels fit and the blob is cut off.
    const qint64 limit = (c.attached ? QFileInfo(label).size() : 0) + 10;
    // Made again in the child, under the same limit.
    if (c.created) QFile::remove(label);

    const QString failure = failureWithFilesUpTo(limit, [&] {
      Cube cube;
      if (c.created) {
        make(cube);
      }
      else {
        cube.open(label, "rw");
      }
      if (c.table) {
        Table table = tableOfRecords(100);
        cube.write(table);
      }
      else {
        TestBlob stats("Stats");
        stats.setBytes(QByteArray(100, 's'));
        cube.write(stats);
      }
    });
    EXPECT_EQ(failure, "**I/O ERROR** Error writing data to Table [Stats] in file [" + blobFile +
                           "]: File too large.");
  }

  TestBlob own("Footprint", "Polygon");
  own.setBytes(QByteArray(100, 'p'));
  own.Write(folder.filePath("whole.blob"));
  // The 100 data bytes end the file, so the rest is label and padding. A complete file is written
  // first to learn this offset; the limit then lets the label through and stops ten bytes into the
  // data.
  const qint64 dataStart = QFileInfo(folder.filePath("whole.blob")).size() - 100;
  const QString file = folder.filePath("cut.blob");
  EXPECT_EQ(failureWithFilesUpTo(dataStart + 10, [&] { own.Write(file); }),
            "**I/O ERROR** Unable to create Polygon file [" + file +
                "].\n**I/O ERROR** Error writing data to Polygon [Footprint].");
}

TEST(Cube, ReadingABandSequentialCubeKeepsOneChunk) {
  Testing::TemporaryFolder folder;
  const QString name = folder.filePath("bands.cub");
  createCube(name, 512, 512, 3, [](Cube &cube) { cube.setFormat(Cube::Bsq); });
  Cube cube;
  cube.open(name);
  // In this layout a chunk is one whole band, 512 * 512 * 4 = 1,048,576 bytes. The peak must equal
  // this, so a finished band has to be released when the next one is read.
  const qint64 bandBytes = 512 * 512 * 4;
  LineManager line(cube);
  qint64 peak = 0;
  for (line.first(); !line.atEnd(); line.advance()) {
    cube.read(line);
    peak = std::max(peak, cube.cachedDataBytes());
  }
  EXPECT_EQ(peak, bandBytes);
  // After the loop the buffer still holds the last line, whose last sample is 300 + 512 + 128 =
  // 940.
  EXPECT_EQ(line[511], 300.0 + 512 + 0.25 * 512);
}

TEST(Cube, WritesFromSeveralThreadsAreSerialised) {
  Testing::TemporaryFolder folder;
  const QString name = folder.filePath("threads.cub");
  Cube cube;
  cube.setDimensions(100, 400, 1);
  cube.create(name);
  std::vector<std::thread> workers;
  for (int worker = 0; worker < 4; worker++) {
    // The cube is shared by reference, while the loop counter is copied because it changes as
    // further threads start. Each thread has its own line buffer, so the cube is the only object
    // they share.
    workers.emplace_back([&cube, worker] {
      LineManager line(cube);
      for (int l = worker + 1; l <= 400; l += 4) {
        line.SetLine(l);
        line = 10.0 * l;
        cube.write(line);
      }
    });
  }
  // All threads must have ended before close(), since they still use the cube until then.
  for (std::thread &worker : workers) {
    worker.join();
  }
  cube.close();

  cube.open(name);
  LineManager line(cube);
  for (line.first(); !line.atEnd(); line.advance()) {
    cube.read(line);
    ASSERT_EQ(line[99], 10.0 * line.Line());
  }
}
