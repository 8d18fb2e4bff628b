/*
 * Checks how PolygonTools carries multipolygons between longitude and latitude, map x and y, and
 * image sample and line. Each test reads or builds a polygon, converts it, and compares the result
 * ring by ring with points taken one at a time from the same projection, ground map or camera.
 * Coordinates hold longitude in x and latitude in y, whereas the set-ground calls take latitude
 * first. Projection, ground map and camera keep a current point that every conversion moves, so
 * the helpers set a point and copy its result out at once. The cases differ mainly in what becomes
 * of vertices that cannot be mapped and of polygons that come out invalid.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>

#include "Camera.h"
#include "../camera/CameraPlugins.h"
#include "Cube.h"
#include "FailureText.h"
#include "FramerCube.h"
#include "Geometries.h"
#include "IException.h"
#include "IString.h"
#include "MappingLabels.h"
#include "PolygonTools.h"
#include "QtPrinting.h"
#include "TProjection.h"
#include "TemporaryFolder.h"
#include "UniversalGroundMap.h"

using namespace Tavi;
using namespace Tavi::Testing;
using geos::geom::Coordinate;
using geos::geom::MultiPolygon;

namespace {
  using Vertices = std::vector<Coordinate>;

  //! The vertices of each ring of each member: exterior ring first, then the holes.
  std::vector<Vertices> ringsOf(const MultiPolygon &multiPolygon) {
    // The order matters: expectRings() pairs rings by index, so an expected list must name a
    // member's exterior, then its holes, then the next member.
    std::vector<Vertices> rings;
    for (std::size_t p = 0; p < multiPolygon.getNumGeometries(); ++p) {
      const geos::geom::Polygon &polygon = *multiPolygon.getGeometryN(p);
      Vertices exterior;
      // toVector() appends to what the vector already holds, so each ring gets a fresh one.
      polygon.getExteriorRing()->getCoordinatesRO()->toVector(exterior);
      rings.push_back(exterior);
      for (std::size_t h = 0; h < polygon.getNumInteriorRing(); ++h) {
        Vertices hole;
        polygon.getInteriorRingN(h)->getCoordinatesRO()->toVector(hole);
        rings.push_back(hole);
      }
    }
    return rings;
  }

  //! Where the projection puts a ground point.
  Coordinate mapped(TProjection &map, double lon, double lat) {
    // The answer of SetGround() is not looked at, so pass only points the projection accepts. The
    // tests never call this for their vertices at latitude 95; they name the expected substitute
    // point instead.
    map.SetGround(lat, lon);
    return Coordinate(map.XCoord(), map.YCoord());
  }

  //! A one-polygon multipolygon of the ring's vertices, as given (closed).
  std::unique_ptr<MultiPolygon> multiPolygonOf(Vertices ring) {
    // The ring must already end on its first vertex, since GEOS throws for an open one. Nothing
    // here asks whether the polygon is valid, which lets a test build a spiked one on purpose.
    std::vector<std::unique_ptr<geos::geom::Polygon>> one;
    one.push_back(PolygonTools::globalFactory().createPolygon(std::move(ring)));
    return PolygonTools::globalFactory().createMultiPolygon(std::move(one));
  }

  // Compares ring count, vertex count and each vertex in order, so the same shape started at
  // another vertex fails. A tolerance of 0.0 demands equal numbers. The ASSERT lines keep the
  // indexing in range, but they return only from this helper: the calling test goes on.
  void expectRings(const std::vector<Vertices> &expected, const MultiPolygon &actual,
                   double tolerance) {
    const std::vector<Vertices> rings = ringsOf(actual);
    ASSERT_EQ(expected.size(), rings.size()) << actual.toString();
    for (std::size_t r = 0; r < rings.size(); ++r) {
      ASSERT_EQ(expected[r].size(), rings[r].size()) << "ring " << r << ": " << actual.toString();
      for (std::size_t i = 0; i < rings[r].size(); ++i) {
        EXPECT_NEAR(expected[r][i].x, rings[r][i].x, tolerance) << "ring " << r << " vertex " << i;
        EXPECT_NEAR(expected[r][i].y, rings[r][i].y, tolerance) << "ring " << r << " vertex " << i;
        // NaN is how GEOS marks a coordinate without a height, so a conversion that filled in z,
        // even with zero, would fail here.
        EXPECT_TRUE(std::isnan(rings[r][i].z));
      }
    }
  }

  /**
   * Projections and ground maps over Mars: an equirectangular projection
   * without a world mapper, a map cube over Tharsis, and a FRAMER image.
   */
  class PolygonTransformTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
      }

      static PvlGroup tharsisMapping() {
        return triaxialMapping("Equirectangular", {{"CenterLongitude", "250.0"},
                                                   {"CenterLatitude", "0.0"},
                                                   {"MinimumLatitude", "0.0"},
                                                   {"MaximumLatitude", "40.0"},
                                                   {"MinimumLongitude", "230.0"},
                                                   {"MaximumLongitude", "270.0"}});
      }

      static std::unique_ptr<TProjection> projection() {
        return createAs<TProjection>(tharsisMapping());
      }

      //! A 40 x 40 degree map of 400 x 400 pixels, its upper left corner at 40 N, 230 E.
      QString mapCube() const {
        PvlGroup mapping = tharsisMapping();
        const std::unique_ptr<TProjection> plain = projection();
        // The corner and pixel size come from a projection made before the three keywords below
        // are added to the mapping. The top edge spans 230 to 270 E over 400 pixels, so a pixel is
        // 0.1 degree of longitude wide.
        const Coordinate corner = mapped(*plain, 230.0, 40.0);
        const double left = corner.x;
        const double top = corner.y;
        const double pixel = (mapped(*plain, 270.0, 40.0).x - left) / 400.0;
        change(mapping, {{"PixelResolution", toString(pixel, 14)},
                         {"UpperLeftCornerX", toString(left, 14)},
                         {"UpperLeftCornerY", toString(top, 14)}});
        const QString path = m_folder.filePath("map.cub");
        Cube cube;
        cube.setDimensions(400, 400, 1);
        cube.create(path);
        cube.putGroup(mapping);
        // Closed here because the caller opens the same path again for reading.
        cube.close();
        return path;
      }

      TemporaryFolder m_folder;
      // Must stay declared after m_folder: members are initialised in order of declaration, and
      // this one needs the folder's path.
      FramerCube m_framer{m_folder.path()};
  };

  const char Square[] = "MULTIPOLYGON (((240 10, 250 10, 250 20, 240 20, 240 10)))";
}

