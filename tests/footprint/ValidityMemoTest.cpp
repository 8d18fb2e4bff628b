#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <geos/geom/Geometry.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/Polygon.h>

#include "Geometries.h"
#include "ValidityMemo.h"

using namespace Tavi;
using namespace Tavi::Testing;

// Remembered answers against GEOS's own, over geometries asked about again
// and again among near copies that differ in one coordinate by a unit of
// its last digit (a ring that then crosses itself among them), a
// multipolygon of one polygon beside the polygon, and rings, lines and
// other kinds; and the polygons and rings of each (polygons), whose answers
// the memo takes from a valid whole, among holes and members that touch.
TEST(ValidityMemo, AnswersAsGeosDoesWhateverWasAskedBefore) {
  const std::vector<std::string> texts = {
      "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))",
      "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0)))",
      "POLYGON ((0 0, 10 0, 0 10, 10 10, 0 0))",
      "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0)), ((5 5, 15 5, 15 15, 5 15, 5 5)))",
      "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0)), ((20 0, 30 0, 30 10, 20 10, 20 0)))",
      "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (5 5, 15 5, 15 6, 5 6, 5 5))",
      "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 2 3, 3 3, 3 2, 2 2))",
      "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (0 5, 5 2, 5 8, 0 5))",
      "POLYGON ((0 0, 10 0, 10 10, 5 0, 0 10, 0 0))",
      "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 2 3, 3 3, 3 2, 2 2), (12 2, 12 3, 13 3, 13 2, 12 2))",
      "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 2 3, 3 3, 3 2, 2 2)), ((10 10, 20 10, 20 20, 10 20, 10 10)))",
      "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0)), ((0 0, 0 -10, -10 -10, 0 0, 5 -5, 0 0)))",
      "LINEARRING (0 0, 10 0, 10 10, 0 10, 0 0)",
      "LINEARRING (0 0, 10 0, 0 10, 10 10, 0 0)",
      "LINESTRING (0 0, 1 1, 2 2)",
      "POINT (1 2)",
      "MULTIPOLYGON EMPTY",
      "POLYGON EMPTY"};
  std::vector<std::unique_ptr<geos::geom::Geometry>> geometries;
  for (const std::string &text : texts) {
    geometries.push_back(geometryOf(text));
  }
  // A square whose corner moves by one unit of the last digit at a time,
  // across the edge it would cross as a bow tie.
  for (int step = -2; step <= 2; ++step) {
    const double x = std::nextafter(10.0, step < 0 ? 0.0 : 20.0);
    char text[200];
    std::snprintf(text, sizeof(text), "POLYGON ((0 0, 10 0, %.17g 10, %.17g 10, 0 0))",
                  step == 0 ? 10.0 : x, step == 0 ? 0.0 : -double(step));
    geometries.push_back(geometryOf(text));
  }
  const std::size_t wholes = geometries.size();
  for (std::size_t g = 0; g < wholes; ++g) {
    const geos::geom::Geometry &whole = *geometries[g];
    const auto type = whole.getGeometryTypeId();
    if (type != geos::geom::GEOS_POLYGON && type != geos::geom::GEOS_MULTIPOLYGON) continue;
    for (std::size_t m = 0; m < whole.getNumGeometries(); ++m) {
      const auto &polygon = static_cast<const geos::geom::Polygon &>(*whole.getGeometryN(m));
      if (polygon.isEmpty()) continue;
      geometries.push_back(polygon.clone());
      geometries.push_back(polygon.getExteriorRing()->clone());
      for (std::size_t h = 0; h < polygon.getNumInteriorRing(); ++h) {
        geometries.push_back(polygon.getInteriorRingN(h)->clone());
      }
    }
  }
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(0, int(geometries.size()) - 1);
  for (int ask = 0; ask < 2000; ++ask) {
    const geos::geom::Geometry &geometry = *geometries[std::size_t(pick(random))];
    ASSERT_EQ(geometry.isValid(), ValidityMemo::isValid(geometry)) << geometry.toString();
  }
}
