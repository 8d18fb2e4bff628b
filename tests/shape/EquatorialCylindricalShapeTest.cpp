#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>

#include "../projection/ProjectionPlugins.h"
#include "DemObservation.h"
#include "ElevationCube.h"
#include "EquatorialCylindricalShape.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const double Plain = 3390000.0;
  const double Plateau = 3420000.0;

  //! A plateau 30 km above the plain, from 26 to 34 east and 4 south to 4 north.
  double mesa(double latitude, double longitude) {
    return (std::fabs(latitude) < 4 && longitude > 26 && longitude < 34) ? Plateau : Plain;
  }

  /**
   * A ray in the equatorial plane whose closest approach to the centre is
   * `impact` kilometres at the longitude, moving east; the observer is
   * 3000 km before that point.
   */
  struct EquatorialRay {
    EquatorialRay(double impact, double longitude) {
      const double lon = longitude * M_PI / 180.0;
      closest = {impact * std::cos(lon), impact * std::sin(lon), 0};
      direction = {-std::sin(lon), std::cos(lon), 0};
      observer = {closest[0] - 3000 * direction[0], closest[1] - 3000 * direction[1], 0};
    }

    //! Where the ray first meets the sphere of the radius.
    std::vector<double> entry(double radius) const {
      const double impact = std::sqrt(closest[0] * closest[0] + closest[1] * closest[1]);
      const double back = std::sqrt(radius * radius - impact * impact);
      return {closest[0] - back * direction[0], closest[1] - back * direction[1], 0};
    }

    std::vector<double> closest, direction, observer;
  };

  class EquatorialCylindricalShapeTest : public testing::Test {
    protected:
      void SetUp() override {
        installProjectionPlugins();
      }

      //! The observation's shape on an equatorial-cylindrical DEM with its statistics table.
      //! Each case of a test has a folder of its own, since the cube manager keeps DEMs by name.
      EquatorialCylindricalShape *shapeOn(const RadiusFunction &radius, double maximumKilometres = 3430.0,
                                          const QString &folderName = "case") {
        const QString folder = m_folder.filePath(folderName);
        QDir().mkpath(folder);
        const QString dem = ElevationCube("Equirectangular", 4.0)
                                .range(-10.0, 10.0, 0.0, 60.0)
                                .statistics(3390.0, maximumKilometres)
                                .write(folder + "/dem.cub", radius);
        m_observation.reset(new DemObservation(folder, dem));
        return dynamic_cast<EquatorialCylindricalShape *>(m_observation->shape());
      }

      TemporaryFolder m_folder;
      std::unique_ptr<DemObservation> m_observation;
  };
}

/*
 * A ray that passes above the ellipsoid and into the side of the plateau:
 * the elevation iteration cannot start, and the march through the shell in
 * half-pixel steps finds the plateau where the ray first dips under it.
 */
TEST_F(EquatorialCylindricalShapeTest, TheMarchFindsTerrainAboveTheEllipsoid) {
  EquatorialCylindricalShape *shape = shapeOn(mesa);
  ASSERT_NE(nullptr, shape);
  EXPECT_EQ("EquatorialCylindricalShape", shape->name());
  const EquatorialRay ray(3405.0, 35.0);
  ASSERT_TRUE(shape->intersectSurface(ray.observer, ray.direction));
  EXPECT_TRUE(shape->hasIntersection());
  EXPECT_FALSE(shape->hasEllipsoidIntersection());
  double point[3];
  shape->surfaceIntersection()->ToNaifArray(point);
  const std::vector<double> expected = ray.entry(Plateau / 1000.0);
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(expected[static_cast<size_t>(a)], point[a], 1e-6);
  }
}

/*
 * An observer inside the shell, east of the plateau and below its top,
 * looking east over the plain: the ray behind it runs under the plateau's
 * edge, but nothing the observer sees lies on the surface.
 */
TEST_F(EquatorialCylindricalShapeTest, TheMarchStartsNoFartherBackThanTheObserver) {
  EquatorialCylindricalShape *shape = shapeOn(mesa);
  const EquatorialRay ray(3410.0, 36.0);
  const std::vector<double> observer = {ray.closest[0] - 100 * ray.direction[0],
                                        ray.closest[1] - 100 * ray.direction[1], 0};
  EXPECT_FALSE(shape->intersectSurface(observer, ray.direction));
  EXPECT_FALSE(shape->hasIntersection());
}

/*
 * An observer inside the shell on the plain west of the plateau, looking
 * east and a hundredth of a degree upward: the ray rises into the
 * plateau's side below its top.
 */
