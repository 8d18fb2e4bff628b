/*
 * Tests ck3sdn, which thins a pointing history to the records that interpolation cannot restore
 * within a tolerance, and qmini, which interpolates between two quaternions. Records holds a
 * history as parallel arrays; the tests fill it from rotations about known axes, thin it in place,
 * and compare the front of the arrays with the records that had to survive. Paths made of uniform
 * turns make the expected result exact: only the ends of intervals and the corners between turns
 * remain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NaifToolkit.h"
#include "ToolkitFixture.h"

namespace {

// Records of a pointing history: times, quaternions and angular velocities.
struct Records {
  // Record i is times[i], four numbers from quaternions[4 * i] and three from rates[3 * i], so
  // whatever adds a record must extend all three arrays.
  std::vector<double> times;
  std::vector<double> quaternions;
  std::vector<double> rates;

  int count() const { return static_cast<int>(times.size()); }

  void add(double time, const double axis[3], double angle) {
    double r[3][3], q[4];
    axisar_c(axis, angle, r);
    m2q_c(r, q);
    times.push_back(time);
    quaternions.insert(quaternions.end(), q, q + 4);
    // The rates are made from the time so that each record's are its own: the one at 190 has 190,
    // -190 and 380. Rates left behind while their record moves would be noticed.
    rates.insert(rates.end(), {time, -time, 2 * time});
  }

  // Down-samples in place and returns the number of records kept.
  int downSample(double tolerance, std::vector<double> starts) {
    // n goes in as the number of records and comes back as the number kept. The vectors are not
    // shortened, so after the call only the first n records count.
    int n = count();
    std::vector<double> work(times.size());
    std::vector<int> order(times.size());
    ck3sdn(tolerance, true, &n, times.data(), quaternions.data(), rates.data(), static_cast<int>(starts.size()),
           starts.data(), work.data(), order.data());
    return n;
  }
};

class PointingDownSamplingTest : public ToolkitFixture {};

const double ZAxis[3] = {0.0, 0.0, 1.0};
// A unit vector, since 0.36 + 0.64 = 1, that is not parallel to ZAxis, so a change between the two
// bends the path.
const double Tilted[3] = {0.6, 0.0, 0.8};

// A uniform turn: every record lies on the path between the first and the
// last of its interval, so only those two are kept, and the arrays come back
// in time order with their quaternions and rates.
TEST_F(PointingDownSamplingTest, AUniformTurnKeepsTheEndsOfEachInterval) {
  Records records;
  for (int i = 0; i < 20; ++i) {
    records.add(10.0 * i, Tilted, 0.01 * i);
  }
  for (int i = 20; i < 31; ++i) {
    // The second interval starts at 10 * 20 + 5 = 205, the very value passed as its start; a start
    // has to equal the time of a record.
    records.add(10.0 * i + 5, ZAxis, -0.02 * i);
  }
  Records original = records;
  EXPECT_EQ(records.downSample(1e-12, {0.0, 205.0}), 4);
  EXPECT_FALSE(failed_c());
  EXPECT_EQ(std::vector<double>(records.times.begin(), records.times.begin() + 4),
            std::vector<double>({0.0, 190.0, 205.0, 305.0}));
  // Positions of the kept records in the original history: the first and last of 0 to 19 and of 20
  // to 30.
  const int kept[4] = {0, 19, 20, 30};
  for (int k = 0; k < 4; ++k) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(records.quaternions[static_cast<size_t>(4 * k + c)],
                original.quaternions[static_cast<size_t>(4 * kept[k] + c)]);
    }
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(records.rates[static_cast<size_t>(3 * k + c)], original.rates[static_cast<size_t>(3 * kept[k] + c)]);
    }
  }
}

// The farthest record reached from each kept one is kept: a path with turns
// at records 5 and 12 keeps exactly the corners.
TEST_F(PointingDownSamplingTest, TheCornersOfAPathAreKept) {
  Records records;
  for (int i = 0; i <= 5; ++i) {
    records.add(i, ZAxis, 0.01 * i);
  }
  double r[3][3], corner[3][3], turn[3][3], q[4];
  // The attitude of record 5, 0.01 * 5 = 0.05 about z, from which the next turn goes on.
  axisar_c(ZAxis, 0.05, corner);
  for (int i = 6; i <= 12; ++i) {
    // Counting the angle from record 5 makes the new turn start at zero there, so the path bends
    // at the corner without a jump.
    axisar_c(Tilted, 0.02 * (i - 5), turn);
    mxm_c(turn, corner, r);
    m2q_c(r, q);
    records.times.push_back(i);
    records.quaternions.insert(records.quaternions.end(), q, q + 4);
    records.rates.insert(records.rates.end(), {0, 0, 0});
  }
  double second[3][3];
  // r holds the attitude of record 12 here, and the next loop overwrites it, so it has to be
  // copied first.
  std::copy(&r[0][0], &r[0][0] + 9, &second[0][0]);
  for (int i = 13; i <= 20; ++i) {
    axisar_c(ZAxis, -0.03 * (i - 12), turn);
    mxm_c(turn, second, r);
    m2q_c(r, q);
    records.times.push_back(i);
    records.quaternions.insert(records.quaternions.end(), q, q + 4);
    records.rates.insert(records.rates.end(), {0, 0, 0});
  }
  EXPECT_EQ(records.downSample(1e-10, {0.0}), 4);
  EXPECT_EQ(std::vector<double>(records.times.begin(), records.times.begin() + 4),
            std::vector<double>({0.0, 5.0, 12.0, 20.0}));
}

TEST_F(PointingDownSamplingTest, WhatCannotBeReplacedStays) {
  struct Case {
    const char *what;
    int records;
    double tolerance;
    bool perturbed;
    bool flipped;
    int kept;
  };
  // With zero tolerance even a wobble of 1e-9 keeps all ten records. Two records are both ends of
  // their interval and stay however wide the tolerance. A quaternion and its negative are the same
  // attitude, so a flipped sign must not look like a turn.
  const Case cases[] = {
    {"no tolerance off an exact path", 10, 0.0, true, false, 10},
    {"one interval of two records", 2, 1.0, false, false, 2},
    {"a record stored with the other sign", 10, 1e-12, false, true, 2},
  };
  for (const Case &c : cases) {
    Records records;
    for (int i = 0; i < c.records; ++i) {
      records.add(i, Tilted, 0.1 * i + (c.perturbed ? 1e-9 * std::sin(3.0 * i) : 0.0));
    }
    if (c.flipped) {
      for (int k = 0; k < 4; ++k) {
        // Negates all four components of record 4, an inner record that should still be dropped.
        records.quaternions[static_cast<size_t>(4 * 4 + k)] *= -1.0;
      }
    }
    EXPECT_EQ(records.downSample(c.tolerance, {0.0}), c.kept) << c.what;
    EXPECT_FALSE(failed_c()) << c.what;
  }
}

TEST_F(PointingDownSamplingTest, FailuresAreSignalledInTheToolkitStyle) {
  struct Case {
    int records;
    int intervals;
    double firstStart;
    double secondStart;
    double tolerance;
    const char *code;
    const char *message;
  };
  const Case cases[] = {
    {0, 1, 0.0, 0.0, 1.0, "SPICE(INVALIDNUMBEROFRECORDS)",
     "The number of pointing records must be greater than zero. It was 0."},
    {4, 0, 0.0, 0.0, 1.0, "SPICE(INVALIDNUMBEROFINTERVALS)",
     "The number of interval starts must be greater than zero. It was 0."},
    {1, 2, 0.0, 0.0, 1.0, "SPICE(BUFFERSIZESMISMATCH)",
     "The number of interval starts, 2, is not less than or equal to the number of records, 1."},
    {4, 1, 0.5, 0.0, 1.0, "SPICE(FIRSTRECORDMISMATCH)",
     "The first interval start time, 5.0000000000000E-01, is not the same as the first record time, "
     "0.0000000000000E+00."},
    {4, 1, 0.0, 0.0, -1.0, "SPICE(BADDOWNSAMPLINGTOL)",
     "The down sampling tolerance must be a non-negative number. It was -1.0000000000000E+00."},
    {4, 2, 0.0, 2.5, 1.0, "SPICE(INTERVALSTARTNOTFOUND)",
     "Cannot find pointing record with time that matches the start time 2.5000000000000E+00 (encoded SCLK ticks) "
     "of the interpolation interval number 2."},
  };
  for (const Case &c : cases) {
    reset_c();
    Records records;
    for (int i = 0; i < 4; ++i) {
      records.add(i, ZAxis, 0.1 * i);
    }
    Records original = records;
    // The arrays hold four records in each case, and only the count passed to ck3sdn varies, so a
    // count of 0 or 1 does not describe shorter arrays.
    int n = c.records;
    // The second start matters only where two intervals are passed. In the last case 2.5 falls
    // between the records at 2 and 3 and so matches none.
    double starts[2] = {c.firstStart, c.secondStart};
    std::vector<double> work(4);
    std::vector<int> order(4);
    ck3sdn(c.tolerance, true, &n, records.times.data(), records.quaternions.data(), records.rates.data(), c.intervals,
           starts, work.data(), order.data());
    EXPECT_EQ(shortMessage(), c.code);
    EXPECT_EQ(longMessage(), c.message);
    // A refused call leaves both the count and the times as they were.
    EXPECT_EQ(n, c.records) << c.code;
    EXPECT_EQ(records.times, original.times) << c.code;
  }
  // While a failure is pending, nothing happens.
  reset_c();
  Records records;
  for (int i = 0; i < 6; ++i) {
    records.add(i, ZAxis, 0.1 * i);
  }
  // With an error already signalled, the call must return all 6 records. The same call after
  // reset_c keeps 2, so the error alone made the difference.
  sigerr_c("SPICE(PENDING)");
  EXPECT_EQ(records.downSample(1.0, {0.0}), 6);
  EXPECT_EQ(shortMessage(), "SPICE(PENDING)");
  reset_c();
  EXPECT_EQ(records.downSample(1.0, {0.0}), 2);
  chkin_c("CALLER");
  chkout_c("CALLER");
  EXPECT_FALSE(failed_c()) << "check-ins and check-outs stay balanced: " << longMessage();
}

TEST_F(PointingDownSamplingTest, QuaternionInterpolationTurnsAboutTheFixedAxis) {
  double identity[4] = {1, 0, 0, 0};
  // The angle in a quaternion is half that of the turn, so this is 90 degrees about z. Half of it
  // is 45 degrees, whose components are the cosine and sine of pi / 8.
  double quarter[4] = {std::cos(M_PI / 4), 0, 0, std::sin(M_PI / 4)};
  double result[4];
  qmini(identity, quarter, 0.5, result);
  EXPECT_NEAR(result[0], std::cos(M_PI / 8), 1e-15);
  EXPECT_NEAR(result[1], 0.0, 1e-15);
  EXPECT_NEAR(result[2], 0.0, 1e-15);
  EXPECT_NEAR(result[3], std::sin(M_PI / 8), 1e-15);
  // A fraction of 0 has to give the first attitude exactly, hence the comparison without a
  // tolerance.
  qmini(identity, quarter, 0.0, result);
  EXPECT_EQ(std::vector<double>(result, result + 4), std::vector<double>(identity, identity + 4));
  // Two equal attitudes have no turn between them and so no axis to turn about; the result must
  // still be that attitude.
  qmini(quarter, quarter, 0.7, result);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(result[i], quarter[i], 1e-15) << "no turn between equal attitudes";
  }
}

}
