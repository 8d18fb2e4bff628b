// Photometry speed, on one core.
//
//   tavi_bench_photometry [benchmark flags]
//
// Compute/MinnaertEcho runs Photometry::Compute over 10^6 angle triples
// with the Minnaert model (K = 0.7) and the Echo normalization model, both
// from the plug-in library, and the same closed-form functions written out
// and called directly on the same triples, in turns within the run (the
// best of five turns each). It prints "photometry_ns_per_pixel", "direct_ns_per_pixel" and
// "photometry_over_direct", which should not exceed 2.
//
// Tables/Generic builds the Ah table and the Hahg tables of the generic
// surface model (integrated over the sky, as no closed form is known for
// it) and prints each table's build time in milliseconds, the surface
// evaluations the Ah table needed, and the time those evaluations take on
// their own ("ah_evaluations_ms", the floor of the Ah table's time). The
// Hahg integrands use the surface model not at all. "cached_ns_per_call"
// is the time of an atmospheric correction (the SingleScatter model) once
// its tables are built, "first_call_ms" that of the call that builds them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../BenchmarkMain.h"
#include "AtmosModel.h"
#include "AtmosModelFactory.h"
#include "IException.h"
#include "PhotoModel.h"
#include "PhotoModelFactory.h"
#include "Photometry.h"
#include "Pvl.h"

using namespace Tavi;

namespace {
  const long Pixels = 1000000;
  const double Radians = 0.017453292519943295;

  struct Triple {
    double phase;
    double incidence;
    double emission;
  };

  //! Angles of lit and seen ground, spread over the ranges an image holds.
  std::vector<Triple> triples() {
    std::vector<Triple> result(Pixels);
    unsigned state = 2463534242u;
    auto next = [&state] {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      return (state >> 8) / double(1 << 24);
    };
    for (Triple &t : result) {
      t.incidence = 85.0 * next();
      t.emission = 85.0 * next();
      t.phase = std::fabs(t.incidence - t.emission) + 5.0 * next();
    }
    return result;
  }

  Pvl definition(const char *text) {
    Pvl pvl;
    std::istringstream stream(text);
    stream >> pvl;
    return pvl;
  }

