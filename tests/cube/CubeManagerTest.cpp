/*
 * Checks how CubeManager hands out open cubes: one per requested name, up to a limit, with the
 * least recently requested closed first. The fixture writes tiny cube files into a temporary
 * folder, and the tests request them by path. Several tests then delete or move a file, so that a
 * cube still handed out must come from the cache, since reopening would throw.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QFile>

#include "Cube.h"
#include "CubeManager.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "IException.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;

namespace {
  class CubeManagerTest : public ::testing::Test {
    protected:
      // Closes the new 2 x 2 cube before returning its path, so the manager opens a finished file
      // through a Cube of its own.
      QString cube(const QString &name, int bands = 1) {
        const QString path = m_folder.filePath(name);
        Cube created;
        created.setDimensions(2, 2, bands);
        created.create(path);
        created.close();
        return path;
      }

      Testing::TemporaryFolder m_folder;
  };
}

TEST_F(CubeManagerTest, SameNameGivesSameCubeAttributesGiveAnother) {
  const QString path = cube("three.cub", 3);
  CubeManager manager;
  Cube *first = manager.OpenCube(path);
  // With the file moved away, only the cached cube can answer. It is moved back because the "+2"
  // request has to open it anew.
  QFile::copy(path, path + ".kept");
  QFile::remove(path);
  EXPECT_EQ(manager.OpenCube(path), first);
  QFile::rename(path + ".kept", path);
  Cube *band2 = manager.OpenCube(path + "+2");
  EXPECT_NE(band2, first);
  EXPECT_EQ(band2->bandCount(), 1);
  EXPECT_EQ(first->bandCount(), 3);
  EXPECT_TRUE(first->isReadOnly());
}

TEST_F(CubeManagerTest, EvictsTheLeastRecentlyRequested) {
  const QString one = cube("one.cub");
  const QString two = cube("two.cub");
  const QString three = cube("three.cub");
  CubeManager manager;
  manager.SetNumOpenCubes(2);
  Cube *firstOne = manager.OpenCube(one);
  manager.OpenCube(two);
  // This repeat request makes two the oldest, so opening three evicts two and not one.
  EXPECT_EQ(manager.OpenCube(one), firstOne);
  Cube *firstThree = manager.OpenCube(three);

  // With the files gone, only the cubes still cached can be handed out:
  // one and three stayed open, two was closed and would have to be reopened.
  for (const QString &path : {one, two, three}) {
    QFile::remove(path);
  }
  EXPECT_EQ(manager.OpenCube(one), firstOne);
  EXPECT_EQ(manager.OpenCube(three), firstThree);
  EXPECT_THROW(manager.OpenCube(two), IException);
  // One was the oldest entry when opening two failed, so this also shows that a failed open evicts
  // nothing.
  EXPECT_EQ(manager.OpenCube(one), firstOne);
}

TEST_F(CubeManagerTest, FailedOpenLeavesNothingBehind) {
  const QString path = m_folder.filePath("late.cub");
  CubeManager manager;
  EXPECT_THROW(manager.OpenCube(path), IException);
  cube("late.cub");
  Cube *opened = manager.OpenCube(path);
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(opened->isOpen());

  // Cleaning a name that was never opened must do no harm.
  manager.CleanCubes(m_folder.filePath("never.cub"));
  manager.CleanCubes(path + "+1");
  EXPECT_NE(manager.OpenCube(path), nullptr);
}

TEST_F(CubeManagerTest, LimitStaysBetweenOneAndTheCeiling) {
  struct rlimit files;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
  CubeManager manager;
  // The ceiling is 60% of the soft limit on open files, rounded down: 1024 gives 614.
  const unsigned int ceiling = unsigned(double(files.rlim_cur) * 0.6);
  EXPECT_EQ(manager.NumOpenCubes(), ceiling);
  manager.SetNumOpenCubes(ceiling + 10);
  EXPECT_EQ(manager.NumOpenCubes(), ceiling);
  manager.SetNumOpenCubes(0);
  EXPECT_EQ(manager.NumOpenCubes(), 1u);

  const QString one = cube("one.cub");
  const QString two = cube("two.cub");
  Cube *kept = manager.OpenCube(one);
  EXPECT_TRUE(kept->isOpen());
  // At a limit of 1 this pushes out one, so kept must not be used from here on.
  manager.OpenCube(two);
  EXPECT_NE(manager.OpenCube(two), nullptr);
}

TEST_F(CubeManagerTest, SharedInstanceIsOneAndCleans) {
  const QString path = cube("shared.cub");
  Cube *opened = CubeManager::instance().OpenCube(path);
  EXPECT_EQ(&CubeManager::instance(), &CubeManager::instance());
  EXPECT_EQ(CubeManager::instance().OpenCube(path), opened);
  CubeManager::instance().CleanCubes();
  EXPECT_NE(CubeManager::instance().OpenCube(path), nullptr);
  // The shared instance outlives this test, so its cube is dropped here.
  CubeManager::instance().CleanCubes();
}
