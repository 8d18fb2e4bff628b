/*
 * Runs the boxcar and quick filter drivers over small cubes and compares pixels, counts and error
 * messages with values worked out by hand, then tests the QuickFilter class on its own. In a
 * driver run the cubes and window size are set first, StartProcess calls one of the callbacks
 * below, and EndProcess comes before the output is read back by path. The drivers treat edges
 * differently: boxcar windows hold Null outside the cube, while quick filter windows mirror the
 * lines and columns next to the edge.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Buffer.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "ProcessByBoxcar.h"
#include "ProcessByQuickFilter.h"
#include "ProcessCubes.h"
#include "Progress.h"
#include "QuickFilter.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The most negative double is -max(); numeric_limits::min() would be the smallest positive
  // normal value and would shut out zero and all negative pixels.
  const double lowest = -std::numeric_limits<double>::max();
  const double highest = std::numeric_limits<double>::max();

  //! 1 to 9 row by row on band 1, ten times that on band 2.
  double grid(int sample, int line, int band) {
    return (3 * (line - 1) + sample) * (band == 1 ? 1.0 : 10.0);
  }

  // Averages what is not special, so the Null pixels beyond the edge do not pull the mean down. A
  // window without one valid pixel would give 0.0 / 0, which is NaN; a 3 x 3 window centred inside
  // these cubes has at least four.
  void validMean(Buffer &window, double &result) {
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < window.size(); i++) {
      if (!IsSpecial(window[i])) {
        sum += window[i];
        count++;
      }
    }
    result = sum / count;
  }

  // The input buffer only tells how many samples there are; the values come from the filter, which
  // is asked by zero-based sample index.
  void average(Buffer &in, Buffer &out, QuickFilter &filter) {
    for (int i = 0; i < in.size(); i++) {
      out[i] = filter.Average(i);
    }
  }

  void counts(Buffer &in, Buffer &out, QuickFilter &filter) {
    for (int i = 0; i < in.size(); i++) {
      out[i] = filter.Count(i);
    }
  }

  class FilterDriversTest : public ::testing::Test {
    protected:
      QString input(const QString &name, int ns, int nl, int nb,
                    const PixelValue &value = grid) {
        const QString path = folder.filePath(name);
        makeCube(path, ns, nl, nb, value);
        return path;
      }
      QString path(const QString &name) const {
        return folder.filePath(name);
      }

      // The test framework builds a new fixture for each test, so files of the same name in
      // different tests do not meet.
      TemporaryFolder folder;
  };
}


TEST_F(FilterDriversTest, BoxcarWindowsReadNullOutsideTheCube) {
  ProcessByBoxcar p;
  p.SetInputCube(input("in.cub", 3, 3, 2), CubeAttributeInput());
  p.SetOutputCube(path("out.cub"), realOutput(), 3, 3, 2);
  p.SetBoxcarSize(3, 3);
  p.StartProcess(validMean);
  // One step per line and band, 3 * 2 = 6; the counter stands one past the last step once the run
  // is over.
  EXPECT_EQ(p.Progress()->MaximumSteps(), 6);
  EXPECT_EQ(p.Progress()->CurrentStep(), 7);
  p.EndProcess();

  const std::vector<double> band1 = {3.0, 3.5, 4.0, 4.5, 5.0, 5.5, 6.0, 6.5, 7.0};
  std::vector<double> expected = band1;
  for (double v : band1) {
    expected.push_back(10.0 * v);
  }
  EXPECT_EQ(cubePixels(path("out.cub")), expected);

  // The same process object is used again: the boxcar size does not outlast the finished run and
  // has to be set anew, even for the same cubes.
  p.SetInputCube(path("in.cub"), CubeAttributeInput());
  p.SetOutputCube(path("again.cub"), realOutput(), 3, 3, 2);
  expectError([&]() { p.StartProcess(validMean); }, IException::ProgrammerError,
              "Use the SetBoxcarSize method to set the boxcar size");
}


TEST_F(FilterDriversTest, BoxcarChecks) {
  ProcessByBoxcar p;
  p.SetBoxcarSize(3, 3);
  expectError([&]() { p.StartProcess(validMean); }, IException::ProgrammerError,
              "You must specify exactly one input cube");
  p.SetInputCube(input("in.cub", 3, 3, 1), CubeAttributeInput());
  expectError([&]() { p.StartProcess(validMean); }, IException::ProgrammerError,
              "You must specify exactly one output cube");
  // With one input and one output in place the check of the dimensions is reached, and 4 output
  // samples do not match 3.
  p.SetOutputCube(path("out.cub"), realOutput(), 4, 3, 1);
  expectError([&]() { p.StartProcess(validMean); }, IException::ProgrammerError,
              "The number of samples in the input and output cubes must match");
}


TEST_F(FilterDriversTest, QuickFilterReflectsLinesAndColumns) {
  ProcessByQuickFilter p;
  p.SetFilterParameters(3, 3, lowest, highest, 0);
  p.SetInputCube(input("in.cub", 3, 3, 2), CubeAttributeInput());
  p.SetOutputCube(path("out.cub"), realOutput(), 3, 3, 2);
  p.StartProcess(average);
  EXPECT_EQ(p.Progress()->CurrentStep(), 7);
  p.EndProcess();

  // Line 1's window holds lines 2, 1, 2; sample 1's holds columns 2, 1, 2.
  std::vector<double> expected;
  for (int band : {1, 10}) {
    for (int ninths : {33, 36, 39, 42, 45, 48, 51, 54, 57}) {
      expected.push_back(band * ninths / 9.0);
    }
  }
  const std::vector<double> pixels = cubePixels(path("out.cub"));
  ASSERT_EQ(pixels.size(), expected.size());
  for (size_t i = 0; i < pixels.size(); i++) {
    // The averages pass through 32-bit pixels, so the expected value is rounded to float in the
    // same way before the exact comparison.
    EXPECT_EQ(pixels[i], double(float(expected[i]))) << i;
  }
}


TEST_F(FilterDriversTest, QuickFilterRangeLeavesValuesOut) {
  ProcessByQuickFilter p;
  p.SetFilterParameters(3, 1, 2.0, 8.0, 0);
  p.SetInputCube(input("in.cub", 3, 3, 1, [](int s, int l, int b) {
                   return s == 2 && l == 2 ? Null : grid(s, l, b);
                 }),
                 CubeAttributeInput());
  p.SetOutputCube(path("out.cub"), realOutput(), 3, 3, 1);
  p.StartProcess(counts);
  p.EndProcess();
  // Line 1: 1 is below the range (columns 2,1,2 | 1,2,3 | 2,3,2); line 2 has Null
  // in its middle; line 3: 9 is above the range.
  EXPECT_EQ(cubePixels(path("out.cub")),
            (std::vector<double>{2, 2, 3, 1, 2, 1, 3, 2, 2}));
}


TEST_F(FilterDriversTest, QuickFilterSizeLimits) {
  struct Case {
    int ns, nl, width, height;
    QString message;
  };
  // Mirroring can reach at most n - 1 pixels past an edge, so a window may be 2 * n - 1 long: one
  // line refuses height 3 and two lines take it; two samples refuse width 5 and three take it.
  for (const Case &c : {Case{3, 1, 1, 1, ""}, Case{3, 1, 1, 3, "Boxcar height is too big for cube size"},
                        Case{3, 2, 1, 3, ""}, Case{2, 3, 5, 1, "Boxcar width is too big for cube size"},
                        Case{3, 3, 5, 1, ""}}) {
    // Width and height as two digits: 13 in a failure message is width 1, height 3.
    SCOPED_TRACE(c.width * 10 + c.height);
    ProcessByQuickFilter p;
    p.SetFilterParameters(c.width, c.height, lowest, highest, 0);
    p.SetInputCube(input("in.cub", c.ns, c.nl, 1), CubeAttributeInput());
    p.SetOutputCube(path("out.cub"), realOutput(), c.ns, c.nl, 1);
    if (c.message.isEmpty()) {
      p.StartProcess(average);
    }
    else {
      expectError([&]() { p.StartProcess(average); }, IException::UserError, c.message);
    }
    p.EndProcess();
    QFile::remove(path("out.cub"));
  }

  // No filter parameters are set here, and still the errors are those about the number of cubes
  // and their bands.
  ProcessByQuickFilter p;
  expectError([&]() { p.StartProcess(average); }, IException::ProgrammerError,
              "StartProcess only supports exactly one input file");
  p.SetInputCube(input("in.cub", 3, 3, 1), CubeAttributeInput());
  expectError([&]() { p.StartProcess(average); }, IException::ProgrammerError,
              "StartProcess only supports exactly one output file");
  p.SetOutputCube(path("o.cub"), realOutput(), 3, 3, 2);
  expectError([&]() { p.StartProcess(average); }, IException::ProgrammerError,
              "The bands in the input and output cube must match");
}


TEST(QuickFilterTest, ConstructionChecks) {
  struct Case {
    int ns, width, height;
    QString message;
  };
  // The order of the checks shows in the messages: width 0 is even too, but is reported as below
  // one. In the last case 5 exceeds 2 * 2 - 1 = 3.
  for (const Case &c : {
           Case{0, 3, 3, "Invalid value for [ns] in QuickFilter constructor"},
           Case{10, 0, 3, "[Width] must be must be greater than or equal to one in QuickFilter constructor"},
           Case{10, 4, 3, "[Width] must be must be odd in QuickFilter constructor"},
           Case{10, 3, -1, "[Height] must be must be greater than or equal to one in QuickFilter constructor"},
           Case{10, 3, 2, "[Height] must be must be odd in QuickFilter constructor"},
           Case{2, 5, 1, "[Width] must be at most twice [ns] less one in QuickFilter constructor"},
       }) {
    expectError([&]() { QuickFilter filter(c.ns, c.width, c.height); },
                IException::ProgrammerError, c.message);
  }
}


TEST(QuickFilterTest, WindowStatistics) {
  QuickFilter filter(5, 3, 3);
  EXPECT_EQ(filter.HalfWidth(), 1);
  EXPECT_EQ(filter.Low(), lowest);
  EXPECT_EQ(filter.High(), highest);
  const double a[] = {1, 2, 3, 4, 5};
  const double b[] = {2, 2, Null, 4, 6};
  const double c[] = {3, 2, 3, 4, 7};
  filter.AddLine(a);
  filter.AddLine(b);
  filter.AddLine(c);
  // The window is full at three lines. The refused fourth must leave no trace, or the count of 9
  // below would be off.
  expectError([&]() { filter.AddLine(a); }, IException::ProgrammerError,
              "Number of lines added exceeds boxcar height ... use RemoveLine before AddLine");

  // Sample 0 covers columns 1, 0, 1.
  EXPECT_EQ(filter.Count(0), 9);
  EXPECT_DOUBLE_EQ(filter.Average(0), (2 + 1 + 2 + 2 + 2 + 2 + 2 + 3 + 2) / 9.0);
  EXPECT_EQ(filter.Count(2), 8);
  // Samples 3 and 4 are asked in rising order here and in falling order after the reset. The
  // results must be equal to the last bit, so an average may not depend on which sample was asked
  // before.
  const double stepped = filter.Average(3);
  const double stepped4 = filter.Average(4);
  filter.Reset();
  filter.AddLine(a);
  filter.AddLine(b);
  filter.AddLine(c);
  EXPECT_EQ(filter.Average(4), stepped4);
  EXPECT_EQ(filter.Average(3), stepped);
  expectError([&]() { filter.Average(5); }, IException::ProgrammerError,
              "Sample index [5] is outside the line of [5] samples in QuickFilter");

  // The minimum is capped at the 3 * 3 pixels of the window. Sample 2 has only 8 valid ones
  // because of the Null, so its average becomes Null.
  filter.SetMinimumPixels(20);
  EXPECT_EQ(filter.MinimumPixels(), 9);
  EXPECT_EQ(filter.Average(2), Null);
  expectError([&]() { filter.SetMinimumPixels(-1); }, IException::ProgrammerError,
              "Pixels must be greater than or equal to zero in [QuickFilter::SetMinimumPixels]");
  expectError([&]() { filter.SetMinMax(3.0, 3.0); }, IException::ProgrammerError,
              "Minimum must be less than maximum in [QuickFilter::SetMinMax]");

  // Taking out the same values that were added empties the window. Even with a minimum of zero
  // pixels the average of nothing is Null.
  filter.RemoveLine(a);
  filter.RemoveLine(b);
  filter.RemoveLine(c);
  filter.SetMinimumPixels(0);
  EXPECT_EQ(filter.Count(2), 0);
  EXPECT_EQ(filter.Average(2), Null);
}


TEST(QuickFilterTest, VarianceEdges) {
  QuickFilter one(1, 1, 1);
  const double single[] = {4.0};
  one.AddLine(single);
  EXPECT_EQ(one.Variance(0), Null);

  QuickFilter same(3, 3, 1);
  const double tenths[] = {0.1, 0.1, 0.1};
  same.AddLine(tenths);
  // 0.1 has no exact binary form, so the difference of two rounded sums could leave a tiny
  // residue; the comparison demands exactly zero.
  EXPECT_EQ(same.Variance(1), 0.0);

  QuickFilter spread(3, 3, 1);
  const double values[] = {1.0, 2.0, 4.0};
  spread.AddLine(values);
  // The squares add up to 21 and the sum is 7, so (21 - 49 / 3) / 2 = 7 / 3: the divisor is the
  // count less one, which is also why a single value has no variance.
  EXPECT_DOUBLE_EQ(spread.Variance(1), 7.0 / 3.0);
}
