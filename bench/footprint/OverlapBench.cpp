// The overlap search beside shapely's partition of the same footprints.
//
//   tavi_bench_overlaps [benchmark flags]
//
// Synthetic footprints: jittered quadrilaterals of about 2.2 degrees on a
// grid of 1.5 degrees, so that each meets about eight neighbours, of two
// kinds (TAVI_BENCH_EDGES, default straight,curved):
//   straight  edges densified to 40 to 200 vertices in all, on straight
//             lines, so that despiking leaves the corners alone;
//   curved    edges bowed as a camera's footprints are and walked every few
//             pixels: 200 to 600 vertices in all, every one kept.
// TAVI_BENCH_FOOTPRINTS gives the counts of both (default 1000,3000,10000,
// 30000 straight and 1000,10000 curved). For each kind and count:
//   tavi      ImageOverlapSet::FindImageOverlaps on the footprints (the
//             copies, despiking and the pairwise search);
//   shapely   the same partition in its own Python process, timed there
//             (reading the footprints outside its clock): the union of all
//             boundaries, polygonize, and each face labelled by the
//             footprints that contain its representative point;
//   geos_c    the same partition through GEOS's C interface in this
//             process (the footprints read from their WKB outside its
//             clock): GEOSUnaryUnion_r of all boundaries, GEOSPolygonize_r,
//             and each face labelled through a GEOS STR tree of the
//             footprints and their prepared forms (the goals: Tavi within 2
//             times at 10^4 straight footprints, within 8 times on curved
//             ones).
// All three run on one thread, one after the other. The peers' clocks start
// once their footprints are read; Tavi's includes its copies of the
// footprints and their despiking, which the peers do not do (a few per cent
// of its time), and its search leaves every area as a multipolygon of its
// own, where the peers label faces.
// Both give, for every set of images, the area covered by exactly those
// images; "area_diff" is the largest difference (it must stay below 1e-9)
// and "tavi_over_shapely" the ratio of the times, each the best of three
// runs (one at 3,000 footprints and more), and "tavi_over_geos_c" the same
// beside the C partition. After the runs, the growth of Tavi's time from
// each count to the next is printed beside n log n's (the goal: no
// faster). The threaded search
// (written to a file as it goes) and the plain one are run again in child
// processes of their own, whose peak resident memory is printed beside
// each other ("peak_mib_threaded", "peak_mib_plain").
//
//   tavi_bench_overlaps --one-side tavi|geos_c COUNT [straight|curved]
//
// runs one side once on COUNT footprints (straight ones unless curved), for a profiler or an instruction
// counter, and prints its processor seconds; Tavi's run also prints a hash
// of its areas in order (serial numbers, every coordinate's bits, the area's
// bits) and of its failure records, which a change of the search that is
// meant to keep its output must keep.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>
#include <geos/io/WKBWriter.h>
#include <geos_c.h>

#include "../BenchmarkMain.h"
#include "../ProcessStatus.h"
#include "DensifiedRing.h"
#include "IException.h"
#include "ImageOverlap.h"
#include "ImageOverlapSet.h"
#include "PolygonTools.h"
#include "PvlGroup.h"
#include "ShapelyPeer.h"

using namespace Tavi;
using geos::geom::Coordinate;
using geos::geom::MultiPolygon;

namespace {
  using Clock = std::chrono::steady_clock;
  //! The images of an area, by footprint index, and the area they cover alone.
  using Coverage = std::map<std::vector<int>, double>;

  //! The two kinds of footprints searched: straight edges, and edges bowed as a camera's are.
  enum class Edges { Straight, Curved };

  const char *nameOf(Edges edges) {
    return edges == Edges::Curved ? "curved" : "straight";
  }

