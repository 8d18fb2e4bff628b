/*
 * Checks the rotations of SpiceRotation against matrices known beforehand, mainly the uniform turn
 * of a spacecraft bus that the fixture's kernels describe. Rotations come from the toolkit, a
 * cache, a table or fitted angle polynomials: LoadCache and SetPolynomial move an object between
 * these sources, SetEphemerisTime evaluates it, and the matrix, vector and rate accessors then
 * read that evaluation. Helpers in the unnamed namespace build the expected matrices and hand-made
 * quaternion tables, and read tables and labels back for comparison. Loaded kernels are state of
 * the whole process, so tests that need a different set clear the pool first and load their own.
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
#include "SpiceRotation.h"

using namespace Tavi;
using Tavi::Testing::expectError;
using Tavi::Testing::expectFailure;
namespace CkSegmentData = Tavi::Testing::CkSegmentData;
using Tavi::Testing::DafWriter;

namespace {
  // Short names for the fixture's frame and body codes. The label and error texts expected further
  // down spell two of them out: Bus is -90000 and Camera is -90001.
  const int Bus = NavigationKernels::Bus;
  const int Camera = NavigationKernels::Camera;
  const int Mars = NavigationKernels::Mars;
  const int MarsFrame = NavigationKernels::MarsFrame;
  const double Degree = M_PI / 180.0;

  // Gives the expected J2000-to-bus rotation at et as nine values row by row, the layout of
  // TimeBasedMatrix, so that the two can be compared element by element.
  std::vector<double> busMatrix(double et) {
    double m[3][3];
    NavigationKernels::busMatrix(et, m);
    return NavigationFixture::rowsOf(m);
  }

  // Uses rotate_c, which turns the coordinate frame and not the vector: the angle is in radians
  // and the axis is 1, 2 or 3. A turn of 90 degrees about axis 3 has the first row (0, 1, 0).
  std::vector<double> frameRotation(double angle, int axis) {
    double m[3][3];
    rotate_c(angle, axis, m);
    return NavigationFixture::rowsOf(m);
  }

  // Multiplies a by b, so b acts on a vector first. The casts view each flat vector as three rows
  // of three, hence both arguments must hold nine values.
  std::vector<double> product(const std::vector<double> &a, const std::vector<double> &b) {
    std::vector<double> result(9);
    mxm_c(reinterpret_cast<const double(*)[3]>(a.data()), reinterpret_cast<const double(*)[3]>(b.data()),
          reinterpret_cast<double(*)[3]>(result.data()));
    return result;
  }

  // Converts with m2q_c, which puts the scalar part first and expects a true rotation matrix of
  // nine values in row order.
  std::vector<double> quaternion(const std::vector<double> &matrix) {
    std::vector<double> q(4);
    m2q_c(reinterpret_cast<const double(*)[3]>(matrix.data()), q.data());
    return q;
  }

  //! A quaternion table of these matrices at these times, without angular velocity.
  Table pointingTable(const std::vector<double> &times, const std::vector<std::vector<double>> &matrices) {
    std::vector<std::vector<double>> records;
    for (size_t i = 0; i < times.size(); i++) {
      std::vector<double> record = quaternion(matrices[i]);
      // The time goes last to match the ET field, and cacheTimesOf depends on that place. The loop
      // runs over times, so there must be at least as many matrices.
      record.push_back(times[i]);
      records.push_back(record);
    }
    return NavigationFixture::table("InstrumentPointing", {"J2000Q0", "J2000Q1", "J2000Q2", "J2000Q3", "ET"},
                                    records);
  }

  // Lists the label's keywords in their order but leaves out those that describe how the table is
  // stored. What remains is what the rotation wrote, so tests can compare both the set and its
  // order.
  std::vector<std::string> keywordNames(Table &table) {
    const QStringList blobKeywords = {"Name", "StartByte", "Bytes", "Records", "ByteOrder"};
    std::vector<std::string> names;
    PvlObject &label = table.Label();
    for (int i = 0; i < label.keywords(); i++) {
      if (!blobKeywords.contains(label[i].name())) names.push_back(label[i].name().toStdString());
    }
    return names;
  }

  // Collects the values as text, so a comparison also fixes the number of digits written, not just
  // the number meant.
  QStringList values(PvlKeyword &keyword) {
    QStringList result;
    for (int i = 0; i < keyword.size(); i++) result << keyword[i];
    return result;
  }

  // Takes the last column, which is ET in the five-field and eight-field forms. It does not suit
  // the three-field polynomial form, whose last column holds an angle coefficient.
  std::vector<double> cacheTimesOf(Table &table) {
    std::vector<double> times;
    for (const std::vector<double> &record : NavigationFixture::recordsOf(table)) times.push_back(record.back());
    return times;
  }
}

class SpiceRotationTest : public NavigationFixture {};

//! The bus's pointing kernel without angular velocities.
class SpiceRotationWithoutRatesTest : public NavigationFixture {
 public:
  // With false, the tests of this suite expect HasAngularVelocity to be false and the cache table
  // to have five fields instead of eight.
  bool withAngularVelocity() const override { return false; }
};

// ---- Frame chains and the toolkit source --------------------------------------------

TEST_F(SpiceRotationTest, TheFrameChainIsSplitWhereItsLinksStopBeingFixedOffsets) {
  // A nadir rotation looks this keyword up while it is being constructed, so the text must be
  // loaded before the last case calls its make function.
  loadText("nadir.ti", "\\begindata\nINS-90002_TRANSX = ( 0.0 0.0075 0.0 )\n");
  // The constant chain runs from the frame asked for to the frame where time dependence begins,
  // and the time chain goes on from there to J2000, code 1. The two share that joint: the camera
  // gives {Camera, Bus} and then {Bus, 1}. A single entry in the constant chain means no fixed
  // offset.
  const struct {
    const char *what;
    std::function<SpiceRotation()> make;
    std::vector<int> constant;
    std::vector<int> time;
  } cases[] = {
      {"J2000", [] { return SpiceRotation(1); }, {1, 1}, {1}},
      {"camera on the bus", [] { return SpiceRotation(Camera); }, {Camera, Bus}, {Bus, 1}},
      {"the bus", [] { return SpiceRotation(Bus); }, {Bus}, {Bus, 1}},
      {"a body frame", [] { return SpiceRotation(MarsFrame); }, {MarsFrame}, {MarsFrame, 1}},
      {"nadir, a frame the toolkit does not know", [] { return SpiceRotation(-90002, Mars); }, {-90002},
       {-90002, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SpiceRotation rotation = c.make();
    rotation.SetEphemerisTime(1500.0);
    EXPECT_EQ(rotation.ConstantFrameChain(), c.constant);
    EXPECT_EQ(rotation.TimeFrameChain(), c.time);
  }

  SpiceRotation j2000(1);
  j2000.SetEphemerisTime(10.0);
  EXPECT_EQ(j2000.ConstantMatrix(), std::vector<double>({1, 0, 0, 0, 1, 0, 0, 0, 1}));

  // Construction accepts a code the toolkit does not know; the failure comes with the first
  // SetEphemerisTime, which has to resolve the frame.
  SpiceRotation unknown(-90009);
  expectError([&] { unknown.SetEphemerisTime(10.0); }, IException::ProgrammerError,
              "The frame-90009 is not supported by Naif");
}

TEST_F(SpiceRotationTest, TheCameraTurnsWithTheBusBehindItsFixedOffset) {
  SpiceRotation camera(Camera);
  double offset[3][3];
  NavigationKernels::cameraOffset(offset);
  for (double et : {0.0, 1234.5, 19999.0}) {
    SCOPED_TRACE(et);
    camera.SetEphemerisTime(et);
    expectNear(camera.ConstantMatrix(), rowsOf(offset), 1e-14, "constant");
    expectNear(camera.TimeBasedMatrix(), busMatrix(et), 1e-13, "time-based");
    // The whole rotation is the offset times the time-based part, in this order: a J2000 vector is
    // first brought into the bus frame and then into the camera frame.
    expectNear(camera.Matrix(), product(rowsOf(offset), busMatrix(et)), 1e-13, "whole");
    ASSERT_TRUE(camera.HasAngularVelocity());
    const double *axis = NavigationKernels::busAxis();
    // The turn is uniform about an axis fixed in J2000, so the same rate times axis is expected at
    // each of the three times.
    expectNear(camera.AngularVelocity(),
               {NavigationKernels::BusRate * axis[0], NavigationKernels::BusRate * axis[1],
                NavigationKernels::BusRate * axis[2]},
               1e-15, "angular velocity");
  }

  // Vectors there and back, of positions and of states.
  const std::vector<double> look = {0.3, -0.4, 0.866};
  expectNear(camera.J2000Vector(camera.ReferenceVector(look)), look, 1e-15, "a look vector");
  const std::vector<double> state = {100.0, -20.0, 5.0, 1.0, 2.0, -3.0};
  expectNear(camera.J2000Vector(camera.ReferenceVector(state)), state, 1e-12, "a state");
  // A vector of neither three nor six values raises no error. ReferenceVector answers with three
  // zeros and J2000Vector with an empty vector, so a caller has to check the size itself.
  EXPECT_EQ(camera.ReferenceVector({1, 2, 3, 4}), std::vector<double>(3, 0.0));
  EXPECT_TRUE(camera.J2000Vector({1, 2, 3, 4}).empty());

  // The time bias shifts the toolkit query.
  SpiceRotation biased(Camera);
  biased.SetTimeBias(25.0);
  // The bias is added to the time asked for: 1000 + 25 = 1025, the time at which the bus is
  // evaluated for comparison.
  biased.SetEphemerisTime(1000.0);
  expectNear(biased.TimeBasedMatrix(), busMatrix(1025.0), 1e-13, "biased");
}

TEST_F(SpiceRotationWithoutRatesTest, PointingWithoutRatesStillGivesTheRotation) {
  SpiceRotation camera(Camera);
  camera.SetEphemerisTime(777.0);
  expectNear(camera.TimeBasedMatrix(), busMatrix(777.0), 1e-13, "time-based");
  EXPECT_FALSE(camera.HasAngularVelocity());

  camera.LoadCache(700.0, 800.0, 3);
  Table table = camera.Cache("InstrumentPointing");
  EXPECT_EQ(fieldNames(table), QStringList({"J2000Q0", "J2000Q1", "J2000Q2", "J2000Q3", "ET"}));

  // A new object whose very first evaluation lies outside the pointing. The error names the bus,
  // -90000, the frame whose pointing is looked up, although the camera was asked for.
  SpiceRotation late(Camera);
  expectError([&] { late.SetEphemerisTime(30000.0); }, IException::ProgrammerError,
              "The ck rotation from frame -90000 can not be found due to no pointing available at requested time "
              "or a problem with the frame");
}

TEST_F(SpiceRotationTest, TimesWithoutPointingAreReported) {
  SpiceRotation camera(Camera);
  // The first evaluation succeeds, which shows that the frames and kernels are in order and that
  // the failure at 25000 is due to the time alone.
  camera.SetEphemerisTime(100.0);
  expectError([&] { camera.SetEphemerisTime(25000.0); }, IException::IoError,
              "No pointing available at requested time [" + toString(25000.0, 14) + "] for frame code [-90001]");
}

TEST_F(SpiceRotationTest, NadirPointsThePositionAxisAtTheBody) {
  SpiceRotation nadir(Camera, Mars);
  EXPECT_EQ(nadir.GetSource(), SpiceRotation::Nadir);
  nadir.SetEphemerisTime(4000.0);
  std::vector<double> state = toolkitState(NavigationKernels::Craft, 4000.0, "LT+S", Mars);
  // The state's position is turned round to give the direction down to the body. The rows of the
  // matrix are the frame's axes in J2000, so the third row, from index 6, has to equal its unit
  // vector.
  double down[3] = {-state[0], -state[1], -state[2]}, unit[3];
  vhat_c(down, unit);
  const std::vector<double> &m = nadir.TimeBasedMatrix();
  expectNear(part(m, 6, 3), std::vector<double>(unit, unit + 3), 1e-15, "the third axis");
  // TRANSX (0, 0, 0.0075): the velocity runs along the first axis, in its plane with the position.
  double velocity[3] = {state[3], state[4], state[5]};
  // A zero product with the second row keeps the velocity in the plane of the first and third
  // axes. The positive product with the first row then settles the sign, which a frame turned by
  // 180 degrees about the third axis would fail.
  EXPECT_NEAR(vdot_c(&m[3], velocity), 0.0, 1e-12);
  EXPECT_GT(vdot_c(&m[0], velocity), 0.0);

  // The missing keyword is reported by the constructor itself, before a time is set.
  expectError([] { SpiceRotation(-90002, Mars); }, IException::IoError,
              "Cannot find [INS-90002_TRANSX] in text kernels");
}

TEST_F(SpiceRotationTest, AnglesWrapByOneTurnTowardsTheirReference) {
  SpiceRotation rotation(1);
  // The first argument is the reference and the second is the angle to shift. From 3.0 to -3.0 is
  // a gap of 6.0, more than half a turn, so -3.0 becomes about 3.283. The gap from 0.0 to 3.1 is
  // just under half a turn, so 3.1 stays as it is.
  EXPECT_EQ(rotation.WrapAngle(3.0, -3.0), -3.0 + twopi_c());
  EXPECT_EQ(rotation.WrapAngle(-3.0, 3.0), 3.0 - twopi_c());
  EXPECT_EQ(rotation.WrapAngle(0.0, 3.1), 3.1);
  expectError([&] { rotation.SetAxes(1, 4, 3); }, IException::ProgrammerError,
              "A rotation axis is outside the valid range of 1 to 3");
}

// ---- The cache -----------------------------------------------------------------------

TEST_F(SpiceRotationTest, TheCacheTurnsAboutTheAxisBetweenItsEntriesAndPastThem) {
  SpiceRotation rotation(Camera);
  Table quarterTurn = pointingTable({0.0, 10.0}, {frameRotation(0.0, 3), frameRotation(90 * Degree, 3)});
  rotation.LoadCache(quarterTurn);
  // The turn runs at 90 / 10 = 9 degrees a second. Past the last entry it goes on, 90 + 5 * 9 =
  // 135, and before the first it runs backwards, -2 * 9 = -18; neither end is clamped.
  const struct {
    double t;
    double degrees;
  } cases[] = {{0.0, 0.0}, {5.0, 45.0}, {10.0, 90.0}, {15.0, 135.0}, {-2.0, -18.0}};
  for (const auto &c : cases) {
    rotation.SetEphemerisTime(c.t);
    expectNear(rotation.TimeBasedMatrix(), frameRotation(c.degrees * Degree, 3), 1e-15, std::to_string(c.t));
  }

  // One entry is the rotation at every time.
  SpiceRotation single(Camera);
  single.LoadCache(300.0);
  single.SetEphemerisTime(301.0);
  const std::vector<double> at301 = single.TimeBasedMatrix();
  expectNear(at301, busMatrix(300.0), 1e-15, "the entry");
  single.SetEphemerisTime(-5000.0);
  // Exact equality, with no tolerance, since the time must not enter the result when there is one
  // entry.
  EXPECT_EQ(single.TimeBasedMatrix(), at301);
}

TEST_F(SpiceRotationTest, ARepeatedCacheTimeGivesItsEntryAndNotNaN) {
  const std::vector<double> turned = frameRotation(30 * Degree, 3);
  // Equal neighbouring times make an interval of length zero, where an interpolation fraction such
  // as (7 - 7) / (7 - 7) is NaN. The cases ask at the repeated time, after it and before it, and
  // once with three equal entries.
  const struct {
    std::vector<double> times;
    double t;
  } cases[] = {{{7.0, 7.0}, 7.0}, {{7.0, 7.0}, 12.0}, {{7.0, 7.0, 7.0}, 2.0}};
  for (const auto &c : cases) {
    SpiceRotation rotation(Camera);
    Table table = pointingTable(c.times, std::vector<std::vector<double>>(c.times.size(), turned));
    rotation.LoadCache(table);
    rotation.SetEphemerisTime(c.t);
    expectNear(rotation.TimeBasedMatrix(), turned, 1e-15, std::to_string(c.t));
  }
}

TEST_F(SpiceRotationTest, AUniformTurnIsInterpolatedExactlyAndTheTimeIsNotAskedAgain) {
  SpiceRotation camera(Camera);
  camera.LoadCache(1000.0, 2000.0, 11);
  EXPECT_EQ(camera.GetSource(), SpiceRotation::Memcache);
  kclear_c();  // the cache needs no kernels
  // Eleven entries over 1000 seconds lie 100 apart, so 1013.7 falls between entries and 2040 lies
  // past the last one. The list has to end with 2040, because the check after the loop repeats
  // that time.
  for (double et : {1000.0, 1013.7, 1500.0, 1999.0, 2000.0, 2040.0}) {
    camera.SetEphemerisTime(et);
    // The tolerance grows with the distance from the middle of the range: 2e-15 at 1500, and 2e-15
    // * (1 + 540 / 50), about 2.4e-14, at 2040.
    expectNear(camera.TimeBasedMatrix(), busMatrix(et), 2e-15 * (1 + std::fabs(et - 1500.0) / 50), "at a time");
  }
  // The source is the toolkit again while its kernels are gone, so a real query would fail. That
  // none is made shows that an unchanged time returns early, even after the source has changed.
  camera.SetSource(SpiceRotation::Spice);
  camera.SetEphemerisTime(2040.0);  // the same time: nothing is asked, nothing fails
  EXPECT_FALSE(failed_c());
}

TEST_F(SpiceRotationTest, LoadCacheRefusesWhatCannotBeACache) {
  SpiceRotation camera(Camera);
  expectError([&] { camera.LoadCache(0.0, 10.0, 0); }, IException::ProgrammerError,
              "Argument cacheSize must not be less or equal to zero");
  expectError([&] { camera.LoadCache(10.0, 0.0, 5); }, IException::ProgrammerError,
              "Argument startTime must be less than or equal to endTime");
  expectError([&] { camera.LoadCache(0.0, 10.0, 1); }, IException::ProgrammerError,
              "Cache size must be more than 1 if startTime endTime differ");
  // The three refused calls left no cache behind, so this load succeeds on the same object. A
  // second load is then refused although its arguments are identical.
  camera.LoadCache(0.0, 10.0, 2);
  expectError([&] { camera.LoadCache(0.0, 10.0, 2); }, IException::ProgrammerError,
              "A SpiceRotation cache has already been created");
  // This object has neither a cache nor a fit, the state in which the three calls below have
  // nothing to write or return.
  SpiceRotation never(Camera);
  expectError([&] { never.GetFullCacheTime(); }, IException::UserError, "Time cache not available -- rerun attachnav");
  expectError([&] { never.Cache("InstrumentPointing"); }, IException::ProgrammerError,
              "To create table source of data must be either Memcache or PolyFunction");
  expectError([&] { never.LineCache("InstrumentPointing"); }, IException::ProgrammerError,
              "Only cached rotations can be  returned as a line cache of quaternions and time");
}

TEST_F(SpiceRotationTest, OnePointingKernelGivesItsOwnRecordTimes) {
  SpiceRotation camera(Camera);
  camera.SetTimeBias(10.0);
  // The wish to thin has to be stated before LoadCache, which is the step that acts on it.
  camera.MinimizeCache(SpiceRotation::Wanted);
  // Observed from 1010 to 1480 (biased): from the record before the start to the first at or after the end.
  camera.LoadCache(1000.0, 1470.0, 100);
  Table table = camera.Cache("InstrumentPointing");
  std::vector<double> expected;
  // The kernel's records lie 50 seconds apart. The last one before 1010 is 1000 and the first at
  // or after 1480 is 1500, which makes eleven times. They are kept with the bias taken off, as 990
  // to 1490, and the requested size of 100 does not set their number.
  for (double t = 1000.0; t <= 1500.0; t += 50.0) expected.push_back(t - 10.0);
  EXPECT_EQ(cacheTimesOf(table), expected);
}

TEST_F(SpiceRotationTest, ManyPointingKernelsGiveEvenTimesThinnedFromSix) {
  // With a second pointing kernel loaded there is no single set of record times to adopt, so the
  // cache starts from evenly spaced times.
  load(NavigationKernels::writePointing(path("second.bc"), true));
  // Sizes 4 and 5 are kept whole. From 6 on, entries that interpolation can reproduce are dropped,
  // and for a uniform turn that leaves the two ends, for 6 as for 200.
  const struct {
    int size;
    size_t kept;
  } cases[] = {{4, 4}, {5, 5}, {6, 2}, {200, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    SpiceRotation camera(Camera);
    camera.MinimizeCache(SpiceRotation::Wanted);
    camera.LoadCache(1000.0, 1500.0, c.size);
    Table table = camera.Cache("InstrumentPointing");
    std::vector<double> times = cacheTimesOf(table);
    EXPECT_EQ(times.size(), c.kept);
    EXPECT_EQ(times.front(), 1000.0);
    EXPECT_EQ(times.back(), 1500.0);
    // Thinned or not, the cache gives the uniform turn, and the label the range asked for.
    camera.SetEphemerisTime(1234.0);
    expectNear(camera.TimeBasedMatrix(), busMatrix(1234.0), 1e-13, "interpolated");
    // The label keeps the size asked for and not the number of records: 200 for a table that holds
    // two.
    EXPECT_EQ(QString(table.Label()["CkTableOriginalSize"]), toString(c.size));
  }
}

TEST_F(SpiceRotationTest, ThinningWithoutAPointingKernelIsRefused) {
  // With the pool cleared and just the constants of Mars loaded back, there is a body to rotate
  // but no pointing kernel from which thinning could take its times.
  kclear_c();
  load(NavigationKernels::writeText(path("mars.tpc"), NavigationKernels::marsConstantsText()));
  SpiceRotation body(MarsFrame);
  body.MinimizeCache(SpiceRotation::Wanted);
  expectError([&] { body.LoadCache(0.0, 100.0, 10); }, IException::UserError,
              "No camera kernels loaded...Unable to determine time cache to downsize");
}

TEST_F(SpiceRotationTest, APointingKernelThatEndsEarlySaysWhereItEnds) {
  // The bus's interpolated pointing stops at 1000; a constant-rate segment carries it on to 2000.
  kclear_c();
  std::vector<std::string> kernels = NavigationKernels::writeAll(folder());
  // Leaves out the last kernel of the set, whose place the one written below takes. This relies on
  // writeAll listing the bus's pointing last: the test needs a single pointing kernel, and with
  // two the record times would not be used.
  kernels.pop_back();
  for (const std::string &kernel : kernels) load(kernel);
  std::vector<CkSegmentData::Record> early = NavigationKernels::busRecords(0.0, 1000.0, 50.0);
  // The segment's bounds are in clock ticks, a thousand to the second, so 1000 to 2000 seconds is
  // 1.0e6 to 2.0e6 and the rate is 0.001 seconds a tick. The zeros are placeholders for the
  // attitude and angular velocity copied in below.
  CkSegmentData::Interval later = {1.0e6, 2.0e6, {0, 0, 0, 0}, {0, 0, 0}, 0.001};
  const CkSegmentData::Record at1000 = NavigationKernels::busRecord(1000.0);
  // Starting from the attitude and rate of the last interpolated record lets the turn pass from
  // one segment to the next without a jump.
  std::copy(at1000.q, at1000.q + 4, later.q);
  std::copy(at1000.av, at1000.av + 3, later.av);
  DafWriter writer("DAF/CK", 2, 6);
  // The four integers are the instrument, the reference frame (1 is J2000), the CK data type and
  // the flag for angular velocities. Type 3 interpolates between discrete records, while type 2
  // below holds a constant rate over each interval.
  writer.segment({0.0, 1.0e6}, {Bus, 1, 3, 1}, CkSegmentData::interpolated(early, {early.front().tag}, true));
  writer.segment({1.0e6, 2.0e6}, {Bus, 1, 2, 1}, CkSegmentData::constantRate({later}));
  // Named outside Latin-1, which the message once showed as Latin-1 bytes taken for letters.
  const std::string kernel = writer.write(path("early \xce\xa9mega.bc"));
  load(kernel);

  SpiceRotation camera(Camera);
  camera.MinimizeCache(SpiceRotation::Wanted);
  // The observation to 1500 is covered by the constant-rate segment, but the records that give the
  // cache its times end at 1000. The expected text is the whole chain of errors, the general one
  // first and then the one that names the kernel and both times.
  expectFailure([&] { camera.LoadCache(500.0, 1500.0, 100); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Full cache size does NOT match cache size in LoadTimeCache -- should never "
                "happen.\n**USER ERROR** The pointing kernel [" +
                    QString::fromStdString(kernel) + "] holds the spacecraft's pointing only up to [" +
                    toString(1000.0, 14) + "], before the end of the observation at [" + toString(1500.0, 14) + "].");
}

// ---- The rotation table ----------------------------------------------------------------------

TEST_F(SpiceRotationTest, TablesHaveTheFieldsAndLabelOfTheirForm) {
  SpiceRotation camera(Camera);
  camera.LoadCache(1000.0, 1500.0, 11);
  Table table = camera.Cache("InstrumentPointing");
  EXPECT_EQ(fieldNames(table),
            QStringList({"J2000Q0", "J2000Q1", "J2000Q2", "J2000Q3", "AV1", "AV2", "AV3", "ET"}));
  EXPECT_EQ(table.Records(), 11);
  EXPECT_EQ(keywordNames(table), std::vector<std::string>({"TimeDependentFrames", "ConstantFrames", "ConstantRotation",
                                                           "CkTableStartTime", "CkTableEndTime",
                                                           "CkTableOriginalSize"}));
  PvlObject &label = table.Label();
  EXPECT_EQ(values(label.findKeyword("TimeDependentFrames")), QStringList({"-90000", "1"}));
  EXPECT_EQ(values(label.findKeyword("ConstantFrames")), QStringList({"-90001", "-90000"}));
  QStringList rotation;
  // The label holds text, so the expected values are formatted with the same 14 digits before they
  // are compared.
  for (double value : camera.ConstantMatrix()) rotation << toString(value, 14);
  EXPECT_EQ(values(label.findKeyword("ConstantRotation")), rotation);
  EXPECT_EQ(values(label.findKeyword("CkTableStartTime")), QStringList({toString(1000.0, 14)}));
  EXPECT_EQ(values(label.findKeyword("CkTableOriginalSize")), QStringList({"11"}));

  // A body rotation has one constant frame: no constant rotation is written.
  SpiceRotation body(MarsFrame);
  body.LoadCache(1000.0, 1010.0, 2);
  Table bodyTable = body.Cache("BodyRotation");
  EXPECT_EQ(keywordNames(bodyTable), std::vector<std::string>({"TimeDependentFrames", "CkTableStartTime",
                                                               "CkTableEndTime", "CkTableOriginalSize"}));

  // Polynomials: three angle fields, the coefficients, then base time, time scale and degree.
  camera.SetPolynomial();
  Table polynomial = camera.Cache("InstrumentPointing");
  EXPECT_EQ(fieldNames(polynomial), QStringList({"J2000Ang1", "J2000Ang2", "J2000Ang3"}));
  std::vector<std::vector<double>> records = recordsOf(polynomial);
  // A fit of degree 2 has three coefficients for each angle, which gives three records, and one
  // more closes the table.
  ASSERT_EQ(records.size(), 4u);
  std::vector<double> a1, a2, a3;
  camera.GetPolynomial(a1, a2, a3);
  EXPECT_EQ(records[1], std::vector<double>({a1[1], a2[1], a3[1]}));
  // The base time is the middle of the cache, (1000 + 1500) / 2 = 1250, and the time scale is half
  // its length, 250. The degree stands last.
  EXPECT_EQ(records[3], std::vector<double>({1250.0, 250.0, 2.0}));

  // Keywords are appended, never replacing those already there.
  camera.CacheLabel(polynomial);
  // Cache has already written its six keywords, and CacheLabel appends the same six again, which
  // makes twelve.
  EXPECT_EQ(keywordNames(polynomial).size(), 12u);
}

TEST_F(SpiceRotationTest, EveryTableFormReadsBackToTheSameEvaluations) {
  // One way for each form a table can take: full cache, thinned cache, polynomial, polynomial over
  // a cache, and single entry. The loop below counts to five and has to grow with this list.
  std::function<void(SpiceRotation &)> forms[] = {
      [](SpiceRotation &r) { r.LoadCache(1000.0, 1500.0, 11); },
      [](SpiceRotation &r) {
        r.MinimizeCache(SpiceRotation::Wanted);
        r.LoadCache(1000.0, 1500.0, 60);
      },
      [](SpiceRotation &r) {
        r.LoadCache(1000.0, 1500.0, 11);
        // The degree is set ahead of the fit, so that all four coefficients of each angle are
        // fitted and the last is not merely a zero added afterwards.
        r.SetPolynomialDegree(3);
        r.SetPolynomial();
      },
      [](SpiceRotation &r) {
        r.LoadCache(1000.0, 1500.0, 11);
        r.SetPolynomial(SpiceRotation::PolyFunctionOverSpice);
      },
      [](SpiceRotation &r) { r.LoadCache(1200.0); },
  };
  for (size_t f = 0; f < 5; f++) {
    SCOPED_TRACE(f);
    SpiceRotation original(Camera);
    forms[f](original);
    Table table = original.Cache("InstrumentPointing");
    SpiceRotation restored(Camera);
    restored.LoadCache(table);
    EXPECT_EQ(restored.GetSource(), original.GetSource());
    EXPECT_EQ(restored.TimeFrameChain(), original.TimeFrameChain());
    EXPECT_EQ(restored.ConstantFrameChain(), original.ConstantFrameChain());
    // The label holds the constant rotation in 14 digits.
    expectNear(restored.ConstantMatrix(), original.ConstantMatrix(), 1e-13, "constant");
    // Times before, inside and after the range, compared exactly: the restored object has to
    // extrapolate as the original does, not just agree at the entries.
    for (double t : {990.0, 1000.0, 1017.3, 1200.0, 1444.4, 1500.0, 1530.0}) {
      original.SetEphemerisTime(t);
      restored.SetEphemerisTime(t);
      EXPECT_EQ(restored.TimeBasedMatrix(), original.TimeBasedMatrix()) << t;
      EXPECT_EQ(restored.AngularVelocity(), original.AngularVelocity()) << t;
    }
  }
}

TEST_F(SpiceRotationTest, TablesThatDescribeNoCacheAreRefusedAndBareOnesAreIdentityOffsets) {
  SpiceRotation rotation(Camera);
  Table four = table("InstrumentPointing", {"A", "B", "C", "D"}, {{1, 0, 0, 0}});
  expectError([&] { rotation.LoadCache(four); }, IException::ProgrammerError,
              "Expecting either three, five, or eight fields in the SpiceRotation table");

  SpiceRotation bare(Camera);
  // This table carries no frame keywords. The chain then falls back to the object's own frame and
  // J2000, and the offset to the identity.
  Table plain = pointingTable({0.0, 10.0}, {frameRotation(0.0, 3), frameRotation(1.0, 3)});
  bare.LoadCache(plain);
  EXPECT_EQ(bare.TimeFrameChain(), std::vector<int>({Camera, 1}));
  EXPECT_EQ(bare.ConstantMatrix(), std::vector<double>({1, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_FALSE(bare.HasAngularVelocity());

  SpiceRotation empty(Camera);
  Table none = table("InstrumentPointing", {"J2000Q0", "J2000Q1", "J2000Q2", "J2000Q3", "ET"}, {});
  EXPECT_THROW(empty.LoadCache(none), IException);

  // A constant rotation of other than nine values is no matrix.
  for (int values : {8, 10}) {
    SpiceRotation offset(Camera);
    Table damaged = pointingTable({0.0, 10.0}, {frameRotation(0.0, 3), frameRotation(1.0, 3)});
    PvlKeyword frames("ConstantFrames");
    frames.addValue("-90001", "");
    frames.addValue("-90000", "");
    PvlKeyword rotation("ConstantRotation");
    // Ones at indices 0, 4 and 8 make an identity when there are nine values. Eight values cut off
    // the last one and ten add a zero, so nothing but the count is wrong.
    for (int i = 0; i < values; i++) rotation.addValue(i % 4 == 0 ? "1" : "0", "");
    damaged.Label().addKeyword(frames, PvlContainer::Append);
    damaged.Label().addKeyword(rotation, PvlContainer::Append);
    expectError([&] { offset.LoadCache(damaged); }, IException::IoError,
                "The ConstantRotation keyword of the table [InstrumentPointing] holds [" + QString::number(values) +
                    "] values, not the nine of a rotation matrix");
  }
}

// ---- Angle polynomials and their derivatives ------------------------------------------------

TEST_F(SpiceRotationTest, FitsFollowTheCacheAndWrapAcrossTheSeam) {
  // One entry: degree 0 and the entry's angles.
  SpiceRotation one(Camera);
  Table single = pointingTable({5.0}, {frameRotation(0.7, 3)});
  one.LoadCache(single);
  one.SetPolynomial();
  // One entry can fix no more than a constant, so the fit lowers the degree to 0 by itself.
  EXPECT_EQ(one.GetPolynomialDegree(), 0);
  one.SetEphemerisTime(123.0);
  expectNear(one.TimeBasedMatrix(), frameRotation(0.7, 3), 1e-15, "constant");

  // Two entries across the seam: 179 to 181 degrees, not back by 358.
  std::vector<double> at179(9), at181(9);
  // The angle given last is the one that the first polynomial describes. The middle angle of 0.5
  // stays away from zero, where the two turns about axis 3 could not be told apart.
  eul2m_c(0.0, 0.5, 179 * Degree, 3, 1, 3, reinterpret_cast<double(*)[3]>(at179.data()));
  eul2m_c(0.0, 0.5, -179 * Degree, 3, 1, 3, reinterpret_cast<double(*)[3]>(at181.data()));
  SpiceRotation two(Camera);
  Table seam = pointingTable({0.0, 10.0}, {at179, at181});
  two.LoadCache(seam);
  two.SetPolynomialDegree(4);
  two.SetPolynomial();
  std::vector<double> a1, a2, a3;
  two.GetPolynomial(a1, a2, a3);
  // Two entries determine a line, so the requested degree of 4 drops to 1.
  EXPECT_EQ(two.GetPolynomialDegree(), 1);
  // Base time 5 and scale 5 put the entries at x = -1 and x = 1. The angles 179 and 181 degrees
  // then give a constant of 180 and a slope of 1; without wrapping, 179 and -179 would give 0 and
  // -179.
  EXPECT_NEAR(a1[0], 180 * Degree, 1e-12);
  EXPECT_NEAR(a1[1], 1 * Degree, 1e-12);

  // Many entries: x runs from -1 to 1 and the fit reproduces the uniform turn closely.
  SpiceRotation camera(Camera);
  camera.LoadCache(1000.0, 1100.0, 21);
  camera.SetPolynomialDegree(3);
  camera.SetPolynomial();
  EXPECT_EQ(camera.GetBaseTime(), 1050.0);
  EXPECT_EQ(camera.GetTimeScale(), 50.0);
  for (double t : {1000.0, 1033.0, 1100.0}) {
    camera.SetEphemerisTime(t);
    // The turn is about a tilted axis, so its three angles are not exact cubics in time and the
    // tolerance is far wider than for the cache.
    expectNear(camera.TimeBasedMatrix(), busMatrix(t), 1e-6, "fitted");
  }

  // A higher degree appends zeros and changes nothing; a correction over the cache starts at zero.
  camera.SetEphemerisTime(1044.0);
  const std::vector<double> before = camera.TimeBasedMatrix();
  camera.SetPolynomialDegree(4);
  camera.GetPolynomial(a1, a2, a3);
  EXPECT_EQ(a2.back(), 0.0);
  EXPECT_EQ(camera.TimeBasedMatrix(), before);

  SpiceRotation over(Camera);
  over.LoadCache(1000.0, 1100.0, 21);
  over.SetEphemerisTime(1044.0);
  const std::vector<double> cached = over.TimeBasedMatrix();
  // The matrix is read next without setting the time again, so SetPolynomial has to evaluate anew
  // at the time already held, 1044.
  over.SetPolynomial(SpiceRotation::PolyFunctionOverSpice);
  expectNear(over.TimeBasedMatrix(), cached, 1e-15, "zero correction");
}

TEST_F(SpiceRotationTest, PartialsAndRatesMatchFiniteDifferences) {
  SpiceRotation camera(Camera);
  camera.LoadCache(1000.0, 1100.0, 21);
  camera.SetPolynomial();
  const double et = 1070.0;
  std::vector<double> look = {0.2, -0.5, 0.84};
  // Small enough that the curvature of the rotation adds an error of about 1e-7, and large enough
  // that rounding in the quotient stays near 1e-9; both are below the 1e-6 allowed.
  const double step = 1e-7;
  for (int angle = 0; angle < 3; angle++) {
    for (int k = 0; k <= 2; k++) {
      SCOPED_TRACE(std::to_string(angle) + " " + std::to_string(k));
      std::vector<double> c[3];
      camera.GetPolynomial(c[0], c[1], c[2]);
      camera.SetEphemerisTime(et);
      // The cast relies on the partial types being numbered 0, 1 and 2 in the order of the three
      // coefficient sets. At 1070 the scaled time is (1070 - 1050) / 50 = 0.4, so the partials for
      // k = 0, 1 and 2 carry the factors 1, 0.4 and 0.16.
      const std::vector<double> partial =
          camera.ToReferencePartial(look, static_cast<SpiceRotation::PartialType>(angle), k);
      const std::vector<double> base = camera.ReferenceVector(look);
      c[angle][static_cast<size_t>(k)] += step;
      // Setting coefficients evaluates the rotation again at the current time, so the vector below
      // already sees the moved one. The step is taken back afterwards to leave the next pair its
      // original fit.
      camera.SetPolynomial(c[0], c[1], c[2]);
      const std::vector<double> moved = camera.ReferenceVector(look);
      for (size_t i = 0; i < 3; i++) EXPECT_NEAR((moved[i] - base[i]) / step, partial[i], 1e-6);
      c[angle][static_cast<size_t>(k)] -= step;
      camera.SetPolynomial(c[0], c[1], c[2]);
    }
  }
  expectError([&] { camera.DPolynomial(3); }, IException::ProgrammerError, "Coeff index, 3 exceeds degree of polynomial");
  EXPECT_EQ(camera.DPolynomial(0), 1.0);

  // The time derivative of the matrix, and the angular velocity made from it, against the turn.
  std::vector<double> dCJ;
  camera.SetEphemerisTime(et);
  camera.DCJdt(dCJ);
  // Copied before the time moves on by a millisecond, because the forward difference needs both
  // matrices.
  const std::vector<double> before = camera.TimeBasedMatrix();
  camera.SetEphemerisTime(et + 1e-3);
  const std::vector<double> after = camera.TimeBasedMatrix();
  for (size_t i = 0; i < 9; i++) EXPECT_NEAR((after[i] - before[i]) / 1e-3, dCJ[i], 1e-8);
  const double *axis = NavigationKernels::busAxis();
  // Read at et + 1e-3, which does not matter for a uniform turn. The tolerance allows for the
  // degree-2 fit, from whose derivative this velocity is made.
  expectNear(camera.AngularVelocity(),
             {NavigationKernels::BusRate * axis[0], NavigationKernels::BusRate * axis[1],
              NavigationKernels::BusRate * axis[2]},
             5e-7, "angular velocity of the fit");

  // A cache without a fit has no polynomials to differentiate, so computing the angular velocity
  // is refused.
  SpiceRotation cached(Camera);
  cached.LoadCache(1000.0, 1100.0, 21);
  expectError([&] { cached.ComputeAv(); }, IException::ProgrammerError,
              "The SpiceRotation pointing angles must be fit to polynomials in order to compute angular velocity");
}

TEST_F(SpiceRotationTest, ExtrapolationCarriesTheTurnOnAtItsRate) {
  // The bus turns about a tilted axis: the matrix ahead is the turn continued, not turned about the other side.
  SpiceRotation camera(Camera);
  camera.SetEphemerisTime(3000.0);
  EXPECT_EQ(camera.Extrapolate(3000.0), camera.TimeBasedMatrix());
  // Two times ahead and one 500 seconds behind, all reached without another SetEphemerisTime: the
  // single toolkit evaluation at 3000 supplies what the turn is continued from.
  for (double later : {3001.0, 3100.0, 2500.0}) {
    expectNear(camera.Extrapolate(later), busMatrix(later), 1e-12, std::to_string(later));
  }
}

TEST_F(SpiceRotationTest, ReloadingTurnsAFitBackIntoTheFullCache) {
  SpiceRotation camera(Camera);
  camera.LoadCache(1000.0, 1100.0, 21);
  camera.SetPolynomial();
  // Twenty-one entries over 100 seconds lie 5 apart, so 1035 is a cache time. There the reloaded
  // cache has to repeat the fit; between entries it would interpolate instead.
  camera.SetEphemerisTime(1035.0);
  const std::vector<double> fitted = camera.TimeBasedMatrix();
  // LineCache changes the object as well as returning a table: the fit is evaluated at the full
  // cache times and becomes the cache. The records have eight fields because the fit also yields
  // angular velocities.
  Table table = camera.LineCache("InstrumentPointing");
  EXPECT_EQ(camera.GetSource(), SpiceRotation::Memcache);
  EXPECT_EQ(table.Records(), 21);
  EXPECT_EQ(fieldNames(table).size(), 8);
  expectNear(camera.TimeBasedMatrix(), fitted, 1e-15, "the fit at a cache time");

  SpiceRotation cached(Camera);
  cached.LoadCache(1000.0, 1100.0, 21);
  expectError([&] { cached.ReloadCache(); }, IException::ProgrammerError,
              "The SpiceRotation has not yet been fit to a function");

  // One entry with a degree-0 fit is written as one quaternion record.
  SpiceRotation single(Camera);
  single.LoadCache(1050.0);
  single.SetPolynomial();
  // The polynomial form would take two records, the constants and the closing one, so a single
  // record that starts with J2000Q0 shows that the quaternion form was chosen.
  Table one = single.Cache("InstrumentPointing");
  EXPECT_EQ(one.Records(), 1);
  EXPECT_EQ(fieldNames(one).front(), "J2000Q0");
}
