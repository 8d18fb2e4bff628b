/*
 * Checks the normal distribution in percent, forward and inverse, and the stretch that uses it to
 * reshape the values of a histogram. Forward results are held against the error function from the
 * standard library, and inverse results are sent back through that same reference. The stretch
 * tests fill a histogram first, since the mapping is made from its data on construction.
 */
#include <cfloat>
#include <cmath>

#include <gtest/gtest.h>

#include "GaussianDistribution.h"
#include "GaussianStretch.h"
#include "Histogram.h"
#include "ErrorExpectations.h"
#include "SpecialPixel.h"

using namespace Tavi;
using Tavi::Testing::expectError;

namespace {
  //! The true normal cumulative distribution in percent.
  double exactPercent(double z) {
    // Using erfc of the negated argument keeps small lower-tail values accurate, as nothing is
    // subtracted from 1. At z = 0 it gives 50 * 1 = 50.
    return 50.0 * std::erfc(-z / std::sqrt(2.0));
  }
}

TEST(GaussianDistribution, DensityAndCumulativeDistribution) {
  GaussianDistribution unit(0.0, 1.0);
  EXPECT_EQ(unit.CumulativeDistribution(0.0), 50.0);
  EXPECT_NEAR(unit.CumulativeDistribution(1.0), 84.1344746, 1e-7);
  EXPECT_NEAR(unit.CumulativeDistribution(-1.0), 15.8655254, 1e-7);
  // A step of 0.25 is exact in binary, so the loop reaches 5.0 without drift.
  for (double z = -5.0; z <= 5.0; z += 0.25) {
    EXPECT_NEAR(unit.CumulativeDistribution(z), exactPercent(z), 1e-9) << z;
  }

  GaussianDistribution shifted(10.0, 2.0);
  // The density is a plain number, not a percentage; at the mean it is 1 / (deviation * sqrt(2
  // pi)).
  EXPECT_DOUBLE_EQ(shifted.Probability(10.0), 1.0 / (2.0 * std::sqrt(2.0 * M_PI)));
  EXPECT_NEAR(shifted.CumulativeDistribution(12.0), 84.1344746, 1e-7);
}

TEST(GaussianDistribution, FarTailsEndAtZeroAndHundred) {
  GaussianDistribution unit(0.0, 1.0);
  // From 6.3 deviations outward the results must be exactly 0 and 100, infinity included.
  for (double z : {6.3, 7.5, 11.0, 12.0, 40.0, 1e10, double(INFINITY)}) {
    EXPECT_EQ(unit.CumulativeDistribution(z), 100.0) << z;
    EXPECT_EQ(unit.CumulativeDistribution(-z), 0.0) << z;
  }
  for (double z = -6.25; z <= 6.25; z += 0.25) {
    double value = unit.CumulativeDistribution(z);
    EXPECT_GE(value, 0.0) << z;
    EXPECT_LE(value, 100.0) << z;
    // Wider than the 1e-9 used up to five deviations: at 6.25 the true tail is about 2e-8 percent,
    // so a result already cut to 0 or 100 still passes.
    EXPECT_NEAR(value, exactPercent(z), 3e-8) << z;
  }
  // The inverse returns these two values for 0 and 100 percent, so the forward function has to
  // lead them back to the ends.
  EXPECT_EQ(unit.CumulativeDistribution(DBL_MIN), 0.0);
  EXPECT_EQ(unit.CumulativeDistribution(DBL_MAX), 100.0);
}

// A deviation of 0 leaves only the mean, where the standardised value is
// 0/0; a NaN argument gives the series nothing to converge on. Both once
// summed for ever.
TEST(GaussianDistribution, ZeroDeviationIsAStepAtTheMeanAndNaNStaysNaN) {
  GaussianDistribution point(5.0, 0.0);
  EXPECT_EQ(point.CumulativeDistribution(5.0), 50.0);
  EXPECT_EQ(point.CumulativeDistribution(4.0), 0.0);
  EXPECT_EQ(point.CumulativeDistribution(6.0), 100.0);
  // With no spread, each percentage strictly between the ends falls on the mean.
  for (double percent : {1.0, 30.0, 50.0, 70.0, 99.0}) {
    EXPECT_EQ(point.InverseCumulativeDistribution(percent), 5.0) << percent;
  }

  GaussianDistribution unit(0.0, 1.0);
  EXPECT_TRUE(std::isnan(unit.CumulativeDistribution(NAN)));
}