  /**
   * Footprints on a grid of 1.5 degrees, each a quadrilateral of about 2.2
   * degrees whose corners are jittered, turning clockwise as image
   * footprints do. Straight ones carry 40 to 200 vertices along their
   * edges, which despiking takes out as collinear (120,946 vertices become
   * 5,000 at 1,000 footprints). Curved ones are the outlines of a camera's
   * images of 800 to 2,400 pixels a side walked every 4 pixels: 200 to 600
   * vertices, each edge bowed by 1 to 4 % of its length outward or inward,
   * so that every vertex stays through despiking.
   */
  std::vector<std::unique_ptr<MultiPolygon>> footprints(int count, Edges edges) {
    std::mt19937 random(20240701u + unsigned(count));
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    std::uniform_int_distribution<int> vertices(40, 200);
    std::uniform_int_distribution<int> cameraVertices(200, 600);
    std::uniform_real_distribution<double> bow(0.01, 0.04);
    std::bernoulli_distribution outward(0.5);
    const int columns = int(std::ceil(std::sqrt(double(count))));
    const geos::geom::GeometryFactory &factory = PolygonTools::globalFactory();
    std::vector<std::unique_ptr<MultiPolygon>> made;
    for (int i = 0; i < count; ++i) {
      const double x = 20.0 + (i % columns) * 1.5;
      const double y = -60.0 + (i / columns) * 1.5;
      // Upper left, upper right, lower right, lower left: clockwise.
      const Coordinate corners[4] = {{x + jitter(random), y + 2.2 + jitter(random)},
                                     {x + 2.2 + jitter(random), y + 2.2 + jitter(random)},
                                     {x + 2.2 + jitter(random), y + jitter(random)},
                                     {x + jitter(random), y + jitter(random)}};
      std::vector<Coordinate> ring;
      if (edges == Edges::Straight) {
        ring = Bench::densifiedRing(corners, vertices(random));
      }
      else {
        double bows[4];
        for (double &edgeBow : bows) {
          edgeBow = outward(random) ? bow(random) : -bow(random);
        }
        ring = Bench::bowedRing(corners, cameraVertices(random), bows);
      }
      std::vector<std::unique_ptr<geos::geom::Polygon>> one;
      one.push_back(factory.createPolygon(factory.createLinearRing(std::move(ring))));
      made.push_back(factory.createMultiPolygon(std::move(one)));
    }
    return made;
  }

  //! The footprints' vertices as given and as despiking leaves them, which the search cuts.
  std::pair<std::size_t, std::size_t> vertexCounts(
      const std::vector<std::unique_ptr<MultiPolygon>> &polygons) {
    std::size_t given = 0, despiked = 0;
    for (const auto &polygon : polygons) {
      given += polygon->getNumPoints();
      despiked += PolygonTools::Despike(polygon.get())->getNumPoints();
    }
    return {given, despiked};
  }

  std::vector<QString> serialNumbers(int count) {
    std::vector<QString> names;
    for (int i = 0; i < count; ++i) {
      names.push_back(QString::number(i));
    }
    return names;
  }

  std::vector<MultiPolygon *> pointers(const std::vector<std::unique_ptr<MultiPolygon>> &owned) {
    std::vector<MultiPolygon *> given;
    for (const auto &polygon : owned) {
      given.push_back(polygon.get());
    }
    return given;
  }

  void writeFootprints(const std::vector<std::unique_ptr<MultiPolygon>> &polygons,
                       const QString &path) {
    std::vector<const geos::geom::Geometry *> geometries;
    for (const auto &polygon : polygons) {
      geometries.push_back(polygon.get());
    }
    Bench::writeWkt(geometries, path);
  }

  const char *const ShapelyPartition =
      "import sys, time\n"
      "from shapely import wkt\n"
      "from shapely.ops import unary_union, polygonize\n"
      "from shapely.strtree import STRtree\n"
      "lines = open(sys.argv[1]).read().split('\\n')\n"
      "polygons = [wkt.loads(line) for line in lines if line]\n"
      "start = time.perf_counter()\n"
      "edges = unary_union([p.boundary for p in polygons])\n"
      "faces = list(polygonize(edges))\n"
      "tree = STRtree(polygons)\n"
      "index = {id(p): i for i, p in enumerate(polygons)}\n"
      "labelled = []\n"
      "for face in faces:\n"
      "    point = face.representative_point()\n"
      "    cover = sorted(index[id(g)] for g in tree.query(point) if g.contains(point))\n"
      "    labelled.append((cover, face.area))\n"
      "seconds = time.perf_counter() - start\n"
      "with open(sys.argv[2], 'w') as out:\n"
      "    for cover, area in labelled:\n"
      "        if cover:\n"
      "            out.write(','.join(map(str, cover)) + ' ' + repr(area) + '\\n')\n"
      "print(seconds)\n";

