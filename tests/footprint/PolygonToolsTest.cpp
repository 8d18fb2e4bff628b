#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <geos/geom/Geometry.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/io/WKTReader.h>

#include "PolygonTools.h"

using namespace Tavi;

namespace {
  std::unique_ptr<geos::geom::Geometry> geometryOf(const std::string &wkt) {
    return geos::io::WKTReader(PolygonTools::globalFactory()).read(wkt);
  }
}

TEST(PolygonTools, MakeMultiPolygonKeepsThePolygonsOfAGeometryInTheirOrder) {
  struct Case {
    const char *wkt;
    std::vector<double> areas;
  };
  const std::vector<Case> cases{
      {"POLYGON EMPTY", {}},
      {"POINT (1 2)", {}},
      {"LINESTRING (0 0, 1 1)", {}},
      {"LINEARRING (0 0, 1 0, 1 1, 0 0)", {}},
      {"MULTIPOINT ((0 0), (1 1))", {}},
      // Areas of at most twice the machine epsilon count as none.
      {"POLYGON ((0 0, 1e-8 0, 1e-8 3e-8, 0 3e-8, 0 0))", {}},
      {"POLYGON ((0 0, 1e-8 0, 1e-8 5e-8, 0 5e-8, 0 0))", {5e-16}},
      {"POLYGON ((0 0, 2 0, 2 1, 0 1, 0 0))", {2.0}},
      {"MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), ((5 5, 8 5, 8 8, 5 8, 5 5)))", {0.5, 9.0}},
      // A multipolygon whose members all lack area is tested for area first.
      {"MULTIPOLYGON (((0 0, 1 0, 2 0, 0 0)), ((5 5, 5 6, 5 7, 5 5)))", {}},
      {"GEOMETRYCOLLECTION (POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0)), LINESTRING (0 0, 3 3), "
       "MULTIPOLYGON (((10 0, 12 0, 12 2, 10 2, 10 0)), ((20 0, 23 0, 23 3, 20 3, 20 0))))",
       {1.0, 4.0, 9.0}},
      {"GEOMETRYCOLLECTION (POINT (1 1), LINESTRING (0 0, 3 3))", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.wkt);
    const std::unique_ptr<geos::geom::Geometry> input = geometryOf(c.wkt);
    const std::unique_ptr<geos::geom::MultiPolygon> result =
        PolygonTools::MakeMultiPolygon(input.get());
    ASSERT_NE(nullptr, result);
    ASSERT_EQ(c.areas.size(), result->getNumGeometries());
    for (std::size_t i = 0; i < c.areas.size(); ++i) {
      EXPECT_DOUBLE_EQ(c.areas[i], result->getGeometryN(i)->getArea());
    }
  }
}

TEST(PolygonTools, TheMultiPolygonIsACopyThatOutlivesItsSource) {
  std::unique_ptr<geos::geom::Geometry> input =
      geometryOf("POLYGON ((100 10, 120 10, 120 30, 100 30, 100 10))");
  const std::unique_ptr<geos::geom::MultiPolygon> result =
      PolygonTools::MakeMultiPolygon(input.get());
  input.reset();
  const std::unique_ptr<geos::geom::Geometry> expected =
      geometryOf("MULTIPOLYGON (((100 10, 120 10, 120 30, 100 30, 100 10)))");
  EXPECT_TRUE(result->equalsExact(expected.get()));
  EXPECT_EQ(&PolygonTools::globalFactory(), result->getFactory());
}
