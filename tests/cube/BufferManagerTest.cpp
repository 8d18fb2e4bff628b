/*
 * Checks the managers that walk a buffer over a cube, together with the portal that is placed
 * freely. A manager turns a zero-based position into the sample, line and band of the buffer's
 * first pixel, while its Set methods take numbers that start at 1. Moving past the last position
 * is no error: it returns false and leaves the manager at its end, whereas numbers below the
 * minimum throw. The cubes are given dimensions but never created on disk.
 */
#include <gtest/gtest.h>

#include "BandManager.h"
#include "BoxcarManager.h"
#include "Brick.h"
#include "Cube.h"
#include "IException.h"
#include "LineManager.h"
#include "Portal.h"
#include "QtPrinting.h"
#include "SampleManager.h"
#include "TileManager.h"

using namespace Tavi;

namespace {
  //! A closed cube that only reports its dimensions, which is all a manager needs.
  Cube &cubeOf(Cube &cube, int samples, int lines, int bands) {
    cube.setDimensions(samples, lines, bands);
    return cube;
  }

  struct Base {
    int sample, line, band;
  };

  void expectBase(const Buffer &buffer, const Base &base) {
    EXPECT_EQ(buffer.Sample(), base.sample);
    EXPECT_EQ(buffer.Line(), base.line);
    EXPECT_EQ(buffer.Band(), base.band);
  }

