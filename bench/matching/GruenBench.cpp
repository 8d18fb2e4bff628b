// Adaptive least-squares registrations beside the limit of one iteration.
//
//   tavi_bench_gruen [benchmark flags]
//
// TAVI_BENCH_REGISTRATIONS (default 2,000) pairs of a 15 x 15 pattern and a
// 31 x 31 search chip of smooth random texture are registered by Gruen: the
// pattern is the search chip resampled bilinearly through a random affine
// (translations up to 1.5 pixels, scales and shears up to 4 percent) with a
// random gain and shift, so every registration has a known answer; no
// subsearch chips are written.
//   gruen  Gruen::Register of each pair: the registrations per second, the
//          histogram of iterations, the time per iteration (the registration
//          time over the solutions computed) and the heap allocations per
//          iteration;
//   plain  one iteration's bare work in a plain loop over the same arrays:
//          the 15 x 15 window resampled bilinearly once through the affine,
//          then the 8 x 8 normal equations and the right-hand side
//          accumulated over its 13 x 13 interior; the limit an iteration
//          could reach.
// Each figure is the median of TAVI_BENCH_ROUNDS rounds (default 5);
// "iteration_over_plain" is how many times the plain loop's time an
// iteration of Gruen takes. The recovered translations must lie within
// 0.05 pixels of the known ones for every registration that succeeded.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <sstream>
#include <vector>

#include "../BenchmarkMain.h"
#include "AllocationCount.h"
#include "Affine.h"
#include "BenchFigures.h"
#include "Chip.h"
#include "Gruen.h"
#include "IException.h"
#include "Pvl.h"

using namespace Tavi;

namespace {
  using Clock = std::chrono::steady_clock;

  const int PatternSize = 15;
  const int SearchSize = 31;

  using Bench::median;
  using Bench::setting;

  struct Case {
    std::vector<double> search;   // SearchSize x SearchSize, line by line
    std::vector<double> pattern;  // PatternSize x PatternSize
    double m[2][3];
  };

  //! Bilinear resampling of the search array at a 1-based position, Null outside.
  double bilinear(const std::vector<double> &search, double sample, double line) {
    const int s0 = int(std::floor(sample));
    const int l0 = int(std::floor(line));
    if (s0 < 1 || l0 < 1 || s0 + 1 > SearchSize || l0 + 1 > SearchSize) return 0.0;
    const double fs = sample - s0;
    const double fl = line - l0;
    const double *row = &search[std::size_t(l0 - 1) * SearchSize + (s0 - 1)];
    const double top = row[0] + fs * (row[1] - row[0]);
    const double bottom = row[SearchSize] + fs * (row[SearchSize + 1] - row[SearchSize]);
    return top + fl * (bottom - top);
  }

