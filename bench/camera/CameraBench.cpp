// Image to ground over every pixel of a 1024 x 1024 framing image on Mars's
// ellipsoid, and ground to image for the same points, through the camera of
// the test satellite's plug-in on a stored-mode cube; beside them the
// closed-form look and ray-ellipsoid intersection of the same pixels, the
// least any camera must do. Each of the camera's passes, image to ground
// and ground to image, should cost at most six times that. The
// image-to-ground pass runs again split over 1 to 4 threads, each with a
// camera of its own, where it should scale at least 3.4-fold at four.
// PassesBesideClosedForm runs the closed form and the camera's passes in
// turns, so that a machine shared with other work slows each side alike,
// and prints the median of the turns' shares ("..._over_closed_form").

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "../BenchmarkMain.h"
#include "Camera.h"
#include "Cube.h"
#include "FramerCube.h"
#include "FramerGeometry.h"
#include "SurfacePoint.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  constexpr int Size = 1024;
  constexpr int MostThreads = 4;

  const FramerFrame Frame{Size, Size, 1, 1, 1};

  //! The stored image, a camera on it per thread, and its ground points.
  struct Scene {
    QTemporaryDir folder;
    std::vector<std::unique_ptr<Cube>> cubes;
    std::vector<double> latitudes;
    std::vector<double> longitudes;
    std::vector<double> radii;
    std::vector<SurfacePoint> points;
    double time = 0.0;

    void make() {
      FramerCube framer(folder.path());
      const QString path = framer.storedCube("image.cub", Frame);
      for (int i = 0; i < MostThreads; i++) {
        cubes.push_back(std::make_unique<Cube>());
        cubes.back()->open(path, "r");
        cubes.back()->camera();
      }
      Camera &camera = this->camera(0);
      time = camera.time().Et();
      for (int line = 1; line <= Size; line++) {
        for (int sample = 1; sample <= Size; sample++) {
          camera.SetImage(sample, line);
          latitudes.push_back(camera.UniversalLatitude());
          longitudes.push_back(camera.UniversalLongitude());
          radii.push_back(camera.LocalRadius().meters());
          points.push_back(camera.GetSurfacePoint());
        }
      }
    }

    Camera &camera(int i) { return *cubes[i]->camera(); }
  };

  Scene &scene() {
    static Scene theScene;
    return theScene;
  }

  void setPixels(benchmark::State &state, long long pixelsPerPass) {
    state.SetItemsProcessed(state.iterations() * pixelsPerPass);
    state.counters["pixels"] = double(pixelsPerPass);
  }

  //! The closed-form intersection of every pixel; the number of hits.
  int closedFormPass(const FramerGeometry &geometry) {
    const FramerGeometry::Vector radii = {3396.19, 3396.19, 3376.20};
    FramerGeometry::Vector point;
    int hits = 0;
    for (int line = 1; line <= Size; line++) {
      for (int sample = 1; sample <= Size; sample++) {
        hits += geometry.groundPoint(sample, line, radii, point);
      }
    }
    benchmark::DoNotOptimize(point);
    return hits;
  }

  void ClosedFormIntersection(benchmark::State &state) {
    const FramerGeometry geometry(Frame, scene().time);
    for (auto _ : state) {
      benchmark::DoNotOptimize(closedFormPass(geometry));
    }
    setPixels(state, Size * Size);
  }

  //! Image to ground over lines first to first + count - 1; the number of hits.
  int imageToGround(Camera &camera, int first, int count) {
    int hits = 0;
    for (int line = first; line < first + count; line++) {
      for (int sample = 1; sample <= Size; sample++) {
        hits += camera.SetImage(sample, line);
      }
    }
    return hits;
  }

  void ImageToGround(benchmark::State &state) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(imageToGround(scene().camera(0), 1, Size));
    }
    setPixels(state, Size * Size);
  }

  /**
   * The whole image split into equal bands of lines over the given number
   * of threads, each with its camera; the time is the wall clock's.
   */
  void ImageToGroundThreads(benchmark::State &state) {
    const int threads = int(state.range(0));
    const int lines = Size / threads;
    std::vector<int> hits(threads);
    for (auto _ : state) {
      std::vector<std::thread> workers;
      for (int i = 0; i < threads; i++) {
        workers.emplace_back(
            [&, i] { hits[i] = imageToGround(scene().camera(i), 1 + i * lines, lines); });
      }
      for (std::thread &worker : workers) {
        worker.join();
      }
      benchmark::DoNotOptimize(hits);
    }
    setPixels(state, Size * Size);
  }

  //! Ground to image from latitude, longitude and radius of every point; the number of hits.
  int groundToImage(Camera &camera) {
    const Scene &points = scene();
    int hits = 0;
    for (size_t i = 0; i < points.latitudes.size(); i++) {
      hits += camera.SetUniversalGround(points.latitudes[i], points.longitudes[i],
                                        points.radii[i]);
    }
    return hits;
  }

  void GroundToImage(benchmark::State &state) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(groundToImage(scene().camera(0)));
    }
    setPixels(state, (long long)scene().latitudes.size());
  }

  template <typename Pass> double secondsOf(Pass pass) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(pass());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }

  /**
   * One turn: the closed form, image to ground and ground to image, one
   * after another; each camera pass's share is its time over the closed
   * form's in the same turn.
   */
  void PassesBesideClosedForm(benchmark::State &state) {
    const FramerGeometry geometry(Frame, scene().time);
    Camera &camera = scene().camera(0);
    std::vector<double> imageShares, groundShares;
    for (auto _ : state) {
      const double closed = secondsOf([&] { return closedFormPass(geometry); });
      const double image = secondsOf([&] { return imageToGround(camera, 1, Size); });
      const double ground = secondsOf([&] { return groundToImage(camera); });
      imageShares.push_back(image / closed);
      groundShares.push_back(ground / closed);
      state.SetIterationTime(closed + image + ground);
    }
    state.counters["image_to_ground_over_closed_form"] = median(imageShares);
    state.counters["ground_to_image_over_closed_form"] = median(groundShares);
  }

  //! The same from the surface points themselves, without making them from latitude and longitude.
  void GroundPointToImage(benchmark::State &state) {
    Camera &camera = scene().camera(0);
    const std::vector<SurfacePoint> &points = scene().points;
    for (auto _ : state) {
      int hits = 0;
      for (const SurfacePoint &point : points) {
        hits += camera.SetGround(point);
      }
      benchmark::DoNotOptimize(hits);
    }
    setPixels(state, (long long)points.size());
  }

  void registerAll() {
    scene().make();
    benchmark::RegisterBenchmark("ClosedFormIntersection", ClosedFormIntersection)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ImageToGround", ImageToGround)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ImageToGroundThreads", ImageToGroundThreads)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->DenseRange(1, MostThreads);
    benchmark::RegisterBenchmark("GroundToImage", GroundToImage)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GroundPointToImage", GroundPointToImage)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PassesBesideClosedForm", PassesBesideClosedForm)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(11);
  }
}

int main(int argc, char **argv) {
  return Bench::runBenchmarksWithPlugins(argc, argv, registerAll, TAVI_PLUGIN_BUILD_DIR);
}
