// Per-value cost of the statistics accumulator, the histogram and the
// stretch over 10^7 values, each printed beside a plain loop over the same
// array (sums and squares for the accumulators, a copy for the stretch).

#include <chrono>
#include <cstdio>
#include <vector>

#include "Histogram.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "Stretch.h"

using namespace Tavi;

namespace {
  // Compares the library's accumulators and stretch with plain loops over one shared array of
  // values. Every figure goes through nanosecondsPerValue, whose action must cover all valueCount
  // elements because the time is divided by that count. Results end in a volatile variable so that
  // the loops cannot be dropped.
  const unsigned int valueCount = 10000000;

  //! Pixel-like values over 0 .. 4095 with one special value in 64.
  std::vector<double> makeValues() {
    std::vector<double> values(valueCount);
    unsigned int state = 12345;
    for (unsigned int i = 0; i < valueCount; i++) {
      // The unsigned arithmetic wraps at 32 bits, and the fixed seed gives the same array on every
      // run. The top 12 bits form the value; multiples of 64, zero among them, become Null.
      state = state * 1664525u + 1013904223u;
      values[i] = (state >> 20) % 64 == 0 ? Null : double(state >> 20);
    }
    return values;
  }

  template <class Action>
  double nanosecondsPerValue(Action action) {
    action();
    auto start = std::chrono::steady_clock::now();
    action();
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / valueCount;
  }

  Stretch stretchWithPairs(int pairs) {
    Stretch stretch;
    for (int i = 0; i < pairs; i++) {
      // Pairs run from (0, 0) to (4095, 255) along a parabola: with 16 pairs, i = 5 gives 1365 and
      // 28.33. At least two pairs are needed, as the divisor is pairs - 1.
      stretch.AddPair(4095.0 * i / (pairs - 1), 255.0 * i * i / ((pairs - 1) * (pairs - 1)));
    }
    return stretch;
  }
}

int main() {
  const std::vector<double> values = makeValues();
  std::vector<double> output(valueCount);
  volatile double sink = 0.0;

  double plainSums = nanosecondsPerValue([&] {
    double sum = 0.0, squares = 0.0;
    for (double v : values) {
      // Special pixels lie below ValidMinimum, so this test leaves Null out of the sums.
      if (v >= ValidMinimum) {
        sum += v;
        squares += v * v;
      }
    }
    sink = sum + squares;
  });
  double statistics = nanosecondsPerValue([&] {
    // Created inside the action, so the timed run starts from an empty accumulator and not from
    // the warm-up's totals.
    Statistics s;
    s.AddData(values.data(), valueCount);
    sink = s.Sum();
  });
  double histogram = nanosecondsPerValue([&] {
    Histogram h(0.0, 4095.0, 4096);
    h.AddData(values.data(), valueCount);
    sink = h.Sum();
  });
  double plainCopy = nanosecondsPerValue([&] {
    for (unsigned int i = 0; i < valueCount; i++) output[i] = values[i];
    sink = output[valueCount / 2];
  });

  std::printf("baseline sum and squares loop  %6.2f ns/value\n", plainSums);
  std::printf("Statistics::AddData            %6.2f ns/value\n", statistics);
  std::printf("Histogram::AddData (4096 bins) %6.2f ns/value\n", histogram);
  std::printf("baseline copy loop             %6.2f ns/value\n", plainCopy);
  for (int pairs : {2, 16, 256}) {
    const Stretch stretch = stretchWithPairs(pairs);
    double map = nanosecondsPerValue([&] {
      for (unsigned int i = 0; i < valueCount; i++) output[i] = stretch.Map(values[i]);
      sink = output[valueCount / 2];
    });
    std::printf("Stretch::Map, %3d pairs        %6.2f ns/value\n", pairs, map);
  }
  return sink == 0.0 ? 1 : 0;
}
