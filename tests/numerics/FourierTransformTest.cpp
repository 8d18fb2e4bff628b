/*
 * Compares the fast transform with a direct evaluation of its defining sum and checks that the
 * inverse undoes it. The integer helpers behind the power-of-two layout are tested on their own.
 * Sequences of other lengths are padded with zeros, so results can be longer than the input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "FourierTransform.h"

using namespace Tavi;

namespace {
  using Sequence = std::vector<std::complex<double> >;

  void expectNear(const Sequence &actual, const Sequence &expected) {
    // Stops the helper before it indexes past a shorter result; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
      EXPECT_NEAR(actual[i].real(), expected[i].real(), 1e-12) << i;
      EXPECT_NEAR(actual[i].imag(), expected[i].imag(), 1e-12) << i;
    }
  }

  /** The transform by its definition, X_k = Σ x_n e^(-2πi nk/N). */
  Sequence directTransform(const Sequence &x) {
    const double pi = 3.141592653589793;
    size_t n = x.size();
    Sequence result(n);
    for (size_t k = 0; k < n; k++) {
      for (size_t j = 0; j < n; j++) {
        // The elements of result start at zero, so the sum can accumulate in place.
        result[k] += x[j] * std::polar(1.0, -2 * pi * double(j * k) / double(n));
      }
    }
    return result;
  }
}


TEST(FourierTransform, IntegerHelpers) {
  FourierTransform fft;
  // lg rounds down, so 12 gives 3 while the next power is 16. Zero and negative input come back
  // unchanged from NextPowerOfTwo.
  struct { int n; int next; bool power; int lg; } cases[] = {
    {5, 8, false, 2}, {8, 8, true, 3}, {1, 1, true, 0}, {0, 0, true, 0}, {12, 16, false, 3},
    {-4, -4, true, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(fft.NextPowerOfTwo(c.n), c.next) << c.n;
    EXPECT_EQ(fft.IsPowerOfTwo(c.n), c.power) << c.n;
    EXPECT_EQ(fft.lg(c.n), c.lg) << c.n;
  }
  // Size 8 means three bits: 1 is 001 and reverses to 100, which is 4.
  struct { int index; int reversed; } bits[] = {{1, 4}, {3, 6}, {6, 3}, {0, 0}, {7, 7}};
  for (const auto &b : bits) {
    EXPECT_EQ(fft.BitReverse(8, b.index), b.reversed) << b.index;
  }
}


TEST(FourierTransform, ForwardMatchesTheDefinition) {
  using C = std::complex<double>;
  FourierTransform fft;
  expectNear(fft.Transform({1, 0, 0, 0}), {1, 1, 1, 1});
  // An impulse delayed by one sample gives the powers of -i.
  expectNear(fft.Transform({0, 1, 0, 0}), {1, C(0, -1), -1, C(0, 1)});

  Sequence eight = {C(1, 2), C(-0.5, 0), C(3, -1), C(0, 0), C(2, 2), C(-1, 4), C(0.25, 0), C(5, -3)};
  expectNear(fft.Transform(eight), directTransform(eight));

  // Three values are padded to four, so the reference needs the extra zero.
  Sequence three = {1, 2, 3};
  expectNear(fft.Transform(three), directTransform({1, 2, 3, 0}));
}


TEST(FourierTransform, InverseUndoesTheTransform) {
  using C = std::complex<double>;
  FourierTransform fft;
  // The division by N belongs to the inverse: 4 / 4 = 1 in each place.
  expectNear(fft.Inverse({4, 0, 0, 0}), {1, 1, 1, 1});

  Sequence eight = {C(1, 2), C(-0.5, 0), C(3, -1), C(0, 0), C(2, 2), C(-1, 4), C(0.25, 0), C(5, -3)};
  expectNear(fft.Inverse(fft.Transform(eight)), eight);

  // A length that is not a power of two is inverted as its zero-padded form.
  Sequence three = {C(1, 1), 2, C(0, 3)};
  expectNear(fft.Transform(fft.Inverse(three)), {C(1, 1), 2, C(0, 3), 0});
}
