// Map projection speed beside PROJ, on one core.
//
//   tavi_bench_projection [benchmark flags]
//
// <projection>/WorldToGround sets 10^7 cube samples and lines through a map
// projection made for a cube (its pixel mapper, then the inverse formulas)
// and reads the universal latitude and longitude; <projection>/GroundToWorld
// sets 10^7 universal ground points (the forward formulas) and reads the
// sample and line. Each does the same conversions of the same points
// through PROJ (+proj=eqc and +proj=sinu on the same sphere, one proj_trans
// per point, the pixel mapping done by hand), in turns within the run, and
// prints "tavi_per_second", "proj_per_second" and "tavi_time_over_proj",
// which should not exceed 2.

#include <benchmark/benchmark.h>

#include <proj.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "../BenchmarkMain.h"
#include "IException.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "TProjection.h"

using namespace Tavi;

namespace {
  const long Conversions = 10000000;
  // A power of two, so that i & (Points - 1) wraps the index without a division: 65536 & 65535 is
  // 0. The 10^7 conversions go through the table about 153 times.
  const int Points = 1 << 16;
  const double Radius = 3396190.0;
  // The resolution and the corner values are repeated as text in cubeProjection(). Both places
  // must change together, or the pixel mapping done by hand for PROJ no longer matches the cube's.
  const double Resolution = 1000.0;
  const double UpperLeftX = -5000000.0;
  const double UpperLeftY = 5000000.0;
  const double Radians = M_PI / 180.0;

  struct Ground {
    double lat;
    double lon;
  };

  struct World {
    double sample;
    double line;
  };

  //! Points spread over 80 degrees of latitude and of longitude either side of the map's centre.
  std::vector<Ground> groundPoints() {
    std::vector<Ground> points(Points);
    // The fixed seed gives the same points on each call, so runs and projections can be compared.
    unsigned state = 12345u;
    auto next = [&state] {
      // A linear congruential step that relies on unsigned arithmetic wrapping around.
      state = state * 1664525u + 1013904223u;
      // The low bits of such a generator vary least, so the top 24 are kept; dividing by 2^24
      // gives a value from 0 up to but not including 1.
      return (state >> 8) / double(1 << 24);
    };
    for (Ground &point : points) {
      point.lat = -80.0 + 160.0 * next();
      // A draw of 0 gives 100 degrees and 0.5 gives 180, the centre longitude of both the cube's
      // map and the PROJ definitions.
      point.lon = 100.0 + 160.0 * next();
    }
    return points;
  }

  // Builds the projection from a label held in memory, so no cube file is needed. The radii,
  // centre and longitude direction have to describe the same map as the PROJ definitions in
  // registerAll().
  std::unique_ptr<TProjection> cubeProjection(const char *name) {
    PvlGroup mapping("Mapping");
    const char *keywords[][2] = {
        {"ProjectionName", name},        {"EquatorialRadius", "3396190.0"},
        {"PolarRadius", "3396190.0"},    {"LatitudeType", "Planetocentric"},
        {"LongitudeDirection", "PositiveEast"}, {"LongitudeDomain", "360"},
        {"CenterLongitude", "180.0"},    {"CenterLatitude", "0.0"},
        {"PixelResolution", "1000.0"},   {"UpperLeftCornerX", "-5000000.0"},
        {"UpperLeftCornerY", "5000000.0"}};
    for (const auto &keyword : keywords) {
      mapping += PvlKeyword(keyword[0], keyword[1]);
    }
    Pvl label;
    label.addGroup(mapping);
    std::unique_ptr<Projection> made = ProjectionFactory::CreateFromCube(label);
    // Ownership passes from the base pointer to the returned one; the callers need the TProjection
    // type for its latitude and longitude calls.
    return std::unique_ptr<TProjection>(dynamic_cast<TProjection *>(made.release()));
  }

  //! One PROJ projection, released with the object.
  class Peer {
    public:
      explicit Peer(const char *definition)
          : m_context(proj_context_create()), m_projection(proj_create(m_context, definition)) {
      }

      ~Peer() {
        // The projection was created in this context, so it goes first.
        proj_destroy(m_projection);
        proj_context_destroy(m_context);
      }

      PJ *get() const {
        return m_projection;
      }

    private:
      // Members are initialised in the order declared here, and proj_create() needs the context,
      // so m_context must stay above m_projection.
      PJ_CONTEXT *m_context;
      PJ *m_projection;
  };

