/*
 * Checks the toolkit's frame transformations against rotations built independently from angles,
 * quaternions and published constants. Tests write small text or binary kernels, load them with
 * furnsh_c, and compare pxform_c, sxform_c and the lower-level calls with the expected matrices.
 * The cases go from built-in inertial frames through body orientation and fixed offsets to frame
 * lookup, faulty definitions and light-time corrected states. Matrices map coordinates from the
 * first named frame to the second, so a chain is multiplied from right to left. Kernel variables
 * and the error state carry over between calls inside a test, which is why the order of loads and
 * resets matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DafWriter.h"
#include "NaifToolkit.h"
#include "SpkSegmentData.h"
#include "ToolkitFixture.h"

using Tavi::Testing::DafWriter;
namespace SpkSegmentData = Tavi::Testing::SpkSegmentData;

namespace {

// Radians in one arcsecond; 84381.448 of them, the obliquity used below, are about 23.4393 degrees
// or 0.40909 radians.
const double Arcsecond = M_PI / (180.0 * 3600.0);
const double Degree = M_PI / 180.0;

// Wraps the array so that helpers can return a matrix by value, which a plain C array does not
// allow. The elements start uninitialised unless a caller gives them.
struct Matrix {
  double m[3][3];
};

// The right factor acts first: with b mapping A to B and a mapping B to C, the result maps A to C.
Matrix product(const Matrix &a, const Matrix &b) {
  Matrix r;
  mxm_c(a.m, b.m, r.m);
  return r;
}

// For a rotation the transpose is the inverse, so this turns a "from -> to" matrix into "to ->
// from".
Matrix transpose(const Matrix &a) {
  Matrix r;
  xpose_c(a.m, r.m);
  return r;
}

// Turns the axes, not the vector: a quarter turn about axis 3 has the rows (0, 1, 0), (-1, 0, 0)
// and (0, 0, 1).
Matrix frameRotation(double angle, int axis) {
  Matrix r;
  rotate_c(angle, axis, r.m);
  return r;
}

// Gives [a3]_x3 [a2]_x2 [a1]_x1, so a1 is applied first. Each angle stands next to its axis here,
// while eul2m_c takes the three angles and then the three axes; keep the reordering when changing
// the call.
Matrix euler(double a3, int x3, double a2, int x2, double a1, int x1) {
  Matrix r;
  eul2m_c(a3, a2, a1, x3, x2, x1, r.m);
  return r;
}

void expectMatrixNear(const double actual[3][3], const Matrix &expected, double tolerance, const std::string &what) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(actual[i][j], expected.m[i][j], tolerance) << what << " (" << i << "," << j << ")";
    }
  }
}

// The upper-left block of a row-major 6x6 is the rotation; the lower-left
// its rate, which must match the rotations a second either side.
void expectRateMatchesRotations(const char *from, const char *to, double et, double tolerance) {
  double xform[6][6], before[3][3], after[3][3];
  sxform_c(from, to, et, xform);
  pxform_c(from, to, et - 1.0, before);
  pxform_c(from, to, et + 1.0, after);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // The samples are two seconds apart, hence the division by 2. The rate block is in units per
      // second and sits three rows below the rotation.
      EXPECT_NEAR(xform[i + 3][j], (after[i][j] - before[i][j]) / 2.0, tolerance)
          << from << " -> " << to << " rate (" << i << "," << j << ")";
      // These two blocks are compared exactly: velocity does not feed into position, and it is
      // rotated by the same matrix as the position.
      EXPECT_EQ(xform[i][j + 3], 0.0);
      EXPECT_EQ(xform[i + 3][j + 3], xform[i][j]);
    }
  }
}

class FrameTest : public ToolkitFixture {
 protected:
  // A failed call is reported here but does not stop the test, and the matrix returned may then
  // hold unset values. Tests that expect an error call pxform_c directly instead.
  Matrix rotation(const char *from, const char *to, double et) {
    Matrix r;
    pxform_c(from, to, et, r.m);
    EXPECT_FALSE(failed_c()) << from << " -> " << to << ": " << longMessage();
    return r;
  }

  // The assertion leaves this helper, not the calling test, which runs on after a failed load. It
  // also fails if an earlier error was not reset.
  void loadText(const std::string &name, const std::string &text) {
    furnsh_c(writeKernel(name, text).c_str());
    ASSERT_FALSE(failed_c()) << longMessage();
  }
};

// Pole terms are in degrees and degrees per Julian century, the prime meridian in degrees and
// degrees per day. At J2000 just the first number of each list counts.
const char *const MarsConstants =
    "\\begindata\n"
    "BODY499_POLE_RA = ( 317.68143 -0.1061 0. )\n"
    "BODY499_POLE_DEC = ( 52.88650 -0.0609 0. )\n"
    "BODY499_PM = ( 176.630 350.89198226 0. )\n";

TEST_F(FrameTest, InertialFramesAreTheBuiltInRotations) {
  Matrix b1950 = rotation("J2000", "B1950", 0.0);
  const double rows[3][3] = {{0.9999257079523629, 0.0111789381264277, 0.0048590038414544},
                             {-0.0111789381377700, 0.9999375133499887, -0.0000271579262585},
                             {-0.0048590038153593, -0.0000271625947142, 0.9999881946023742}};
  expectMatrixNear(rows, b1950, 1e-15, "J2000 -> B1950");
  // Case and outer blanks in frame names do not matter, and an epoch of 1e9 seconds changes
  // nothing between inertial frames.
  Matrix de140 = rotation("j2000", " DE-140 ", 1e9);
  EXPECT_NEAR(de140.m[0][0], 0.9999256765384668, 1e-15);
  EXPECT_NEAR(de140.m[0][1], 0.0111817701198, 1e-13);
  EXPECT_NEAR(de140.m[0][2], 0.00485895215838, 1e-13);

  Matrix ecliptic = frameRotation(84381.448 * Arcsecond, 1);
  expectMatrixNear(rotation("J2000", "ECLIPJ2000", 0.0).m, ecliptic, 1e-15, "J2000 -> ECLIPJ2000");
  // The angles are 327, 62.6 and 282.25 degrees plus 0.525 arcseconds. They start from B1950, so
  // the J2000 -> B1950 matrix is the rightmost factor.
  Matrix galactic = product(product(product(product(frameRotation(1177200.0 * Arcsecond, 3),
                                                    frameRotation(225360.0 * Arcsecond, 1)),
                                            frameRotation(1016100.0 * Arcsecond, 3)),
                                    frameRotation(0.525 * Arcsecond, 3)),
                            b1950);
  expectMatrixNear(rotation("J2000", "GALACTIC", 0.0).m, galactic, 1e-14, "J2000 -> GALACTIC");
  // The path runs through J2000: back out of the ecliptic with the transpose, then on to galactic.
  expectMatrixNear(rotation("ECLIPJ2000", "GALACTIC", 0.0).m, product(galactic, transpose(ecliptic)), 1e-14,
                   "ECLIPJ2000 -> GALACTIC");
  // The angles are 90, 37.114 and -42.319 degrees, which put the z axis at right ascension 317.681
  // and declination 52.886.
  Matrix marsIau = euler(324000.0 * Arcsecond, 3, 133610.4 * Arcsecond, 2, -152348.4 * Arcsecond, 3);
  expectMatrixNear(rotation("MARSIAU", "J2000", 0.0).m, transpose(marsIau), 1e-15, "MARSIAU -> J2000");
  double xform[6][6];
  sxform_c("B1950", "ECLIPB1950", 0.0, xform);
  for (int i = 3; i < 6; ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(xform[i][j], 0.0) << "inertial frames do not turn";
    }
  }
}

// The check value of the Mars constants at J2000, and a body whose model
// uses every term: quadratic polynomials, nutation angles of degree 2 and
// a model frame of B1950 with its own epoch.
TEST_F(FrameTest, TextPckOrientationFollowsTheModel) {
  loadText("mars.tpc", MarsConstants);
  const double mars[3][3] = {{-0.706749113850, -0.706574540145, 0.035469836359},
                             {0.549042876697, -0.579416447798, -0.602352471207},
                             {0.446158726935, -0.406237614261, 0.797441779153}};
  Matrix tipm;
  // tipbod_c selects by body number and pxform_c by frame name; both must arrive at the same
  // orientation.
  tipbod_c("J2000", 499, 0.0, tipm.m);
  expectMatrixNear(mars, tipm, 1e-11, "tipbod_c, Mars at J2000");
  expectMatrixNear(mars, rotation("J2000", "IAU_MARS", 0.0), 1e-11, "pxform_c, Mars at J2000");

  // Degree 2 means three coefficients per angle, so the six numbers make two angles. These
  // system-wide values sit under body 7 and serve body 705, whose nutation lists hold one factor
  // for each angle.
  loadText("system.tpc",
           "\\begindata\n"
           "BODY7_CONSTANTS_REF_FRAME = 2\n"
           "BODY7_CONSTANTS_JED_EPOCH = 2451600.5\n"
           "BODY7_MAX_PHASE_DEGREE = 2\n"
           "BODY7_NUT_PREC_ANGLES = ( 10 2000 30   40 -500 0 )\n"
           "BODY705_POLE_RA = ( 257.43 -0.5 0.2 )\n"
           "BODY705_POLE_DEC = ( -15.08 0.3 -0.1 )\n"
           "BODY705_PM = ( 30.70 -254.6906892 1e-6 )\n"
           "BODY705_NUT_PREC_RA = ( 4.41 0.5 )\n"
           "BODY705_NUT_PREC_DEC = ( 4.25 -0.3 )\n"
           "BODY705_NUT_PREC_PM = ( 1.15 2.0 )\n");
  const double et = 3.2e8;
  // The model counts from its own epoch, 55.5 days after J2000: 3.2e8 s is 3703.704 days, so d is
  // about 3648.204 and T about 0.09988 centuries.
  double d = (et - (2451600.5 - 2451545.0) * 86400.0) / 86400.0, T = d / 36525.0;
  double theta1 = (10 + 2000 * T + 30 * T * T) * Degree, theta2 = (40 - 500 * T) * Degree;
  // Right ascension and prime meridian take the sine of the nutation angles, declination the
  // cosine. The angles are polynomials in centuries, while w below runs in days.
  double ra = 257.43 - 0.5 * T + 0.2 * T * T + 4.41 * std::sin(theta1) + 0.5 * std::sin(theta2);
  double dec = -15.08 + 0.3 * T - 0.1 * T * T + 4.25 * std::cos(theta1) - 0.3 * std::cos(theta2);
  double w = 30.70 - 254.6906892 * d + 1e-6 * d * d + 1.15 * std::sin(theta1) + 2.0 * std::sin(theta2);
  // The pole and meridian become a 3-1-3 sequence of 90 degrees + ra, 90 degrees - dec and w,
  // applied in that order.
  Matrix model = euler(w * Degree, 3, M_PI / 2 - dec * Degree, 1, M_PI / 2 + ra * Degree, 3);
  // The model is relative to B1950, so a request from J2000 first needs the step to B1950. The
  // tipbod_c call below asks for B1950 itself and gets the bare model.
  Matrix expected = product(model, rotation("J2000", "B1950", et));
  expectMatrixNear(rotation("J2000", "IAU_MIRANDA", et).m, expected, 1e-12, "Miranda");
  tipbod_c("B1950", 705, et, tipm.m);
  expectMatrixNear(tipm.m, model, 1e-12, "tipbod_c in the model frame");
  // Prime meridians of 1e6 degrees leave about 1e-12 of rounding in rotations a second apart.
  expectRateMatchesRotations("J2000", "IAU_MIRANDA", et, 2e-12);
  // Here the turning frame is the source, so the rate comes from the inverse transformation.
  expectRateMatchesRotations("IAU_MARS", "ECLIPJ2000", 1e8, 2e-12);

  // Body 606 asks for two nutation terms, but the list 10 20 makes a single linear angle because
  // no degree is given. Body 601 has a right ascension and nothing else, so the declination is the
  // first variable found missing.
  loadText("broken.tpc",
           "\\begindata\n"
           "BODY6_NUT_PREC_ANGLES = ( 10 20 )\n"
           "BODY606_POLE_RA = ( 1 0 0 )\n BODY606_POLE_DEC = ( 1 0 0 )\n BODY606_PM = ( 1 1 0 )\n"
           "BODY606_NUT_PREC_RA = ( 1 1 )\n"
           "BODY601_POLE_RA = ( 1 0 0 )\n");
  pxform_c("J2000", "IAU_TITAN", 0.0, tipm.m);
  EXPECT_EQ(shortMessage(), "SPICE(INSUFFICIENTANGLES)");
  // Without this the RETURN action would skip the next pxform_c and leave the Titan error in
  // place.
  reset_c();
  pxform_c("J2000", "IAU_MIMAS", 0.0, tipm.m);
  EXPECT_EQ(shortMessage(), "SPICE(FRAMEDATANOTFOUND)");
  EXPECT_EQ(longMessage(), "The orientation of body 601 cannot be computed: the kernel variable BODY601_POLE_DEC "
                           "is not in the pool.");
  reset_c();

  // Each angle holds degree + 1 coefficients, so only the degrees 1 to 3 are read.
  for (const char *degree : {"-1", "0", "4", "1e30"}) {
    kclear_c();
    loadText("degree.tpc", std::string("\\begindata\n"
                                       "BODY8_MAX_PHASE_DEGREE = ") +
                               degree +
                               "\n"
                               "BODY8_NUT_PREC_ANGLES = ( 10 20 30 40 )\n"
                               "BODY801_POLE_RA = ( 1 0 0 )\n BODY801_POLE_DEC = ( 1 0 0 )\n"
                               "BODY801_PM = ( 1 1 0 )\n");
    pxform_c("J2000", "IAU_TRITON", 0.0, tipm.m);
    EXPECT_EQ(shortMessage(), "SPICE(DEGREEOUTOFRANGE)") << degree;
    reset_c();
  }
}

// Binary PCK angles e1, e2, e3 give M(base -> body) = [e3]_3 [e2]_1 [e1]_3
// and always beat text PCK data while they cover the time.
TEST_F(FrameTest, BinaryPckOrientationWinsOverTextPck) {
  loadText("mars.tpc", MarsConstants);
  // Fills the three angles in radians, then their rates per second, in the layout of a state. The
  // slope of the second angle, 1e-12 * 1e-3, equals the 1e-15 stored as its rate.
  auto angles = [](double t, double s[6]) {
    s[0] = 1.2 + 1e-9 * t;
    s[1] = 0.409 + 1e-12 * t * 1e-3;
    s[2] = 0.7 + 7.29e-5 * t;
    s[3] = 1e-9;
    s[4] = 1e-15;
    s[5] = 7.29e-5;
  };
  DafWriter writer("DAF/PCK", 2, 5);
  // The integers are body frame, base frame and data type. Frame 17 is ECLIPJ2000, so ITRF93 hangs
  // from the ecliptic and not from J2000. The ten records of 8640 s fill the day exactly.
  writer.segment({0.0, 86400.0}, {3000, 17, 2}, SpkSegmentData::chebyshev(2, angles, 0.0, 8640.0, 10, 12))
      .segment({1000.0, 2000.0}, {499, 1, 2}, SpkSegmentData::chebyshev(2, angles, 1000.0, 1000.0, 1, 12));
  furnsh_c(writer.write(folder() + "/earth.bpc").c_str());
  ASSERT_FALSE(failed_c()) << longMessage();
  const double et = 12345.0;
  double e[6];
  angles(et, e);
  // The third angle is the last rotation, so the array is read backwards.
  Matrix toBody = euler(e[2], 3, e[1], 1, e[0], 3);
  expectMatrixNear(rotation("ECLIPJ2000", "ITRF93", et).m, toBody, 1e-12, "ITRF93 from its segment");
  expectMatrixNear(rotation("J2000", "ITRF93", et).m, product(toBody, rotation("J2000", "ECLIPJ2000", 0.0)), 1e-12,
                   "ITRF93 from J2000");
  // A two-second difference of a turn at 7.29e-5 rad/s is off by about that rate cubed over six,
  // 6.5e-14, which the 1e-13 just covers.
  expectRateMatchesRotations("J2000", "ITRF93", et, 1e-13);

  // 1500 s lies inside the 1000 to 2000 s segment while the text constants are loaded too, so this
  // shows which source wins. Time 0 below lies outside it and falls back to the text.
  angles(1500.0, e);
  Matrix binaryMars = euler(e[2], 3, e[1], 1, e[0], 3);
  expectMatrixNear(rotation("J2000", "IAU_MARS", 1500.0).m, binaryMars, 1e-12, "IAU_MARS inside the binary coverage");
  Matrix tipm;
  tipbod_c("J2000", 499, 1500.0, tipm.m);
  expectMatrixNear(tipm.m, binaryMars, 1e-12, "tipbod_c inside the binary coverage");
  Matrix text = rotation("J2000", "IAU_MARS", 0.0);
  EXPECT_NEAR(text.m[0][0], -0.706749113850, 1e-11) << "the text PCK outside the binary coverage";
}

// A time outside every binary PCK segment of a body frame without text
// data: the error names the time, the kernel and what it covers.
TEST_F(FrameTest, BinaryPckCoverageShortOfTheTimeIsNamed) {
  auto angles = [](double t, double s[6]) {
    s[0] = 1.2;
    s[1] = 0.409;
    s[2] = 0.7 + 7.29e-5 * t;
    s[3] = 0.0;
    s[4] = 0.0;
    s[5] = 7.29e-5;
  };
  DafWriter writer("DAF/PCK", 2, 5);
  // The first two segments touch at 43200 s and are reported as one interval. The third begins a
  // day after they end, which leaves a gap from 86400 to 172800 s.
  writer.segment({0.0, 43200.0}, {3000, 17, 2}, SpkSegmentData::chebyshev(2, angles, 0.0, 43200.0, 1, 8))
      .segment({43200.0, 86400.0}, {3000, 17, 2}, SpkSegmentData::chebyshev(2, angles, 43200.0, 43200.0, 1, 8))
      .segment({172800.0, 259200.0}, {3000, 17, 2}, SpkSegmentData::chebyshev(2, angles, 172800.0, 86400.0, 1, 8));
  const std::string path = writer.write(folder() + "/earth.bpc");
  furnsh_c(path.c_str());
  ASSERT_FALSE(failed_c()) << longMessage();
  // Inside the third segment, so the gap before it does not spoil later times. The matrix itself
  // is not needed.
  rotation("J2000", "ITRF93", 200000.0);
  EXPECT_FALSE(failed_c()) << longMessage();

  double m[3][3];
  // 100000 s is one day and 13600 s after noon on 1 January, so it falls in the gap at 15:46:40 on
  // 2 January.
  pxform_c("J2000", "ITRF93", 100000.0, m);
  EXPECT_EQ(shortMessage(), "SPICE(FRAMEDATANOTFOUND)");
  EXPECT_EQ(longMessage(),
            "The orientation kernels of body frame 3000 do not cover the ephemeris epoch 2000 JAN 02 "
            "15:46:40.000000 (TDB) (1.0000000000000E+05 s past J2000): the binary PCK [" + path +
                "] covers 2000 JAN 01 12:00:00.000000 (TDB) to 2000 JAN 02 12:00:00.000000 (TDB) and 2000 JAN 03 "
                "12:00:00.000000 (TDB) to 2000 JAN 04 12:00:00.000000 (TDB), and no text PCK data for it are "
                "loaded.");
  reset_c();
}

// TOPO keeps its data under the frame name and the others under the frame ID, so both spellings of
// the variables are read. The frames form a chain: TK_QUATERNION rests on TOPO, which rests on
// IAU_MARS. The 1.0000001 and the quaternion of length above 1 are there to be normalised.
const char *const FixedOffsets =
    "\\begindata\n"
    "FRAME_TK_MATRIX = -1000001\n"
    "FRAME_-1000001_NAME = 'TK_MATRIX'\n"
    "FRAME_-1000001_CLASS = 4\n"
    "FRAME_-1000001_CLASS_ID = -1000001\n"
    "FRAME_-1000001_CENTER = -1000\n"
    "TKFRAME_-1000001_RELATIVE = 'J2000'\n"
    "TKFRAME_-1000001_SPEC = 'MATRIX'\n"
    "TKFRAME_-1000001_MATRIX = ( 0.0 1.0 0.0  -1.0 0.0 0.0  0.0 0.0 1.0000001 )\n"
    "FRAME_TOPO = -1000002\n"
    "FRAME_-1000002_NAME = 'TOPO'\n"
    "FRAME_-1000002_CLASS = 4\n"
    "FRAME_-1000002_CLASS_ID = -1000002\n"
    "FRAME_-1000002_CENTER = 'MARS'\n"
    "TKFRAME_TOPO_RELATIVE = 'IAU_MARS'\n"
    "TKFRAME_TOPO_SPEC = 'ANGLES'\n"
    "TKFRAME_TOPO_UNITS = 'DEGREES'\n"
    "TKFRAME_TOPO_AXES = ( 3 2 3 )\n"
    "TKFRAME_TOPO_ANGLES = ( -137.4 -40.0 180.0 )\n"
    "FRAME_TK_QUATERNION = -1000003\n"
    "FRAME_-1000003_NAME = 'TK_QUATERNION'\n"
    "FRAME_-1000003_CLASS = 4\n"
    "FRAME_-1000003_CLASS_ID = -1000003\n"
    "FRAME_-1000003_CENTER = 499\n"
    "TKFRAME_-1000003_RELATIVE = 'TOPO'\n"
    "TKFRAME_-1000003_SPEC = 'QUATERNION'\n"
    "TKFRAME_-1000003_Q = ( 2.0 0.0 0.0 2.0 )\n"
    "FRAME_TK_ARCSECONDS = -1000004\n"
    "FRAME_-1000004_NAME = 'TK_ARCSECONDS'\n"
    "FRAME_-1000004_CLASS = 4\n"
    "FRAME_-1000004_CLASS_ID = -1000004\n"
    "FRAME_-1000004_CENTER = 499\n"
    "TKFRAME_-1000004_RELATIVE = 'IAU_MARS'\n"
    "TKFRAME_-1000004_SPEC = 'ANGLES'\n"
    "TKFRAME_-1000004_UNITS = 'HOURANGLE'\n"
    "TKFRAME_-1000004_AXES = ( 1 2 1 )\n"
    "TKFRAME_-1000004_ANGLES = ( 1.0 -2.0 0.5 )\n";

// Matrices are given column by column and re-orthonormalised, angles
// compose as [a1]_i1 [a2]_i2 [a3]_i3, quaternions are normalised; each maps
// the TK frame to its relative frame.
TEST_F(FrameTest, FixedOffsetFramesInTheirThreeForms) {
  loadText("mars.tpc", MarsConstants);
  loadText("offsets.tf", FixedOffsets);
  const double et = 5e7;
  // The kernel's first three numbers, 0 1 0, are the first column, so they run down the left side
  // here. The third column's 1.0000001 comes back as 1.
  Matrix quarterTurn = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  expectMatrixNear(rotation("TK_MATRIX", "J2000", et).m, quarterTurn, 1e-15, "MATRIX");
  Matrix topo = euler(-137.4 * Degree, 3, -40.0 * Degree, 2, 180.0 * Degree, 3);
  expectMatrixNear(rotation("TOPO", "IAU_MARS", et).m, topo, 1e-15, "ANGLES by frame name");
  // The topocentric z axis is the local vertical at colatitude 40, longitude 137.4.
  double up[3] = {topo.m[0][2], topo.m[1][2], topo.m[2][2]};
  EXPECT_NEAR(up[0], std::sin(40 * Degree) * std::cos(137.4 * Degree), 1e-15);
  EXPECT_NEAR(up[1], std::sin(40 * Degree) * std::sin(137.4 * Degree), 1e-15);
  EXPECT_NEAR(up[2], std::cos(40 * Degree), 1e-15);
  Matrix quaternion;
  // The kernel's (2, 0, 0, 2) divided by its length, the square root of 8: a quarter turn about z.
  double q[4] = {std::sqrt(0.5), 0, 0, std::sqrt(0.5)};
  q2m_c(q, quaternion.m);
  expectMatrixNear(rotation("TK_QUATERNION", "TOPO", et).m, quaternion, 1e-15, "QUATERNION");
  // One hour of angle is 15 degrees, so 1.0, -2.0 and 0.5 become 15, -30 and 7.5 degrees.
  expectMatrixNear(rotation("TK_ARCSECONDS", "IAU_MARS", et).m,
                   euler(15 * Degree, 1, -30 * Degree, 2, 7.5 * Degree, 1), 1e-15, "hour angles");
  Matrix chain = product(product(rotation("IAU_MARS", "J2000", et), topo), quaternion);
  expectMatrixNear(rotation("TK_QUATERNION", "J2000", et).m, chain, 1e-14, "a chain of offsets to J2000");
  // Both frames lead to IAU_MARS, so its own rotation drops out: one offset is followed down and
  // the other, transposed, back up.
  expectMatrixNear(rotation("TK_QUATERNION", "TK_ARCSECONDS", et).m,
                   product(transpose(euler(15 * Degree, 1, -30 * Degree, 2, 7.5 * Degree, 1)), product(topo, quaternion)),
                   1e-14, "two offsets meeting at IAU_MARS");

  // The underscore calls take every argument by pointer and store matrices by columns. tkfram_
  // goes a single step, to the relative frame, and returns that frame's ID.
  SpiceInt id = -1000002, relative = 0;
  SpiceBoolean found = SPICEFALSE;
  double columns[9];
  tkfram_(&id, columns, &relative, &found);
  EXPECT_TRUE(found);
  SpiceInt marsFrame = 0;
  namfrm_c("IAU_MARS", &marsFrame);
  EXPECT_EQ(relative, marsFrame);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Element (i, j) sits at i + 3 * j; row 0, column 2 is therefore columns[6].
      EXPECT_NEAR(columns[i + 3 * j], topo.m[i][j], 1e-15) << "tkfram_ is column-major";
    }
  }
  SpiceInt from = -1000003, to = 1;
  double et1 = et, refchg[9], frmchg[36];
  refchg_(&from, &to, &et1, refchg);
  frmchg_(&from, &to, &et1, frmchg);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(refchg[i + 3 * j], chain.m[i][j], 1e-14) << "refchg_ is column-major";
      EXPECT_NEAR(frmchg[i + 6 * j], chain.m[i][j], 1e-14) << "frmchg_ is column-major";
      // In the 6x6 result a column is six long, so the lower-right copy of the rotation starts at
      // 3 + 6 * 3 = 21.
      EXPECT_NEAR(frmchg[(i + 3) + 6 * (j + 3)], chain.m[i][j], 1e-14);
      EXPECT_EQ(frmchg[i + 6 * (j + 3)], 0.0);
    }
  }
  EXPECT_FALSE(failed_c()) << longMessage();
}

TEST_F(FrameTest, FaultyFixedOffsetDefinitionsAreErrors) {
  const std::string frame =
      "\\begindata\n"
      "FRAME_BAD = -2000001\nFRAME_-2000001_NAME = 'BAD'\nFRAME_-2000001_CLASS = 4\n"
      "FRAME_-2000001_CLASS_ID = -2000001\nFRAME_-2000001_CENTER = 0\n";
  struct Case {
    const char *definition;
    const char *code;
  };
  // The NOWHERE and BAD cases have no matrix either, so their codes also show that the relative
  // frame is judged before the matrix is looked up. A matrix of three numbers counts as missing
  // data, the same as an absent RELATIVE.
  const Case cases[] = {
    {"TKFRAME_-2000001_RELATIVE = 'J2000'\nTKFRAME_-2000001_SPEC = 'EULER'\n", "SPICE(UNKNOWNFRAMESPEC)"},
    {"TKFRAME_-2000001_RELATIVE = 'NOWHERE'\nTKFRAME_-2000001_SPEC = 'MATRIX'\n", "SPICE(BADFRAMESPEC)"},
    {"TKFRAME_-2000001_RELATIVE = 'BAD'\nTKFRAME_-2000001_SPEC = 'MATRIX'\n", "SPICE(BADFRAMESPEC2)"},
    {"TKFRAME_-2000001_RELATIVE = 'J2000'\nTKFRAME_-2000001_SPEC = 'MATRIX'\nTKFRAME_-2000001_MATRIX = ( 1 0 0 )\n",
     "SPICE(FRAMEDATANOTFOUND)"},
    {"TKFRAME_-2000001_SPEC = 'MATRIX'\n", "SPICE(FRAMEDATANOTFOUND)"},
    // Columns that span no plane leave nothing to orthonormalise.
    {"TKFRAME_-2000001_RELATIVE = 'J2000'\nTKFRAME_-2000001_SPEC = 'MATRIX'\n"
     "TKFRAME_-2000001_MATRIX = ( 0 0 0  0 0 0  0 0 0 )\n",
     "SPICE(NOTAROTATION)"},
    {"TKFRAME_-2000001_RELATIVE = 'J2000'\nTKFRAME_-2000001_SPEC = 'MATRIX'\n"
     "TKFRAME_-2000001_MATRIX = ( 1 0 0  2 0 0  0 0 1 )\n",
     "SPICE(NOTAROTATION)"},
    {"TKFRAME_-2000001_RELATIVE = 'J2000'\nTKFRAME_-2000001_SPEC = 'ANGLES'\nTKFRAME_-2000001_ANGLES = ( 1 2 3 )\n"
     "TKFRAME_-2000001_AXES = ( 1 4 3 )\n",
     "SPICE(BADAXISNUMBERS)"},
    {"TKFRAME_-2000001_RELATIVE = 'J2000'\nTKFRAME_-2000001_SPEC = 'ANGLES'\nTKFRAME_-2000001_ANGLES = ( 1 2 3 )\n"
     "TKFRAME_-2000001_AXES = ( 1 2 3 )\nTKFRAME_-2000001_UNITS = 'GRADS'\n",
     "SPICE(UNKNOWNFRAMESPEC)"},
  };
  for (const Case &c : cases) {
    kclear_c();
    // Clears the failure that pxform_c left in the previous case; loadText would otherwise report
    // it as its own.
    reset_c();
    loadText("bad.tf", frame + c.definition);
    SpiceInt id = -2000001, relative = 7;
    // Starts as true so that the check below proves the failing call sets it to false.
    SpiceBoolean found = SPICETRUE;
    double columns[9];
    tkfram_(&id, columns, &relative, &found);
    EXPECT_EQ(shortMessage(), c.code) << c.definition;
    EXPECT_FALSE(found);
    // pxform_c has to raise the error itself; with the old failure still standing, the second
    // check would repeat the first.
    reset_c();
    Matrix r;
    pxform_c("BAD", "J2000", 0.0, r.m);
    EXPECT_EQ(shortMessage(), c.code) << c.definition;
  }
  reset_c();
  SpiceInt zero = 0, relative = 0;
  SpiceBoolean found = SPICETRUE;
  double columns[9];
  tkfram_(&zero, columns, &relative, &found);
  EXPECT_EQ(shortMessage(), "SPICE(ZEROFRAMEID)");
}

TEST_F(FrameTest, FramesAreFoundByNameIdAndBody) {
  // 1400002 tries to claim the built-in name IAU_MARS. One centre is a body name in lower case,
  // and the two OBJECT_ lines assign a frame by name and by number. 1400003 has a name but no
  // class, for the last check.
  loadText("frames.tf",
           "\\begindata\n"
           "FRAME_MY_FRAME = 1400001\n"
           "FRAME_1400001_NAME = 'MY_FRAME'\n"
           "FRAME_1400001_CLASS = 4\n"
           "FRAME_1400001_CLASS_ID = 1400001\n"
           "FRAME_1400001_CENTER = 'phobos'\n"
           "FRAME_IAU_MARS = 1400002\n"
           "FRAME_1400002_NAME = 'IAU_MARS'\n"
           "FRAME_1400002_CLASS = 4\n"
           "FRAME_1400002_CLASS_ID = 1400002\n"
           "FRAME_1400002_CENTER = 499\n"
           "OBJECT_DEIMOS_FRAME = 'MY_FRAME'\n"
           "OBJECT_-77_FRAME = 13000\n"
           "FRAME_1400003_NAME = 'HALF'\n");
  struct Name {
    const char *name;
    SpiceInt id;
  };
  // An unknown name gives ID 0 and no error.
  for (const Name &n : {Name{"  j2000", 1}, Name{"EclipB1950 ", 18}, Name{"iau_mars", 10014}, Name{"ITRF93", 13000},
                        Name{"MY_FRAME", 1400001}, Name{"NO_SUCH", 0}}) {
    SpiceInt id = -1;
    namfrm_c(n.name, &id);
    EXPECT_EQ(id, n.id) << n.name << " (a kernel cannot take over a built-in name)";
  }
  struct Info {
    SpiceInt id, centre, frameClass, classId;
    bool found;
  };
  // Frame ID and class ID differ for many frames: 10014 is the frame IAU_MARS while its class ID
  // is body 499, and 13000 has the class ID 3000 that the binary PCK segments above carry.
  for (const Info &i : {Info{17, 0, 1, 17, true}, Info{10014, 499, 2, 499, true}, Info{13000, 399, 2, 3000, true},
                        Info{10081, 399, 4, 10081, true}, Info{10083, 9511010, 2, 9511010, true},
                        Info{1400001, 401, 4, 1400001, true}, Info{-5, 0, 0, 0, false}}) {
    SpiceInt centre = -9, frameClass = -9, classId = -9;
    // Starts as the opposite of the expected answer, so a call that leaves it alone fails the
    // test.
    SpiceBoolean found = !i.found;
    frinfo_c(i.id, &centre, &frameClass, &classId, &found);
    EXPECT_EQ(found, i.found) << i.id;
    if (i.found) {
      EXPECT_EQ(std::vector<int>({centre, frameClass, classId}), std::vector<int>({i.centre, i.frameClass, i.classId}))
          << i.id;
    }
  }
  struct Body {
    SpiceInt body;
    const char *frame;
    SpiceInt id;
  };
  // Bodies 402 and -77 get their frames from the OBJECT_ lines loaded above, the first three from
  // the built-in tables. ID 0 in the last row stands for no frame.
  for (const Body &b : {Body{499, "IAU_MARS", 10014}, Body{399, "IAU_EARTH", 10013}, Body{4, "IAU_MARS_BARYCENTER", 10004},
                        Body{402, "MY_FRAME", 1400001}, Body{-77, "ITRF93", 13000}, Body{-999, "", 0}}) {
    char name[33] = "untouched";
    SpiceInt id = -1;
    SpiceBoolean found = SPICEFALSE;
    cidfrm_c(b.body, sizeof(name), &id, name, &found);
    EXPECT_EQ(found, b.id != 0) << b.body;
    if (found) {
      EXPECT_EQ(std::string(name), b.frame) << b.body;
      EXPECT_EQ(id, b.id) << b.body;
    }
  }
  char name[33];
  frmnam_c(1400001, sizeof(name), name);
  EXPECT_EQ(std::string(name), "MY_FRAME");
  frmnam_c(-5, sizeof(name), name);
  EXPECT_EQ(std::string(name), "");
  // Must stay before the next lookup, which fails on purpose; the unknown IDs and names so far
  // count as answers, not errors.
  EXPECT_FALSE(failed_c()) << longMessage();
  SpiceInt centre, frameClass, classId;
  SpiceBoolean found;
  frinfo_c(1400003, &centre, &frameClass, &classId, &found);
  EXPECT_EQ(shortMessage(), "SPICE(INCOMPLETEFRAME)") << "a kernel frame without its class";
}

TEST_F(FrameTest, FramesThatCannotBeConnectedAreErrors) {
  // LOOP_A and LOOP_B are each defined relative to the other, so following them never reaches an
  // inertial frame. The search has to notice this and stop.
  loadText("loop.tf",
           "\\begindata\n"
           "FRAME_LOOP_A = -3000001\nFRAME_-3000001_NAME = 'LOOP_A'\nFRAME_-3000001_CLASS = 4\n"
           "FRAME_-3000001_CLASS_ID = -3000001\nFRAME_-3000001_CENTER = 0\n"
           "TKFRAME_-3000001_RELATIVE = 'LOOP_B'\nTKFRAME_-3000001_SPEC = 'ANGLES'\n"
           "TKFRAME_-3000001_ANGLES = ( 0 0 0 )\nTKFRAME_-3000001_AXES = ( 1 2 3 )\n"
           "FRAME_LOOP_B = -3000002\nFRAME_-3000002_NAME = 'LOOP_B'\nFRAME_-3000002_CLASS = 4\n"
           "FRAME_-3000002_CLASS_ID = -3000002\nFRAME_-3000002_CENTER = 0\n"
           "TKFRAME_-3000002_RELATIVE = 'LOOP_A'\nTKFRAME_-3000002_SPEC = 'ANGLES'\n"
           "TKFRAME_-3000002_ANGLES = ( 0 0 0 )\nTKFRAME_-3000002_AXES = ( 1 2 3 )\n"
           "FRAME_DYNAMIC = -3000003\nFRAME_-3000003_NAME = 'DYNAMIC'\nFRAME_-3000003_CLASS = 5\n"
           "FRAME_-3000003_CLASS_ID = -3000003\nFRAME_-3000003_CENTER = 499\n");
  struct Case {
    const char *from;
    const char *to;
    const char *code;
  };
  // The last case is a known frame whose orientation constants this test does not load.
  for (const Case &c : {Case{"LOOP_A", "J2000", "SPICE(NOFRAMECONNECT)"}, Case{"J2000", "NOWHERE", "SPICE(UNKNOWNFRAME)"},
                        Case{"DYNAMIC", "J2000", "SPICE(NOTSUPPORTED)"},
                        Case{"IAU_MARS", "J2000", "SPICE(FRAMEDATANOTFOUND)"}}) {
    reset_c();
    // The sevens show whether a failed call wrote to its output.
    Matrix r = {{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
    pxform_c(c.from, c.to, 0.0, r.m);
    EXPECT_EQ(shortMessage(), c.code) << c.from << " -> " << c.to;
    EXPECT_EQ(r.m[1][1], 7.0) << "output untouched";
  }
  reset_c();
  // refchg_ takes IDs, so an unknown frame is a number here and no name lookup comes first.
  SpiceInt unknown = -12345, j2000 = 1;
  double et = 0.0, rot[9];
  refchg_(&unknown, &j2000, &et, rot);
  EXPECT_EQ(shortMessage(), "SPICE(UNKNOWNFRAME)");
  reset_c();
  SpiceInt dynamic = -3000003, centre = 499, base = 0;
  zzdynrot_(&dynamic, &centre, &et, rot, &base);
  EXPECT_EQ(shortMessage(), "SPICE(NOTSUPPORTED)");
  EXPECT_EQ(longMessage(), "The frame DYNAMIC is a dynamic frame (class 5); this layer does not evaluate dynamic frames.");
}

// In a body-fixed frame the state is rotated with the frame taken when the
// light left its centre: at t for an observer at the centre, at t - lt for
// a target at the centre, and with the rate of that time in the velocity.
TEST_F(FrameTest, StatesInBodyFixedFramesTakeTheFrameAtTheCentresLightTime) {
  loadText("mars.tpc", MarsConstants);
  // A circle of 2e8 km at 1e-7 rad/s, or 20 km/s, with the velocity as the exact derivative of the
  // position. The craft below circles Mars at 3800 km in 7000 s.
  auto mars = [](double t, double s[6]) {
    double w = 1e-7;
    s[0] = 2.0e8 * std::cos(w * t);
    s[1] = 2.0e8 * std::sin(w * t);
    s[2] = 1.0e7;
    s[3] = -2.0e8 * w * std::sin(w * t);
    s[4] = 2.0e8 * w * std::cos(w * t);
    s[5] = 0.0;
  };
  auto craft = [](double t, double s[6]) {
    double w = 2 * M_PI / 7000.0;
    s[0] = 3800.0 * std::cos(w * t);
    s[1] = 0.0;
    s[2] = 3800.0 * std::sin(w * t);
    s[3] = -3800.0 * w * std::sin(w * t);
    s[4] = 0.0;
    s[5] = 3800.0 * w * std::cos(w * t);
  };
  DafWriter writer("DAF/SPK", 2, 6);
  writer.segment({0.0, 20000.0}, {499, 0, 1, 2}, SpkSegmentData::chebyshev(2, mars, 0.0, 20000.0, 1, 12))
      .segment({0.0, 20000.0}, {-74, 499, 1, 13},
               SpkSegmentData::unequalSteps([] {
                 std::vector<double> e;
                 // The end is included, which gives 401 epochs at 50 s spacing and matches the
                 // segment's coverage.
                 for (double t = 0.0; t <= 20000.0; t += 50.0) {
                   e.push_back(t);
                 }
                 return e;
               }(),
                                            craft, 7));
  furnsh_c(writer.write(folder() + "/mars.bsp").c_str());
  const double et = 9000.0;
  double fixed[6], inertial[6], lt = 0, inertialLt = 0, xform[6][6];
  // The observer sits at the centre of the frame, so the frame is taken at et itself although the
  // craft's state is corrected for light time.
  spkez_c(-74, et, "IAU_MARS", "LT+S", 499, fixed, &lt);
  spkez_c(-74, et, "J2000", "LT+S", 499, inertial, &inertialLt);
  sxform_c("J2000", "IAU_MARS", et, xform);
  double expected[6];
  mxvg_c(xform, inertial, 6, 6, expected);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(fixed[i], expected[i], i < 3 ? 1e-9 : 1e-12) << "observer at the centre, component " << i;
  }
  // The output frame must not change the light time, not even in the last bit.
  EXPECT_EQ(lt, inertialLt);

  spkez_c(499, et, "IAU_MARS", "CN", -74, fixed, &lt);
  spkez_c(499, et, "J2000", "CN", -74, inertial, &inertialLt);
  // The light time is about 3800 / 299792 = 0.0127 s. Mars turns about 9e-7 rad in that time,
  // which moves a point 3800 km out by up to 3.4 m, far more than the 1e-9 km allowed below.
  // Taking the frame at et would therefore fail.
  sxform_c("J2000", "IAU_MARS", et - lt, xform);
  double ahead[6], behind[6], ltAhead = 0, ltBehind = 0;
  spkez_c(499, et + 1.0, "J2000", "CN", -74, ahead, &ltAhead);
  spkez_c(499, et - 1.0, "J2000", "CN", -74, behind, &ltBehind);
  // Seconds of light time gained per second, from the states one second before and after.
  double ltRate = (ltAhead - ltBehind) / 2.0;
  for (int i = 0; i < 3; ++i) {
    double position = 0, velocity = 0;
    for (int j = 0; j < 3; ++j) {
      position += xform[i][j] * inertial[j];
      // The product rule for a rotation taken at t - lt: its rate is scaled by 1 - ltRate, because
      // the time at the centre does not advance at quite the observer's pace. The second term
      // rotates the inertial velocity.
      velocity += xform[i + 3][j] * (1.0 - ltRate) * inertial[j] + xform[i][j] * inertial[j + 3];
    }
    EXPECT_NEAR(fixed[i], position, 1e-9) << "target at the centre, position " << i;
    EXPECT_NEAR(fixed[i + 3], velocity, 1e-12) << "target at the centre, velocity " << i;
  }
  EXPECT_FALSE(failed_c()) << longMessage();
}

}
