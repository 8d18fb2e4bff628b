#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/Envelope.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>

#include "FailureText.h"
#include "Geometries.h"
#include "IException.h"
#include "PolygonTools.h"
#include "QtPrinting.h"

using namespace Tavi;
using namespace Tavi::Testing;
using geos::geom::Coordinate;
using geos::geom::Geometry;
using geos::geom::MultiPolygon;
using geos::geom::Polygon;

namespace {
  //! A polygon of the toolbox's factory from its vertices, closed here.
  std::unique_ptr<Polygon> polygonOf(std::vector<Coordinate> vertices) {
    vertices.push_back(vertices.front());
    return PolygonTools::globalFactory().createPolygon(std::move(vertices));
  }

  /**
   * A footprint as an image's edge walk gives it: a strip over x = 0 to 10
   * whose lower and upper edges follow the same gentle curve through 100
   * vertices each, the upper one the given height above the lower.
   */
  std::unique_ptr<Polygon> strip(double bottom, double height, double jitter, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const auto curve = [](double x) { return 0.05 * x + 0.01 * std::sin(x); };
    std::vector<Coordinate> vertices;
    for (int i = 0; i <= 100; ++i) {
      const double x = i / 10.0;
      vertices.emplace_back(x, bottom + curve(x) + jitter * unit(random));
    }
    for (int i = 100; i >= 0; --i) {
      const double x = i / 10.0;
      vertices.emplace_back(x, bottom + height + curve(x) + jitter * unit(random));
    }
    return polygonOf(std::move(vertices));
  }

  struct Box {
    double minX, maxX, minY, maxY;
  };

  Box boxOf(const Geometry &geometry) {
    const geos::geom::Envelope &e = *geometry.getEnvelopeInternal();
    return {e.getMinX(), e.getMaxX(), e.getMinY(), e.getMaxY()};
  }

  bool sameBox(const Box &a, const Box &b) {
    return std::fabs(a.minX - b.minX) < 1e-9 && std::fabs(a.maxX - b.maxX) < 1e-9 &&
           std::fabs(a.minY - b.minY) < 1e-9 && std::fabs(a.maxY - b.maxY) < 1e-9;
  }

  /**
   * The boxes of the members, the first ones in order and the rest in any
   * order: the order among the pieces one overlay makes is the overlay's.
   */
  void expectBoxes(const std::vector<Box> &expected, std::size_t ordered,
                   const MultiPolygon &multiPolygon) {
    ASSERT_EQ(expected.size(), multiPolygon.getNumGeometries()) << multiPolygon.toString();
    std::vector<Box> rest;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const Box box = boxOf(*multiPolygon.getGeometryN(i));
      if (i < ordered) {
        EXPECT_TRUE(sameBox(expected[i], box)) << i << " in " << multiPolygon.toString();
      }
      else {
        rest.push_back(box);
      }
    }
    for (std::size_t i = ordered; i < expected.size(); ++i) {
      EXPECT_TRUE(std::any_of(rest.begin(), rest.end(),
                              [&](const Box &box) { return sameBox(expected[i], box); }))
          << i << " in " << multiPolygon.toString();
    }
  }

  const char Square[] = "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))";
}

