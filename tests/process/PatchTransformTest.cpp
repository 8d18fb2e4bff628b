/*
 * Pushes small cubes through processPatchTransform with forward transforms built from closures,
 * and compares the resulting pixels and the number of transform calls with worked-out values. Each
 * test first writes in.cub into the fixture's temporary folder, then calls resample, which
 * prefills out.cub, runs the patches and reads the file back. The prefill, 7.0 in these tests,
 * marks the pixels that no patch wrote. The transform object stays with the test, so its call
 * count can show afterwards whether patches were split.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Cube.h"
#include "CubeAttributeInput.h"
#include "Interpolator.h"
#include "LineManager.h"
#include "ProcessCubes.h"
#include "ProcessRubberSheet.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"
#include "Transform.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Mapping = std::function<bool(double &outS, double &outL, double inS, double inL)>;

  //! A forward transform from a closure, counting its calls.
  class ForwardTransform : public Transform {
    public:
      explicit ForwardTransform(Mapping mapping) : m_mapping(std::move(mapping)) {
      }
      // The zeros returned by both size methods do not limit the output: the extent comes from the
      // cube that resample opens.
      int OutputSamples() const override {
        return 0;
      }
      int OutputLines() const override {
        return 0;
      }
      bool Xform(double &outS, double &outL, const double inS, const double inL) override {
        // Counted before the mapping runs, so a position that maps to nothing counts as well.
        calls++;
        return m_mapping(outS, outL, inS, inL);
      }
      long calls = 0;

    private:
      Mapping m_mapping;
  };

  // Captures by copy, so the closure stays valid after ds and dl are gone. With shift(2.0, 3.0),
  // input (1, 1) goes to output (3, 4).
  Mapping shift(double ds, double dl) {
    return [=](double &outS, double &outL, double inS, double inL) {
      outS = inS + ds;
      outL = inL + dl;
      return true;
    };
  }

  class PatchTest : public ::testing::Test {
    protected:
      QString path(const QString &name) const {
        return folder.filePath(name);
      }

      //! Fills out.cub, already holding `before`, from in.cub patch by patch.
      std::vector<double> resample(Transform &transform, int outSamples, int outLines,
                                   int bands, double before = 7.0,
                                   const std::function<void(ProcessRubberSheet &)> &prepare =
                                       nullptr,
                                   Interpolator::interpType type =
                                       Interpolator::NearestNeighborKernel) {
        // The test must have written in.cub by now; only the output is created here.
        makeCube(path("out.cub"), outSamples, outLines, bands,
                 [=](int, int, int) { return before; });
        ProcessRubberSheet p;
        p.SetInputCube(path("in.cub"), CubeAttributeInput());
        Cube out(path("out.cub"), "rw");
        p.AddOutputCube(&out, false);
        // An empty prepare is skipped. Otherwise it runs once both cubes are attached and before
        // the first patch.
        if (prepare) prepare(p);
        Interpolator interpolator(type);
        p.processPatchTransform(transform, interpolator);
        // EndProcess and close must come before the read-back, because cubePixels goes to the file
        // by name and needs the finished pixels there.
        p.EndProcess();
        out.close();
        return cubePixels(path("out.cub"));
      }

      TemporaryFolder folder;
  };

  // Kept outside the fixture because recordBand is a plain function without captures. The list
  // outlives a single test, so a test clears it before use.
  std::vector<int> g_bands;
  void recordBand(const int band) {
    g_bands.push_back(band);
  }
}

TEST_F(PatchTest, IdentityReproducesTheInput) {
  makeCube(path("in.cub"), 10, 10, 2);
  ForwardTransform identity(shift(0.0, 0.0));
  g_bands.clear();
  EXPECT_EQ(resample(identity, 10, 10, 2, 7.0,
                     [](ProcessRubberSheet &p) { p.BandChange(recordBand); }),
            expectedPixels(10, 10, 2, countingValue));
  EXPECT_EQ(g_bands, (std::vector<int>{1, 2}));
  // Three by three patches per band, at 1, 5 and 9, none split.
  EXPECT_EQ(identity.calls, 9 * 4 * 2);
}

TEST_F(PatchTest, ShiftPlacesTheInputAtItsOffset) {
  makeCube(path("in.cub"), 10, 10, 1);
  ForwardTransform shifted(shift(2.0, 3.0));
  EXPECT_EQ(resample(shifted, 14, 14, 1), expectedPixels(14, 14, 1, [](int s, int l, int b) {
              if (s < 3 || l < 4 || s > 12 || l > 13) return 7.0;
              return countingValue(s - 2, l - 3, b);
            }));
}

TEST_F(PatchTest, NullKeepsThePreviousValueAndSaturationIsWritten) {
  makeCube(path("in.cub"), 10, 10, 1, [](int s, int l, int) {
    if (s == 2 && l == 2) return Null;
    if (s == 3 && l == 2) return Lrs;
    if (s == 4 && l == 2) return Hrs;
    return 1.0;
  });
  ForwardTransform identity(shift(0.0, 0.0));
  const std::vector<double> out = resample(identity, 10, 10, 1, 7.0);
  EXPECT_EQ(out[10 + 1], 7.0);
  EXPECT_EQ(out[10 + 2], Lrs);
  EXPECT_EQ(out[10 + 3], Hrs);
  EXPECT_EQ(out[10 + 4], 1.0);
}

TEST_F(PatchTest, AnInputMappedOutsideTheOutputWritesNothing) {
  makeCube(path("in.cub"), 10, 10, 1);
  ForwardTransform away(shift(100.0, 0.0));
  EXPECT_EQ(resample(away, 10, 10, 1), std::vector<double>(100, 7.0));
  // The shift still succeeds at every corner, so landing outside the output is no reason to split
  // and the count stays at 36.
  EXPECT_EQ(away.calls, 9 * 4);
}

TEST_F(PatchTest, PatchesWithUnmappedCornersAreSplit) {
  makeCube(path("in.cub"), 10, 10, 1);
  // Nothing to the right of input sample 8.2: patches there split until
  // their quarters map wholly or not at all.
  ForwardTransform partial([](double &outS, double &outL, double inS, double inL) {
    // Both outputs are filled even where the answer is false, so the return value alone tells that
    // a position is unmapped.
    outS = inS;
    outL = inL;
    return inS <= 8.2;
  });
  const std::vector<double> out = resample(partial, 10, 10, 1);
  EXPECT_GT(partial.calls, 9 * 4);
  for (int l = 1; l <= 10; l++) {
    // Footprints reach half a pixel past their last corner, so sample 9 may be written.
    for (int s = 1; s <= 8; s++) {
      EXPECT_EQ(out[(l - 1) * 10 + s - 1], countingValue(s, l, 1)) << s << "," << l;
    }
    // Sample 10 is out of reach of the mapped corners, which end at 8.2, so the prefill must
    // survive on every line.
    EXPECT_EQ(out[(l - 1) * 10 + 9], 7.0) << l;
  }
}

TEST_F(PatchTest, PatchParametersChooseThePatches) {
  makeCube(path("in.cub"), 10, 10, 1);
  ForwardTransform identity(shift(0.0, 0.0));
  // Patches at samples 1, 4, 7, 10 and lines 1, 4, 7, 10, three pixels wide.
  const std::vector<double> out = resample(identity, 10, 10, 1, 7.0, [](ProcessRubberSheet &p) {
    p.setPatchParameters(1, 1, 3, 3, 3, 3);
  });
  EXPECT_EQ(out, expectedPixels(10, 10, 1, countingValue));
  // Four starts in each direction make 16 patches and 64 calls, against 36 with the default
  // layout.
  EXPECT_EQ(identity.calls, 16 * 4);
}

// A transform that answers with an output position that is no number has
// mapped nothing there: the fits of the patches stay clear of it.
TEST_F(PatchTest, APositionThatIsNoNumberMapsNothing) {
  makeCube(path("in.cub"), 10, 10, 1);
  ForwardTransform leftPart([](double &outS, double &outL, double inS, double inL) {
    // Past 8.2 the sample is NaN while the call still returns true, so here the value itself has
    // to rule the position out.
    outS = inS <= 8.2 ? inS : std::nan("");
    outL = inL;
    return true;
  });
  // Bilinear interpolation mixes neighbouring pixels, so a slightly wrong patch fit would change
  // the values, where the nearest neighbour could still round to the right pixel.
  const std::vector<double> out =
      resample(leftPart, 10, 10, 1, 7.0, nullptr, Interpolator::BiLinearKernel);
  for (int l = 1; l <= 10; l++) {
    for (int s = 1; s <= 8; s++) {
      EXPECT_EQ(out[(l - 1) * 10 + s - 1], countingValue(s, l, 1)) << s << "," << l;
    }
    EXPECT_EQ(out[(l - 1) * 10 + 9], 7.0) << l;
  }
}
