#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <geos/geom/Coordinate.h>
#include <geos/geom/Envelope.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>

#include "ErrorExpectations.h"
#include "Geometries.h"
#include "IException.h"
#include "ImagePolygon.h"
#include "MadeUpGround.h"
#include "QtPrinting.h"

using namespace Tavi;
using namespace Tavi::Testing;
using geos::geom::Coordinate;
using geos::geom::MultiPolygon;

namespace {
  using Vertices = std::vector<Coordinate>;

  //! The repairs on an outline of the test's, asked through a made-up geometry.
  class RepairProbe : public ImagePolygon {
    public:
      RepairProbe(const Vertices &outline, FootprintGroundMap &ground) {
        useGroundMap(&ground, ground.ImageSamples(), ground.ImageLines());
        this->outline() = outline;
      }

      //! The seam crossings of the outline as the walk records them.
      Vertices crossings() {
        Vertices points;
        for (std::size_t i = 1; i < outline().size(); ++i) {
          if (std::fabs(outline()[i].x - outline()[i - 1].x) >= 180.0) {
            points.push_back(outline()[i - 1]);
          }
        }
        return points;
      }

      void repairPole() {
        Vertices found = crossings();
        FixPolePoly(&found);
      }

      using ImagePolygon::Fix360Poly;
      using ImagePolygon::outline;
  };

  //! A geometry that sees the north pole, the south pole, both or neither in a 10 x 10 image.
  MadeUpGround poles(bool north, bool south) {
    return MadeUpGround(
        10, 10, [](double, double, double &, double &) { return true; },
        [north, south](double lat, double, double &sample, double &line) {
          sample = 5.0;
          line = 5.0;
          return (lat == 90.0 && north) || (lat == -90.0 && south);
        });
  }

  //! A ring of the latitude, the longitudes in the order given and back to the first.
  Vertices parallel(double lat, const std::vector<double> &lons) {
    Vertices ring;
    for (double lon : lons) {
      ring.emplace_back(lon, lat);
    }
    ring.push_back(ring.front());
    return ring;
  }

  void expectVertices(const Vertices &expected, const Vertices &actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(expected[i].x, actual[i].x) << "vertex " << i;
      EXPECT_EQ(expected[i].y, actual[i].y) << "vertex " << i;
    }
  }

  std::size_t vertexCount(const MultiPolygon &polygons) {
    return polygons.getNumPoints();
  }

  /**
   * A view straight down on a pole: the image's pixels one degree of
   * colatitude apart, the pole in the middle pixel of an odd-sized image.
   */
  MadeUpGround polarView(int size, double poleLatitude, bool poleVisible = true,
                         double hole = 0.0) {
    const double centre = (size + 1) / 2.0;
    const double sign = poleLatitude > 0 ? 1.0 : -1.0;
    return MadeUpGround(
        size, size,
        [centre, sign, poleLatitude, hole](double s, double l, double &lon, double &lat) {
          const double x = s - centre;
          const double y = l - centre;
          const double r = std::hypot(x, y);
          lat = poleLatitude - sign * r;
          lon = universalLongitude(std::atan2(y, x) * 180.0 / M_PI);
          return r >= hole;
        },
        [centre, poleLatitude, poleVisible](double lat, double, double &sample, double &line) {
          sample = centre;
          line = centre;
          return poleVisible && lat == poleLatitude;
        });
  }

  /**
   * The area in square degrees of longitude and latitude between a pole and
   * the outline of a square of half-width h degrees of colatitude centred on
   * it: the integral of the colatitude of the square's edge over longitude.
   */
  double capArea(double h) {
    return 8.0 * h * (180.0 / M_PI) * std::log(1.0 + std::sqrt(2.0));
  }
}

