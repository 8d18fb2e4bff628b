/*
 * Checks EllipsoidShape against closed formulas on a small triaxial body with radii of 3, 2 and 1
 * km, whose results can be worked out by hand. The fixture builds a target with given radii and a
 * shape pointing at it; tests then intersect rays, ask for radii, normals and angles, and provoke
 * errors. The shape keeps the current point, its flags and its normal between calls, so the order
 * of calls within a test is part of what is tested. The last tests cover a shape without a target
 * and the agreement of the array and vector forms of intersection.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EllipsoidShape.h"
#include "ErrorExpectations.h"
#include "FailureText.h"
#include "IException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "QtPrinting.h"
#include "SurfacePoint.h"
#include "Target.h"
#include "TargetLabel.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! A target of the given radii (kilometres) and its ellipsoid.
  class Ellipsoid : public testing::Test {
    protected:
      // The shape is given a bare pointer to the target, so the target is created, and its radii
      // set, before the shape. Calling this again replaces the body that SetUp made, as the
      // parameterised test does.
      void makeTarget(double a, double b, double c) {
        m_label = targetLabel("Mars");
        m_target = std::make_unique<Target>(nullptr, m_label);
        m_target->setRadii(radiiKilometers(a, b, c));
        m_shape = std::make_unique<EllipsoidShape>(m_target.get());
      }

      void SetUp() override {
        // Three different radii make a mix-up of axes show in the results, which a sphere would
        // hide.
        makeTarget(3.0, 2.0, 1.0);
      }

      // The stored point in kilometres. It reads whatever the shape holds, so after a miss it
      // gives the point of the earlier hit.
      std::vector<double> point() const {
        double xyz[3];
        m_shape->surfaceIntersection()->ToNaifArray(xyz);
        return {xyz[0], xyz[1], xyz[2]};
      }

      Pvl m_label;
      std::unique_ptr<Target> m_target;
      std::unique_ptr<EllipsoidShape> m_shape;
  };

  // One body and one place on it: radii and the expected distance in kilometres, latitude and
  // longitude in degrees.
  struct RadiusCase {
    double a, b, c;
    double latitude, longitude;
    double radius;
  };

  class EllipsoidRadius : public Ellipsoid, public testing::WithParamInterface<RadiusCase> {};

  // GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
  // RadiusCase. A failing case then reads like 3,2,1@90,123 and not as raw bytes.
  void PrintTo(const RadiusCase &c, std::ostream *os) {
    *os << c.a << "," << c.b << "," << c.c << "@" << c.latitude << "," << c.longitude;
  }
}

TEST_P(EllipsoidRadius, IsTheEllipsoidsDistanceAtTheLatitudeAndLongitude) {
  const RadiusCase &c = GetParam();
  makeTarget(c.a, c.b, c.c);
  const Distance radius = m_shape->localRadius(Latitude(c.latitude, Angle::Degrees),
                                               Longitude(c.longitude, Angle::Degrees));
  EXPECT_NEAR(c.radius, radius.kilometers(), 1e-12);
}

// A sphere has one radius at any place, the ends of the axes give the radii themselves, and at the
// pole the longitude must not matter. The oblique case works out as 1 / sqrt(0.0556 + 0.5), about
// 1.3416 km, which lies between the polar 1 and the equatorial 3.
INSTANTIATE_TEST_SUITE_P(Cases, EllipsoidRadius,
                         testing::Values(RadiusCase{5.0, 5.0, 5.0, 0.0, 0.0, 5.0},
                                         RadiusCase{5.0, 5.0, 5.0, 37.0, 211.0, 5.0},
                                         RadiusCase{5.0, 5.0, 5.0, -90.0, 359.0, 5.0},
                                         RadiusCase{3.0, 2.0, 1.0, 0.0, 0.0, 3.0},
                                         RadiusCase{3.0, 2.0, 1.0, 0.0, 90.0, 2.0},
                                         RadiusCase{3.0, 2.0, 1.0, 90.0, 0.0, 1.0},
                                         RadiusCase{3.0, 2.0, 1.0, 90.0, 123.0, 1.0},
                                         // 1 / r^2 = cos^2 / a^2 + sin^2 / c^2 on a meridian.
                                         RadiusCase{3.0, 2.0, 1.0, 45.0, 0.0,
                                                    1.0 / std::sqrt(0.5 / 9.0 + 0.5)}));

// A latitude or longitude without a value has no radius under it; its
// no-value marker is no angle to put into the ellipsoid's formula.
TEST_F(Ellipsoid, NoRadiusWithoutAGroundPosition) {
  // Both of these are valid, so in the first two checks the refusal can be put down to the one
  // coordinate that has no value.
  const Latitude latitude(10.0, Angle::Degrees);
  const Longitude longitude(20.0, Angle::Degrees);
  EXPECT_FALSE(m_shape->localRadius(Latitude(), longitude).isValid());
  EXPECT_FALSE(m_shape->localRadius(latitude, Longitude()).isValid());
  EXPECT_FALSE(m_shape->localRadius(Latitude(), Longitude()).isValid());
}

TEST_F(Ellipsoid, ARayHitsTheNearSideAndARayAwayLeavesThePointAsItWas) {
  EXPECT_EQ("Ellipsoid", m_shape->name());
  EXPECT_FALSE(m_shape->isDEM());
  // The line crosses the body at x = 3 and x = -3. From x = 10 the nearer crossing is 3, and the
  // comparison below is exact.
  ASSERT_TRUE(m_shape->intersectSurface({10.0, 0.0, 0.0}, {-1.0, 0.0, 0.0}));
  EXPECT_TRUE(m_shape->hasIntersection());
  EXPECT_TRUE(m_shape->hasEllipsoidIntersection());
  // An intersection does not compute a normal; that is left until it is asked for.
  EXPECT_FALSE(m_shape->hasNormal());
  EXPECT_EQ((std::vector<double>{3.0, 0.0, 0.0}), point());

  EXPECT_FALSE(m_shape->intersectSurface({10.0, 0.0, 0.0}, {1.0, 0.0, 0.0}));
  EXPECT_FALSE(m_shape->hasIntersection());
  EXPECT_FALSE(m_shape->hasEllipsoidIntersection());
  // The miss clears both flags but leaves the coordinates, so callers have to look at
  // hasIntersection before they use the point.
  EXPECT_EQ((std::vector<double>{3.0, 0.0, 0.0}), point());
}

// A spacecraft position that is no number, as a damaged kernel or table
// gives, places no ground point, from outside the body or from within.
TEST_F(Ellipsoid, ARayOfNoNumberMeetsNothing) {
  // NaN sits in the observer, then in the look, then in the look of an observer at the body's
  // centre. Comparisons with NaN are false, so a test for a miss written as a plain comparison
  // could let these through.
  const std::vector<std::vector<double>> rays[] = {{{NAN, 0.0, 0.0}, {-1.0, 0.0, 0.0}},
                                                   {{10.0, 0.0, 0.0}, {-1.0, NAN, 0.0}},
                                                   {{0.0, 0.0, 0.0}, {0.0, 0.0, NAN}}};
  for (const std::vector<std::vector<double>> &ray : rays) {
    EXPECT_FALSE(m_shape->intersectSurface(ray[0], ray[1])) << testing::PrintToString(ray);
    EXPECT_FALSE(m_shape->hasIntersection());
    EXPECT_FALSE(m_shape->hasEllipsoidIntersection());
  }
}

TEST_F(Ellipsoid, TheLocalNormalIsGeometricWhereTheDefaultIsRadial) {
  // On the meridian at 45 degrees of planetocentric latitude.
  const double r = 1.0 / std::sqrt(0.5 / 9.0 + 0.5);
  // With r about 1.3416, x is about 0.9487 and x^2 is 0.9. The point (x, 0, x) is on the surface,
  // since 0.9 / 9 + 0.9 = 1.
  const double x = r / std::sqrt(2.0);
  // Starting 10 km further out in both x and z and looking along the diagonal keeps x equal to z,
  // so the ray comes down exactly on that point.
  ASSERT_TRUE(m_shape->intersectSurface({x + 10.0, 0.0, x + 10.0}, {-1.0, 0.0, -1.0}));

  m_shape->calculateDefaultNormal();
  const std::vector<double> radial = m_shape->normal();
  EXPECT_NEAR(1.0 / std::sqrt(2.0), radial[0], 1e-12);
  EXPECT_NEAR(1.0 / std::sqrt(2.0), radial[2], 1e-12);

  // The ellipsoid takes its normal from its own equation, so an empty list of neighbours is enough
  // here.
  m_shape->calculateLocalNormal({});
  const std::vector<double> geometric = m_shape->normal();
  // The gradient of x^2/9 + z^2 is (2x/9, 2z), normalised.
  const double length = std::hypot(x / 9.0, x);
  // The flattened body tips the normal towards the pole: about (0.110, 0, 0.994) against the
  // radial (0.707, 0, 0.707).
  EXPECT_NEAR(x / 9.0 / length, geometric[0], 1e-12);
  EXPECT_NEAR(0.0, geometric[1], 1e-12);
  EXPECT_NEAR(x / length, geometric[2], 1e-12);

  // For this shape the surface normal is the radial default, and it replaces the geometric one
  // just computed.
  m_shape->calculateSurfaceNormal();
  EXPECT_EQ(radial, m_shape->normal());
}

TEST_F(Ellipsoid, AnglesAreMeasuredFromTheNormalAtThePoint) {
  ASSERT_TRUE(m_shape->intersectSurface({10.0, 0.0, 0.0}, {-1.0, 0.0, 0.0}));
  // No normal has been computed yet; the angle call supplies it, as the next check shows.
  EXPECT_EQ(0.0, m_shape->emissionAngle({10.0, 0.0, 0.0}));
  EXPECT_TRUE(m_shape->hasNormal());
  // The direction is taken from the surface point and not from the centre: from (3, 0, 0) to (4,
  // 1, 0) is (1, 1, 0), 45 degrees off the normal. From the centre it would be about 14 degrees.
  EXPECT_NEAR(45.0, m_shape->incidenceAngle({4.0, 1.0, 0.0}), 1e-12);
  EXPECT_GT(m_shape->emissionAngle({-10.0, 0.0, 0.0}), 90.0);
  // Seen from the point, the two directions are (7, 0, 0) and (1, 0, 1), 45 degrees apart. In the
  // next check they are opposite.
  EXPECT_NEAR(45.0, m_shape->phaseAngle({10.0, 0.0, 0.0}, {4.0, 0.0, 1.0}), 1e-12);
  EXPECT_EQ(180.0, m_shape->phaseAngle({10.0, 0.0, 0.0}, {-10.0, 0.0, 0.0}));

  // A normal a rounding longer than one gives a cosine above one: the angle is 0.
  m_shape->setNormal(1.0000000001, 0.0, 0.0);
  EXPECT_EQ(0.0, m_shape->emissionAngle({10.0, 0.0, 0.0}));
  // The other end of the range: a cosine just below -1 has to give 180 and not the NaN that acos
  // returns outside -1 to 1.
  m_shape->setNormal(-1.0000000001, 0.0, 0.0);
  EXPECT_EQ(180.0, m_shape->emissionAngle({10.0, 0.0, 0.0}));
}

TEST_F(Ellipsoid, TheNormalBelongsToTheCurrentIntersection) {
  const QString notComputed = "The local normal has not been computed.";
  const QString noIntersection = "No intersection point in known.  A normal can not be set.";
  const QString noValidIntersection =
      "A valid intersection must be defined before computing the surface normal";

  // The fixture has cast no ray yet, so there is no point for a normal to belong to. Setting one
  // and computing one fail with different error types and messages.
  expectError([&] { m_shape->setNormal(0.0, 0.0, 1.0); }, IException::UnclassifiedError,
              noIntersection);
  expectError([&] { m_shape->calculateDefaultNormal(); }, IException::ProgrammerError,
              noValidIntersection);
  expectError([&] { m_shape->calculateLocalNormal({}); }, IException::ProgrammerError,
              noValidIntersection);

  // Setting a point by hand counts as an intersection but brings no normal, so reading the normal
  // is still an error.
  m_shape->setSurfacePoint(SurfacePoint(Displacement(3.0, Displacement::Kilometers),
                                        Displacement(0.0, Displacement::Kilometers),
                                        Displacement(0.0, Displacement::Kilometers)));
  EXPECT_TRUE(m_shape->hasIntersection());
  expectError([&] { m_shape->normal(); }, IException::UnclassifiedError, notComputed);
  // The given vector is stored as it is, though the radial direction at this point would be (1, 0,
  // 0).
  m_shape->setNormal({0.0, 0.0, 1.0});
  EXPECT_EQ((std::vector<double>{0.0, 0.0, 1.0}), m_shape->normal());

  // The flag was already true; setting it again still discards the normal.
  m_shape->setHasIntersection(true);
  expectError([&] { m_shape->normal(); }, IException::UnclassifiedError, notComputed);

  m_shape->calculateDefaultNormal();
  // Clearing the point takes the normal with it, and after that setNormal is refused as it was at
  // the start.
  m_shape->clearSurfacePoint();
  EXPECT_FALSE(m_shape->hasNormal());
  expectError([&] { m_shape->setNormal(0.0, 0.0, 1.0); }, IException::UnclassifiedError,
              noIntersection);
}

TEST(EllipsoidShape, WithoutATargetItHasNoRadii) {
  EllipsoidShape shape;
  EXPECT_FALSE(shape.hasValidTarget());
  // The message ends in a blank, which the rendering drops before its full stop.
  const QString rendering =
      "**PROGRAMMER ERROR** Unable to find target radii for ShapeModel. Target is NULL.";
  expectFailure([&] { shape.targetRadii(); }, IException::ProgrammerError, rendering);
  expectFailure([&] { shape.intersectSurface({10.0, 0.0, 0.0}, {-1.0, 0.0, 0.0}); },
                IException::ProgrammerError, rendering);
  // This shape has no target either, yet the error is about the coordinates: their number is
  // checked before the radii are looked up.
  expectError([&] { shape.intersectSurface({10.0, 0.0}, {-1.0, 0.0, 0.0}); },
              IException::ProgrammerError,
              "The observer position handed to a shape model has [2] coordinates instead of "
              "three");
}

// Per-pixel callers intersect arrays: the ellipsoid answers them as its
// vector form does, to the last bit, raises the same error for a ray of no
// direction, and hands a shape derived from it that intersects in its own
// way the vectors it takes.
TEST_F(Ellipsoid, RaysOfArraysGiveWhatTheVectorFormGives) {
  // Three numbers of observer, then three of look. Among the rays are one from inside the body,
  // (0.1, 0.2, 0.05), one pointing away, and one that starts on the surface at (3, 0, 0) and runs
  // along its tangent.
  const double rays[][6] = {{10.0, 0.0, 0.0, -1.0, 0.0, 0.0},   {5.0, 4.0, 3.0, -0.7, -0.5, -0.4},
                            {0.1, 0.2, 0.05, 1.0, 0.3, -0.2},   {10.0, 0.0, 0.0, 1.0, 0.0, 0.0},
                            {4.0, 2.5, -1.5, -1.0, -0.61, 0.4}, {3.0, 0.0, 0.0, 0.0, 1.0, 0.0}};
  for (const auto &ray : rays) {
    const bool vectors =
        m_shape->intersectSurface({ray[0], ray[1], ray[2]}, {ray[3], ray[4], ray[5]});
    // The point is copied before intersectRay runs, because both forms write to the same shape.
    // After a miss the stored point is an older one, so it is not compared.
    const std::vector<double> expected = vectors ? point() : std::vector<double>();
    EXPECT_EQ(vectors, m_shape->intersectRay(ray, ray + 3));
    EXPECT_EQ(vectors, m_shape->hasIntersection());
    EXPECT_EQ(vectors, m_shape->hasEllipsoidIntersection());
    if (vectors) {
      EXPECT_EQ(expected, point());
    }
  }

  const double from[3] = {10.0, 0.0, 0.0};
  const double nowhere[3] = {0.0, 0.0, 0.0};
  const QString zeroLook =
      failureOf([&] { m_shape->intersectSurface({10.0, 0.0, 0.0}, {0.0, 0.0, 0.0}); });
  // Without this check the comparison below would also pass if neither form raised an error.
  EXPECT_NE(zeroLook, "no failure");
  EXPECT_EQ(zeroLook, failureOf([&] { m_shape->intersectRay(from, nowhere); }));
  EXPECT_FALSE(m_shape->hasIntersection());

  //! An ellipsoid whose intersections are counted.
  struct CountingEllipsoid : EllipsoidShape {
    using EllipsoidShape::EllipsoidShape;
    // Overrides the vector form and passes the ray on to the base class, so the count tells
    // whether intersectRay came through here.
    bool intersectSurface(std::vector<double> observer, std::vector<double> look) override {
      ++intersections;
      return EllipsoidShape::intersectSurface(observer, look);
    }
    int intersections = 0;
  };
  CountingEllipsoid counting(m_target.get());
  const double down[3] = {-1.0, 0.0, 0.0};
  // The call goes to the array form, which the struct does not override. A count of one shows that
  // it handed the ray to the override, once.
  EXPECT_TRUE(counting.intersectRay(from, down));
  EXPECT_EQ(1, counting.intersections);
}
