/*
 * Checks how preference values steer the creation and writing of cubes, and how an old-format file
 * is opened through an external program. The tests work in temporary folders and compare error
 * texts, label values, pixels read back or the raw bytes of finished files. A preference outlasts
 * the cube it was set for, so the tests that change the size limit or the write mode set a usual
 * value again at their end. In the byte comparisons the mode Off supplies the reference, and a
 * cube is closed before its file is read, so that queued lines have reached it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Cube.h"
#include "ErrorExpectations.h"
#include "SpecialPixel.h"
#include "IException.h"
#include "IString.h"
#include "LineManager.h"
#include "Preference.h"
#include "PreferenceSetting.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

using namespace Tavi;
using Tavi::Testing::expectError;
using Tavi::Testing::setPreference;

/*
 * Behaviour that depends on the preferences and on the installation: the size
 * limit, overwriting, the write-behind modes, the chunk shapes chosen for new
 * cubes, and the conversion of old-format cubes by the installed program.
 */
namespace {
  // Gives the first value of a Core keyword as text, so numeric keywords still have to go through
  // toInt before they are compared.
  QString coreValue(Cube &cube, const QString &keyword) {
    return cube.label()->findObject("TaviCube").findObject("Core")[keyword][0];
  }
}

// The cube needs 32768 * 49152 * 1 * 1 = 1,610,612,736 bytes, which is one and a half binary
// gigabytes. The message says 1GB, so the fraction is dropped before the size is compared and
// shown.
TEST(CubeSettings, MaximumSizeInWholeGigabytes) {
  Testing::TemporaryFolder folder;
  setPreference("CubeCustomization", "MaximumSize", "0");
  Cube big;
  big.setDimensions(32768, 49152, 1);
  big.setPixelType(UnsignedByte);
  expectError([&] { big.create(folder.filePath("big")); }, IException::UserError,
              "The cube you are attempting to create [" + folder.filePath("big") +
                  "] is [1GB]. This is larger than the current allowed size of [0GB]. The cube "
                  "dimensions were (S,L,B) [32768, 49152, 1] with [1] bytes per pixel. If you "
                  "still wish to create this cube, the maximum value can be changed in the file "
                  "[~/.Tavi/TaviPreferences] within the group CubeCustomization, keyword "
                  "MaximumSize.");
  // The size is refused before a file appears under the final name, so a failed creation leaves
  // nothing to clean up.
  EXPECT_FALSE(QFile::exists(folder.filePath("big.cub")));

  // These 100 * 100 pixels of 4 bytes come to 0 whole gigabytes. That is not larger than the limit
  // of 0, so even the lowest limit lets small cubes through.
  Cube small;
  small.setDimensions(100, 100, 1);
  small.create(folder.filePath("small"));
  small.close();
  setPreference("CubeCustomization", "MaximumSize", "12");
}

// The lower-case "allow" has to work like the capitalised spelling. The same Cube object is used
// for each creation, which is possible because close() lets the dimensions be set again.
TEST(CubeSettings, OverwriteWhenAllowedInAnyLetterCase) {
  Testing::TemporaryFolder folder;
  Cube cube;
  cube.setDimensions(2, 2, 1);
  cube.create(folder.filePath("twice.cub"));
  cube.close();
  setPreference("CubeCustomization", "Overwrite", "allow");
  cube.setDimensions(3, 3, 1);
  cube.create(folder.filePath("twice.cub"));
  EXPECT_EQ(cube.sampleCount(), 3);
  cube.close();
  // This also leaves the preference in its refusing state for whatever runs next in this process.
  setPreference("CubeCustomization", "Overwrite", "Error");
  cube.setDimensions(3, 3, 1);
  expectError([&] { cube.create(folder.filePath("twice.cub")); }, IException::UserError,
              "Cube file [" + folder.filePath("twice.cub") +
                  "] exists, user preference does not allow overwrite");
}

