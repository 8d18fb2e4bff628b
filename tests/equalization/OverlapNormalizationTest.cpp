/*
 * Feeds OverlapNormalization hand-made statistics whose right answer is known in advance, so no
 * cube or pixel is involved. A Statistics of a chosen average and deviation goes in twice over:
 * one for each image to the constructor, and two for each overlap to AddOverlap. HoldImage then
 * fixes an image as the reference and Solve derives the corrections, which the tests read back
 * through Gain, Offset and Evaluate. The refusals are tested along the same path: bad overlaps,
 * too few equations, indexes out of range, and corrections asked for before a solve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ErrorExpectations.h"
#include "IException.h"
#include "OverlapNormalization.h"
#include "SpecialPixel.h"
#include "Statistics.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! Two values of this average whose sample deviation is the given one.
  Statistics stats(double average, double deviation) {
    Statistics result;
    // Two values at average ± half have a sample variance of 2 × half² / (2 - 1), so half must be
    // deviation / √2. For a deviation of 10, half is 7.07, the squares add up to 50 + 50 = 100,
    // and the root is 10 again.
    const double half = deviation / std::sqrt(2.0);
    result.AddData(average - half);
    result.AddData(average + half);
    return result;
  }

  // The tests never delete the result: each pointer goes straight into the list an
  // OverlapNormalization is constructed from.
  Statistics *owned(double average, double deviation = 1.0) {
    return new Statistics(stats(average, deviation));
  }

  // A test that loops over these expects the same answer from each solver, except that SPARSE
  // needs a looser tolerance or heavy weights.
  const LeastSquares::SolveMethod Methods[] = {LeastSquares::SVD, LeastSquares::QRD,
                                               LeastSquares::SPARSE};

  /**
   * Three images of one scene seen with gains (1, 2, 0.5) and offsets
   * (0, 10, -5): the scene averages 100 with deviation 10 everywhere, so
   * each image's overlap sides are its own average and deviation.
   */
  struct ThreeImages {
    const double gains[3] = {1.0, 2.0, 0.5};
    const double offsets[3] = {0.0, 10.0, -5.0};

    // A gain scales both average and deviation, while an offset moves the average alone: the three
    // images average 100, 210 and 45, with deviations 10, 20 and 5.
    Statistics side(int image) const {
      return stats(gains[image] * 100.0 + offsets[image], gains[image] * 10.0);
    }

    std::unique_ptr<OverlapNormalization> normalization(double weight = 1.0) const {
      std::unique_ptr<OverlapNormalization> result(new OverlapNormalization(
          {new Statistics(side(0)), new Statistics(side(1)), new Statistics(side(2))}));
      // All three pairs overlap and agree with each other, so the system is overdetermined yet has
      // an exact solution. With the hold below there are four equations for three images.
      for (const auto &pair : {std::make_pair(0, 1), std::make_pair(0, 2), std::make_pair(1, 2)}) {
        result->AddOverlap(side(pair.first), pair.first, side(pair.second), pair.second, weight);
      }
      // Image 0 has gain 1 and offset 0, so holding it makes the scene itself the target the other
      // two are brought to.
      result->HoldImage(0);
      return result;
    }
  };
}

TEST(OverlapNormalizationTest, OneOverlapAndAHoldGiveTheOffsetAndGainOfTheOther) {
  for (LeastSquares::SolveMethod method : Methods) {
    SCOPED_TRACE(method);
    OverlapNormalization norm({owned(100.0), owned(110.0)});
    EXPECT_EQ(OverlapNormalization::OverlapAdded,
              norm.AddOverlap(stats(100.0, 10.0), 0, stats(110.0, 20.0), 1, 1.0));
    // One overlap and one hold make two equations for two images, just enough for Solve.
    norm.HoldImage(0);
    norm.Solve(OverlapNormalization::SolveGainsAndOffsets, method);

    // The sparse solve's weak pull toward 0 moves the answer a little.
    const double tolerance = method == LeastSquares::SPARSE ? 2e-2 : 1e-9;
    EXPECT_NEAR(0.0, norm.Offset(0), tolerance);
    // The offset is the difference of the averages, 100 - 110, and the gain below is the ratio of
    // the deviations, 10 / 20.
    EXPECT_NEAR(-10.0, norm.Offset(1), tolerance);
    EXPECT_NEAR(1.0, norm.Gain(0), tolerance);
    EXPECT_NEAR(0.5, norm.Gain(1), tolerance);
    if (method != LeastSquares::SPARSE) {
      // The gain stretches about the image's own average before the offset is added: 110 gives
      // (110 - 110) × 0.5 + 110 - 10 = 100, and 130 gives 20 × 0.5 + 100 = 110.
      EXPECT_NEAR(100.0, norm.Evaluate(110.0, 1), 1e-9);
      EXPECT_NEAR(110.0, norm.Evaluate(130.0, 1), 1e-9);
    }
    EXPECT_EQ(110.0, norm.Average(1));
  }
}

