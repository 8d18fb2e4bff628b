#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <geos/geom/Coordinate.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/HeuristicOverlay.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>
#include <geos/operation/overlay/snap/GeometrySnapper.h>

#include "Geometries.h"
#include "PolygonTools.h"
#include "SnapReach.h"

using namespace Tavi;
using namespace Tavi::Testing;
using geos::geom::Coordinate;
using geos::geom::MultiPolygon;

namespace {
  constexpr double Tolerance = 1e-10;

  std::unique_ptr<MultiPolygon> multiPolygonOf(std::vector<Coordinate> ring) {
    const geos::geom::GeometryFactory &factory = PolygonTools::globalFactory();
    ring.push_back(ring.front());
    std::vector<std::unique_ptr<geos::geom::Polygon>> one;
    one.push_back(factory.createPolygon(factory.createLinearRing(std::move(ring))));
    return factory.createMultiPolygon(std::move(one));
  }

  //! Vertices at increasing angles round a centre, at 0.6 to 1 times the radius.
  std::vector<Coordinate> star(std::mt19937 &random, double x, double y, double radius, int count) {
    std::uniform_real_distribution<double> scale(0.6, 1.0);
    std::vector<Coordinate> ring;
    for (int k = 0; k < count; ++k) {
      const double angle = -2.0 * M_PI * k / count;
      const double r = radius * scale(random);
      ring.emplace_back(x + r * std::cos(angle), y + r * std::sin(angle));
    }
    return ring;
  }

  //! The overlay's result as its type and every coordinate, or GEOS's error.
  std::string overlay(const geos::geom::Geometry *a, const geos::geom::Geometry *b, int operation) {
    try {
      const std::unique_ptr<geos::geom::Geometry> result = geos::geom::HeuristicOverlay(a, b, operation);
      return result->getGeometryType() + " " + result->toString();
    }
    catch (const std::exception &e) {
      return std::string("error ") + e.what();
    }
  }

  /**
   * A second polygon against the first, of one of the kinds the overlays
   * meet: crossing it, sharing a run of its vertices exactly, the same run
   * moved off by a small distance, vertices put on its edges, or far away.
   */
  std::vector<Coordinate> partner(std::mt19937 &random, const std::vector<Coordinate> &first,
                                  int kind) {
    std::uniform_int_distribution<int> at(0, int(first.size()) - 1);
    if (kind == 0) {
      return star(random, 0.4, 0.3, 1.0, std::uniform_int_distribution<int>(4, 60)(random));
    }
    if (kind == 4) {
      return star(random, 9.0, 9.0, 1.0, 8);
    }
    const double offsets[] = {0.0, 1e-12, -1e-12, 5e-11, -9e-11, 1.1e-10, -1.9e-10, 3e-10, 2e-9};
    const double offset =
        kind == 1 ? 0.0 : offsets[std::uniform_int_distribution<int>(0, 8)(random)];
    const int start = at(random);
    const int run = std::uniform_int_distribution<int>(2, std::max(2, int(first.size()) / 3))(random);
    std::vector<Coordinate> ring;
    for (int k = 0; k < run; ++k) {
      const Coordinate &vertex = first[std::size_t((start + run - 1 - k) % int(first.size()))];
      if (kind == 3 && k + 1 < run) {
        // A point along the edge to the next vertex of the run, not one of its ends.
        const Coordinate &next = first[std::size_t((start + run - 2 - k) % int(first.size()))];
        const double t = std::uniform_real_distribution<double>(0.2, 0.8)(random);
        ring.emplace_back(vertex.x + t * (next.x - vertex.x), vertex.y + t * (next.y - vertex.y));
      }
      const double length = std::hypot(vertex.x, vertex.y);
      ring.emplace_back(vertex.x * (1.0 + offset / length), vertex.y * (1.0 + offset / length));
    }
    // Closed outward, beyond the first polygon.
    const Coordinate last = ring.back();
    const Coordinate front = ring.front();
    ring.emplace_back(last.x * 3.0, last.y * 3.0);
    ring.emplace_back(front.x * 3.0, front.y * 3.0);
    return ring;
  }
}

