/*
 * Small cubes with computed values are shown in a viewport, and the pixels of its pixmap are
 * compared with what the stretch should make of those values. The fake data thread holds requests
 * until a test answers them, here by reading the registered cube. Tests can thus look at the
 * pixmap while lines are still missing as well as after the last one. Stretch pairs are set before
 * the host is shown, and the scale is asserted where a test computes pixel positions from it.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "Cube.h"
#include "FakeCubeDataThread.h"
#include "GuiScreenshot.h"
#include "LineManager.h"
#include "SpecialPixel.h"
#include "Stretch.h"
#include "ViewerTesting.h"
#include "ViewportBuffer.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The old pairs go first, so the stretch consists of the given pairs alone. Callers list them by
  // ascending input value.
  void setPairs(Stretch &stretch, std::initializer_list<std::pair<double, double>> pairs) {
    stretch.RemoveAllPairs();
    for (const auto &pair : pairs) {
      stretch.AddPair(pair.first, pair.second);
    }
  }

  //! Answers every request through the real read of the registered cube.
  void replyFromCube(FakeCubeDataThread &thread) {
    // The count is read again after each answer, so requests made while an answer is handled are
    // served too.
    while (thread.unansweredCount() > 0) {
      thread.replyFromCube();
    }
  }

  class CubeViewportPaint : public ::testing::Test {
    protected:
      // Tests build their own host as a local variable, which is destroyed before these members
      // that it depends on.
      TemporaryFolder folder;
      FakeCubeDataThread thread;
  };
}

TEST_F(CubeViewportPaint, AGrayRampShowsThroughItsStretchPixelByPixel) {
  // Four lines step by 1 and neighbouring samples by 4, so the ramp covers the whole numbers from
  // 0 to 63 * 4 + 3 = 255.
  const CubeValues ramp = [](int sample, int line, int) {
    return (sample - 1) * 4.0 + (line - 1) % 4;
  };
  ViewerHost host(writeCube(folder.filePath("ramp.cub"), 64, 48, 1, Real, ramp), 64, 48,
                  &thread);
  setPairs(host.viewport->fixed, {{0.0, 0.0}, {128.0, 255.0}});
  host.show();
  replyFromCube(thread);
  ASSERT_DOUBLE_EQ(host.viewport->scale(), 1.0);

  const QImage image = host.viewport->pixmap().toImage();
  // Mismatches are counted rather than checked one by one, as a wrong stretch could otherwise
  // report thousands of pixels.
  int wrong = 0;
  for (int y = 0; y < 48; y++) {
    for (int x = 0; x < 64; x++) {
      // Column 0 shows sample 1; the stretch's slope is 255 / 128, exact in binary.
      const double value = ramp(x + 1, y + 1, 1);
      const int expected = value >= 128.0 ? 255 : (int)(value * 255.0 / 128.0 + 0.5);
      wrong += image.pixel(x, y) != qRgb(expected, expected, expected);
    }
  }
  EXPECT_EQ(wrong, 0);
  GuiScreenshot::save(host.window.get(), "ramp");
}

TEST_F(CubeViewportPaint, SpecialPixelsAndValuesBeyondThePairsShowBlackOrWhite) {
  const double row[] = {Null, Lis, Lrs, His, Hrs, 10.0, 150.0, 250.0};
  // Null, Lis and Lrs turn black, His and Hrs white. Of the valid values, 10 lies below the first
  // pair and shows 0 instead of that pair's 50, and 250 lies above the last and shows 255 instead
  // of 150. Between them 150 becomes 50 + (150 - 100) * 100 / 100 = 100.
  const int expected[] = {0, 0, 0, 255, 255, 0, 100, 255};
  ViewerHost host(writeCube(folder.filePath("specials.cub"), 8, 1, 1, Real,
                            [&](int sample, int, int) { return row[sample - 1]; }),
                  256, 32, &thread);
  setPairs(host.viewport->fixed, {{100.0, 50.0}, {200.0, 150.0}});
  host.show();
  replyFromCube(thread);
  ASSERT_DOUBLE_EQ(host.viewport->scale(), 32.0);

  const QImage image = host.viewport->pixmap().toImage();
  for (int sample = 1; sample <= 8; sample++) {
    int x = 0, y = 0;
    host.viewport->cubeToViewport(sample, 1.0, x, y);
    const int value = expected[sample - 1];
    EXPECT_EQ(image.pixel(x, y), qRgb(value, value, value)) << "sample " << sample;
  }
  GuiScreenshot::save(host.window.get(), "specials");
}

TEST_F(CubeViewportPaint, ColourChannelsShowTheirOwnBandsInRedGreenBlueOrder) {
  const CubeValues bands = [](int sample, int line, int band) {
    return band == 1 ? sample * 15.0 : band == 2 ? line * 15.0 : 40.0;
  };
  ViewerHost host(writeCube(folder.filePath("rgb.cub"), 16, 16, 3, Real, bands), 64, 64,
                  &thread);
  host.show();
  replyFromCube(thread);
  host.viewport->viewRGB(3, 2, 1);
  replyFromCube(thread);
  ASSERT_TRUE(host.viewport->isColor());
  EXPECT_EQ(host.viewport->restretched.size(), 4);

  Cube &cube = host.cube;
  expectPlainMapping(host.viewport, readBand(cube, 3), readBand(cube, 2), readBand(cube, 1));
  int x = 0, y = 0;
  host.viewport->cubeToViewport(2.0, 5.0, x, y);
  EXPECT_EQ(host.viewport->pixmap().toImage().pixel(x, y), qRgb(40, 75, 30));
  GuiScreenshot::save(host.window.get(), "rgb");

  host.viewport->viewRGB(1, 2, 3);
  replyFromCube(thread);
  EXPECT_EQ(host.viewport->pixmap().toImage().pixel(x, y), qRgb(30, 75, 40));
}

TEST_F(CubeViewportPaint, EveryPixelTypeShowsExactlyAsThePlainMappingShowsIt) {
  // Valid values across each type's range with every special pixel among them.
  const CubeValues values = [](int sample, int line, int) {
    const double specials[] = {Null, Lis, Lrs, His, Hrs};
    if (sample <= 5 && line % 3 == 0) return specials[sample - 1];
    return double((sample * 37 + line * 11) % 241) - 20.0;
  };
  const struct {
    PixelType type;
    const char *name;
  } types[] = {{UnsignedByte, "UnsignedByte"},       {SignedByte, "SignedByte"},
               {UnsignedWord, "UnsignedWord"},       {SignedWord, "SignedWord"},
               {UnsignedInteger, "UnsignedInteger"}, {SignedInteger, "SignedInteger"},
               {Real, "Real"},                       {Double, "Double"}};
  for (const auto &type : types) {
    SCOPED_TRACE(type.name);
    ViewerHost host(
        writeCube(folder.filePath(QString(type.name) + ".cub"), 37, 23, 1, type.type, values),
        50, 40, &thread);
    // The computed values run from -20 to 220, so some fall below the first pair and some above
    // the last.
    setPairs(host.viewport->fixed, {{-7.25, 3.0}, {60.0, 130.5}, {200.0, 251.0}});
    host.show();
    replyFromCube(thread);
    // The expected values are read back from the stored cube, because a pixel type may not hold
    // what was written, such as -20 in an unsigned byte.
    const std::vector<double> band = readBand(host.cube, 1);
    // All three channels alike: one mapping serves them.
    expectPlainGray(host.viewport, band);

    // Channels that differ in their outputs are mapped each on its own.
    Stretch red = host.viewport->redStretch();
    // Red now differs for His pixels and for values below the first pair, blue for Null, while
    // green is untouched, so no two channels share a mapping.
    red.SetHisTarget(99.0);
    red.SetBelowTarget(17.0);
    host.viewport->stretchRed(red);
    Stretch blue = host.viewport->blueStretch();
    blue.SetNullTarget(200.0);
    host.viewport->stretchBlue(blue);
    expectPlainGray(host.viewport, band);

    // Zoomed in and scrolled, the values are the same.
    host.viewport->setScale(3.0, 20.0, 11.0);
    replyFromCube(thread);
    expectPlainGray(host.viewport, band);
    // The next type uses the same thread, so no brick may be left over from this one.
    EXPECT_EQ(thread.BricksInMemory(), 0);
  }
}

TEST_F(CubeViewportPaint, WhileTheBuffersLoadAScrollKeepsTheOldPictureShifted) {
  ViewerHost host(writeCube(folder.filePath("scroll.cub"), 100, 80, 1, Real,
                            [](int sample, int line, int) { return (sample + line) % 200; }),
                  40, 30, &thread);
  host.show();
  replyFromCube(thread);
  // Centring on the middle of the cube leaves room to scroll without meeting an edge.
  host.viewport->setScale(1.0, 50.0, 40.0);
  replyFromCube(thread);
  const QImage before = host.viewport->pixmap().toImage();

  host.viewport->scrollBy(5, 0);
  ASSERT_TRUE(host.viewport->grayBuffer()->working());
  const QImage during = host.viewport->pixmap().toImage();
  int moved = 0;
  for (int y = 0; y < 30; y++) {
    // A scroll by 5 moves the old picture 5 columns left, so columns 0 to 34 show what 5 to 39
    // showed before. Columns 35 to 39 are newly uncovered, and column 37 stands for them: it stays
    // black until its data comes.
    for (int x = 0; x < 35; x++) {
      moved += during.pixel(x, y) == before.pixel(x + 5, y);
    }
    EXPECT_EQ(during.pixel(37, y), qRgb(0, 0, 0));
  }
  EXPECT_EQ(moved, 35 * 30);

  replyFromCube(thread);
  expectPlainGray(host.viewport, readBand(host.cube, 1));
}

TEST_F(CubeViewportPaint, TheAreaStaysBackgroundUntilTheLastLineHasCome) {
  ViewerHost host(writeCube(folder.filePath("wait.cub"), 20, 10, 1, Real,
                            [](int, int, int) { return 200.0; }),
                  20, 10, &thread);
  host.show();
  // The last request is held back, so the pixel has to stay black even if the line it shows has
  // already been delivered.
  while (thread.unansweredCount() > 1) {
    thread.replyFromCube();
    EXPECT_EQ(host.viewport->pixmap().toImage().pixel(5, 5), qRgb(0, 0, 0));
  }
  thread.replyFromCube();
  EXPECT_EQ(host.viewport->pixmap().toImage().pixel(5, 5), qRgb(200, 200, 200));
}
