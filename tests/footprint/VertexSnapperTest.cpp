#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LineString.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>
#include <geos/operation/overlay/snap/GeometrySnapper.h>

#include "Geometries.h"
#include "PolygonTools.h"
#include "VertexSnapper.h"

using namespace Tavi;
using namespace Tavi::Testing;
using geos::geom::Coordinate;
using geos::geom::Geometry;
using geos::geom::MultiPolygon;
using geos::geom::Polygon;

namespace {
  using Ring = std::vector<Coordinate>;

  const geos::geom::GeometryFactory &factory() {
    return PolygonTools::globalFactory();
  }

  void appendSequence(const geos::geom::CoordinateSequence &vertices, std::vector<double> &shape) {
    shape.push_back(double(vertices.size()));
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      shape.push_back(vertices.getAt(i).x);
      shape.push_back(vertices.getAt(i).y);
      shape.push_back(vertices.getAt(i).z);
    }
  }

  //! Kind, dimension and members of the geometry and of every part, then every coordinate.
  void appendShape(const Geometry &geometry, std::vector<double> &shape) {
    shape.push_back(double(geometry.getGeometryTypeId()));
    shape.push_back(double(geometry.getCoordinateDimension()));
    shape.push_back(double(geometry.getNumGeometries()));
    if (const auto *polygon = dynamic_cast<const Polygon *>(&geometry)) {
      shape.push_back(double(polygon->getNumInteriorRing()));
      appendSequence(*polygon->getExteriorRing()->getCoordinatesRO(), shape);
      for (std::size_t h = 0; h < polygon->getNumInteriorRing(); ++h) {
        appendSequence(*polygon->getInteriorRingN(h)->getCoordinatesRO(), shape);
      }
    }
    else if (const auto *line = dynamic_cast<const geos::geom::LineString *>(&geometry)) {
      appendSequence(*line->getCoordinatesRO(), shape);
    }
    else if (geometry.getNumGeometries() > 1 || geometry.getGeometryTypeId() >= 4) {
      for (std::size_t g = 0; g < geometry.getNumGeometries(); ++g) {
        appendShape(*geometry.getGeometryN(g), shape);
      }
    }
    else {
      appendSequence(*geometry.getCoordinates(), shape);
    }
  }

  std::vector<double> shapeOf(const Geometry &geometry) {
    std::vector<double> shape;
    appendShape(geometry, shape);
    return shape;
  }

  std::vector<double> coordinatesOf(const Geometry &geometry) {
    std::vector<double> values;
    appendSequence(*geometry.getCoordinates(), values);
    return values;
  }

  bool sameBits(const std::vector<double> &a, const std::vector<double> &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
  }

  //! GEOS's snapper, the model: every vertex and segment of each line against every snap vertex.
  std::unique_ptr<Geometry> plainSnap(const Geometry &moved, const Geometry &onto, double tolerance) {
    return geos::operation::overlay::snap::GeometrySnapper(moved).snapTo(onto, tolerance);
  }

  /**
   * Whether the snap gives GEOS's result, bit for bit, in both directions;
   * counts the snaps that moved or added a vertex.
   */
  ::testing::AssertionResult snapsAlike(const Geometry &a, const Geometry &b, double tolerance,
                                        int &changes) {
    for (const auto &pair : {std::make_pair(&a, &b), std::make_pair(&b, &a)}) {
      const std::vector<double> expected = shapeOf(*plainSnap(*pair.first, *pair.second, tolerance));
      const std::vector<double> found =
          shapeOf(*VertexSnapper::snapTo(*pair.first, *pair.second, tolerance));
      if (!sameBits(expected, found)) {
        return ::testing::AssertionFailure()
               << "tolerance " << tolerance << "\n" << pair.first->toString() << "\nonto\n"
               << pair.second->toString() << "\nGEOS gives\n"
               << plainSnap(*pair.first, *pair.second, tolerance)->toString();
      }
      changes += !sameBits(coordinatesOf(*pair.first),
                           coordinatesOf(*plainSnap(*pair.first, *pair.second, tolerance)));
    }
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<MultiPolygon> multiPolygonOf(std::vector<Ring> rings) {
    std::vector<std::unique_ptr<Polygon>> polygons;
    for (Ring &ring : rings) {
      ring.push_back(ring.front());
      polygons.push_back(factory().createPolygon(factory().createLinearRing(std::move(ring))));
    }
    return factory().createMultiPolygon(std::move(polygons));
  }

  /**
   * A footprint's outline walked along curved edges: the four sides of a
   * quadrilateral round (x, y), each bowed into an arc and walked by
   * `perSide` vertices, clockwise as image footprints turn.
   */
  Ring curvedOutline(std::mt19937 &random, double x, double y, double size, int perSide) {
    std::uniform_real_distribution<double> jitter(-0.15 * size, 0.15 * size);
    std::uniform_real_distribution<double> bow(-0.05, 0.05);
    const Coordinate corners[4] = {{x + jitter(random), y + size + jitter(random)},
                                   {x + size + jitter(random), y + size + jitter(random)},
                                   {x + size + jitter(random), y + jitter(random)},
                                   {x + jitter(random), y + jitter(random)}};
    Ring ring;
    for (int side = 0; side < 4; ++side) {
      const Coordinate &from = corners[side];
      const Coordinate &to = corners[(side + 1) % 4];
      const double bend = bow(random);
      for (int k = 0; k < perSide; ++k) {
        const double t = double(k) / perSide;
        const double off = bend * std::sin(M_PI * t);
        ring.emplace_back(from.x + t * (to.x - from.x) - off * (to.y - from.y),
                          from.y + t * (to.y - from.y) + off * (to.x - from.x));
      }
    }
    return ring;
  }

  /**
   * A partner of the outline as the overlays meet them: crossing it,
   * sharing a run of its vertices exactly, the run moved off by distances
   * about the tolerance, vertices put inside its edges, clusters of
   * vertices round each of a run's (so that a segment's end is taken by a
   * nearer snap vertex and the others fall past the segment's ends), or
   * far away. The run is closed by a detour away from the outline's centre.
   */
  Ring partnerOf(std::mt19937 &random, const Ring &outline, const Coordinate &centre,
                 double tolerance, int kind) {
    if (kind == 0) {
      return curvedOutline(random, centre.x + 0.3, centre.y - 0.2, 1.0,
                           std::uniform_int_distribution<int>(1, 40)(random));
    }
    if (kind == 5) {
      return curvedOutline(random, centre.x + 5.0, centre.y, 1.0, 3);
    }
    const int size = int(outline.size());
    const int start = std::uniform_int_distribution<int>(0, size - 1)(random);
    const int run = std::uniform_int_distribution<int>(2, std::max(2, size / 3))(random);
    const double offsets[] = {0.0, 0.01, -0.01, 0.5, -0.9, 1.1, -1.9, 3.0, 20.0};
    std::uniform_int_distribution<int> pickOffset(0, 8);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Ring ring;
    for (int k = 0; k < run; ++k) {
      // Backwards along the outline, as a neighbour runs along a shared edge.
      const Coordinate &vertex = outline[std::size_t((start + run - 1 - k) % size)];
      const Coordinate &next = outline[std::size_t((start + run - 2 - k + size) % size)];
      const double off = kind == 1 ? 0.0 : offsets[pickOffset(random)] * tolerance;
      const double dx = vertex.x - centre.x;
      const double dy = vertex.y - centre.y;
      const double length = std::hypot(dx, dy);
      if (kind == 4) {
        const int copies = std::uniform_int_distribution<int>(1, 3)(random);
        for (int c = 0; c < copies; ++c) {
          ring.emplace_back(vertex.x + 0.8 * tolerance * unit(random),
                            vertex.y + 0.8 * tolerance * unit(random));
        }
        continue;
      }
      ring.emplace_back(vertex.x + off * dx / length, vertex.y + off * dy / length);
      if (kind == 3 && k + 1 < run) {
        const double t = std::uniform_real_distribution<double>(0.1, 0.9)(random);
        ring.emplace_back(vertex.x + t * (next.x - vertex.x) + off * dx / length,
                          vertex.y + t * (next.y - vertex.y) + off * dy / length);
      }
    }
    const Coordinate last = ring.back();
    const Coordinate first = ring.front();
    ring.emplace_back(centre.x + 3.0 * (last.x - centre.x), centre.y + 3.0 * (last.y - centre.y));
    ring.emplace_back(centre.x + 3.0 * (first.x - centre.x), centre.y + 3.0 * (first.y - centre.y));
    return ring;
  }
}

