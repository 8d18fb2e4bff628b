/*
 * Checks the two-dimensional binning behind a scatter plot: pixel pairs from two cube bands are
 * counted in a grid of x and y bins. The fixture writes small cubes from formulas, reopens them
 * read-only and keeps them alive while the data built on them is in use. Some tests pin bin
 * numbers, labels and counts worked out by hand; others recount the pairs one at a time through
 * binIndex() and compare the whole grid. The rest cover alarmed bins, copying and swapping, and
 * input that has to be refused with an exception.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "../viewer/ViewerTesting.h"
#include "Cube.h"
#include "IException.h"
#include "LineManager.h"
#include "ScatterPlotData.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  std::string message(const IException &e) {
    return e.what();
  }

  // Owns the files and the cubes of one test; the pointers handed out by cube() stay valid until
  // that test ends.
  class ScatterData : public ::testing::Test {
    protected:
      //! Opens a new cube of that shape whose pixels hold the values.
      Cube *cube(int samples, int lines, int bands, const CubeValues &values,
                 PixelType type = Real) {
        // The number of cubes so far names the file: c0.cub, then c1.cub. It has to be read before
        // the new cube is added, and keeps the files of one test apart.
        const QString path = writeCube(folder.filePath(QString("c%1.cub").arg(cubes.size())),
                                       samples, lines, bands, type, values);
        // The vector holds pointers, so its growth moves those and not the cubes, and addresses
        // returned earlier remain good.
        cubes.emplace_back(new Cube);
        cubes.back()->open(path, "r");
        return cubes.back().get();
      }

      //! The data of band 1 against band 2 of a cube over the whole cube.
      ScatterPlotData data(Cube *c, int xBins, int yBins, int xBand = 1, int yBand = 2) {
        // Samples and lines count from 1 and both ends belong to the area.
        return ScatterPlotData(c, xBand, xBins, c, yBand, yBins,
                               QwtInterval(1, c->sampleCount()), QwtInterval(1, c->lineCount()));
      }

      // Declared before the cubes, so it is destroyed after them and the folder outlives the cubes
      // opened from it.
      TemporaryFolder folder;
      std::vector<std::unique_ptr<Cube>> cubes;
  };

  // Ignores the band, so both bands are equal. On 10 by 10 pixels it yields 11 to 110, each value
  // once.
  double diagonal(int sample, int line, int) {
    return sample + 10.0 * line;
  }
}

TEST_F(ScatterData, EqualBandsCountOnTheDiagonalAndExtremesBoundTheBins) {
  Cube *c = cube(10, 10, 2, diagonal);
  const ScatterPlotData d = data(c, 16, 16);
  EXPECT_EQ(d.xCubeMin(), 11.0);
  EXPECT_EQ(d.xCubeMax(), 110.0);
  EXPECT_EQ(d.yCubeMin(), 11.0);
  EXPECT_EQ(d.yCubeMax(), 110.0);
  EXPECT_EQ(d.numberOfBins(), 256);
  int total = 0, maximum = 0;
  for (int j = 0; j < 16; j++) {
    for (int i = 0; i < 16; i++) {
      const int count = d.binCount(i, j);
      // Equal bands put x and y in the same bin number, so a count off the diagonal means the axes
      // are binned differently.
      if (i != j) {
        EXPECT_EQ(count, 0) << i << "," << j;
      }
      total += count;
      maximum = std::max(maximum, count);
    }
  }
  EXPECT_EQ(total, 100);
  EXPECT_EQ(d.maxCount(), maximum);
  // The extremes land exactly on the first and last bins.
  EXPECT_EQ(d.binIndex(110.0, 110.0), 255);
  // Values outside the range by however little get -1 instead of being pulled into the edge bin.
  EXPECT_EQ(d.binIndex(11.0, 11.0), 0);
  EXPECT_EQ(d.binIndex(110.0001, 110.0), -1);
  EXPECT_EQ(d.binIndex(11.0, 10.9999), -1);
  EXPECT_EQ(d.value(110.0001, 50.0), 0.0);
  EXPECT_EQ(d.binXYIndices(10.9999, 50.0), std::make_pair(-1, -1));
  // Given two bin coordinates, binCount() answers 0 outside the grid; given one index it throws,
  // as a later test checks.
  EXPECT_EQ(d.binCount(16, 0), 0);
  EXPECT_EQ(d.binCount(-1, 0), 0);
  EXPECT_EQ(d.value(110.0, 110.0), double(d.binCount(15, 15)));
  EXPECT_EQ(d.interval(Qt::XAxis).minValue(), 11.0);
  EXPECT_EQ(d.interval(Qt::YAxis).maxValue(), 110.0);
  EXPECT_EQ(d.interval(Qt::ZAxis).maxValue(), double(maximum));
  // An empty hint tells Qwt that the data has no pixel size of its own to align with.
  EXPECT_TRUE(d.pixelHint(QRectF(0, 0, 10, 10)).isEmpty());
  const std::vector<double> xs = d.discreteXValues();
  ASSERT_EQ(xs.size(), 16u);
  EXPECT_EQ(xs[0], 11.0);
  // Labels step by the range over the number of bins, so label 8 is 11 + 0.5 * 99 = 60.5 and the
  // last one lies a step below the maximum.
  EXPECT_EQ(xs[8], 11.0 + 8.0 / 16.0 * 99.0);
}

// The line-wise binning against the per-point look-up over every stored
// type and widths around the vector steps, with special pixels scattered in.
TEST_F(ScatterData, LineBinningEqualsThePerPointLookUp) {
  for (PixelType type : {UnsignedByte, SignedWord, UnsignedWord, SignedInteger, Real, Double}) {
    for (int samples : {1, 2, 3, 4, 5, 7, 9, 17}) {
      auto values = [](int s, int l, int b) -> double {
        if ((s * 7 + l * 3 + b) % 11 == 0) return Null;
        if ((s + l * 5 + b) % 13 == 0) return b == 1 ? Lrs : His;
        // Whole numbers from 1 to 97 in band 1 and from 1 to 193 in band 2, which fit the
        // narrowest type, a byte.
        return 1.0 + ((s * 37 + l * 11 + b * 5) % 97) * (b == 1 ? 1.0 : 2.0);
      };
      Cube *c = cube(samples, 6, 2, values, type);
      // Unequal bin counts reveal swapped axes, which a square grid could hide.
      const ScatterPlotData d = data(c, 8, 13);
      const std::vector<double> xs = readBand(*c, 1), ys = readBand(*c, 2);
      std::map<int, int> expected;
      for (size_t k = 0; k < xs.size(); k++) {
        {
          const double x = xs[k], y = ys[k];
          // One special half is enough to drop the pair.
          if (IsSpecial(x) || IsSpecial(y)) continue;
          const int index = d.binIndex(x, y);
          if (index >= 0) expected[index]++;
        }
      }
      // Mismatches are tallied and reported once for each cube, instead of one failure for each of
      // the 104 bins.
      int wrong = 0, maximum = 0;
      for (int index = 0; index < d.numberOfBins(); index++) {
        const int want = expected.count(index) ? expected[index] : 0;
        maximum = std::max(maximum, want);
        if (d.binCount(index) != want) wrong++;
      }
      EXPECT_EQ(wrong, 0) << "type " << type << ", " << samples << " samples";
      EXPECT_EQ(d.maxCount(), maximum);
    }
  }
}

// Areas read a block of lines at a time, against the pixel pairs looked up
// one by one: cubes whose tile rows differ in height (and a band-sequential
// one), areas that start and end inside tile rows, and one that runs past
// the cubes' last line.
TEST_F(ScatterData, BlockReadsCountTheAreasPixelPairs) {
  auto x = [](int s, int l, int) { return double((s * 7 + l * 13) % 101); };
  auto y = [](int s, int l, int) { return (l % 17 == 0) ? Null : double((s * 3 + l * l) % 89); };
  auto made = [this](Cube::Format format, PixelType type, const CubeValues &values) {
    const QString path = folder.filePath(QString("f%1.cub").arg(cubes.size()));
    {
      // The inner block destroys the writing cube before the same path is opened for reading.
      Cube writing;
      writing.setDimensions(5, 600, 1);
      writing.setPixelType(type);
      writing.setFormat(format);
      writing.create(path);
      LineManager line(writing);
      for (line.first(); !line.atEnd(); line.advance()) {
        for (int i = 0; i < line.size(); i++) line[i] = values(line.Sample(i), line.Line(i), 1);
        writing.write(line);
      }
    }
    cubes.emplace_back(new Cube);
    cubes.back()->open(path, "r");
    return cubes.back().get();
  };
  // Tiles of 300 lines (Real) and of 200 lines (Double), and whole bands.
  Cube *xTiles = made(Cube::Tile, Real, x);
  Cube *yTiles = made(Cube::Tile, Double, y);
  Cube *yBands = made(Cube::Bsq, Real, y);
  const std::vector<double> xs = readBand(*xTiles, 1), ys = readBand(*yTiles, 1);
  struct Area {
    double firstLine, lastLine;
  };
  for (Cube *yCube : {yTiles, yBands}) {
    for (const Area area : {Area{1, 600}, Area{150.4, 577}, Area{199.6, 201}, Area{590, 620}}) {
      const ScatterPlotData d(xTiles, 1, 16, yCube, 1, 16, QwtInterval(2, 5),
                              QwtInterval(area.firstLine, area.lastLine));
      std::map<int, int> expected;
      // The first line is rounded to the nearest and the last is truncated: 150.4 starts at 150,
      // 199.6 at 200, and 620 is held to the cube's 600 lines.
      for (int line = int(std::floor(area.firstLine + 0.5)); line <= std::min(600, int(area.lastLine));
           line++) {
        for (int sample = 2; sample <= 5; sample++) {
          const size_t k = size_t(line - 1) * 5 + size_t(sample - 1);
          if (IsSpecial(xs[k]) || IsSpecial(ys[k])) continue;
          const int index = d.binIndex(xs[k], ys[k]);
          if (index >= 0) expected[index]++;
        }
      }
      int wrong = 0;
      for (int index = 0; index < d.numberOfBins(); index++) {
        // A mismatch is a bool and adds 1.
        wrong += d.binCount(index) != (expected.count(index) ? expected[index] : 0);
      }
      EXPECT_EQ(wrong, 0) << "lines " << area.firstLine << " to " << area.lastLine
                          << (yCube == yBands ? ", band-sequential y" : ", tiled y");
    }
  }
}

TEST_F(ScatterData, SpecialPixelsCountNowhere) {
  Cube *c = cube(4, 1, 2, [](int s, int, int b) {
    if (b == 2 && s == 2) return Null;
    if (b == 1 && s == 3) return Hrs;
    return double(s);
  });
  const ScatterPlotData d = data(c, 8, 8);
  // x extremes come from samples 1, 2 and 4; y from 1, 3 and 4.
  EXPECT_EQ(d.xCubeMax(), 4.0);
  EXPECT_EQ(d.yCubeMin(), 1.0);
  int total = 0;
  for (int i = 0; i < d.numberOfBins(); i++) total += d.binCount(i);
  // Samples 2 and 3 each lack one half, which leaves the pairs (1, 1) and (4, 4). The extremes, in
  // contrast, are taken from each band by itself.
  EXPECT_EQ(total, 2);
}

TEST_F(ScatterData, BinIndicesLabelsAndTheirErrors) {
  // x runs from 1 to 8 and y from 101 to 104, the ranges behind the labels below.
  Cube *c = cube(8, 4, 2, [](int s, int l, int b) { return b == 1 ? s : 100.0 + l; });
  const ScatterPlotData d = data(c, 512, 512);
  EXPECT_EQ(d.numberOfBins(), 262144);
  struct Bad {
    int index;
    const char *text;
  };
  for (const Bad &bad : {Bad{262144, "Bin at index [262144] not found. There are [262144] bins"},
                         Bad{-1, "Bin at index [-1] not found. There are [262144] bins"}}) {
    // Caught by hand because the text is checked as well; EXPECT_THROW would only see the type.
    try {
      d.binXYIndices(bad.index);
      ADD_FAILURE() << "no error for " << bad.index;
    }
    catch (IException &e) {
      EXPECT_NE(message(e).find(bad.text), std::string::npos) << message(e);
    }
    EXPECT_THROW(d.binXY(bad.index), IException);
    EXPECT_THROW(d.binCount(bad.index), IException);
  }
  // Indices run along x first: 513 = 1 + 1 * 512.
  EXPECT_EQ(d.binXYIndices(513), std::make_pair(1, 1));
  EXPECT_EQ(d.binXY(0), std::make_pair(1.0, 101.0));
  const std::pair<double, double> last = d.binXY(262143);
  EXPECT_EQ(last.first, 1.0 + 511.0 / 512.0 * 7.0);
  EXPECT_EQ(last.second, 101.0 + 511.0 / 512.0 * 3.0);
  // Integers select the overload for bin coordinates, giving 1027. Doubles would be looked up as
  // pixel values, and y = 2 lies outside 101 to 104.
  EXPECT_EQ(d.binIndex(3, 2), 3 + 2 * 512);
  // Needs its own range check: 512 + 0 * 512 is a valid index, but that of bin (0, 1).
  EXPECT_EQ(d.binIndex(512, 0), -1);
  EXPECT_EQ(d.binIndex(0, -1), -1);
}

TEST_F(ScatterData, AlarmedBinsAnswerTheMaximumCount) {
  Cube *c = cube(10, 10, 2, diagonal);
  ScatterPlotData d = data(c, 16, 16);
  // The bin has to be empty at first, so that a count seen later can only come from the alarm.
  ASSERT_EQ(d.binCount(15, 0), 0);
  // Alarms are set by pixel values but queried by index: x in bin 15 and y in bin 0 make 15 + 0 *
  // 16 = 15.
  d.alarm(110.0, 11.0);
  EXPECT_TRUE(d.isAlarmed(15));
  EXPECT_EQ(d.value(110.0, 11.0), double(d.maxCount()));
  // Any point of the bin: it reaches half a bin below the maximum.
  EXPECT_EQ(d.value(110.0 - 0.4 * 99.0 / 15.0, 11.0), double(d.maxCount()));
  // An alarm outside the range is ignored without an error.
  d.alarm(500.0, 11.0);
  EXPECT_EQ(d.value(500.0, 11.0), 0.0);
  d.clearAlarms();
  EXPECT_EQ(d.value(110.0, 11.0), 0.0);
  EXPECT_FALSE(d.isAlarmed(15));
}

TEST_F(ScatterData, CopiesDuplicateTheBinsAndSwapsKeepTheIntervals) {
  Cube *c = cube(10, 10, 2, diagonal);
  ScatterPlotData first = data(c, 16, 16);
  first.alarm(11.0, 11.0);
  // The caller owns what copy() returns. Its intervals start out invalid and have to be set before
  // the copy can serve a plot.
  std::unique_ptr<ScatterPlotData> copy(first.copy());
  EXPECT_FALSE(copy->interval(Qt::XAxis).isValid());
  EXPECT_FALSE(copy->interval(Qt::ZAxis).isValid());
  EXPECT_EQ(copy->maxCount(), first.maxCount());
  EXPECT_TRUE(copy->isAlarmed(0));
  for (int i = 0; i < 256; i++) ASSERT_EQ(copy->binCount(i), first.binCount(i));
  // The copy has its own set of alarms, so clearing the original leaves it untouched.
  first.clearAlarms();
  EXPECT_TRUE(copy->isAlarmed(0));

  Cube *other = cube(3, 2, 2, [](int s, int l, int b) { return b * 100.0 + s + l; });
  ScatterPlotData second = data(other, 8, 8);
  const QwtInterval firstX = first.interval(Qt::XAxis);
  // Bins and cube extremes change places but intervals do not: afterwards the first object's x
  // values start at 102 while its x interval still starts at 11. Whoever swaps has to set the
  // intervals anew.
  first.swap(second);
  EXPECT_EQ(first.xCubeMin(), 102.0);
  EXPECT_EQ(first.numberOfBins(), 64);
  EXPECT_EQ(second.xCubeMin(), 11.0);
  EXPECT_EQ(second.numberOfBins(), 256);
  EXPECT_EQ(first.interval(Qt::XAxis), firstX);

  ScatterPlotData assigned = data(other, 8, 8);
  // Assigns 256 bins over 64, so the storage has to grow; bin (15, 15) exists only in the larger
  // grid.
  assigned = second;
  EXPECT_EQ(assigned.numberOfBins(), 256);
  EXPECT_EQ(assigned.binCount(15, 15), second.binCount(15, 15));
}

TEST_F(ScatterData, ConstantOrEmptyBandsAndImpossibleBinCountsAreRefused) {
  struct Case {
    const char *name;
    CubeValues values;
    int xBins, yBins;
    const char *text;
  };
  // Each case breaks one condition. A constant or wholly special band gives no ascending range to
  // map to bins, and 1048576 squared is 2^40, which a 32-bit product would wrap to 0.
  const Case cases[] = {
      {"constant x", [](int s, int, int b) { return b == 1 ? 5.0 : s; }, 8, 8,
       "Input pairs must be in ascending order"},
      {"constant y", [](int s, int, int b) { return b == 2 ? 5.0 : s; }, 8, 8,
       "Input pairs must be in ascending order"},
      {"no valid y", [](int s, int, int b) { return b == 2 ? Null : s; }, 8, 8,
       "Input pairs must be in ascending order"},
      {"too many bins", diagonal, 1048576, 1048576, "by [1048576] bins cannot be made"},
      {"no bins", diagonal, 0, 8, "[0] by [8] bins cannot be made"},
  };
  for (const Case &test : cases) {
    Cube *c = cube(4, 3, 2, test.values);
    try {
      // The result is dropped, since the constructor itself has to throw.
      data(c, test.xBins, test.yBins);
      ADD_FAILURE() << "no error for " << test.name;
    }
    catch (IException &e) {
      EXPECT_NE(message(e).find(test.text), std::string::npos) << test.name << ": " << message(e);
    }
  }
  Cube *c = cube(4, 3, 2, diagonal);
  // Pixels and bin counts are fine here; only band 3 does not exist in a cube of two bands.
  EXPECT_THROW(data(c, 8, 8, 1, 3), IException);
}