TEST_F(PolygonTransformTest, AMissingProjectionOrGroundMapIsRefusedFirst) {
  // The empty multipolygon pins the order of the checks: a null projection or ground map has to be
  // refused before empty input gets its early, empty answer.
  for (const char *wkt : {Square, "MULTIPOLYGON EMPTY"}) {
    const std::unique_ptr<MultiPolygon> polygon = read<MultiPolygon>(wkt);
    EXPECT_EQ(programmerError("Unable to convert Lon/Lat polygon to X/Y. No projection has was supplied"),
              failureOf([&] { PolygonTools::LatLonToXY(*polygon, nullptr); }));
    EXPECT_EQ(programmerError("Unable to convert X/Y polygon to Lon/Lat. No projection was supplied"),
              failureOf([&] { PolygonTools::XYToLatLon(*polygon, nullptr); }));
    EXPECT_EQ(programmerError("Unable to convert Lon/Lat polygon to Sample/Line. "
                              "No UniversalGroundMap was supplied"),
              failureOf([&] { PolygonTools::LatLonToSampleLine(*polygon, nullptr); }));
  }
}

TEST_F(PolygonTransformTest, AnEmptyPolygonLeavesTheProjectionWhereItWas) {
  const std::unique_ptr<TProjection> map = projection();
  // Puts the projection at a known point, so that an x still equal at the end shows that neither
  // conversion moved it.
  map->SetGround(15.0, 245.0);
  const double x = map->XCoord();
  const std::unique_ptr<MultiPolygon> empty = read<MultiPolygon>("MULTIPOLYGON EMPTY");
  EXPECT_TRUE(PolygonTools::LatLonToXY(*empty, map.get())->isEmpty());
  EXPECT_TRUE(PolygonTools::XYToLatLon(*empty, map.get())->isEmpty());
  EXPECT_EQ(x, map->XCoord());
}

TEST_F(PolygonTransformTest, GroundToMapAndBackReturnsTheVertices) {
  const std::unique_ptr<TProjection> map = projection();
  const std::unique_ptr<MultiPolygon> ground = read<MultiPolygon>(
      "MULTIPOLYGON (((240 10, 250 10, 250 20, 240 20, 240 10), (242 12, 244 12, 244 14, 242 12)), "
      "((255 30, 260 30, 260 35, 255 30)))");
  const std::unique_ptr<MultiPolygon> xy = PolygonTools::LatLonToXY(*ground, map.get());
  std::vector<Vertices> expected;
  for (const Vertices &ring : ringsOf(*ground)) {
    Vertices projected;
    for (const Coordinate &c : ring) {
      projected.push_back(mapped(*map, c.x, c.y));
    }
    expected.push_back(projected);
  }
  // Exact, because both sides come from the same projection given the same numbers. The way back
  // goes through the inverse and rounds, hence 1e-9 degrees there.
  expectRings(expected, *xy, 0.0);
  const std::unique_ptr<MultiPolygon> back = PolygonTools::XYToLatLon(*xy, map.get());
  expectRings(ringsOf(*ground), *back, 1e-9);
}