TEST(PolygonOverlay, IntersectionsAndDifferencesOfPlainCases) {
  struct Case {
    const char *what;
    const char *first;
    const char *second;
    double intersection;
    double difference;
  };
  const std::vector<Case> cases{
      {"disjoint squares", Square, "POLYGON ((20 20, 30 20, 30 30, 20 30, 20 20))", 0.0, 100.0},
      {"a square and itself", Square, Square, 100.0, 0.0},
      {"overlapping squares", Square, "POLYGON ((5 5, 15 5, 15 15, 5 15, 5 5))", 25.0, 75.0},
      {"a square within another", Square, "POLYGON ((2 2, 4 2, 4 4, 2 4, 2 2))", 4.0, 96.0},
      {"squares that touch along an edge", Square, "POLYGON ((10 0, 20 0, 20 10, 10 10, 10 0))",
       0.0, 100.0},
      // Lines and points take part as empty geometries.
      {"a line across a square", "LINESTRING (-5 5, 15 5)", Square, 0.0, 0.0},
      {"a square and a line across it", Square, "LINESTRING (-5 5, 15 5)", 0.0, 100.0},
      {"a square with a hole and a square over the hole",
       "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (4 4, 6 4, 6 6, 4 6, 4 4))",
       "POLYGON ((3 3, 7 3, 7 7, 3 7, 3 3))", 12.0, 84.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<Geometry> first = geometryOf(c.first);
    const std::unique_ptr<Geometry> second = geometryOf(c.second);
    const std::unique_ptr<Geometry> intersection = PolygonTools::Intersect(first.get(), second.get());
    const std::unique_ptr<Geometry> difference = PolygonTools::Difference(first.get(), second.get());
    EXPECT_NEAR(c.intersection, intersection->getArea(), 1e-12);
    EXPECT_NEAR(c.difference, difference->getArea(), 1e-12);
    EXPECT_EQ(c.intersection == 0.0, PolygonTools::MakeMultiPolygon(intersection.get())->isEmpty());
    EXPECT_TRUE(first->equalsExact(geometryOf(c.first).get()));
    EXPECT_TRUE(second->equalsExact(geometryOf(c.second).get()));
  }
}

TEST(PolygonOverlay, AnEdgeSharedUpToItsLastDigitsIsSnappedToOne) {
  // Without the snap the union keeps a gap of 1e-12 between two polygons.
  const std::unique_ptr<Geometry> left = geometryOf("POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))");
  const std::unique_ptr<Geometry> right = geometryOf(
      "POLYGON ((1.000000000001 0, 2 0, 2 1, 1.000000000001 1, 1.000000000001 0))");
  const std::unique_ptr<Geometry> joined = PolygonTools::Operate(left.get(), right.get(), 2);
  EXPECT_EQ(1u, PolygonTools::MakeMultiPolygon(joined.get())->getNumGeometries())
      << joined->toString();
  EXPECT_NEAR(2.0, joined->getArea(), 1e-11);
  const std::unique_ptr<Geometry> apart = PolygonTools::Operate(left.get(), right.get(), 4);
  EXPECT_NEAR(2.0, apart->getArea(), 1e-11);
}

TEST(PolygonOverlay, FootprintsWithNearlyIdenticalLongEdgesAreCut) {
  struct Case {
    const char *what;
    double secondBottom;
    double jitter;
    double intersection;
  };
  // Each strip is 10 wide and 1 high; the jitter moves every vertex of the
  // second strip in its last digits or a little more.
  const std::vector<Case> cases{
      {"overlapping by half, edges nearly on each other's", 0.5, 0.0, 5.0},
      {"overlapping by half, jittered by 1e-13", 0.5, 1e-13, 5.0},
      {"touching along the whole edge, jittered by 1e-13", 1.0, 1e-13, 0.0},
      {"touching along the whole edge, jittered by 1e-11", 1.0, 1e-11, 0.0},
      {"the same strip jittered by 1e-13", 0.0, 1e-13, 10.0},
  };
  for (const Case &c : cases) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
      const std::unique_ptr<Polygon> first = strip(0.0, 1.0, 0.0, seed);
      const std::unique_ptr<Polygon> second = strip(c.secondBottom, 1.0, c.jitter, seed + 100);
      const std::unique_ptr<Geometry> inBoth = PolygonTools::Intersect(first.get(), second.get());
      const std::unique_ptr<Geometry> firstOnly = PolygonTools::Difference(first.get(), second.get());
      const std::unique_ptr<Geometry> secondOnly = PolygonTools::Difference(second.get(), first.get());
      EXPECT_TRUE(inBoth->isValid());
      EXPECT_TRUE(firstOnly->isValid());
      EXPECT_TRUE(secondOnly->isValid());
      EXPECT_NEAR(c.intersection, inBoth->getArea(), 1e-9);
      EXPECT_NEAR(first->getArea(), inBoth->getArea() + firstOnly->getArea(), 1e-9);
      EXPECT_NEAR(second->getArea(), inBoth->getArea() + secondOnly->getArea(), 1e-9);
    }
  }
}