TEST(OverlapNormalizationTest, OverlapsAndHoldsMustAtLeastMatchTheImages) {
  OverlapNormalization norm({owned(100.0), owned(110.0)});
  expectError([&] { norm.Solve(); }, IException::UserError, "None of the input images overlap");
  norm.AddOverlap(stats(100.0, 10.0), 0, stats(110.0, 20.0), 1, 1.0);
  // The overlap is recorded now, but without a hold it is a single equation for two images.
  expectError([&] { norm.Solve(); }, IException::UserError,
              "Unable to normalize overlaps. The number of overlaps and holds must be greater "
              "than the number of input images");
}

TEST(OverlapNormalizationTest, EveryMethodSolvesAConsistentMosaicAlike) {
  const ThreeImages images;
  for (LeastSquares::SolveMethod method : Methods) {
    SCOPED_TRACE(method);
    // Heavy overlaps make the sparse solve's pull negligible.
    std::unique_ptr<OverlapNormalization> norm = images.normalization(1e6);
    norm->Solve(OverlapNormalization::SolveGainsAndOffsets, method);
    for (int i = 0; i < 3; i++) {
      // The gain undoes the one the image was seen with: 1, 0.5 and 2 for seen gains of 1, 2 and
      // 0.5.
      EXPECT_NEAR(1.0 / images.gains[i], norm->Gain(i), 1e-6) << i;
      // Corrected overlap averages agree with the held image's.
      EXPECT_NEAR(100.0, norm->Evaluate(images.side(i).Average(), i), 1e-5) << i;
    }
  }
}