  template <typename Pass>
  double secondsOf(Pass pass) {
    const auto start = std::chrono::steady_clock::now();
    pass();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  void ComputeMinnaertEcho(benchmark::State &state) {
    try {
      Pvl pvl = definition(
          "Object = PhotometricModel\n  Group = Algorithm\n    Name = Minnaert\n    K = 0.7\n"
          "  End_Group\nEnd_Object\n"
          "Object = NormalizationModel\n  Group = Algorithm\n    Name = Echo\n  End_Group\n"
          "End_Object\nEnd\n");
      Photometry photometry(pvl);
      const std::vector<Triple> angles = triples();
      const double k = 0.7;
      for (auto _ : state) {
        // The best of several turns each, so that a turn slowed by other
        // work on the machine does not decide the figure.
        double tavi = 1e30, plain = 1e30;
        for (int turn = 0; turn < 5; turn++) {
          double checksum = 0.0, direct = 0.0;
          tavi = std::min(tavi, secondsOf([&] {
            for (const Triple &t : angles) {
              double albedo, mult, base;
              photometry.Compute(t.phase, t.incidence, t.emission, 0.5, albedo, mult, base);
              checksum += albedo + mult + base;
            }
          }));
          plain = std::min(plain, secondsOf([&] {
            for (const Triple &t : angles) {
              const double mu0 = std::cos(t.incidence * Radians);
              const double mu = std::cos(t.emission * Radians);
              const double albedo = (t.incidence < 90.0 && t.emission < 90.0)
                                        ? std::pow(mu0, k) * std::pow(mu, k - 1.0)
                                        : 0.0;
              const double mult = t.phase * 1.0e4 + t.incidence * 1.0e2 + t.emission;
              direct += albedo + mult + 0.5;
            }
          }));
          if (checksum != direct) {
            state.SkipWithError("the two passes disagree");
            return;
          }
          benchmark::DoNotOptimize(checksum);
        }
        state.counters["photometry_ns_per_pixel"] = tavi * 1e9 / Pixels;
        state.counters["direct_ns_per_pixel"] = plain * 1e9 / Pixels;
        state.counters["photometry_over_direct"] = tavi / plain;
        state.SetIterationTime(tavi + plain);
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
  }

  //! The generic model under its own name, counting the evaluations the tables ask of it.
  class CountedModel : public PhotoModel {
    public:
      CountedModel(Pvl &pvl, PhotoModel &model) : PhotoModel(pvl), m_model(model) {
      }
      double SurfaceFunction(double phase, double incidence, double emission) override {
        evaluations++;
        return m_model.CalcSurfAlbedo(phase, incidence, emission);
      }
      long evaluations = 0;

    private:
      PhotoModel &m_model;
  };

  void TablesGeneric(benchmark::State &state) {
    try {
      Pvl pvl = definition(
          "Object = PhotometricModel\n  Group = Algorithm\n    Name = Generic\n    B = 0.4\n"
          "  End_Group\nEnd_Object\n"
          "Object = AtmosphericModel\n  Group = Algorithm\n    Name = SingleScatter\n"
          "    Tau = 0.3\n  End_Group\nEnd_Object\nEnd\n");
      std::unique_ptr<PhotoModel> generic(PhotoModelFactory::Create(pvl));
      for (auto _ : state) {
        CountedModel counted(pvl, *generic);
        std::unique_ptr<AtmosModel> atmos(AtmosModelFactory::Create(pvl, counted));
        const double ah = secondsOf([&] { atmos->GenerateAhTable(); });
        const long ahEvaluations = counted.evaluations;
        const double hahg = secondsOf([&] { atmos->GenerateHahgTables(); });
        const long hahgEvaluations = counted.evaluations - ahEvaluations;

        // The Ah table's evaluations on their own, at spread angles.
        const std::vector<Triple> angles = triples();
        double sum = 0.0;
        const double alone = secondsOf([&] {
          for (long i = 0; i < ahEvaluations; i++) {
            const Triple &t = angles[i % Pixels];
            sum += generic->CalcSurfAlbedo(t.phase, t.incidence, t.emission);
          }
        });
        benchmark::DoNotOptimize(sum);

        std::unique_ptr<AtmosModel> fresh(AtmosModelFactory::Create(pvl, *generic));
        double out[5];
        const double first = secondsOf([&] {
          fresh->CalcAtmEffect(40, 30, 20, &out[0], &out[1], &out[2], &out[3], &out[4]);
        });
        const long calls = 100000;
        const double cached = secondsOf([&] {
          for (long i = 0; i < calls; i++) {
            fresh->CalcAtmEffect(40, 30 + (i & 31), 20, &out[0], &out[1], &out[2], &out[3],
                                 &out[4]);
            benchmark::DoNotOptimize(out[0]);
          }
        });

        state.counters["ah_ms"] = ah * 1e3;
        state.counters["ah_evaluations"] = ahEvaluations;
        state.counters["ah_evaluations_ms"] = alone * 1e3;
        state.counters["hahg_ms"] = hahg * 1e3;
        state.counters["hahg_evaluations"] = hahgEvaluations;
        state.counters["first_call_ms"] = first * 1e3;
        state.counters["cached_ns_per_call"] = cached * 1e9 / calls;
        state.SetIterationTime(ah + hahg);
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
  }

  void registerAll() {
    benchmark::RegisterBenchmark("Compute/MinnaertEcho", ComputeMinnaertEcho)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    benchmark::RegisterBenchmark("Tables/Generic", TablesGeneric)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
  }
}

int main(int argc, char **argv) {
  return Tavi::Bench::runBenchmarksWithPlugins(argc, argv, registerAll, TAVI_PLUGIN_BUILD_DIR);
}