  double shapelyCoverage(const QString &footprintsFile, const QString &facesFile, Coverage &coverage) {
    QList<QByteArray> lines;
    const double seconds = Bench::runShapely(ShapelyPartition, footprintsFile, facesFile, lines);
    coverage.clear();
    for (const QByteArray &line : lines) {
      if (line.isEmpty()) {
        continue;
      }
      const QList<QByteArray> parts = line.split(' ');
      std::vector<int> images;
      for (const QByteArray &image : parts[0].split(',')) {
        images.push_back(image.toInt());
      }
      coverage[images] += parts[1].toDouble();
    }
    return seconds;
  }

  //! The partition through GEOS's C interface: its seconds, and the coverage it finds.
  double geosCoverage(const std::vector<std::unique_ptr<MultiPolygon>> &polygons, Coverage &coverage) {
    GEOSContextHandle_t context = GEOS_init_r();
    GEOSWKBReader *reader = GEOSWKBReader_create_r(context);
    std::vector<GEOSGeometry *> footprints;
    for (const auto &polygon : polygons) {
      std::ostringstream bytes;
      geos::io::WKBWriter().write(*polygon, bytes);
      const std::string wkb = bytes.str();
      footprints.push_back(GEOSWKBReader_read_r(
          context, reader, reinterpret_cast<const unsigned char *>(wkb.data()), wkb.size()));
    }
    GEOSWKBReader_destroy_r(context, reader);

    const auto start = Clock::now();
    std::vector<GEOSGeometry *> boundaries;
    for (GEOSGeometry *footprint : footprints) {
      boundaries.push_back(GEOSBoundary_r(context, footprint));
    }
    GEOSGeometry *lines = GEOSGeom_createCollection_r(context, GEOS_GEOMETRYCOLLECTION,
                                                      boundaries.data(), unsigned(boundaries.size()));
    GEOSGeometry *noded = GEOSUnaryUnion_r(context, lines);
    const GEOSGeometry *nodedLines[] = {noded};
    GEOSGeometry *faces = GEOSPolygonize_r(context, nodedLines, 1);
    GEOSSTRtree *tree = GEOSSTRtree_create_r(context, 10);
    std::vector<const GEOSPreparedGeometry *> prepared;
    for (std::size_t i = 0; i < footprints.size(); ++i) {
      prepared.push_back(GEOSPrepare_r(context, footprints[i]));
      GEOSSTRtree_insert_r(context, tree, footprints[i], reinterpret_cast<void *>(i));
    }
    struct Query {
      GEOSContextHandle_t context;
      const GEOSGeometry *point;
      const std::vector<const GEOSPreparedGeometry *> *prepared;
      std::vector<int> cover;
    };
    std::vector<std::pair<std::vector<int>, double>> labelled;
    const int faceCount = GEOSGetNumGeometries_r(context, faces);
    for (int f = 0; f < faceCount; ++f) {
      const GEOSGeometry *face = GEOSGetGeometryN_r(context, faces, f);
      GEOSGeometry *point = GEOSPointOnSurface_r(context, face);
      Query query{context, point, &prepared, {}};
      GEOSSTRtree_query_r(context, tree, point,
                          [](void *item, void *data) {
                            Query &q = *static_cast<Query *>(data);
                            const std::size_t i = reinterpret_cast<std::size_t>(item);
                            if (GEOSPreparedContains_r(q.context, (*q.prepared)[i], q.point) == 1) {
                              q.cover.push_back(int(i));
                            }
                          },
                          &query);
      std::sort(query.cover.begin(), query.cover.end());
      double area = 0.0;
      GEOSArea_r(context, face, &area);
      labelled.emplace_back(std::move(query.cover), area);
      GEOSGeom_destroy_r(context, point);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    coverage.clear();
    for (const auto &entry : labelled) {
      if (!entry.first.empty()) coverage[entry.first] += entry.second;
    }
    GEOSSTRtree_destroy_r(context, tree);
    for (const GEOSPreparedGeometry *form : prepared) GEOSPreparedGeom_destroy_r(context, form);
    GEOSGeom_destroy_r(context, faces);
    GEOSGeom_destroy_r(context, noded);
    GEOSGeom_destroy_r(context, lines);
    for (GEOSGeometry *footprint : footprints) GEOSGeom_destroy_r(context, footprint);
    GEOS_finish_r(context);
    return seconds;
  }

  //! Tavi's least seconds by kind and footprint count, for the growth printed after the runs.
  std::map<Edges, std::map<int, double>> &taviSecondsByCount() {
    static std::map<Edges, std::map<int, double>> seconds;
    return seconds;
  }

  Coverage taviCoverage(ImageOverlapSet &set) {
    Coverage coverage;
    for (int i = 0; i < set.Size(); ++i) {
      const ImageOverlap &area = *set[i];
      std::vector<int> images;
      for (int k = 0; k < area.Size(); ++k) {
        images.push_back(area[k].toInt());
      }
      std::sort(images.begin(), images.end());
      coverage[images] += area.Polygon()->getArea();
    }
    return coverage;
  }

  double largestDifference(const Coverage &a, const Coverage &b) {
    double largest = 0.0;
    for (const auto &entry : a) {
      const auto other = b.find(entry.first);
      largest = std::max(largest, other == b.end() ? entry.second : std::fabs(entry.second - other->second));
    }
    for (const auto &entry : b) {
      if (a.find(entry.first) == a.end()) {
        largest = std::max(largest, entry.second);
      }
    }
    return largest;
  }

  QString imagesText(const std::vector<int> &images) {
    QStringList names;
    for (int image : images) {
      names << QString::number(image);
    }
    return names.join(",");
  }

  //! The image sets whose areas differ, on standard error.
  void reportDifferences(const Coverage &tavi, const Coverage &shapely) {
    int shown = 0;
    for (const auto &entry : tavi) {
      const auto other = shapely.find(entry.first);
      const double theirs = other == shapely.end() ? 0.0 : other->second;
      if (!(std::fabs(entry.second - theirs) < 1e-9) && shown++ < 20) {
        std::cerr << imagesText(entry.first).toStdString() << ": tavi " << entry.second
                  << " shapely " << theirs << std::endl;
      }
    }
    for (const auto &entry : shapely) {
      if (tavi.find(entry.first) == tavi.end() && shown++ < 20) {
        std::cerr << imagesText(entry.first).toStdString() << ": tavi 0 shapely " << entry.second
                  << std::endl;
      }
    }
  }

  //! Runs one search in this process and prints its peak resident memory in KiB.
  int memoryChild(const char *mode, int count, const char *output) {
    const std::vector<std::unique_ptr<MultiPolygon>> owned = footprints(count, Edges::Straight);
    ImageOverlapSet set(true);
    if (std::strcmp(mode, "threaded") == 0) {
      set.FindImageOverlaps(serialNumbers(count), pointers(owned), output);
    }
    else {
      set.FindImageOverlaps(serialNumbers(count), pointers(owned));
      set.WriteImageOverlaps(output);
    }
    // The kernel's high-water mark of this program, which starts anew at
    // exec; the resource usage's would count the parent's memory, which the
    // child shares until then.
    std::cout << "peak_kib " << std::max(0L, Tavi::Bench::processStatusKilobytes("VmHWM:"))
              << std::endl;
    return 0;
  }

  double childPeakMiB(const QString &self, const char *mode, int count, const QString &output) {
    QProcess child;
    child.start(self, {"--memory-child", mode, QString::number(count), output});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
      throw IException(IException::IoError,
                       "the memory run failed: " + QString::fromLocal8Bit(child.readAllStandardError()),
                       TAVI_FILEINFO);
    }
    const QByteArray out = child.readAllStandardOutput();
    const int at = out.indexOf("peak_kib ");
    return at < 0 ? NAN : out.mid(at + 9).trimmed().toDouble() / 1024.0;
  }