TEST(CubeSettings, EveryWriteModeReadsBackWhatWasWritten) {
  Testing::TemporaryFolder folder;
  for (const char *mode : {"Optimized", "Always", "Off"}) {
    setPreference("Performance", "CubeWriteThread", mode);
    const QString name = folder.filePath(QString(mode) + ".cub");
    for (int pass = 0; pass < 2; pass++) {
      Cube cube;
      if (pass == 0) {
        cube.setDimensions(50, 200, 2);
        cube.create(name);
      }
      else {
        cube.open(name, "rw");
      }
      LineManager line(cube);
      for (line.first(); !line.atEnd(); line.advance()) {
        // The values are multiples of one half and stay below 1202, so the default Real pixels
        // hold them exactly and the comparison below needs no tolerance.
        line = pass * 1000.0 + line.Line() + 0.5 * line.Band();
        cube.write(line);
      }
      // Reads start while the cube is still open for writing, so lines that a writer has not yet
      // stored must be found as well.
      for (line.first(); !line.atEnd(); line.advance()) {
        cube.read(line);
        ASSERT_EQ(line[49], pass * 1000.0 + line.Line() + 0.5 * line.Band()) << mode;
      }
      // Writing after reading goes on working, with or without the writer.
      line.SetLine(1, 1);
      line = -1.0;
      cube.write(line);
      // Closing and opening again makes the last check read what reached the file, not what was
      // still held in memory.
      cube.close();
      cube.open(name);
      line.SetLine(1, 1);
      cube.read(line);
      EXPECT_EQ(line[0], -1.0) << mode;
    }
  }
  setPreference("Performance", "CubeWriteThread", "Optimized");
}

// Whole files are compared instead of pixels, which covers the label, the byte order and values
// such as NaN that do not compare equal to themselves.
TEST(CubeSettings, WriteBehindStoresTheSameBytesAsDirectWrites) {
  // Values at the rounding and saturation edges of every stored type, the
  // special pixels, and a value that is not a number.
  const std::vector<double> values = {Null, Lrs, Lis, His, Hrs, -1e300, -40000.5, -32768.5,
                                      -2.5, -0.5, 0.0, 0.49999999999999994, 0.5, 1.5, 2.5,
                                      127.5, 254.4999, 254.5, 254.50001, 255.5, 32767.5,
                                      65535.5, 3.5e38, 1e300, std::nan("")};
  const struct {
    PixelType type;
    double base, multiplier;
  } cases[] = {{UnsignedByte, 0.0, 1.0}, {UnsignedByte, 10.0, 0.5}, {SignedByte, 0.0, 1.0},
               {SignedWord, 0.0, 1.0},   {SignedWord, -3.0, 2.0},   {UnsignedWord, 0.0, 1.0},
               {SignedInteger, 0.0, 1.0}, {UnsignedInteger, 0.0, 1.0}, {Real, 0.0, 1.0},
               {Double, 0.0, 1.0}};
  Testing::TemporaryFolder folder;
  for (const auto &c : cases) {
    for (ByteOrder order : {Lsb, Msb}) {
      QByteArray bytes[2];
      const char *modes[] = {"Off", "Always"};
      for (int m = 0; m < 2; m++) {
        setPreference("Performance", "CubeWriteThread", modes[m]);
        const QString name = folder.filePath(QString(modes[m]) + ".cub");
        {
          Cube cube;
          cube.setDimensions(int(values.size()), 3, 2);
          cube.setPixelType(c.type);
          cube.setByteOrder(order);
          // The floating-point types keep the identity scaling. The integer types take the base
          // and multiplier of the case, which moves the rounding edges to other input values.
          if (c.type != Real && c.type != Double) {
            cube.setBaseMultiplier(c.base, c.multiplier);
          }
          cube.create(name);
          LineManager line(cube);
          for (line.first(); !line.atEnd(); line.advance()) {
            for (int i = 0; i < line.size(); i++) {
              line[i] = values[size_t(i)] * (line.Line() == 2 ? -1.0 : 1.0);
            }
            cube.write(line);
          }
          cube.close();
        }
        QFile data(folder.filePath(QString(modes[m]) + ".cub"));
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        bytes[m] = data.readAll();
        // The next case creates a cube under the same name, and a file that holds data may be
        // refused by the Overwrite preference.
        data.remove();
      }
      EXPECT_EQ(bytes[0], bytes[1]) << pixelTypeText(c.type).toStdString() << " " << c.base;
    }
  }
  setPreference("Performance", "CubeWriteThread", "Optimized");
}

namespace {
  //! A value for every pixel that tells its sample, line and band apart.
  double patternValue(int sample, int line, int band) {
    return (sample + 7 * line + 13 * band) % 200 + 1;
  }

  void writePatternLine(Cube &cube, LineManager &line, int number, int band) {
    line.SetLine(number, band);
    for (int i = 0; i < line.size(); i++) {
      line[i] = patternValue(i + 1, number, band);
    }
    cube.write(line);
  }

  //! Writes the lines of a new cube in some order, reading some back between the writes.
  struct WriteOrder {
    // The name goes into the failure message, since the same comparison runs for each order.
    const char *name;
    std::function<void(Cube &, LineManager &)> run;
  };

