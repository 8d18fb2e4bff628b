/*
 * Exercises chips from construction to copying: sizes and the tack pixel, the mapping between chip
 * and cube positions, loading from a cube, extraction into other chips, validity and statistics,
 * and writing. A chip's tack pixel is tied to a cube position, so a load test sets the
 * interpolator and the tack first and then calls Load, which fills the values. Expected values
 * come from two simple number patterns, a plane over cube pixels and a running count over chip
 * pixels, so a wrong value tells which pixel was read instead. Tests that need a cube share a
 * fixture that writes and opens one; the others build their chips in memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <geos/geom/MultiPolygon.h>

#include "Affine.h"
#include "Chip.h"
#include "ChipCubes.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "Geometries.h"
#include "IException.h"
#include "Interpolator.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The value of a cube pixel: a plane, so interpolation at whole pixels is exact.
  double plane(int sample, int line) {
    return sample + 100.0 * line;
  }

  // Gives each test its own 20 x 20 cube in a temporary folder, opened read-only, so nothing a
  // test does carries over to the next.
  class ChipTest : public ::testing::Test {
    protected:
      void SetUp() override {
        m_path = writeCube(m_folder.filePath("plane.cub"), 20, 20, plane);
        m_cube.open(m_path, "r");
      }

      // Members are destroyed in reverse order, so the open cube goes before the folder that holds
      // its file. Keep the folder declared first.
      TemporaryFolder m_folder;
      QString m_path;
      Cube m_cube;
  };

  //! A chip whose values count up from 1 along its lines.
  Chip countingChip(int samples, int lines) {
    Chip chip(samples, lines);
    for (int l = 1; l <= lines; l++) {
      for (int s = 1; s <= samples; s++) {
        // The value is (l - 1) * samples + s, so in a 5 x 5 chip pixel (2, 2) holds 7 and (5, 5)
        // holds 25.
        chip.SetValue(s, l, (l - 1) * samples + s);
      }
    }
    return chip;
  }
}

TEST(ChipShape, TackPixelIsTheCentreByIntegerDivision) {
  struct Case {
    int samples, lines, tackSample, tackLine;
  };
  // The tack is (size - 1) / 2 + 1 in whole numbers: 3 gives 2, 4 gives 3 / 2 + 1 = 2, and 5 gives
  // 3. An even chip therefore has one more pixel after its tack than before it.
  for (const Case &c : {Case{3, 3, 2, 2}, Case{4, 4, 2, 2}, Case{5, 3, 3, 2}, Case{1, 2, 1, 1}}) {
    Chip chip(c.samples, c.lines);
    EXPECT_EQ(chip.TackSample(), c.tackSample) << c.samples;
    EXPECT_EQ(chip.TackLine(), c.tackLine) << c.lines;
    EXPECT_EQ(chip.GetValue(c.samples, c.lines), 0.0);
  }
  Chip standard;
  EXPECT_EQ(standard.Samples(), 3);
  EXPECT_EQ(standard.Lines(), 3);
  EXPECT_EQ(standard.GetReadInterpolator(), Interpolator::CubicConvolutionKernel);
  EXPECT_EQ(standard.GetValidMinimum(), ValidMinimum);
  EXPECT_EQ(standard.GetValidMaximum(), 1.7976931348623157e308);
  EXPECT_TRUE(standard.CubeFileName().isEmpty());
  EXPECT_EQ(standard.GetClipPolygon(), nullptr);
  // Before it is tacked, the tack pixel stands at cube position (0, 0).
  EXPECT_EQ(standard.ChipSample(), 2.0);
  EXPECT_EQ(standard.CubeSample(), 0.0);
  standard.SetChipPosition(2, 2);
  EXPECT_EQ(standard.CubeSample(), 0.0);
  EXPECT_EQ(standard.CubeLine(), 0.0);
}

TEST(ChipShape, SizesAndRangesAreRefusedWithTheirMessages) {
  expectError([] { Chip chip(0, 3); }, IException::UserError,
              "Unable to set chip size to [0, 3]. Samples and lines must be greater than zero.");
  Chip chip(5, 5);
  expectError([&] { chip.SetSize(4, -1); }, IException::UserError,
              "Unable to set chip size to [4, -1]. Samples and lines must be greater than zero.");
  // The refused size must leave the chip as it was, and likewise the refused range below, where
  // equal ends already count as an error.
  EXPECT_EQ(chip.Samples(), 5);
  expectError([&] { chip.SetValidRange(5, 5); }, IException::ProgrammerError,
              "Unable to set valid chip range to [5.0, 5.0]. First parameter must be smaller "
              "than the second.");
  EXPECT_EQ(chip.GetValidMinimum(), ValidMinimum);
}

TEST(ChipShape, SetSizeResetsValuesTransformAndTackButNotTheCubeTack) {
  Chip chip(5, 5);
  chip.TackCube(10.0, 20.0);
  chip.SetAllValues(7.0);
  chip.SetSize(4, 6);
  EXPECT_EQ(chip.GetValue(4, 6), 0.0);
  EXPECT_EQ(chip.TackSample(), 2);
  EXPECT_EQ(chip.TackLine(), 3);
  EXPECT_EQ(chip.CubeTackSample(), 10.0);
  chip.SetChipPosition(3, 3);
  // Sample 3 is one to the right of the new tack sample 2, which gives 1.0 and not 11.0. The cube
  // tack is still remembered as 10.0, but the positions ignore it until the chip is tacked again.
  EXPECT_EQ(chip.CubeSample(), 1.0);  // the identity again
  EXPECT_EQ(chip.CubeLine(), 0.0);
}

TEST(ChipPositions, ChipAndCubePositionsFollowTheTransformBothWays) {
  Chip chip(5, 5);
  chip.TackCube(10.5, 20.0);
  chip.SetChipPosition(1, 1);
  // The tack of a 5 x 5 chip is (3, 3), so chip (1, 1) lies two pixels before it: 10.5 - 2 = 8.5
  // and 20 - 2 = 18. Going back, 12.0 - 10.5 + 3 = 4.5.
  EXPECT_DOUBLE_EQ(chip.CubeSample(), 8.5);
  EXPECT_DOUBLE_EQ(chip.CubeLine(), 18.0);
  chip.SetCubePosition(12.0, 21.5);
  EXPECT_DOUBLE_EQ(chip.ChipSample(), 4.5);
  EXPECT_DOUBLE_EQ(chip.ChipLine(), 4.5);
}

TEST(ChipPositions, InsideTheChipUsesHalfTheSizeAroundTheCubeTack) {
  Chip even(4, 4);
  even.TackCube(10.0, 10.0);
  // A size of 4 reaches one pixel to either side of the tack, so 9.0 and 11.0 are inside while 8.9
  // and 11.1 are not. A size of 5 reaches two pixels, with 12.0 itself still inside.
  EXPECT_TRUE(even.IsInsideChip(9.0, 11.0));
  EXPECT_FALSE(even.IsInsideChip(8.9, 10.0));
  EXPECT_FALSE(even.IsInsideChip(10.0, 11.1));
  Chip odd(5, 3);
  odd.TackCube(10.0, 10.0);
  EXPECT_TRUE(odd.IsInsideChip(12.0, 9.0));
  EXPECT_FALSE(odd.IsInsideChip(12.0, 8.5));
}

TEST_F(ChipTest, PlainLoadReadsTheCubeAroundTheTackWithEveryInterpolator) {
  for (Interpolator::interpType type :
       {Interpolator::NearestNeighborKernel, Interpolator::BiLinearKernel,
        Interpolator::CubicConvolutionKernel}) {
    Chip chip(5, 3);
    chip.SetReadInterpolator(type);
    chip.TackCube(10.0, 12.0);
    chip.Load(m_cube);
    for (int l = 1; l <= 3; l++) {
      for (int s = 1; s <= 5; s++) {
        // The tack of this chip is (3, 2), so chip (1, 1) reads cube pixel (8, 11), which is 1108.
        // The positions are whole pixels, which is why all three kernels must agree.
        EXPECT_DOUBLE_EQ(chip.GetValue(s, l), plane(10 + s - 3, 12 + l - 2)) << type;
      }
    }
    EXPECT_EQ(chip.CubeFileName(), m_cube.fileName());
    // The current position is the last pixel read.
    EXPECT_EQ(chip.ChipSample(), 5.0);
    EXPECT_EQ(chip.ChipLine(), 3.0);
    // Load moves the chip's current position as it reads, so a caller who needs a certain position
    // has to set it after loading.
    EXPECT_EQ(chip.CubeSample(), 12.0);
  }
}

TEST_F(ChipTest, PositionsUpToHalfAPixelOutsideAreReadAndBeyondAreNull) {
  struct Case {
    double sample, line;
    bool read;
  };
  // Pixel centres lie at whole numbers, so the 20 pixels cover 0.5 to 20.5. Hence 0.5 and 20.49
  // are read, 0.49 and 20.51 are not.
  for (const Case &c : {Case{0.5, 5.0, true}, Case{0.49, 5.0, false}, Case{20.49, 5.0, true},
                        Case{20.51, 5.0, false}, Case{5.0, 0.5, true}, Case{5.0, 20.6, false}}) {
    // The only pixel of a 1 x 1 chip is its tack, so the chip reads exactly the cube position it
    // is tacked to.
    Chip chip(1, 1);
    chip.SetReadInterpolator(Interpolator::NearestNeighborKernel);
    chip.TackCube(c.sample, c.line);
    chip.Load(m_cube);
    EXPECT_EQ(chip.GetValue(1, 1) != Null, c.read) << c.sample << ", " << c.line;
  }
}

TEST_F(ChipTest, ScaleTwoAndRotationNinetyTurnTheCubeAtHalfResolution) {
  Chip chip(5, 5);
  chip.SetReadInterpolator(Interpolator::NearestNeighborKernel);
  chip.TackCube(10.0, 10.0);
  chip.Load(m_cube, 90.0, 2.0);
  for (int l = 1; l <= 5; l++) {
    for (int s = 1; s <= 5; s++) {
      // A step along the chip's samples moves two cube lines down, and a step along its lines
      // moves two cube samples to the left. Chip (5, 3) reads cube (10, 14) and chip (3, 5) reads
      // cube (6, 10). The whole chip stays between 6 and 14, inside the cube.
      const int cubeSample = 10 - 2 * (l - 3);
      const int cubeLine = 10 + 2 * (s - 3);
      EXPECT_DOUBLE_EQ(chip.GetValue(s, l), plane(cubeSample, cubeLine)) << s << ", " << l;
    }
  }
}

TEST_F(ChipTest, LoadThroughATransformKeepsTheCubeTackAndMayDropTheClipPolygon) {
  Chip chip(3, 3);
  chip.SetReadInterpolator(Interpolator::BiLinearKernel);
  chip.TackCube(4.0, 4.0);
  // The polygon covers the whole cube, so it masks nothing here; the test is only about whether
  // the chip still has it after each load.
  chip.SetClipPolygon(*read<geos::geom::MultiPolygon>(
      "MULTIPOLYGON(((0 0, 30 0, 30 30, 0 30, 0 0)))"));
  Affine transform;
  transform.Translate(12.5, 7.0);
  // The transform alone decides where the chip reads: its tack lands at (12.5, 7), midway between
  // 712 and 713, although the cube tack stays at 4.0. The last argument says whether the clip
  // polygon is kept.
  chip.Load(m_cube, transform, true);
  EXPECT_EQ(chip.CubeTackSample(), 4.0);
  EXPECT_NE(chip.GetClipPolygon(), nullptr);
  EXPECT_DOUBLE_EQ(chip.GetValue(2, 2), 12.5 + 700.0);
  EXPECT_DOUBLE_EQ(chip.GetValue(1, 1), 11.5 + 600.0);
  chip.Load(m_cube, transform, false);
  EXPECT_EQ(chip.GetClipPolygon(), nullptr);
}

TEST_F(ChipTest, ThePolygonBoundaryIsOutsideTheClip) {
  Chip chip(9, 1);
  chip.SetReadInterpolator(Interpolator::NearestNeighborKernel);
  chip.TackCube(6.0, 5.0);
  chip.SetClipPolygon(*read<geos::geom::MultiPolygon>(
      "MULTIPOLYGON(((4 2, 8 2, 8 8, 4 8, 4 2)))"));
  chip.Load(m_cube);
  // Chip samples 1 to 9 lie at cube samples 2 to 10; 4 and 8 are on the edge.
  for (int s = 1; s <= 9; s++) {
    const int cubeSample = s + 1;
    // Only cube samples 5, 6 and 7 are strictly inside, so chip samples 4 to 6 get values (505 to
    // 507) and the rest become Null.
    const bool inside = cubeSample > 4 && cubeSample < 8;
    EXPECT_EQ(chip.GetValue(s, 1), inside ? plane(cubeSample, 5) : Null) << cubeSample;
  }
}

TEST_F(ChipTest, AnUnknownInterpolatorIsRefused) {
  Chip chip(3, 3);
  // The setter accepts the value without complaint; the refusal comes when Load has to use it.
  chip.SetReadInterpolator(Interpolator::interpType(3));
  chip.TackCube(5.0, 5.0);
  expectError([&] { chip.Load(m_cube); }, IException::ProgrammerError, "Invalid interpolator");
}

TEST(ChipExtract, ASubChipShowsThePixelAtItsTackAndNullOutside) {
  Chip chip = countingChip(5, 5);
  chip.TackCube(50.0, 60.0);
  // The tack (2, 2) of the new chip shows source pixel (1, 1), so its first line and first sample
  // would need source index 0 and are Null. Its pixel (3, 3) shows source (2, 2), which is 7.
  Chip sub = chip.Extract(3, 3, 1, 1);
  EXPECT_EQ(sub.Samples(), 3);
  for (int i = 1; i <= 3; i++) {
    EXPECT_EQ(sub.GetValue(i, 1), Null);
    EXPECT_EQ(sub.GetValue(1, i), Null);
  }
  EXPECT_EQ(sub.GetValue(2, 2), 1.0);
  EXPECT_EQ(sub.GetValue(3, 3), 7.0);

  // Every copied pixel keeps the cube position it had.
  chip.SetChipPosition(1, 1);
  sub.SetChipPosition(2, 2);
  EXPECT_DOUBLE_EQ(sub.CubeSample(), chip.CubeSample());
  EXPECT_DOUBLE_EQ(sub.CubeLine(), chip.CubeLine());

  // One side that is too large is enough for the refusal, even though the three lines would fit.
  expectError([&] { chip.Extract(6, 3, 1, 1); }, IException::ProgrammerError,
              "Cannot extract sub-chip of size [6, 3] from chip of size [5, 5]");
}

TEST(ChipExtract, IntoAnExistingChipKeepsItsSizeAndTakesTheValidRange) {
  Chip chip = countingChip(5, 5);
  chip.SetValidRange(2.0, 20.0);
  Chip target(2, 2);
  target.TackCube(1.0, 1.0);
  chip.Extract(5, 5, target);
  EXPECT_EQ(target.Samples(), 2);
  EXPECT_EQ(target.GetValue(1, 1), 25.0);
  EXPECT_EQ(target.GetValue(2, 1), Null);
  EXPECT_EQ(target.GetValidMinimum(), 2.0);
  EXPECT_EQ(target.GetValidMaximum(), 20.0);
  // Source pixel (5, 5) lies at cube sample 2.0 in the untacked source, so 1.0 shows that this
  // form of Extract leaves the target's own cube tack alone.
  EXPECT_EQ(target.CubeTackSample(), 1.0);
}

TEST(ChipExtract, ThroughATransformResamplesBilinearlyAndKeepsCubePositions) {
  Chip chip = countingChip(6, 6);
  // The nearest pixel would give 21 or 22 below, while the expected value is their mean of 21.5,
  // so Extract does not use the read interpolator.
  chip.SetReadInterpolator(Interpolator::NearestNeighborKernel);
  Affine rotated;
  rotated.Rotate(30.0);
  rotated.Translate(40.0, 50.0);
  chip.SetTransform(rotated);

  Chip target(3, 3);
  Affine shift;
  shift.Translate(0.5, 1.0);
  chip.Extract(target, shift);
  // Target (2, 2) reads this chip at (tack + 0.5, tack + 1) = (3.5, 4).
  EXPECT_DOUBLE_EQ(target.GetValue(2, 2), (chip.GetValue(3, 4) + chip.GetValue(4, 4)) / 2);
  EXPECT_EQ(target.ChipSample(), target.TackSample());
  EXPECT_EQ(target.CubeSample(), target.CubeTackSample());

  for (int l = 1; l <= 3; l++) {
    for (int s = 1; s <= 3; s++) {
      target.SetChipPosition(s, l);
      chip.SetChipPosition(chip.TackSample() + s - 2 + 0.5, chip.TackLine() + l - 2 + 1.0);
      EXPECT_NEAR(target.CubeSample(), chip.CubeSample(), 1e-12);
      EXPECT_NEAR(target.CubeLine(), chip.CubeLine(), 1e-12);
    }
  }

  // Target (3, 2) at (7.6, 3) needs samples 7 and 8, past the chip's edge.
  Affine far;
  far.Translate(3.6, 0.0);
  chip.Extract(target, far);
  EXPECT_EQ(target.GetValue(3, 2), Null);
  // Target (1, 2) lies one sample before the tack, so it reads source sample 3 - 1 + 3.6 = 5.6:
  // 0.4 * 17 + 0.6 * 18 = 17.6.
  EXPECT_DOUBLE_EQ(target.GetValue(1, 2), 0.6 * chip.GetValue(6, 3) + 0.4 * chip.GetValue(5, 3));
}

TEST(ChipMeasures, ValidPercentCountsTheValuesInTheRange) {
  Chip chip = countingChip(4, 2);  // 1 to 8
  chip.SetValidRange(1.0, 4.0);
  // Both ends of the range count as valid, so 1 to 4 makes four of eight values, and a share equal
  // to the requested percentage passes. After the Null below, seven of eight are left, or 87.5
  // percent.
  EXPECT_TRUE(chip.IsValid(50.0));
  EXPECT_FALSE(chip.IsValid(50.1));
  EXPECT_FALSE(chip.IsValid(100.0));
  chip.SetValidRange(1.0, 8.0);
  EXPECT_TRUE(chip.IsValid(100.0));
  chip.SetValue(1, 1, Null);
  EXPECT_FALSE(chip.IsValid(100.0));
}

TEST(ChipMeasures, StatisticsHoldEveryValueOnce) {
  Chip chip = countingChip(5, 3);
  // The caller owns the returned statistics, hence the unique_ptr.
  std::unique_ptr<Statistics> all(chip.Statistics());
  EXPECT_EQ(all->ValidPixels(), 15);
  EXPECT_DOUBLE_EQ(all->Average(), 8.0);
  chip.SetValidRange(2.0, 14.0);
  std::unique_ptr<Statistics> ranged(chip.Statistics());
  EXPECT_EQ(ranged->TotalPixels(), 15);
  // The range 2 to 14 excludes the values 1 and 15, which still count in the total.
  EXPECT_EQ(ranged->ValidPixels(), 13);
}

TEST(ChipMeasures, WriteMakesASingleBandRealCube) {
  TemporaryFolder folder;
  Chip chip = countingChip(4, 3);
  chip.SetValue(2, 2, Null);
  chip.Write(folder.filePath("chip.cub"));
  Cube cube;
  cube.open(folder.filePath("chip.cub"), "r");
  EXPECT_EQ(cube.sampleCount(), 4);
  EXPECT_EQ(cube.lineCount(), 3);
  EXPECT_EQ(cube.bandCount(), 1);
  EXPECT_EQ(cube.pixelType(), Real);
  Chip back(4, 3);
  back.SetReadInterpolator(Interpolator::NearestNeighborKernel);
  // The tack of a 4 x 3 chip is (2, 2), so tacking it there makes chip and cube pixels coincide
  // and the values can be compared index by index.
  back.TackCube(2.0, 2.0);
  back.Load(cube);
  for (int l = 1; l <= 3; l++) {
    for (int s = 1; s <= 4; s++) {
      EXPECT_EQ(back.GetValue(s, l), chip.GetValue(s, l));
    }
  }
}

TEST(ChipCopy, CopiesAreDeepAndWhole) {
  Chip chip = countingChip(4, 4);
  chip.TackCube(9.0, 8.0);
  chip.SetValidRange(0.0, 10.0);
  chip.SetReadInterpolator(Interpolator::BiLinearKernel);
  chip.SetClipPolygon(*read<geos::geom::MultiPolygon>("MULTIPOLYGON(((0 0, 1 0, 1 1, 0 0)))"));
  Chip copy(chip);
  Chip assigned;
  assigned = chip;
  // The source is changed after both copies were made, so storage shared with either copy would
  // show up as 99 here or as the larger polygon's area of 12.5 instead of 0.5.
  chip.SetValue(1, 1, 99.0);
  chip.SetClipPolygon(*read<geos::geom::MultiPolygon>("MULTIPOLYGON(((0 0, 5 0, 5 5, 0 0)))"));
  for (Chip *other : {&copy, &assigned}) {
    EXPECT_EQ(other->GetValue(1, 1), 1.0);
    EXPECT_EQ(other->CubeTackSample(), 9.0);
    EXPECT_EQ(other->GetValidMaximum(), 10.0);
    EXPECT_EQ(other->GetReadInterpolator(), Interpolator::BiLinearKernel);
    ASSERT_NE(other->GetClipPolygon(), nullptr);
    EXPECT_DOUBLE_EQ(other->GetClipPolygon()->getArea(), 0.5);
    other->SetChipPosition(2, 2);
    EXPECT_EQ(other->CubeSample(), 9.0);
  }
}

TEST(ChipGeometryHelpers, MovePointsTakesAQuarterOfTheWidthAndAThirdOfTheHeight) {
  struct Case {
    int start[4];
    std::vector<int> moved;
  };
  // Steps are whole pixels: ends 1 and 14 move inward by 3 samples and 4 lines. No case moves by
  // less than one pixel, so the close ends 1 and 2 cross over to 2 and 1.
  for (const Case &c : {Case{{1, 1, 14, 14}, {4, 5, 11, 10}}, Case{{1, 1, 2, 2}, {2, 2, 1, 1}},
                        Case{{5, 5, 3, 3}, {6, 6, 2, 2}}, Case{{1, 1, 30, 7}, {8, 3, 23, 5}}}) {
    Chip chip;
    EXPECT_EQ(chip.MovePoints(c.start[0], c.start[1], c.start[2], c.start[3]), c.moved);
  }
}

TEST(ChipGeometryHelpers, PointsAreColinearWhenTheSmallestAngleIsBelowTheTolerance) {
  Chip chip;
  // The smallest angle of (0, 0), (1, 0), (2, 0.1) is 2.85 degrees.
  EXPECT_FALSE(chip.PointsColinear(0, 0, 1, 0, 2, 0.1, 2.0));
  EXPECT_TRUE(chip.PointsColinear(0, 0, 1, 0, 2, 0.1, 3.0));
  // This right triangle has angles of 90, 45 and 45 degrees, so the answer changes between
  // tolerances of 44 and 46.
  EXPECT_FALSE(chip.PointsColinear(0, 0, 10, 0, 0, 10, 44.0));
  EXPECT_TRUE(chip.PointsColinear(0, 0, 10, 0, 0, 10, 46.0));
  // Coincident points span nothing.
  EXPECT_TRUE(chip.PointsColinear(3, 3, 3, 3, 7, 1, 1.0));
}

TEST(ChipExtract, EveryPlacementOverAndPastTheEdgesCopiesPixelByPixel) {
  const Chip chip = countingChip(6, 5);
  for (int size : {1, 3, 4, 7}) {
    // The comparison counts as 1 or 0, which gives targets of 1 x 1, 3 x 2, 4 x 3 and 7 x 6. The
    // last is larger than the 6 x 5 source, which this form of Extract must accept.
    Chip target(size, size - (size > 1));
    // The ranges run until even the 7 x 6 target, with its tack at (4, 3), misses the source
    // altogether: at sample -4 its last column is at -1, at sample 11 its first is at 8.
    for (int line = -4; line <= 10; line++) {
      for (int samp = -4; samp <= 11; samp++) {
        chip.Extract(samp, line, target);
        const int tackSample = (target.Samples() - 1) / 2 + 1;
        const int tackLine = (target.Lines() - 1) / 2 + 1;
        for (int l = 1; l <= target.Lines(); l++) {
          for (int s = 1; s <= target.Samples(); s++) {
            const int from = samp + s - tackSample;
            const int fromLine = line + l - tackLine;
            const bool inside = from >= 1 && from <= 6 && fromLine >= 1 && fromLine <= 5;
            ASSERT_EQ(target.GetValue(s, l), inside ? chip.GetValue(from, fromLine) : Null)
                << size << " at " << samp << ", " << line << ": " << s << ", " << l;
          }
        }
      }
    }
  }
}

TEST_F(ChipTest, PositionsThatAreNotNumbersReadAsNull) {
  const double nan = std::nan("");
  Chip chip(5, 5);
  chip.TackCube(10.0, 10.0);
  // A rotation that is not a number spoils every position, the tack's included, because zero times
  // NaN is still NaN.
  chip.Load(m_cube, nan, 1.0);
  for (int l = 1; l <= 5; l++) {
    for (int s = 1; s <= 5; s++) EXPECT_EQ(chip.GetValue(s, l), Null);
  }
  // Resampled through a transform that is not a number, every value is Null
  // and the transform the chip would take is refused as the transform's own.
  Chip resampled(3, 3);
  Affine lost;
  lost.Translate(nan, 0.0);
  // The values are written before the transform is refused. A new chip holds zeros, so the Nulls
  // checked below prove that the resampling ran before the error.
  expectError([&] { countingChip(5, 5).Extract(resampled, lost); }, IException::UnclassifiedError,
              "Affine transform not invertible");
  for (int l = 1; l <= 3; l++) {
    for (int s = 1; s <= 3; s++) EXPECT_EQ(resampled.GetValue(s, l), Null);
  }
}
