// Polygon rasterising speed beside its limit and a peer, on the same machine.
//
//   tavi_bench_polygons [benchmark flags]
//
// Rasterize/<side>/<centre> folds one polygon, a 64-sided regular polygon
// whose circle touches the image boundary (0 to side) from within, into new 3-band Real average
// and count cubes of side x side pixels (10^2, 10^4 and 10^6 pixels) with
// ProcessPolygons, by pixel centres (1) or pixel squares (0); the cubes are
// made outside the clock and every iteration folds the polygon in again.
// Limit/<side>/<centre> runs only the bare prepared-GEOS tests over the same
// pixels: the polygon prepared, and a point or square made and tested per
// pixel of its envelope, as a direct user of GEOS writes it; no cube is
// touched. Both report output pixels per second (items_per_second), and
// RasterizeBesideLimit/<side>/<centre> takes the two in turns and prints the
// share "share_of_limit_rate" (the goal: at least 1/3). Its third argument 1
// moves the polygon half a pixel right and down, across the image's edges,
// so that it is clipped to the image first (the bare tests take the polygon
// unclipped).
//
// GdalRasterize/<side>/<centre> times gdal_rasterize (the peer) burning the
// same polygon, as GeoJSON, into a new 3-band Float32 GeoTIFF of the same
// size (-at for the squares), the whole process from start to end; the
// start-up of the program is part of its figure.
//
// The cubes go to TAVI_BENCH_DIR, default the system's temporary folder.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <geos/geom/Coordinate.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/Point.h>
#include <geos/geom/Polygon.h>
#include <geos/geom/prep/PreparedGeometry.h>
#include <geos/geom/prep/PreparedGeometryFactory.h>

#include "../BenchmarkMain.h"
#include "CubeAttributeOutput.h"
#include "IException.h"
#include "ProcessPolygons.h"
#include "Progress.h"

using namespace Tavi;
using geos::geom::Coordinate;

namespace {
  const int Corners = 64;

  //! The polygon's corners in (sample, line), first not repeated.
  void polygonOf(int side, std::vector<double> &samples, std::vector<double> &lines,
                 bool across = false) {
    samples.clear();
    lines.clear();
    // Across: moved half a pixel right and down, over the image's edges there.
    const double centre = side / 2.0 + (across ? 0.5 : 0.0);
    const double radius = side / 2.0;
    for (int i = 0; i < Corners; i++) {
      const double angle = 2.0 * M_PI * i / Corners;
      samples.push_back(centre + radius * std::cos(angle));
      lines.push_back(centre + radius * std::sin(angle));
    }
  }


  class Cubes {
    public:
      Cubes(int side, bool centre, bool across = false) : m_folder(Bench::benchFolder() + "/tavi-polygons-XXXXXX") {
        m_process.Progress()->DisableAutomaticDisplay();
        CubeAttributeOutput attribute;
        attribute.setPixelType(Real);
        m_process.SetStatCubes(m_folder.filePath("average.cub"), m_folder.filePath("count.cub"),
                               attribute, side, side, 3);
        m_process.SetIntersectAlgorithm(centre);
        polygonOf(side, m_samples, m_lines, across);
      }

      ~Cubes() {
        m_process.EndProcess();
      }

      void rasterize() {
        std::vector<double> values{1.0, 2.0, 3.0};
        m_process.Rasterize(m_samples, m_lines, values);
      }

    private:
      QTemporaryDir m_folder;
      ProcessPolygons m_process;
      std::vector<double> m_samples;
      std::vector<double> m_lines;
  };

  //! The bare tests: how many pixels of the envelope the polygon hits.
  int bareTests(int side, bool centre, bool across = false) {
    std::vector<double> samples;
    std::vector<double> lines;
    polygonOf(side, samples, lines, across);
    const geos::geom::GeometryFactory &factory = *geos::geom::GeometryFactory::getDefaultInstance();
    std::vector<Coordinate> ring;
    for (size_t i = 0; i < samples.size(); i++) {
      ring.emplace_back(samples[i], lines[i]);
    }
    ring.push_back(ring.front());
    std::unique_ptr<geos::geom::Polygon> polygon = factory.createPolygon(
        factory.createLinearRing(std::move(ring)),
        std::vector<std::unique_ptr<geos::geom::LinearRing>>());
    const auto prepared = geos::geom::prep::PreparedGeometryFactory::prepare(polygon.get());
    const geos::geom::Envelope &envelope = *polygon->getEnvelopeInternal();
    int hits = 0;
    for (double x = std::floor(envelope.getMinX()); x <= std::ceil(envelope.getMaxX()); x++) {
      for (double y = std::floor(envelope.getMinY()); y <= std::ceil(envelope.getMaxY()); y++) {
        if (centre) {
          std::unique_ptr<geos::geom::Point> point(factory.createPoint(Coordinate(x, y)));
          hits += prepared->contains(point.get());
        }
        else {
          std::vector<Coordinate> square{{x - 0.5, y - 0.5}, {x + 0.5, y - 0.5},
                                         {x + 0.5, y + 0.5}, {x - 0.5, y + 0.5},
                                         {x - 0.5, y - 0.5}};
          std::unique_ptr<geos::geom::Polygon> probe = factory.createPolygon(
              factory.createLinearRing(std::move(square)),
              std::vector<std::unique_ptr<geos::geom::LinearRing>>());
          hits += prepared->intersects(probe.get());
        }
      }
    }
    return hits;
  }