  //! FNV-1a over bytes, for the one-side run's fingerprint of the areas.
  class AreasHash {
    public:
      void add(const void *data, std::size_t size) {
        const unsigned char *bytes = static_cast<const unsigned char *>(data);
        for (std::size_t i = 0; i < size; ++i) {
          m_value = (m_value ^ bytes[i]) * 1099511628211ull;
        }
      }
      void add(double value) { add(&value, sizeof(value)); }
      void add(const QString &text) {
        const QByteArray bytes = text.toUtf8();
        add(bytes.constData(), std::size_t(bytes.size()));
        add(double(bytes.size()));
      }
      std::uint64_t value() const { return m_value; }

    private:
      std::uint64_t m_value = 1469598103934665603ull;
  };

  std::uint64_t hashOfAreas(ImageOverlapSet &set) {
    AreasHash hash;
    for (int i = 0; i < set.Size(); ++i) {
      const ImageOverlap &area = *set[i];
      hash.add(double(area.Size()));
      for (int k = 0; k < area.Size(); ++k) {
        hash.add(area[k]);
      }
      const MultiPolygon &polygon = *area.Polygon();
      hash.add(polygon.getArea());
      std::unique_ptr<geos::geom::CoordinateSequence> vertices = polygon.getCoordinates();
      hash.add(double(polygon.getNumGeometries()));
      hash.add(double(vertices->size()));
      for (std::size_t v = 0; v < vertices->size(); ++v) {
        hash.add(vertices->getAt(v).x);
        hash.add(vertices->getAt(v).y);
      }
    }
    for (PvlGroup &error : set.Errors()) {
      std::ostringstream text;
      text << error;
      hash.add(QString::fromStdString(text.str()));
    }
    return hash.value();
  }