// Footprints walked along curved edges against partners that cross them,
// share runs of their vertices, run along them within and about the
// tolerance, put vertices into their edges or cluster round their
// vertices; of rings of 4 to 800 vertices, at longitudes and latitudes and
// at a map's metres (where GEOS's distances err by more than the
// tolerance), and at other tolerances.
TEST(VertexSnapper, SnapsAsGeosDoesOverRandomCurvedNearTouchingPairs) {
  struct Scale {
    double x, y, size, tolerance;
  };
  const std::vector<Scale> scales{{120.0, -30.0, 2.0, 1e-10},
                                  {359.0, 89.0, 0.5, 1e-10},
                                  {0.0, 0.0, 1.0, 1e-9},
                                  {3.2e6, -1.1e6, 5e4, 1e-10},
                                  {3.2e6, -1.1e6, 5e4, 1e-9},
                                  {120.0, -30.0, 2.0, 0.0}};
  int changes = 0;
  for (unsigned seed = 1; seed <= 600; ++seed) {
    std::mt19937 random(seed);
    const Scale &scale = scales[seed % scales.size()];
    const int perSide = std::uniform_int_distribution<int>(1, 200)(random);
    const Ring outline = curvedOutline(random, scale.x, scale.y, scale.size, perSide);
    const Coordinate centre(scale.x + 0.5 * scale.size, scale.y + 0.5 * scale.size);
    const int kind = int(seed / scales.size()) % 6;
    const double tolerance = scale.tolerance > 0.0 ? scale.tolerance : 1e-10;
    const std::unique_ptr<MultiPolygon> first = multiPolygonOf({outline});
    const std::unique_ptr<MultiPolygon> second =
        multiPolygonOf({partnerOf(random, outline, centre, tolerance, kind)});
    EXPECT_TRUE(snapsAlike(*first, *second, scale.tolerance, changes))
        << "seed " << seed << ", kind " << kind;
  }
  // Most pairs move or add vertices, so the comparison is of real snaps.
  EXPECT_GT(changes, 300);
}

