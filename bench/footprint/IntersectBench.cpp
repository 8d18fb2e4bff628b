// Guarded intersections of footprint pairs beside GEOS and shapely.
//
//   tavi_bench_footprint [benchmark flags]
//
// TAVI_BENCH_PAIRS (default 10^4) pairs of overlapping star-shaped polygons
// of 40 to 200 vertices each, the size of footprints in degrees, are
// intersected three ways:
//   tavi       PolygonTools::Intersect (conversion to multipolygons, the
//              snap, the validity tests and the recovery plan);
//   geos       geos::geom::HeuristicOverlay on the same polygons, the
//              overlay underneath and so the limit;
//   shapely    shapely's intersection in its own Python process, timed
//              there (reading the polygons outside its clock).
// Each figure is microseconds per pair, the median of TAVI_BENCH_ROUNDS
// rounds (default 3); "tavi_over_..." is Tavi's time over the other's. The
// largest difference of the intersections' areas from Tavi's is printed
// beside them and must stay below 1e-9.
//
// PairOverlaysBesideGeosC: TAVI_BENCH_OVERLAY_PAIRS (default 2,000) pairs
// of overlapping footprints of 100 to 1,000 vertices each (jittered
// quadrilaterals of about two degrees whose edges are densified, as image
// footprints are, the second moved by up to its size), each pair's
// intersection and union and both
// areas, through PolygonTools (Intersect, Operate with code 2, getArea)
// beside the same calls of GEOS's C interface (GEOSIntersection_r,
// GEOSUnion_r, GEOSArea_r on the same polygons read from their WKB outside
// the clock). Microseconds per pair, medians of the rounds; goal: within 3
// times. The areas must agree to 1e-9; "snap_left_out" is the share of the
// overlays whose snap could move no vertex.
//
// DespikeBesideItsSpikeTests/N: PolygonTools::Despike of a ring of N
// vertices (10^3 to 10^5), nanoseconds per vertex beside the bare spike
// tests the walk cannot do without (IsSpiked of each vertex between its
// two neighbours, once round the ring), on two rings: a square whose edges
// are densified (every vertex but the corners is dropped, the case where
// erasing each drop from a vector shifts the rest) and a circle walked
// (every vertex kept). Goal: the same ratio at every N, despiking growing
// with the ring, not with its square.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/HeuristicOverlay.h>
#include <geos/geom/LineString.h>
#include <geos/geom/Polygon.h>
#include <geos/io/WKBWriter.h>
#include <geos_c.h>

#include <sstream>

#include "../BenchmarkMain.h"
#include "DensifiedRing.h"
#include "IException.h"
#include "PolygonTools.h"
#include "ShapelyPeer.h"
#include "SnapReach.h"

using namespace Tavi;
using geos::geom::Coordinate;
using geos::geom::Geometry;
using geos::geom::Polygon;

namespace {
  using Clock = std::chrono::steady_clock;

  int setting(const char *name, int fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : std::max(1, value.toInt());
  }

  /**
   * A polygon of n vertices at increasing angles round a centre, each at a
   * radius of 0.6 to 1 times r: simple, with some concave vertices.
   */
  std::unique_ptr<Polygon> starPolygon(std::mt19937 &random, double x, double y, double r) {
    std::uniform_int_distribution<int> count(40, 200);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int n = count(random);
    std::vector<double> angles;
    for (int i = 0; i < n; ++i) {
      angles.push_back(2 * M_PI * unit(random));
    }
    std::sort(angles.begin(), angles.end());
    std::vector<Coordinate> ring;
    for (double angle : angles) {
      const double radius = r * (0.6 + 0.4 * unit(random));
      ring.emplace_back(x + radius * std::cos(angle), y + radius * std::sin(angle));
    }
    ring.push_back(ring.front());
    return PolygonTools::globalFactory().createPolygon(std::move(ring));
  }

  struct PairOfFootprints {
    std::unique_ptr<Polygon> first;
    std::unique_ptr<Polygon> second;
  };

