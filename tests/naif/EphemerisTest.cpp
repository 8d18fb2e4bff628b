/*
 * Checks the states and light times that the SPK reader gives against orbits and straight lines
 * known in closed form. A StateFunction is the common source: SpkSegmentData turns it into the
 * words of a segment, DafWriter puts the segment into a file, load furnishes the file, and state
 * asks spkez_c for what the same function then gives directly. Loaded files add up and compete by
 * priority, so loops that reuse a target call kclear_c before each case. Distances are in
 * kilometres and times in seconds past J2000. Tests that expect an error read the toolkit's short
 * message and clear it with reset_c before they go on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DafWriter.h"
#include "NaifToolkit.h"
#include "NavigationKernels.h"
#include "Polynomials.h"
#include "SpkSegmentData.h"
#include "ToolkitFixture.h"

using Tavi::Testing::DafWriter;
using Tavi::Testing::StateFunction;
namespace SpkSegmentData = Tavi::Testing::SpkSegmentData;

namespace {

// Kilometres per second: a distance in kilometres divided by it is a light time in seconds.
const double C = 299792.458;

// A circular orbit in a plane tilted about the x axis: the closed form the
// segments are written from and checked against.
StateFunction circle(double radius, double period, double phase, double tilt = 0.0) {
  // The closure copies the parameters, since it is called long after this function has returned.
  // It fills position in s[0] to s[2] and velocity in s[3] to s[5], the order used throughout.
  return [=](double t, double s[6]) {
    Tavi::Testing::NavigationKernels::circle(radius, period, phase, tilt, t, s);
  };
}

// Uniform motion from a position at t = 0.
StateFunction line(std::vector<double> position, std::vector<double> velocity) {
  // The velocity is the exact rate of the position, so an interpolator of any degree of 1 or more
  // reproduces this motion up to rounding, whatever the step.
  return [=](double t, double s[6]) {
    for (int i = 0; i < 3; ++i) {
      s[i] = position[static_cast<size_t>(i)] + velocity[static_cast<size_t>(i)] * t;
      s[i + 3] = velocity[static_cast<size_t>(i)];
    }
  };
}

// Epochs whose spacing varies between 0.8 and 1.2 times step, by a fixed rule, so that runs are
// repeatable. From 0 with a step of 60 the second epoch is 60 * (0.8 + 0.4 * 0.618034) = 62.83 and
// the third 116.50. The last epoch is at or past stop, so the data reach the end of the coverage.
// step has to be positive, or the loop would not end.
std::vector<double> unevenEpochs(double start, double stop, double step) {
  std::vector<double> epochs;
  // empty() is tested first because back() may not be called on an empty vector.
  for (int i = 0; epochs.empty() || epochs.back() < stop; ++i) {
    epochs.push_back(epochs.empty() ? start : epochs.back() + step * (0.8 + 0.4 * std::fmod(i * 0.618034, 1.0)));
  }
  return epochs;
}

// The two doubles of a summary: the first and last time for which the segment answers. They are
// given apart from the data, whose epochs may run past stop.
std::vector<double> spkDescriptor(double start, double stop) {
  return {start, stop};
}

// The first four integers of a summary. Frame 1 is J2000 and 17 is ECLIPJ2000 in the toolkit's
// numbering.
std::vector<int> spkIntegers(int target, int centre, int frame, int type) {
  return {target, centre, frame, type};
}

// Type 13, a window of 8 states every 60 s or so: exact to far below a
// millimetre for the orbits used here.
std::vector<double> hermiteData(const StateFunction &f, double start, double stop, double step = 60.0) {
  // The word stored for the window is its size less one, so 7 means 8 states; with positions and
  // velocities these fix a polynomial of degree 15.
  return SpkSegmentData::unequalSteps(unevenEpochs(start, stop, step), f, 7);
}

class EphemerisTest : public ToolkitFixture {
 protected:
  std::string write(const std::string &name, DafWriter &writer) {
    return writer.write(folder() + "/" + name);
  }

  // Takes its own copy of the writer, so a test can go on using or extending the one it passed. A
  // failed load is reported but does not end the test, since the path is returned either way.
  std::string load(const std::string &name, DafWriter writer) {
    std::string path = write(name, writer);
    furnsh_c(path.c_str());
    EXPECT_FALSE(failed_c()) << longMessage();
    return path;
  }

  // Does not look at the error state, because tests of failing requests call it too; a caller that
  // expects success checks failed_c itself.
  std::vector<double> state(int target, double et, const char *frame, const char *correction, int observer,
                            double *lightTime = nullptr) {
    // The outputs start at -1, so a call that writes nothing yields a state that no orbit here
    // would match. lightTime may be left null when it is not wanted.
    double s[6] = {-1, -1, -1, -1, -1, -1}, lt = -1;
    spkez_c(target, et, frame, correction, observer, s, &lt);
    if (lightTime != nullptr) {
      *lightTime = lt;
    }
    return std::vector<double>(s, s + 6);
  }

  static std::vector<double> closedForm(const StateFunction &f, double et) {
    double s[6];
    f(et, s);
    return std::vector<double>(s, s + 6);
  }
};

// Returns void because ASSERT_EQ needs it. A wrong size ends only this function, before an index
// could run past the vector, and the calling test continues.
void expectStateNear(const std::vector<double> &actual, const std::vector<double> &expected, double positionTolerance,
                     double velocityTolerance, const std::string &what) {
  ASSERT_EQ(actual.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(actual[i], expected[i], i < 3 ? positionTolerance : velocityTolerance) << what << " component " << i;
  }
}

// Component by component, a minus b; b must be at least as long as a.
std::vector<double> difference(const std::vector<double> &a, const std::vector<double> &b) {
  std::vector<double> d(a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    d[i] = a[i] - b[i];
  }
  return d;
}

// Every segment type gives the orbit it was written from, at interval
// boundaries and at the ends of its coverage, in either byte order.
TEST_F(EphemerisTest, SegmentTypesReproduceTheOrbitTheyWereWrittenFrom) {
  // The span of 18000 s is three turns of the orbit, and equally 30 records of 600 s or 300 steps
  // of 60 s, which take 301 states.
  StateFunction orbit = circle(7000.0, 6000.0, 0.3, 0.4);
  const double start = 0.0, stop = 18000.0;
  struct Case {
    const char *what;
    int type;
    std::vector<double> data;
    bool big;
  };
  // For types 8 to 13 the last argument is the window size less one: 9 makes a window of 10
  // states, hence even, and 10 makes one of 11. Types 8 and 12 compute their epochs from a start
  // and a step, while 9 and 13 carry a list of them.
  const Case cases[] = {
    {"type 2", 2, SpkSegmentData::chebyshev(2, orbit, start, 600.0, 30, 16), false},
    {"type 2, other byte order", 2, SpkSegmentData::chebyshev(2, orbit, start, 600.0, 30, 16), true},
    {"type 3", 3, SpkSegmentData::chebyshev(3, orbit, start, 600.0, 30, 16), false},
    {"type 8, even window", 8, SpkSegmentData::equalSteps(start, 60.0, 301, orbit, 9), false},
    {"type 8, odd window", 8, SpkSegmentData::equalSteps(start, 60.0, 301, orbit, 10), false},
    {"type 9, even window", 9, SpkSegmentData::unequalSteps(unevenEpochs(start, stop, 40.0), orbit, 9), false},
    {"type 9, odd window", 9, SpkSegmentData::unequalSteps(unevenEpochs(start, stop, 40.0), orbit, 10), false},
    {"type 12, even window", 12, SpkSegmentData::equalSteps(start, 60.0, 301, orbit, 5), false},
    {"type 12, odd window", 12, SpkSegmentData::equalSteps(start, 60.0, 301, orbit, 6), false},
    {"type 13, even window", 13, SpkSegmentData::unequalSteps(unevenEpochs(start, stop, 60.0), orbit, 5), false},
    {"type 13, odd window", 13, SpkSegmentData::unequalSteps(unevenEpochs(start, stop, 60.0), orbit, 6), false},
  };
  // 599.999 and 600 lie either side of a boundary between Chebyshev records, and stop is the very
  // end of the last one, where a record number taken as 18000 / 600 = 30 would be one too many.
  const double epochs[] = {start, 0.1, 599.999, 600.0, 777.7, 6000.0, 12345.6, 17999.0, stop};
  int index = 0;
  for (const Case &c : cases) {
    // The cases share a target and coverage, so earlier files are dropped to make sure that this
    // case's data give the answer.
    kclear_c();
    DafWriter writer("DAF/SPK", 2, 6);
    writer.bigEndian(c.big).segment(spkDescriptor(start, stop), spkIntegers(-1001, 499, 1, c.type), c.data);
    load("orbit" + std::to_string(index++) + ".bsp", writer);
    for (double et : epochs) {
      // Tolerances of a millimetre in position and a micrometre per second in velocity.
      expectStateNear(state(-1001, et, "J2000", "NONE", 499), closedForm(orbit, et), 1e-6, 1e-9,
                      std::string(c.what) + " at " + std::to_string(et));
    }
    double lt = 0;
    // Light time is returned even without a correction. On a circle the distance is the radius at
    // any time, so it is 7000 / C, about 0.02335 s.
    state(-1001, 100.0, "J2000", "NONE", 499, &lt);
    EXPECT_NEAR(lt, 7000.0 / C, 1e-12) << c.what;
    double position[3], positionLt = 0;
    // The call for positions alone has to agree with the closed form as well, at a time inside a
    // record.
    spkezp_c(-1001, 777.7, "J2000", "NONE", 499, position, &positionLt);
    std::vector<double> expected = closedForm(orbit, 777.7);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(position[i], expected[static_cast<size_t>(i)], 1e-6) << c.what << " spkezp_c";
    }
    EXPECT_FALSE(failed_c()) << c.what << ": " << longMessage();
  }
}

// Which states an interpolating segment uses: with all states zero but one,
// the result is zero exactly when that state lies outside the window. Odd
// windows centre on the nearest state (a tie goes to the later one), even
// windows start d/2 before the last state strictly earlier than the time,
// and windows are pushed inside the segment at its ends.
TEST_F(EphemerisTest, InterpolationWindowsFollowThePublishedRule) {
  struct Case {
    int type;
    int storedValue;
    double et;
    int spike;
    bool inWindow;
  };
  // States lie at 0, 10, ... 190. Type 9 with the stored value 2 has a window of 3: at 24 the
  // nearest state is 2 and the window is 1 to 3, while at 25 the tie goes to state 3 and it is 2
  // to 4. With 3 the window is 4: at 20.5 it starts one before state 2 and is 1 to 4. At 188 it
  // would be 17 to 20, which is moved to 16 to 19. The pairs of spikes sit on either side of these
  // edges.
  const Case cases[] = {
    {9, 2, 24.0, 1, true},  {9, 2, 24.0, 4, false}, {9, 2, 25.0, 1, false}, {9, 2, 25.0, 4, true},
    {9, 3, 20.5, 0, false}, {9, 3, 20.5, 4, true},  {9, 3, 19.5, 0, true},  {9, 3, 19.5, 4, false},
    {9, 3, 1.0, 3, true},   {9, 3, 1.0, 4, false},  {9, 3, 188.0, 15, false}, {9, 3, 188.0, 16, true},
    {8, 2, 24.0, 1, true},  {8, 2, 25.0, 1, false}, {8, 2, 25.0, 4, true},  {8, 3, 20.5, 0, false},
    {8, 3, 19.5, 0, true},  {8, 3, 188.0, 16, true}, {8, 3, 188.0, 15, false},
    {13, 1, 24.0, 1, false}, {13, 1, 24.0, 2, true}, {13, 1, 25.0, 3, true}, {13, 1, 25.0, 1, false},
    {13, 2, 20.5, 1, true},  {13, 2, 20.5, 0, false}, {13, 2, 19.5, 3, true}, {13, 2, 19.5, 0, false},
    {13, 2, 25.0, 4, true},  {13, 2, 25.0, 1, false}, {12, 1, 25.0, 3, true}, {12, 1, 25.0, 1, false},
  };
  const int count = 20;
  std::vector<double> epochs;
  for (int i = 0; i < count; ++i) {
    epochs.push_back(10.0 * i);
  }
  int index = 0;
  for (const Case &c : cases) {
    kclear_c();
    // Ones in all six components at the chosen state, zeros at the others. The epoch is compared
    // with a small tolerance because it may have been computed from a start and a step.
    StateFunction spike = [&](double t, double s[6]) {
      for (int i = 0; i < 6; ++i) {
        s[i] = std::fabs(t - 10.0 * c.spike) < 1e-9 ? 1.0 : 0.0;
      }
    };
    std::vector<double> data = c.type == 8 || c.type == 12
                                   ? SpkSegmentData::equalSteps(0.0, 10.0, count, spike, c.storedValue)
                                   : SpkSegmentData::unequalSteps(epochs, spike, c.storedValue);
    DafWriter writer("DAF/SPK", 2, 6);
    writer.segment(spkDescriptor(0.0, 190.0), spkIntegers(-3, 399, 1, c.type), data);
    load("window" + std::to_string(index++) + ".bsp", writer);
    std::vector<double> s = state(-3, c.et, "J2000", "NONE", 399);
    // An exact comparison with zero will do, since a window of zero states interpolates to exactly
    // zero. None of the times tested is itself an epoch; there the other states would have no
    // weight and the spike could be in the window unseen.
    EXPECT_EQ(s[0] != 0.0, c.inWindow) << "type " << c.type << " window " << c.storedValue + 1 << " at " << c.et
                                       << ", state " << c.spike;
  }
}

// A state of the reverse pair is the negated state.
TEST_F(EphemerisTest, ChainsOfCentresMeetAtTheFirstCommonBody) {
  // The earth and the moon circle body 3 half a turn apart with the same period, and body 3
  // circles body 0.
  StateFunction emb = circle(1.496e8, 3.15576e7, 1.0, 0.4091);
  StateFunction earth = circle(4671.0, 2.3606e6, 2.0, 0.4091);
  StateFunction moon = circle(379700.0, 2.3606e6, 2.0 + M_PI, 0.4091);
  // The craft's orbit is given in ECLIPJ2000, obliquity 84381.448 arcseconds.
  StateFunction craft = circle(2000.0, 7000.0, 0.5, 1.2);
  const double start = 0.0, stop = 20000.0;
  DafWriter writer("DAF/SPK", 2, 6);
  // The segments form the chain -99 to 301 to 3 to 0, with 399 also hanging from 3. A request for
  // -99 relative to 399 therefore has to join two branches at 3, and one relative to 0 has to
  // follow the chain to its end. Only the craft's segment is in frame 17, so its part needs
  // turning before it can be added to the rest.
  writer.segment(spkDescriptor(start, stop), spkIntegers(3, 0, 1, 2),
                 SpkSegmentData::chebyshev(2, emb, start, stop - start, 1, 15))
      .segment(spkDescriptor(start, stop), spkIntegers(399, 3, 1, 2),
               SpkSegmentData::chebyshev(2, earth, start, stop - start, 1, 15))
      .segment(spkDescriptor(start, stop), spkIntegers(301, 3, 1, 2),
               SpkSegmentData::chebyshev(2, moon, start, stop - start, 1, 15))
      .segment(spkDescriptor(start, stop), spkIntegers(-99, 301, 17, 13), hermiteData(craft, start, stop, 50.0));
  load("chain.bsp", writer);

  const double epsilon = 84381.448 / 3600.0 * M_PI / 180.0;
  // Turns a state about the x axis by the obliquity, about 23.4393 degrees: k = 0 handles the
  // position and k = 3 the velocity. The frames do not rotate against each other, so the velocity
  // takes the same turn with no further term. y and z are saved because the first assignment would
  // spoil the second.
  auto eclipticToJ2000 = [epsilon](std::vector<double> s) {
    for (size_t k = 0; k < 6; k += 3) {
      double y = s[k + 1], z = s[k + 2];
      s[k + 1] = std::cos(epsilon) * y - std::sin(epsilon) * z;
      s[k + 2] = std::sin(epsilon) * y + std::cos(epsilon) * z;
    }
    return s;
  };
  auto plus = [](std::vector<double> a, const std::vector<double> &b) {
    for (size_t i = 0; i < 6; ++i) {
      a[i] += b[i];
    }
    return a;
  };
  for (double et : {0.0, 4321.0, 20000.0}) {
    std::vector<double> craftFromMoon = eclipticToJ2000(closedForm(craft, et));
    // Craft from moon plus moon from body 3, less earth from body 3; the motion of body 3 itself
    // drops out.
    std::vector<double> craftFromEarth =
        difference(plus(craftFromMoon, closedForm(moon, et)), closedForm(earth, et));
    expectStateNear(state(-99, et, "J2000", "NONE", 399), craftFromEarth, 1e-6, 1e-9, "craft from earth");
    std::vector<double> earthFromCraft = state(399, et, "J2000", "NONE", -99);
    for (double &v : earthFromCraft) {
      v = -v;
    }
    expectStateNear(earthFromCraft, craftFromEarth, 1e-6, 1e-9, "earth from craft, negated");
    // The fitted series of an orbit of 1.5e8 km carry rounding of a few 1e-9 km/s in their rates.
    expectStateNear(state(-99, et, "J2000", "NONE", 0), plus(plus(craftFromMoon, closedForm(moon, et)), closedForm(emb, et)),
                    1e-5, 2e-8, "craft from the barycentre");
    // In ECLIPJ2000 the craft relative to the moon is the closed form itself.
    expectStateNear(state(-99, et, "ECLIPJ2000", "NONE", 301), closedForm(craft, et), 1e-6, 1e-9,
                    "craft from moon, ecliptic");
  }
  EXPECT_FALSE(failed_c()) << longMessage();
}

// Later files win over earlier ones, later segments of a file over earlier
// ones, coverage ends count, and a segment with another centre masks what
// lies below it.
TEST_F(EphemerisTest, SegmentsAreChosenByPriorityAndCoverage) {
  // Three radii at the same period and phase, so the distance from the centre tells which segment
  // answered.
  StateFunction low = circle(7000.0, 6000.0, 0.0), high = circle(8000.0, 6000.0, 0.0), last = circle(9000.0, 6000.0, 0.0);
  DafWriter first("DAF/SPK", 2, 6);
  first.segment(spkDescriptor(0.0, 1000.0), spkIntegers(-5, 399, 1, 13), hermiteData(low, 0.0, 1000.0));
  std::string firstPath = load("first.bsp", first);
  DafWriter second("DAF/SPK", 2, 6);
  second.segment(spkDescriptor(500.0, 1500.0), spkIntegers(-5, 399, 1, 13), hermiteData(high, 500.0, 1500.0))
      .segment(spkDescriptor(900.0, 1100.0), spkIntegers(-5, 399, 1, 13), hermiteData(last, 900.0, 1100.0, 20.0));
  std::string secondPath = load("second.bsp", second);
  struct Case {
    double et;
    double radius;
  };
  // At 500 and 1100 a segment that is just beginning or ending still answers. At 1000 all three
  // segments cover the time and the last one of the later file wins; at 1100.5 it no longer
  // applies and the segment before it in the same file takes over.
  for (const Case &c : {Case{200.0, 7000.0}, Case{500.0, 8000.0}, Case{700.0, 8000.0}, Case{1000.0, 9000.0},
                        Case{1100.0, 9000.0}, Case{1100.5, 8000.0}, Case{1500.0, 8000.0}}) {
    std::vector<double> s = state(-5, c.et, "J2000", "NONE", 399);
    // With no tilt the orbit stays in the x-y plane, so x and y alone give the radius.
    EXPECT_NEAR(std::hypot(s[0], s[1]), c.radius, 1e-6) << c.et;
  }
  // The sevens are marks: the checks below show that the failing call wrote neither the state nor
  // the light time. The time is one millisecond past the last coverage.
  double s[6] = {7, 7, 7, 7, 7, 7}, lt = 7;
  spkez_c(-5, 1500.001, "J2000", "NONE", 399, s, &lt);
  EXPECT_EQ(shortMessage(), "SPICE(SPKINSUFFDATA)");
  EXPECT_EQ(longMessage(), "Insufficient ephemeris data has been loaded to compute the state of -5 relative to 399 "
                           "(EARTH) at the ephemeris epoch 2000 JAN 01 12:25:00.001000 (TDB).");
  EXPECT_EQ(std::vector<double>(s, s + 6), std::vector<double>(6, 7.0)) << "outputs untouched";
  EXPECT_EQ(lt, 7.0);
  reset_c();

  // The new file has the highest priority and gives -5 relative to 10. Nothing loaded links 10 to
  // 399, so the request fails although older segments would answer it.
  DafWriter masking("DAF/SPK", 2, 6);
  masking.segment(spkDescriptor(0.0, 1000.0), spkIntegers(-5, 10, 1, 13), hermiteData(low, 0.0, 1000.0));
  std::string maskingPath = load("masking.bsp", masking);
  state(-5, 200.0, "J2000", "NONE", 399);
  EXPECT_EQ(shortMessage(), "SPICE(SPKINSUFFDATA)") << "the segment relative to the sun hides the one relative to earth";
  reset_c();
  // With both later files gone the first must serve again; at 700 the answer was 8000 while the
  // second file was loaded.
  unload_c(maskingPath.c_str());
  unload_c(secondPath.c_str());
  std::vector<double> again = state(-5, 700.0, "J2000", "NONE", 399);
  EXPECT_NEAR(std::hypot(again[0], again[1]), 7000.0, 1e-6) << "the first file shows through again";
}

// Reception: the light left the target lt before the epoch; transmission:
// it reaches the target lt after. For uniform motion the converged light
// time solves a quadratic exactly.
TEST_F(EphemerisTest, LightTimeFollowsTheReferenceFormulas) {
  StateFunction target = line({4.0e8, -1.0e8, 3.0e7}, {20.0, -15.0, 7.0});
  StateFunction observer = line({1.0e8, 5.0e7, -2.0e7}, {-25.0, 10.0, 3.0});
  DafWriter writer("DAF/SPK", 2, 6);
  // The light time is about 1131 s here, so the target is needed that long before and after the
  // epoch of 100; coverage of 5000 s either way leaves room. The coarse step costs nothing for
  // uniform motion.
  writer.segment(spkDescriptor(-5000.0, 5000.0), spkIntegers(-7, 0, 1, 13), hermiteData(target, -5000.0, 5000.0, 500.0))
      .segment(spkDescriptor(-5000.0, 5000.0), spkIntegers(-8, 0, 1, 13),
               hermiteData(observer, -5000.0, 5000.0, 500.0));
  load("lines.bsp", writer);
  const double et = 100.0;
  std::vector<double> t = closedForm(target, et), o = closedForm(observer, et);
  std::vector<double> d = difference(t, o);
  // s is the sign of the light time in the target's epoch: -1 for light received at et, +1 for
  // light sent at et.
  for (double s : {-1.0, 1.0}) {
    const char *once = s < 0 ? "LT" : "XLT";
    const char *converged = s < 0 ? "CN" : "XCN";
    // |D + s VT lt|^2 = c^2 lt^2
    double a = t[3] * t[3] + t[4] * t[4] + t[5] * t[5] - C * C;
    double b = 2.0 * s * (d[0] * t[3] + d[1] * t[4] + d[2] * t[5]);
    double cc = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // a is negative because the target is slower than light, and cc is positive, so the roots have
    // opposite signs. Subtracting the square root makes the numerator negative too, which picks
    // the positive root.
    double exact = (-b - std::sqrt(b * b - 4 * a * cc)) / (2 * a);
    double lt = 0;
    std::vector<double> cn = state(-7, et, "J2000", converged, -8, &lt);
    EXPECT_NEAR(lt, exact, 1e-12 * exact) << converged;
    // Only the target is moved by the light time; the observer stays at et.
    std::vector<double> expected = difference(closedForm(target, et + s * exact), o);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(cn[static_cast<size_t>(i)], expected[static_cast<size_t>(i)], 1e-5) << converged;
    }

    // The single iteration starts from the uncorrected distance, moves the target by that light
    // time and stops there.
    double geometric = std::sqrt(cc) / C, oneLt = 0;
    std::vector<double> expectedOnce = difference(closedForm(target, et + s * geometric), o);
    std::vector<double> lt1 = state(-7, et, "J2000", once, -8, &oneLt);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(lt1[static_cast<size_t>(i)], expectedOnce[static_cast<size_t>(i)], 1e-5) << once;
    }
    double onceDistance = std::sqrt(expectedOnce[0] * expectedOnce[0] + expectedOnce[1] * expectedOnce[1] +
                                    expectedOnce[2] * expectedOnce[2]);
    // The light time reported is that of the moved target, not the geometric one it was moved by.
    EXPECT_NEAR(oneLt, onceDistance / C, 1e-12) << once << " returns the light time of the corrected vector";
    // Guards the test itself: were the two values equal, a reader that iterated to the end for
    // both flags would pass unnoticed.
    EXPECT_GT(std::fabs(oneLt - exact), 1e-9) << once << " is one iteration, not converged";

    // The velocity is the rate of the corrected position.
    std::vector<double> before = state(-7, et - 1.0, "J2000", converged, -8);
    std::vector<double> after = state(-7, et + 1.0, "J2000", converged, -8);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(cn[static_cast<size_t>(i + 3)], (after[static_cast<size_t>(i)] - before[static_cast<size_t>(i)]) / 2.0,
                  1e-7)
          << converged << " velocity " << i;
    }
  }
  EXPECT_FALSE(failed_c()) << longMessage();
}

// Stellar aberration turns the corrected position towards the observer's
// velocity by the angle whose sine is the perpendicular part of v/c, and
// the velocity follows the turn (checked against positions a second apart
// for an accelerating observer).
TEST_F(EphemerisTest, StellarAberrationFollowsTheReferenceFormula) {
  StateFunction target = line({4.0e8, -1.0e8, 3.0e7}, {20.0, -15.0, 7.0});
  // The observer moves at 2 pi * 1e6 / 2e4, about 314 km/s, so v/c is near 1e-3 and the aberration
  // stands far above the tolerances. Its path is curved, which is why its segment has steps of 20
  // s and the target's 500 s.
  StateFunction observer = circle(1.0e6, 2.0e4, 0.2, 0.3);
  DafWriter writer("DAF/SPK", 2, 6);
  writer.segment(spkDescriptor(-5000.0, 5000.0), spkIntegers(-7, 0, 1, 13), hermiteData(target, -5000.0, 5000.0, 500.0))
      .segment(spkDescriptor(-5000.0, 5000.0), spkIntegers(-8, 0, 1, 13), hermiteData(observer, -5000.0, 5000.0, 20.0));
  load("aberration.bsp", writer);
  const double et = 250.0;
  for (double s : {-1.0, 1.0}) {
    const char *plain = s < 0 ? "CN" : "XCN";
    const char *stellar = s < 0 ? "CN+S" : "XCN+S";
    double plainLt = 0, stellarLt = 0;
    std::vector<double> r = state(-7, et, "J2000", plain, -8, &plainLt);
    std::vector<double> apparent = state(-7, et, "J2000", stellar, -8, &stellarLt);
    // Compared for equality, not nearness: the turn must leave the light time of the plain
    // correction exactly as it was.
    EXPECT_EQ(stellarLt, plainLt) << "stellar aberration does not change the light time";
    std::vector<double> o = closedForm(observer, et);
    double rho = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    double u[3], beta[3], along = 0, perpendicular[3], p2 = 0;
    for (int i = 0; i < 3; ++i) {
      u[i] = r[static_cast<size_t>(i)] / rho;
      // For reception, s = -1, beta is the observer's v/c; for transmission the sign flips and the
      // position turns away from the velocity.
      beta[i] = -s * o[static_cast<size_t>(i + 3)] / C;
      along += u[i] * beta[i];
    }
    for (int i = 0; i < 3; ++i) {
      // What is left of beta after taking out its part along the line of sight. Its length is the
      // sine of the angle, so p2 is the sine squared and sqrt(1 - p2) the cosine.
      perpendicular[i] = beta[i] - along * u[i];
      p2 += perpendicular[i] * perpendicular[i];
    }
    for (int i = 0; i < 3; ++i) {
      // The cosine along u and the sine across it make a unit vector, so the distance rho is
      // unchanged by the turn.
      EXPECT_NEAR(apparent[static_cast<size_t>(i)], rho * (std::sqrt(1 - p2) * u[i] + perpendicular[i]), 1e-5)
          << stellar << " position " << i;
    }
    // The observer's acceleration is taken from its velocities a second
    // either side, which leaves about 1e-8 of the aberration's rate.
    std::vector<double> before = state(-7, et - 0.5, "J2000", stellar, -8);
    // The two positions are one second apart, so their plain difference is already a rate.
    std::vector<double> after = state(-7, et + 0.5, "J2000", stellar, -8);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(apparent[static_cast<size_t>(i + 3)], after[static_cast<size_t>(i)] - before[static_cast<size_t>(i)],
                  1e-5)
          << stellar << " velocity " << i;
    }
    // Makes sure that the aberration's rate is large enough here to be seen; otherwise the
    // velocity check above could pass without it.
    EXPECT_GT(std::fabs(apparent[3] - r[3]), 1e-5) << "the velocity carries the rate of the aberration";
  }
  EXPECT_FALSE(failed_c()) << longMessage();
}

// Modified difference arrays: with only the first two differences the
// record is the cubic r0 + v0 D + D1 D^2/2 + D2 D^3/(6 G1), D = t - tL; the
// record used is the first whose final epoch is not before the time.
TEST_F(EphemerisTest, DifferenceLineSegmentsIntegrateTheirDifferences) {
  // delta is the time less the record's final epoch, so it is negative or zero within a record;
  // offset tells the two records apart.
  auto expected = [](double delta, double offset) { return SpkSegmentData::DifferenceLineCubic(offset).state(delta); };
  auto segment = [](int type, int tableSize) { return SpkSegmentData::differenceLines(type, tableSize); };
  struct Case {
    int type, tableSize;
  };
  // Type 1 has a fixed table of 15, while type 21 states its own size; 25 is the largest one
  // accepted.
  for (const Case &c : {Case{1, 15}, Case{21, 15}, Case{21, 20}, Case{21, 25}}) {
    kclear_c();
    DafWriter writer("DAF/SPK", 2, 6);
    writer.segment(spkDescriptor(0.0, 200.0), spkIntegers(-6, 399, 1, c.type), segment(c.type, c.tableSize));
    load("mda.bsp", writer);
    std::string what = "type " + std::to_string(c.type) + " table " + std::to_string(c.tableSize);
    // The records end at 100 and 200. Time 30 uses the first with delta -70, time 100 still uses
    // the first with delta 0, and 150 uses the second with delta -50 and offset 10.
    expectStateNear(state(-6, 30.0, "J2000", "NONE", 399), expected(30.0 - 100.0, 0.0), 1e-9, 1e-12, what + " at 30");
    expectStateNear(state(-6, 100.0, "J2000", "NONE", 399), expected(0.0, 0.0), 1e-9, 1e-12, what + " at 100");
    expectStateNear(state(-6, 150.0, "J2000", "NONE", 399), expected(150.0 - 200.0, 10.0), 1e-9, 1e-12,
                    what + " at 150");
    EXPECT_FALSE(failed_c()) << what << ": " << longMessage();
  }
  kclear_c();
  DafWriter tooLarge("DAF/SPK", 2, 6);
  tooLarge.segment(spkDescriptor(0.0, 200.0), spkIntegers(-6, 399, 1, 21), segment(21, 26));
  // One entry over the limit. The file loads without complaint, and the failure comes only when
  // the record is asked for.
  load("large.bsp", tooLarge);
  state(-6, 30.0, "J2000", "NONE", 399);
  EXPECT_EQ(shortMessage(), "SPICE(DIFFLINETOOLARGE)");
}

// Data the layer cannot read are errors with the outputs left alone, never
// a state.
TEST_F(EphemerisTest, UnreadableSegmentsAndRequestsAreErrors) {
  StateFunction orbit = circle(7000.0, 6000.0, 0.0);
  std::vector<double> chebyshev = SpkSegmentData::chebyshev(2, orbit, 0.0, 600.0, 2, 8);
  std::vector<double> wrongCount = chebyshev;
  // The last word is the number of records. The data hold 2, so 3 does not agree with the
  // segment's length.
  wrongCount.back() = 3;
  std::vector<double> noRadius = chebyshev;
  // A record opens with its midpoint and its radius; the time is divided by the radius to bring it
  // into the range of -1 to 1.
  noRadius[1] = 0.0;
  // Interpolation divides by the differences of the epochs in its window.
  std::vector<double> repeated = unevenEpochs(0.0, 1200.0, 60.0), undefined = repeated;
  // Epochs 2 and 3 lie in the first window of 8, which serves the request at 100. Equal epochs
  // make a difference of zero, and one that is not a number spoils each difference it enters.
  repeated[3] = repeated[2];
  undefined[3] = std::nan("");
  DafWriter writer("DAF/SPK", 2, 6);
  // One file holds a target for each kind of trouble. It loads cleanly, because none of this shows
  // until a segment's data are read. Target -12 is the sound one, used for the requests that are
  // wrong in themselves.
  writer.segment(spkDescriptor(0.0, 1200.0), spkIntegers(-10, 399, 1, 5), std::vector<double>(20, 1.0))
      .segment(spkDescriptor(0.0, 1200.0), spkIntegers(-11, 399, 1, 2), wrongCount, "WRONG COUNT")
      .segment(spkDescriptor(0.0, 1200.0), spkIntegers(-12, 399, 1, 2), chebyshev)
      .segment(spkDescriptor(0.0, 1200.0), spkIntegers(-13, 399, 1, 13),
               SpkSegmentData::unequalSteps(repeated, orbit, 7))
      .segment(spkDescriptor(0.0, 1200.0), spkIntegers(-14, 399, 1, 9),
               SpkSegmentData::unequalSteps(undefined, orbit, 7))
      .segment(spkDescriptor(0.0, 1200.0), spkIntegers(-15, 399, 1, 2), noRadius);
  std::string path = load("unreadable.bsp", writer);
  struct Case {
    int target;
    const char *frame;
    const char *correction;
    const char *code;
  };
  // The last case fails although -12 is readable: a light time correction needs both bodies
  // relative to the solar system barycentre, and these segments reach no further than 399.
  const Case cases[] = {
    {-10, "J2000", "NONE", "SPICE(SPKTYPENOTSUPP)"},
    {-11, "J2000", "NONE", "SPICE(BADSEGMENT)"},
    {-13, "J2000", "NONE", "SPICE(BADSEGMENT)"},
    {-14, "J2000", "NONE", "SPICE(BADSEGMENT)"},
    {-15, "J2000", "NONE", "SPICE(BADSEGMENT)"},
    {-12, "NO_SUCH_FRAME", "NONE", "SPICE(UNKNOWNFRAME)"},
    {-12, "J2000", "LT+Q", "SPICE(INVALIDOPTION)"},
    {-12, "J2000", "S", "SPICE(INVALIDOPTION)"},
    {-12, "J2000", "LT", "SPICE(SPKINSUFFDATA)"},
  };
  for (const Case &c : cases) {
    reset_c();
    double s[6] = {7, 7, 7, 7, 7, 7}, lt = 7;
    spkez_c(c.target, 100.0, c.frame, c.correction, 399, s, &lt);
    EXPECT_EQ(shortMessage(), c.code) << c.target << " " << c.correction;
    EXPECT_EQ(std::vector<double>(s, s + 6), std::vector<double>(6, 7.0));
  }
  // The case before left a failure pending, and the next request is meant to succeed.
  reset_c();
  EXPECT_EQ(state(-12, 100.0, " j2000 ", " lt + s ", -12), std::vector<double>(6, 0.0))
      << "flags and frame names ignore case and blanks; a body seen from itself is at rest";
  EXPECT_FALSE(failed_c()) << longMessage();
  // Asked again only for the long message, which has to name the segment and the file.
  state(-11, 100.0, "J2000", "NONE", 399);
  EXPECT_NE(longMessage().find("WRONG COUNT"), std::string::npos) << longMessage();
  EXPECT_NE(longMessage().find(path), std::string::npos) << longMessage();
}

}

// Directories are stored as doubles: a count or size that no int holds (not
// a number, out of range, not whole), or a start, interval length, first
// epoch or step that is not finite, is a damaged segment, never an int or a
// state made of it.
TEST_F(EphemerisTest, DirectoryWordsOutOfRangeAreRefused) {
  StateFunction orbit = circle(7000.0, 6000.0, 0.0);
  const std::vector<double> chebyshev = SpkSegmentData::chebyshev(2, orbit, 0.0, 600.0, 2, 8);
  // The segments are sound as built; each case then spoils a single word of a copy, so the refusal
  // can come from that word alone.
  const std::vector<double> hermite = hermiteData(orbit, 0.0, 1200.0);
  const std::vector<double> equalSteps = SpkSegmentData::equalSteps(0.0, 60.0, 21, orbit, 5);
  struct Case {
    int type;
    std::vector<double> data;
    size_t fromEnd;
    double word;
  };
  // Counted from the end, word 1 is the number of records or states. For type 2, words 2, 3 and 4
  // are the record size, the interval length and the start; for 13, word 2 is the window; for 8
  // and 12, words 3 and 4 are the step and the first epoch. 4294967303 is 2^32 + 7, which would
  // turn into the valid window word 7 if it were cut to 32 bits.
  const Case cases[] = {
    {2, chebyshev, 1, std::nan("")},
    {2, chebyshev, 1, 1e30},
    {2, chebyshev, 2, -1e30},
    {2, chebyshev, 2, 26.5},
    {2, chebyshev, 4, std::nan("")},
    {2, chebyshev, 3, HUGE_VAL},
    {13, hermite, 1, 1.6e29},
    {13, hermite, 2, std::nan("")},
    {13, hermite, 2, 4294967303.0},
    {12, equalSteps, 4, std::nan("")},
    {8, equalSteps, 4, -HUGE_VAL},
    {12, equalSteps, 3, HUGE_VAL},
  };
  int target = -20;
  for (const Case &c : cases) {
    // Unloads the file of the last case before the same name is written again.
    kclear_c();
    std::vector<double> data = c.data;
    data[data.size() - c.fromEnd] = c.word;
    DafWriter writer("DAF/SPK", 2, 6);
    writer.segment(spkDescriptor(0.0, 1200.0), spkIntegers(target, 399, 1, c.type), data);
    load("counts.bsp", writer);
    double s[6], lt = 0;
    spkez_c(target, 100.0, "J2000", "NONE", 399, s, &lt);
    EXPECT_EQ(shortMessage(), "SPICE(BADSEGMENT)") << "type " << c.type << ", word " << c.word;
    reset_c();
    target--;
  }
}

// The window word of a Lagrange or Hermite segment may be as large as an int
// holds; the window one larger is refused with its own size.
TEST_F(EphemerisTest, TheLargestWindowWordIsRefusedWithItsSize) {
  StateFunction orbit = circle(7000.0, 6000.0, 0.0);
  std::vector<double> data = hermiteData(orbit, 0.0, 1200.0);
  // The count is read from the data because unevenEpochs decides it; the message below must quote
  // it.
  const int states = static_cast<int>(data[data.size() - 1]);
  // 2^31 - 1, the largest 32-bit int. The window has one state more, 2147483648, which no such int
  // holds, so the message shows whether the sum was made in a wider type.
  data[data.size() - 2] = 2147483647.0;
  DafWriter writer("DAF/SPK", 2, 6);
  writer.segment(spkDescriptor(0.0, 1200.0), spkIntegers(-30, 399, 1, 13), data, "HUGE WINDOW");
  const std::string path = load("window.bsp", writer);
  double s[6], lt = 0;
  spkez_c(-30, 100.0, "J2000", "NONE", 399, s, &lt);
  EXPECT_EQ(shortMessage(), "SPICE(BADSEGMENT)");
  EXPECT_EQ(longMessage(), "The segment [HUGE WINDOW] of the binary kernel [" + path +
                               "] cannot be read: a window of 2147483648 states cannot be taken from " +
                               std::to_string(states) + " states.");
  reset_c();
}

// The test mission's type 13 ephemerides over their whole span, in order
// and in a scattered order (so that every window follows others), give the
// Hermite polynomial through each window's states to the last bit.
TEST_F(EphemerisTest, HermiteStatesOverTheMissionsSpanAreThoseOfTheirWindows) {
  using Tavi::Testing::NavigationKernels;
  const std::string path = NavigationKernels::writeEphemeris(folder() + "/mission.bsp");
  furnsh_c(path.c_str());
  ASSERT_FALSE(failed_c()) << longMessage();
  // The step and motion have to be those the mission's file is written with, because the expected
  // values are rebuilt from them and compared bit for bit.
  struct Body {
    int target;
    int centre;
    double step;
    void (*motion)(double, double[6]);
  };
  const Body bodies[] = {{NavigationKernels::Craft, NavigationKernels::Mars, 20.0, NavigationKernels::craftAboutMars},
                         {NavigationKernels::Mars, 0, 200.0, NavigationKernels::marsAboutBarycentre},
                         {NavigationKernels::Sun, 0, 200.0, NavigationKernels::sunAboutBarycentre}};
  std::vector<double> times;
  // 40001 times from 0 to Stop in rising order, both ends included.
  for (int i = 0; i <= 40000; ++i) {
    times.push_back(NavigationKernels::Stop * i / 40000.0);
  }
  for (int i = 0; i < 20000; ++i) {
    // Strides of 7919.123 s wrapped into the span, so that neighbouring requests mostly need
    // different windows; a reader that kept something of the window before would show it here.
    times.push_back(std::fmod(i * 7919.123, NavigationKernels::Stop));
  }
  // Compares representations instead of values, so that even 0.0 and -0.0 count as different.
  // memcpy is the permitted way to look at a double's bits.
  auto bitsOf = [](double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
  };
  for (const Body &body : bodies) {
    std::vector<double> epochs;
    // Each epoch is computed from its index, not by repeated addition, which would gather
    // rounding. The margin of 1e-9 keeps the epoch at Stop when rounding puts it slightly beyond.
    for (int i = 0; NavigationKernels::Start + i * body.step <= NavigationKernels::Stop + 1e-9; ++i) {
      epochs.push_back(NavigationKernels::Start + i * body.step);
    }
    const std::vector<double> data = SpkSegmentData::unequalSteps(epochs, body.motion, 7);
    const int window = 8;
    const int count = static_cast<int>(epochs.size());
    int differing = 0;
    for (double t : times) {
      // An odd span of 7: the window starts three states before the last one at or before the time.
      const int low = std::max(
          0, static_cast<int>(std::lower_bound(epochs.begin(), epochs.end(), t) - epochs.begin()) - 1);
      // lower_bound finds the first epoch not before t, so low is the last one strictly earlier,
      // or 0 at the start. A time equal to epochs[10] gives low = 9 and a window of 6 to 13. Near
      // the ends the window is pushed inside the table, which needs at least 8 states.
      const int first = std::max(0, std::min(low - 3, count - window));
      // The states come first in the data, six words to an epoch, so positions lie at states + c
      // and their rates at states + c + 3, with a stride of 6.
      const double *states = data.data() + 6 * first;
      double expected[6];
      for (int c = 0; c < 3; ++c) {
        TaviNaif::Polynomials::hermite(epochs.data() + first, states + c, states + c + 3, 6, window, t,
                                       expected[c], expected[c + 3]);
      }
      const std::vector<double> actual = state(body.target, t, "J2000", "NONE", body.centre);
      for (int c = 0; c < 6; ++c) {
        // The counter moves only when the bits differ, because && skips it otherwise. Every
        // difference is counted, but only the first three are printed, which keeps a general
        // failure readable.
        if (bitsOf(actual[static_cast<size_t>(c)]) != bitsOf(expected[c]) && differing++ < 3) {
          ADD_FAILURE() << "body " << body.target << " at " << t << ", component " << c << ": "
                        << actual[static_cast<size_t>(c)] << " against " << expected[c];
        }
      }
    }
    EXPECT_EQ(0, differing) << "body " << body.target;
  }
}
