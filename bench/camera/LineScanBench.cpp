// Ground to image on a 10,000-line line-scan image (SCANNER of the test
// mission, stored mode, 64 samples): microseconds per point and
// evaluations of the search functions per point, by the global search and
// by the search from an approximate line five lines off. Beside them, in
// the same run, the ground to image of the test satellite's framing camera,
// the baseline: a line-scan point should cost no more than twenty framing
// points, and the approximate line should keep the evaluations near a
// dozen.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "../BenchmarkMain.h"
#include "CameraObservationCube.h"
#include "Cube.h"
#include "FramerCube.h"
#include "LineScanCameraGroundMap.h"
#include "ScannerCamera.h"
#include "SurfacePoint.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  constexpr int Samples = 64;
  constexpr int Lines = 10000;
  constexpr int HintOffset = 5;

  //! A ground point of the line-scan image and the line it is seen on.
  struct ScannedPoint {
    SurfacePoint point;
    int line;
  };

  struct Scene {
    QTemporaryDir folder;
    std::unique_ptr<Cube> scannerCube;
    std::unique_ptr<ScannerCamera> scanner;
    std::vector<ScannedPoint> scanned;
    std::unique_ptr<Cube> framerCube;
    std::vector<SurfacePoint> framed;

    void make() {
      const CameraObservationCube observation(folder.path());
      const ScannerImage image{Samples, Lines, 16, 1000.0, 0.01, {}};
      const QString path = observation.storedCube(
          "scanner.cub", ScannerCamera::instrumentGroup(image), Samples, Lines,
          [](Cube &cube) { return std::make_unique<ScannerCamera>(cube); });
      scannerCube = std::make_unique<Cube>();
      scannerCube->open(path, "r");
      scanner = std::make_unique<ScannerCamera>(*scannerCube);
      for (int line = 5; line <= Lines; line += 50) {
        for (int sample = 2; sample <= Samples; sample += 4) {
          if (scanner->SetImage(sample, line)) {
            scanned.push_back({scanner->GetSurfacePoint(), line});
          }
        }
      }

      FramerCube framer(folder.path());
      framerCube = std::make_unique<Cube>();
      framerCube->open(framer.storedCube("framer.cub", FramerFrame{256, 256, 4, 1, 1}), "r");
      Camera &camera = *framerCube->camera();
      for (int line = 1; line <= 256; line += 8) {
        for (int sample = 1; sample <= 256; sample += 8) {
          if (camera.SetImage(sample, line)) {
            framed.push_back(camera.GetSurfacePoint());
          }
        }
      }
    }
  };

  Scene &scene() {
    static Scene theScene;
    return theScene;
  }

  LineScanCameraGroundMap &scannerGround() {
    return *static_cast<LineScanCameraGroundMap *>(scene().scanner->GroundMap());
  }

  void perPoint(benchmark::State &state, size_t points, long long evaluations, int hits) {
    state.SetItemsProcessed(state.iterations() * (long long)points);
    state.counters["time/point"] = benchmark::Counter(
        double(points), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["evaluations/point"] =
        double(evaluations) / double(state.iterations() * points);
    state.counters["found"] = double(hits) / double(points);
  }

  void LineScanGroundToImage(benchmark::State &state) {
    ScannerCamera &camera = *scene().scanner;
    long long evaluations = 0;
    int hits = 0;
    for (auto _ : state) {
      hits = 0;
      for (const ScannedPoint &p : scene().scanned) {
        hits += camera.SetGround(p.point);
        evaluations += scannerGround().Evaluations();
      }
    }
    perPoint(state, scene().scanned.size(), evaluations, hits);
  }

  void LineScanGroundToImageFromApproximateLine(benchmark::State &state) {
    ScannerCamera &camera = *scene().scanner;
    LineScanCameraGroundMap &ground = scannerGround();
    long long evaluations = 0;
    int hits = 0;
    for (auto _ : state) {
      hits = 0;
      for (const ScannedPoint &p : scene().scanned) {
        hits += ground.SetGround(p.point, p.line + HintOffset) && camera.RawFocalPlanetoImage();
        evaluations += ground.Evaluations();
      }
    }
    perPoint(state, scene().scanned.size(), evaluations, hits);
  }

  void FramingGroundToImage(benchmark::State &state) {
    Camera &camera = *scene().framerCube->camera();
    int hits = 0;
    for (auto _ : state) {
      hits = 0;
      for (const SurfacePoint &point : scene().framed) {
        hits += camera.SetGround(point);
      }
    }
    perPoint(state, scene().framed.size(), 0, hits);
  }

  void registerAll() {
    scene().make();
    benchmark::RegisterBenchmark("FramingGroundToImage", FramingGroundToImage);
    benchmark::RegisterBenchmark("LineScanGroundToImage", LineScanGroundToImage);
    benchmark::RegisterBenchmark("LineScanGroundToImageFromApproximateLine",
                                 LineScanGroundToImageFromApproximateLine);
  }
}

int main(int argc, char **argv) {
  return Bench::runBenchmarksWithPlugins(argc, argv, registerAll, TAVI_PLUGIN_BUILD_DIR);
}