  double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  void Rasterize(benchmark::State &state) {
    const int side = int(state.range(0));
    Cubes cubes(side, state.range(1) != 0);
    for (auto _ : state) {
      cubes.rasterize();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
  }

  void Limit(benchmark::State &state) {
    const int side = int(state.range(0));
    for (auto _ : state) {
      benchmark::DoNotOptimize(bareTests(side, state.range(1) != 0));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
  }

  void RasterizeBesideLimit(benchmark::State &state) {
    const int side = int(state.range(0));
    const bool centre = state.range(1) != 0;
    const bool across = state.range(2) != 0;
    Cubes cubes(side, centre, across);
    double ours = 0.0;
    double limit = 0.0;
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      cubes.rasterize();
      const double rasterized = seconds(start);
      start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(bareTests(side, centre, across));
      limit += seconds(start);
      ours += rasterized;
      state.SetIterationTime(rasterized);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
    state.counters["share_of_limit_rate"] = limit / ours;
  }

  void GdalRasterize(benchmark::State &state) {
    const int side = int(state.range(0));
    const bool centre = state.range(1) != 0;
    const QString program = QStandardPaths::findExecutable("gdal_rasterize");
    if (program.isEmpty()) {
      state.SkipWithError("gdal_rasterize is not installed");
      return;
    }
    QTemporaryDir folder(Bench::benchFolder() + "/tavi-polygons-gdal-XXXXXX");
    std::vector<double> samples;
    std::vector<double> lines;
    polygonOf(side, samples, lines);
    // Map y runs up, lines down: y = -line, over the image's pixel area.
    QString ring;
    for (size_t i = 0; i <= samples.size(); i++) {
      const size_t k = i % samples.size();
      ring += QString("%1[%2,%3]").arg(i ? "," : "").arg(samples[k], 0, 'g', 17)
                  .arg(-lines[k], 0, 'g', 17);
    }
    QFile json(folder.filePath("polygon.geojson"));
    json.open(QIODevice::WriteOnly);
    json.write(("{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\","
                "\"properties\":{},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[" +
                ring + "]]}}]}").toUtf8());
    json.close();
    const QString edge = QString::number(side + 0.5, 'g', 17);
    QStringList arguments{"-q", "-burn", "1", "-burn", "2", "-burn", "3", "-ot", "Float32",
                          "-of", "GTiff", "-ts", QString::number(side), QString::number(side),
                          "-te", "0.5", "-" + edge, edge, "-0.5"};
    if (!centre) {
      arguments << "-at";
    }
    const QString output = folder.filePath("out.tif");
    for (auto _ : state) {
      QFile::remove(output);
      QProcess gdal;
      const auto start = std::chrono::steady_clock::now();
      gdal.start(program, QStringList(arguments) << json.fileName() << output);
      if (!gdal.waitForFinished(-1) || gdal.exitCode() != 0) {
        state.SkipWithError(gdal.readAllStandardError().constData());
        return;
      }
      state.SetIterationTime(seconds(start));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
  }

  void registerAll() {
    for (int side : {10, 100, 1000}) {
      for (int centre : {1, 0}) {
        benchmark::RegisterBenchmark("Rasterize", Rasterize)->Args({side, centre})
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("Limit", Limit)->Args({side, centre})
            ->Unit(benchmark::kMicrosecond);
        for (int across : {0, 1}) {
          benchmark::RegisterBenchmark("RasterizeBesideLimit", RasterizeBesideLimit)
              ->Args({side, centre, across})->Unit(benchmark::kMicrosecond)->UseManualTime();
        }
        benchmark::RegisterBenchmark("GdalRasterize", GdalRasterize)->Args({side, centre})
            ->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(5);
      }
    }
  }
}

int main(int argc, char **argv) {
  return Bench::runBenchmarks(argc, argv, registerAll);
}