  double processorSeconds() {
    return double(std::clock()) / CLOCKS_PER_SEC;
  }

  //! One side's run on its own, for a profiler: its processor seconds, and Tavi's areas' hash.
  int oneSide(const char *side, int count, Edges edges) {
    const std::vector<std::unique_ptr<MultiPolygon>> owned = footprints(count, edges);
    if (std::strcmp(side, "geos_c") == 0) {
      Coverage geos;
      const double before = processorSeconds();
      const double partition = geosCoverage(owned, geos);
      std::printf("geos_c %d %s footprints: %.3f processor s (reading included), partition %.3f s\n",
                  count, nameOf(edges), processorSeconds() - before, partition);
      return 0;
    }
    ImageOverlapSet set(true);
    set.UseEnvelopeTest(qgetenv("TAVI_BENCH_PLAIN").isEmpty());
    const double before = processorSeconds();
    set.FindImageOverlaps(serialNumbers(count), pointers(owned));
    const double seconds = processorSeconds() - before;
    const std::pair<std::size_t, std::size_t> vertices = vertexCounts(owned);
    std::printf("tavi %d %s footprints (%zu vertices, %zu despiked): %.3f processor s, %d areas, "
                "%zu errors, hash %016llx\n",
                count, nameOf(edges), vertices.first, vertices.second, seconds, set.Size(),
                set.Errors().size(), static_cast<unsigned long long>(hashOfAreas(set)));
    return 0;
  }

  QString selfPath;