TEST_F(PolygonTransformTest, AVertexTheProjectionRefusesTakesThePreviousPoint) {
  const std::unique_ptr<TProjection> map = projection();
  // Beyond the pole, on the exterior ring and on a hole.
  const std::unique_ptr<MultiPolygon> ground = read<MultiPolygon>(
      "MULTIPOLYGON (((240 10, 250 10, 250 95, 250 20, 240 20, 240 10), "
      "(242 12, 244 12, 244 95, 244 14, 242 12)))");
  const std::unique_ptr<MultiPolygon> xy = PolygonTools::LatLonToXY(*ground, map.get());
  const auto at = [&map](double lon, double lat) { return mapped(*map, lon, lat); };
  // The vertex count stays as it was: 250 95 becomes a second 250 10 and, in the hole, 244 95 a
  // second 244 12. The repeated vertices are not merged.
  expectRings({{at(240, 10), at(250, 10), at(250, 10), at(250, 20), at(240, 20), at(240, 10)},
               {at(242, 12), at(244, 12), at(244, 12), at(244, 14), at(242, 12)}},
              *xy, 0.0);
}

TEST_F(PolygonTransformTest, InvalidResultsAreDespikedOrLeftOut) {
  const std::unique_ptr<TProjection> map = projection();
  const auto at = [&map](double lon, double lat) { return mapped(*map, lon, lat); };
  // A spike out to 245, 30 and back along the same meridian.
  const std::unique_ptr<MultiPolygon> spiked = read<MultiPolygon>(
      "MULTIPOLYGON (((240 10, 250 10, 250 20, 245 20, 245 30, 245 25, 240 20, 240 10)))");
  // Projected by hand, since LatLonToXY() leaves an invalid polygon out, as the end of this test
  // shows. One flat list is enough because the polygon has a single ring.
  Vertices spikedXY;
  for (const Vertices &ring : ringsOf(*spiked)) {
    for (const Coordinate &c : ring) {
      spikedXY.push_back(at(c.x, c.y));
    }
  }
  const std::unique_ptr<MultiPolygon> xy = multiPolygonOf(std::move(spikedXY));
  ASSERT_FALSE(xy->isValid());
  // Back on the ground every polygon is kept, and the spike taken out.
  const std::unique_ptr<MultiPolygon> ground = PolygonTools::XYToLatLon(*xy, map.get());
  EXPECT_TRUE(ground->isValid());
  // Only 245 30 goes, taking eight vertices to seven. 245 25 stays, because the triangle 245 20,
  // 245 25, 240 20 has real area.
  expectRings({{{240, 10}, {250, 10}, {250, 20}, {245, 20}, {245, 25}, {240, 20}, {240, 10}}}, *ground,
              1e-9);

  // Onto the map an invalid polygon is left out, and so is one of 1e-12
  // degrees (about 3.5e-15 square metres); with nothing left, despiking fails.
  const std::unique_ptr<MultiPolygon> slight = read<MultiPolygon>(
      "MULTIPOLYGON (((240 10, 240.000000000001 10, 240.000000000001 10.000000000001, "
      "240 10.000000000001, 240 10)))");
  // The polygon repaired on the way to the ground is refused in this direction, so the two
  // conversions are not symmetrical.
  for (const MultiPolygon *dropped : {spiked.get(), slight.get()}) {
    EXPECT_EQ(programmerError("Unable to convert polygon from Lat/Lon to X/Y"),
              failureOf([&] { PolygonTools::LatLonToXY(*dropped, map.get()); }));
  }
  const std::unique_ptr<MultiPolygon> both = read<MultiPolygon>(
      "MULTIPOLYGON (((240 10, 240.000000000001 10, 240.000000000001 10.000000000001, "
      "240 10.000000000001, 240 10)), ((250 10, 260 10, 260 20, 250 10)))");
  // Leaving a member out is no error while another remains: the tiny square vanishes and the
  // triangle comes through alone.
  expectRings({{at(250, 10), at(260, 10), at(260, 20), at(250, 10)}},
              *PolygonTools::LatLonToXY(*both, map.get()), 0.0);
}

