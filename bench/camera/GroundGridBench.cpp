// Camera statistics of a 1024 x 1024 framing image at the default
// increments (every sample of every line) and a ground grid of the same
// image through its universal ground map, each with the number of
// image-to-ground and ground-to-image passes through the camera that it
// made, beside the framing camera's cost of one pass of each kind. A run's
// time over its number of passes, against the cost of one, tells how much of
// it is the camera and how much the work around it.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>

#include "../BenchmarkMain.h"
#include "Camera.h"
#include "CameraDetectorMap.h"
#include "CameraStatistics.h"
#include "Cube.h"
#include "FramerCube.h"
#include "GroundGrid.h"
#include "Latitude.h"
#include "Longitude.h"
#include "UniversalGroundMap.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  constexpr int Size = 1024;
  constexpr int GridLines = 10;

  const FramerFrame Frame{Size, Size, 1, 1, 1};

  /**
   * The framing camera's detector map with a count of the passes through
   * it: every image-to-ground pass of the camera enters its map chain here,
   * every ground-to-image pass leaves it here.
   */
  class CountingDetectorMap : public CameraDetectorMap {
    public:
      explicit CountingDetectorMap(const CameraDetectorMap &original) : CameraDetectorMap(nullptr) {
        SetDetectorSampleSumming(original.SampleScaleFactor());
        SetDetectorLineSumming(original.LineScaleFactor());
        SetStartingDetectorSample(original.StartingDetectorSample());
        SetStartingDetectorLine(original.StartingDetectorLine());
      }

      bool SetParent(double sample, double line) override {
        ++imageToGround;
        return CameraDetectorMap::SetParent(sample, line);
      }

      bool SetDetector(double sample, double line) override {
        ++groundToImage;
        return CameraDetectorMap::SetDetector(sample, line);
      }

      long long imageToGround = 0;
      long long groundToImage = 0;
  };

  //! Puts a counting detector map into the camera; the camera owns it.
  CountingDetectorMap &countPasses(Camera &camera) {
    auto *counting = new CountingDetectorMap(*camera.DetectorMap());
    camera.SetDetectorMap(counting);
    return *counting;
  }

  struct Scene {
    QTemporaryDir folder;
    Cube cube;

    void make() {
      FramerCube framer(folder.path());
      cube.open(framer.storedCube("image.cub", Frame), "r");
    }
  };

  Scene &scene() {
    static Scene theScene;
    return theScene;
  }

  void reportPasses(benchmark::State &state, const CountingDetectorMap &passes) {
    const double runs = double(state.iterations());
    state.counters["imageToGround"] = double(passes.imageToGround) / runs;
    state.counters["groundToImage"] = double(passes.groundToImage) / runs;
  }

  void ImageToGroundPerPass(benchmark::State &state) {
    Camera &camera = *scene().cube.camera();
    for (auto _ : state) {
      int hits = 0;
      for (int line = 1; line <= Size; line++) {
        for (int sample = 1; sample <= Size; sample++) {
          hits += camera.SetImage(sample, line);
        }
      }
      benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * Size * Size);
  }

  void GroundToImagePerPass(benchmark::State &state) {
    Camera &camera = *scene().cube.camera();
    std::vector<std::pair<double, double>> ground;
    for (int line = 1; line <= Size; line += 4) {
      for (int sample = 1; sample <= Size; sample += 4) {
        camera.SetImage(sample, line);
        ground.emplace_back(camera.UniversalLatitude(), camera.UniversalLongitude());
      }
    }
    for (auto _ : state) {
      int hits = 0;
      for (const auto &[latitude, longitude] : ground) {
        hits += camera.SetUniversalGround(latitude, longitude);
      }
      benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * (long long)ground.size());
  }

  void StatisticsOfTheImage(benchmark::State &state) {
    Camera &camera = *scene().cube.camera();
    CountingDetectorMap &passes = countPasses(camera);
    for (auto _ : state) {
      CameraStatistics statistics(&camera, 1, 1);
      benchmark::DoNotOptimize(statistics);
    }
    reportPasses(state, passes);
  }

  /**
   * Ten lines of latitude and ten of longitude over the image's ground range
   * at the default walking step; the grid is made anew each time, its ground
   * map once (the camera keeps its ground range and best resolution).
   */
  void GridOfTheImage(benchmark::State &state) {
    UniversalGroundMap groundMap(scene().cube);
    Latitude minLat, maxLat;
    Longitude minLon, maxLon;
    groundMap.GroundRange(nullptr, minLat, maxLat, minLon, maxLon);
    const Angle latInc = (maxLat - minLat) / GridLines;
    const Angle lonInc = (maxLon - minLon) / GridLines;
    CountingDetectorMap &passes = countPasses(*groundMap.camera());
    for (auto _ : state) {
      GroundGrid grid(&groundMap, false, Size, Size);
      grid.CreateGrid(minLat, minLon, latInc, lonInc, nullptr);
      benchmark::DoNotOptimize(grid.PixelOnGrid(Size / 2, Size / 2));
    }
    reportPasses(state, passes);
  }

  void registerAll() {
    scene().make();
    benchmark::RegisterBenchmark("ImageToGroundPerPass", ImageToGroundPerPass)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GroundToImagePerPass", GroundToImagePerPass)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("StatisticsOfTheImage", StatisticsOfTheImage)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GridOfTheImage", GridOfTheImage)->Unit(benchmark::kMillisecond);
  }
}

int main(int argc, char **argv) {
  return Bench::runBenchmarksWithPlugins(argc, argv, registerAll, TAVI_PLUGIN_BUILD_DIR);
}