TEST_F(EquatorialCylindricalShapeTest, ARayRisingFromInsideTheShellMeetsTerrainAhead) {
  EquatorialCylindricalShape *shape = shapeOn(mesa);
  const EquatorialRay ray(3400.0, 19.99);
  const double ahead = 3400.0 * std::tan(0.01 * M_PI / 180.0);
  const std::vector<double> observer = {ray.closest[0] + ahead * ray.direction[0],
                                        ray.closest[1] + ahead * ray.direction[1], 0};
  ASSERT_TRUE(shape->intersectSurface(observer, ray.direction));
  // Where the ray, at about 3418.8 km there, meets the wall the DEM's
  // pixels of a quarter degree make of the plateau's edge at 26 east.
  const double radius = shape->surfaceIntersection()->GetLocalRadius().kilometers();
  EXPECT_LT(3415.0, radius);
  EXPECT_GT(Plateau / 1000.0, radius);
  EXPECT_NEAR(26.0, shape->surfaceIntersection()->GetLongitude().degrees(), 0.25);
}

/*
 * A ray from far away that passes 10 km over the plain west of the
 * plateau and rises into the plateau's side: the intersection lies on that
 * side, not where the ray came down through the same height over the plain.
 */
TEST_F(EquatorialCylindricalShapeTest, ARayRisingIntoTerrainMeetsItWhereItRises) {
  EquatorialCylindricalShape *shape = shapeOn(mesa);
  const EquatorialRay ray(3400.0, 20.0);
  ASSERT_TRUE(shape->intersectSurface(ray.observer, ray.direction));
  EXPECT_NEAR(26.0, shape->surfaceIntersection()->GetLongitude().degrees(), 0.25);
}

// On a DEM of constant radius the result lies on that sphere, within the
// tolerance of 3e-8 of the equatorial radius.
TEST_F(EquatorialCylindricalShapeTest, ConstantRadiusAboveTheEllipsoid) {
  EquatorialCylindricalShape *shape = shapeOn([](double, double) { return 3450000.0; }, 3450.0);
  const EquatorialRay ray(3440.0, 40.0);
  ASSERT_TRUE(shape->intersectSurface(ray.observer, ray.direction));
  EXPECT_NEAR(3450.0, shape->surfaceIntersection()->GetLocalRadius().kilometers(), 3e-8 * 3396.19);
  // A ray of no number misses the ellipsoid and then marches through radii of no position.
  EXPECT_FALSE(shape->intersectSurface(ray.observer, {NAN, ray.direction[1], ray.direction[2]}));
  EXPECT_FALSE(shape->hasIntersection());
  EXPECT_FALSE(shape->intersectSurface({ray.observer[0], NAN, ray.observer[2]}, ray.direction));
  EXPECT_FALSE(shape->hasIntersection());
}

// Rays that point away, pass outside the bounding sphere, graze the shell
// above the plateau and leave it, or meet a hole in the DEM find nothing.
TEST_F(EquatorialCylindricalShapeTest, Misses) {
  struct Miss {
    const char *name;
    EquatorialRay ray;
    bool reversed;
    bool withHole;
  };
  const std::vector<Miss> misses = {{"pointing away", EquatorialRay(3405.0, 35.0), true, false},
                                    {"outside the bounding sphere", EquatorialRay(3435.0, 30.0), false, false},
                                    {"through the shell above the plateau", EquatorialRay(3425.0, 30.0), false, false},
                                    {"onto a hole", EquatorialRay(3405.0, 35.0), false, true}};
  for (const Miss &miss : misses) {
    SCOPED_TRACE(miss.name);
    EquatorialCylindricalShape *shape = shapeOn(miss.withHole ? [](double latitude, double longitude) {
      return mesa(latitude, longitude) == Plateau ? Null : Plain;
    } : RadiusFunction(mesa), 3430.0, miss.name);
    std::vector<double> direction = miss.ray.direction;
    std::vector<double> observer = miss.ray.observer;
    if (miss.reversed) {
      for (int a = 0; a < 3; ++a) {
        direction[static_cast<size_t>(a)] = -direction[static_cast<size_t>(a)];
      }
    }
    EXPECT_FALSE(shape->intersectSurface(observer, direction));
    EXPECT_FALSE(shape->hasIntersection());
  }
}

// A DEM the cube manager holds open answers from its own statistics table
// after another DEM is renamed over its name; the table was read by the
// name, whose largest radius lies below this ray, which then missed.
TEST_F(EquatorialCylindricalShapeTest, AnOpenDemRenamedOverKeepsItsOwnStatistics) {
  const QString folder = m_folder.filePath("replaced");
  QDir().mkpath(folder + "/next");
  auto dem = [&](double maximumKilometres, const QString &path) {
    return ElevationCube("Equirectangular", 4.0)
        .range(-10.0, 10.0, 0.0, 60.0)
        .statistics(3390.0, maximumKilometres)
        .write(path, mesa);
  };
  const QString name = dem(3430.0, folder + "/dem.cub");
  const QString lower = dem(3400.0, folder + "/lower.cub");
  DemObservation first(folder, name);
  ASSERT_EQ(0, std::rename(QFile::encodeName(lower).constData(), QFile::encodeName(name).constData()));

  DemObservation next(folder + "/next", name);
  auto *shape = dynamic_cast<EquatorialCylindricalShape *>(next.shape());
  ASSERT_NE(nullptr, shape);
  const EquatorialRay ray(3405.0, 35.0);
  EXPECT_TRUE(shape->intersectSurface(ray.observer, ray.direction));
}