TEST_F(PolygonTransformTest, TheMapCubeGivesSamplesAndLinesOfTheGroundThatItMaps) {
  Cube cube;
  cube.open(mapCube(), "r");
  UniversalGroundMap groundMap(cube);
  // Makes sure the ground map works through the projection; the camera case has its own test.
  ASSERT_NE(nullptr, groundMap.projection());
  const auto at = [&groundMap](double lon, double lat) {
    // EXPECT rather than ASSERT, which cannot be used in a lambda that returns a value. It catches
    // an expected point that does not map and would otherwise give a stale sample and line.
    EXPECT_TRUE(groundMap.SetUniversalGround(lat, lon));
    return Coordinate(groundMap.Sample(), groundMap.Line());
  };
  // Exterior vertices beyond the pole are left out; those of a hole take
  // the sample and line of the vertex before.
  const std::unique_ptr<MultiPolygon> ground = read<MultiPolygon>(
      "MULTIPOLYGON (((240 10, 250 10, 250 95, 250 20, 240 20, 240 10), "
      "(242 12, 244 12, 244 95, 244 14, 242 12)), ((255 30, 260 30, 260 35, 255 30)))");
  const std::unique_ptr<MultiPolygon> image = PolygonTools::LatLonToSampleLine(*ground, &groundMap);
  // The exterior drops from six vertices to five, while the hole keeps its five with 244 12 twice.
  expectRings({{at(240, 10), at(250, 10), at(250, 20), at(240, 20), at(240, 10)},
               {at(242, 12), at(244, 12), at(244, 12), at(244, 14), at(242, 12)},
               {at(255, 30), at(260, 30), at(260, 35), at(255, 30)}},
              *image, 0.0);

  // An exterior ring whose first vertex is refused is closed on the first kept.
  const std::unique_ptr<MultiPolygon> openStart = read<MultiPolygon>(
      "MULTIPOLYGON (((240 95, 240 10, 250 10, 250 20, 240 20, 240 95)))");
  expectRings({{at(240, 10), at(250, 10), at(250, 20), at(240, 20), at(240, 10)}},
              *PolygonTools::LatLonToSampleLine(*openStart, &groundMap), 0.0);

  // Two vertices left make no exterior ring; a hole whose first and last
  // vertices do not map takes two different points for them and does not close.
  for (const char *unbuilt :
       {"MULTIPOLYGON (((240 10, 240 95, 250 95, 240 10)))",
        "MULTIPOLYGON (((240 10, 250 10, 250 20, 240 20, 240 10), "
        "(244 95, 242 12, 244 12, 244 14, 244 95)))"}) {
    // In the first text only the two ends, both 240 10, survive. In the second the hole's last
    // vertex repeats 244 14, while its first has no earlier vertex in the hole to repeat.
    const std::unique_ptr<MultiPolygon> polygon = read<MultiPolygon>(unbuilt);
    const QString failure =
        failureOf([&] { PolygonTools::LatLonToSampleLine(*polygon, &groundMap); });
    // Only the start is compared, up to the kind of GEOS exception; the rest of the message is
    // left open.
    EXPECT_TRUE(failure.startsWith("**ERROR** Unable to convert polygon from Lat/Lon to "
                                   "Sample/Line. The error given was [IllegalArgumentException"))
        << failure.toStdString();
  }
}

TEST_F(PolygonTransformTest, AnImageKeepsTheExteriorVerticesThatFallOnIt) {
  Cube cube;
  cube.open(m_framer.storedCube("framer.cub", FramerFrame{16, 16, 64, 1, 1}), "r");
  UniversalGroundMap groundMap(cube);
  // This is the ground map's own camera, so groundOf() moves the state that the conversion uses
  // later. All ground points are therefore copied into a list before converting.
  Camera &camera = *groundMap.camera();
  const auto groundOf = [&camera](double sample, double line) {
    // Must hold for sample 24 as well: the camera has to give a ground point past the edge, or
    // there would be nothing off the image to leave out.
    EXPECT_TRUE(camera.SetImage(sample, line));
    return Coordinate(camera.UniversalLongitude(), camera.UniversalLatitude());
  };
  // The second vertex lies on the ground beyond the image's right edge.
  const Vertices image{{4, 4}, {24, 8}, {12, 12}, {4, 12}, {4, 4}};
  Vertices ground;
  for (const Coordinate &c : image) {
    ground.push_back(groundOf(c.x, c.y));
  }
  const std::unique_ptr<MultiPolygon> footprint = multiPolygonOf(std::move(ground));
  const std::unique_ptr<MultiPolygon> result =
      PolygonTools::LatLonToSampleLine(*footprint, &groundMap);
  // Five vertices become four: 24 8 is dropped and 4 4 still closes the ring. The tolerance is in
  // pixels and allows for the trip from image to ground and back.
  expectRings({{{4, 4}, {12, 12}, {4, 12}, {4, 4}}}, *result, 1e-4);
}
