/*
 * Resamples small generated cubes through given mappings and compares the result with closed
 * forms, or with a run of the same mapping that asks for each pixel. A closure inside
 * MappingTransform tells which input position an output position comes from and counts the
 * questions, so that tests can check the work done as well as the pixels. The fixture's resample
 * makes a whole run, from opening in.cub, which the test must have made first, to reading the
 * output back. Tile size and end size are varied to lead the same mapping through pixel-by-pixel
 * work or through quads fitted to a few positions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Cube.h"
#include "CubeAttributeInput.h"
#include "Enlarge.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "Interpolator.h"
#include "ProcessCubes.h"
#include "ProcessRubberSheet.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"
#include "Transform.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Mapping = std::function<bool(double &inS, double &inL, double outS, double outL)>;

  //! A transform from a closure, counting its calls.
  class MappingTransform : public Transform {
    public:
      MappingTransform(int samples, int lines, Mapping mapping)
          : m_samples(samples), m_lines(lines), m_mapping(std::move(mapping)) {
      }
      int OutputSamples() const override {
        return m_samples;
      }
      int OutputLines() const override {
        return m_lines;
      }
      // The input position is the result, returned through the first two arguments. False says
      // that the output position comes from nowhere in the input; such calls are counted as well.
      bool Xform(double &inS, double &inL, const double outS, const double outL) override {
        calls++;
        return m_mapping(inS, inL, outS, outL);
      }
      long calls = 0;

    private:
      int m_samples;
      int m_lines;
      Mapping m_mapping;
  };

  // The offset leads from output to input: shift(1.25, -0.5) fills output (3, 4) from input (4.25,
  // 3.5). The offsets are captured by value because the closure outlives this call.
  Mapping shift(double ds, double dl) {
    return [=](double &inS, double &inL, double outS, double outL) {
      inS = outS + ds;
      inL = outL + dl;
      return true;
    };
  }

  double linearValue(int s, int l, int b) {
    return 100.0 * b + 3.0 * s - 2.0 * l;
  }

  //! Values of f (bilinear in position) at fractional positions, for closed forms.
  double linearAt(double s, double l, int b) {
    return 100.0 * b + 3.0 * s - 2.0 * l;
  }

  class RubberSheetTest : public ::testing::Test {
    protected:
      QString path(const QString &name) const {
        return folder.filePath(name);
      }

      //! Resamples in.cub into out.cub of the given size and returns its pixels.
      std::vector<double> resample(Transform &transform, Interpolator::interpType type,
                                   int outSamples, int outLines, int bands, int tileSize = 16,
                                   int endSize = 4,
                                   const std::function<void(ProcessRubberSheet &)> &prepare =
                                       nullptr) {
        // A new name for each run lets one test resample several times without meeting its earlier
        // output.
        const QString outName = path("out" + QString::number(++m_runs) + ".cub");
        ProcessRubberSheet p(tileSize, endSize);
        p.SetInputCube(path("in.cub"), CubeAttributeInput());
        p.SetOutputCube(outName, realOutput(), outSamples, outLines, bands);
        // Runs once the cubes are set and before StartProcess, which is when settings such as a
        // forced split position must be in place. Without a function it is skipped.
        if (prepare) prepare(p);
        Interpolator interpolator(type);
        p.StartProcess(transform, interpolator);
        p.EndProcess();
        return cubePixels(outName);
      }

      TemporaryFolder folder;
      int m_runs = 0;
  };

  // The callback is a plain function and can capture nothing, so it records into a global, which
  // outlives a test and has to be cleared before use.
  std::vector<int> g_bands;
  void recordBand(const int band) {
    g_bands.push_back(band);
  }
}

TEST_F(RubberSheetTest, IdentityWithNearestNeighbourReproducesTheInput) {
  // 20 x 13 with tiles of 8: the border tiles reach past the output.
  makeCube(path("in.cub"), 20, 13, 2);
  // The largest size takes the whole output in one tile, the smallest cuts it into tiles of 2 x 2.
  for (int tileSize : {2, 8, 128}) {
    MappingTransform identity(20, 13, shift(0.0, 0.0));
    EXPECT_EQ(resample(identity, Interpolator::NearestNeighborKernel, 20, 13, 2, tileSize),
              expectedPixels(20, 13, 2, countingValue))
        << tileSize;
  }
}

TEST_F(RubberSheetTest, ShiftWithBilinearInterpolation) {
  makeCube(path("in.cub"), 12, 10, 1, linearValue);
  MappingTransform shifted(12, 10, shift(1.25, -0.5));
  const std::vector<double> out = resample(shifted, Interpolator::BiLinearKernel, 12, 10, 1);
  for (int l = 1; l <= 10; l++) {
    for (int s = 1; s <= 12; s++) {
      const double value = out[(l - 1) * 12 + s - 1];
      const double inS = s + 1.25;
      const double inL = l - 0.5;
      // Between these two branches lies a rim, such as inS = 12.25 at s = 11, that is inside the
      // input but whose interpolation window reaches past its pixels. It is deliberately not
      // compared.
      if (inS > 12.5 || inL < 0.5) {
        EXPECT_EQ(value, Null) << s << "," << l;
      }
      else if (inS < 12.0 && inL >= 1.0) {
        EXPECT_NEAR(value, linearAt(inS, inL, 1), 1e-9) << s << "," << l;
      }
    }
  }
}

TEST_F(RubberSheetTest, EnlargeByTwoRepeatsEachPixel) {
  makeCube(path("in.cub"), 10, 10, 2);
  Cube in(path("in.cub"));
  Enlarge enlarge(&in, 2.0, 2.0);
  const std::vector<double> out = resample(enlarge, Interpolator::NearestNeighborKernel,
                                           enlarge.OutputSamples(), enlarge.OutputLines(), 2);
  EXPECT_EQ(out, expectedPixels(20, 20, 2, [](int s, int l, int b) {
              // Integer division sends output 1 and 2 to input 1, and 3 and 4 to input 2.
              return countingValue((s + 1) / 2, (l + 1) / 2, b);
            }));
}

TEST_F(RubberSheetTest, ScaleWithCubicConvolutionMatchesTheKernelOnALinearRamp) {
  // Cubic convolution of parameter -1 reproduces constants, and along a ramp
  // in one direction only the sample weights matter: compare with the kernel sum.
  makeCube(path("in.cub"), 16, 16, 1, [](int s, int, int) { return double(s); });
  MappingTransform half(30, 30, [](double &inS, double &inL, double outS, double outL) {
    inS = 0.5 * outS + 0.5;
    inL = 0.5 * outL + 0.5;
    return true;
  });
  const std::vector<double> out = resample(half, Interpolator::CubicConvolutionKernel, 30, 30, 1);
  // inS runs from 3 to 13.5 here, so the four pixels used, from floor(inS) - 1 to floor(inS) + 2,
  // lie between 2 and 15 and stay within the 16 samples.
  for (int s = 5; s <= 26; s++) {
    const double inS = 0.5 * s + 0.5;
    const double t = inS - std::floor(inS);
    const double first = std::floor(inS) - 1;
    // The weights add up to 1. At t = 0 only the second is left; at t = 0.5 they are -0.125,
    // 0.625, 0.625 and -0.125, which over pixels 2 to 5 gives 3.5.
    const double w[4] = {-t * (1 - t) * (1 - t), 1 - 2 * t * t + t * t * t, t * (1 + t - t * t),
                         -t * t * (1 - t)};
    const double expected = w[0] * first + w[1] * (first + 1) + w[2] * (first + 2) +
                            w[3] * (first + 3);
    EXPECT_NEAR(out[9 * 30 + s - 1], expected, 1e-9) << s;
  }
}

TEST_F(RubberSheetTest, BilinearMappingsFitQuadsExactlyWithFewTransformCalls) {
  makeCube(path("in.cub"), 40, 40, 2, linearValue);
  // Every window lies inside the input, so no special pixel takes part.
  const Mapping bilinear = [](double &inS, double &inL, double outS, double outL) {
    inS = 2.0 + 0.5 * outS + 0.1 * outL + 0.001 * outS * outL;
    inL = 1.0 + 0.05 * outS + 0.55 * outL - 0.001 * outS * outL;
    return true;
  };
  MappingTransform slow(50, 50, bilinear);
  const std::vector<double> bySlowGeom =
      resample(slow, Interpolator::BiLinearKernel, 50, 50, 2, 2, 1);
  // One call per pixel and band, 2500 * 2, shows that this run fitted nothing and can serve as the
  // reference.
  EXPECT_EQ(slow.calls, 50 * 50 * 2);

  MappingTransform quads(50, 50, bilinear);
  // The product term keeps the mapping from being affine, but four corners still determine it, so
  // a fitted quad agrees at its centre and need not be split.
  const std::vector<double> byQuads = resample(quads, Interpolator::BiLinearKernel, 50, 50, 2, 32, 4);
  ASSERT_EQ(byQuads.size(), bySlowGeom.size());
  for (size_t i = 0; i < byQuads.size(); i++) {
    EXPECT_NEAR(byQuads[i], bySlowGeom[i], 1e-6) << i;
  }
  // Corners and centre of one quad per tile position, shared by both bands.
  EXPECT_EQ(quads.calls, 4 * 5);
}

TEST_F(RubberSheetTest, ATransformThatNeverMapsGivesNullsWithoutSplitting) {
  makeCube(path("in.cub"), 8, 8, 1);
  MappingTransform nowhere(64, 64, [](double &, double &, double, double) { return false; });
  const std::vector<double> out = resample(nowhere, Interpolator::BiLinearKernel, 64, 64, 1, 64, 8);
  EXPECT_EQ(out, std::vector<double>(64 * 64, Null));
  // Four corners and the probes of the six lines, at every fourth pixel.
  EXPECT_EQ(nowhere.calls, 4 + 16 + 16 + 16 + 16 + 16 + 16);
}

TEST_F(RubberSheetTest, ASmallIslandIsFoundOnlyThroughTheForcedSplitPosition) {
  makeCube(path("in.cub"), 8, 8, 1, [](int, int, int) { return 5.0; });
  // Maps just the four pixels 42 to 43 by 42 to 43, small enough to lie between the positions
  // probed at every fourth pixel.
  const Mapping island = [](double &inS, double &inL, double outS, double outL) {
    inS = 4.0;
    inL = 4.0;
    return outS >= 42 && outS <= 43 && outL >= 42 && outL <= 43;
  };
  std::vector<double> expected(64 * 64, Null);
  MappingTransform missed(64, 64, island);
  EXPECT_EQ(resample(missed, Interpolator::NearestNeighborKernel, 64, 64, 1, 64, 8), expected);

  for (int s = 42; s <= 43; s++) {
    for (int l = 42; l <= 43; l++) expected[(l - 1) * 64 + s - 1] = 5.0;
  }
  MappingTransform found(64, 64, island);
  // The split position lies in the middle of the island, so the tile is divided there although no
  // probe found anything to map.
  EXPECT_EQ(resample(found, Interpolator::NearestNeighborKernel, 64, 64, 1, 64, 8,
                     [](ProcessRubberSheet &p) { p.ForceSplitPosition(42.5, 42.5); }),
            expected);
}

TEST_F(RubberSheetTest, PositionsOutsideTheInputAreNull) {
  makeCube(path("in.cub"), 4, 4, 1);
  // The valid area runs from 0.5 to 4.5 and its limits are inside; at 4.5
  // the nearest neighbour is pixel 5, which lies outside the cube and reads Null.
  MappingTransform scaled(6, 1, [](double &inS, double &inL, double outS, double) {
    inS = outS - 1.5;
    inL = 1.0;
    return true;
  });
  const std::vector<double> out = resample(scaled, Interpolator::NearestNeighborKernel, 6, 1, 1, 2);
  // Output 1 reads -0.5, outside the input. Outputs 2 to 5 read 0.5 to 3.5, and the halves round
  // up to pixels 1 to 4. Output 6 reads 4.5, which rounds to 5.
  EXPECT_EQ(out, (std::vector<double>{Null, 1011, 1012, 1013, 1014, Null}));
}

TEST_F(RubberSheetTest, BandChangeIsReportedBeforeEachBand) {
  makeCube(path("in.cub"), 20, 20, 3);
  g_bands.clear();
  MappingTransform identity(20, 20, shift(0.0, 0.0));
  const std::vector<double> out =
      resample(identity, Interpolator::NearestNeighborKernel, 20, 20, 3, 8, 4,
               [](ProcessRubberSheet &p) { p.BandChange(recordBand); });
  // With tiles of 8 each band has 3 x 3 tiles, yet it is reported once.
  EXPECT_EQ(g_bands, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(out, expectedPixels(20, 20, 3, countingValue));
}

TEST_F(RubberSheetTest, CubeCountsAndSizesAreChecked) {
  makeCube(path("in.cub"), 4, 4, 1);
  MappingTransform identity(4, 4, shift(0.0, 0.0));
  Interpolator nearest(Interpolator::NearestNeighborKernel);

  ProcessRubberSheet none;
  expectError([&] { none.StartProcess(identity, nearest); }, IException::ProgrammerError,
              "You must specify exactly one input cube");
  ProcessRubberSheet noOutput;
  // With an input cube set, the first check passes and the one for the output cube is reached.
  noOutput.SetInputCube(path("in.cub"), CubeAttributeInput());
  expectError([&] { noOutput.StartProcess(identity, nearest); }, IException::ProgrammerError,
              "You must specify exactly one output cube");
  expectError([&] { noOutput.processPatchTransform(identity, nearest); },
              IException::ProgrammerError, "You must specify exactly one output cube");

  expectError([] { ProcessRubberSheet(0, 8); }, IException::ProgrammerError,
              "Invalid tile size [0]; it must be at least 1");
  expectError([] { ProcessRubberSheet(128, 0); }, IException::ProgrammerError,
              "Invalid end size [0]; it must be at least 1");

  // No cubes are set: the patch parameters are refused by the setter itself, before any
  // processing. Each call has one bad argument, so the message can only be about that one.
  ProcessRubberSheet p;
  expectError([&] { p.setPatchParameters(1, 1, 0, 5, 4, 4); }, IException::ProgrammerError,
              "Invalid patch samples [0]; it must be at least 1");
  expectError([&] { p.setPatchParameters(1, 1, 5, -5, 4, 4); }, IException::ProgrammerError,
              "Invalid patch lines [-5]; it must be at least 1");
  expectError([&] { p.setPatchParameters(1, 1, 5, 5, 0, 4); }, IException::ProgrammerError,
              "Invalid patch sample increment [0]; it must be at least 1");
  expectError([&] { p.setPatchParameters(1, 1, 5, 5, 4, -1); }, IException::ProgrammerError,
              "Invalid patch line increment [-1]; it must be at least 1");
}

TEST_F(RubberSheetTest, InterpolatorErrorsReachTheCaller) {
  makeCube(path("in.cub"), 4, 4, 1);
  ProcessRubberSheet p;
  p.SetInputCube(path("in.cub"), CubeAttributeInput());
  p.SetOutputCube(path("out.cub"), realOutput(), 4, 4, 1);
  MappingTransform identity(4, 4, shift(0.0, 0.0));
  // Built without a type, which only shows once StartProcess makes use of it.
  Interpolator unset;
  expectError([&] { p.StartProcess(identity, unset); }, IException::ProgrammerError,
              "Interpolator type not set");
}

TEST_F(RubberSheetTest, AMappingSpreadOverALargeInputAreaReadsWindowByWindow) {
  makeCube(path("in.cub"), 40, 40, 1, linearValue);
  // Each tile of 8 covers 32 x 32 input pixels: too large to read in one piece.
  const Mapping shrink = [](double &inS, double &inL, double outS, double outL) {
    inS = 4.0 * outS - 1.75;
    inL = 4.0 * outL - 2.25;
    return true;
  };
  MappingTransform slow(10, 10, shrink);
  MappingTransform quads(10, 10, shrink);
  const std::vector<double> bySlowGeom = resample(slow, Interpolator::BiLinearKernel, 10, 10, 1, 2, 1);
  const std::vector<double> byQuads = resample(quads, Interpolator::BiLinearKernel, 10, 10, 1, 8, 2);
  ASSERT_EQ(byQuads.size(), 100u);
  for (size_t i = 0; i < byQuads.size(); i++) {
    EXPECT_NEAR(byQuads[i], bySlowGeom[i], 1e-9) << i;
    EXPECT_NE(byQuads[i], Null) << i;
  }
}

// A transform that answers with a position that is no number has given no
// position, pixel by pixel and through the quads' fits alike.
TEST_F(RubberSheetTest, APositionThatIsNoNumberGivesNull) {
  makeCube(path("in.cub"), 16, 16, 1);
  const Mapping leftHalf = [](double &inS, double &inL, double outS, double outL) {
    // The transform still returns true, so the return value alone does not show that there is no
    // position. Ordered comparisons with NaN are false, so a range check must be written to reject
    // it.
    inS = outS <= 8.0 ? outS : std::nan("");
    inL = outL;
    return true;
  };
  const std::vector<double> expected = expectedPixels(16, 16, 1, [](int s, int l, int b) {
    return s <= 8 ? countingValue(s, l, b) : Null;
  });
  for (int tileSize : {2, 16}) {
    MappingTransform transform(16, 16, leftHalf);
    EXPECT_EQ(resample(transform, Interpolator::BiLinearKernel, 16, 16, 1, tileSize, 4), expected)
        << tileSize;
  }
}

// Input positions beyond what an int holds are as far outside the input as
// any other: the quads' fits reach them too.
TEST_F(RubberSheetTest, APositionFarBeyondTheInputGivesNull) {
  makeCube(path("in.cub"), 16, 16, 1);
  for (int tileSize : {2, 16}) {
    // 3.0e9 is above 2147483647, the largest 32-bit int. Converting such a double to int is
    // undefined in C++, so the position has to be found outside the input before it is converted.
    MappingTransform farAway(16, 16, shift(3.0e9, 0.0));
    EXPECT_EQ(resample(farAway, Interpolator::BiLinearKernel, 16, 16, 1, tileSize, 4),
              std::vector<double>(256, Null))
        << tileSize;
  }
}