  std::vector<PairOfFootprints> footprintPairs(int count) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> longitude(10.0, 350.0);
    std::uniform_real_distribution<double> latitude(-60.0, 60.0);
    std::uniform_real_distribution<double> radius(0.5, 3.0);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<PairOfFootprints> pairs;
    while (int(pairs.size()) < count) {
      const double x = longitude(random);
      const double y = latitude(random);
      const double r = radius(random);
      // The second footprint's centre within the first's radius: they overlap.
      PairOfFootprints pair{starPolygon(random, x, y, r),
                            starPolygon(random, x + r * unit(random), y + r * unit(random),
                                        radius(random))};
      if (pair.first->isValid() && pair.second->isValid()) {
        pairs.push_back(std::move(pair));
      }
    }
    return pairs;
  }

  //! Seconds for all pairs, and the intersections' areas.
  template <typename Cut>
  double timedAreas(const std::vector<PairOfFootprints> &pairs, Cut cut, std::vector<double> &areas) {
    areas.assign(pairs.size(), 0.0);
    std::vector<std::unique_ptr<Geometry>> results(pairs.size());
    const auto start = Clock::now();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      results[i] = cut(pairs[i].first.get(), pairs[i].second.get());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      areas[i] = results[i]->getArea();
    }
    return seconds;
  }

  //! The pairs as text, one polygon a line, every digit a double holds.
  void writePairs(const std::vector<PairOfFootprints> &pairs, const QString &path) {
    std::vector<const geos::geom::Geometry *> geometries;
    for (const PairOfFootprints &pair : pairs) {
      geometries.push_back(pair.first.get());
      geometries.push_back(pair.second.get());
    }
    Bench::writeWkt(geometries, path);
  }

  const char *const ShapelyIntersections =
      "import sys, time\n"
      "from shapely import wkt\n"
      "lines = open(sys.argv[1]).read().split('\\n')\n"
      "polygons = [wkt.loads(line) for line in lines if line]\n"
      "pairs = list(zip(polygons[0::2], polygons[1::2]))\n"
      "start = time.perf_counter()\n"
      "results = [a.intersection(b) for a, b in pairs]\n"
      "seconds = time.perf_counter() - start\n"
      "with open(sys.argv[2], 'w') as out:\n"
      "    out.write('\\n'.join(repr(r.area) for r in results))\n"
      "print(seconds)\n";

  //! Seconds shapely takes for all pairs, and its intersections' areas.
  double shapelyAreas(const QString &pairsFile, const QString &areasFile, std::vector<double> &areas) {
    QList<QByteArray> lines;
    const double seconds = Bench::runShapely(ShapelyIntersections, pairsFile, areasFile, lines);
    areas.clear();
    for (const QByteArray &line : lines) {
      areas.push_back(line.toDouble());
    }
    return seconds;
  }

  double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }

  double largestDifference(const std::vector<double> &a, const std::vector<double> &b) {
    if (a.size() != b.size()) {
      return INFINITY;
    }
    double largest = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      largest = std::max(largest, std::fabs(a[i] - b[i]));
    }
    return largest;
  }

  void IntersectBesideGeosAndShapely(benchmark::State &state) {
    try {
      const int count = setting("TAVI_BENCH_PAIRS", 10000);
      const int rounds = setting("TAVI_BENCH_ROUNDS", 3);
      const std::vector<PairOfFootprints> pairs = footprintPairs(count);
      QTemporaryDir folder;
      writePairs(pairs, folder.filePath("pairs.wkt"));
      const auto guarded = [](const Geometry *a, const Geometry *b) {
        return PolygonTools::Intersect(a, b);
      };
      const auto direct = [](const Geometry *a, const Geometry *b) {
        return geos::geom::HeuristicOverlay(a, b, 1);
      };
      for (auto _ : state) {
        std::vector<double> tavi, geos, shapely;
        std::vector<double> taviAreas, geosAreas, shapelyAreas_;
        for (int round = 0; round < rounds; ++round) {
          tavi.push_back(timedAreas(pairs, guarded, taviAreas));
          geos.push_back(timedAreas(pairs, direct, geosAreas));
          shapely.push_back(shapelyAreas(folder.filePath("pairs.wkt"), folder.filePath("areas.txt"),
                                         shapelyAreas_));
        }
        const double perPair = 1e6 / count;
        const double taviTime = median(tavi) * perPair;
        const double geosTime = median(geos) * perPair;
        const double shapelyTime = median(shapely) * perPair;
        state.counters["tavi_us_per_pair"] = taviTime;
        state.counters["geos_us_per_pair"] = geosTime;
        state.counters["shapely_us_per_pair"] = shapelyTime;
        state.counters["tavi_over_geos"] = taviTime / geosTime;
        state.counters["tavi_over_shapely"] = taviTime / shapelyTime;
        state.counters["area_diff_geos"] = largestDifference(taviAreas, geosAreas);
        state.counters["area_diff_shapely"] = largestDifference(taviAreas, shapelyAreas_);
        double mean = 0.0;
        for (double area : taviAreas) {
          mean += area / count;
        }
        state.counters["mean_area"] = mean;
        state.SetIterationTime(median(tavi));
        if (!(largestDifference(taviAreas, geosAreas) < 1e-9 &&
              largestDifference(taviAreas, shapelyAreas_) < 1e-9)) {
          state.SkipWithError("the intersections' areas differ by 1e-9 or more");
        }
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
  }

  /**
   * A footprint: a quadrilateral of about two degrees whose corners are
   * jittered, turning clockwise, its edges densified to 100 to 1,000
   * vertices in all.
   */
  std::unique_ptr<Polygon> densifiedFootprint(std::mt19937 &random, double x, double y) {
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    const int total = std::uniform_int_distribution<int>(100, 1000)(random);
    const Coordinate corners[4] = {{x + jitter(random), y + 2.2 + jitter(random)},
                                   {x + 2.2 + jitter(random), y + 2.2 + jitter(random)},
                                   {x + 2.2 + jitter(random), y + jitter(random)},
                                   {x + jitter(random), y + jitter(random)}};
    std::vector<Coordinate> ring = Bench::densifiedRing(corners, total);
    return PolygonTools::globalFactory().createPolygon(std::move(ring));
  }

  std::vector<PairOfFootprints> densifiedPairs(int count) {
    std::mt19937 random(20240612);
    std::uniform_real_distribution<double> longitude(10.0, 350.0);
    std::uniform_real_distribution<double> latitude(-60.0, 60.0);
    std::uniform_real_distribution<double> shift(-2.0, 2.0);
    std::vector<PairOfFootprints> pairs;
    while (int(pairs.size()) < count) {
      const double x = longitude(random);
      const double y = latitude(random);
      PairOfFootprints pair{densifiedFootprint(random, x, y),
                            densifiedFootprint(random, x + shift(random), y + shift(random))};
      if (pair.first->isValid() && pair.second->isValid() && pair.first->intersects(pair.second.get())) {
        pairs.push_back(std::move(pair));
      }
    }
    return pairs;
  }

  //! A polygon as GEOS's function interface holds it, read from its WKB.
  GEOSGeometry *cGeometry(GEOSContextHandle_t context, const Geometry &geometry) {
    std::ostringstream bytes;
    geos::io::WKBWriter().write(geometry, bytes);
    const std::string wkb = bytes.str();
    GEOSWKBReader *reader = GEOSWKBReader_create_r(context);
    GEOSGeometry *read = GEOSWKBReader_read_r(
        context, reader, reinterpret_cast<const unsigned char *>(wkb.data()), wkb.size());
    GEOSWKBReader_destroy_r(context, reader);
    return read;
  }

  void PairOverlaysBesideGeosC(benchmark::State &state) {
    try {
      const int count = setting("TAVI_BENCH_OVERLAY_PAIRS", 2000);
      const int rounds = setting("TAVI_BENCH_ROUNDS", 3);
      const std::vector<PairOfFootprints> pairs = densifiedPairs(count);
      GEOSContextHandle_t context = GEOS_init_r();
      std::vector<std::pair<GEOSGeometry *, GEOSGeometry *>> cPairs;
      int leftOut = 0;
      for (const PairOfFootprints &pair : pairs) {
        cPairs.emplace_back(cGeometry(context, *pair.first), cGeometry(context, *pair.second));
        const auto a = PolygonTools::MakeMultiPolygon(pair.first.get());
        const auto b = PolygonTools::MakeMultiPolygon(pair.second.get());
        leftOut += !SnapReach::canMove(*a, *b, 1e-10);
      }
      for (auto _ : state) {
        std::vector<double> tavi, peer;
        std::vector<double> taviAreas(2 * pairs.size()), peerAreas(2 * pairs.size());
        for (int round = 0; round < rounds; ++round) {
          auto start = Clock::now();
          for (std::size_t i = 0; i < pairs.size(); ++i) {
            const auto cut = PolygonTools::Intersect(pairs[i].first.get(), pairs[i].second.get());
            const auto joined = PolygonTools::Operate(pairs[i].first.get(), pairs[i].second.get(), 2);
            taviAreas[2 * i] = cut->getArea();
            taviAreas[2 * i + 1] = joined->getArea();
          }
          tavi.push_back(std::chrono::duration<double>(Clock::now() - start).count());
          start = Clock::now();
          for (std::size_t i = 0; i < cPairs.size(); ++i) {
            GEOSGeometry *cut = GEOSIntersection_r(context, cPairs[i].first, cPairs[i].second);
            GEOSGeometry *joined = GEOSUnion_r(context, cPairs[i].first, cPairs[i].second);
            GEOSArea_r(context, cut, &peerAreas[2 * i]);
            GEOSArea_r(context, joined, &peerAreas[2 * i + 1]);
            GEOSGeom_destroy_r(context, cut);
            GEOSGeom_destroy_r(context, joined);
          }
          peer.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        const double perPair = 1e6 / count;
        state.counters["tavi_us_per_pair"] = median(tavi) * perPair;
        state.counters["geos_c_us_per_pair"] = median(peer) * perPair;
        state.counters["tavi_over_geos_c"] = median(tavi) / median(peer);
        state.counters["area_diff"] = largestDifference(taviAreas, peerAreas);
        state.counters["snap_left_out"] = double(leftOut) / count;
        state.SetIterationTime(median(tavi));
        if (!(largestDifference(taviAreas, peerAreas) < 1e-9)) {
          state.SkipWithError("the overlays' areas differ by 1e-9 or more");
        }
      }
      for (auto &pair : cPairs) {
        GEOSGeom_destroy_r(context, pair.first);
        GEOSGeom_destroy_r(context, pair.second);
      }
      GEOS_finish_r(context);
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
  }

  //! A square of side 1 densified to the count, or the same count of vertices round a circle.
  std::unique_ptr<geos::geom::LineString> despikeRing(int count, bool square) {
    std::vector<Coordinate> ring;
    if (square) {
      const Coordinate corners[4] = {{0.0, 1.0}, {1.0, 1.0}, {1.0, 0.0}, {0.0, 0.0}};
      ring = Bench::densifiedRing(corners, count);
    }
    else {
      for (int k = 0; k < count; ++k) {
        const double angle = -2.0 * M_PI * k / count;
        ring.emplace_back(std::cos(angle), std::sin(angle));
      }
      ring.push_back(ring.front());
    }
    return PolygonTools::globalFactory().createLineString(std::move(ring));
  }

  void DespikeBesideItsSpikeTests(benchmark::State &state) {
    const int count = int(state.range(0));
    const int rounds = setting("TAVI_BENCH_ROUNDS", 3);
    for (auto _ : state) {
      for (const bool square : {true, false}) {
        const std::unique_ptr<geos::geom::LineString> ring = despikeRing(count, square);
        const geos::geom::CoordinateSequence &vertices = *ring->getCoordinatesRO();
        std::vector<double> tavi, tests;
        std::size_t kept = 0, spikes = 0;
        for (int round = 0; round < rounds; ++round) {
          auto start = Clock::now();
          kept = PolygonTools::Despike(ring.get())->getNumPoints();
          tavi.push_back(std::chrono::duration<double>(Clock::now() - start).count());
          start = Clock::now();
          spikes = 0;
          const std::size_t n = vertices.size() - 1;
          for (std::size_t k = 0; k < n; ++k) {
            spikes += PolygonTools::IsSpiked(vertices.getAt((k + n - 1) % n), vertices.getAt(k),
                                             vertices.getAt((k + 1) % n));
          }
          tests.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        const std::string kind = square ? "square_" : "circle_";
        state.counters[kind + "ns_per_vertex"] = median(tavi) * 1e9 / count;
        state.counters[kind + "tests_ns_per_vertex"] = median(tests) * 1e9 / count;
        state.counters[kind + "over_tests"] = median(tavi) / median(tests);
        state.counters[kind + "kept"] = double(kept);
        benchmark::DoNotOptimize(spikes);
        if (square) state.SetIterationTime(median(tavi));
      }
    }
  }

  void registerAll() {
    benchmark::RegisterBenchmark("IntersectBesideGeosAndShapely", IntersectBesideGeosAndShapely)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    benchmark::RegisterBenchmark("PairOverlaysBesideGeosC", PairOverlaysBesideGeosC)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    benchmark::RegisterBenchmark("DespikeBesideItsSpikeTests", DespikeBesideItsSpikeTests)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)
        ->Arg(1000)->Arg(10000)->Arg(100000);
  }
}

int main(int argc, char **argv) {
  return Tavi::Bench::runBenchmarks(argc, argv, registerAll);
}
