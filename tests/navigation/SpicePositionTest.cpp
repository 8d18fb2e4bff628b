/*
 * Covers SpicePosition from its source of states to its tables. A position first asks the toolkit,
 * then can hold samples in a cache, thin them to Hermite knots, or fit a polynomial to them, and
 * each form can be written as a table and loaded again. The tests compare these forms with direct
 * toolkit queries, with the closed-form orbit behind the kernels, or with a straight track whose
 * values can be worked out by hand. They also pin down which steps are refused and what state a
 * refusal leaves behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ErrorExpectations.h"
#include "IException.h"
#include "IString.h"
#include "NavigationFixture.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpicePosition.h"

using namespace Tavi;
using Tavi::Testing::expectError;

namespace {
  const int Craft = NavigationKernels::Craft;
  const int Mars = NavigationKernels::Mars;

  //! A sample-form table of a track given as a function of time: position and velocity.
  Table trackTable(const std::vector<double> &times, const std::function<void(double, double[6])> &track,
                   bool withVelocity = true) {
    // The order matters: position, optional velocity, then time. That makes four or seven fields,
    // the two counts that LoadCache accepts for samples.
    QStringList fields = {"J2000X", "J2000Y", "J2000Z"};
    if (withVelocity) {
      fields << "J2000XV" << "J2000YV" << "J2000ZV";
    }
    fields << "ET";
    std::vector<std::vector<double>> records;
    for (double t : times) {
      double s[6];
      track(t, s);
      std::vector<double> record(s, s + (withVelocity ? 6 : 3));
      // Time goes last, which is why tests read it back with record.back().
      record.push_back(t);
      records.push_back(record);
    }
    return NavigationFixture::table("InstrumentPosition", fields, records);
  }

  // The last time is start + (count - 1) * step, so times(0, 1, 9) runs from 0 to 8.
  std::vector<double> times(double start, double step, int count) {
    std::vector<double> result;
    for (int i = 0; i < count; i++) {
      result.push_back(start + i * step);
    }
    return result;
  }

  //! A straight track: x = 1 + 2t, y = -3t, z = 5, with its velocity.
  void straight(double t, double s[6]) {
    s[0] = 1.0 + 2.0 * t;
    s[1] = -3.0 * t;
    s[2] = 5.0;
    s[3] = 2.0;
    s[4] = -3.0;
    s[5] = 0.0;
  }

  //! The names of the keywords the position added to the table's label (not those of the blob itself).
  std::vector<std::string> keywordNames(Table &table) {
    // These belong to the table's storage and would be there for any table, so they are filtered
    // out by name.
    const QStringList blobKeywords = {"Name", "StartByte", "Bytes", "Records", "ByteOrder"};
    std::vector<std::string> names;
    PvlObject &label = table.Label();
    for (int i = 0; i < label.keywords(); i++) {
      if (!blobKeywords.contains(label[i].name())) names.push_back(label[i].name().toStdString());
    }
    return names;
  }
}

class SpicePositionTest : public NavigationFixture {};

// ---- The toolkit source ------------------------------------------------------

TEST_F(SpicePositionTest, ToolkitQueriesUseTheCorrectionTheTimeBiasAndTheSwap) {
  // The bias shifts the time sent to the toolkit, while EphemerisTime goes on reporting the time
  // the caller gave: with a bias of 40, 1234.5 is asked at 1274.5.
  struct Case {
    const char *correction;
    double bias;
    bool swap;
  } cases[] = {{"LT+S", 0.0, false}, {"NONE", 0.0, false}, {"CN", 40.0, false}, {"LT+S", -12.5, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.correction) + (c.swap ? " swapped" : ""));
    SpicePosition position(Craft, Mars, c.swap);
    position.SetAberrationCorrection(c.correction);
    position.SetTimeBias(c.bias);
    const double et = 1234.5;
    position.SetEphemerisTime(et);
    double lightTime = 0.0;
    std::vector<double> state = c.swap ? toolkitState(Mars, et + c.bias, c.correction, Craft, &lightTime)
                                       : toolkitState(Craft, et + c.bias, c.correction, Mars, &lightTime);
    // A swapped query yields the vector from craft to Mars; negating all six values restores the
    // direction callers expect.
    if (c.swap) {
      for (double &value : state) value = -value;
      EXPECT_EQ(position.getTargetCode(), Mars);
      EXPECT_EQ(position.getObserverCode(), Craft);
    }
    EXPECT_EQ(position.Coordinate(), part(state, 0, 3));
    EXPECT_EQ(position.Velocity(), part(state, 3, 3));
    EXPECT_EQ(position.GetLightTime(), lightTime);
    EXPECT_EQ(position.EphemerisTime(), et);
    EXPECT_EQ(position.getAdjustedEphemerisTime(), et + c.bias);
  }

  // Against the orbit the kernel was written from.
  SpicePosition geometric(Craft, Mars);
  // The closed formula is plain geometry, so light time and aberration have to be switched off for
  // this comparison.
  geometric.SetAberrationCorrection("NONE");
  geometric.SetEphemerisTime(4321.0);
  std::vector<double> orbit = closedForm(NavigationKernels::craftAboutMars, 4321.0);
  expectNear(geometric.Coordinate(), part(orbit, 0, 3), 1e-6, "coordinate");
  expectNear(geometric.Velocity(), part(orbit, 3, 3), 1e-9, "velocity");
}

TEST_F(SpicePositionTest, TheSameTimeIsNotAskedAgain) {
  SpicePosition position(Craft, Mars);
  // The first query keeps its result together with its time, and that is what answers the repeat
  // once the pool is empty.
  const std::vector<double> first = position.SetEphemerisTime(100.0);
  kclear_c();  // without kernels any query would fail
  EXPECT_EQ(position.SetEphemerisTime(100.0), first);
  EXPECT_THROW(position.SetEphemerisTime(101.0), IException);
  reset_c();
}

TEST_F(SpicePositionTest, AberrationCorrectionsAreNormalisedOrRefused) {
  SpicePosition position(Craft, Mars);
  EXPECT_EQ(position.GetAberrationCorrection(), "LT+S");
  // Blanks are removed wherever they stand and letters made upper case before the value is
  // checked, so "l t + s" is accepted as LT+S.
  const struct {
    const char *given;
    const char *stored;
  } accepted[] = {{"l t + s", "LT+S"}, {"none", "NONE"}, {" XCN+S", "XCN+S"}, {"cn", "CN"}};
  for (const auto &c : accepted) {
    position.SetAberrationCorrection(c.given);
    EXPECT_EQ(position.GetAberrationCorrection(), c.stored) << c.given;
  }
  expectError([&] { position.SetAberrationCorrection("LT+X"); }, IException::ProgrammerError,
              "Invalid abberation correction [LT+X]");
  // The refused value changes nothing: the last accepted one, CN, stays.
  EXPECT_EQ(position.GetAberrationCorrection(), "CN");
}

TEST_F(SpicePositionTest, AFreshPositionHasNoVelocityAndItsCentreIsTimeZero) {
  SpicePosition position(Craft, Mars);
  expectError([&] { position.Velocity(); }, IException::ProgrammerError, "No velocity vector available");
  position.SetAberrationCorrection("NONE");  // light time would reach before the kernels' start
  // No range has been cached, so the centre falls at time zero. The call evaluates the position
  // there, and that is how the velocity comes to exist.
  position.GetCenterCoordinate();
  EXPECT_EQ(position.EphemerisTime(), 0.0);
  EXPECT_TRUE(position.HasVelocity());
}

// ---- Sample caches ------------------------------------------------------------

TEST_F(SpicePositionTest, LinearCacheInterpolatesInsideAndContinuesItsEndIntervals) {
  SpicePosition position(Craft, Mars);
  position.SetTimeBias(3.0);
  // Eleven samples over 100 seconds put one every 10 seconds, which gives the interval ends in the
  // cases below.
  position.LoadCache(1000.0, 1100.0, 11);
  ASSERT_EQ(position.GetSource(), SpicePosition::Memcache);

  // The samples were asked of the toolkit at the biased times, and are kept at the unbiased ones.
  auto sample = [&](double t) { return toolkitState(Craft, t + 3.0, "LT+S", Mars); };
  // Outside the range the nearest end interval is continued: at 1125 it is 1090 to 1100 with a
  // fraction of 3.5, and at 990 it is 1000 to 1010 with a fraction of -1.
  const struct {
    double t;
    double left;
    double right;
  } cases[] = {{1000.0, 1000.0, 1010.0}, {1004.0, 1000.0, 1010.0}, {1055.0, 1050.0, 1060.0},
               {1100.0, 1090.0, 1100.0}, {990.0, 1000.0, 1010.0},  {1125.0, 1090.0, 1100.0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.t);
    position.SetEphemerisTime(c.t);
    const std::vector<double> a = sample(c.left), b = sample(c.right);
    const double f = (c.t - c.left) / (c.right - c.left);
    // The velocity is interpolated between the cached velocities by the same fraction, not derived
    // from the slope of the positions.
    std::vector<double> expected(6);
    for (size_t i = 0; i < 6; i++) expected[i] = a[i] + (b[i] - a[i]) * f;
    expectNear(position.Coordinate(), part(expected, 0, 3), 1e-9, "coordinate");
    expectNear(position.Velocity(), part(expected, 3, 3), 1e-12, "velocity");
  }

  // One sample is the answer at every time.
  SpicePosition single(Craft, Mars);
  single.LoadCache(500.0);
  const std::vector<double> at500 = single.SetEphemerisTime(500.0);
  EXPECT_EQ(single.SetEphemerisTime(-7000.0), at500);
}

TEST_F(SpicePositionTest, ARepeatedCacheTimeGivesItsSampleAndNotNaN) {
  // Repeated times come from a cache of one instant in several samples, or a table that holds a time twice.
  const struct {
    std::vector<double> times;
    double t;
  } cases[] = {{{4.0, 4.0, 4.0}, 4.0}, {{4.0, 4.0, 4.0}, 9.0}, {{4.0, 4.0}, 1.0}, {{0.0, 4.0, 4.0}, 4.0}};
  // Equal neighbouring times make an interval of zero width, and dividing by it would give NaN.
  // The sample of the repeated time is expected instead, even away from it: at 9 or 1 the answer
  // is still the one for 4, x = 9 and y = -12.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.t);
    SpicePosition position(Craft, Mars);
    Table table = trackTable(c.times, straight);
    position.LoadCache(table);
    position.SetEphemerisTime(c.t);
    double expected[6];
    straight(c.times.back(), expected);
    expectNear(position.Coordinate(), std::vector<double>(expected, expected + 3), 1e-12, "coordinate");
    expectNear(position.Velocity(), std::vector<double>(expected + 3, expected + 6), 1e-12, "velocity");
  }
}

TEST_F(SpicePositionTest, LoadCacheRefusesWhatCannotBeACache) {
  SpicePosition position(Craft, Mars);
  // The first two refusals must leave the position without a cache, because the valid load that
  // follows would otherwise be refused as a second one.
  expectError([&] { position.LoadCache(10.0, 0.0, 5); }, IException::ProgrammerError,
              "Argument startTime must be less than or equal to endTime");
  // One sample can stand for a single instant but not for a range of 10 seconds.
  expectError([&] { position.LoadCache(0.0, 10.0, 1); }, IException::ProgrammerError,
              "Cache size must be more than 1 if startTime endTime differ");
  position.LoadCache(100.0, 110.0, 3);
  expectError([&] { position.LoadCache(100.0, 110.0, 3); }, IException::ProgrammerError,
              "A SpicePosition cache has already been created");
}

TEST_F(SpicePositionTest, HermiteCacheFollowsTheOrbitAndTheInterpolatorIsBuiltOnce) {
  SpicePosition position(Craft, Mars);
  position.SetAberrationCorrection("NONE");
  position.LoadCache(2000.0, 2600.0, 61);
  position.Memcache2HermiteCache(1e-4);
  ASSERT_EQ(position.GetSource(), SpicePosition::HermiteCache);
  Table knots = position.Cache("InstrumentPosition");
  // Thinning has to drop samples, yet it starts from the two ends and the middle, so no fewer than
  // three knots remain.
  EXPECT_LT(knots.Records(), 61);
  EXPECT_GE(knots.Records(), 3);

  // Inside the knots the spline stays within the tolerance of the track it was sampled from;
  // just past the ends the end cubics continue it.
  for (double t : {2000.0, 2013.0, 2299.5, 2455.0, 2600.0, 2590.0, 2610.0, 1990.0}) {
    SCOPED_TRACE(t);
    position.SetEphemerisTime(t);
    std::vector<double> orbit = closedForm(NavigationKernels::craftAboutMars, t);
    expectNear(position.Coordinate(), part(orbit, 0, 3), 1e-3, "coordinate");
    expectNear(position.Velocity(), part(orbit, 3, 3), 1e-5, "velocity");
  }
  // The base time is the middle of the cached range, (2000 + 2600) / 2, and the spline leaves time
  // unscaled.
  EXPECT_EQ(position.GetBaseTime(), 2300.0);
  EXPECT_EQ(position.GetTimeScale(), 1.0);
}

TEST_F(SpicePositionTest, HermiteDownSamplingSplitsFailingGapsAtTheirMiddleIndex) {
  // A straight track with one sample pushed off it: every gap around the
  // bump is split at its middle index until no gap has a sample the spline misses.
  auto bumped = [](double t, double s[6]) {
    straight(t, s);
    if (t == 6.0) s[0] += 1.0;
  };
  // Trace of the nine bumped samples: knots start at 0, 4 and 8. Sample 6 has x = 14 where the
  // spline gives 13, so that gap is split at 6. Between 9 at 4 and 14 at 6 the spline passes 11.5
  // at 5, where the sample is 11, so 5 is kept, and 7 likewise. The gap from 0 to 4 is straight
  // and needs nothing more.
  const struct {
    int samples;
    std::function<void(double, double[6])> track;
    std::vector<double> kept;
  } cases[] = {
      {9, straight, {0, 4, 8}},
      {9, bumped, {0, 4, 5, 6, 7, 8}},
      {3, bumped, {0, 1, 2}},
      {2, straight, {0, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.samples);
    SpicePosition position(Craft, Mars);
    Table table = trackTable(times(0.0, 1.0, c.samples), c.track);
    // Read in as plain samples first, the only form that can be thinned.
    position.LoadCache(table);
    position.Memcache2HermiteCache(0.01);
    Table knots = position.Cache("InstrumentPosition");
    std::vector<double> kept;
    for (const std::vector<double> &record : recordsOf(knots)) kept.push_back(record.back());
    EXPECT_EQ(kept, c.kept);
  }
}

TEST_F(SpicePositionTest, HermiteDownSamplingRefusesAToleranceThatNeverEnds) {
  // With zero or less no gap could ever be accepted. NaN needs care because every ordered
  // comparison with it is false, so a test for "zero or below" alone would let it through.
  for (double tolerance : {0.0, -1.0, std::nan("")}) {
    SpicePosition position(Craft, Mars);
    Table table = trackTable(times(0.0, 1.0, 9), straight);
    position.LoadCache(table);
    expectError([&] { position.Memcache2HermiteCache(tolerance); }, IException::ProgrammerError,
                "The tolerance [" + toString(tolerance) +
                    "] of a Hermite cache must be greater than zero kilometres");
    // The refusal comes before any conversion, so the samples remain usable.
    EXPECT_EQ(position.GetSource(), SpicePosition::Memcache);
  }
}

TEST_F(SpicePositionTest, HermiteNeedsVelocitiesAndAMemcache) {
  SpicePosition fresh(Craft, Mars);
  // A fresh position still has the toolkit as its source, so there are no samples to thin.
  expectError([&] { fresh.Memcache2HermiteCache(0.01); }, IException::ProgrammerError,
              "Source type is not Memcache, cannot convert.");
  SpicePosition positionsOnly(Craft, Mars);
  // Leaves out the velocities, which the spline needs as its slope at every knot.
  Table table = trackTable(times(0.0, 1.0, 5), straight, false);
  positionsOnly.LoadCache(table);
  EXPECT_FALSE(positionsOnly.HasVelocity());
  expectError([&] { positionsOnly.Memcache2HermiteCache(0.01); }, IException::IoError, "No velocities available.");
}

// ---- The position table ---------------------------------------------------------

TEST_F(SpicePositionTest, TablesHaveTheFieldsAndLabelOfTheirForm) {
  SpicePosition linear(Craft, Mars);
  linear.LoadCache(1000.0, 1100.0, 5);
  Table linearTable = linear.Cache("InstrumentPosition");
  EXPECT_EQ(fieldNames(linearTable), QStringList({"J2000X", "J2000Y", "J2000Z", "J2000XV", "J2000YV", "J2000ZV", "ET"}));
  EXPECT_EQ(linearTable.Records(), 5);
  EXPECT_EQ(keywordNames(linearTable),
            std::vector<std::string>({"CacheType", "SpkTableStartTime", "SpkTableEndTime", "SpkTableOriginalSize"}));
  EXPECT_EQ(QString(linearTable.Label()["CacheType"]), "Linear");
  // Times are written to the label with 14 digits, and the expected text is made the same way.
  EXPECT_EQ(QString(linearTable.Label()["SpkTableStartTime"]), toString(1000.0, 14));
  EXPECT_EQ(QString(linearTable.Label()["SpkTableOriginalSize"]), toString(5.0, 14));

  SpicePosition positionsOnly(Craft, Mars);
  Table withoutVelocity = trackTable(times(0.0, 1.0, 3), straight, false);
  positionsOnly.LoadCache(withoutVelocity);
  Table written = positionsOnly.Cache("SunPosition");
  EXPECT_EQ(fieldNames(written), QStringList({"J2000X", "J2000Y", "J2000Z", "ET"}));
  // A range never given (a table without it) is not written: only CacheType.
  EXPECT_EQ(keywordNames(written), std::vector<std::string>({"CacheType"}));

  SpicePosition fitted(Craft, Mars);
  // Eleven samples are enough for a real fit; very small caches would force the degree down.
  fitted.LoadCache(1000.0, 1100.0, 11);
  fitted.SetPolynomial();
  Table polynomial = fitted.Cache("InstrumentPosition");
  EXPECT_EQ(fieldNames(polynomial), QStringList({"J2000SVX", "J2000SVY", "J2000SVZ"}));
  // Three coefficients per axis for the default degree 2, and one more record for the time
  // scaling.
  ASSERT_EQ(polynomial.Records(), 4);
  EXPECT_EQ(QString(polynomial.Label()["CacheType"]), "PolyFunction");
  std::vector<double> x, y, z;
  fitted.GetPolynomial(x, y, z);
  std::vector<std::vector<double>> records = recordsOf(polynomial);
  for (size_t i = 0; i < 3; i++) {
    EXPECT_EQ(records[i], std::vector<double>({x[i], y[i], z[i]}));
  }
  // The closing record holds base time, time scale and degree: the middle of 1000 to 1100, half
  // its width, and 2. Without the first two the coefficients could not be evaluated.
  EXPECT_EQ(records[3], std::vector<double>({1050.0, 50.0, 2.0}));

  // Never loaded or fitted, so there is nothing a table could be made from.
  SpicePosition never(Craft, Mars);
  EXPECT_THROW(never.Cache("InstrumentPosition"), IException);
  expectError([&] { never.LineCache("InstrumentPosition"); }, IException::ProgrammerError,
              "Only cached positions can be returned as a line cache of positions and time");
}

TEST_F(SpicePositionTest, LabelKeywordsAreAppendedBesideOnesAlreadyThere) {
  SpicePosition position(Craft, Mars);
  position.LoadCache(1000.0, 1100.0, 5);
  Table table = position.Cache("InstrumentPosition");
  // Cache has already labelled the table, so this second call adds the same four keywords again
  // instead of replacing them.
  position.CacheLabel(table);
  EXPECT_EQ(keywordNames(table),
            std::vector<std::string>({"CacheType", "SpkTableStartTime", "SpkTableEndTime", "SpkTableOriginalSize",
                                  "CacheType", "SpkTableStartTime", "SpkTableEndTime", "SpkTableOriginalSize"}));
}

TEST_F(SpicePositionTest, EveryTableFormReadsBackToTheSameEvaluations) {
  // Samples, knots, a cubic fit and a single sample; the sources expected after reading back stand
  // below in the same order.
  std::function<void(SpicePosition &)> forms[] = {
      [](SpicePosition &p) { p.LoadCache(1000.0, 1600.0, 31); },
      [](SpicePosition &p) {
        p.LoadCache(1000.0, 1600.0, 31);
        p.Memcache2HermiteCache(0.001);
      },
      [](SpicePosition &p) {
        p.LoadCache(1000.0, 1600.0, 31);
        p.SetPolynomialDegree(3);
        p.SetPolynomial();
      },
      [](SpicePosition &p) { p.LoadCache(1300.0); },
  };
  const SpicePosition::Source sources[] = {SpicePosition::Memcache, SpicePosition::HermiteCache,
                                           SpicePosition::PolyFunction, SpicePosition::Memcache};
  for (size_t f = 0; f < 4; f++) {
    SCOPED_TRACE(f);
    SpicePosition original(Craft, Mars);
    forms[f](original);
    Table table = original.Cache("InstrumentPosition");
    SpicePosition restored(Craft, Mars);
    restored.LoadCache(table);
    EXPECT_EQ(restored.GetSource(), sources[f]);
    // The first and last times lie outside the range, where the restored object must extrapolate
    // from the same numbers.
    for (double t : {990.0, 1000.0, 1017.3, 1300.0, 1555.5, 1600.0, 1650.0}) {
      // Compared without tolerance: a table has to carry the full doubles, and the evaluation must
      // take the same path on both sides.
      EXPECT_EQ(restored.SetEphemerisTime(t), original.SetEphemerisTime(t)) << t;
      EXPECT_EQ(restored.Velocity(), original.Velocity()) << t;
    }
  }
}

TEST_F(SpicePositionTest, TablesThatDescribeNoCacheAreRefused) {
  SpicePosition position(Craft, Mars);
  // Five fields fit neither positions with time nor positions with velocities and time.
  Table fiveFields = table("InstrumentPosition", {"A", "B", "C", "D", "E"}, {{1, 2, 3, 4, 5}});
  expectError([&] { position.LoadCache(fiveFields); }, IException::ProgrammerError,
              "Expecting four or seven fields in the SpicePosition table");

  SpicePosition lowerCase(Craft, Mars);
  Table linear = trackTable(times(0.0, 1.0, 3), straight);
  // The value is compared with its letter case, so "linear" is not the "Linear" that Cache writes.
  linear.Label().addKeyword(PvlKeyword("CacheType", "linear", ""), PvlContainer::Append);
  expectError([&] { lowerCase.LoadCache(linear); }, IException::IoError,
              "Invalid value for CacheType keyword in the table InstrumentPosition");

  SpicePosition empty(Craft, Mars);
  // The fields are right here, and it is the lack of records that has to be refused.
  Table noRecords = table("InstrumentPosition", {"J2000X", "J2000Y", "J2000Z", "ET"}, {});
  EXPECT_THROW(empty.LoadCache(noRecords), IException);

  // Each polynomial record is read as three numbers; a damaged label with
  // fewer fields held nothing to read the third from.
  SpicePosition narrow(Craft, Mars);
  Table twoFields = table("InstrumentPosition", {"J2000SVX", "J2000SVY"}, {{1, 2}, {0, 1}});
  twoFields.Label().addKeyword(PvlKeyword("CacheType", "PolyFunction", ""), PvlContainer::Append);
  expectError([&] { narrow.LoadCache(twoFields); }, IException::IoError,
              "The table [InstrumentPosition] holds [2] fields in a record, fewer than the [3] a "
              "navigation cache of its form needs");
}

// ---- Polynomials and partials --------------------------------------------------------

TEST_F(SpicePositionTest, SmallCachesForceTheDegreeDown) {
  // One sample: a constant whose velocity is the cached one.
  SpicePosition one(Craft, Mars);
  // At t = 5 the straight track gives x = 1 + 2 * 5 = 11 and y = -3 * 5 = -15, the constants
  // expected below.
  Table single = trackTable({5.0}, straight);
  one.LoadCache(single);
  one.SetPolynomial();
  std::vector<double> x, y, z;
  one.GetPolynomial(x, y, z);
  EXPECT_EQ(one.GetPolynomialDegree(), 0);
  EXPECT_EQ(x, std::vector<double>({11.0}));
  EXPECT_EQ(y, std::vector<double>({-15.0}));
  // The derivative of a constant would be zero, so the velocity has to come from the cached sample
  // instead.
  EXPECT_EQ(one.Velocity(), std::vector<double>({2.0, -3.0, 0.0}));

  // Two samples: the line through them, whatever degree was asked for.
  SpicePosition two(Craft, Mars);
  Table pair = trackTable({2.0, 6.0}, straight);
  two.LoadCache(pair);
  // Two points determine no more than a line, so the request for degree 5 ends as degree 1.
  two.SetPolynomialDegree(5);
  two.SetPolynomial();
  two.GetPolynomial(x, y, z);
  EXPECT_EQ(two.GetPolynomialDegree(), 1);
  expectNear(x, {9.0, 4.0}, 1e-12, "x through (2, 5) and (6, 13) in time scaled about 4 by 2");
  // Base time 4 and scale 2 turn 10 into 3, so x = 9 + 4 * 3 = 21. The rate is 4 / 2 = 2, the
  // coefficient divided by the scale.
  two.SetEphemerisTime(10.0);
  expectNear(two.Coordinate(), {21.0, -30.0, 5.0}, 1e-12, "the line continued");
  expectNear(two.Velocity(), {2.0, -3.0, 0.0}, 1e-12, "its rate");
}

TEST_F(SpicePositionTest, DegreeChangesKeepTheTrackUpToTheKeptCoefficients) {
  SpicePosition position(Craft, Mars);
  position.LoadCache(1000.0, 1600.0, 31);
  position.SetPolynomial();
  const std::vector<double> before = position.SetEphemerisTime(1234.0);
  std::vector<double> x2, y2, z2, x, y, z;
  position.GetPolynomial(x2, y2, z2);

  // Raising the degree appends zero coefficients, so the track and the coordinate already held
  // stay the same.
  position.SetPolynomialDegree(3);
  position.GetPolynomial(x, y, z);
  EXPECT_EQ(x, std::vector<double>({x2[0], x2[1], x2[2], 0.0}));
  EXPECT_EQ(position.Coordinate(), before);

  // Lowering it cuts the higher coefficients off without a new fit, so the rest keep their values
  // although the track changes.
  position.SetPolynomialDegree(1);
  position.GetPolynomial(x, y, z);
  EXPECT_EQ(z, std::vector<double>({z2[0], z2[1]}));
  EXPECT_EQ(position.GetSource(), SpicePosition::PolyFunction);

  // Fitting again over a polynomial changes nothing.
  position.SetPolynomial();
  position.GetPolynomial(x, y, z);
  EXPECT_EQ(z, std::vector<double>({z2[0], z2[1]}));
}

TEST_F(SpicePositionTest, PartialsMatchFiniteDifferencesOfTheCoefficients) {
  SpicePosition position(Craft, Mars);
  position.LoadCache(1000.0, 1600.0, 31);
  position.SetPolynomialDegree(3);
  position.SetPolynomial();
  // The track is linear in its coefficients, so the difference quotient equals the partial up to
  // rounding and the step need not be tiny.
  const double et = 1480.0, step = 1e-3;
  for (int axis = 0; axis < 3; axis++) {
    for (int k = 0; k <= 3; k++) {
      SCOPED_TRACE(std::to_string(axis) + " " + std::to_string(k));
      std::vector<double> c[3];
      // Read again in each pass, so the change always starts from the coefficients now in force.
      position.GetPolynomial(c[0], c[1], c[2]);
      position.SetEphemerisTime(et);
      const std::vector<double> coordinatePartial =
          position.CoordinatePartial(static_cast<SpicePosition::PartialType>(axis), k);
      const std::vector<double> velocityPartial =
          position.VelocityPartial(static_cast<SpicePosition::PartialType>(axis), k);
      const std::vector<double> coordinate = position.Coordinate(), velocity = position.Velocity();
      c[axis][static_cast<size_t>(k)] += step;
      position.SetPolynomial(c[0], c[1], c[2]);
      // The same time as before, but it must be evaluated anew: setting a polynomial has to
      // discard the result kept for that time.
      position.SetEphemerisTime(et);
      for (size_t i = 0; i < 3; i++) {
        EXPECT_NEAR((position.Coordinate()[i] - coordinate[i]) / step, coordinatePartial[i], 1e-6);
        EXPECT_NEAR((position.Velocity()[i] - velocity[i]) / step, velocityPartial[i], 1e-9);
      }
      // Takes the step back, so that errors do not pile up over the twelve passes.
      c[axis][static_cast<size_t>(k)] -= step;
      position.SetPolynomial(c[0], c[1], c[2]);
    }
  }
  EXPECT_EQ(position.DPolynomial(0), 1.0);
  // Velocity is per second while the polynomial runs in scaled time, hence the division by the
  // scale.
  EXPECT_EQ(position.VelocityPartial(SpicePosition::PartialY, 1)[1], 1.0 / position.GetTimeScale());
  expectError([&] { position.DPolynomial(4); }, IException::ProgrammerError,
              "Unable to evaluate the derivative of the SPICE position fit polynomial for the given coefficient "
              "index [4]. Index is negative or exceeds degree of polynomial [3]");
  // Scaled time is zero at the base time, so the rate of the quadratic term, 2t over the scale,
  // vanishes there.
  position.SetEphemerisTime(position.GetBaseTime());
  EXPECT_EQ(position.VelocityPartial(SpicePosition::PartialZ, 2)[2], 0.0);
}

TEST_F(SpicePositionTest, TheFitFollowsTheOrbitAndItsVelocityIsTheTimeDerivative) {
  SpicePosition position(Craft, Mars);
  position.SetAberrationCorrection("NONE");
  // Thirteen samples 5 seconds apart over a short arc, which a fourth-degree fit follows closely.
  position.LoadCache(3000.0, 3060.0, 13);
  position.SetPolynomialDegree(4);
  position.SetPolynomial();
  for (double t : {3000.0, 3021.0, 3060.0}) {
    position.SetEphemerisTime(t);
    std::vector<double> orbit = closedForm(NavigationKernels::craftAboutMars, t);
    expectNear(position.Coordinate(), part(orbit, 0, 3), 1e-4, "coordinate");
    expectNear(position.Velocity(), part(orbit, 3, 3), 1e-5, "velocity");
  }
  // Extrapolation along the velocity, and none without one.
  position.SetEphemerisTime(3030.0);
  // One second ahead, so the step added is simply the velocity.
  std::vector<double> ahead = position.Extrapolate(3031.0);
  for (size_t i = 0; i < 3; i++) {
    EXPECT_DOUBLE_EQ(ahead[i], position.Coordinate()[i] + position.Velocity()[i]);
  }
  SpicePosition positionsOnly(Craft, Mars);
  Table table = trackTable(times(0.0, 1.0, 3), straight, false);
  positionsOnly.LoadCache(table);
  positionsOnly.SetEphemerisTime(1.0);
  // With no velocity to go by, the current coordinate is returned however far ahead the time is.
  EXPECT_EQ(positionsOnly.Extrapolate(100.0), positionsOnly.Coordinate());
}

TEST_F(SpicePositionTest, ACorrectionOverTheHermiteCacheStartsAtZeroAndWritesKnots) {
  SpicePosition position(Craft, Mars);
  position.LoadCache(1000.0, 1600.0, 31);
  position.Memcache2HermiteCache(0.001);
  // Taken from the spline alone, before the correction exists, as the reference for everything
  // below.
  const std::vector<double> hermite = position.SetEphemerisTime(1234.0);
  position.SetPolynomial(SpicePosition::PolyFunctionOverHermiteConstant);
  EXPECT_EQ(position.GetSource(), SpicePosition::PolyFunctionOverHermiteConstant);
  // The new correction has zero coefficients, so switching the source must not move the track.
  EXPECT_EQ(position.SetEphemerisTime(1234.0), hermite);
  EXPECT_EQ(position.HermiteCoordinate(), hermite);

  // A correction of 1 km in x is carried into the knots the table holds.
  std::vector<double> x, y, z;
  position.GetPolynomial(x, y, z);
  x[0] = 1.0;
  position.SetPolynomial(x, y, z, SpicePosition::PolyFunctionOverHermiteConstant);
  Table table = position.Cache("InstrumentPosition");
  // The table is an ordinary spline, so a reader needs to know nothing about the correction.
  EXPECT_EQ(QString(table.Label()["CacheType"]), "HermiteSpline");
  SpicePosition restored(Craft, Mars);
  restored.LoadCache(table);
  restored.SetEphemerisTime(1234.0);
  EXPECT_NEAR(restored.Coordinate()[0], hermite[0] + 1.0, 0.02);
  // Only x was shifted, so y has to stay where the uncorrected spline had it.
  EXPECT_NEAR(restored.Coordinate()[1], hermite[1], 0.02);

  SpicePosition plain(Craft, Mars);
  expectError([&] { plain.HermiteCoordinate(); }, IException::ProgrammerError,
              "Hermite coordinates only available for PolyFunctionOverHermiteConstant");
}

TEST_F(SpicePositionTest, APolynomialBecomesAShortHermiteCacheThroughItsExtrema) {
  SpicePosition position(Craft, Mars);
  position.LoadCache(1000.0, 1600.0, 31);
  position.SetPolynomial();
  std::vector<double> polynomial[3];
  const double times[] = {1000.0, 1111.0, 1450.0, 1600.0};
  // Sampled while the polynomial is still the source, because the conversion below replaces it.
  for (double t : times) polynomial[0].push_back(position.SetEphemerisTime(t)[0]);

  Table table = position.LoadHermiteCache("InstrumentPosition");
  EXPECT_EQ(position.GetSource(), SpicePosition::HermiteCache);
  EXPECT_EQ(QString(table.Label()["CacheType"]), "HermiteSpline");
  std::vector<std::vector<double>> records = recordsOf(table);
  // A quadratic has at most one turning point per axis, so the two ends and three extrema make no
  // more than five knots.
  ASSERT_GE(records.size(), 3u);
  ASSERT_LE(records.size(), 5u);
  EXPECT_EQ(records.front().back(), 1000.0);
  EXPECT_EQ(records.back().back(), 1600.0);
  // A quadratic is reproduced by the cubic Hermite spline through it.
  for (size_t i = 0; i < 4; i++) {
    EXPECT_NEAR(position.SetEphemerisTime(times[i])[0], polynomial[0][i], 1e-6) << times[i];
  }

  SpicePosition cached(Craft, Mars);
  cached.LoadCache(1000.0, 1600.0, 31);
  // Samples alone are not enough: this conversion starts from a fitted polynomial.
  expectError([&] { cached.LoadHermiteCache("InstrumentPosition"); }, IException::ProgrammerError,
              "A SpicePosition polynomial function has not been created yet");
}

TEST_F(SpicePositionTest, ReloadingTurnsAFitBackIntoSamplesOverTheFullRange) {
  SpicePosition position(Craft, Mars);
  position.LoadCache(1000.0, 1600.0, 31);
  position.SetPolynomial();
  const std::vector<double> fitted = position.SetEphemerisTime(1300.0);
  // Besides returning the table, this turns the position itself back into samples, as the source
  // check shows.
  Table table = position.LineCache("InstrumentPosition");
  EXPECT_EQ(position.GetSource(), SpicePosition::Memcache);
  // As many samples as the original cache had, over the same range.
  EXPECT_EQ(table.Records(), 31);
  EXPECT_EQ(QString(table.Label()["CacheType"]), "Linear");
  // Samples lie 20 seconds apart and 1300 is one of them, so the value comes back without
  // interpolation error.
  EXPECT_EQ(position.SetEphemerisTime(1300.0), fitted);

  SpicePosition cached(Craft, Mars);
  cached.LoadCache(1000.0, 1600.0, 31);
  expectError([&] { cached.ReloadCache(); }, IException::ProgrammerError,
              "The SpicePosition has not yet been fit to a function");

  // A degree-0 fit over many samples keeps its velocities in step with the new samples.
  SpicePosition flat(Craft, Mars);
  flat.LoadCache(1000.0, 1600.0, 31);
  flat.SetPolynomialDegree(0);
  flat.SetPolynomial();
  flat.ReloadCache();
  Table flatTable = flat.Cache("InstrumentPosition");
  EXPECT_EQ(flatTable.Records(), 31);
  // The spline needs a velocity for each sample, so a reload that left fewer velocities than
  // positions would fail here or in the evaluation that follows.
  flat.Memcache2HermiteCache(0.01);
  EXPECT_NO_THROW(flat.SetEphemerisTime(1234.0));
}
