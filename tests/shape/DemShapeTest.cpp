/*
 * Checks DemShape on small equirectangular DEMs that the tests write themselves from a formula, so
 * the expected radius at a place is known in closed form. The fixture writes the cube, opens an
 * observation on it and builds a DemShape from the observation's target and label; a test then
 * casts rays and compares the stored intersection with the formula. DEM radii are in metres, while
 * ray origins and surface coordinates are in kilometres. The intersection, its flags and the
 * normal are state of the one shape, so later checks in a test see what the last call left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../projection/ProjectionPlugins.h"
#include "DemObservation.h"
#include "DemShape.h"
#include "ElevationCube.h"
#include "Latitude.h"
#include "Longitude.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! Metres: linear in longitude and latitude, so bilinear interpolation of the DEM is exact.
  double slopedRadius(double latitude, double longitude) {
    // At latitude 10, longitude 20 this gives 3390000 + 4000 + 1000 = 3395000 m. Over the DEM's
    // range it runs from 3388000 to 3404000 m, inside the 3380 to 3410 km that openDem declares as
    // statistics.
    return 3390000.0 + 200.0 * longitude + 100.0 * latitude;
  }

  // Takes degrees and gives the planetocentric direction of length one: x points to latitude 0,
  // longitude 0 and z to the north pole. Scaled by a distance in kilometres it becomes a position,
  // scaled by -1 a look towards the centre.
  std::vector<double> unitAt(double latitude, double longitude) {
    const double lat = latitude * M_PI / 180.0, lon = longitude * M_PI / 180.0;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
  }

  std::vector<double> scaled(const std::vector<double> &v, double factor) {
    return {v[0] * factor, v[1] * factor, v[2] * factor};
  }

  double lengthOf(const double p[3]) {
    return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  }

  class DemShapeTest : public testing::Test {
    protected:
      void SetUp() override {
        installProjectionPlugins();
      }

      //! An equirectangular DEM, opened by a DemShape of its own on the observation's target
      //! (whose own shape is the equatorial-cylindrical one).
      void openDem(const RadiusFunction &radius) {
        // The range is latitude -20 to 20 and longitude 0 to 60. At 4 pixels per degree, 60
        // degrees make the 240 samples that TheModelOfTheCube expects.
        const QString dem = ElevationCube("Equirectangular", 4.0)
                                .range(-20.0, 20.0, 0.0, 60.0)
                                .statistics(3380.0, 3410.0)
                                .write(m_folder.filePath("dem.cub"), radius);
        // The observation comes first because the shape is built from its target and label. The
        // members are declared in the same order, so at the end of a test the shape goes before
        // the observation, and the folder last.
        m_observation.reset(new DemObservation(m_folder.path(), dem));
        m_shape.reset(new DemShape(m_observation->target(), m_observation->label()));
      }

      TemporaryFolder m_folder;
      std::unique_ptr<DemObservation> m_observation;
      std::unique_ptr<DemShape> m_shape;
  };
}

TEST_F(DemShapeTest, TheModelOfTheCube) {
  openDem(slopedRadius);
  EXPECT_EQ("DemShape", m_shape->name());
  EXPECT_TRUE(m_shape->isDEM());
  EXPECT_EQ(4.0, m_shape->demScale());
  EXPECT_EQ(240, m_shape->demCube()->sampleCount());
}

// A ray towards the centre stays on its radial line: it meets the DEM at the
// DEM's radius there, to a hundredth of the resolution.
TEST_F(DemShapeTest, RaysTowardsTheCentreMeetTheAnalyticHeights) {
  openDem(slopedRadius);
  const std::vector<std::vector<double>> places = {{0, 30}, {10, 20}, {-15, 45.3}, {5.5, 12.25}};
  for (const auto &place : places) {
    SCOPED_TRACE(QString("%1 %2").arg(place[0]).arg(place[1]).toStdString());
    const std::vector<double> unit = unitAt(place[0], place[1]);
    // The observer stands 10000 km from the centre, well outside the body. ASSERT stops the test
    // on a miss, since the point read below would then not belong to this ray.
    ASSERT_TRUE(m_shape->intersectSurface(scaled(unit, 10000.0), scaled(unit, -1.0)));
    EXPECT_TRUE(m_shape->hasIntersection());
    const SurfacePoint *point = m_shape->surfaceIntersection();
    // For the place {10, 20} the expected radius is 3395000 m, and the tolerance is one
    // centimetre.
    EXPECT_NEAR(slopedRadius(place[0], place[1]), point->GetLocalRadius().meters(), 0.01);
    EXPECT_NEAR(place[0], point->GetLatitude().degrees(), 1e-9);
    EXPECT_NEAR(place[1], point->GetLongitude().degrees(), 1e-9);
  }
}

// An oblique ray lands where its own distance from the centre is the DEM's
// radius under it, on the ray.
TEST_F(DemShapeTest, ObliqueRaysLandOnTheSurface) {
  openDem(slopedRadius);
  const std::vector<double> observer = scaled(unitAt(8, 35), 6000.0);
  const std::vector<double> target = scaled(unitAt(2, 28), 3390.0);
  // The look is a plain difference, hundreds of kilometres or more long and not normalised. Its
  // aim point at 3390 km lies under the terrain, which is 3395.8 km high at latitude 2, longitude
  // 28, so the ray has to cross the surface before reaching it.
  const std::vector<double> look = {target[0] - observer[0], target[1] - observer[1], target[2] - observer[2]};
  ASSERT_TRUE(m_shape->intersectSurface(observer, look));
  const SurfacePoint *point = m_shape->surfaceIntersection();
  // The landing place is not known beforehand, so the formula is evaluated at the latitude and
  // longitude the shape returned and compared with the radius it returned.
  EXPECT_NEAR(slopedRadius(point->GetLatitude().degrees(), point->GetLongitude().degrees()),
              point->GetLocalRadius().meters(), 0.02);
  double p[3];
  point->ToNaifArray(p);
  const double towards[3] = {p[0] - observer[0], p[1] - observer[1], p[2] - observer[2]};
  const double cross[3] = {towards[1] * look[2] - towards[2] * look[1], towards[2] * look[0] - towards[0] * look[2],
                           towards[0] * look[1] - towards[1] * look[0]};
  // The cross product divided by both lengths is the sine of the angle between the look and the
  // line from observer to point, so the bound does not depend on how long either vector is.
  EXPECT_LT(lengthOf(cross) / (lengthOf(towards) * lengthOf(look.data())), 1e-12) << "the point lies on the ray";
}

// A ray away from the body, and one onto a hole in the DEM, find nothing.
TEST_F(DemShapeTest, MissesAndHoles) {
  // Null pixels fill the corner north of 5 and east of 40 degrees. The places used below fall on
  // both sides: (10, 50) is in the hole, (3, 7) is on the slope.
  openDem([](double latitude, double longitude) {
    return (latitude > 5 && longitude > 40) ? Null : slopedRadius(latitude, longitude);
  });
  const std::vector<double> unit = unitAt(0, 30);
  // Using the outward unit vector as the look points the ray away from the body.
  EXPECT_FALSE(m_shape->intersectSurface(scaled(unit, 10000.0), unit));
  EXPECT_FALSE(m_shape->hasIntersection());
  EXPECT_FALSE(m_shape->hasEllipsoidIntersection());
  const std::vector<double> hole = unitAt(10, 50);
  EXPECT_FALSE(m_shape->intersectSurface(scaled(hole, 10000.0), scaled(hole, -1.0)));
  EXPECT_FALSE(m_shape->hasIntersection());
  EXPECT_FALSE(m_shape->localRadius(Latitude(10, Angle::Degrees), Longitude(50, Angle::Degrees)).isValid());
  // A missing or NaN coordinate has to end in an invalid distance, as a hole does, and not in a
  // radius read from some arbitrary pixel.
  EXPECT_FALSE(m_shape->localRadius(Latitude(), Longitude(50, Angle::Degrees)).isValid());
  EXPECT_FALSE(m_shape->localRadius(Latitude(NAN, Angle::Degrees), Longitude(50, Angle::Degrees)).isValid());
  EXPECT_FALSE(m_shape->localRadius(Latitude(3, Angle::Degrees), Longitude(NAN, Angle::Degrees)).isValid());
  EXPECT_FALSE(m_shape->localRadius(Latitude(0, Angle::Degrees), Longitude(200, Angle::Degrees)).isValid())
      << "outside the DEM";
  // The valid case shows that the refusals above come from the inputs: 3390000 + 1400 + 300 =
  // 3391700 m.
  EXPECT_NEAR(slopedRadius(3, 7), m_shape->localRadius(Latitude(3, Angle::Degrees), Longitude(7, Angle::Degrees)).meters(),
              1e-6);
}

// Four neighbours on a plane across the radial direction give the outward
// radial normal whichever way they wind; no neighbours leave no normal.
TEST_F(DemShapeTest, LocalNormalFromNeighbours) {
  openDem([](double, double) { return 3400000.0; });
  const std::vector<double> unit = unitAt(0, 30);
  ASSERT_TRUE(m_shape->intersectSurface(scaled(unit, 10000.0), scaled(unit, -1.0)));
  // Tangent directions at latitude 0, longitude 30. East has no z part, which is why the lambda
  // below leaves it out of the third coordinate.
  const std::vector<double> east = {-std::sin(M_PI / 6), std::cos(M_PI / 6), 0}, north = {0, 0, 1};
  auto around = [&](double e, double n) {
    return std::vector<double>{3400 * unit[0] + e * east[0] + n * north[0],
                               3400 * unit[1] + e * east[1] + n * north[1], 3400 * unit[2] + n * north[2]};
  };
  // The neighbours lie one kilometre from the intersection at 3400 km. These vectors must outlive
  // the calls below, because the list holds raw pointers into them.
  std::vector<double> left = around(-1, 0), right = around(1, 0), up = around(0, 1), down = around(0, -1);
  for (bool reversed : {false, true}) {
    QVector<double *> neighbours = {left.data(), right.data(), up.data(), down.data()};
    if (reversed) {
      // Swapping left and right mirrors the winding and so turns the sign of a plain cross
      // product. The expected normal stays the same, so the shape has to orient it outward itself.
      neighbours = {right.data(), left.data(), up.data(), down.data()};
    }
    m_shape->calculateLocalNormal(neighbours);
    ASSERT_TRUE(m_shape->hasNormal());
    const std::vector<double> normal = m_shape->normal();
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(unit[static_cast<size_t>(a)], normal[static_cast<size_t>(a)], 1e-12);
    }
  }
  // The loop has left a normal on the shape, so this also checks that an empty list discards the
  // earlier one.
  m_shape->calculateLocalNormal(QVector<double *>());
  EXPECT_FALSE(m_shape->hasNormal());
}