TEST(GaussianDistribution, InverseOverItsThreeRegions) {
  GaussianDistribution unit(0.0, 1.0);
  EXPECT_NEAR(unit.InverseCumulativeDistribution(50.0), 0.0, 1e-12);
  EXPECT_NEAR(unit.InverseCumulativeDistribution(84.1344746), 1.0, 1e-6);
  EXPECT_EQ(unit.InverseCumulativeDistribution(0.0), DBL_MIN);
  EXPECT_EQ(unit.InverseCumulativeDistribution(100.0), DBL_MAX);

  // The formula changes at 2.425 and 97.575, so the list has values on and just below both. The
  // tolerance is relative above one percent and absolute below it.
  for (double percent : {0.001, 0.1, 1.0, 2.4249999, 2.425, 10.0, 50.0, 90.0, 97.5749999, 97.575,
                         99.0, 99.999}) {
    double x = unit.InverseCumulativeDistribution(percent);
    EXPECT_NEAR(exactPercent(x), percent, 1e-6 * std::max(1.0, percent)) << percent;
  }
  // The formulas must meet at the seams: a step of 1e-9 percent may not make the result jump.
  for (double edge : {2.425, 97.575}) {
    double below = unit.InverseCumulativeDistribution(edge - 1e-9);
    double at = unit.InverseCumulativeDistribution(edge);
    EXPECT_NEAR(below, at, 1e-7) << edge;
  }

  GaussianDistribution shifted(10.0, 2.0);
  EXPECT_NEAR(shifted.InverseCumulativeDistribution(84.1344746), 12.0, 2e-6);

  // 0 and 100 themselves are accepted; only values beyond them are refused.
  for (double percent : {-0.5, 100.5}) {
    expectError([&] { unit.InverseCumulativeDistribution(percent); }, IException::ProgrammerError,
                "Argument percent outside of the range 0 to 100 in "
                "[GaussianDistribution::InverseCumulativeDistribution]");
  }
}

TEST(GaussianStretch, MapsPercentilesOntoNormalQuantilesKeepingTheDataRange) {
  Histogram h(0.0, 100.0, 101);
  for (int i = 0; i <= 100; i++) h.AddData(double(i));
  GaussianStretch stretch(h, 50.0, 10.0);
  // The normal quantiles of 0 and 100 percent have no finite value, so the ends of the data map to
  // themselves.
  EXPECT_EQ(stretch.Map(0.0), 0.0);
  EXPECT_EQ(stretch.Map(100.0), 100.0);
  // Just above the mean, as 51 of the 101 values are at most 50: 50.495 percent lies about 0.0124
  // deviations up, near 50.12.
  EXPECT_NEAR(stretch.Map(50.0), 50.1, 0.05);
  EXPECT_LT(stretch.Map(10.0), stretch.Map(20.0));
  // Special pixels pass through, while values outside the data become low or high saturation.
  EXPECT_EQ(stretch.Map(Null), Null);
  EXPECT_EQ(stretch.Map(-1.0), Lrs);
  EXPECT_EQ(stretch.Map(101.0), Hrs);
}

TEST(GaussianStretch, EqualValuesGiveTheIdentityPair) {
  Histogram h(0.0, 10.0, 11);
  // Minimum and maximum coincide at 4, so that is the one value that maps to a number; its
  // neighbours saturate.
  for (int i = 0; i < 5; i++) h.AddData(4.0);
  GaussianStretch stretch(h, 0.0, 1.0);
  EXPECT_EQ(stretch.Map(4.0), 4.0);
  EXPECT_EQ(stretch.Map(4.5), Hrs);
  EXPECT_EQ(stretch.Map(3.5), Lrs);
}

TEST(GaussianStretch, ZeroDeviationMapsTheInsideOntoTheMean) {
  Histogram h(0.0, 100.0, 101);
  for (int i = 0; i <= 100; i++) h.AddData(double(i));
  GaussianStretch stretch(h, 40.0, 0.0);
  EXPECT_EQ(stretch.Map(0.0), 0.0);
  EXPECT_EQ(stretch.Map(100.0), 100.0);
  // All inner quantiles collapse onto the mean of 40, yet the ends keep the data range.
  EXPECT_EQ(stretch.Map(30.0), 40.0);
  EXPECT_EQ(stretch.Map(70.0), 40.0);
}

TEST(GaussianStretch, EmptyHistogramLeavesValuesAlone) {
  // With no data there is nothing to map by, and values come back unchanged.
  Histogram h(0.0, 10.0, 11);
  GaussianStretch stretch(h, 0.0, 1.0);
  EXPECT_EQ(stretch.Map(3.25), 3.25);
}

TEST(GaussianStretch, HistogramWithRemovedDataFails) {
  Histogram h(0.0, 10.0, 11);
  const double values[] = {1.0, 2.0, 3.0};
  h.AddData(values, 3);
  // Removing data makes the histogram's minimum unavailable, and building the stretch needs it.
  h.RemoveData(values, 1);
  expectError([&] { GaussianStretch(h, 0.0, 1.0); }, IException::ProgrammerError,
              "Minimum is invalid since you removed data");
}