namespace {
  //! Every coordinate of the geometry, x, y and z, in order.
  std::vector<double> coordinatesOf(const Geometry &geometry) {
    std::vector<double> values{double(geometry.getGeometryTypeId()), double(geometry.getNumGeometries())};
    const std::unique_ptr<geos::geom::CoordinateSequence> vertices = geometry.getCoordinates();
    for (std::size_t i = 0; i < vertices->size(); ++i) {
      values.push_back(vertices->getAt(i).x);
      values.push_back(vertices->getAt(i).y);
      values.push_back(vertices->getAt(i).z);
    }
    return values;
  }

  bool sameBits(const std::vector<double> &a, const std::vector<double> &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
  }

  //! The polygon with every vertex's z set.
  std::unique_ptr<Polygon> withHeight(const Polygon &polygon, double z) {
    std::vector<Coordinate> vertices;
    const std::unique_ptr<geos::geom::CoordinateSequence> given = polygon.getCoordinates();
    for (std::size_t i = 0; i < given->size(); ++i) {
      vertices.emplace_back(given->getAt(i).x, given->getAt(i).y, z);
    }
    return PolygonTools::globalFactory().createPolygon(std::move(vertices));
  }
}

// A thread snaps the first polygon onto the second once for the overlays of
// the same two in a row (the search's intersection and then difference):
// the difference that follows an intersection of the pair, of another pair
// that differs from it only in heights, or of an unrelated pair, is what a
// thread that never overlaid anything gives, coordinate for coordinate.
TEST(PolygonOverlay, AnOverlayAfterAnotherOfTheSamePairIsAFreshOne) {
  const std::unique_ptr<Polygon> unrelated = strip(50.0, 1.0, 0.0, 99);
  for (const double bottom : {0.5, 1.0, 0.0}) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE("bottom " + std::to_string(bottom) + ", seed " + std::to_string(seed));
      const std::unique_ptr<Polygon> first = strip(0.0, 1.0, 0.0, seed);
      const std::unique_ptr<Polygon> raised = withHeight(*first, 5.0);
      const std::unique_ptr<Polygon> second = strip(bottom, 1.0, 1e-11, seed + 100);
      for (const Polygon *taken : {first.get(), raised.get()}) {
        std::vector<double> fresh;
        std::thread([&] {
          fresh = coordinatesOf(*PolygonTools::Difference(taken, second.get()));
        }).join();
        for (const Polygon *before : {first.get(), raised.get(), unrelated.get()}) {
          PolygonTools::Intersect(before, second.get());
          EXPECT_TRUE(sameBits(fresh, coordinatesOf(*PolygonTools::Difference(taken, second.get()))));
        }
      }
    }
  }
}

TEST(PolygonOverlay, OverlayFailuresAreReportedByTheOperation) {
  const std::unique_ptr<Geometry> square = geometryOf(Square);
  // GEOS answers an unknown operation with nothing, which is no answer.
  EXPECT_EQ(programmerError("Operation [9] failed"),
            failureOf([&] { PolygonTools::Operate(square.get(), square.get(), 9); }));
  EXPECT_EQ(programmerError("Operation [0] failed"),
            failureOf([&] { PolygonTools::Operate(square.get(), square.get(), 0); }));
  // Overlapping members fail GEOS at every precision, and its reason is given.
  const std::unique_ptr<Geometry> overlapping = geometryOf(
      "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0)), ((5 5, 15 5, 15 15, 5 15, 5 5)))");
  const QString geosFailure =
      failureOf([&] { PolygonTools::Intersect(overlapping.get(), square.get()); });
  EXPECT_TRUE(geosFailure.startsWith(
      "**PROGRAMMER ERROR** Intersect operation failed. The reason given was [TopologyException"))
      << geosFailure.toStdString();
  // A ring that crosses itself fails GEOS, and then its rounding for the next attempt.
  const std::unique_ptr<Geometry> bowTie = geometryOf("POLYGON ((0 0, 10 0, 0 10, 10 10, 5 -5, 0 0))");
  EXPECT_EQ(programmerError("Difference operation failed") + "\n" +
                programmerError("Failed when attempting to fix exterior ring of polygon") + "\n" +
                programmerError("Failed when attempting to reduce precision of linear ring"),
            failureOf([&] { PolygonTools::Difference(square.get(), bowTie.get()); }));
  EXPECT_TRUE(bowTie->equalsExact(geometryOf("POLYGON ((0 0, 10 0, 0 10, 10 10, 5 -5, 0 0))").get()));
  EXPECT_EQ(programmerError("Intersect operation failed") + "\n" +
                programmerError("No geometry was supplied to PolygonTools::Operate"),
            failureOf([&] { PolygonTools::Intersect(square.get(), nullptr); }));
  EXPECT_EQ(programmerError("Difference operation failed") + "\n" +
                programmerError("No geometry was supplied to PolygonTools::Operate"),
            failureOf([&] { PolygonTools::Difference(nullptr, square.get()); }));
}

