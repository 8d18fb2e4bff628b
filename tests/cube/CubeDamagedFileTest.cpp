// Damaged and hostile cube files opened read-only: each is refused with an
// error, never followed for ever, never read past its end.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include "Cube.h"
#include "CubeLabelText.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "LabelsWithAnErrorAtTheirEnd.h"
#include "LineManager.h"
#include "NumberedCube.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;

namespace {
  QByteArray externalLabel(const QString &dnFile) {
    return QString("Object = TaviCube\n"
                   "  Object = Core\n"
                   "    ^DnFile = %1\n"
                   "  End_Object\n"
                   "End_Object\n"
                   "Object = Label\n"
                   "  Bytes = 65536\n"
                   "End_Object\n"
                   "End\n")
        .arg(dnFile)
        .toLatin1();
  }

  //! The error of opening the file read-only, rendered without file and line.
  QString openFailure(const QString &file) {
    try {
      Cube cube;
      cube.open(file);
    }
    catch (IException &e) {
      return e.toString(false);
    }
    return "opened";
  }
}

// A label whose error lies at its end: the reader meets the end of the file
// before it can tell the line, and the cube's reader, which reads the file it
// holds, could not step back there as a file stream does, so the line was lost.
TEST(CubeDamagedFile, ALabelWithAnErrorAtItsEndNamesTheLineAsThePvlReaderDoes) {
  Testing::checkLabelsWithAnErrorAtTheirEnd(
      {
          {"Object = TaviCube\n  Object = Core\n    StartByte = 65537\n    Format    = (Tile,\n",
           4},
          {"Object = TaviCube\n  Group = Dimensions\n    Samples = 4\n  End_Group\n", 5},
          {"Object = TaviCube\n  Name = \"unclosed\n", 2},
          {"Object = TaviCube\nEnd_Object\nA = (1, 2", 3},
      },
      "end.cub",
      [](const QString &path, const QString &alone) {
        EXPECT_EQ(openFailure(path),
                  "**I/O ERROR** Unable to open [" + path + "].\n"
                  "**I/O ERROR** The file [" + path + "] is not a cube label.\n" + alone);
      });
}

TEST(CubeDamagedFile, DnFileChainsThatReturnAreRefused) {
  Testing::TemporaryFolder folder;
  folder.writeFile("self.ecub", externalLabel("self.ecub"));
  folder.writeFile("a.ecub", externalLabel("b.ecub"));
  folder.writeFile("b.ecub", externalLabel("./a.ecub"));

  EXPECT_EQ(openFailure(folder.filePath("self.ecub")),
            "**I/O ERROR** The ^DnFile pointers of [" + folder.filePath("self.ecub") +
                "] lead back to [" + folder.filePath("self.ecub") + "].");
  EXPECT_EQ(openFailure(folder.filePath("a.ecub")),
            "**I/O ERROR** The ^DnFile pointers of [" + folder.filePath("a.ecub") +
                "] lead back to [" + folder.filePath("./a.ecub") + "].");
}

TEST(CubeDamagedFile, RefusedCoreLeavesNothingBehind) {
  // The I/O handler refuses the label after it has begun to set itself up;
  // under the address sanitizer a leak of that start fails this test.
  Testing::TemporaryFolder folder;
  const QByteArray label = Testing::coreLabelText({"", "Tile", 4, 4, 3, 5, 1});
  folder.writeFile("nostart.cub", label + QByteArray(1024 - label.size() + 4 * 4 * 2, '\0'));
  EXPECT_EQ(openFailure(folder.filePath("nostart.cub")),
            "**ERROR** PVL Keyword [StartByte] does not exist in [Object = Core].");
}

TEST(CubeDamagedFile, DimensionsBelowOneAreRefused) {
  // Each layout divides by its dimensions when it sets itself up or reads.
  const struct {
    const char *format;
    int samples;
    int lines;
    int bands;
  } cases[] = {
      {"BandSequential", 0, 5, 2}, {"BandSequential", 3, 0, 1}, {"Tile", 2, 0, 3},
      {"Tile", 2, 4, 0},           {"Tile", -2, 4, 1},
  };
  Testing::TemporaryFolder folder;
  for (const auto &c : cases) {
    const QByteArray label =
        Testing::coreLabelText({"    StartByte = 1025\n", c.format, 8, 4, c.samples, c.lines, c.bands});
    folder.writeFile("empty.cub", label + QByteArray(1024 - label.size() + 8 * 4 * 2, '\0'));
    EXPECT_EQ(openFailure(folder.filePath("empty.cub")),
              QString("**I/O ERROR** The cube label gives [%1] samples, [%2] lines and [%3] "
                      "bands; each must be at least 1.")
                  .arg(c.samples)
                  .arg(c.lines)
                  .arg(c.bands))
        << c.format;
  }
}

