#ifndef TestInterestOperators_h
#define TestInterestOperators_h

// Interest operators that exist only for the tests and benchmarks: the
// population variance of a window's valid values (no padding, larger is
// better, a flat window rates 0, the worst interest) and their mean (a
// padding of 2, smaller is better).

#include <cstddef>

#include "Chip.h"
#include "InterestOperator.h"
#include "Pvl.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace Testing {
    struct Moments {
      double count = 0, sum = 0, squares = 0;
    };

    // The sums run in plain scan order in locals: kept in the struct, the
    // compiler stores them back every value and the loop waits on memory.
    inline Moments momentsOf(Chip &window) {
      double count = 0, sum = 0, squares = 0;
      const double *value = window.Values();
      const double *const end = value + std::size_t(window.Samples()) * window.Lines();
      for (; value != end; ++value) {
        if (!IsSpecial(*value)) {
          count += 1;
          sum += *value;
          squares += *value * *value;
        }
      }
      Moments m;
      m.count = count;
      m.sum = sum;
      m.squares = squares;
      return m;
    }

    class VarianceOperator : public InterestOperator {
      public:
        explicit VarianceOperator(Pvl &definition) : InterestOperator(definition) {}

        double Interest(Chip &window) override {
          const Moments m = momentsOf(window);
          if (m.count == 0) return Null;
          const double mean = m.sum / m.count;
          const double variance = m.squares / m.count - mean * mean;
          return variance < 0 ? 0.0 : variance;
        }
    };

    class MeanOperator : public InterestOperator {
      public:
        explicit MeanOperator(Pvl &definition) : InterestOperator(definition) {}

        double Interest(Chip &window) override {
          const Moments m = momentsOf(window);
          return m.count == 0 ? Null : m.sum / m.count;
        }
        bool CompareInterests(double first, double second) override {
          return first <= second;
        }
        int Padding() override { return 2; }
    };
  }
}

#endif