// Wherever canMove() says no, GEOS's snapper gives back the polygon's
// coordinates as they were (as a polygon where a multipolygon of one was
// given), and each of the four overlays of the polygon as it was given
// equals, vertex for vertex and in type, the overlay of what the guarded
// overlay would have taken after the snap. The pairs include both answers,
// and snaps that do move vertices.
TEST(SnapReach, NoMoveIsAnsweredOnlyWhereTheSnapperMovesNothing) {
  int skipped = 0, moving = 0, moved = 0;
  for (unsigned seed = 1; seed <= 400; ++seed) {
    std::mt19937 random(seed);
    const std::vector<Coordinate> firstRing =
        star(random, 0.0, 0.0, 1.0, std::uniform_int_distribution<int>(4, 60)(random));
    const int kind = int(seed % 5);
    const std::unique_ptr<MultiPolygon> first = multiPolygonOf(firstRing);
    const std::unique_ptr<MultiPolygon> second = multiPolygonOf(partner(random, firstRing, kind));
    for (const auto &pair : {std::make_pair(first.get(), second.get()),
                             std::make_pair(second.get(), first.get())}) {
      std::unique_ptr<geos::geom::Geometry> snapped =
          geos::operation::overlay::snap::GeometrySnapper(*pair.first).snapTo(*pair.second, Tolerance);
      const bool changed = !PolygonTools::MakeMultiPolygon(snapped.get())->equalsExact(pair.first, 0.0);
      moved += changed;
      if (SnapReach::canMove(*pair.first, *pair.second, Tolerance)) {
        ++moving;
        continue;
      }
      ++skipped;
      EXPECT_FALSE(changed) << "seed " << seed << ", kind " << kind << "\n"
                            << pair.first->toString() << "\n" << pair.second->toString();
      const geos::geom::Geometry *taken = snapped->isValid() ? snapped.get() : pair.first;
      for (int operation = 1; operation <= 4; ++operation) {
        EXPECT_EQ(overlay(taken, pair.second, operation),
                  overlay(pair.first, pair.second, operation))
            << "seed " << seed << ", operation " << operation;
      }
    }
  }
  EXPECT_GT(skipped, 200);
  EXPECT_GT(moving, 100);
  EXPECT_GT(moved, 50);
}

TEST(SnapReach, EmptyAndFarApartPolygonsCannotMove) {
  const std::unique_ptr<MultiPolygon> square =
      read<MultiPolygon>("MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)))");
  const std::unique_ptr<MultiPolygon> empty = read<MultiPolygon>("MULTIPOLYGON EMPTY");
  const std::unique_ptr<MultiPolygon> beside =
      read<MultiPolygon>("MULTIPOLYGON (((1.0000000001 0, 2 0, 2 1, 1.0000000001 1, 1.0000000001 0)))");
  EXPECT_FALSE(SnapReach::canMove(*square, *empty, Tolerance));
  EXPECT_FALSE(SnapReach::canMove(*empty, *square, Tolerance));
  EXPECT_TRUE(SnapReach::canMove(*square, *beside, Tolerance));
  EXPECT_FALSE(SnapReach::canMove(*square, *square, Tolerance));
}

// A segment of the first polygon may run far beyond the small region where
// the two boxes meet, many thousand million grid cells past its edge: it
// still counts in every cell of the region it crosses, and a vertex of the
// second within reach of it in the region's far cells is seen.
TEST(SnapReach, ASegmentReachingFarBeyondTheRegionIsFoundAcrossIt) {
  const std::unique_ptr<MultiPolygon> sliver =
      read<MultiPolygon>("MULTIPOLYGON (((0 0, 100 0, 100 2e-10, 0 2e-10, 0 0)))");
  // Its one vertex within reach lies 5e-11 under the sliver's long edge, at
  // the east end of the region the boxes share.
  const std::unique_ptr<MultiPolygon> below = read<MultiPolygon>(
      "MULTIPOLYGON (((50 -1e-9, 50.00000001 -1e-9, 50.00000001 -5e-11, 50 -1e-9)))");
  std::unique_ptr<geos::geom::Geometry> snapped =
      geos::operation::overlay::snap::GeometrySnapper(*sliver).snapTo(*below, Tolerance);
  ASSERT_FALSE(PolygonTools::MakeMultiPolygon(snapped.get())->equalsExact(sliver.get(), 0.0));
  EXPECT_TRUE(SnapReach::canMove(*sliver, *below, Tolerance));
}
