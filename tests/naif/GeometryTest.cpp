/*
 * Exercises the geometry routines of the toolkit, from rotations and quaternions to ellipsoids,
 * planes and sorting. The tests don't depend on one another: they send values through a conversion
 * and back, compare results with numbers worked by hand, or provoke an error and read its short
 * message. Rotations are mostly compared as matrices, because different quaternions, axes or
 * angles can describe the same turn. An error stays set in the toolkit until reset_c, so a test
 * that provokes several must clear one before making the next call.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "NaifToolkit.h"
#include "ToolkitFixture.h"

namespace {

class GeometryTest : public ToolkitFixture {};

// The tolerance is absolute, and 0.0 demands equal elements. EXPECT rather than ASSERT lets one
// run report all differing elements, with row and column counted from 0.
void expectMatrixNear(const double a[3][3], const double b[3][3], double tolerance, const std::string &what) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(a[i][j], b[i][j], tolerance) << what << " element " << i << "," << j;
    }
  }
}

void expectIdentity(const double m[3][3], const std::string &what) {
  double identity[3][3];
  ident_c(identity);
  expectMatrixNear(m, identity, 1e-14, what);
}

// The axis need not have unit length; the angle is in radians.
struct Turn {
  double axis[3];
  double angle;
};

// All angles lie within -pi to pi, so cos(angle / 2) is never negative beyond rounding, which the
// quaternion test relies on. Other tests pick entries 3 and 4 by index, so the order matters.
const Turn Turns[] = {
  {{1, 0, 0}, 0.3},  {{0, 1, 0}, -1.2}, {{0, 0, 1}, 3.0},          {{1, 2, 3}, 2.5},
  {{-1, 0.5, 2}, M_PI}, {{0.3, -0.7, 0.1}, 1e-9}, {{1, 1, 1}, 0.0}, {{5, -3, 0.5}, 3.14159},
};

TEST_F(GeometryTest, RotationsAndTheirTransposesCancel) {
  for (const Turn &turn : Turns) {
    double r[3][3], product[3][3];
    axisar_c(turn.axis, turn.angle, r);
    mxmt_c(r, r, product);
    expectIdentity(product, "r r^T");
    mtxm_c(r, r, product);
    expectIdentity(product, "r^T r");
    // A reflection would also pass the two products above; a determinant of +1 rules it out.
    EXPECT_NEAR(det_c(r), 1.0, 1e-14);
    EXPECT_TRUE(isrot_c(r, 1e-12, 1e-12));
  }
}

TEST_F(GeometryTest, QuaternionsRoundTrip) {
  for (const Turn &turn : Turns) {
    double r[3][3], q[4], back[3][3];
    axisar_c(turn.axis, turn.angle, r);
    m2q_c(r, q);
    EXPECT_GE(q[0], 0.0);
    // q and -q stand for the same rotation, and m2q_c must give the one with a non-negative first
    // element. For the turn of -1.2 that is cos(-0.6), about 0.825.
    EXPECT_NEAR(q[0], std::cos(turn.angle / 2), 1e-12);
    q2m_c(q, back);
    expectMatrixNear(back, r, 1e-14, "q2m(m2q(r))");

    // Starting at -1 makes an angle that was never written fail the range check. Axis and angle
    // can't be compared with the input directly: -1.2 about +y comes back as 1.2 about -y.
    double axis[3], angle = -1;
    raxisa_c(r, axis, &angle);
    double again[3][3];
    axisar_c(axis, angle, again);
    expectMatrixNear(again, r, 1e-12, "axisar(raxisa(r))");
    EXPECT_GE(angle, 0.0);
    EXPECT_LE(angle, M_PI);
  }
  // The product of quaternions is the product of their matrices.
  double r1[3][3], r2[3][3], q1[4], q2[4], q12[4], m12[3][3], product[3][3];
  // The two axes aren't parallel and neither turn is a half turn, so swapping the factors would
  // change the product and the check also covers their order.
  axisar_c(Turns[3].axis, Turns[3].angle, r1);
  axisar_c(Turns[4].axis, 0.7, r2);
  m2q_c(r1, q1);
  m2q_c(r2, q2);
  qxq_c(q1, q2, q12);
  q2m_c(q12, m12);
  mxm_c(r1, r2, product);
  expectMatrixNear(m12, product, 1e-14, "q2m(qxq) = m1 m2");
  EXPECT_FALSE(failed_c());
}

TEST_F(GeometryTest, EulerAnglesRoundTripForEveryAxisSequence) {
  const int sequences[12][3] = {{3, 1, 3}, {3, 2, 3}, {1, 2, 1}, {1, 3, 1}, {2, 1, 2}, {2, 3, 2},
                                {1, 2, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}, {1, 3, 2}, {2, 1, 3}};
  // All middle angles fit both permitted ranges, 0 to pi and -pi/2 to pi/2, so regular cases must
  // return the very angles put in. The last two sets hold the singular middle angles: 0 for a
  // repeated outer axis, pi/2 for three distinct axes.
  const double angleSets[][3] = {{0.4, 1.1, -2.0}, {-3.0, 0.2, 3.1}, {2.0, 0.0, 0.5}, {1.0, M_PI / 2, 0.3}};
  for (const auto &axes : sequences) {
    for (const auto &angles : angleSets) {
      bool proper = axes[0] == axes[2];
      double a2 = angles[1];
      if (!proper && a2 == 0.0) {
        continue;
      }
      double r[3][3];
      eul2m_c(angles[0], a2, angles[2], axes[0], axes[1], axes[2], r);
      double b3, b2, b1;
      m2eul_c(r, axes[0], axes[1], axes[2], &b3, &b2, &b1);
      // The three angles have no initial values, so a failed call must end the test before they
      // are read.
      ASSERT_FALSE(failed_c()) << shortMessage();
      double back[3][3];
      eul2m_c(b3, b2, b1, axes[0], axes[1], axes[2], back);
      std::string what = "axes " + std::to_string(axes[0]) + std::to_string(axes[1]) + std::to_string(axes[2]);
      expectMatrixNear(back, r, 1e-12, what);
      // The slack lets a result of exactly -M_PI pass the strict comparison.
      EXPECT_GT(b3, -M_PI - 1e-15) << what;
      EXPECT_LE(b3, M_PI) << what;
      if (proper) {
        EXPECT_GE(b2, 0.0) << what;
        EXPECT_LE(b2, M_PI) << what;
      }
      else {
        EXPECT_LE(std::fabs(b2), M_PI / 2) << what;
      }
      // sin(0.0) is exactly 0, but cos(M_PI / 2) comes out near 6e-17, hence the threshold. In
      // these cases the matrix fixes just the sum or difference of the outer angles, so they can't
      // be compared one by one.
      bool degenerate = proper ? std::sin(a2) == 0.0 : std::fabs(std::cos(a2)) < 1e-15;
      if (!degenerate) {
        EXPECT_NEAR(b3, angles[0], 1e-12) << what;
        EXPECT_NEAR(b1, angles[2], 1e-12) << what;
      }
    }
  }
  // In the degenerate case the first angle takes the whole turn.
  double r[3][3], b3, b2, b1;
  // With no middle turn both outer turns are about axis 3 and add up: 0.5 + 0.25 = 0.75, all of it
  // returned in b1.
  eul2m_c(0.5, 0.0, 0.25, 3, 1, 3, r);
  m2eul_c(r, 3, 1, 3, &b3, &b2, &b1);
  EXPECT_EQ(b3, 0.0);
  EXPECT_NEAR(b1, 0.75, 1e-14);
}

TEST_F(GeometryTest, RotationConventions) {
  // [a]_3 gives the coordinates of a fixed vector in axes turned by +a.
  double r[3][3], v[3] = {1, 0, 0}, out[3];
  rotate_c(M_PI / 2, 3, r);
  mxv_c(r, v, out);
  EXPECT_NEAR(out[0], 0.0, 1e-15);
  EXPECT_NEAR(out[1], -1.0, 1e-15);
  double axis[3] = {0, 0, 1}, turned[3][3], product[3][3];
  axisar_c(axis, M_PI / 2, turned);
  mxm_c(turned, r, product);
  expectIdentity(product, "axisar is the inverse of rotate");
  double m1[3][3], rotated[3][3];
  rotate_c(0.3, 1, m1);
  // Both turns are about axis 1, so the angles add: 0.3 + 0.4 = 0.7.
  rotmat_c(m1, 0.4, 1, rotated);
  rotate_c(0.7, 1, r);
  expectMatrixNear(rotated, r, 1e-15, "rotmat composes");
  // A quaternion holds the half angle, so 0.5 here means a turn of 1.0 about z.
  double q[4] = {std::cos(0.5), 0, 0, std::sin(0.5)}, fromQ[3][3];
  q2m_c(q, fromQ);
  axisar_c(axis, 1.0, turned);
  expectMatrixNear(fromQ, turned, 1e-15, "q2m turns vectors by the angle");
  // The identity has no axis of its own; z with angle 0 is the expected answer, and the odd
  // starting values show that both outputs are written.
  double identity[3][3], a[3] = {7, 7, 7}, angle = 9;
  ident_c(identity);
  raxisa_c(identity, a, &angle);
  EXPECT_EQ(angle, 0.0);
  EXPECT_EQ(std::vector<double>(a, a + 3), std::vector<double>({0, 0, 1}));
}

TEST_F(GeometryTest, RotationFailures) {
  double bad[3][3] = {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}, q[4] = {9, 9, 9, 9};
  m2q_c(bad, q);
  EXPECT_EQ(shortMessage(), "SPICE(NOTAROTATION)");
  // The output must keep its old value when the matrix is refused.
  EXPECT_EQ(q[0], 9.0);
  reset_c();
  double r[3][3], a3, a2, a1;
  ident_c(r);
  // Neighbouring axes must differ, so 3, 3, 1 is refused; the 4 further down is a separate error,
  // being outside 1 to 3.
  m2eul_c(r, 3, 3, 1, &a3, &a2, &a1);
  EXPECT_EQ(shortMessage(), "SPICE(BADAXISNUMBERS)");
  reset_c();
  m2eul_c(r, 3, 1, 4, &a3, &a2, &a1);
  EXPECT_EQ(shortMessage(), "SPICE(INPUTOUTOFRANGE)");
  reset_c();
  double x[3] = {1, 0, 0}, twice[3] = {2, 0, 0};
  twovec_c(x, 1, twice, 2, r);
  EXPECT_EQ(shortMessage(), "SPICE(DEPENDENTVECTORS)");
  reset_c();
  // The vectors are parallel here too, yet the clash of axis numbers is what must be reported.
  twovec_c(x, 1, x, 1, r);
  EXPECT_EQ(shortMessage(), "SPICE(UNDEFINEDFRAME)");
  reset_c();
  twovec_c(x, 0, x, 1, r);
  EXPECT_EQ(shortMessage(), "SPICE(BADINDEX)");
}

TEST_F(GeometryTest, TwoVectorFrames) {
  const double axdef[3] = {0, 0, 2}, plndef[3] = {1, 1, 5};
  struct Case {
    int indexa, indexp;
  };
  // The first three pairs are in cyclic order and the last three reversed; the determinant check
  // requires a right-handed frame from both kinds.
  for (const Case &c : {Case{3, 1}, Case{1, 2}, Case{2, 3}, Case{3, 2}, Case{1, 3}, Case{2, 1}}) {
    double m[3][3];
    twovec_c(axdef, c.indexa, plndef, c.indexp, m);
    EXPECT_NEAR(det_c(m), 1.0, 1e-14);
    // The defining axis is the unit of axdef; the second lies towards plndef.
    for (int k = 0; k < 3; ++k) {
      // The rows of m are the new axes, and axis numbers start at 1. axdef has length 2, so
      // halving it gives the unit vector.
      EXPECT_NEAR(m[c.indexa - 1][k], axdef[k] / 2.0, 1e-15);
    }
    EXPECT_NEAR(m[c.indexp - 1][2], 0.0, 1e-15);
    EXPECT_GT(vdot_c(m[c.indexp - 1], plndef), 0.0);
  }
}

TEST_F(GeometryTest, StateTransformations) {
  double rot[3][3], av[3] = {1e-3, -2e-4, 5e-5}, xform[6][6], back[3][3], avBack[3];
  axisar_c(Turns[3].axis, Turns[3].angle, rot);
  rav2xf_c(rot, av, xform);
  xf2rav_c(xform, back, avBack);
  // Tolerance 0.0: the rotation must come back unchanged, while the angular velocity is recomputed
  // and may be off by rounding.
  expectMatrixNear(back, rot, 0.0, "xf2rav rotation");
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(avBack[i], av[i], 1e-18);
  }
  // invstm_ works on column-major storage: transposing in and out is the
  // row-major inverse, and the product with the original is the identity.
  double columns[6][6], inverseColumns[6][6], inverse[6][6];
  xpose6_c(xform, columns);
  invstm_(&columns[0][0], &inverseColumns[0][0]);
  xpose6_c(inverseColumns, inverse);
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 6; ++k) {
        sum += inverse[i][k] * xform[k][j];
      }
      EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-15) << i << "," << j;
    }
  }
  // drotat_ is the derivative of rotate_c, column by column.
  double angle = 0.8, step = 1e-6, derivative[9];
  for (int axis = 1; axis <= 3; ++axis) {
    drotat_(&angle, &axis, derivative);
    double plus[3][3], minus[3][3];
    rotate_c(angle + step, axis, plus);
    rotate_c(angle - step, axis, minus);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        // drotat_ fills its matrix by columns, so row 0, column 1 is at index 3.
        EXPECT_NEAR(derivative[i + 3 * j], (plus[i][j] - minus[i][j]) / (2 * step), 1e-9);
      }
    }
  }
}

TEST_F(GeometryTest, VectorsAndMatrices) {
  double a[3] = {1, 2, 3}, b[3] = {-2, 0.5, 4}, out[3];
  vcrss_c(a, b, out);
  EXPECT_EQ(std::vector<double>(out, out + 3), std::vector<double>({6.5, -10, 4.5}));
  // The output may be one of the inputs. Storing 6.5 in a[0] too early would make the second
  // element 3 * -2 - 6.5 * 4 = -32 instead of -10.
  vcrss_c(a, b, a);
  EXPECT_EQ(std::vector<double>(a, a + 3), std::vector<double>({6.5, -10, 4.5}));
  // Squaring 1e300 overflows a double, so the length must be found by scaling first.
  double huge[3] = {1e300, 1e300, 0}, unit[3];
  EXPECT_NEAR(vnorm_c(huge), std::sqrt(2.0) * 1e300, 1e286);
  vhat_c(huge, unit);
  EXPECT_NEAR(unit[0], std::sqrt(0.5), 1e-15);
  double zero[3] = {0, 0, 0}, mag = 1;
  unorm_c(zero, unit, &mag);
  EXPECT_EQ(mag, 0.0);
  EXPECT_EQ(vsep_c(zero, b), 0.0);
  // Near 0 and pi an arc cosine of the dot product is too coarse: cos(1e-10) rounds to 1 and would
  // give an angle of 0.
  double x[3] = {1, 0, 0}, nearlyX[3] = {1, 1e-10, 0}, minusX[3] = {-1, 1e-10, 0};
  EXPECT_NEAR(vsep_c(x, nearlyX), 1e-10, 1e-24);
  EXPECT_NEAR(vsep_c(x, minusX), M_PI - 1e-10, 1e-15);
  double p[3];
  // The perpendicular part (0, 0.5, 4) and the projection (-2, 0, 0) add up to b again.
  vperp_c(b, x, p);
  EXPECT_EQ(std::vector<double>(p, p + 3), std::vector<double>({0, 0.5, 4}));
  vproj_c(b, x, p);
  EXPECT_EQ(std::vector<double>(p, p + 3), std::vector<double>({-2, 0, 0}));
  double axis[3] = {0, 0, 1}, turned[3];
  vrotv_c(x, axis, M_PI / 2, turned);
  EXPECT_NEAR(turned[1], 1.0, 1e-15);
  double m[2][3] = {{1, 2, 3}, {4, 5, 6}}, v[3] = {1, 0, -1}, mv[2];
  mxvg_c(m, v, 2, 3, mv);
  EXPECT_EQ(std::vector<double>(mv, mv + 2), std::vector<double>({-2, -2}));
  double t[3][2];
  xposeg_c(m, 2, 3, t);
  EXPECT_EQ(t[2][1], 6.0);
  double copy[4], source[4] = {1, 2, 3, 4};
  int n = 4;
  moved_(source, &n, copy);
  EXPECT_EQ(std::vector<double>(copy, copy + 4), std::vector<double>({1, 2, 3, 4}));
}

TEST_F(GeometryTest, CoordinateConversions) {
  struct Case {
    double rect[3];
    double radius, longitude, latitude;
  };
  // The edges of the ranges: the negative x axis has longitude +pi, not -pi, and points on the z
  // axis and the origin have longitude 0.
  const Case cases[] = {
    {{1, 1, 0}, std::sqrt(2.0), M_PI / 4, 0.0},
    {{-1, 0, 0}, 1.0, M_PI, 0.0},
    {{0, -2, 2}, std::sqrt(8.0), -M_PI / 2, M_PI / 4},
    {{0, 0, -3}, 3.0, 0.0, -M_PI / 2},
    {{0, 0, 0}, 0.0, 0.0, 0.0},
  };
  for (const Case &c : cases) {
    double r, lon, lat, back[3];
    reclat_c(c.rect, &r, &lon, &lat);
    EXPECT_NEAR(r, c.radius, 1e-15);
    EXPECT_NEAR(lon, c.longitude, 1e-15);
    EXPECT_NEAR(lat, c.latitude, 1e-15);
    latrec_c(r, lon, lat, back);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(back[i], c.rect[i], 1e-15);
    }
    double range, ra, dec;
    recrad_c(c.rect, &range, &ra, &dec);
    // Right ascension runs from 0 to 2 pi, so a longitude of -pi/2 becomes 3 pi/2.
    EXPECT_NEAR(ra, c.longitude < 0 ? c.longitude + 2 * M_PI : c.longitude, 1e-15);
    radrec_c(range, ra, dec, back);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(back[i], c.rect[i], 1e-15);
    }
  }
}

TEST_F(GeometryTest, EllipsoidIntersections) {
  struct Case {
    double vertex[3], direction[3];
    bool found;
    double point[3];
  };
  const Case cases[] = {
    {{10, 0, 0}, {-1, 0, 0}, true, {3, 0, 0}},        // head on
    {{10, 0, 0}, {1, 0, 0}, false, {0, 0, 0}},        // pointing away
    {{10, 2, 0}, {-1, 0, 0}, true, {0, 2, 0}},        // tangent at the y axis end
    {{10, 2.5, 0}, {-1, 0, 0}, false, {0, 0, 0}},     // passing by
    {{0, 0, 0}, {0, 0, 5}, true, {0, 0, 1}},          // from inside: where it leaves
    {{3, 0, 0}, {1, 0, 0}, true, {3, 0, 0}},          // on the surface
    {{0, 0, 10}, {0, 0, -1}, true, {0, 0, 1}},
    // A ray with no number in it meets nothing, outside or inside.
    {{NAN, 0, 0}, {-1, 0, 0}, false, {0, 0, 0}},
    {{0, 0, 0}, {NAN, 0, 1}, false, {0, 0, 0}},
    {{10, 0, 0}, {-1, NAN, 0}, false, {0, 0, 0}},
    {{10, 0, 0}, {-INFINITY, 0, 0}, false, {0, 0, 0}},
  };
  for (const Case &c : cases) {
    double point[3] = {9, 9, 9};
    // Starting from the opposite answer makes a flag that was never written fail. On a miss the
    // point must be zeroed, not left at 9.
    SpiceBoolean found = !c.found;
    surfpt_c(c.vertex, c.direction, 3, 2, 1, point, &found);
    EXPECT_EQ(found != 0, c.found);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(point[i], c.point[i], 1e-12);
    }
  }
  // This point is on the ellipsoid, as 1/2 + 1/2 = 1. The normal follows the gradient, with x
  // divided by 3 squared and z by 1 squared.
  double normal[3], onSurface[3] = {3 / std::sqrt(2.0), 0, 1 / std::sqrt(2.0)};
  surfnm_c(3, 2, 1, onSurface, normal);
  double expected[3] = {onSurface[0] / 9, 0, onSurface[2]}, unit[3];
  vhat_c(expected, unit);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(normal[i], unit[i], 1e-15);
  }
  double vertex[3] = {10, 0, 0}, zero[3] = {0, 0, 0}, point[3];
  SpiceBoolean found;
  surfpt_c(vertex, zero, 3, 2, 1, point, &found);
  EXPECT_EQ(shortMessage(), "SPICE(ZEROVECTOR)");
  reset_c();
  surfnm_c(3, 0, 1, onSurface, normal);
  EXPECT_EQ(shortMessage(), "SPICE(BADAXISLENGTH)");
}

TEST_F(GeometryTest, Planes) {
  SpicePlane plane;
  // A negative constant turns the normal round: the plane z = -2 either way.
  double up[3] = {0, 0, 2};
  // 2z = -4 scales to normal (0, 0, 1) with constant -2, and both signs then flip. The zeros may
  // become -0.0, which still compares equal.
  nvc2pl_c(up, -4, &plane);
  EXPECT_EQ(std::vector<double>(plane.normal, plane.normal + 3), std::vector<double>({0, 0, -1}));
  EXPECT_EQ(plane.constant, 2.0);
  double normal[3] = {0, 0, -2};
  nvc2pl_c(normal, 4, &plane);
  EXPECT_EQ(std::vector<double>(plane.normal, plane.normal + 3), std::vector<double>({0, 0, -1}));
  EXPECT_EQ(plane.constant, 2.0);

  struct Case {
    double vertex[3], direction[3];
    int count;
    double point[3];
  };
  // All rays meet the plane z = -2 left by the last nvc2pl_c. A count of -1 means the ray lies in
  // the plane, and the point is then its vertex.
  const Case cases[] = {
    {{1, 1, 0}, {0, 0, -3}, 1, {1, 1, -2}},
    {{1, 1, 0}, {0, 0, 3}, 0, {0, 0, 0}},
    {{1, 1, 0}, {1, 0, 0}, 0, {0, 0, 0}},
    {{1, 1, -2}, {1, 0, 0}, -1, {1, 1, -2}},
    {{1, 1, -2}, {0, 1, 1}, 1, {1, 1, -2}},
    {{1, NAN, 0}, {0, 0, -3}, 0, {0, 0, 0}},
    {{1, 1, 0}, {0, 0, NAN}, 0, {0, 0, 0}},
  };
  for (const Case &c : cases) {
    SpiceInt count = 7;
    double point[3] = {9, 9, 9};
    inrypl_c(c.vertex, c.direction, &plane, &count, point);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(std::vector<double>(point, point + 3), std::vector<double>(c.point, c.point + 3));
  }
  double zero[3] = {0, 0, 0};
  nvc2pl_c(zero, 1, &plane);
  EXPECT_EQ(shortMessage(), "SPICE(ZEROVECTOR)");
}

TEST_F(GeometryTest, SearchesAndSorts) {
  const double sorted[] = {-1, 0.5, 2, 2, 7};
  EXPECT_EQ(bsrchd_c(0.5, 5, sorted), 1);
  EXPECT_EQ(bsrchd_c(7, 5, sorted), 4);
  EXPECT_EQ(bsrchd_c(3, 5, sorted), -1);
  EXPECT_EQ(bsrchd_c(3, 0, sorted), -1);

  double values[] = {3, DBL_MAX, 1, DBL_MAX, 2};
  SpiceInt order[5];
  // order lists the positions of the values from smallest to largest; the equal DBL_MAX entries
  // keep their order, 1 before 3.
  orderd_c(values, 5, order);
  EXPECT_EQ(std::vector<int>(order, order + 5), std::vector<int>({2, 4, 0, 1, 3}));
  reordd_c(order, 5, values);
  EXPECT_EQ(std::vector<double>(values, values + 5), std::vector<double>({1, 2, 3, DBL_MAX, DBL_MAX}));
  // For two elements the valid indices are 0 and 1, so 5 must be refused.
  const SpiceInt bad[] = {0, 5};
  reordd_c(bad, 2, values);
  EXPECT_EQ(shortMessage(), "SPICE(INVALIDINDEX)");

  EXPECT_EQ(brcktd_c(1.5, -1, 1), 1.0);
  // The bounds may come in either order: 1 and -1 still mean the range from -1 to 1.
  EXPECT_EQ(brcktd_c(-1.5, 1, -1), -1.0);
  EXPECT_EQ(brcktd_c(0.25, -1, 1), 0.25);
}

TEST_F(GeometryTest, Constants) {
  EXPECT_EQ(pi_c(), M_PI);
  EXPECT_EQ(twopi_c(), 2 * M_PI);
  EXPECT_EQ(dpr_c() * rpd_c(), 1.0);
  // In kilometres per second.
  EXPECT_EQ(clight_c(), 299792.458);
  EXPECT_EQ(dpmax_c(), DBL_MAX);
}

}
