// A cube created where a cube of that name exists, as a program writes its
// output over the output of an earlier run: the old cube stays whole until
// the new one is closed whole.
#include <gtest/gtest.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "Buffer.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "FailureText.h"
#include "IException.h"
#include "KilledPartWay.h"
#include "LineManager.h"
#include "NumberedCube.h"
#include "PreferenceSetting.h"
#include "ProcessByLine.h"
#include "QtPrinting.h"
#include "SmallFileSystem.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! Creates a cube of the name and writes every pixel as the value.
  void writeCube(const QString &name, int samples, int lines, int bands, double value,
                 bool attached = true) {
    Cube cube;
    cube.setDimensions(samples, lines, bands);
    cube.setLabelsAttached(attached);
    cube.create(name);
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      for (int i = 0; i < line.size(); i++) line[i] = value;
      cube.write(line);
    }
    cube.close();
  }

  //! The dimensions and the first and last pixels of the cube of that name.
  QString describe(const QString &name) {
    Cube cube;
    cube.open(name);
    const int s = cube.sampleCount(), l = cube.lineCount(), b = cube.bandCount();
    return QString("%1x%2x%3 %4 %5").arg(s).arg(l).arg(b).arg(pixel(cube, 1, 1, 1)).arg(
        pixel(cube, s, l, b));
  }

  QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
  }

  void fillWithFive(Buffer &out) {
    for (int i = 0; i < out.size(); i++) out[i] = 5.0;
  }

  //! The user allows a new cube over an existing one, as the installation does.
  class CubeOverOldCube : public ::testing::Test {
    protected:
      void SetUp() override {
        setPreference("CubeCustomization", "Overwrite", "Allow");
      }
  };
}

TEST_F(CubeOverOldCube, TheNewCubeTakesTheOldOnesPlaceWhenClosed) {
  TemporaryFolder folder;
  for (bool attached : {true, false}) {
    SCOPED_TRACE(attached ? "attached" : "detached");
    const QString name = folder.filePath(attached ? "out.cub" : "apart.cub");
    writeCube(name, 8, 6, 1, 1.0, attached);
    const QStringList before = filesIn(folder.path());
    QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

    Cube cube;
    cube.setDimensions(4, 3, 2);
    cube.setLabelsAttached(attached);
    cube.create(name);
    EXPECT_EQ(cube.fileName(), attached ? name : folder.filePath("apart.lbl"));
    // Until it is closed, the name still holds the old cube.
    EXPECT_EQ("8x6x1 1 1", describe(name));
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      for (int i = 0; i < line.size(); i++) line[i] = 2.0;
      cube.write(line);
    }
    cube.close();

    EXPECT_EQ("4x3x2 2 2", describe(name));
    EXPECT_EQ(before, filesIn(folder.path()));
    // Permissions for the owner, the group and others (Qt adds the user's of its own).
    EXPECT_EQ(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup,
              QFile::permissions(name) & 0x7077);
  }
}

// A cube closed to be removed, a creation that fails and a run whose writes
// fail leave the old cube as it was, and no file beside it.
TEST_F(CubeOverOldCube, ACubeThatIsNotWrittenWholeLeavesTheOldOne) {
  TemporaryFolder folder;
  const QString name = folder.filePath("out.cub");
  writeCube(name, 8, 6, 1, 1.0);

  Cube removed;
  removed.setDimensions(4, 3, 2);
  removed.create(name);
  removed.close(true);
  EXPECT_EQ("8x6x1 1 1", describe(name));

  Cube tooLong;
  tooLong.setDimensions(4, 3, 2);
  tooLong.setLabelSize(64);
  EXPECT_THROW(tooLong.create(name), IException);
  EXPECT_EQ("8x6x1 1 1", describe(name));
  EXPECT_EQ(QStringList({"out.cub"}), filesIn(folder.path()));
}

// What a calculator does with its output, on a file system that fills up
// as the output is written.
TEST_F(CubeOverOldCube, ARunOnAFullDiskKeepsTheOldCube) {
  SmallFileSystem disk(512);
  if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
  const QString name = disk.filePath("out.cub");
  writeCube(name, 16, 16, 1, 1.0);
  // Room for the new label, not for its pixels.
  disk.fill("ballast", 100 * 1024);

  QString failure;
  {
    ProcessByLine p;
    CubeAttributeOutput real;
    real.setPixelType(Real);
    p.SetOutputCube(name, real, 128, 128, 4);
    failure = failureOf([&] {
      p.StartProcess(fillWithFive);
      p.EndProcess();
    });
  }
  EXPECT_TRUE(failure.startsWith("**I/O ERROR**")) << failure.toStdString();
  EXPECT_EQ("16x16x1 1 1", describe(name));
  EXPECT_EQ(QStringList({"ballast", "out.cub"}), filesIn(disk.path()));
}

TEST_F(CubeOverOldCube, AProgramKilledWhileWritingKeepsTheOldCube) {
  TemporaryFolder folder;
  const QString name = folder.filePath("out.cub");
  writeCube(name, 16, 16, 1, 1.0);
  EXPECT_EQ(SIGXFSZ, killedPartWay(200 * 1024, [&] { writeCube(name, 256, 256, 2, 3.0); }));
  EXPECT_EQ("16x16x1 1 1", describe(name));
}