TEST(PolygonSeam, APolygonThatDoesNotCrossTheSeamComesBackWhole) {
  for (const char *wkt :
       {"POLYGON ((10 10, 20 10, 20 20, 10 20, 10 10))",
        "POLYGON ((200 -10, 359 -10, 359 10, 200 10, 200 -10))",
        // The edge along the pole jumps from 360 to 0 without crossing.
        "POLYGON ((0 80, 90 80, 180 80, 270 80, 360 80, 360 90, 0 90, 0 80))",
        "POLYGON ((0 -90, 360 -90, 360 -80, 270 -80, 180 -80, 90 -80, 0 -80, 0 -90))"}) {
    SCOPED_TRACE(wkt);
    const std::unique_ptr<Polygon> polygon = read<Polygon>(wkt);
    const std::unique_ptr<MultiPolygon> pieces = PolygonTools::SplitPolygonOn360(polygon.get());
    ASSERT_EQ(1u, pieces->getNumGeometries());
    EXPECT_TRUE(PolygonTools::Equal(polygon.get(), pieces->getGeometryN(0))) << pieces->toString();
  }
}

TEST(PolygonSeam, APolygonAcrossTheSeamIsCutIntoPiecesWithin0To360) {
  struct Case {
    const char *what;
    const char *polygon;
    std::vector<Box> pieces;
    std::size_t beyondTheSeam;
  };
  const std::vector<Case> cases{
      // Entered from 350 toward 10: the pieces beyond 360 come first.
      {"entered westward", "POLYGON ((350 -10, 10 -10, 10 10, 350 10, 350 -10))",
       {{0, 10, -10, 10}, {350, 360, -10, 10}}, 1},
      // Entered from 10 toward 350: the pieces below 0 come first.
      {"entered eastward", "POLYGON ((10 -10, 350 -10, 350 10, 10 10, 10 -10))",
       {{350, 360, -10, 10}, {0, 10, -10, 10}}, 1},
      {"a quadrilateral leaning across", "POLYGON ((340 -20, 5 -25, 15 30, 355 20, 340 -20))",
       {{0, 15, -25, 30}, {340, 360, -24, 22.5}}, 1},
      {"a U across the seam and back twice",
       "POLYGON ((350 0, 10 0, 10 30, 350 30, 350 20, 0 20, 0 10, 350 10, 350 0))",
       {{0, 10, 0, 30}, {350, 360, 20, 30}, {350, 360, 0, 10}}, 1},
      // An edge along the pole that jumps from 355 to 5 crosses the seam
      // there, as the one along 80 degrees crosses it back.
      {"up to the pole", "POLYGON ((355 80, 355 90, 5 90, 5 80, 355 80))",
       {{0, 5, 80, 90}, {355, 360, 80, 90}}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<Polygon> polygon = read<Polygon>(c.polygon);
    const std::unique_ptr<MultiPolygon> pieces = PolygonTools::SplitPolygonOn360(polygon.get());
    expectBoxes(c.pieces, c.beyondTheSeam, *pieces);
    EXPECT_TRUE(pieces->isValid());
    // The pieces cover what the polygon covers once unwrapped.
    const std::unique_ptr<MultiPolygon> backTogether = PolygonTools::To180(pieces.get());
    EXPECT_NEAR(pieces->getArea(), backTogether->getArea(), 1e-9);
    EXPECT_EQ(1u, backTogether->getNumGeometries()) << backTogether->toString();
    EXPECT_TRUE(polygon->equalsExact(read<Polygon>(c.polygon).get()));
  }
}

TEST(PolygonSeam, PieceAreasAddUpToTheUnwrappedPolygon) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> offset(1.0, 15.0);
  std::uniform_real_distribution<double> latitude(-60.0, 60.0);
  for (int n = 0; n < 50; ++n) {
    SCOPED_TRACE(n);
    // A quadrilateral from west of the seam to east of it, in both windings.
    const double south = latitude(random);
    const double north = south + offset(random);
    std::vector<Coordinate> unwrapped{{360 - offset(random), south}, {360 + offset(random), south},
                                      {360 + offset(random), north}, {360 - offset(random), north}};
    if (n % 2) {
      std::reverse(unwrapped.begin(), unwrapped.end());
    }
    std::vector<Coordinate> wrapped;
    for (const Coordinate &c : unwrapped) {
      wrapped.emplace_back(c.x > 360 ? c.x - 360 : c.x, c.y);
    }
    const std::unique_ptr<Polygon> whole = polygonOf(unwrapped);
    const std::unique_ptr<MultiPolygon> pieces =
        PolygonTools::SplitPolygonOn360(polygonOf(wrapped).get());
    EXPECT_EQ(2u, pieces->getNumGeometries());
    EXPECT_NEAR(whole->getArea(), pieces->getArea(), 1e-9);
    const Box box = boxOf(*pieces);
    EXPECT_LE(0.0, box.minX);
    EXPECT_GE(360.0, box.maxX);
  }
}