  // The returned functions outlive this call, so they capture the helper inOrder by value; a
  // reference to it would dangle once the list is returned.
  std::vector<WriteOrder> writeOrders() {
    const auto inOrder = [](Cube &cube, LineManager &line, int from, int to, int band) {
      for (int l = from; l <= to; l++) {
        writePatternLine(cube, line, l, band);
      }
    };
    return {
        {"every line in order",
         [=](Cube &cube, LineManager &line) {
           for (int b = 1; b <= cube.bandCount(); b++) {
             inOrder(cube, line, 1, cube.lineCount(), b);
           }
         }},
        {"the first lines only",
         [=](Cube &cube, LineManager &line) { inOrder(cube, line, 1, cube.lineCount() / 3, 1); }},
        {"a line again in the middle",
         [=](Cube &cube, LineManager &line) {
           inOrder(cube, line, 1, cube.lineCount() / 2, 1);
           writePatternLine(cube, line, 3, 1);
           inOrder(cube, line, cube.lineCount() / 2 + 1, cube.lineCount(), 1);
         }},
        {"a read between the writes",
         [=](Cube &cube, LineManager &line) {
           inOrder(cube, line, 1, cube.lineCount() / 2, 1);
           line.SetLine(2, 1);
           cube.read(line);
           for (int i = 0; i < line.size(); i++) {
             // ASSERT_EQ returns from this lambda only, not from the test, so the byte comparison
             // afterwards still runs when a pixel is wrong here.
             ASSERT_EQ(line[i], patternValue(i + 1, 2, 1)) << i;
           }
           inOrder(cube, line, cube.lineCount() / 2 + 1, cube.lineCount(), 1);
           inOrder(cube, line, 1, cube.lineCount(), 2);
         }},
    };
  }
}

TEST(CubeSettings, LinesWrittenStraightFromTheQueueLeaveTheBytesOfDirectWrites) {
  // Tiles in several columns (whole rows of 2 KiB and of an odd size) and
  // band-sequential chunks, each written in several orders.
  const struct {
    PixelType type;
    int samples, lines;
    // A line of 512 Doubles takes 4096 bytes, which is two rows of 2 KiB.
    const char *format;
  } cubes[] = {{Double, 512, 300, "Tile"}, {UnsignedByte, 4100, 20, "Tile"},
               {Real, 70, 90, "BandSequential"}};
  Testing::TemporaryFolder folder;
  for (const auto &shape : cubes) {
    for (const WriteOrder &order : writeOrders()) {
      QByteArray bytes[3];
      const char *modes[] = {"Off", "Always", "Optimized"};
      for (int m = 0; m < 3; m++) {
        setPreference("Performance", "CubeWriteThread", modes[m]);
        const QString name = folder.filePath(QString(modes[m]) + ".cub");
        {
          Cube cube;
          cube.setDimensions(shape.samples, shape.lines, 2);
          cube.setPixelType(shape.type);
          cube.setFormat(QString(shape.format) == "Tile" ? Cube::Tile : Cube::Bsq);
          cube.create(name);
          LineManager line(cube);
          order.run(cube, line);
          cube.close();
        }
        QFile data(name);
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        bytes[m] = data.readAll();
        data.remove();
      }
      const std::string what = pixelTypeText(shape.type).toStdString() + " " + shape.format +
                               ", " + order.name;
      EXPECT_EQ(bytes[0], bytes[1]) << what;
      EXPECT_EQ(bytes[0], bytes[2]) << what;
    }
  }
  setPreference("Performance", "CubeWriteThread", "Optimized");
}

// The expected widths match the largest divisor of the sample count whose row takes at most 2048
// bytes. For Real that means up to 512 samples: 1000 gives 500, and 1001 = 7 * 11 * 13 gives 143.
// The prime 1009 has no useful divisor and gets 128.
TEST(CubeSettings, TileShapesOfNewCubes) {
  Testing::TemporaryFolder folder;
  const struct {
    PixelType type;
    int samples, lines;
    int tileSamples, tileLines;
  } cases[] = {
      {Real, 400, 3, 400, 3},         {Real, 1000, 1, 500, 1},      {Real, 1009, 1, 128, 1},
      {Real, 1001, 1, 143, 1},        {SignedWord, 300, 200, 300, 200},
      {UnsignedByte, 4096, 1, 2048, 1}, {Double, 1000, 1, 250, 1},
  };
  for (const auto &c : cases) {
    Cube cube;
    cube.setDimensions(c.samples, c.lines, 1);
    cube.setPixelType(c.type);
    cube.create(folder.filePath("tiles"));
    EXPECT_EQ(coreValue(cube, "Format"), QString("Tile"));
    EXPECT_EQ(toInt(coreValue(cube, "TileSamples")), c.tileSamples) << c.samples;
    EXPECT_EQ(toInt(coreValue(cube, "TileLines")), c.tileLines) << c.lines;
    // Closing with true deletes the file, so the next case can create the same name again.
    cube.close(true);
  }
}

