/*
 * Checks the block of pixels that the cube classes read into and write from. A buffer holds two
 * arrays, the pixels as doubles and the raw bytes in the file's pixel type, and a base position
 * that ties index 0 to a place in the cube. The tests go from index to position and back, then
 * through the checks on access and shape, and last through the ways of copying, each with its own
 * rule on what must match.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Buffer.h"
#include "IException.h"
#include "QtPrinting.h"

using namespace Tavi;

namespace {
  // An action that throws nothing gives "no error", which fails the comparison with readable text.
  QString messageOf(const std::function<void()> &action) {
    try {
      action();
    }
    catch (IException &e) {
      return e.toString(false);
    }
    return "no error";
  }
}

TEST(Buffer, DefaultIsEmpty) {
  Buffer buffer;
  EXPECT_EQ(buffer.SampleDimension(), 0);
  EXPECT_EQ(buffer.PixelCount(), 0);
  EXPECT_EQ(buffer.Type(), None);
  EXPECT_EQ(buffer.DoubleData(), nullptr);
  EXPECT_EQ(buffer.RawData(), nullptr);
}

TEST(Buffer, PositionsOfIndices) {
  Buffer buffer(3, 2, 2, Real);
  buffer.SetBasePosition(10, 20, 1);
  struct Case {
    int index, sample, line, band;
  };
  // Samples run fastest, then lines, then bands. Index 11 is 2 + 3 * (1 + 2 * 1), so it lies 2
  // samples, 1 line and 1 band from the base: 12, 21, 2.
  const Case cases[] = {{0, 10, 20, 1}, {3, 10, 21, 1}, {6, 10, 20, 2}, {11, 12, 21, 2}};
  for (const Case &c : cases) {
    int sample, line, band;
    buffer.Position(c.index, sample, line, band);
    EXPECT_EQ(sample, c.sample) << c.index;
    EXPECT_EQ(line, c.line) << c.index;
    EXPECT_EQ(band, c.band) << c.index;
    EXPECT_EQ(buffer.Index(c.sample, c.line, c.band), c.index);
  }
}

TEST(Buffer, CheckedAccessNamesTheFirstBadCoordinate) {
  Buffer buffer(3, 2, 2, Real);
  buffer.SetBasePosition(10, 20, 1);
  for (int i = 0; i < 12; i++) {
    buffer[i] = i;
  }
  EXPECT_EQ(messageOf([&] { buffer.Index(9, 20, 1); }),
            QString("**PROGRAMMER ERROR** Array subscript [9] is out of array bounds."));
  EXPECT_EQ(messageOf([&] { buffer.Index(10, 22, 1); }),
            QString("**PROGRAMMER ERROR** Array subscript [22] is out of array bounds."));
  EXPECT_EQ(messageOf([&] { buffer.Index(10, 20, 3); }),
            QString("**PROGRAMMER ERROR** Array subscript [3] is out of array bounds."));
  EXPECT_EQ(messageOf([&] { buffer.at(-1); }),
            QString("**PROGRAMMER ERROR** Array subscript [-1] is out of array bounds."));
  EXPECT_EQ(messageOf([&] { buffer.at(12); }),
            QString("**PROGRAMMER ERROR** Array subscript [12] is out of array bounds."));
  EXPECT_EQ(buffer.at(11), 11.0);
}

TEST(Buffer, ShapeChecksInOrder) {
  EXPECT_EQ(messageOf([] { Buffer(0, 5, 5, Real); }),
            QString("**PROGRAMMER ERROR** Invalid value for sample dimensions (nsamps)."));
  // Lines and bands are both zero here, and the line check answers first.
  EXPECT_EQ(messageOf([] { Buffer(5, 0, 0, Real); }),
            QString("**PROGRAMMER ERROR** Invalid value for line dimensions (nlines)."));
  EXPECT_EQ(messageOf([] { Buffer(5, 5, 0, Real); }),
            QString("**PROGRAMMER ERROR** Invalid value for band dimensions (nbands)."));
}

TEST(Buffer, CopyComparesCountsAndTypes) {
  Buffer line(4, 1, 1, Real);
  Buffer square(2, 2, 1, Real);
  for (int i = 0; i < 4; i++) {
    line[i] = i + 0.5;
  }
  // Pixel counts are compared, not shapes: 4 by 1 fits 2 by 2, and the pixels go over in index
  // order.
  square.Copy(line, true);
  EXPECT_EQ(square[3], 3.5);

  Buffer words(2, 2, 1, SignedWord);
  EXPECT_EQ(messageOf([&] { words.Copy(line, true); }),
            QString("**PROGRAMMER ERROR** Input and output buffers are not the same pixel type."));
  // With false the type check is skipped. The doubles are copied as they are, so 2.5 survives in a
  // SignedWord buffer. The count is still checked, as the three-pixel buffer below shows.
  words.Copy(line, false);
  EXPECT_EQ(words[2], 2.5);

  Buffer small(3, 1, 1, Real);
  EXPECT_EQ(messageOf([&] { small.Copy(line, false); }),
            QString("**PROGRAMMER ERROR** Input and output buffers are not the same size."));
}

TEST(Buffer, CopyConstructionCopiesBothArrays) {
  Buffer original(2, 1, 1, SignedWord);
  original.SetBasePosition(4, 5, 6);
  original[0] = 1.0;
  original[1] = 2.0;
  // The raw values differ from the doubles on purpose, so a copy that derived one array from the
  // other would be noticed.
  const short raw[2] = {7, -9};
  std::memcpy(original.RawData(), raw, sizeof(raw));

  Buffer copy(original);
  EXPECT_EQ(copy.Sample(), 4);
  EXPECT_EQ(copy.Band(), 6);
  EXPECT_EQ(copy[1], 2.0);
  EXPECT_EQ(std::memcmp(copy.RawData(), raw, sizeof(raw)), 0);
  EXPECT_NE(copy.DoubleData(), original.DoubleData());
}

TEST(Buffer, CopyOverlapOnlyFromAContainingBuffer) {
  Buffer big(10, 10, 1, Real);
  big.SetBasePosition(1, 1, 1);
  for (int i = 0; i < 100; i++) {
    big[i] = i;
  }
  Buffer part(2, 2, 1, Real);
  part.SetBasePosition(5, 5, 1);
  EXPECT_TRUE(part.CopyOverlapFrom(big));
  EXPECT_EQ(part[0], 44.0);
  EXPECT_EQ(part[3], 55.0);

  part = -1.0;
  part.SetBasePosition(10, 10, 1);
  EXPECT_FALSE(part.CopyOverlapFrom(big));
  EXPECT_EQ(part[0], -1.0);
}