TEST(PolygonSeam, TheSeamEdgesCarryVerticesAtMultiplesOfTheFirstCrossingEdge) {
  // The first edge across the seam is 30 long.
  const std::unique_ptr<Polygon> polygon =
      read<Polygon>("POLYGON ((340 -70, 10 -70, 10 70, 340 70, 340 -70))");
  const std::unique_ptr<MultiPolygon> pieces = PolygonTools::SplitPolygonOn360(polygon.get());
  ASSERT_EQ(2u, pieces->getNumGeometries());
  for (std::size_t p = 0; p < 2; ++p) {
    const double seam = p == 0 ? 0.0 : 360.0;
    std::vector<double> latitudes;
    const std::unique_ptr<geos::geom::CoordinateSequence> vertices =
        pieces->getGeometryN(p)->getCoordinates();
    for (std::size_t i = 0; i < vertices->size(); ++i) {
      const Coordinate &c = vertices->getAt(i);
      if (c.x == seam && std::fabs(c.y) < 70) {
        latitudes.push_back(c.y);
      }
    }
    std::sort(latitudes.begin(), latitudes.end());
    EXPECT_EQ((std::vector<double>{-60, -30, 0, 30, 60}), latitudes) << pieces->toString();
  }
}

TEST(PolygonSeam, ATinyFirstCrossingEdgeSpacesTheSeamVerticesATenthOfADegreeApart) {
  // The first edge across the seam is 0.001 long: spaced by it, each seam
  // edge of the cut would carry 180,000 vertices, 20,000 of them along the
  // polygon.
  const std::unique_ptr<Polygon> polygon = read<Polygon>(
      "POLYGON ((350 -10, 359.9995 -10, 0.0005 -10, 10 -10, 10 10, 350 10, 350 -10))");
  const std::unique_ptr<MultiPolygon> pieces = PolygonTools::SplitPolygonOn360(polygon.get());
  ASSERT_EQ(2u, pieces->getNumGeometries());
  EXPECT_NEAR(400.0, pieces->getArea(), 1e-9);
  for (std::size_t p = 0; p < 2; ++p) {
    const double seam = p == 0 ? 0.0 : 360.0;
    std::vector<double> latitudes;
    const std::unique_ptr<geos::geom::CoordinateSequence> vertices =
        pieces->getGeometryN(p)->getCoordinates();
    for (std::size_t i = 0; i + 1 < vertices->size(); ++i) {
      if (vertices->getAt(i).x == seam) {
        latitudes.push_back(vertices->getAt(i).y);
      }
    }
    // The 20 degrees of seam the piece runs along, its two corners and at
    // most one box vertex the overlay keeps beside a corner.
    EXPECT_LE(2u, latitudes.size());
    EXPECT_GE(203u, latitudes.size());
  }
}