TEST(FootprintRepair, AnOutlineRoundAPoleInTheImageRunsUpTheSeamToIt) {
  MadeUpGround ground = poles(true, false);
  // Eastward round the pole at 80 N: the one crossing is from 359 down to 1.
  RepairProbe eastward(parallel(80, {1, 90, 180, 270, 359}), ground);
  eastward.repairPole();
  Vertices expected = parallel(80, {1, 90, 180, 270, 359});
  expected.pop_back();
  for (const Coordinate &c : Vertices{{360, 80}, {360, 82}, {360, 84}, {360, 86}, {360, 88}, {360, 90},
                                      {0, 90},   {0, 88},   {0, 86},   {0, 84},   {0, 82},   {0, 80},
                                      {1, 80}}) {
    expected.push_back(c);
  }
  expectVertices(expected, eastward.outline());
  eastward.Fix360Poly();
  // The jump from (360, 90) to (0, 90) starts at the pole: no seam cut.
  ASSERT_EQ(1u, eastward.Polygons()->getNumGeometries());
  EXPECT_TRUE(eastward.Polygons()->isValid());
  EXPECT_DOUBLE_EQ(3600.0, eastward.Polygons()->getArea());

  // Westward the jump goes up, and the detour runs up the 0 side first.
  RepairProbe westward(parallel(80, {359, 270, 180, 90, 1}), ground);
  westward.repairPole();
  const Vertices &repaired = westward.outline();
  ASSERT_EQ(18u, repaired.size());
  EXPECT_EQ(Coordinate(1, 80), repaired[4]);
  EXPECT_EQ(Coordinate(0, 80), repaired[5]);
  EXPECT_EQ(Coordinate(0, 90), repaired[10]);
  EXPECT_EQ(Coordinate(360, 90), repaired[11]);
  EXPECT_EQ(Coordinate(360, 80), repaired[16]);
  westward.Fix360Poly();
  EXPECT_TRUE(westward.Polygons()->isValid());
  EXPECT_DOUBLE_EQ(3600.0, westward.Polygons()->getArea());
}

TEST(FootprintRepair, AnOutlineRoundAPoleOutsideTheImageTakesTheNearerPole) {
  // Neither pole is in the image, and one crossing: the outline circles the south pole.
  MadeUpGround ground = poles(false, false);
  RepairProbe probe(parallel(-70, {1, 90, 180, 270, 359}), ground);
  probe.repairPole();
  EXPECT_EQ(Coordinate(360, -90), probe.outline()[15]);
  probe.Fix360Poly();
  EXPECT_TRUE(probe.Polygons()->isValid());
  EXPECT_DOUBLE_EQ(7200.0, probe.Polygons()->getArea());
}