TEST(CubeDamagedFile, AFileCutShortWhileItIsReadFailsAtItsFirstMissingLine) {
  // The parts of a large chunk are read ahead on another thread while the
  // lines before them are used; a file that shrinks meanwhile fails the
  // first line past its end with the error of a read, whatever the read
  // ahead managed, and every line before it reads right.
  Testing::TemporaryFolder folder;
  const QString name = folder.filePath("shrinking.cub");
  const int samples = 512, lines = 1024;
  Testing::createCube(name, samples, lines, 1);
  Cube cube;
  cube.open(name);
  EXPECT_EQ(Testing::pixel(cube, 1, 1, 1), 101.25);

  // Real tiles of 512 x 512: the file keeps the first 256 lines of the first tile.
  const qint64 dataStart = 65536, keptBytes = 256 * samples * 4;
  ASSERT_TRUE(QFile::resize(name, dataStart + keptBytes));
  LineManager line(cube);
  int wrongLines = 0;
  for (line.SetLine(2, 1); line.Line() <= 256; line.advance()) {
    cube.read(line);
    wrongLines += line[samples - 1] != 100.0 + line.Line() + 0.25 * samples;
  }
  EXPECT_EQ(wrongLines, 0);
  line.SetLine(257, 1);
  Testing::expectError([&] { cube.read(line); }, IException::IoError,
                       "Reading from the file [" + name + "] failed with reading [65536] bytes " +
                           "at position [" + QString::number(dataStart + keptBytes) + "]");
}

TEST(CubeDamagedFile, AStartByteBeforeTheFilesFirstByteIsRefused) {
  // A StartByte of 0 or below would serve the label's own bytes as pixels.
  Testing::TemporaryFolder folder;
  for (const QString startByte : {"0", "-1024"}) {
    const QByteArray label =
        Testing::coreLabelText({"    StartByte = " + startByte + "\n", "Tile", 4, 4, 3, 5, 2});
    folder.writeFile("early.cub", label + QByteArray(1024 - label.size() + 2 * 4 * 4 * 2, '\0'));
    EXPECT_EQ(openFailure(folder.filePath("early.cub")),
              "**I/O ERROR** The StartByte [" + startByte + "] of the cube data in [" +
                  folder.filePath("early.cub") + "] lies before the file's first byte, which is 1.")
        << startByte.toStdString();
  }
}

TEST(CubeDamagedFile, ABaseOrMultiplierThatIsNoFiniteNumberIsRefused) {
  // Such a cube once opened: NaN made every pixel neither special nor valid,
  // which statistics counted as valid, and infinity made every pixel +Inf.
  const struct {
    const char *keyword;
    QString value;
  } cases[] = {{"Base", "nan"}, {"Multiplier", "inf"}, {"Base", "-inf"}};
  Testing::TemporaryFolder folder;
  const QString name = folder.filePath("scaled.cub");
  for (const auto &c : cases) {
    Testing::CoreText core{"    StartByte = 1025\n", "Tile", 4, 4, 3, 5, 1};
    (QString(c.keyword) == "Base" ? core.base : core.multiplier) = c.value;
    const QByteArray label = Testing::coreLabelText(core);
    folder.writeFile("scaled.cub", label + QByteArray(1024 - label.size() + 2 * 4 * 4 * 2, '\0'));
    EXPECT_EQ(openFailure(name), "**ERROR** Failed to convert string [" + c.value +
                                     "] to a finite number.\n**I/O ERROR** The keyword [" +
                                     c.keyword + "] of group [Pixels] in the cube label [" + name +
                                     "] holds [" + c.value + "].")
        << c.keyword << " " << c.value.toStdString();
  }
}