TEST(CubeSettings, OldFormatCubesAreConvertedByTheInstalledProgram) {
  Testing::TemporaryFolder folder;
  // The converted cube the stand-in program leaves behind.
  Cube converted;
  converted.setDimensions(2, 1, 1);
  converted.create(folder.filePath("converted.cub"));
  LineManager line(converted);
  line.SetLine(1);
  line = 42.0;
  converted.write(line);
  converted.close();

  // The space in the name shows whether the path reaches the program as one argument; a split
  // would record more than two lines.
  const QString oldName = folder.writeFile(
      "old cube.lbl",
      "CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL\n"
      "Object = QUBE\n  Axes = 3\nEnd_Object\nEnd\n");

  // A stand-in for the conversion program: it records its arguments, one a line,
  // and leaves the prepared cube under the name its "to=" argument gives.
  const QString bin = Testing::TestEnvironment::instance().taviRoot() + "/bin";
  QDir().mkpath(bin);
  const QString arguments = folder.filePath("arguments.txt");
  QFile script(bin + "/pds2tavi");
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // The shell expression ${2#to=} strips the prefix from the second argument and leaves the target
  // path. Both paths go into one arg() call, so a percent sign in the first is not taken for a
  // place marker.
  script.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\ncp '%2' \"${2#to=}\"\n")
                   .arg(arguments, folder.filePath("converted.cub"))
                   .toLatin1());
  script.close();
  // The script has to be executable before the cube can start it as a program.
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  const QString here = QDir::currentPath();
  // The temporary cube is expected in this folder, which is the current directory while the file
  // is opened. The old directory is set again before the first ASSERT that could leave the test
  // early.
  QDir::setCurrent(folder.path());
  Cube cube;
  expectError([&] { cube.open(oldName, "rw"); }, IException::IoError,
              "Can not open old cube file format with write access [" + oldName + "]");
  cube.open(oldName);
  QDir::setCurrent(here);
  // The cube goes on reporting the old file's name, although its pixels come from the converted
  // copy.
  EXPECT_EQ(cube.fileName(), oldName);
  line.SetLine(1);
  cube.read(line);
  EXPECT_EQ(line[1], 42.0);

  QFile recorded(arguments);
  ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromLatin1(recorded.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "from=" + oldName);
  EXPECT_TRUE(lines[1].startsWith("to=" + folder.path() + "/Temporary_old cube")) << lines[1].toStdString();
  // Dropping the three characters of "to=" leaves the path of the temporary cube, which has to
  // exist while the cube is open and be gone after close().
  const QString temporary = lines[1].mid(3);
  EXPECT_TRUE(QFile::exists(temporary));
  cube.close();
  EXPECT_FALSE(QFile::exists(temporary));
  EXPECT_TRUE(QFile::exists(oldName));
}

// The width is 2,049 * 512 samples, and at 4 bytes each a line takes 4,196,352 bytes, 2 KiB more
// than 4 MiB.
TEST(CubeSettings, LinesOfMoreThanAQueueSlabWrittenBehindReadBackWhole) {
  // A Real line of 1,049,088 samples holds 4 MiB in 2,049 tiles across: more
  // columns than the regions of one slab of queued copies can give a piece
  // each, so such lines go into the queue whole.
  Testing::TemporaryFolder folder;
  const int samples = 1049088;
  for (const char *mode : {"Always", "Optimized"}) {
    setPreference("Performance", "CubeWriteThread", mode);
    const QString name = folder.filePath(QString("wide%1.cub").arg(mode));
    {
      Cube cube;
      cube.setDimensions(samples, 2, 1);
      cube.setFormat(Cube::Tile);
      cube.create(name);
      LineManager line(cube);
      for (line.first(); !line.atEnd(); line.advance()) {
        for (int i = 0; i < line.size(); i++) {
          line[i] = line.Line() * 4096.0 + (i % 4096);
        }
        cube.write(line);
      }
    }
    // The writing cube was not closed explicitly. Its destructor ran at the end of the block and
    // had to finish the queued lines before this cube opens the file.
    Cube cube;
    cube.open(name);
    LineManager line(cube);
    int wrong = 0;
    for (line.first(); !line.atEnd(); line.advance()) {
      cube.read(line);
      for (int i = 0; i < line.size(); i++) {
        // Mismatches are counted and checked once, since one assertion per pixel would mean over
        // two million of them per mode.
        wrong += line[i] != line.Line() * 4096.0 + (i % 4096);
      }
    }
    EXPECT_EQ(wrong, 0) << mode;
  }
  setPreference("Performance", "CubeWriteThread", "Optimized");
}
