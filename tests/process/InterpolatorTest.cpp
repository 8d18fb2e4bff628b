/*
 * Tests the three interpolation kernels against formulas evaluated independently, and the choice
 * of kernel by type. Windows are flat arrays with the sample running fastest, and only the
 * fraction of a position matters for the weights, since the caller has already placed the window.
 * Special pixels lead down a chain: cubic convolution falls back to the central four pixels, and
 * bilinear falls back to the nearest element. The static kernel functions and Interpolate on an
 * object of the matching type must agree exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "ErrorExpectations.h"
#include "IException.h"
#include "Interpolator.h"
#include "PixelType.h"
#include "Portal.h"
#include "SpecialPixel.h"

using namespace Tavi;
using Tavi::Testing::expectError;

namespace {
  // The cubic convolution kernel of parameter -1, written from its definition
  // rather than from the per-fraction weights the class uses.
  double kernel(double x) {
    // The weight is 1 at distance 0 and 0 at distances 1 and 2, where the pieces join. Halfway
    // between two pixels the four weights are -0.125, 0.625, 0.625 and -0.125, which add up to 1.
    const double ax = std::fabs(x);
    if (ax <= 1.0) return ax * ax * ax - 2.0 * ax * ax + 1.0;
    if (ax < 2.0) return -ax * ax * ax + 5.0 * ax * ax - 8.0 * ax + 4.0;
    return 0.0;
  }

  //! A 4 x 4 window of f at the pixels a cubic-convolution portal covers for (s, l).
  std::vector<double> cubicWindow(double s, double l, const std::function<double(int, int)> &f) {
    std::vector<double> window;
    // The window starts one pixel before the one holding the position: s = 3.25 covers samples 2
    // to 5, and element 5 is the pixel at (floor(s), floor(l)).
    const int firstSample = int(std::floor(s)) - 1;
    const int firstLine = int(std::floor(l)) - 1;
    for (int j = 0; j < 4; j++) {
      for (int i = 0; i < 4; i++) {
        window.push_back(f(firstSample + i, firstLine + j));
      }
    }
    return window;
  }
}

TEST(Interpolator, UnsetAndInvalidTypesFailEveryQuery) {
  struct Case {
    Interpolator interpolator;
    QString message;
  };
  const std::vector<Case> cases = {
    {Interpolator(), "Interpolator type not set"},
    {Interpolator(Interpolator::interpType(3)), "Invalid interpolator"},
    {Interpolator(Interpolator::interpType(8)), "Invalid interpolator"},
  };
  // Sixteen values are enough for the largest window, 4 x 4, whichever kernel a query might pick.
  const double window[16] = {};
  // Building the objects above does not throw, even with a type that is no kernel; the error comes
  // with the first query.
  for (const Case &c : cases) {
    const Interpolator &in = c.interpolator;
    expectError([&] { in.Samples(); }, IException::ProgrammerError, c.message);
    expectError([&] { in.Lines(); }, IException::ProgrammerError, c.message);
    expectError([&] { in.HotSample(); }, IException::ProgrammerError, c.message);
    expectError([&] { in.HotLine(); }, IException::ProgrammerError, c.message);
    expectError([&] { in.Interpolate(1.0, 1.0, window); }, IException::ProgrammerError,
                c.message);
  }
}

TEST(Interpolator, SetTypeAndInitChangeTheWindow) {
  Interpolator interpolator;
  interpolator.SetType(Interpolator::BiLinearKernel);
  EXPECT_EQ(interpolator.Samples(), 2);
  // Init takes the type away again, so the object is back to the state of a default-constructed
  // one.
  interpolator.Init();
  expectError([&] { interpolator.Samples(); }, IException::ProgrammerError,
              "Interpolator type not set");
}

TEST(Interpolator, WindowShapeAndPlacementPerType) {
  struct Case {
    Interpolator::interpType type;
    int size;
    double hot;
    double position;
    int firstPixel;
  };
  // The first pixel the portal reads is floor(x + 0.5), floor(x) and floor(x) - 1.
  const std::vector<Case> cases = {
    {Interpolator::NearestNeighborKernel, 1, -0.5, 3.5, 4},
    {Interpolator::NearestNeighborKernel, 1, -0.5, 3.49, 3},
    {Interpolator::NearestNeighborKernel, 1, -0.5, 3.0, 3},
    {Interpolator::BiLinearKernel, 2, 0.0, 3.99, 3},
    {Interpolator::BiLinearKernel, 2, 0.0, 3.0, 3},
    {Interpolator::CubicConvolutionKernel, 4, 1.0, 3.5, 2},
    {Interpolator::CubicConvolutionKernel, 4, 1.0, 3.0, 2},
  };
  // The rows fit one rule, floor(position - hot): 3.5 + 0.5 gives 4 for nearest neighbour, 3.49 +
  // 0.5 gives 3, and 3.5 - 1 gives 2 for cubic convolution.
  for (const Case &c : cases) {
    const Interpolator interpolator(c.type);
    EXPECT_EQ(interpolator.Samples(), c.size);
    EXPECT_EQ(interpolator.Lines(), c.size);
    EXPECT_EQ(interpolator.HotSample(), c.hot);
    EXPECT_EQ(interpolator.HotLine(), c.hot);

    Portal portal(interpolator.Samples(), interpolator.Lines(), Real, interpolator.HotSample(),
                  interpolator.HotLine());
    portal.SetPosition(c.position, c.position, 1);
    EXPECT_EQ(portal.Sample(), c.firstPixel) << c.type << " at " << c.position;
    EXPECT_EQ(portal.Line(), c.firstPixel) << c.type << " at " << c.position;
  }
}

TEST(Interpolator, NearestNeighborReturnsTheOnePixelEvenWhenSpecial) {
  for (double value : {7.25, Null, Lrs, His}) {
    const double window[1] = {value};
    const double result = Interpolator(Interpolator::NearestNeighborKernel)
                              .Interpolate(2.3, 8.9, window);
    // Compared by their bytes, so a special value has to come back as the very same bit pattern.
    EXPECT_EQ(std::memcmp(&result, &value, sizeof(double)), 0);
  }
}

TEST(Interpolator, BiLinearIsExactForBilinearFunctions) {
  // The s * l term is the highest a bilinear kernel reproduces exactly, so the tolerance only has
  // to cover rounding.
  const auto f = [](double s, double l) { return 3.0 * s - 5.0 * l + 0.5 * s * l + 2.0; };
  for (double s : {1.0, 1.25, 4.5, 7.875}) {
    for (double l : {1.0, 2.75, 3.5}) {
      const double s0 = std::floor(s);
      const double l0 = std::floor(l);
      const double window[4] = {f(s0, l0), f(s0 + 1, l0), f(s0, l0 + 1), f(s0 + 1, l0 + 1)};
      EXPECT_NEAR(Interpolator::BiLinear(s, l, window), f(s, l), 1e-12) << s << ", " << l;
      EXPECT_EQ(Interpolator(Interpolator::BiLinearKernel).Interpolate(s, l, window),
                Interpolator::BiLinear(s, l, window));
    }
  }
}

TEST(Interpolator, BiLinearWithASpecialPixelTakesTheNearestElement) {
  struct Case {
    double s, l;
    int nearest;
  };
  // A fraction of exactly one half picks the higher pixel.
  const std::vector<Case> cases = {
    {5.0, 5.0, 0}, {5.49, 5.0, 0}, {5.5, 5.0, 1}, {5.0, 5.5, 2}, {5.5, 5.5, 3}, {5.9, 5.2, 1},
  };
  for (const Case &c : cases) {
    double window[4] = {10.0, 20.0, 30.0, 40.0};
    // A Null next to the expected element forces the fallback while leaving that element valid;
    // the modulo wraps element 3 round to element 0.
    window[(c.nearest + 1) % 4] = Null;
    EXPECT_EQ(Interpolator::BiLinear(c.s, c.l, window), window[c.nearest]) << c.s << ", "
                                                                            << c.l;
  }

  // The nearest element is returned unchanged, special or not.
  const double nullNearest[4] = {1.0, 2.0, 3.0, Hrs};
  // Both fractions are one half, so element 3 is nearest: here it is itself special and is
  // returned as such, while below the special value sits elsewhere and 4.0 is returned.
  EXPECT_EQ(Interpolator::BiLinear(2.5, 2.5, nullNearest), Hrs);
  const double lrsElsewhere[4] = {Lrs, 2.0, 3.0, 4.0};
  EXPECT_EQ(Interpolator::BiLinear(2.5, 2.5, lrsElsewhere), 4.0);
}

TEST(Interpolator, CubicConvolutionWeightsTheWindowWithTheKernel) {
  const auto f = [](int s, int l) { return std::sin(0.7 * s) * 10.0 + l * l - 0.3 * s * l; };
  for (double s : {3.0, 3.25, 3.5, 6.9}) {
    for (double l : {2.0, 2.1, 4.75}) {
      const std::vector<double> window = cubicWindow(s, l, f);
      const double a = s - std::floor(s);
      const double b = l - std::floor(l);
      double expected = 0.0;
      for (int j = 0; j < 4; j++) {
        for (int i = 0; i < 4; i++) {
          // Element i lies at floor(s) + i - 1, so its distance from s is a - (i - 1): with a =
          // 0.25 the distances are 1.25, 0.25, -0.75 and -1.75.
          expected += kernel(a - (i - 1)) * kernel(b - (j - 1)) * window[4 * j + i];
        }
      }
      EXPECT_NEAR(Interpolator::CubicConvolution(s, l, window.data()), expected, 1e-11);
      EXPECT_EQ(Interpolator(Interpolator::CubicConvolutionKernel)
                    .Interpolate(s, l, window.data()),
                Interpolator::CubicConvolution(s, l, window.data()));
    }
  }
}

TEST(Interpolator, WholePositionsAndConstantWindowsAreReproduced) {
  std::vector<double> window(16);
  for (int i = 0; i < 16; i++) window[i] = 1.5 * i - 4.0;
  // At fraction zero one weight is 1 and the others are 0, so the comparison is exact. The
  // bilinear window begins at the pixel itself, element 0; the cubic one begins a line and a
  // sample earlier, so the pixel is element 4 * 1 + 1 = 5.
  EXPECT_EQ(Interpolator::BiLinear(4.0, 9.0, window.data()), window[0]);
  EXPECT_EQ(Interpolator::CubicConvolution(4.0, 9.0, window.data()), window[5]);

  const std::vector<double> constant(16, 42.5);
  for (double fraction : {0.0, 0.1, 0.5, 0.77}) {
    // A constant comes back only if the weights add up to one; the line fraction is half the
    // sample fraction, so the two directions differ.
    EXPECT_NEAR(Interpolator::BiLinear(3 + fraction, 7 + fraction / 2, constant.data()), 42.5,
                1e-12);
    EXPECT_NEAR(Interpolator::CubicConvolution(3 + fraction, 7 + fraction / 2, constant.data()),
                42.5, 1e-12);
  }
}

TEST(Interpolator, CubicConvolutionWithASpecialPixelFallsBackToTheCentre) {
  std::vector<double> window(16);
  for (int i = 0; i < 16; i++) window[i] = 10.0 * i;
  const double s = 5.25;
  const double l = 8.75;

  // A special value on the border: the bilinear value of the central four.
  std::vector<double> border = window;
  // Element 12 is the first sample of the last line, a corner outside the central four.
  border[12] = Lis;
  const double centre[4] = {window[5], window[6], window[9], window[10]};
  EXPECT_EQ(Interpolator::CubicConvolution(s, l, border.data()),
            Interpolator::BiLinear(s, l, centre));
  // The fractions 0.25 and 0.75 weight 50, 60, 90 and 100 to 9.375 + 3.75 + 50.625 + 18.75 = 82.5.
  EXPECT_NEAR(Interpolator::CubicConvolution(s, l, border.data()),
              0.75 * 0.25 * 50 + 0.25 * 0.25 * 60 + 0.75 * 0.75 * 90 + 0.25 * 0.75 * 100, 1e-12);

  // A special value in the centre: the nearest of the central four.
  std::vector<double> central = window;
  central[6] = Null;
  // Sample fraction 0.25 rounds down and line fraction 0.75 rounds up, which picks the lower left
  // of the central four, element 9.
  EXPECT_EQ(Interpolator::CubicConvolution(s, l, central.data()), window[9]);
}
