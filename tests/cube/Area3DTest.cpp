/*
 * Checks a box in three dimensions whose edges are distances in meters: how boxes intersect, which
 * edge moves when another is set, and what is left after a refused change. A box may be flat, with
 * equal start and end, but not inverted. One test hands a box to a cube chunk, where edges become
 * pixel counts.
 */
#include <gtest/gtest.h>

#include "Area3D.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "QtPrinting.h"
#include "RawCubeChunk.h"

using namespace Tavi;

namespace {
  Displacement at(double meters) {
    return Displacement(meters, Displacement::Meters);
  }

  Area3D box(double startX, double endX) {
    return Area3D(at(startX), at(1), at(1), at(endX), at(5), at(1));
  }
}

TEST(Area3D, EmptyBoxes) {
  EXPECT_FALSE(Area3D().isValid());
  EXPECT_TRUE(Area3D() == Area3D());
  EXPECT_FALSE(Area3D().getStartX().isValid());
  EXPECT_FALSE(Area3D().getWidth().isValid());
}

TEST(Area3D, Intersections) {
  // Sharing a single edge still counts as an intersection, giving a valid box of zero width at 10;
  // a gap between the boxes gives an invalid one.
  const Area3D touching = box(1, 10).intersect(box(10, 20));
  ASSERT_TRUE(touching.isValid());
  EXPECT_EQ(touching.getStartX().meters(), 10.0);
  EXPECT_EQ(touching.getEndX().meters(), 10.0);
  EXPECT_FALSE(box(1, 10).intersect(box(11, 20)).isValid());
  EXPECT_FALSE(box(1, 10).intersect(Area3D()).isValid());
  EXPECT_TRUE(box(1, 10).intersect(box(1, 10)) == box(1, 10));
}

TEST(Area3D, MovingAndSizing) {
  Area3D area = box(1, 10);
  // Moving an edge keeps the width of 9, so the end goes to 5 + 9 = 14; setWidth below keeps the
  // start instead, ending at -4 + 2 = -2.
  area.moveStartX(at(5));
  EXPECT_EQ(area.getStartX().meters(), 5.0);
  EXPECT_EQ(area.getEndX().meters(), 14.0);
  area = box(1, 10);
  area.moveEndX(at(5));
  EXPECT_EQ(area.getStartX().meters(), -4.0);
  EXPECT_EQ(area.getEndX().meters(), 5.0);
  area.setWidth(Distance(2, Distance::Meters));
  EXPECT_EQ(area.getEndX().meters(), -2.0);
  EXPECT_EQ(area.getWidth().meters(), 2.0);

  const Area3D flat(at(3), at(4), at(1), Distance(0, Distance::Meters),
                    Distance(127, Distance::Meters), Distance(0, Distance::Meters));
  EXPECT_EQ(flat.getStartX().meters(), flat.getEndX().meters());
  // Edges are pixel centres, so a chunk counts one more than the distance: width 0 is 1 sample and
  // height 127 is 128 lines.
  const RawCubeChunk chunk(flat, 128 * 4);
  EXPECT_EQ(chunk.sampleCount(), 1);
  EXPECT_EQ(chunk.lineCount(), 128);
  EXPECT_EQ(chunk.getStartSample(), 3);
  EXPECT_EQ(chunk.getStartLine(), 4);
  EXPECT_FALSE(chunk.isDirty());
}

TEST(Area3D, InvertedBoundsLeaveAnEmptyBox) {
  Area3D area = box(1, 10);
  Testing::expectError([&] { area.setStartX(at(11)); }, IException::ProgrammerError,
                       "Cannot have a 3D area with inverted X coordinates of [11 meters] to "
                       "[10 meters]");
  // The refused call does not restore the old bounds: the whole box becomes empty, its Y edges
  // included.
  EXPECT_FALSE(area.isValid());
  EXPECT_FALSE(area.getEndY().isValid());
  Testing::expectError(
      [] { Area3D(at(1), at(2), at(3), at(1), at(1), at(3)); }, IException::ProgrammerError,
      "Cannot have a 3D area with inverted Y coordinates of [2 meters] to [1 meters]");
}