// Polygons of the overlay tests and the shapes at the edges: rings of the
// fewest vertices, holes, several members and members without area,
// collinear runs, repeated vertices, a snap vertex on a ring's start (which
// its closing vertex follows), lines and points, and coordinates that are
// not finite, against which every vertex and segment is looked at.
TEST(VertexSnapper, SnapsAsGeosDoesOverTheTestsPolygonsAndEdgeShapes) {
  const std::vector<std::pair<std::string, std::string>> pairs{
      {"POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))",
       "POLYGON ((1.000000000001 0, 2 0, 2 1, 1.000000000001 1, 1.000000000001 0))"},
      {"POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))", "POLYGON ((10 0, 20 0, 20 10, 10 10, 10 0))"},
      {"POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (4 4, 6 4, 6 6, 4 6, 4 4))",
       "POLYGON ((3 3, 7 3, 7 7, 3 7, 3 3), (4 4.00000000001, 6 4, 6 6, 4 6, 4 4.00000000001))"},
      {"MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0)), ((5 5, 15 5, 15 15, 5 15, 5 5)))",
       "POLYGON ((10.00000000005 -1, 10.00000000005 11, 20 11, 20 -1, 10.00000000005 -1))"},
      {"MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)), EMPTY, ((2 0, 3 0, 3 1, 2 1, 2 0)))",
       "POLYGON ((1 0.5, 2.00000000002 0.5, 2.00000000002 0.6, 1 0.6, 1 0.5))"},
      {"POLYGON EMPTY", "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))"},
      {"MULTIPOLYGON EMPTY", "MULTIPOLYGON EMPTY"},
      {"POLYGON ((0 0, 1 0, 2 0, 3 0, 3 1, 0 1, 0 0))",
       "POLYGON ((0.5 0.00000000003, 2.5 -0.00000000003, 2.5 -1, 0.5 -1, 0.5 0.00000000003))"},
      {"POLYGON ((0 0, 1 0, 1 0, 1 1, 0 1, 0 0))", "POLYGON ((1.00000000004 0, 2 0, 2 1, 1 1, 1.00000000004 0))"},
      {"POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))",
       "POLYGON ((0.00000000002 0.00000000001, -1 0, -1 -1, 0.00000000002 0.00000000001))"},
      {"POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))",
       "POLYGON ((0.00000000002 0.00000000001, -0.00000000001 0.00000000002, -1 -1, "
       "0.00000000003 -0.00000000002, 0.00000000002 0.00000000001))"},
      {"LINESTRING (0 0, 1 0, 2 0.00000000001, 3 0)",
       "LINESTRING (-0.00000000002 0.00000000001, 0.99999999999 0.00000000005, 3.00000000003 0, 1.5 0)"},
      {"LINESTRING (0 0, 1 0)", "MULTIPOINT ((0.00000000001 0), (1.00000000002 0), (0.5 0.00000000001))"},
      {"POINT (0 0)", "POINT (0.00000000001 0)"},
      {"POLYGON ((0 0, 1 0, NaN 1, 0 1, 0 0))", "POLYGON ((1.00000000004 0, 2 0, 2 1, 1 1, 1.00000000004 0))"},
      {"LINESTRING (0 0, 1 0, Inf 1, 0 1)", "POINT (1.00000000004 0)"},
      {"POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))", "LINESTRING (1.00000000004 0, NaN 1, 1 1.00000000004)"},
      {"POLYGON ((1e200 0, 3e200 0, 3e200 1e200, 1e200 0))", "POINT (2e200 0)"},
      // Distances whose squares underflow, which GEOS's segment search compares.
      {"LINESTRING (0 0, 2 0, 1 -1, 1 1)", "POINT (1 2e-170)"},
      {"LINESTRING (0 0, 2 0, 1 -1, 1 2e-170)", "POINT (1 2e-170)"},
      {"LINESTRING (0 0, 2 0, 2 1)", "MULTIPOINT ((1 0), (1e-300 0), (2 1e-300))"},
      {"POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))", "POINT (1e-165 0)"},
      // Chains of snap vertices, each within the tolerance of the vertex or
      // the piece of segment the one before made, that lead far beyond the
      // line's first box.
      {"POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))",
       "MULTIPOINT ((1.00000000006 1.00000000006), (1.00000000012 1.00000000012), "
       "(1.00000000018 1.00000000018), (1.00000000024 1.00000000024), (1.0000000003 1.0000000003))"},
      {"LINESTRING (0 0, 10 0)",
       "MULTIPOINT ((5 5e-11), (5.01 1e-10), (5.02 1.5e-10), (5.03 2e-10), (5.04 2.5e-10), (5.05 3e-10))"},
      {"LINESTRING (0 0, 10 0)", "MULTIPOINT ((5 9e-11), (5 1.8e-10), (5 2.7e-10), (5 3.6e-10))"},
      // A segment too short for its squares, whose distance is not a number.
      {"LINESTRING (0 0, 1e-170 0, 1 0, 1 1, 0 5.1e-11, -1 1)", "MULTIPOINT ((0 5e-11), (0 5.3e-11))"},
  };
  int changes = 0;
  for (const auto &pair : pairs) {
    for (const double tolerance : {1e-10, 1e-170, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity()}) {
      EXPECT_TRUE(snapsAlike(*geometryOf(pair.first), *geometryOf(pair.second), tolerance, changes))
          << pair.first << "\n" << pair.second;
    }
  }
  EXPECT_GT(changes, 20);
}
