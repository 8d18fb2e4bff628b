// Intercept speed of the plate-model and elevation-model shapes.
//
// 1. dskx02_c on a cube of 12 plates and spheres of 10^4 and 10^6 plates,
//    rays from random points at three radii aimed at random points inside
//    the body, beside a check of every plate held in memory (what the cost
//    would be without the plate tree). The tree is built by the first
//    intercept of a segment, outside the clock; an intercept on 10^6 plates
//    must stay within 20 times the cost on 12.
// 2. DemShape::intersectSurface on equirectangular elevation cubes of 4 and
//    64 pixels per degree over the same 10 x 10 degrees of Mars, oblique rays
//    onto random points of the region, with the DEM reads (2 x 2 portal
//    reads) per intersection, beside the ellipsoid's intersection of the same
//    rays.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "../BenchmarkMain.h"
#include "DemObservation.h"
#include "DemShape.h"
#include "DskWriter.h"
#include "ElevationCube.h"
#include "EllipsoidShape.h"
#include "NaifDsk.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const int RayCount = 4096;

  struct Ray {
    double vertex[3];
    double direction[3];
  };

  //! Rays from points at 3 r towards points within r / 2 of the centre.
  std::vector<Ray> raysAt(double r) {
    std::mt19937 random(7);
    std::normal_distribution<double> normal;
    std::vector<Ray> rays(RayCount);
    for (Ray &ray : rays) {
      double from[3], to[3], length = 0;
      for (int a = 0; a < 3; ++a) {
        from[a] = normal(random);
        to[a] = normal(random);
        length += from[a] * from[a];
      }
      for (int a = 0; a < 3; ++a) {
        ray.vertex[a] = 3 * r * from[a] / std::sqrt(length);
        ray.direction[a] = r / 6 * to[a] - ray.vertex[a];
      }
    }
    return rays;
  }

  //! One plate model written, opened and its tree built.
  struct PlateModel {
    PlateSolid solid;
    SpiceInt handle = 0;
    SpiceDLADescr segment;
    std::vector<Ray> rays;
  };

  QTemporaryDir &folder() {
    static QTemporaryDir dir(QDir::tempPath() + "/tavi-bench-shape-XXXXXX");
    return dir;
  }

  PlateModel *openModel(const char *name, const PlateSolid &solid) {
    PlateModel *model = new PlateModel{solid, 0, SpiceDLADescr(), raysAt(1.0)};
    const std::string path = DskWriter().segment(solid).write(folder().filePath(name).toStdString());
    dasopr_c(path.c_str(), &model->handle);
    SpiceBoolean found = SPICEFALSE;
    dlabfs_c(model->handle, &model->segment, &found);
    SpiceInt plate = 0;
    double point[3];
    dskx02_c(model->handle, &model->segment, model->rays[0].vertex, model->rays[0].direction, &plate, point, &found);
    return model;
  }

  void intercepts(benchmark::State &state, PlateModel *model) {
    size_t next = 0;
    int64_t hits = 0;
    for (auto _ : state) {
      const Ray &ray = model->rays[next++ % model->rays.size()];
      SpiceInt plate = 0;
      double point[3];
      SpiceBoolean found = SPICEFALSE;
      dskx02_c(model->handle, &model->segment, ray.vertex, ray.direction, &plate, point, &found);
      hits += found;
      benchmark::DoNotOptimize(point);
    }
    state.counters["rays/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["hit share"] = double(hits) / double(state.iterations());
  }

  //! The nearest plate by checking every one (Moller-Trumbore), the cost without an index.
  void everyPlate(benchmark::State &state, PlateModel *model) {
    const PlateSolid &solid = model->solid;
    size_t next = 0;
    for (auto _ : state) {
      const Ray &ray = model->rays[next++ % model->rays.size()];
      double best = 1e300;
      for (size_t p = 0; p < solid.plates.size(); p += 3) {
        const double *v0 = &solid.vertices[size_t(solid.plates[p] - 1) * 3];
        const double *v1 = &solid.vertices[size_t(solid.plates[p + 1] - 1) * 3];
        const double *v2 = &solid.vertices[size_t(solid.plates[p + 2] - 1) * 3];
        double e1[3], e2[3], s[3];
        for (int a = 0; a < 3; ++a) {
          e1[a] = v1[a] - v0[a];
          e2[a] = v2[a] - v0[a];
          s[a] = ray.vertex[a] - v0[a];
        }
        const double *d = ray.direction;
        const double pv[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
        const double det = e1[0] * pv[0] + e1[1] * pv[1] + e1[2] * pv[2];
        const double u = (s[0] * pv[0] + s[1] * pv[1] + s[2] * pv[2]) / det;
        const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
        const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
        const double t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
        if (u >= 0 && v >= 0 && u + v <= 1 && t >= 0 && t < best) {
          best = t;
        }
      }
      benchmark::DoNotOptimize(best);
    }
    state.counters["rays/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  }

  //! A DemShape that counts its radius lookups, each one 2 x 2 portal read of the DEM.
  class CountingDemShape : public DemShape {
    public:
      CountingDemShape(Target *target, Pvl &label) : DemShape(target, label) {}

      Distance localRadius(const Latitude &lat, const Longitude &lon) override {
        ++reads;
        return DemShape::localRadius(lat, lon);
      }

      int64_t reads = 0;
  };

  struct DemCase {
    std::unique_ptr<DemObservation> observation;
    std::unique_ptr<CountingDemShape> shape;
    std::vector<std::vector<double>> observers, looks;
  };

  //! Hills of 2 km over 10 x 10 degrees of Mars, and oblique rays onto the region.
  DemCase *openDem(double scale) {
    const QString name = QString("dem%1").arg(scale);
    const QString dir = folder().filePath(name);
    QDir().mkpath(dir);
    auto hills = [](double latitude, double longitude) {
      return 3396190.0 + 1000.0 * std::sin(latitude * 0.7) * std::cos(longitude * 0.9) + 1000.0;
    };
    const QString dem = ElevationCube("Equirectangular", scale)
                            .range(-5.0, 5.0, 20.0, 30.0)
                            .statistics(3396.19, 3398.19)
                            .write(dir + "/dem.cub", hills);
    DemCase *c = new DemCase;
    c->observation.reset(new DemObservation(dir, dem));
    c->shape.reset(new CountingDemShape(c->observation->target(), c->observation->label()));
    std::mt19937 random(11);
    std::uniform_real_distribution<double> latitude(-4.0, 4.0), longitude(21.0, 29.0);
    for (int i = 0; i < RayCount; ++i) {
      const double lat = latitude(random) * M_PI / 180, lon = longitude(random) * M_PI / 180;
      const double ground[3] = {3396.0 * std::cos(lat) * std::cos(lon), 3396.0 * std::cos(lat) * std::sin(lon),
                                3396.0 * std::sin(lat)};
      const std::vector<double> observer = {ground[0] * 1.3 + 300, ground[1] * 1.3 - 200, ground[2] * 1.3 + 150};
      c->observers.push_back(observer);
      c->looks.push_back({ground[0] - observer[0], ground[1] - observer[1], ground[2] - observer[2]});
    }
    return c;
  }

  void demIntersections(benchmark::State &state, DemCase *c, ShapeModel *shape) {
    size_t next = 0;
    int64_t hits = 0;
    const int64_t readsBefore = c->shape->reads;
    for (auto _ : state) {
      const size_t i = next++ % c->observers.size();
      hits += shape->intersectSurface(c->observers[i], c->looks[i]);
    }
    state.counters["intersections/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["hit share"] = double(hits) / double(state.iterations());
    state.counters["reads/intersection"] = double(c->shape->reads - readsBefore) / double(state.iterations());
  }

  void registerAll() {
    struct Solid {
      const char *name;
      PlateSolid solid;
    };
    const std::vector<Solid> solids = {{"12", PlateSolid::cube(0.6)},
                                       {"10^4", PlateSolid::sphere(1.0, 50, 101)},
                                       {"10^6", PlateSolid::sphere(1.0, 1000, 501)}};
    for (const Solid &solid : solids) {
      PlateModel *model = openModel((std::string(solid.name) + ".bds").c_str(), solid.solid);
      benchmark::RegisterBenchmark((std::string("dskx02_c/plates:") + solid.name).c_str(), intercepts, model);
      benchmark::RegisterBenchmark((std::string("EveryPlate/plates:") + solid.name).c_str(), everyPlate, model);
    }
    for (double scale : {4.0, 64.0}) {
      DemCase *c = openDem(scale);
      const std::string suffix = "/pixelsPerDegree:" + std::to_string(int(scale));
      benchmark::RegisterBenchmark(("DemShape" + suffix).c_str(), demIntersections, c, c->shape.get());
      EllipsoidShape *ellipsoid = new EllipsoidShape(c->observation->target());
      benchmark::RegisterBenchmark(("Ellipsoid" + suffix).c_str(), demIntersections, c, ellipsoid);
    }
  }
}

int main(int argc, char **argv) {
  return Tavi::Bench::runBenchmarksWithPlugins(argc, argv, registerAll, TAVI_PLUGIN_BUILD_DIR);
}
