#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Latitude.h"
#include "Longitude.h"
#include "PlaneShape.h"
#include "QtPrinting.h"
#include "SurfacePoint.h"

using namespace Tavi;

namespace {
  struct RayCase {
    std::vector<double> observer;
    std::vector<double> look;
    bool hits;
    std::vector<double> point;
  };

  class PlaneRay : public testing::TestWithParam<RayCase> {};

  void PrintTo(const RayCase &c, std::ostream *os) {
    *os << c.observer[0] << "," << c.observer[1] << "," << c.observer[2] << "->" << c.look[0]
        << "," << c.look[1] << "," << c.look[2];
  }

  //! The coordinates as stored: a point at the centre is no valid surface point, yet it is hit.
  std::vector<double> pointOf(const PlaneShape &shape) {
    const SurfacePoint &point = *shape.surfaceIntersection();
    return {point.GetX().kilometers(), point.GetY().kilometers(), point.GetZ().kilometers()};
  }
}

TEST_P(PlaneRay, MeetsThePlaneOfTheEquatorOnce) {
  const RayCase &c = GetParam();
  PlaneShape plane;
  EXPECT_EQ(c.hits, plane.intersectSurface(c.observer, c.look));
  EXPECT_EQ(c.hits, plane.hasIntersection());
  EXPECT_EQ(c.hits, plane.hasNormal());
  if (c.hits) {
    EXPECT_EQ(c.point, pointOf(plane));
    EXPECT_EQ((std::vector<double>{0.0, 0.0, 1.0}), plane.normal());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaneRay,
    testing::Values(RayCase{{0.0, 0.0, 100.0}, {0.0, 0.0, -1.0}, true, {0.0, 0.0, 0.0}},
                    RayCase{{0.0, 0.0, 100.0}, {0.0, 0.0, 1.0}, false, {}},
                    RayCase{{10.0, 0.0, 100.0}, {1.0, 2.0, -1.0}, true, {110.0, 200.0, 0.0}},
                    // From below the plane, as a ring seen from the south.
                    RayCase{{0.0, 5.0, -50.0}, {3.0, 0.0, 1.0}, true, {150.0, 5.0, 0.0}},
                    // Parallel to the plane, and within it.
                    RayCase{{0.0, 0.0, 100.0}, {1.0, 0.0, 0.0}, false, {}},
                    RayCase{{7.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, false, {}},
                    // A spacecraft position or look that is no number meets nothing.
                    RayCase{{NAN, 0.0, 100.0}, {0.0, 0.0, -1.0}, false, {}},
                    RayCase{{0.0, 0.0, 100.0}, {0.0, NAN, -1.0}, false, {}}));

TEST(PlaneShape, AnglesAreMeasuredFromTheFaceTurnedTowardEachPosition) {
  PlaneShape plane;
  EXPECT_EQ("Plane", plane.name());
  EXPECT_FALSE(plane.isDEM());
  ASSERT_TRUE(plane.intersectSurface({10.0, 0.0, 100.0}, {0.0, 0.0, -1.0}));
  EXPECT_EQ(0.0, plane.emissionAngle({10.0, 0.0, 100.0}));
  // The sun below the plane, the spacecraft above: each angle from its own face.
  EXPECT_NEAR(45.0, plane.incidenceAngle({110.0, 0.0, -100.0}), 1e-12);
  EXPECT_NEAR(60.0, plane.emissionAngle({10.0 + std::sqrt(3.0), 0.0, 1.0}), 1e-12);
  EXPECT_NEAR(90.0, plane.phaseAngle({110.0, 0.0, 100.0}, {110.0, 0.0, -100.0}), 1e-12);
}

TEST(PlaneShape, TheLocalRadiusIsTheIntersectionsDistanceFromTheCentre) {
  PlaneShape plane;
  ASSERT_TRUE(plane.intersectSurface({3.0, 4.0, 10.0}, {0.0, 0.0, -1.0}));
  EXPECT_EQ(5.0, plane.localRadius(Latitude(80.0, Angle::Degrees),
                                   Longitude(10.0, Angle::Degrees))
                     .kilometers());
  plane.calculateLocalNormal({});
  plane.calculateDefaultNormal();
  plane.calculateSurfaceNormal();
  EXPECT_EQ((std::vector<double>{0.0, 0.0, 1.0}), plane.normal());
}
