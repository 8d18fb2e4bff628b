/*
 * Checks the two reductions, Nearest and Average, which shrink a cube by a scale in samples and
 * one in lines. A reduction is built on an input cube, may be limited to an area of it, and is
 * then called once for each output line, in order, to fill that line. runReduction makes those
 * calls here, and the last test lets ProcessByLine make them. Input pixels encode their own
 * position, so the expected numbers show which pixels were used.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Average.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "CubeFixtures.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "LineManager.h"
#include "Nearest.h"
#include "ProcessByLine.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  double sampleLineBand(int s, int l, int b) {
    return 1000.0 * b + 10.0 * l + s;
  }

  //! Feeds the output lines to the reduction in order, band after band, and writes them.
  template <typename Reduction>
  void runReduction(const Reduction &reduction, Cube &out) {
    // The line buffer carries its own position, which tells the reduction which output line and
    // band to fill.
    LineManager line(out);
    for (line.first(); !line.atEnd(); line.advance()) {
      reduction(line);
      out.write(line);
    }
  }

  struct Reduced {
    TemporaryFolder folder;
    std::unique_ptr<Cube> in;
    std::unique_ptr<Cube> out;
  };
}

TEST(Reduce, OutputSizesRoundTheQuotient) {
  TemporaryFolder folder;
  auto in = makeCube(folder.filePath("in.cub"), 10, 10, 1, sampleLineBand);
  struct Case {
    double scale;
    int size;
  };
  // Ten pixels by 4 is 2.5 and rounds up to 3, by 3 is 3.33 and rounds down to 3, and by 3.7 is
  // 2.70 and rounds up to 3.
  for (const Case &c : std::vector<Case>{{3.0, 3}, {4.0, 3}, {2.0, 5}, {3.7, 3}, {10.0, 1}}) {
    const Nearest nearest(in.get(), c.scale, c.scale);
    EXPECT_EQ(nearest.outputSamples(), c.size) << c.scale;
    EXPECT_EQ(nearest.outputLines(), c.size) << c.scale;
  }

  Nearest area(in.get(), 2.0, 3.0);
  area.setInputBoundary(2, 9, 4, 10);
  EXPECT_EQ(area.outputSamples(), 4);
  EXPECT_EQ(area.outputLines(), 2);
}

// The constructors do the checking, so building a temporary is enough to raise the error.
// Averaging has the stricter limit: a line scale of 0.5 is above zero but still refused.
TEST(Reduce, ScalesThatCannotReduceAreRefused) {
  TemporaryFolder folder;
  auto in = makeCube(folder.filePath("in.cub"), 4, 4, 1, sampleLineBand);
  expectError([&] { Nearest(in.get(), 0.0, 2.0); }, IException::ProgrammerError,
              "Invalid reduction scales [0.0,2.0]; they must be greater than zero");
  expectError([&] { Average(in.get(), 2.0, 0.5, 0.5, ""); }, IException::ProgrammerError,
              "Invalid averaging scales [2.0,0.5]; they must be at least 1");
}

TEST(Reduce, ABoundaryThatStartsAfterItsEndIsRefused) {
  TemporaryFolder folder;
  auto in = makeCube(folder.filePath("in.cub"), 10, 10, 1, sampleLineBand);
  Nearest nearest(in.get(), 1.0, 1.0);
  Average average(in.get(), 1.0, 1.0, 0.5, "");
  // First and last sample, then first and last line, as setInputBoundary takes them. One case
  // reverses the samples and the other the lines, and both reductions must give the same message.
  const struct {
    int ss, es, sl, el;
    const char *message;
  } cases[] = {
      {9, 3, 1, 10, "Invalid input boundary: samples [9,3], lines [1,10]; a range cannot start "
                    "after its end"},
      {1, 10, 6, 5, "Invalid input boundary: samples [1,10], lines [6,5]; a range cannot start "
                    "after its end"},
  };
  for (const auto &c : cases) {
    expectError([&] { nearest.setInputBoundary(c.ss, c.es, c.sl, c.el); }, IException::UserError,
                c.message);
    expectError([&] { average.setInputBoundary(c.ss, c.es, c.sl, c.el); }, IException::UserError,
                c.message);
  }
  // The reduction is left as it was, and a single pixel is an area.
  EXPECT_EQ(average.outputSamples(), 10);
  EXPECT_EQ(average.outputLines(), 10);
  average.setInputBoundary(5, 5, 7, 7);
  auto out = makeEmptyCube(folder.filePath("out.cub"), 1, 1, 1);
  runReduction(average, *out);
  EXPECT_EQ(bandValues(*out, 1), (std::vector<double>{sampleLineBand(5, 7, 1)}));
}

TEST(Nearest, PicksThePixelHoldingTheOutputPixelsCorner) {
  TemporaryFolder folder;
  auto in = makeCube(folder.filePath("in.cub"), 10, 10, 2, sampleLineBand);
  const Nearest nearest(in.get(), 2.5, 2.5);
  auto out = makeEmptyCube(folder.filePath("out.cub"), nearest.outputSamples(),
                           nearest.outputLines(), 2);
  runReduction(nearest, *out);

  // Samples at offsets 0, 2, 5, 7; lines at positions 1, 3.5, 6, 8.5 rounded half up.
  const std::vector<int> samples = {1, 3, 6, 8};
  const std::vector<int> lines = {1, 4, 6, 9};
  for (int b = 1; b <= 2; b++) {
    const std::vector<double> values = bandValues(*out, b);
    ASSERT_EQ(values.size(), 16u);
    for (int j = 0; j < 4; j++) {
      for (int i = 0; i < 4; i++) {
        EXPECT_EQ(values[4 * j + i], sampleLineBand(samples[i], lines[j], b));
      }
    }
  }
}

TEST(Nearest, ReducesAnAreaOfTheInput) {
  TemporaryFolder folder;
  auto in = makeCube(folder.filePath("in.cub"), 10, 10, 1, sampleLineBand);
  Nearest nearest(in.get(), 2.0, 2.0);
  nearest.setInputBoundary(3, 8, 2, 7);
  auto out = makeEmptyCube(folder.filePath("out.cub"), 3, 3, 1);
  runReduction(nearest, *out);
  EXPECT_EQ(bandValues(*out, 1),
            (std::vector<double>{1023, 1025, 1027, 1043, 1045, 1047, 1063, 1065, 1067}));
}

TEST(Average, AveragesWholeBlocksBandByBand) {
  TemporaryFolder folder;
  auto in = makeCube(folder.filePath("in.cub"), 4, 4, 2, sampleLineBand);
  const Average average(in.get(), 2.0, 2.0, 0.5, "");
  auto out = makeEmptyCube(folder.filePath("out.cub"), 2, 2, 2);
  runReduction(average, *out);
  for (int b = 1; b <= 2; b++) {
    // The first block holds 11, 12, 21 and 22 above the band's thousands, which average to 16.5.
    EXPECT_EQ(bandValues(*out, b), (std::vector<double>{1000.0 * b + 16.5, 1000.0 * b + 18.5,
                                                        1000.0 * b + 36.5, 1000.0 * b + 38.5}));
  }
}

TEST(Average, SparseBlocksFollowTheValidFractionAndReplacementMode) {
  // Three of the four pixels of the first block are special; its one valid
  // pixel has weight 1, above 4 x 0.2 but not above 4 x 0.5.
  const auto values = [](int s, int l, int) {
    if (s <= 2 && l <= 2 && !(s == 2 && l == 2)) return s == 1 && l == 1 ? Lrs : Null;
    return 10.0 * l + s;
  };
  struct Case {
    double validFraction;
    QString mode;
    double firstPixel;
  };
  // The nearest value comes from the last line read, the third, at sample 2.
  const std::vector<Case> cases = {
    {0.2, "", 22.0}, {0.5, "", Null}, {0.5, "NEAREST", 32.0}, {0.5, "nearest", Null},
  };
  for (const Case &c : cases) {
    TemporaryFolder folder;
    auto in = makeCube(folder.filePath("in.cub"), 4, 4, 1, values);
    const Average average(in.get(), 2.0, 2.0, c.validFraction, c.mode);
    auto out = makeEmptyCube(folder.filePath("out.cub"), 2, 2, 1);
    runReduction(average, *out);
    const std::vector<double> result = bandValues(*out, 1);
    EXPECT_EQ(result[0], c.firstPixel) << c.validFraction << " " << c.mode.toStdString();
    // The block beside it is fully valid (13, 14, 23, 24), so its average must not change with the
    // fraction or the mode.
    EXPECT_EQ(result[1], 18.5);
  }
}

TEST(Average, FractionalScalesSplitTheStraddlingPixels) {
  TemporaryFolder folder;
  // One line of three samples a, b, c reduced by 1.5 across: (a + b/2) and (b/2 + c).
  auto in = makeCube(folder.filePath("in.cub"), 3, 1, 1,
                     [](int s, int, int) { return std::vector<double>{3.0, 6.0, 12.0}[s - 1]; });
  const Average average(in.get(), 1.5, 1.0, 0.5, "");
  ASSERT_EQ(average.outputSamples(), 2);
  auto out = makeEmptyCube(folder.filePath("out.cub"), 2, 1, 1);
  runReduction(average, *out);
  const std::vector<double> result = bandValues(*out, 1);
  // The sum is divided by the weight used, 1.5, and not by the number of pixels touched: (3 + 3) /
  // 1.5 = 4 here and (3 + 12) / 1.5 = 10 for the second pixel.
  EXPECT_DOUBLE_EQ(result[0], (3.0 + 0.5 * 6.0) / 1.5);
  EXPECT_DOUBLE_EQ(result[1], (0.5 * 6.0 + 12.0) / 1.5);

  // Down the lines: output line 1 takes line 1 and half of line 2.
  auto column = makeCube(folder.filePath("column.cub"), 1, 3, 1,
                         [](int, int l, int) { return std::vector<double>{3.0, 6.0, 12.0}[l - 1]; });
  // The same three values stand in a column and the scales change places, so the split across
  // lines has to give the same two results.
  const Average down(column.get(), 1.0, 1.5, 0.5, "");
  auto outColumn = makeEmptyCube(folder.filePath("outColumn.cub"), 1, 2, 1);
  runReduction(down, *outColumn);
  const std::vector<double> columnResult = bandValues(*outColumn, 1);
  EXPECT_DOUBLE_EQ(columnResult[0], (3.0 + 0.5 * 6.0) / 1.5);
  EXPECT_DOUBLE_EQ(columnResult[1], (0.5 * 6.0 + 12.0) / 1.5);
}

TEST(Average, OutputLinesPastTheInputRepeatTheLastLine) {
  TemporaryFolder folder;
  auto in = makeCube(folder.filePath("in.cub"), 2, 5, 1, sampleLineBand);
  const Average average(in.get(), 2.0, 2.0, 0.5, "");
  ASSERT_EQ(average.outputLines(), 3);
  auto out = makeEmptyCube(folder.filePath("out.cub"), 1, 3, 1);
  runReduction(average, *out);
  EXPECT_EQ(bandValues(*out, 1), (std::vector<double>{1016.5, 1036.5, 1051.5}));
}

TEST(Average, AnAreaBelowTheFirstLineAveragesItsOwnBlocks) {
  TemporaryFolder folder;
  auto in = makeCube(folder.filePath("in.cub"), 10, 10, 2, sampleLineBand);
  Average average(in.get(), 2.0, 2.0, 0.5, "");
  average.setInputBoundary(3, 6, 4, 7);
  ASSERT_EQ(average.outputSamples(), 2);
  ASSERT_EQ(average.outputLines(), 2);
  auto out = makeEmptyCube(folder.filePath("out.cub"), 2, 2, 2);
  runReduction(average, *out);
  // The lines above the area have to be passed over again in the second band. The first block
  // there holds 2043, 2044, 2053 and 2054, which average to 2048.5.
  for (int b = 1; b <= 2; b++) {
    // Blocks of lines 4-5 and 6-7, samples 3-4 and 5-6.
    EXPECT_EQ(bandValues(*out, b), (std::vector<double>{1000.0 * b + 48.5, 1000.0 * b + 50.5,
                                                        1000.0 * b + 68.5, 1000.0 * b + 70.5}));
  }
}

TEST(Average, RunsThroughTheLineDriverOverTheOutputAlone) {
  TemporaryFolder folder;
  auto in = makeCube(folder.filePath("in.cub"), 6, 6, 2, sampleLineBand);
  const Average average(in.get(), 3.0, 3.0, 0.5, "");
  ProcessByLine p;
  p.SetInputCube(in.get());
  CubeAttributeOutput real;
  real.setPixelType(Real);
  p.SetOutputCube(folder.filePath("out.cub"), real, average.outputSamples(),
                  average.outputLines(), 2);
  // With the input dropped, the output is the one cube left for the in-place run. The reduction
  // reads the input through its own pointer, and the cube stays open because the test owns it.
  p.ClearInputCubes();
  p.ProcessCubeInPlace(average, false);
  // Ends the run before the output is opened again by name.
  p.EndProcess();

  Cube out(folder.filePath("out.cub"));
  for (int b = 1; b <= 2; b++) {
    EXPECT_EQ(bandValues(out, b), (std::vector<double>{1000.0 * b + 22, 1000.0 * b + 25,
                                                       1000.0 * b + 52, 1000.0 * b + 55}));
  }
}