  // Gives the text of a thrown IException, or "no error" when the action returns, so that a
  // missing refusal shows up as a plain text mismatch.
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

TEST(LineManager, PositionsRunAcrossBands) {
  Cube cube;
  LineManager lines(cubeOf(cube, 100, 50, 3));
  EXPECT_EQ(lines.positionCount(), 150);
  EXPECT_EQ(lines.SampleDimension(), 100);
  EXPECT_TRUE(lines.SetLine(1, 2));
  EXPECT_EQ(lines.position(), 50);
  expectBase(lines, {1, 1, 2});
  EXPECT_TRUE(lines.SetLine(51, 1));
  EXPECT_EQ(lines.position(), 50);
  EXPECT_FALSE(lines.SetLine(1, 4));
  EXPECT_TRUE(lines.atEnd());

  EXPECT_EQ(messageOf([&] { lines.SetLine(0, 1); }),
            QString("**PROGRAMMER ERROR** LineManager is unable to set the line to [0]. Minimum "
                    "line value is 1."));
  EXPECT_EQ(messageOf([&] { lines.SetLine(1, 0); }),
            QString("**PROGRAMMER ERROR** LineManager is unable to set the line for band [0]. "
                    "Minimum band value is 1."));
}

TEST(LineManager, ReverseVisitsBandsFastest) {
  Cube cube;
  LineManager lines(cubeOf(cube, 100, 50, 3), true);
  const Base expected[] = {{1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {1, 2, 1}};
  int i = 0;
  for (lines.first(); !lines.atEnd() && i < 4; lines.advance(), i++) {
    expectBase(lines, expected[i]);
  }
  lines.SetLine(2, 1);
  expectBase(lines, {1, 1, 2});
}

TEST(Managers, PositioningOperationsOfEachShape) {
  Cube cube;
  cubeOf(cube, 100, 50, 3);
  SampleManager samples(cube);
  EXPECT_TRUE(samples.SetSample(100, 1));
  EXPECT_EQ(samples.position(), 99);
  expectBase(samples, {100, 1, 1});
  samples.SetSample(1, 2);
  EXPECT_EQ(samples.position(), 100);
  expectBase(samples, {1, 1, 2});

  Cube small;
  BandManager spectra(cubeOf(small, 10, 20, 5));
  EXPECT_EQ(spectra.positionCount(), 200);
  // Spectra run along the samples and then the lines: (2 - 1) * 10 + 3 - 1 = 12.
  spectra.SetBand(3, 2);
  EXPECT_EQ(spectra.position(), 12);
  expectBase(spectra, {3, 2, 1});
  EXPECT_EQ(spectra.BandDimension(), 5);

  Cube tiled;
  TileManager tiles(cubeOf(tiled, 300, 200, 2), 128, 128);
  EXPECT_EQ(tiles.positionCount(), 12);
  tiles.SetTile(4, 1);
  expectBase(tiles, {1, 129, 1});
  tiles.SetTile(1, 2);
  expectBase(tiles, {1, 1, 2});
}

TEST(Managers, ArgumentChecks) {
  Cube cube;
  cubeOf(cube, 10, 10, 2);
  SampleManager samples(cube);
  BandManager spectra(cube);
  TileManager tiles(cube, 4, 4);
  Brick brick(cube, 2, 2, 1);
  const struct {
    std::function<void()> action;
    const char *message;
  } cases[] = {
      {[&] { samples.SetSample(0, 1); }, "Invalid value for argument [sample]"},
      {[&] { samples.SetSample(1, 0); }, "Invalid value for argument [band]"},
      {[&] { spectra.SetBand(0, 1); }, "Invalid value for argument [sample]"},
      {[&] { spectra.SetBand(1, 0); }, "Invalid value for argument [line]"},
      {[&] { tiles.SetTile(0, 1); }, "Invalid value for argument [tile]"},
      {[&] { tiles.SetTile(1, 0); }, "Invalid value for argument [band]"},
      {[&] { brick.SetBrick(0); }, "Invalid value for argument [brick]"},
      {[&] { brick.setpos(-1); }, "Invalid value for argument [map]"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(messageOf(c.action), "**PROGRAMMER ERROR** " + QString(c.message) + ".");
  }
}

TEST(Brick, WalkKeepsFullShapeAtTheEdges) {
  Cube cube;
  Brick brick(cubeOf(cube, 300, 200, 2), 128, 128, 1);
  EXPECT_EQ(brick.positionCount(), 12);
  const Base expected[] = {{1, 1, 1},   {129, 1, 1},   {257, 1, 1},   {1, 129, 1},
                           {129, 129, 1}, {257, 129, 1}, {1, 1, 2},     {129, 1, 2},
                           {257, 1, 2}, {1, 129, 2},   {129, 129, 2}, {257, 129, 2}};
  int i = 0;
  for (brick.first(); !brick.atEnd(); brick.advance()) {
    ASSERT_LT(i, 12);
    expectBase(brick, expected[i++]);
    // The third brick of a row starts at sample 257 with 44 samples left in the cube, yet it keeps
    // its 128.
    EXPECT_EQ(brick.SampleDimension(), 128);
  }
  EXPECT_EQ(i, 12);
  EXPECT_FALSE(brick.setpos(12));
  EXPECT_TRUE(brick.atEnd());
  // A manager at its end can be positioned again. Brick 1 is position 0.
  brick.SetBrick(1);
  EXPECT_EQ(brick.position(), 0);
}

TEST(Brick, ResizeKeepsTheWalk) {
  Brick brick(10, 10, 1, 2, 2, 1, Real);
  // The buffer grows to 4 by 4 but the steps stay 2 pixels long, so position 1 still starts at
  // sample 3 and neighbouring bricks overlap.
  brick.Resize(4, 4, 1);
  EXPECT_EQ(brick.PixelCount(), 16);
  brick.setpos(1);
  expectBase(brick, {3, 1, 1});
}

// Shapes whose pixel count wraps an int to a small count (0, 65536,
// 262144) would have given arrays far shorter than the shape.
TEST(Brick, ShapesBeyondAnIntPixelCountAreRefused) {
  struct Shape {
    int samples, lines, bands;
  };
  const Shape shapes[] = {{65536, 65536, 1}, {65537, 65536, 1}, {65536, 32769, 4}};
  const QString refused = "**ERROR** Unable to allocate dynamic memory.";
  for (const Shape &s : shapes) {
    EXPECT_EQ(messageOf([&] { Brick(s.samples, s.lines, s.bands, s.samples, s.lines, s.bands,
                                    UnsignedByte); }),
              refused)
        << s.samples << " x " << s.lines << " x " << s.bands;

    Brick brick(10, 10, 1, 2, 2, 1, Real);
    EXPECT_EQ(messageOf([&] { brick.Resize(s.samples, s.lines, s.bands); }), refused);
    // A refused Resize must leave the old four pixels usable, so the last one is written and read
    // back.
    EXPECT_EQ(brick.PixelCount(), 4);
    brick[3] = 1.5;
    EXPECT_EQ(brick.at(3), 1.5);
  }
}

TEST(BoxcarManager, CentredOnEachPixel) {
  Cube cube;
  cubeOf(cube, 5, 5, 1);
  BoxcarManager box(cube, 3, 3);
  EXPECT_EQ(box.positionCount(), 25);
  box.setpos(0);
  expectBase(box, {0, 0, 1});
  box.setpos(6);
  expectBase(box, {1, 1, 1});

  BoxcarManager even(cube, 4, 4);
  even.setpos(6);
  // An even box has no middle pixel: 4 samples around sample 2 start at 1, leaving one pixel
  // before it and two after.
  expectBase(even, {1, 1, 1});
}

TEST(BufferManager, AssignmentAndSwap) {
  Brick big(10, 10, 1, 5, 5, 1, Real);
  Brick small(10, 10, 1, 2, 2, 1, Real);
  big.setpos(1);
  big[0] = 7.0;
  // Assignment takes over shape, pixels and position. Position 1 in steps of 5 starts at sample 6.
  small = big;
  EXPECT_EQ(small.SampleDimension(), 5);
  EXPECT_EQ(small[0], 7.0);
  EXPECT_EQ(small.position(), 1);
  expectBase(small, {6, 1, 1});

  Brick other(10, 10, 1, 2, 2, 1, Real);
  other.setpos(3);
  // The walk positions change places, 1 for 3, while small keeps the five samples it got from the
  // assignment.
  small.swap(other);
  EXPECT_EQ(small.position(), 3);
  EXPECT_EQ(small.SampleDimension(), 5);
  EXPECT_EQ(other.position(), 1);
}

TEST(Portal, PlacedAroundItsHotSpot) {
  Portal portal(2, 2, Real);
  // With no hot spot given the base is the nearest pixel, 10.4 to 10 and 20.6 to 21. The portal
  // below has its hot spot at 1, 1, so its base lies one pixel before the place asked for.
  portal.PlaceAt(10.4, 20.6, 1);
  expectBase(portal, {10, 21, 1});
  Portal centred(3, 3, Real, 1.0, 1.0);
  centred.PlaceAt(10.0, 20.0, 2);
  expectBase(centred, {9, 19, 2});
}