  void OverlapsBesideShapely(benchmark::State &state) {
    const int count = int(state.range(0));
    const Edges edges = Edges(state.range(1));
    state.SetLabel(nameOf(edges));
    try {
      const std::vector<std::unique_ptr<MultiPolygon>> owned = footprints(count, edges);
      QTemporaryDir folder;
      writeFootprints(owned, folder.filePath("footprints.wkt"));
      if (!qgetenv("TAVI_BENCH_KEEP").isEmpty()) {
        writeFootprints(owned, QString::fromLocal8Bit(qgetenv("TAVI_BENCH_KEEP")));
      }
      // On a shared machine the best of a few runs of each side is the
      // figure least disturbed by the others' load.
      const int repeats = count >= 3000 ? 1 : 3;
      for (auto _ : state) {
        double taviSeconds = INFINITY;
        double shapelySeconds = INFINITY;
        double geosSeconds = INFINITY;
        Coverage tavi;
        Coverage shapely;
        Coverage geos;
        int areas = 0;
        std::size_t errors = 0;
        for (int run = 0; run < repeats; ++run) {
          ImageOverlapSet set(true);
          set.UseEnvelopeTest(qgetenv("TAVI_BENCH_PLAIN").isEmpty());
          const auto start = Clock::now();
          set.FindImageOverlaps(serialNumbers(count), pointers(owned));
          taviSeconds = std::min(taviSeconds, std::chrono::duration<double>(Clock::now() - start).count());
          tavi = taviCoverage(set);
          areas = set.Size();
          errors = set.Errors().size();
          shapelySeconds = std::min(shapelySeconds, shapelyCoverage(folder.filePath("footprints.wkt"),
                                                                    folder.filePath("faces.txt"), shapely));
          geosSeconds = std::min(geosSeconds, geosCoverage(owned, geos));
        }
        taviSecondsByCount()[edges][count] = taviSeconds;
        state.counters["geos_c_s"] = geosSeconds;
        state.counters["tavi_over_geos_c"] = taviSeconds / geosSeconds;
        state.counters["area_diff_geos_c"] = largestDifference(tavi, geos);
        state.SetIterationTime(taviSeconds);
        state.counters["areas"] = areas;
        const std::pair<std::size_t, std::size_t> vertices = vertexCounts(owned);
        state.counters["vertices"] = double(vertices.first);
        state.counters["vertices_despiked"] = double(vertices.second);
        state.counters["image_sets"] = double(tavi.size());
        state.counters["errors"] = double(errors);
        state.counters["tavi_s"] = taviSeconds;
        state.counters["shapely_s"] = shapelySeconds;
        state.counters["tavi_over_shapely"] = taviSeconds / shapelySeconds;
        const double difference = largestDifference(tavi, shapely);
        state.counters["area_diff"] = difference;
        if (!(difference < 1e-9)) {
          reportDifferences(tavi, shapely);
          state.SkipWithError("the areas of the image sets differ by 1e-9 or more");
        }
        if (count >= 3000 && edges == Edges::Straight) {
          state.counters["peak_mib_threaded"] =
              childPeakMiB(selfPath, "threaded", count, folder.filePath("threaded.lis"));
          state.counters["peak_mib_plain"] =
              childPeakMiB(selfPath, "plain", count, folder.filePath("plain.lis"));
        }
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
  }

  void registerAll() {
    benchmark::internal::Benchmark *overlaps =
        benchmark::RegisterBenchmark("OverlapsBesideShapely", OverlapsBesideShapely)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    QList<QByteArray> kinds = qgetenv("TAVI_BENCH_EDGES").split(',');
    if (qgetenv("TAVI_BENCH_EDGES").isEmpty()) {
      kinds = {"straight", "curved"};
    }
    for (const QByteArray &kind : kinds) {
      const Edges edges = kind == "curved" ? Edges::Curved : Edges::Straight;
      QList<QByteArray> counts = qgetenv("TAVI_BENCH_FOOTPRINTS").split(',');
      if (qgetenv("TAVI_BENCH_FOOTPRINTS").isEmpty()) {
        counts = edges == Edges::Curved ? QList<QByteArray>{"1000", "10000"}
                                        : QList<QByteArray>{"1000", "3000", "10000", "30000"};
      }
      for (const QByteArray &count : counts) {
        overlaps->Args({count.toInt(), int(edges)});
      }
    }
  }
}

int main(int argc, char **argv) {
  selfPath = QString::fromLocal8Bit(argv[0]);
  if (argc == 5 && std::strcmp(argv[1], "--memory-child") == 0) {
    QTemporaryDir root(QDir::tempPath() + "/tavi-bench-root-XXXXXX");
    Bench::useSourceTreeRoot(root);
    try {
      return memoryChild(argv[2], std::atoi(argv[3]), argv[4]);
    }
    catch (IException &e) {
      std::cerr << e.toString().toStdString() << std::endl;
      return 1;
    }
  }
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--one-side") == 0) {
    QTemporaryDir root(QDir::tempPath() + "/tavi-bench-root-XXXXXX");
    Bench::useSourceTreeRoot(root);
    try {
      const Edges edges =
          argc == 5 && std::strcmp(argv[4], "curved") == 0 ? Edges::Curved : Edges::Straight;
      return oneSide(argv[2], std::atoi(argv[3]), edges);
    }
    catch (IException &e) {
      std::cerr << e.toString().toStdString() << std::endl;
      return 1;
    }
  }
  const int status = Bench::runBenchmarks(argc, argv, registerAll);
  for (const auto &kind : taviSecondsByCount()) {
    const std::map<int, double> &seconds = kind.second;
    for (auto from = seconds.begin(); from != seconds.end() && std::next(from) != seconds.end(); ++from) {
      const auto to = std::next(from);
      const double n0 = from->first, n1 = to->first;
      std::printf("growth %d -> %d %s footprints: Tavi x%.2f, n log n x%.2f, n^2 x%.2f\n",
                  from->first, to->first, nameOf(kind.first), to->second / from->second,
                  n1 * std::log(n1) / (n0 * std::log(n0)), (n1 * n1) / (n0 * n0));
    }
  }
  return status;
}