TEST(OverlapNormalizationTest, EachSolutionTypeLeavesTheOtherParameterAlone) {
  const ThreeImages images;
  struct Case {
    OverlapNormalization::SolutionType type;
    bool gainsSolved;
    bool offsetsSolved;
    double gainOfSecond;
  };
  const Case cases[] = {
      {OverlapNormalization::SolveGains, true, false, 0.5},
      {OverlapNormalization::SolveOffsets, false, true, 1.0},
      {OverlapNormalization::SolveGainsAndOffsets, true, true, 0.5},
      // 100 / 210 from the averages.
      {OverlapNormalization::SolveGainsFromMeans, true, false, 100.0 / 210.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    std::unique_ptr<OverlapNormalization> norm = images.normalization();
    // QRD has no pull toward 0, so unit weights are enough for the 1e-9 tolerances below.
    norm->Solve(c.type, LeastSquares::QRD);
    for (int i = 0; i < 3; i++) {
      if (!c.gainsSolved) {
        // Compared exactly: a parameter that is not solved for must keep its identity value, not
        // merely come close to it.
        EXPECT_EQ(1.0, norm->Gain(i));
      }
      if (!c.offsetsSolved) {
        EXPECT_EQ(0.0, norm->Offset(i));
      }
    }
    EXPECT_NEAR(c.gainOfSecond, norm->Gain(1), 1e-9);
    if (c.offsetsSolved) {
      // 100 - 210, the held image's average less the second's, whether or not gains are solved
      // too.
      EXPECT_NEAR(-110.0, norm->Offset(1), 1e-9);
    }
  }
}

TEST(OverlapNormalizationTest, OverlapsWithoutValidValuesOrWithAZeroMeanAreNotRecorded) {
  OverlapNormalization norm({owned(100.0), owned(110.0)});
  const Statistics empty;
  // The weight is tested only after the valid values.
  EXPECT_EQ(OverlapNormalization::OverlapWithoutValidPixels,
            norm.AddOverlap(empty, 0, stats(110.0, 2.0), 1, 0.0));
  EXPECT_EQ(OverlapNormalization::OverlapWithoutValidPixels,
            norm.AddOverlap(stats(110.0, 2.0), 0, empty, 1, 1.0));
  expectError([&] { norm.AddOverlap(stats(100.0, 2.0), 0, stats(110.0, 2.0), 1, 0.0); },
              IException::ProgrammerError, "All weights must be positive real numbers.");
  EXPECT_EQ(OverlapNormalization::OverlapWithZeroMean,
            norm.AddOverlap(stats(0.0, 2.0), 0, stats(110.0, 2.0), 1, 1.0));
  // Two holds for two images would satisfy the count of equations, so the error below shows that
  // none of the calls above left an overlap behind.
  norm.HoldImage(0);
  norm.HoldImage(1);
  expectError([&] { norm.Solve(); }, IException::UserError, "None of the input images overlap");

  // Both 2 and 5 lie outside a list of two images. The message gives the place of the first bad
  // argument, 1, not the value passed.
  expectError([&] { norm.AddOverlap(stats(1.0, 1.0), 2, stats(1.0, 1.0), 5, 1.0); },
              IException::ProgrammerError, "The index 1 is outside the bounds of the list.");
  expectError([&] { norm.AddOverlap(stats(1.0, 1.0), 1, stats(1.0, 1.0), 2, 1.0); },
              IException::ProgrammerError, "The index 2 is outside the bounds of the list.");
}

TEST(OverlapNormalizationTest, CorrectionsAreIdentityUntilSolvedAndSpecialPixelsPass) {
  OverlapNormalization norm({owned(100.0), owned(110.0)});
  EXPECT_EQ(1.0, norm.Gain(1));
  EXPECT_EQ(0.0, norm.Offset(1));
  // Null is refused as well: the check for a solution comes before special pixels are passed
  // through.
  for (double dn : {Null, 5.0}) {
    expectError([&] { norm.Evaluate(dn, 0); }, IException::ProgrammerError,
                "The least squares equation has not been successfully solved yet.");
  }
  norm.AddOverlap(stats(100.0, 10.0), 0, stats(110.0, 20.0), 1, 1.0);
  norm.HoldImage(0);
  norm.Solve();
  for (double special : {Null, Lrs, Lis, His, Hrs}) {
    EXPECT_EQ(special, norm.Evaluate(special, 1));
  }
  const char *outOfBounds = "The index was out of bounds for the list of statistics.";
  expectError([&] { norm.Gain(2); }, IException::ProgrammerError, outOfBounds);
  expectError([&] { norm.Offset(2); }, IException::ProgrammerError, outOfBounds);
  expectError([&] { norm.Average(2); }, IException::ProgrammerError, outOfBounds);
  expectError([&] { norm.HoldImage(2); }, IException::ProgrammerError, outOfBounds);

  // A later overlap makes the solution stale again.
  norm.AddOverlap(stats(100.0, 10.0), 0, stats(110.0, 20.0), 1, 1.0);
  expectError([&] { norm.Evaluate(5.0, 0); }, IException::ProgrammerError,
              "The least squares equation has not been successfully solved yet.");
}

// An overlap whose first side has no contrast, or whose ratio is no
// positive number, forces its two gains equal.
TEST(OverlapNormalizationTest, OverlapsWithoutUsableRatiosTieTheirGains) {
  struct Case {
    OverlapNormalization::SolutionType type;
    Statistics first;
    Statistics second;
  };
  // Two equal values give a deviation of 0 with a usable average, so AddOverlap still records the
  // overlap and the missing contrast matters only in the solve.
  Statistics flat;
  flat.AddData(100.0);
  flat.AddData(100.0);
  const Case cases[] = {
      {OverlapNormalization::SolveGains, flat, stats(110.0, 20.0)},
      {OverlapNormalization::SolveGainsFromMeans, stats(-100.0, 5.0), stats(110.0, 20.0)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    OverlapNormalization norm({owned(100.0), owned(110.0), owned(120.0)});
    norm.AddOverlap(c.first, 0, c.second, 1, 1.0);
    // This overlap has a usable ratio, so the third gain shows the tie being passed on: gain 0 is
    // held at 1, gain 1 is tied to it, and gain 2 becomes 1 × 20 / 40 = 0.5, or 110 / 120 from the
    // means.
    norm.AddOverlap(stats(110.0, 20.0), 1, stats(120.0, 40.0), 2, 1.0);
    norm.HoldImage(0);
    norm.Solve(c.type, LeastSquares::QRD);
    EXPECT_NEAR(1.0, norm.Gain(1), 1e-9);
    const double expected = c.type == OverlapNormalization::SolveGains ? 0.5 : 110.0 / 120.0;
    EXPECT_NEAR(expected, norm.Gain(2), 1e-9);
  }
}

// The sparse solve names an image that no row uses and solves nothing; the
// normalization reports it instead of reading coefficients never set.
TEST(OverlapNormalizationTest, ASparseSolveRefusesAnImageWithoutOverlapOrHold) {
  // Image 3 appears in no overlap, but three overlaps and one hold still match the four images.
  // The count check passes and the solver itself has to notice the gap.
  OverlapNormalization norm({owned(100.0), owned(110.0), owned(120.0), owned(130.0)});
  norm.AddOverlap(stats(100.0, 10.0), 0, stats(110.0, 20.0), 1, 1.0);
  norm.AddOverlap(stats(100.0, 10.0), 0, stats(120.0, 20.0), 2, 1.0);
  norm.AddOverlap(stats(110.0, 10.0), 1, stats(120.0, 20.0), 2, 1.0);
  norm.HoldImage(0);
  expectError([&] { norm.Solve(OverlapNormalization::SolveOffsets, LeastSquares::SPARSE); },
              IException::UnclassifiedError,
              "Unable to normalize overlaps. The image at index [3] has no overlap or hold");
  // A failed solve must leave the object unsolved, even for image 0, which is held.
  expectError([&] { norm.Evaluate(5.0, 0); }, IException::ProgrammerError,
              "The least squares equation has not been successfully solved yet.");
}
