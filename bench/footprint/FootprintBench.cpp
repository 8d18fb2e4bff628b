// The footprint of a 2,000 x 2,000 framing image beside the bare ground
// intersections it needs.
//
//   tavi_bench_image_footprint [benchmark flags]
//
// The test satellite's framing camera over Mars (a stored-mode cube of its
// plug-in). For increments 200, 20 and 2, ImagePolygon::Create walks the
// image through a ground map that counts what it is asked:
//   calls        the image positions and ground points asked;
//   budget       7 x perimeter / increment plus 50 per outline point (the
//                refinement's steps), what the walk should stay within;
//   limit_ms     that many bare Camera::SetImage calls at positions along the
//                image's edge, the least the same questions can cost;
//   over_limit   the footprint's time over the limit.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <vector>

#include <geos/geom/MultiPolygon.h>

#include "../BenchmarkMain.h"
#include "Camera.h"
#include "Cube.h"
#include "CubeFootprintGroundMap.h"
#include "FramerCube.h"
#include "ImagePolygon.h"
#include "UniversalGroundMap.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Clock = std::chrono::steady_clock;
  constexpr int Size = 2000;

  //! A geometry that counts what the walk asks of another.
  class CountingGround : public FootprintGroundMap {
    public:
      explicit CountingGround(FootprintGroundMap &inner) : m_inner(inner) {}

      QString ImageName() const override { return m_inner.ImageName(); }
      int ImageSamples() const override { return m_inner.ImageSamples(); }
      int ImageLines() const override { return m_inner.ImageLines(); }
      bool Projected() const override { return m_inner.Projected(); }
      bool HasPixel(double sample, double line) override { return m_inner.HasPixel(sample, line); }
      bool SetImage(double sample, double line) override {
        ++calls;
        return m_inner.SetImage(sample, line);
      }
      bool SetUniversalGround(double latitude, double longitude) override {
        ++calls;
        return m_inner.SetUniversalGround(latitude, longitude);
      }
      double Sample() const override { return m_inner.Sample(); }
      double Line() const override { return m_inner.Line(); }
      double UniversalLatitude() const override { return m_inner.UniversalLatitude(); }
      double UniversalLongitude() const override { return m_inner.UniversalLongitude(); }
      bool HasCamera() const override { return m_inner.HasCamera(); }
      double EmissionAngle() const override { return m_inner.EmissionAngle(); }
      double IncidenceAngle() const override { return m_inner.IncidenceAngle(); }
      void IgnoreElevationModel(bool ignore) override { m_inner.IgnoreElevationModel(ignore); }

      long long calls = 0;

    private:
      FootprintGroundMap &m_inner;
  };

  struct Scene {
    QTemporaryDir folder;
    Cube cube;

    Scene() {
      FramerCube framer(folder.path());
      cube.open(framer.storedCube("image.cub", FramerFrame{Size, Size, 1, 1, 1}), "r");
    }
  };

  Scene &scene() {
    static Scene theScene;
    return theScene;
  }

  //! Seconds for n bare SetImage calls walking round the image's edge.
  double bareCalls(Camera &camera, long long n) {
    const int perimeter = 4 * (Size - 1);
    long long found = 0;
    const auto start = Clock::now();
    for (long long i = 0; i < n; ++i) {
      const int k = int(i % perimeter);
      const int side = k / (Size - 1);
      const int along = k % (Size - 1) + 1;
      const double sample = side == 0 ? along : side == 1 ? Size : side == 2 ? Size + 1 - along : 1;
      const double line = side == 0 ? 1 : side == 1 ? along : side == 2 ? Size : Size + 1 - along;
      found += camera.SetImage(sample, line);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    benchmark::DoNotOptimize(found);
    return seconds;
  }

  void FootprintBesideBareIntersections(benchmark::State &state) {
    const int increment = int(state.range(0));
    Cube &cube = scene().cube;
    CubeFootprintGroundMap ground(cube, 1);
    {
      // The first walk pays for what the camera and GEOS set up on first use.
      ImagePolygon warmUp;
      warmUp.Create(ground, increment, increment);
    }
    for (auto _ : state) {
      CountingGround counting(ground);
      ImagePolygon footprint;
      const auto start = Clock::now();
      footprint.Create(counting, increment, increment);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      const double points = double(footprint.Polygons()->getNumPoints());
      const double budget = 7.0 * 4 * Size / increment + 50.0 * points;
      const double limit = bareCalls(*ground.groundMap().camera(), counting.calls);
      state.SetIterationTime(seconds);
      state.counters["calls"] = double(counting.calls);
      state.counters["budget"] = budget;
      state.counters["outline_points"] = points;
      state.counters["footprint_ms"] = seconds * 1e3;
      state.counters["limit_ms"] = limit * 1e3;
      state.counters["over_limit"] = seconds / limit;
      if (!footprint.Polygons()->isValid()) {
        state.SkipWithError("the footprint is not valid");
      }
    }
  }

  void registerAll() {
    benchmark::RegisterBenchmark("FootprintBesideBareIntersections", FootprintBesideBareIntersections)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Arg(200)
        ->Arg(20)
        ->Arg(2);
  }
}

int main(int argc, char **argv) {
  return Bench::runBenchmarksWithPlugins(argc, argv, registerAll, TAVI_PLUGIN_BUILD_DIR);
}
