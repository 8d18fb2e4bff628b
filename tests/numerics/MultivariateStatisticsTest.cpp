/*
 * Feeds pairs of values to MultivariateStatistics and checks the sums, counts, covariance,
 * correlation and regression line that come out. A pair with a special value on either side goes
 * no further than the invalid count, so the X and Y statistics see complete pairs only. Removal
 * works on the same running state as adding, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include "MultivariateStatistics.h"
#include "ErrorExpectations.h"
#include "SpecialPixel.h"

using namespace Tavi;
using Tavi::Testing::expectError;

TEST(MultivariateStatistics, PerfectLineHasCorrelationOne) {
  MultivariateStatistics m;
  const double x[] = {1, 2, 3};
  const double y[] = {2, 4, 6};
  m.AddData(x, y, 3);
  // The deviations from the means are -1, 0, 1 and -2, 0, 2; their products sum to 4, and dividing
  // by n - 1 = 2 gives 2.
  EXPECT_DOUBLE_EQ(m.Covariance(), 2.0);
  EXPECT_DOUBLE_EQ(m.Correlation(), 1.0);
  double a, b;
  m.LinearRegression(a, b);
  EXPECT_DOUBLE_EQ(a, 0.0);
  EXPECT_DOUBLE_EQ(b, 2.0);
  EXPECT_EQ(m.SumXY(), 28.0);
}

TEST(MultivariateStatistics, ConstantYHasNoCorrelationButAFlatLine) {
  MultivariateStatistics m;
  const double x[] = {1, 2, 3};
  const double y[] = {5, 5, 5};
  m.AddData(x, y, 3);
  // A constant y has zero variance, which leaves the correlation undefined, and Null reports that.
  EXPECT_EQ(m.Correlation(), Null);
  EXPECT_DOUBLE_EQ(m.Covariance(), 0.0);
  double a, b;
  m.LinearRegression(a, b);
  EXPECT_DOUBLE_EQ(a, 5.0);
  EXPECT_DOUBLE_EQ(b, 0.0);
}

TEST(MultivariateStatistics, PairWithASpecialValueIsOnlyCounted) {
  MultivariateStatistics m;
  const double x[] = {1.0, Null, 3.0};
  const double y[] = {His, 2.0, 4.0};
  m.AddData(x, y, 3);
  EXPECT_EQ(m.TotalPixels(), 3);
  EXPECT_EQ(m.InvalidPixels(), 2);
  EXPECT_EQ(m.ValidPixels(), 1);
  EXPECT_EQ(m.X().TotalPixels(), 1);
  EXPECT_EQ(m.Y().Sum(), 4.0);
  // The Null in x belonged to a rejected pair, so it never reached X and is not counted there.
  EXPECT_EQ(m.X().NullPixels(), 0);
  EXPECT_EQ(m.Covariance(), Null);
  EXPECT_EQ(m.Correlation(), Null);
}

TEST(MultivariateStatistics, RepeatedPairEqualsAddingItCountTimes) {
  MultivariateStatistics repeated;
  repeated.AddData(2.0, 3.0, 4);
  EXPECT_EQ(repeated.SumXY(), 24.0);
  EXPECT_EQ(repeated.ValidPixels(), 4);
  EXPECT_EQ(repeated.X().ValidPixels(), 4);
  EXPECT_EQ(repeated.Y().Sum(), 12.0);

  repeated.AddData(Null, 3.0, 2);
  EXPECT_EQ(repeated.InvalidPixels(), 2);
  EXPECT_EQ(repeated.TotalPixels(), 6);
}

TEST(MultivariateStatistics, RegressionNeedsDistinctX) {
  MultivariateStatistics none;
  double a, b;
  const QString message = "Unable to compute linear regression in Multivariate Statistics";
  expectError([&] { none.LinearRegression(a, b); }, IException::ProgrammerError, message);

  MultivariateStatistics sameX;
  sameX.AddData(4.0, 1.0, 1);
  sameX.AddData(4.0, 9.0, 1);
  expectError([&] { sameX.LinearRegression(a, b); }, IException::ProgrammerError, message);
}

TEST(MultivariateStatistics, RemovingPairsAndOverRemoval) {
  MultivariateStatistics m;
  const double x[] = {1, 2, 3, Null};
  const double y[] = {2, 4, 7, 1};
  m.AddData(x, y, 4);
  // Takes out (3, 7) and (Null, 1), one valid and one invalid pair, which leaves 1*2 + 2*4 = 10
  // for SumXY.
  m.RemoveData(x + 2, y + 2, 2);
  EXPECT_EQ(m.ValidPixels(), 2);
  EXPECT_EQ(m.InvalidPixels(), 0);
  EXPECT_EQ(m.SumXY(), 10.0);
  EXPECT_DOUBLE_EQ(m.Correlation(), 1.0);
  expectError([&] { m.X().Minimum(); }, IException::ProgrammerError,
              "Minimum is invalid since you removed data");

  const double invalid[] = {Null, Null, Null};
  expectError([&] { m.RemoveData(invalid, invalid, 3); }, IException::ProgrammerError,
              "You are removing non-existant data in [MultivariateStatistics::RemoveData]");
  // The counts are lowered before the error is raised, 2 - 3 = -1, and stay that way until Reset()
  // clears them.
  EXPECT_EQ(m.TotalPixels(), -1);

  m.Reset();
  EXPECT_EQ(m.TotalPixels(), 0);
  EXPECT_EQ(m.X().Minimum(), Null);
}
