/*
 * Compares OverlapStatistics with small projected cubes whose pixels are computed from their
 * mosaic position, so that window limits, pixel counts and sums can be worked out by hand. Each
 * test writes its cubes into the fixture's folder, opens them and constructs the statistics from
 * the pair. It then checks the window, the band statistics or the PVL made from them. The
 * projection plug-ins are installed in SetUp, before any cube is written or compared. Much of the
 * arithmetic rests on the window reaching one sample and one line past the shared pixels, which
 * adds invalid pairs to the totals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "Cube.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "MosaicCubes.h"
#include "OverlapStatistics.h"
#include "PvlObject.h"
#include "SpecialPixel.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // GoogleTest builds a new fixture for each test, so each has a folder object of its own and
  // names such as first.cub can be used again.
  class OverlapStatisticsTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installProjectionPlugins();
      }

      // Returns the path of the written cube, not an open one. Pixel type and resolution stay at
      // mosaicCube's defaults; a test that needs another resolution calls mosaicCube itself.
      QString cube(const QString &name, int ox, int oy, int samples, int lines, int bands,
                   const MosaicValue &value) {
        return mosaicCube(m_folder, name, ox, oy, samples, lines, bands, value);
      }

      TemporaryFolder m_folder;
  };

  // Streams a copy, so the caller's const object is not involved in the output.
  QString textOf(const PvlObject &object) {
    PvlObject copy = object;
    std::ostringstream out;
    out << copy;
    return QString::fromStdString(out.str());
  }
}

// The second cube starts 32 samples right of and 16 lines below the first;
// both window ends lie on outer pixel edges, so each reaches one sample and
// one line past the first cube, where its pairs are invalid.
TEST_F(OverlapStatisticsTest, TheWindowFollowsTheMapEdgesAndPairsTheSamePixels) {
  Cube first(FileName(cube("first.cub", 0, 0, 64, 64, 1, seenAs(1.0, 0.0))));
  Cube second(FileName(cube("second.cub", 32, 16, 64, 64, 1, seenAs(2.0, 10.0))));
  OverlapStatistics stats(first, second, "Overlap", 100.0);

  ASSERT_TRUE(stats.HasOverlap());
  EXPECT_EQ(1, stats.BandCount());
  EXPECT_EQ(33, stats.OverlapWidth());
  EXPECT_EQ(49, stats.OverlapHeight());
  EXPECT_EQ(33, stats.FirstStartSample());
  EXPECT_EQ(65, stats.FirstEndSample());
  EXPECT_EQ(17, stats.FirstStartLine());
  EXPECT_EQ(65, stats.FirstEndLine());
  EXPECT_EQ(1, stats.SecondStartSample());
  EXPECT_EQ(33, stats.SecondEndSample());
  EXPECT_EQ(1, stats.SecondStartLine());
  EXPECT_EQ(49, stats.SecondEndLine());
  EXPECT_EQ(first.fileName(), stats.FirstFile().expanded());

  const MultivariateStatistics band = stats.BandStatistics(1);
  // 32 × 48 = 1536 pairs lie in both cubes. The window has 33 × 49 = 1617, which leaves 81 in the
  // extra column and line.
  EXPECT_EQ(32 * 48, band.ValidPixels());
  EXPECT_EQ(33 * 49 - 32 * 48, band.InvalidPixels());
  EXPECT_EQ(33 * 49, band.TotalPixels());

  // Pairs of the same mosaic pixels: y = 2 x + 10 exactly. The variance is
  // 48 lines of the squares of 1 + sample mod 5 over samples 33 to 64
  // (6 x 55 + 16 + 25 = 371), divided by 1535.
  stats.SetMinimumCount(1000);
  // With y = 2x + 10 the covariance is twice the first variance and the second variance four times
  // it: 11.60, 23.20 and 46.41. The regression lists the intercept before the slope. File1 and
  // File2 carry the bare names, although FirstFile expands to the full path.
  const QString expected =
      "Object = OverlapStatistics\n"
      "  File1             = first.cub\n"
      "  File2             = second.cub\n"
      "  Width             = 33\n"
      "  Height            = 49\n"
      "  SamplingPercent   = 100.0\n"
      "  ValidOverlap      = true\n"
      "  Covariance        = 23.202605863192\n"
      "  Correlation       = 1.0\n"
      "  ValidPixels       = 1536\n"
      "  InvalidPixels     = 81\n"
      "  TotalPixels       = 1617\n"
      "  LinearRegression1 = (10.0, 2.0)\n"
      "\n"
      "  Group = File1\n"
      "    StartSample       = 33\n"
      "    EndSample         = 65\n"
      "    StartLine         = 17\n"
      "    EndLine           = 65\n"
      "    Average           = 100.0\n"
      "    StandardDeviation = 3.4060685447589\n"
      "    Variance          = 11.601302931596\n"
      "  End_Group\n"
      "\n"
      "  Group = File2\n"
      "    StartSample       = 1\n"
      "    EndSample         = 33\n"
      "    StartLine         = 1\n"
      "    EndLine           = 49\n"
      "    Average           = 210.0\n"
      "    StandardDeviation = 6.8121370895178\n"
      "    Variance          = 46.405211726384\n"
      "  End_Group\n"
      "End_Object";
  EXPECT_EQ(expected.toStdString(), textOf(stats.toPvl()).toStdString());

  std::ostringstream streamed;
  streamed << stats;
  // Streaming the statistics writes the same text as their PVL, plus a closing newline.
  EXPECT_EQ(textOf(stats.toPvl()).toStdString() + "\n", streamed.str());
}

TEST_F(OverlapStatisticsTest, ACubeInsideTheOtherIsReadFromItsFirstPixel) {
  Cube outer(FileName(cube("outer.cub", 0, 0, 64, 64, 1, seenAs(1.0, 0.0))));
  Cube inner(FileName(cube("inner.cub", 10, 20, 16, 8, 1, seenAs(1.0, 0.0))));
  OverlapStatistics stats(outer, inner, "Overlap", 100.0);
  // The inner cube lies at offset (10, 20), so its pixel (1, 1) is pixel (11, 21) of the outer
  // one.
  EXPECT_EQ(1, stats.SecondStartSample());
  EXPECT_EQ(1, stats.SecondStartLine());
  EXPECT_EQ(11, stats.FirstStartSample());
  EXPECT_EQ(21, stats.FirstStartLine());
  // Both ends lie on the inner cube's outer edges: one column and one line
  // past it, valid in the outer cube, Null in the inner.
  EXPECT_EQ(17, stats.OverlapWidth());
  EXPECT_EQ(9, stats.OverlapHeight());
  EXPECT_EQ(16 * 8, stats.BandStatistics(1).ValidPixels());
  // 17 × 9 = 153 pairs less the 128 valid ones leaves 25 with a Null on the inner side.
  EXPECT_EQ(17 * 9 - 16 * 8, stats.BandStatistics(1).InvalidPixels());
}

TEST_F(OverlapStatisticsTest, CubesThatOnlyTouchDoNotOverlap) {
  Cube left(FileName(cube("left.cub", 0, 0, 8, 8, 2, seenAs(1.0, 0.0))));
  // One neighbour touches on the right, one touches below, and the last stands 12 samples clear of
  // the left cube.
  for (const auto &offset : {std::make_pair(8, 0), std::make_pair(0, 8), std::make_pair(20, 0)}) {
    SCOPED_TRACE(offset.first * 100 + offset.second);
    // The same file is written again on each pass; the Cube and the statistics are local to the
    // loop body, so those of the last pass are gone by then.
    Cube right(FileName(cube("right.cub", offset.first, offset.second, 8, 8, 2,
                             seenAs(1.0, 0.0))));
    OverlapStatistics stats(left, right, "Overlap", 100.0);
    EXPECT_FALSE(stats.HasOverlap());
    // Bands can still be asked for without an overlap; their statistics are simply empty.
    for (int band = 1; band <= 2; band++) {
      EXPECT_EQ(0, stats.BandStatistics(band).TotalPixels());
    }
  }
}

// The window is 10 lines high (9 lines and the line past them). The first
// cube holds its line number, so the x sum tells which lines were read; the
// tenth is Null.
TEST_F(OverlapStatisticsTest, SampledLinesStepByTheRoundedIncrementAndEndOnTheLast) {
  Cube first(FileName(cube("lines.cub", 0, 0, 8, 9, 1, [](int, int l, int) { return l; })));
  // Starting 4 samples to the right, it shares samples 5 to 8 with the first cube: 4 valid
  // columns, and a fifth past the first cube's edge.
  Cube second(FileName(cube("ones.cub", 4, 0, 8, 9, 1, [](int, int, int) { return 1.0; })));
  struct Case {
    double percent;
    int reads;
    double lineSum;
  };
  const Case cases[] = {
      {100.0, 10, 45.0},           // every line
      {30.0, 4, 1 + 4 + 7},        // offsets 0, 3, 6, 9
      {40.0, 4, 1 + 4 + 7},        // 2.5 rounds up to 3
      {25.0, 4, 1 + 5 + 9},        // 0, 4, 8, then the last
      {50.0, 6, 1 + 3 + 5 + 7 + 9},
      {0.001, 2, 1},               // the first and the last only
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.percent);
    OverlapStatistics stats(first, second, "Overlap", c.percent);
    ASSERT_EQ(10, stats.OverlapHeight());
    ASSERT_EQ(5, stats.OverlapWidth());
    const MultivariateStatistics band = stats.BandStatistics(1);
    EXPECT_EQ(c.reads * 5, band.TotalPixels());
    // Only the 4 valid columns contribute: at 100 percent the sum is 45 × 4 = 180, while the total
    // above counts all 5 columns of 10 lines.
    EXPECT_EQ(c.lineSum * 4, band.X().Sum());
    EXPECT_EQ(c.percent, stats.SamplingPercent());
  }
}

TEST_F(OverlapStatisticsTest, BadInputsAreRefusedInOrderBeforeAnyPixelIsRead) {
  Cube one(FileName(cube("one.cub", 0, 0, 8, 8, 1, seenAs(1.0, 0.0))));
  Cube two(FileName(cube("two.cub", 4, 0, 8, 8, 2, seenAs(1.0, 0.0))));
  Cube other(FileName(mosaicCube(m_folder, "other.cub", 4, 0, 8, 8, 1, seenAs(1.0, 0.0), Real,
                                 500.0)));
  // These cubes also differ in bands, so the percent must be checked first. NaN is refused too,
  // and 1e-9, though within the range, would need a step of 1e11, more than an int holds.
  for (double percent : {0.0, -1.0, 100.5, std::nan(""), 1e-9}) {
    SCOPED_TRACE(percent);
    expectError([&] { OverlapStatistics(one, two, "Overlap", percent); },
                IException::ProgrammerError,
                "The sampling percent must be a decimal (0.0, 100.0]");
  }
  expectError([&] { OverlapStatistics(one, two, "Overlap", 100.0); }, IException::UserError,
              "Number of bands do not match between cubes [one.cub] and [two.cub]");
  // The bands match here; the maps differ in resolution, 500 against 1000 meters per pixel.
  expectError([&] { OverlapStatistics(one, other, "Overlap", 100.0); },
              IException::ProgrammerError,
              "Mapping groups do not match between cubes [one.cub] and [other.cub]");
}

TEST_F(OverlapStatisticsTest, TheSamplingIncrementRoundsHalfUpAndStaysAnInt) {
  // 100 / 40 = 2.5 rounds up to 3. The last case, 100 / 5e-8 = 2,000,000,000, still fits below the
  // int limit of 2,147,483,647, whereas 4e-8 below would need 2,500,000,000.
  const std::pair<double, int> cases[] = {{100.0, 1}, {50.0, 2}, {30.0, 3}, {40.0, 3},
                                          {25.0, 4},  {1.0, 100}, {0.1, 1000}, {5e-8, 2000000000}};
  for (const auto &c : cases) {
    EXPECT_EQ(c.second, OverlapStatistics::SamplingIncrement(c.first)) << c.first;
  }
  expectError([] { OverlapStatistics::SamplingIncrement(4e-8); }, IException::ProgrammerError,
              "The sampling percent must be a decimal (0.0, 100.0]");
}

// Band 1 pairs ordinary pixels, band 2 is Null throughout the second cube,
// band 3 is constant in the first, so its regression is undefined.
TEST_F(OverlapStatisticsTest, BandsWithoutValidPairsAreLeftOutOfThePerBandLists) {
  Cube first(FileName(cube("first.cub", 0, 0, 4, 4, 3, [](int s, int l, int b) {
    return b == 3 ? 7.0 : scene(s, l, b);
  })));
  // Apart from band 2, each band holds band 1 of the scene plus 1, so band 1 pairs along a line of
  // slope 1 and band 3 varies against a constant.
  Cube second(FileName(cube("second.cub", 0, 0, 4, 4, 3, [](int s, int l, int b) {
    return b == 2 ? Null : scene(s, l, 1) + 1.0;
  })));
  OverlapStatistics stats(first, second, "Overlap", 100.0);
  stats.SetMinimumCount(0);
  const PvlObject object = stats.toPvl();

  for (const char *name : {"ValidOverlap", "Covariance", "Correlation", "ValidPixels",
                           "InvalidPixels", "TotalPixels"}) {
    // Two entries for three bands: index 0 is band 1 and index 1 is band 3, so a position in these
    // lists is not a band number.
    EXPECT_EQ(2, object.findKeyword(name).size()) << name;
  }
  EXPECT_EQ("16", object.findKeyword("ValidPixels")[1]);
  // The 4 × 4 cubes coincide, but the window is 5 × 5, so 25 - 16 = 9 pairs are invalid.
  EXPECT_EQ("9", object.findKeyword("InvalidPixels")[0]);
  // A constant side has no variance to divide by, so the correlation is undefined and is written
  // as the Null value.
  EXPECT_EQ(toString(Null, 14), object.findKeyword("Correlation")[1]);
  EXPECT_EQ(2, object.findKeyword("LinearRegression1").size());
  // Regression keywords are named by band number, unlike the lists: band 2 has none, while band 3
  // has one without values.
  EXPECT_FALSE(object.hasKeyword("LinearRegression2"));
  EXPECT_EQ(0, object.findKeyword("LinearRegression3").size());
  EXPECT_EQ(2, object.findGroup("File2").findKeyword("Average").size());
}

TEST_F(OverlapStatisticsTest, AnOverlapIsValidOnlyAboveTheMinimumCount) {
  Cube first(FileName(cube("first.cub", 0, 0, 8, 8, 1, seenAs(1.0, 0.0))));
  Cube second(FileName(cube("second.cub", 0, 0, 8, 8, 1, seenAs(1.0, 0.0))));
  OverlapStatistics stats(first, second, "Overlap", 100.0);
  ASSERT_EQ(64, stats.BandStatistics(1).ValidPixels());

  // The count must exceed the minimum: 64 valid pixels fail a minimum of 64 and pass one of 63.
  // The minimum can change after construction, and the next toPvl follows it.
  stats.SetMinimumCount(64);
  EXPECT_FALSE(stats.IsValidOverlap(1));
  EXPECT_EQ("false", stats.toPvl().findKeyword("ValidOverlap")[0]);
  stats.SetMinimumCount(63);
  EXPECT_TRUE(stats.IsValidOverlap(1));
  EXPECT_EQ("true", stats.toPvl().findKeyword("ValidOverlap")[0]);
  EXPECT_EQ(63, stats.MinimumCount());
}

TEST_F(OverlapStatisticsTest, IdenticalCubesGiveTheIdentityLine) {
  Cube first(FileName(cube("first.cub", 0, 0, 8, 8, 1, seenAs(3.0, 1.0))));
  Cube second(FileName(cube("second.cub", 0, 0, 8, 8, 1, seenAs(3.0, 1.0))));
  OverlapStatistics stats(first, second, "Overlap", 100.0);
  const MultivariateStatistics band = stats.BandStatistics(1);
  // Paired with itself, a variable has its own variance as covariance, hence correlation 1 and the
  // line y = 0 + 1x.
  EXPECT_DOUBLE_EQ(band.X().Variance(), band.Covariance());
  EXPECT_DOUBLE_EQ(1.0, band.Correlation());
  const PvlObject object = stats.toPvl();
  // Compared as text, so the intercept has to print as plain 0.0 with no rounding residue.
  EXPECT_EQ("0.0", object.findKeyword("LinearRegression1")[0]);
  EXPECT_EQ("1.0", object.findKeyword("LinearRegression1")[1]);
}