TEST(FootprintRepair, OutlinesThatNeedNoPoleAreLeftAlone) {
  const Vertices seamRectangle{{350, 10}, {10, 10}, {10, -10}, {350, -10}, {350, 10}};
  const Vertices aroundNorth = parallel(80, {1, 90, 180, 270, 359});
  MadeUpGround neither = poles(false, false);
  MadeUpGround north = poles(true, false);
  // A pole behind the emission limit is not repaired.
  north.setEmission([](double, double) { return 89.0; });
  const struct {
    const char *name;
    Vertices outline;
    MadeUpGround *ground;
    double emissionLimit;
  } cases[] = {
      {"two crossings, no pole", seamRectangle, &neither, 180.0},
      {"no crossing", Vertices{{10, 10}, {20, 10}, {20, 0}, {10, 10}}, &north, 180.0},
      {"pole beyond the emission limit", aroundNorth, &north, 80.0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    RepairProbe probe(c.outline, *c.ground);
    probe.SetEmissionLimit(c.emissionLimit);
    probe.repairPole();
    expectVertices(c.outline, probe.outline());
  }

  MadeUpGround both = poles(true, true);
  RepairProbe bothPoles(aroundNorth, both);
  expectError([&] { bothPoles.repairPole(); }, IException::ProgrammerError,
              "Unable to create image footprint because image has both poles");
}

TEST(FootprintRepair, TheSeamCutGivesThePartBeyondTheSeamFirst) {
  MadeUpGround ground = poles(false, false);
  RepairProbe probe(Vertices{{350, 10}, {10, 10}, {10, -10}, {350, -10}, {350, 10}}, ground);
  probe.Fix360Poly();
  const MultiPolygon &cut = *probe.Polygons();
  ASSERT_EQ(2u, cut.getNumGeometries()) << cut.toString();
  const geos::geom::Envelope &first = *cut.getGeometryN(0)->getEnvelopeInternal();
  const geos::geom::Envelope &second = *cut.getGeometryN(1)->getEnvelopeInternal();
  EXPECT_EQ(0.0, first.getMinX());
  EXPECT_EQ(10.0, first.getMaxX());
  EXPECT_EQ(350.0, second.getMinX());
  EXPECT_EQ(360.0, second.getMaxX());
  EXPECT_DOUBLE_EQ(400.0, cut.getArea());
}

TEST(FootprintRepair, AVeryShortEdgeAcrossTheSeamAddsBoundedSeamVertices) {
  // The first crossing edge is 1e-7 degrees long; spaced by it, the seam
  // would carry 180 million vertices.
  MadeUpGround ground = poles(false, false);
  const double west = 360.0 - 5e-8;
  const double east = 5e-8;
  RepairProbe seam(Vertices{{west, 10}, {east, 10}, {east, -10}, {west, -10}, {west, 10}}, ground);
  seam.Fix360Poly();
  EXPECT_TRUE(seam.Polygons()->isValid());
  EXPECT_LT(vertexCount(*seam.Polygons()), 1000u);
  EXPECT_NEAR(20.0 * 1e-7, seam.Polygons()->getArea(), 1e-12);

  // So does the detour to a pole.
  MadeUpGround north = poles(true, false);
  RepairProbe pole(parallel(80, {east, 90, 180, 270, west}), north);
  pole.repairPole();
  EXPECT_LT(pole.outline().size(), 1000u);
  pole.Fix360Poly();
  EXPECT_TRUE(pole.Polygons()->isValid());
  EXPECT_NEAR(3600.0, pole.Polygons()->getArea(), 1e-6);
}

TEST(FootprintRepair, AWalkRoundAPoleGivesTheCapUpToIt) {
  // 21 x 21 pixels centred on the pole: the square reaches 10.5 degrees of
  // colatitude out in every direction. The row through the pole puts an
  // outline vertex exactly on longitude 0, where the seam is crossed.
  const struct {
    const char *name;
    double pole;
    bool visible;
    double hole;
  } cases[] = {
      {"north pole in the image", 90.0, true, 0.0},
      {"south pole in the image", -90.0, true, 0.0},
      // The pole itself unseen, in a hole: the one crossing still tells which pole.
      {"north pole unseen", 90.0, false, 2.5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    MadeUpGround ground = polarView(21, c.pole, c.visible, c.hole);
    ImagePolygon footprint;
    footprint.Create(ground);
    const MultiPolygon &cap = *footprint.Polygons();
    EXPECT_TRUE(cap.isValid()) << cap.toString();
    EXPECT_EQ(1u, cap.getNumGeometries()) << cap.toString();
    EXPECT_NEAR(capArea(10.5), cap.getArea(), 0.005 * capArea(10.5)) << cap.toString();
    const geos::geom::Envelope &box = *cap.getEnvelopeInternal();
    EXPECT_EQ(0.0, box.getMinX());
    EXPECT_EQ(360.0, box.getMaxX());
    EXPECT_EQ(c.pole, c.pole > 0 ? box.getMaxY() : box.getMinY());
  }
}

TEST(FootprintRepair, AWalkAcrossTheSeamEitherWayIsCutThere) {
  // 12 x 10 pixels of a degree from 354 to 6 east, with longitude growing
  // with the sample or, mirrored, shrinking with it.
  for (double direction : {1.0, -1.0}) {
    SCOPED_TRACE(direction);
    MadeUpGround ground(12, 10, [direction](double s, double l, double &lon, double &lat) {
      lon = universalLongitude(direction * (s - 6.5));
      lat = 20.5 - l;
      return true;
    });
    ImagePolygon footprint;
    footprint.Create(ground);
    const MultiPolygon &cut = *footprint.Polygons();
    EXPECT_TRUE(cut.isValid()) << cut.toString();
    ASSERT_EQ(2u, cut.getNumGeometries()) << cut.toString();
    EXPECT_NEAR(120.0, cut.getArea(), 1e-9);
    for (std::size_t i = 0; i < 2; ++i) {
      const geos::geom::Envelope &box = *cut.getGeometryN(i)->getEnvelopeInternal();
      EXPECT_NEAR(60.0, cut.getGeometryN(i)->getArea(), 1e-9);
      EXPECT_TRUE((box.getMinX() == 0.0 && std::fabs(box.getMaxX() - 6.0) < 1e-9) ||
                  (std::fabs(box.getMinX() - 354.0) < 1e-9 && box.getMaxX() == 360.0))
          << cut.getGeometryN(i)->toString();
    }
  }
}
