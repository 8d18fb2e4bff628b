/*
 * Checks how positions on a reduced or cropped beta grid map to the alpha grid it was made from,
 * how two such mappings chain, and how a cube's label carries them. Pixel centres are whole
 * numbers, so a grid of n samples runs from edge 0.5 to edge n + 0.5. The label tests create a
 * small cube, reopen it for writing, and let UpdateGroup write or combine the group that the
 * constructor taking a cube reads back.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "AlphaCube.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "IException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;

namespace {
  QString newCube(const Testing::TemporaryFolder &folder, int samples, int lines) {
    const QString path = folder.filePath("beta.cub");
    Cube cube;
    cube.setDimensions(samples, lines, 1);
    cube.create(path);
    cube.close();
    return path;
  }

  QString groupText(Cube &cube) {
    std::ostringstream text;
    text << cube.group("AlphaCube");
    return QString::fromStdString(text.str());
  }
}

TEST(AlphaCube, MapsBetweenGrids) {
  // The slope is 100 / 50 = 2 alpha samples per beta sample, measured from the edge: 0.5 + (1 -
  // 0.5) * 2 = 1.5.
  const AlphaCube half(100, 200, 50, 100);
  EXPECT_DOUBLE_EQ(half.AlphaSample(1), 1.5);
  EXPECT_DOUBLE_EQ(half.BetaSample(1.5), 1.0);
  EXPECT_DOUBLE_EQ(half.AlphaLine(0.5), 0.5);
  EXPECT_DOUBLE_EQ(half.AlphaLine(100.5), 200.5);
  EXPECT_DOUBLE_EQ(half.BetaLine(200.5), 100.5);
}

TEST(AlphaCube, ChainsACropAfterAReduction) {
  AlphaCube reduced(100, 200, 50, 100);
  AlphaCube crop(50, 100, 25, 50, 0.5, 10.5, 25.5, 60.5);
  reduced.Rehash(crop);
  EXPECT_EQ(reduced.BetaLines(), 50);
  EXPECT_EQ(reduced.BetaSamples(), 25);
  EXPECT_EQ(reduced.AlphaLines(), 200);
  EXPECT_DOUBLE_EQ(reduced.AlphaLine(0.5), 20.5);
  EXPECT_DOUBLE_EQ(reduced.AlphaLine(50.5), 120.5);
  EXPECT_DOUBLE_EQ(reduced.AlphaSample(25.5), 50.5);
}

TEST(AlphaCube, GroupIsWrittenThenCombinedInPlace) {
  Testing::TemporaryFolder folder;
  const QString path = newCube(folder, 50, 100);
  Cube cube(FileName(path), "rw");

  // A cube without the group maps each position to itself.
  const AlphaCube identity(cube);
  EXPECT_DOUBLE_EQ(identity.AlphaLine(7), 7.0);
  EXPECT_DOUBLE_EQ(identity.AlphaSample(3), 3.0);

  AlphaCube reduced(100, 200, 50, 100);
  reduced.UpdateGroup(cube);
  EXPECT_EQ(groupText(cube),
            "Group = AlphaCube\n"
            "  AlphaSamples        = 100\n"
            "  AlphaLines          = 200\n"
            "  AlphaStartingSample = 0.5\n"
            "  AlphaStartingLine   = 0.5\n"
            "  AlphaEndingSample   = 100.5\n"
            "  AlphaEndingLine     = 200.5\n"
            "  BetaSamples         = 50\n"
            "  BetaLines           = 100\n"
            "End_Group");

  AlphaCube crop(50, 100, 25, 50, 0.5, 10.5, 25.5, 60.5);
  crop.UpdateGroup(cube);
  EXPECT_DOUBLE_EQ(crop.AlphaLine(0.5), 20.5);
  EXPECT_EQ(groupText(cube),
            "Group = AlphaCube\n"
            "  AlphaSamples        = 100\n"
            "  AlphaLines          = 200\n"
            "  AlphaStartingSample = 0.5\n"
            "  AlphaStartingLine   = 20.5\n"
            "  AlphaEndingSample   = 50.5\n"
            "  AlphaEndingLine     = 120.5\n"
            "  BetaSamples         = 25\n"
            "  BetaLines           = 50\n"
            "End_Group");
  const AlphaCube reread(cube);
  EXPECT_DOUBLE_EQ(reread.AlphaLine(50.5), 120.5);
}

TEST(AlphaCube, ProjectedCubesKeepTheirLabel) {
  Testing::TemporaryFolder folder;
  const QString path = newCube(folder, 50, 100);
  Cube cube(FileName(path), "rw");
  cube.putGroup(PvlGroup("Mapping"));
  AlphaCube(100, 200, 50, 100).UpdateGroup(cube);
  EXPECT_FALSE(cube.hasGroup("AlphaCube"));
}

// A damaged group whose beta grid has no pixels, or whose edges span
// nothing or are no numbers, gave slopes of no number or of none, and every
// camera position of the cube came out NaN as if computed.
TEST(AlphaCube, GroupsThatMapNoAreaAreRefused) {
  const struct {
    const char *keyword;
    const char *value;
  } damages[] = {{"BetaSamples", "0"},         {"BetaLines", "-2"},
                 {"AlphaEndingSample", "0.5"}, {"AlphaEndingLine", "0.5"},
                 {"AlphaStartingLine", "nan"}, {"AlphaEndingSample", "inf"}};
  Testing::TemporaryFolder folder;
  const QString path = newCube(folder, 50, 100);
  for (const auto &damage : damages) {
    SCOPED_TRACE(damage.keyword + std::string(" = ") + damage.value);
    Cube cube(FileName(path), "rw");
    AlphaCube(100, 200, 50, 100).UpdateGroup(cube);
    // Written intact first, then damaged in one keyword, so each refusal has a single cause. An
    // ending edge of 0.5 equals the starting edge and spans nothing.
    cube.group("AlphaCube")[damage.keyword] = damage.value;
    Testing::expectError([&] { AlphaCube alpha(cube); }, IException::IoError,
                         "The AlphaCube group of the cube [" + path +
                             "] maps no area: BetaSamples and BetaLines must be at least 1, "
                             "and each axis's starting and ending edges two different numbers");
    // The next round opens the same file and must find no group there, or UpdateGroup would
    // combine with the damaged one.
    cube.deleteGroup("AlphaCube");
  }
}