  std::vector<Case> makeCases(int count) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Case> cases(count);
    for (Case &c : cases) {
      const int bumps = 14;
      std::vector<double> bx(bumps), by(bumps), height(bumps), width(bumps);
      for (int b = 0; b < bumps; b++) {
        bx[b] = unit(random) * SearchSize;
        by[b] = unit(random) * SearchSize;
        height[b] = 40.0 + 60.0 * unit(random);
        width[b] = 2.0 + 2.5 * unit(random);
      }
      c.search.resize(SearchSize * SearchSize);
      for (int l = 1; l <= SearchSize; l++) {
        for (int s = 1; s <= SearchSize; s++) {
          double value = 100.0;
          for (int b = 0; b < bumps; b++) {
            const double dx = s - bx[b], dy = l - by[b];
            value += height[b] * std::exp(-(dx * dx + dy * dy) / (2 * width[b] * width[b]));
          }
          c.search[(l - 1) * SearchSize + (s - 1)] = value;
        }
      }
      auto between = [&](double limit) { return (2.0 * unit(random) - 1.0) * limit; };
      c.m[0][0] = 1.0 + between(0.04);
      c.m[0][1] = between(0.04);
      c.m[0][2] = between(1.5);
      c.m[1][0] = between(0.04);
      c.m[1][1] = 1.0 + between(0.04);
      c.m[1][2] = between(1.5);
      const double gain = between(0.1);
      const double shift = between(10.0);
      const int centre = SearchSize / 2 + 1;
      const int tack = PatternSize / 2 + 1;
      c.pattern.resize(PatternSize * PatternSize);
      for (int l = 1; l <= PatternSize; l++) {
        for (int s = 1; s <= PatternSize; s++) {
          const double x = s - tack, y = l - tack;
          const double u = c.m[0][0] * x + c.m[0][1] * y + c.m[0][2];
          const double v = c.m[1][0] * x + c.m[1][1] * y + c.m[1][2];
          c.pattern[(l - 1) * PatternSize + (s - 1)] =
              (1.0 + gain) * bilinear(c.search, centre + u, centre + v) + shift;
        }
      }
    }
    return cases;
  }

  std::unique_ptr<Gruen> matcher() {
    std::istringstream text(
        "Object = AutoRegistration\nGroup = Algorithm\nName = Gruen\nTolerance = 100\n"
        "MaximumIterations = 60\nAffineTranslationTolerance = 0.01\n"
        "AffineScaleTolerance = 0.01\nEnd_Group\nGroup = PatternChip\nSamples = 15\n"
        "Lines = 15\nEnd_Group\nGroup = SearchChip\nSamples = 31\nLines = 31\nEnd_Group\n"
        "End_Object\nEnd\n");
    Pvl pvl;
    text >> pvl;
    return std::make_unique<Gruen>(pvl);
  }

  /**
   * One iteration's bare work: the window resampled once through the
   * affine and the normal equations of its interior accumulated; returns a
   * sum of the equations so that nothing is optimised away.
   */
  double plainIteration(const Case &c, const double m[2][3], double window[],
                        double normal[8][8], double rhs[8]) {
    const int centre = SearchSize / 2 + 1;
    const int tack = PatternSize / 2 + 1;
    for (int l = 1; l <= PatternSize; l++) {
      for (int s = 1; s <= PatternSize; s++) {
        const double x = s - tack, y = l - tack;
        window[(l - 1) * PatternSize + (s - 1)] =
            bilinear(c.search, centre + m[0][0] * x + m[0][1] * y + m[0][2],
                     centre + m[1][0] * x + m[1][1] * y + m[1][2]);
      }
    }
    for (int r = 0; r < 8; r++) {
      rhs[r] = 0.0;
      for (int k = 0; k < 8; k++) normal[r][k] = 0.0;
    }
    for (int l = 2; l < PatternSize; l++) {
      for (int s = 2; s < PatternSize; s++) {
        const std::size_t at = std::size_t(l - 1) * PatternSize + (s - 1);
        const double sv = window[at];
        const double gx = window[at + 1] - window[at - 1];
        const double gy = window[at + PatternSize] - window[at - PatternSize];
        const double x = s - tack, y = l - tack;
        const double row[8] = {gx, gx * x, gx * y, gy, gy * x, gy * y, 1.0, sv};
        const double residual = c.pattern[at] - sv;
        for (int r = 0; r < 8; r++) {
          for (int k = 0; k < 8; k++) normal[r][k] += row[r] * row[k];
          rhs[r] += row[r] * residual;
        }
      }
    }
    double sum = 0.0;
    for (int r = 0; r < 8; r++) sum += normal[r][r] + rhs[r];
    return sum;
  }

  void GruenBesideThePlainIteration(benchmark::State &state) {
    try {
      const int count = setting("TAVI_BENCH_REGISTRATIONS", 2000);
      const int rounds = setting("TAVI_BENCH_ROUNDS", 5);
      const std::vector<Case> cases = makeCases(count);

      for (auto _ : state) {
        std::vector<double> gruenSeconds, plainSeconds;
        std::map<int, int> histogram;
        long long solutions = 0;
        long long allocated = 0;
        int successes = 0;
        int wrong = 0;
        double sink = 0.0;
        for (int round = 0; round < rounds; round++) {
          std::unique_ptr<Gruen> gruen = matcher();
          Chip &pattern = *gruen->PatternChip();
          Chip &search = *gruen->SearchChip();
          histogram.clear();
          successes = 0;
          wrong = 0;
          const long long before = Bench::allocations.load();
          auto start = Clock::now();
          for (int i = 0; i < count; i++) {
            const Case &c = cases[i];
            for (int l = 1; l <= PatternSize; l++) {
              for (int s = 1; s <= PatternSize; s++) {
                pattern.SetValue(s, l, c.pattern[(l - 1) * PatternSize + (s - 1)]);
              }
            }
            for (int l = 1; l <= SearchSize; l++) {
              for (int s = 1; s <= SearchSize; s++) {
                search.SetValue(s, l, c.search[(l - 1) * SearchSize + (s - 1)]);
              }
            }
            if (gruen->Register() == AutoReg::SuccessSubPixel) {
              successes++;
              const MatchPoint &match = gruen->getLastMatch();
              histogram[match.iterations]++;
              if (std::fabs(match.transform.matrix[0][2] - c.m[0][2]) > 0.05 ||
                  std::fabs(match.transform.matrix[1][2] - c.m[1][2]) > 0.05) {
                wrong++;
              }
            }
          }
          gruenSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
          allocated = Bench::allocations.load() - before;
          solutions = QString(gruen->StatsLog()["TotalIterations"][0]).toLongLong();

          // The plain loop does as many iterations as Gruen solved, each
          // case through its own known affine.
          std::vector<double> window(PatternSize * PatternSize);
          double normal[8][8], rhs[8];
          start = Clock::now();
          long long done = 0;
          while (done < solutions) {
            for (int i = 0; i < count && done < solutions; i++, done++) {
              sink += plainIteration(cases[i], cases[i].m, window.data(), normal, rhs);
            }
          }
          plainSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        benchmark::DoNotOptimize(sink);

        const double perIteration = median(gruenSeconds) / double(solutions);
        const double plainPerIteration = median(plainSeconds) / double(solutions);
        state.counters["registrations_per_second"] = count / median(gruenSeconds);
        state.counters["successes"] = successes;
        state.counters["translation_off"] = wrong;
        state.counters["iterations_per_registration"] = double(solutions) / count;
        state.counters["iteration_us"] = perIteration * 1e6;
        state.counters["plain_iteration_us"] = plainPerIteration * 1e6;
        state.counters["iteration_over_plain"] = perIteration / plainPerIteration;
        state.counters["allocations_per_iteration"] = double(allocated) / double(solutions);
        for (const auto &entry : histogram) {
          state.counters["iterations_" + std::to_string(entry.first)] = entry.second;
        }
        state.SetIterationTime(median(gruenSeconds));
        if (wrong > 0) state.SkipWithError("a registration missed its known translation");
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
  }

  void registerAll() {
    benchmark::RegisterBenchmark("GruenBesideThePlainIteration", GruenBesideThePlainIteration)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
  }
}

int main(int argc, char **argv) {
  return Tavi::Bench::runBenchmarks(argc, argv, registerAll);
}
