/*
 * Checks the profile calculation directly on cubes, with no viewport or window involved. The
 * fixture writes a cube of predictable values, a profile is built on it with a band and an
 * interpolation kernel, and a line or rotated rectangle yields an outcome and a list of points.
 * The cases cover the kernels, special pixels, averaging, figures too small for a step, and
 * distances on the ground. Ground units also need a ground map, which is built from the cube after
 * its label is complete.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../../projection/MappingLabels.h"
#include "../viewer/ViewerTesting.h"
#include "CameraPlugins.h"
#include "Cube.h"
#include "LineManager.h"
#include "FramerCube.h"
#include "SpatialProfile.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"
#include "TemporaryFolder.h"
#include "UniversalGroundMap.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  double plain(int sample, int line, int band) {
    return sample + 100.0 * line + 10000.0 * band;
  }

  //! The cubic-convolution weights of a fraction, written out apart from the interpolator.
  void cubic(double t, double w[4]) {
    w[0] = -t + 2 * t * t - t * t * t;
    w[1] = 1 - 2 * t * t + t * t * t;
    w[2] = t + t * t - t * t * t;
    w[3] = -t * t + t * t * t;
  }

  class SpatialProfileTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
      }

      // Each call writes a new file and destroys the cube of the previous call, so a profile or
      // reference taken from an earlier call must not be used afterwards. The path is kept for
      // tests that reopen the file.
      Cube &open(int samples, int lines, int bands = 1, const CubeValues &values = plain) {
        cube.reset(new Cube);
        path = writeCube(folder.filePath(QString("profile%1.cub").arg(++made)), samples, lines,
                         bands, Real, values);
        cube->open(path);
        return *cube;
      }

      //! Gives every pixel of a stored cube its plain value.
      static void fill(const QString &file) {
        Cube c;
        c.open(file, "rw");
        LineManager line(c);
        for (line.first(); !line.atEnd(); line.advance()) {
          for (int i = 0; i < line.size(); i++) line[i] = plain(line.Sample(i), line.Line(i), 1);
          c.write(line);
        }
      }

      // Declared before the cube on purpose of order: members are destroyed in reverse, so the
      // cube lets go of its file before the folder goes away.
      TemporaryFolder folder;
      std::unique_ptr<Cube> cube;
      QString path;
      int made = 0;
  };
}

TEST_F(SpatialProfileTest, ALineGivesOneValuePerPixelStepNumberedFromOne) {
  SpatialProfile profile(open(30, 10, 2), 2, Interpolator::NearestNeighborKernel);
  const SpatialProfile::Result r = profile.line(10.0, 4.0, 20.0, 4.0, PlotCurve::PixelNumber, nullptr);
  EXPECT_EQ(r.outcome, SpatialProfile::Complete);
  ASSERT_EQ(r.points.size(), 11);
  for (int i = 0; i < 11; i++) {
    EXPECT_EQ(r.points[i], QPointF(i + 1, plain(10 + i, 4, 2)));
  }
}

TEST_F(SpatialProfileTest, EachInterpolatorWeighsItsNeighbourhood) {
  open(30, 10);
  SpatialProfile nearest(*cube, 1, Interpolator::NearestNeighborKernel);
  SpatialProfile bilinear(*cube, 1, Interpolator::BiLinearKernel);
  SpatialProfile cubicConvolution(*cube, 1, Interpolator::CubicConvolutionKernel);

  EXPECT_EQ(nearest.value(10.4, 4.6), plain(10, 5, 1));
  EXPECT_DOUBLE_EQ(bilinear.value(10.25, 4.0), 0.75 * plain(10, 4, 1) + 0.25 * plain(11, 4, 1));
  EXPECT_DOUBLE_EQ(bilinear.value(10.0, 4.5), 0.5 * plain(10, 4, 1) + 0.5 * plain(10, 5, 1));

  double ws[4], wl[4];
  cubic(0.3, ws);
  cubic(0.6, wl);
  double expected = 0.0;
  for (int j = 0; j < 4; j++) {
    for (int i = 0; i < 4; i++) expected += wl[j] * ws[i] * plain(9 + i, 3 + j, 1);
  }
  EXPECT_NEAR(cubicConvolution.value(10.3, 4.6), expected, 1e-9);
}

TEST_F(SpatialProfileTest, WindowsReachingPastTheFirstPixelStillPlaceTheFraction) {
  // The cubic window at sample 0.8 starts at sample -1, outside the cube; its
  // Nulls make it fall back to the nearest of samples 0 and 1, which is 1.
  SpatialProfile profile(open(10, 10), 1, Interpolator::CubicConvolutionKernel);
  EXPECT_EQ(profile.value(0.8, 5.0), plain(1, 5, 1));
  // At 1.6 the cubic window still reaches sample 0, but samples 1 and 2 are both real, so the
  // result is bilinear: 0.4 * 10501 + 0.6 * 10502 = 10501.6.
  EXPECT_DOUBLE_EQ(profile.value(1.6, 5.0), 0.4 * plain(1, 5, 1) + 0.6 * plain(2, 5, 1));
  // The nearest sample to 0.3 is 0, outside the cube, so no fallback finds a value.
  EXPECT_TRUE(IsSpecial(profile.value(0.3, 5.0)));
}

TEST_F(SpatialProfileTest, SpecialPixelsGiveNoPointAndKeepTheNumbering) {
  // Nulls at samples 10 and 13 remove steps 1 and 4. The remaining points keep their step numbers
  // 2, 3, 5 and 6, so a gap in the cube stays a gap on the x axis.
  auto values = [](int s, int l, int b) { return s == 10 || s == 13 ? Null : plain(s, l, b); };
  SpatialProfile profile(open(30, 10, 1, values), 1, Interpolator::NearestNeighborKernel);
  const SpatialProfile::Result r = profile.line(10.0, 4.0, 15.0, 4.0, PlotCurve::PixelNumber, nullptr);
  ASSERT_EQ(r.points.size(), 4);
  EXPECT_EQ(r.points[0], QPointF(2, plain(11, 4, 1)));
  EXPECT_EQ(r.points[1], QPointF(3, plain(12, 4, 1)));
  EXPECT_EQ(r.points[2], QPointF(5, plain(14, 4, 1)));
  EXPECT_EQ(r.points[3], QPointF(6, plain(15, 4, 1)));

  // Past the cube's edge every position reads Null.
  const SpatialProfile::Result outside =
      profile.line(28.0, 4.0, 33.0, 4.0, PlotCurve::PixelNumber, nullptr);
  // The cube ends at sample 30, so just samples 28, 29 and 30 give points.
  ASSERT_EQ(outside.points.size(), 3);
  EXPECT_EQ(outside.points.last().x(), 3);
}

TEST_F(SpatialProfileTest, ARotatedRectangleAveragesAlongItsFirstEdge) {
  SpatialProfile profile(open(30, 20), 1, Interpolator::NearestNeighborKernel);
  // First edge from sample 5 to 15 on line 3; across it runs 4 lines down.
  const SpatialProfile::Result r = profile.rotatedRectangle(
      5.0, 3.0, 15.0, 3.0, 5.0, 7.0, PlotCurve::PixelNumber, nullptr);
  EXPECT_EQ(r.outcome, SpatialProfile::Complete);
  ASSERT_EQ(r.points.size(), 5);
  for (int j = 0; j < 5; j++) {
    EXPECT_DOUBLE_EQ(r.points[j].x(), j + 1);
    EXPECT_DOUBLE_EQ(r.points[j].y(), 10.0 + 100.0 * (3 + j) + 10000.0);
  }

  // A slanted rectangle on a cube that varies only across: each line's values agree.
  auto byLine = [](int, int l, int) { return 7.0 * l; };
  SpatialProfile slanted(open(30, 30, 1, byLine), 1, Interpolator::BiLinearKernel);
  // The first edge goes 6 samples across and 8 lines down, a length of exactly 10 pixels, so its
  // positions fall 0.6 samples and 0.8 lines apart. The first mean is 7 * 9 = 63.
  const SpatialProfile::Result s = slanted.rotatedRectangle(
      5.0, 5.0, 11.0, 13.0, 5.0, 9.0, PlotCurve::PixelNumber, nullptr);
  ASSERT_EQ(s.points.size(), 5);
  for (int j = 0; j < 5; j++) {
    // Start line 5 + j, running down 8 lines in 10 steps: the mean line is 9 + j.
    EXPECT_NEAR(s.points[j].y(), 7.0 * (9 + j), 1e-9);
  }
}

TEST_F(SpatialProfileTest, ShapesOfNoPixelStepGiveNoProfile) {
  SpatialProfile profile(open(30, 20), 1, Interpolator::BiLinearKernel);
  // Each figure has one side shorter than half a pixel: the line is about 0.32 long, the narrow
  // rectangle 0.4 wide, and the short one 0.2 along its first edge although it is 4 lines deep.
  // One side without a step is enough to end in NoSteps.
  struct Case {
    const char *name;
    SpatialProfile::Result result;
  } cases[] = {
      {"short line", profile.line(5.0, 5.0, 5.3, 5.1, PlotCurve::PixelNumber, nullptr)},
      {"narrow rectangle",
       profile.rotatedRectangle(5.0, 5.0, 15.0, 5.0, 5.0, 5.4, PlotCurve::PixelNumber, nullptr)},
      {"short rectangle",
       profile.rotatedRectangle(5.0, 5.0, 5.2, 5.0, 5.0, 9.0, PlotCurve::PixelNumber, nullptr)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result.outcome, SpatialProfile::NoSteps);
    EXPECT_TRUE(c.result.points.isEmpty());
  }
}

TEST_F(SpatialProfileTest, GroundUnitsMeasureFromTheStartAlongTheEquator) {
  // 29640 m pixels on Mars's equator, which runs through line 10.5.
  Cube &c = open(20, 20);
  // The label can be changed only while the cube is open for writing. Closing it stores the group,
  // and the cube is reopened before the ground map is built, so that the map sees the new mapping.
  c.close();
  c.open(path, "rw");
  c.putGroup(triaxialMapping("Equirectangular", {{"CenterLongitude", "130.0"},
                                                 {"CenterLatitude", "0.0"},
                                                 {"PixelResolution", "29640.0"},
                                                 {"UpperLeftCornerX", "-296400.0"},
                                                 {"UpperLeftCornerY", "296400.0"}}));
  c.close();
  c.open(path);
  UniversalGroundMap map(c);
  SpatialProfile profile(c, 1, Interpolator::NearestNeighborKernel);

  for (PlotCurve::Units units : {PlotCurve::Meters, PlotCurve::Kilometers}) {
    const double perPixel = units == PlotCurve::Meters ? 29640.0 : 29.64;
    const SpatialProfile::Result r = profile.line(2.0, 10.5, 12.0, 10.5, units, &map);
    ASSERT_EQ(r.points.size(), 11);
    EXPECT_EQ(r.points[0].x(), 0.0);
    // The tolerance scales with the unit, so metres and kilometres are held to the same relative
    // accuracy.
    for (int i = 0; i < 11; i++) EXPECT_NEAR(r.points[i].x(), perPixel * i, perPixel * 1e-9);

    const SpatialProfile::Result box =
        profile.rotatedRectangle(2.0, 8.5, 2.0, 12.5, 6.0, 8.5, units, &map);
    ASSERT_EQ(box.points.size(), 5);
    EXPECT_NEAR(box.points[0].x(), 0.0, 1e-6);
    EXPECT_NEAR(box.points[4].x(), 4 * perPixel, perPixel * 1e-9);
  }
}

TEST_F(SpatialProfileTest, GroundUnitsThroughACameraStartAtZero) {
  FramerCube framer(folder.path());
  const QString framed = framer.storedCube("framer.cub", FramerFrame{8, 6, 128, 1, 1});
  // The profile skips special pixels, so the stored cube is given real values before it is opened
  // for reading.
  fill(framed);
  Cube c;
  c.open(framed);
  UniversalGroundMap map(c);
  SpatialProfile profile(c, 1, Interpolator::BiLinearKernel);
  const SpatialProfile::Result m = profile.line(2.0, 3.0, 7.0, 3.0, PlotCurve::Meters, &map);
  const SpatialProfile::Result km = profile.line(2.0, 3.0, 7.0, 3.0, PlotCurve::Kilometers, &map);
  ASSERT_EQ(m.outcome, SpatialProfile::Complete);
  ASSERT_EQ(m.points.size(), km.points.size());
  ASSERT_GT(m.points.size(), 1);
  EXPECT_EQ(m.points[0].x(), 0.0);
  // The ground spacing through a camera is not known in advance, so the test asks for growing
  // distances and for both units to agree.
  for (int i = 1; i < m.points.size(); i++) {
    EXPECT_GT(m.points[i].x(), m.points[i - 1].x());
    EXPECT_NEAR(km.points[i].x() * 1000.0, m.points[i].x(), 1e-6);
  }
}

TEST_F(SpatialProfileTest, WithoutAGroundMapGroundUnitsFailAtTheStart) {
  SpatialProfile profile(open(30, 20), 1, Interpolator::BiLinearKernel);
  const SpatialProfile::Result r = profile.line(3.5, 4.25, 9.0, 4.0, PlotCurve::Meters, nullptr);
  EXPECT_EQ(r.outcome, SpatialProfile::StartNotProjected);
  // A failure reports the position that could not be projected, unrounded, so that a caller can
  // name it in a message.
  EXPECT_EQ(r.sample, 3.5);
  EXPECT_EQ(r.line, 4.25);
  EXPECT_TRUE(r.points.isEmpty());
  // A missing map gives an invalid point here, which matches the failed start above.
  EXPECT_FALSE(SpatialProfile::resultToSurfacePoint(nullptr).Valid());
}