  // Runs the pass once and returns wall-clock seconds; the steady clock cannot jump when the
  // system time is set.
  template <typename Pass>
  double secondsOf(Pass pass) {
    const auto start = std::chrono::steady_clock::now();
    pass();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // Turns the seconds of the two passes into the counters. With 0.5 s and 0.4 s the rates are 2.0
  // and 2.5 x 10^7 per second and the ratio is 1.25. The checksum is consumed here so that the
  // compiler cannot drop the conversions that feed it.
  void report(benchmark::State &state, double tavi, double proj, double checksum) {
    benchmark::DoNotOptimize(checksum);
    state.counters["tavi_per_second"] = Conversions / tavi;
    state.counters["proj_per_second"] = Conversions / proj;
    state.counters["tavi_time_over_proj"] = tavi / proj;
    state.SetIterationTime(tavi + proj);
  }

  // The table of samples and lines is made beforehand by projecting the ground points forward, so
  // both timed passes invert the same positions and the setup stays outside the clock.
  void WorldToGround(benchmark::State &state, const char *name, const char *definition) {
    try {
      std::unique_ptr<TProjection> projection = cubeProjection(name);
      const Peer peer(definition);
      std::vector<World> points;
      for (const Ground &ground : groundPoints()) {
        projection->SetUniversalGround(ground.lat, ground.lon);
        points.push_back({projection->WorldX(), projection->WorldY()});
      }
      for (auto _ : state) {
        double checksum = 0.0;
        const double tavi = secondsOf([&] {
          for (long i = 0; i < Conversions; i++) {
            const World &world = points[i & (Points - 1)];
            // A position the projection refuses adds nothing to the checksum, but its time still
            // counts.
            if (projection->SetWorld(world.sample, world.line)) {
              checksum += projection->UniversalLatitude() + projection->UniversalLongitude();
            }
          }
        });
        const double proj = secondsOf([&] {
          for (long i = 0; i < Conversions; i++) {
            const World &world = points[i & (Points - 1)];
            const double x = (world.sample - 0.5) * Resolution + UpperLeftX;
            const double y = UpperLeftY - (world.line - 0.5) * Resolution;
            const PJ_LP lp = proj_trans(peer.get(), PJ_INV, proj_coord(x, y, 0, 0)).lp;
            // PROJ returns radians, so the conversion to degrees is part of its timed work.
            checksum += lp.phi / Radians + lp.lam / Radians;
          }
        });
        report(state, tavi, proj, checksum);
      }
    }
    catch (IException &e) {
      // An error ends this benchmark with its message and lets the others run.
      state.SkipWithError(e.toString().toLatin1().constData());
    }
  }

  void GroundToWorld(benchmark::State &state, const char *name, const char *definition) {
    try {
      std::unique_ptr<TProjection> projection = cubeProjection(name);
      const Peer peer(definition);
      const std::vector<Ground> points = groundPoints();
      for (auto _ : state) {
        double checksum = 0.0;
        const double tavi = secondsOf([&] {
          for (long i = 0; i < Conversions; i++) {
            const Ground &ground = points[i & (Points - 1)];
            if (projection->SetUniversalGround(ground.lat, ground.lon)) {
              checksum += projection->WorldX() + projection->WorldY();
            }
          }
        });
        const double proj = secondsOf([&] {
          for (long i = 0; i < Conversions; i++) {
            const Ground &ground = points[i & (Points - 1)];
            // PROJ takes longitude before latitude, both in radians.
            const PJ_XY xy =
                proj_trans(peer.get(), PJ_FWD,
                           proj_coord(ground.lon * Radians, ground.lat * Radians, 0, 0))
                    .xy;
            checksum +=
                (xy.x - UpperLeftX) / Resolution + 0.5 + (UpperLeftY - xy.y) / Resolution + 0.5;
          }
        });
        report(state, tavi, proj, checksum);
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
  }

  void registerAll() {
    struct Pair {
      const char *name;
      const char *definition;
    };
    // The array ends with this function, but the benchmarks run later with the pointers inside it;
    // that works because they point to string literals.
    const Pair pairs[] = {
        {"Equirectangular", "+proj=eqc +R=3396190 +lat_ts=0 +lon_0=180"},
        {"Sinusoidal", "+proj=sinu +R=3396190 +lon_0=180"},
    };
    for (const Pair &pair : pairs) {
      // Manual time makes the library use the value set in report(), and one iteration is enough
      // because it already holds 10^7 conversions for each library.
      benchmark::RegisterBenchmark((std::string(pair.name) + "/WorldToGround").c_str(),
                                   WorldToGround, pair.name, pair.definition)
          ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
      benchmark::RegisterBenchmark((std::string(pair.name) + "/GroundToWorld").c_str(),
                                   GroundToWorld, pair.name, pair.definition)
          ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    }
  }
}

int main(int argc, char **argv) {
  return Tavi::Bench::runBenchmarksWithPlugins(argc, argv, registerAll, TAVI_PLUGIN_BUILD_DIR);
}
