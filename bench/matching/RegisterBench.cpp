// Registrations beside OpenCV's template matching.
//
//   tavi_bench_register [benchmark flags]
//
// TAVI_BENCH_REGISTRATIONS (default 5,000) pairs of a 15 x 15 pattern and a
// 31 x 31 search chip of smooth random texture (the pattern a window of the
// search chip's scene with noise added) are registered two ways:
//   register  AutoReg::Register with the test suite's Pearson correlation
//             algorithm, sub-pixel accuracy off: every one of the 17 x 17
//             positions extracted, tested for valid data and correlated;
//   opencv    cv::matchTemplate with TM_CCOEFF_NORMED (the same correlation)
//             and cv::minMaxLoc on the same values as floats.
// Each figure is registrations per second, the median of TAVI_BENCH_ROUNDS
// rounds (default 5); "opencv_over_register" is how many times faster
// OpenCV is. The best positions must agree wherever OpenCV's maximum leads
// the next best position by more than 1e-4; "allocations_per_registration"
// counts the heap allocations of a registration (the copies of the chips,
// not of each position).

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <sstream>
#include <vector>

#include "../BenchmarkMain.h"
#include "AllocationCount.h"
#include "BenchFigures.h"
#include "AutoReg.h"
#include "Chip.h"
#include "IException.h"
#include "Pvl.h"
#include "TestAutoReg.h"

using namespace Tavi;

namespace {
  using Clock = std::chrono::steady_clock;

  const int PatternSize = 15;
  const int SearchSize = 31;
  const int Positions = SearchSize - PatternSize + 1;

  using Bench::median;
  using Bench::setting;

  struct Case {
    std::vector<float> search;   // SearchSize x SearchSize, line by line
    std::vector<float> pattern;  // PatternSize x PatternSize
  };

  //! A scene of random bumps, a search window of it and a noisy pattern from inside.
  std::vector<Case> makeCases(int count) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 2.0);
    std::vector<Case> cases(count);
    for (Case &c : cases) {
      const int bumps = 12;
      std::vector<double> bx(bumps), by(bumps), height(bumps), width(bumps);
      for (int b = 0; b < bumps; b++) {
        bx[b] = unit(random) * SearchSize;
        by[b] = unit(random) * SearchSize;
        height[b] = 40.0 + 60.0 * unit(random);
        width[b] = 1.5 + 2.5 * unit(random);
      }
      auto scene = [&](double x, double y) {
        double value = 100.0;
        for (int b = 0; b < bumps; b++) {
          const double dx = x - bx[b], dy = y - by[b];
          value += height[b] * std::exp(-(dx * dx + dy * dy) / (2 * width[b] * width[b]));
        }
        return value;
      };
      c.search.resize(SearchSize * SearchSize);
      for (int l = 0; l < SearchSize; l++) {
        for (int s = 0; s < SearchSize; s++) c.search[l * SearchSize + s] = float(scene(s, l));
      }
      const int x0 = int(unit(random) * Positions);
      const int y0 = int(unit(random) * Positions);
      c.pattern.resize(PatternSize * PatternSize);
      for (int l = 0; l < PatternSize; l++) {
        for (int s = 0; s < PatternSize; s++) {
          c.pattern[l * PatternSize + s] = float(scene(x0 + s, y0 + l) + noise(random));
        }
      }
    }
    return cases;
  }

  std::unique_ptr<AutoReg> correlation() {
    std::istringstream text(
        "Object = AutoRegistration\nGroup = Algorithm\nName = PearsonCorrelation\n"
        "Tolerance = -1\nSubpixelAccuracy = False\nEnd_Group\nGroup = PatternChip\n"
        "Samples = 15\nLines = 15\nEnd_Group\nGroup = SearchChip\nSamples = 31\nLines = 31\n"
        "End_Group\nEnd_Object\nEnd\n");
    Pvl pvl;
    text >> pvl;
    return std::make_unique<Testing::PearsonCorrelation>(pvl);
  }

  //! OpenCV's correlation of the pattern at every position, over the case's own arrays.
  void correlate(const Case &c, cv::Mat &result) {
    const cv::Mat search(SearchSize, SearchSize, CV_32F, const_cast<float *>(c.search.data()));
    const cv::Mat pattern(PatternSize, PatternSize, CV_32F,
                          const_cast<float *>(c.pattern.data()));
    cv::matchTemplate(search, pattern, result, cv::TM_CCOEFF_NORMED);
  }

  struct Best {
    int sample, line;
    bool unique;
  };

  void RegisterBesideOpenCV(benchmark::State &state) {
    try {
      const int count = setting("TAVI_BENCH_REGISTRATIONS", 5000);
      const int rounds = setting("TAVI_BENCH_ROUNDS", 5);
      const std::vector<Case> cases = makeCases(count);
      std::unique_ptr<AutoReg> reg = correlation();
      Chip &pattern = *reg->PatternChip();
      Chip &search = *reg->SearchChip();

      std::vector<Best> ours(count), theirs(count);
      cv::Mat result;
      long long allocated = 0;
      for (auto _ : state) {
        std::vector<double> ourSeconds, theirSeconds;
        for (int round = 0; round < rounds; round++) {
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
            reg->Register();
            ours[i] = {int(reg->ChipSample()), int(reg->ChipLine()), true};
          }
          ourSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
          allocated = Bench::allocations.load() - before;

          start = Clock::now();
          for (int i = 0; i < count; i++) {
            correlate(cases[i], result);
            double minimum, maximum;
            cv::Point minimumAt, maximumAt;
            cv::minMaxLoc(result, &minimum, &maximum, &minimumAt, &maximumAt);
            theirs[i] = {maximumAt.x + PatternSize / 2 + 1, maximumAt.y + PatternSize / 2 + 1,
                         true};
          }
          theirSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }

        // Unique: no other position within 1e-4 of OpenCV's maximum.
        int unique = 0, agreeing = 0;
        for (int i = 0; i < count; i++) {
          correlate(cases[i], result);
          const float maximum = result.at<float>(theirs[i].line - PatternSize / 2 - 1,
                                                 theirs[i].sample - PatternSize / 2 - 1);
          for (int y = 0; y < result.rows; y++) {
            for (int x = 0; x < result.cols; x++) {
              const bool best = x == theirs[i].sample - PatternSize / 2 - 1 &&
                                y == theirs[i].line - PatternSize / 2 - 1;
              if (!best && result.at<float>(y, x) > maximum - 1e-4) theirs[i].unique = false;
            }
          }
          if (!theirs[i].unique) continue;
          unique++;
          agreeing += ours[i].sample == theirs[i].sample && ours[i].line == theirs[i].line;
        }
        const double ourRate = count / median(ourSeconds);
        const double theirRate = count / median(theirSeconds);
        state.counters["register_per_second"] = ourRate;
        state.counters["opencv_per_second"] = theirRate;
        state.counters["opencv_over_register"] = theirRate / ourRate;
        state.counters["unique_maxima"] = unique;
        state.counters["agreeing"] = agreeing;
        state.counters["allocations_per_registration"] = double(allocated) / count;
        state.counters["positions_per_registration"] = Positions * Positions;
        state.SetIterationTime(median(ourSeconds));
        if (agreeing != unique) {
          state.SkipWithError("a best position differs from OpenCV's unique maximum");
        }
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
  }

  void registerAll() {
    benchmark::RegisterBenchmark("RegisterBesideOpenCV", RegisterBesideOpenCV)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
  }
}

int main(int argc, char **argv) {
  return Tavi::Bench::runBenchmarks(argc, argv, registerAll);
}
