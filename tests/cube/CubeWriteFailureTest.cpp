// A new cube whose writes the system refuses (a file size limit, a full
// disk, an old cube of the name that may not be written) says so naming the
// cube as the user knows it, never the temporary file it was written under,
// which is gone by then, with the system's reason; it leaves no file behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

#include "AsAnotherUser.h"
#include "Buffer.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "CubePastAFileSizeLimit.h"
#include "FailureText.h"
#include "FileSizeLimit.h"
#include "PreferenceSetting.h"
#include "ProcessByLine.h"
#include "QtPrinting.h"
#include "SmallFileSystem.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
  }

  void fillWithFive(Buffer &out) {
    for (int i = 0; i < out.size(); i++) out[i] = 5.0;
  }

  //! A program's run: a 512 x 512 Real output cube of the name, written by lines.
  QString failureOfRun(const QString &name) {
    ProcessByLine process;
    CubeAttributeOutput real;
    real.setPixelType(Real);
    return failureOf([&] {
      process.SetOutputCube(name, real, 512, 512, 1);
      process.StartProcess(fillWithFive);
      process.EndProcess();
    });
  }

  //! Every line of the failure names the cube by its own name, and none the temporary one.
  void expectNamesTheCube(const QString &failure, const QString &name, const QString &reason) {
    EXPECT_TRUE(failure.contains("**I/O ERROR**")) << failure.toStdString();
    EXPECT_TRUE(failure.contains("[" + name + "]")) << failure.toStdString();
    EXPECT_FALSE(failure.contains(".new-")) << failure.toStdString();
    EXPECT_TRUE(failure.contains(reason)) << failure.toStdString();
  }

  class CubeWriteFailure : public ::testing::Test {
    protected:
      void SetUp() override {
        setPreference("CubeCustomization", "Overwrite", "Allow");
      }
  };
}

// A limit below the cube's size refuses its making, as the file is sized
// whole when it is made; one met within its pixels, after it was made,
// refuses the writes of the lines past it, which the background writer
// meets, or, on a slow machine where every line was queued first, the
// close. Either way the system's reason is given: a size limit is what a
// full disk is for the file.
TEST_F(CubeWriteFailure, ACubeUnderAFileSizeLimitSaysWhichAndWhy) {
  TemporaryFolder folder;
  const QString name = folder.filePath("limited.cub");
  {
    FileSizeLimit limit(40 * 1024);
    const QString failure = failureOfRun(name);
    expectNamesTheCube(failure, name, "File too large");
    EXPECT_TRUE(failure.contains("Unable to resize the file [" + name + "]"))
        << failure.toStdString();
  }
  EXPECT_EQ(filesIn(folder.path()), QStringList());

  QString failure;
  {
    CubePastAFileSizeLimit cube(name);
    // The lines before the close: the two sides of one + may be evaluated in either order.
    failure = cube.failureOfWritingItsLines();
    failure += "\n" + cube.failureOfClosing();
  }
  expectNamesTheCube(failure, name, "File too large");
  EXPECT_TRUE(failure.contains("Writing to the file [" + name + "] failed with writing ["))
      << failure.toStdString();
  EXPECT_EQ(filesIn(folder.path()), QStringList());
}

// The old cube stays; the message names it, as the build before the
// temporary names did, with the disk's reason.
TEST_F(CubeWriteFailure, ACubeOnAFullDiskSaysWhichAndWhy) {
  SmallFileSystem disk(3 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
  const QString name = disk.filePath("old.cub");
  ASSERT_EQ(failureOfRun(name), "no failure");
  const QByteArray old = contentsOf(name);
  // Room for the new label, not for its pixels.
  disk.fill("ballast", 100 * 1024);

  expectNamesTheCube(failureOfRun(name), name, "No space left on device");
  EXPECT_EQ(contentsOf(name), old);
  EXPECT_EQ(filesIn(disk.path()), QStringList({"ballast", "old.cub"}));
}

// An old cube that its user may not write is not replaced, as it could not
// be written over in place, and the refusal says why.
TEST_F(CubeWriteFailure, ACubeOverAReadOnlyOneSaysWhy) {
  TemporaryFolder folder;
  ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
  const QString name = folder.filePath("c.cub");
  ASSERT_EQ(failureOfRun(name), "no failure");
  ASSERT_TRUE(QFile::setPermissions(name, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  const QByteArray old = contentsOf(name);

  const QString failure = QString::fromUtf8(asAnotherUser([&] {
    Cube cube;
    cube.setDimensions(4, 4, 1);
    return failureOf([&] { cube.create(name); }).toUtf8();
  }));
  EXPECT_EQ(failure, "**I/O ERROR** Failed to create [" + name + "].\n**I/O ERROR** Opening for "
                     "writing [" + name + "] failed: Permission denied.");
  EXPECT_EQ(contentsOf(name), old);
  EXPECT_EQ(filesIn(folder.path()), QStringList({"c.cub"}));
}
