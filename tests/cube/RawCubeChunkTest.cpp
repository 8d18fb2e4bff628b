/*
 * Checks a block of raw cube bytes held in memory: its extent, its dirty flag, typed access to its
 * elements and the replacement of its whole buffer. Each test builds its own chunk.
 */
#include <gtest/gtest.h>

#include "IException.h"
#include "QtPrinting.h"
#include "RawCubeChunk.h"

using namespace Tavi;

TEST(RawCubeChunk, ExtentAndCleanZeroBytes) {
  RawCubeChunk chunk(1, 1, 1, 128, 128, 1, 65536);
  EXPECT_EQ(chunk.sampleCount(), 128);
  EXPECT_EQ(chunk.lineCount(), 128);
  EXPECT_EQ(chunk.bandCount(), 1);
  EXPECT_EQ(chunk.getStartSample(), 1);
  EXPECT_EQ(chunk.getStartLine(), 1);
  EXPECT_EQ(chunk.getStartBand(), 1);
  EXPECT_FALSE(chunk.isDirty());
  EXPECT_EQ(chunk.getByteCount(), 65536);
  EXPECT_EQ(chunk.getRawData(), QByteArray(65536, '\0'));
}

TEST(RawCubeChunk, ElementsAndDirtiness) {
  RawCubeChunk chunk(1, 1, 1, 4, 1, 1, 16);
  chunk.setData(2.5f, 3);
  EXPECT_TRUE(chunk.isDirty());
  EXPECT_EQ(chunk.getFloat(3), 2.5f);
  // The argument's type selects the overload, so the casts here and below matter: -7 and 200 are
  // plain ints without them.
  chunk.setData(short(-7), 1);
  EXPECT_EQ(chunk.getShort(1), -7);
  chunk.setData((unsigned char)200, 0);
  EXPECT_EQ(chunk.getChar(0), 200);
}

TEST(RawCubeChunk, RawDataMustKeepItsSize) {
  RawCubeChunk chunk(1, 1, 1, 2, 2, 1, 4);
  QByteArray same("abcd");
  chunk.setRawData(same);
  EXPECT_TRUE(chunk.isDirty());
  EXPECT_EQ(chunk.getRawData(), same);
  chunk.setData((unsigned char)'z', 0);
  // A write into the chunk must not show through in the caller's array, although QByteArray shares
  // its storage between copies until one is modified.
  EXPECT_EQ(same, QByteArray("abcd"));

  try {
    chunk.setRawData(QByteArray("abc"));
    FAIL();
  }
  catch (IException &e) {
    EXPECT_EQ(e.toString(false),
              QString("**PROGRAMMER ERROR** Cannot set raw data on a RawCubeChunk with a "
                      "differently sized data array."));
  }
  // The refused call leaves the buffer as it was, including the earlier write of z.
  EXPECT_EQ(chunk.getRawData(), QByteArray("zbcd"));
}