TEST(PolygonSeam, HolesAreCutOutOfThePieces) {
  struct Case {
    const char *what;
    const char *polygon;
    double area;
    std::size_t pieces;
  };
  const std::vector<Case> cases{
      {"a hole on the far side", "POLYGON ((350 -10, 10 -10, 10 10, 350 10, 350 -10), "
                                 "(2 -2, 4 -2, 4 2, 2 2, 2 -2))",
       400.0 - 8.0, 2},
      {"a hole across the seam too", "POLYGON ((350 -10, 10 -10, 10 10, 350 10, 350 -10), "
                                     "(358 -2, 2 -2, 2 2, 358 2, 358 -2))",
       400.0 - 16.0, 2},
      {"a hole in a polygon that does not cross",
       "POLYGON ((10 10, 20 10, 20 20, 10 20, 10 10), (12 12, 14 12, 14 14, 12 14, 12 12))",
       96.0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<MultiPolygon> pieces =
        PolygonTools::SplitPolygonOn360(read<Polygon>(c.polygon).get());
    EXPECT_EQ(c.pieces, pieces->getNumGeometries()) << pieces->toString();
    EXPECT_NEAR(c.area, pieces->getArea(), 1e-9);
    EXPECT_TRUE(pieces->isValid());
  }
}

TEST(PolygonSeam, OutlinesThatCannotBeCutAreRefusedWithTheCallersWords) {
  // Across the seam an odd number of times, so the unwrapped outline does
  // not close; the edge across is of length 0, so no seam vertices are
  // added (a spacing of 0 must not add them without end).
  const std::unique_ptr<geos::geom::LinearRing> band = read<geos::geom::LinearRing>(
      "LINEARRING (0 0, 0 10, 90 10, 180 10, 270 10, 360 10, 360 0, 0 0)");
  const geos::geom::CoordinateSequence &outline = *band->getCoordinatesRO();
  EXPECT_EQ("**ERROR** Seam cut failed: geos illegal argument [IllegalArgumentException: Points "
            "of LinearRing do not form a closed linestring].",
            failureOf([&] { PolygonTools::CutOutlineOn360(outline, "Seam cut failed: "); }));
  EXPECT_TRUE(PolygonTools::SplitPolygonOn360(read<Polygon>("POLYGON EMPTY").get())->isEmpty());
}

TEST(PolygonSeam, To180MovesTheEasternHalfAndJoinsWhatMetAtTheSeam) {
  struct Case {
    const char *what;
    const char *multiPolygon;
    std::vector<Box> pieces;
  };
  const std::vector<Case> cases{
      {"within 0 to 180", "MULTIPOLYGON (((10 10, 20 10, 20 20, 10 20, 10 10)))",
       {{10, 20, 10, 20}}},
      {"within 180 to 360", "MULTIPOLYGON (((200 10, 210 10, 210 20, 200 20, 200 10)))",
       {{-160, -150, 10, 20}}},
      // The two halves of a polygon across 180 share no vertex and stay apart.
      {"across 180", "MULTIPOLYGON (((170 -5, 190 -5, 190 5, 170 5, 170 -5)))",
       {{170, 180, -5, 5}, {-180, -170, -5, 5}}},
      // The pieces of a polygon cut at 0/360 meet again at 0.
      {"the pieces of a seam cut",
       "MULTIPOLYGON (((0 -10, 10 -10, 10 10, 0 10, 0 -10)), ((350 -10, 360 -10, 360 10, 350 10, 350 -10)))",
       {{-10, 10, -10, 10}}},
      // Each eastern polygon is moved on its own.
      {"two polygons in the east",
       "MULTIPOLYGON (((200 10, 210 10, 210 20, 200 20, 200 10)), ((300 -20, 310 -20, 310 -10, 300 -10, 300 -20)))",
       {{-160, -150, 10, 20}, {-60, -50, -20, -10}}},
      {"nothing", "MULTIPOLYGON EMPTY", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<MultiPolygon> input = read<MultiPolygon>(c.multiPolygon);
    const std::unique_ptr<MultiPolygon> moved = PolygonTools::To180(input.get());
    expectBoxes(c.pieces, 0, *moved);
    EXPECT_TRUE(moved->isValid()) << moved->toString();
    EXPECT_NEAR(input->getArea(), moved->getArea(), 1e-9);
    EXPECT_TRUE(input->equalsExact(read<MultiPolygon>(c.multiPolygon).get()));
  }
}
