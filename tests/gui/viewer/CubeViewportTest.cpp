/*
 * Drives a viewport over small cubes and checks its geometry, limits, signals and reloading
 * against numbers worked out by hand. Showing a host makes the viewport ask for data, which
 * arrives when replyAll is called, so a test calls it after a step whose data it needs. Counts of
 * requests and released bricks, or a look into the gray buffer, tell a reload from a copy or from
 * no work at all. Positions pass through contents pixels, which are cube coordinates times the
 * scale; the scroll bars hold the contents pixel shown at the middle of the drawing area.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "Brick.h"
#include "Cube.h"
#include "CubeDataThread.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "FakeCubeDataThread.h"
#include "IException.h"
#include "LineManager.h"
#include "SpecialPixel.h"
#include "ViewerTesting.h"
#include "ViewportBuffer.h"

using namespace Tavi;
using namespace Tavi::Testing;

// Lets a QVariant hold the button, which the signal spies need to record it and value() needs to
// read it back.
Q_DECLARE_METATYPE(Qt::MouseButton)

namespace {
  class CubeViewportTest : public ::testing::Test {
    protected:
      // The name comes from the three sizes, as in c100x80x2.cub, so a second call with the same
      // sizes in one test writes to the same path.
      QString cubePath(int samples, int lines, int bands = 1) {
        return writeCube(folder.filePath(QString("c%1x%2x%3.cub").arg(samples).arg(lines).arg(bands)),
                         samples, lines, bands);
      }

      // Tests make their hosts as local variables, so a host is destroyed before the thread and
      // the folder it uses.
      TemporaryFolder folder;
      FakeCubeDataThread thread;
  };

  //! Shows the host, loads it, and loads it again at a scale centred on a cube point.
  void loadedAt(ViewerHost &host, FakeCubeDataThread &thread, double scale, double sample,
                double line) {
    // The first round of replies completes the load at the fitting scale, so after the second
    // round the buffers hold only the view that the test asked for.
    host.show();
    thread.replyAll();
    host.viewport->setScale(scale, sample, line);
    thread.replyAll();
  }

  //! A brick of new values over part of a band, as the data thread reports a change.
  std::unique_ptr<Brick> changedBrick(int sample, int line, int band, int samples, int lines,
                                      double value) {
    std::unique_ptr<Brick> brick(new Brick(samples, lines, 1, samples, lines, 1, Real));
    brick->SetBasePosition(sample, line, band);
    for (int i = 0; i < brick->size(); i++) {
      (*brick)[i] = value;
    }
    return brick;
  }
}

TEST_F(CubeViewportTest, OnlyAnOpenCubeKnownToTheDataThreadCanBeViewed) {
  QWidget parent;
  expectError([&] { TestViewport(nullptr, &thread, &parent); }, IException::ProgrammerError,
              "Can not view NULL cube pointer");
  Cube closed;
  expectError([&] { TestViewport(&closed, &thread, &parent); }, IException::ProgrammerError,
              "Can not view unopened cube");
  Cube unknown(FileName(cubePath(4, 4)));
  expectError([&] { TestViewport(&unknown, &thread, &parent); }, IException::ProgrammerError,
              "Cube does not exist in this CubeDataThread");

  // Without a data thread the viewport makes its own; without geometry it has none.
  TestViewport own(&unknown, nullptr, &parent);
  EXPECT_EQ(own.camera(), nullptr);
  EXPECT_EQ(own.projection(), nullptr);
  EXPECT_EQ(own.universalGroundMap(), nullptr);
  // A viewport that has not been shown has no scale yet, which it reports as -1.
  EXPECT_EQ(own.scale(), -1.0);
  EXPECT_FALSE(own.isColor());
  EXPECT_EQ(own.grayBand(), 1);
  EXPECT_FALSE(own.grayBuffer()->enabled());
  EXPECT_EQ(own.redBuffer(), nullptr);
  EXPECT_TRUE(own.pixmap().isNull());
  EXPECT_EQ(own.sizeHint(), QSize(512, 512));
  EXPECT_EQ(own.viewport()->objectName(), "viewport");
  // This viewport lives on the stack, so the test must not close it: closing would make Qt delete
  // it.
  EXPECT_TRUE(own.testAttribute(Qt::WA_DeleteOnClose));
}

TEST_F(CubeViewportTest, ConversionsFollowTheScaleAndTheScrollBars) {
  ViewerHost host(cubePath(100, 80), 40, 30, &thread);
  loadedAt(host, thread, 2.0, 50.0, 40.0);
  CubeViewport *viewport = host.viewport;
  // The scroll positions are one contents pixel beyond the centred point.
  EXPECT_EQ(viewport->horizontalScrollBar()->value(), 101);
  EXPECT_EQ(viewport->verticalScrollBar()->value(), 81);

  struct Case {
    int x, y;
    double sample, line;
  };
  // With scroll values 101 and 81 and a middle at (20, 15), the sample is (x + 101 - 20) / 2 and
  // the line (y + 81 - 15) / 2. Pixel (0, 0) gives 40.5 and 33. The last case lies outside the
  // drawing area and follows the same formula.
  for (const Case &c : {Case{0, 0, 40.5, 33.0}, Case{20, 15, 50.5, 40.5}, Case{39, 29, 60.0, 47.5},
                        Case{-3, 101, 39.0, 83.5}}) {
    double sample = 0.0, line = 0.0;
    viewport->viewportToCube(c.x, c.y, sample, line);
    EXPECT_DOUBLE_EQ(sample, c.sample);
    EXPECT_DOUBLE_EQ(line, c.line);
  }
  int x = 0, y = 0;
  viewport->cubeToViewport(50.0, 40.0, x, y);
  EXPECT_EQ(QPoint(x, y), QPoint(19, 14));
  // cubeToContents rounds to the nearest contents pixel, truncating towards zero.
  viewport->cubeToContents(0.2, -0.3, x, y);
  EXPECT_EQ(QPoint(x, y), QPoint(0, 0));
  // 10.26 * 2 + 0.5 = 21.02 becomes 21, and 3.74 * 2 + 0.5 = 7.98 becomes 7.
  viewport->cubeToContents(10.26, 3.74, x, y);
  EXPECT_EQ(QPoint(x, y), QPoint(21, 7));

  double ss = 0, es = 0, sl = 0, el = 0;
  viewport->getCubeArea(ss, es, sl, el);
  EXPECT_DOUBLE_EQ(ss, 40.5);
  EXPECT_DOUBLE_EQ(es, 60.0);
  EXPECT_DOUBLE_EQ(sl, 33.0);
  EXPECT_DOUBLE_EQ(el, 47.5);

  // The area is cut at the cube's edges.
  viewport->setScale(0.25, 50.0, 40.0);
  thread.replyAll();
  viewport->getCubeArea(ss, es, sl, el);
  EXPECT_EQ(ss, 1.0);
  EXPECT_EQ(sl, 1.0);
  EXPECT_EQ(es, 100.0);
  EXPECT_EQ(el, 80.0);
}

TEST_F(CubeViewportTest, CentringPutsThePointOnePixelBeforeTheMiddle) {
  ViewerHost host(cubePath(100, 80), 40, 30, &thread);
  host.show();
  thread.replyAll();
  for (double scale : {1.0, 1.5, 3.0}) {
    host.viewport->setScale(scale);
    // The points stay far enough from the edges that no scroll bar reaches its end, where the
    // point could not be centred. At scale 1.5, sample 33.25 is contents pixel 50 after rounding,
    // the bar stands at 51, and 50 - 51 + 20 = 19.
    for (const QPointF &point : {QPointF(50, 40), QPointF(33.25, 41.5), QPointF(70, 50)}) {
      host.viewport->center(point.x(), point.y());
      int x = 0, y = 0;
      host.viewport->cubeToViewport(point.x(), point.y(), x, y);
      EXPECT_EQ(QPoint(x, y), QPoint(19, 14)) << scale << " " << point.x();
    }
  }
  thread.replyAll();
  EXPECT_FALSE(host.viewport->grayBuffer()->working());
}

TEST_F(CubeViewportTest, ScalesAreLimitedByTheDrawingAreaAndTheCube) {
  ViewerHost host(cubePath(10, 5), 40, 30, &thread);
  host.show();
  thread.replyAll();
  CubeViewport *viewport = host.viewport;
  // A small cube is enlarged to fit.
  EXPECT_DOUBLE_EQ(viewport->fitScaleWidth(), 4.0);
  EXPECT_DOUBLE_EQ(viewport->fitScaleHeight(), 6.0);
  // The smaller of the two fits is used, so that the whole cube is visible.
  EXPECT_DOUBLE_EQ(viewport->scale(), 4.0);

  struct Case {
    double asked, given;
  };
  // The largest scale lets one cube pixel fill the longer side of the drawing area, 40. The
  // smallest shrinks the shorter side of the cube to one pixel, 1 / 5 = 0.2.
  for (const Case &c : {Case{1000.0, 40.0}, Case{40.0, 40.0}, Case{0.001, 0.2}, Case{0.2, 0.2},
                        Case{7.5, 7.5}}) {
    viewport->setScale(c.asked);
    EXPECT_DOUBLE_EQ(viewport->scale(), c.given) << c.asked;
  }

  // At a limit, zooming further changes nothing and asks for nothing.
  viewport->setScale(40.0);
  thread.replyAll();
  QSignalSpy scaleChanges(viewport, &CubeViewport::scaleChanged);
  const int before = thread.requests().size();
  viewport->setScale(80.0);
  // 80 is cut to 40, the scale already set, so both calls count as no change.
  viewport->setScale(40.0);
  EXPECT_EQ(scaleChanges.size(), 0);
  EXPECT_EQ(thread.requests().size(), before);
}

TEST_F(CubeViewportTest, ADrawingAreaOfNoSizeTakesAnyScale) {
  // The limits come from the drawing area, so without one there is nothing to limit by: both
  // scales here would be cut in the case above.
  ViewerHost host(cubePath(10, 5), 0, 0, &thread);
  ASSERT_EQ(host.viewport->viewport()->size(), QSize(0, 0));
  host.viewport->setScale(1000.0);
  EXPECT_EQ(host.viewport->scale(), 1000.0);
  host.viewport->setScale(0.0001);
  EXPECT_EQ(host.viewport->scale(), 0.0001);
}

TEST_F(CubeViewportTest, PlusAndMinusZoomByTwoWithinTheLimits) {
  ViewerHost host(cubePath(100, 80), 40, 30, &thread);
  host.show();
  thread.replyAll();
  CubeViewport *viewport = host.viewport;
  // The fit is min(40 / 100, 30 / 80) = 0.375. Four doublings give 6, still below the limit; the
  // next ones give 12 and 24, and then 48 is cut to 40.
  const double fit = viewport->scale();
  for (int i = 0; i < 4; i++) {
    QTest::keyClick(viewport, Qt::Key_Plus);
  }
  EXPECT_DOUBLE_EQ(viewport->scale(), 16 * fit);
  for (int i = 0; i < 4; i++) {
    QTest::keyClick(viewport, Qt::Key_Plus);
  }
  EXPECT_DOUBLE_EQ(viewport->scale(), 40.0);
  QTest::keyClick(viewport, Qt::Key_Minus);
  EXPECT_DOUBLE_EQ(viewport->scale(), 20.0);
  // Twelve halvings of 20 would end near 0.005, so the last steps meet the lower limit of one over
  // the cube's 80 lines.
  for (int i = 0; i < 12; i++) {
    QTest::keyClick(viewport, Qt::Key_Minus);
  }
  EXPECT_DOUBLE_EQ(viewport->scale(), 1.0 / 80.0);
  thread.replyAll();
}

TEST_F(CubeViewportTest, ScrollBarsStartAtOneAndScrollsStopAtTheirEnds) {
  ViewerHost host(cubePath(100, 80), 40, 30, &thread);
  host.show();
  thread.replyAll();
  CubeViewport *viewport = host.viewport;
  viewport->setScale(1.0);
  thread.replyAll();

  viewport->updateScrollBars(1, 1);
  EXPECT_EQ(viewport->horizontalScrollBar()->minimum(), 1);
  EXPECT_EQ(viewport->horizontalScrollBar()->maximum(), 100);
  EXPECT_EQ(viewport->verticalScrollBar()->maximum(), 80);
  // A page is half the drawing area, 40 / 2 and 30 / 2.
  EXPECT_EQ(viewport->horizontalScrollBar()->pageStep(), 20);
  EXPECT_EQ(viewport->verticalScrollBar()->pageStep(), 15);
  // The middle of the drawing area shows contents pixel 1.
  double sample = 0.0, line = 0.0;
  viewport->viewportToCube(20, 15, sample, line);
  EXPECT_EQ(sample, 1.0);
  EXPECT_EQ(line, 1.0);

  viewport->updateScrollBars(50, 40);
  // The spy is made after the bars are placed, so that it counts the scrolls alone.
  QSignalSpy screen(viewport, &CubeViewport::screenPixelsChanged);
  viewport->scrollBy(1000, -1000);
  EXPECT_EQ(viewport->horizontalScrollBar()->value(), 100);
  EXPECT_EQ(viewport->verticalScrollBar()->value(), 1);
  EXPECT_EQ(screen.size(), 1);
  thread.replyAll();

  const int before = thread.requests().size();
  viewport->scrollBy(0, 0);
  // The bars stand at 100 and 1, so this scroll pushes against both ends and must cost neither a
  // signal nor a request.
  viewport->scrollBy(5, -5);
  EXPECT_EQ(screen.size(), 1);
  EXPECT_EQ(thread.requests().size(), before);
}

// A point typed into the find dialog or mapped from a ground point on the
// far side of a body may lie farther off the cube than any int can count.
TEST_F(CubeViewportTest, APointFarBeyondTheCubeCentresAtTheNearestEnds) {
  ViewerHost host(cubePath(100, 80), 40, 30, &thread);
  host.show();
  thread.replyAll();
  CubeViewport *viewport = host.viewport;
  viewport->setScale(2.0);
  thread.replyAll();
  QScrollBar *horizontal = viewport->horizontalScrollBar();
  QScrollBar *vertical = viewport->verticalScrollBar();

  struct Case {
    double sample, line;
    bool high;
  };
  // At scale 2, sample 1.0e12 is contents pixel 2.0e12, far above the largest 32-bit int, about
  // 2.1e9. Converting such a double to int is undefined in C++, so it has to be limited while
  // still a double. 5000 fits an int and is merely off the cube.
  for (const Case &c : {Case{1.0e12, 4.0e15, true}, Case{-1.0e12, -4.0e15, false},
                        Case{5000.0, 9000.0, true}, Case{1.0e300, 1.0e300, true},
                        Case{-1.0e300, -1.0e300, false}}) {
    // Going back to the middle first keeps a case from passing on the position that the one before
    // it left behind.
    viewport->center(50.0, 40.0);
    viewport->center(c.sample, c.line);
    EXPECT_EQ(horizontal->value(), c.high ? horizontal->maximum() : 1) << c.sample;
    EXPECT_EQ(vertical->value(), c.high ? vertical->maximum() : 1) << c.line;
    int x = 0, y = 0;
    // The pixel for such a point cannot be exact, but it must stay on the right side of the
    // drawing area and not wrap round to the other.
    viewport->cubeToViewport(c.sample, c.line, x, y);
    EXPECT_EQ(x > 40, c.high) << c.sample;
    EXPECT_EQ(y < 0, !c.high) << c.line;
    thread.replyAll();
    EXPECT_FALSE(viewport->grayBuffer()->working());
  }
}

// A point beyond the end of the scroll range moves the view only to that end:
// the picture moves as far as the view does, not as far as the point lies.
TEST_F(CubeViewportTest, CentringBeyondTheScrollEndsMovesThePictureAsTheViewMoves) {
  // The value changes by 3 per sample and by 1 per line, so a picture moved by a wrong distance
  // differs from the right one.
  const QString ramp = writeCube(folder.filePath("ramp.cub"), 100, 80, 1, Real,
                                 [](int s, int l, int) { return double((3 * s + l) % 200); });
  ViewerHost host(ramp, 40, 30, &thread);
  host.show();
  thread.replyAll();
  CubeViewport *viewport = host.viewport;
  viewport->setScale(1.0);
  thread.replyAll();

  struct Case {
    QPointF from, to;
  };
  // At scale 1 the bars stand one beyond the point and end at 100 and 80. The first case starts at
  // the ends and does not move. The second goes from 96 to 100, so the picture moves 4 pixels and
  // not 25. The third moves by one pixel each way, and the last meets no end and moves the full 5.
  for (const Case &c : {Case{{100, 80}, {110, 85}}, Case{{95, 40}, {120, 40}},
                        Case{{1, 1}, {-10, -5}}, Case{{50, 40}, {55, 45}}}) {
    viewport->center(c.from.x(), c.from.y());
    thread.replyAll();
    viewport->center(c.to.x(), c.to.y());
    thread.replyAll();
    const QImage shown = viewport->pixmap().toImage();
    // Painting afresh gives the picture that moving the old one should have led to.
    viewport->paintPixmap();
    EXPECT_EQ(shown, viewport->pixmap().toImage()) << c.to.x() << "," << c.to.y();
  }
}

TEST_F(CubeViewportTest, MouseSignalsCarryTheButtonWithTheModifierBits) {
  ViewerHost host(cubePath(100, 80), 40, 30, &thread);
  host.show();
  thread.replyAll();
  // Must come before the spies are made, since a spy looks up the types of a signal's arguments
  // when it is constructed.
  qRegisterMetaType<Qt::MouseButton>();
  CubeViewport *viewport = host.viewport;
  QSignalSpy press(viewport, &CubeViewport::mouseButtonPress);
  QSignalSpy release(viewport, &CubeViewport::mouseButtonRelease);
  QSignalSpy doubleClick(viewport, &CubeViewport::mouseDoubleClick);
  QSignalSpy move(viewport, qOverload<QPoint, Qt::MouseButton>(&CubeViewport::mouseMove));
  QSignalSpy movePoint(viewport, qOverload<QPoint>(&CubeViewport::mouseMove));

  // The value travels as one Qt::MouseButton: button plus modifier bits.
  const auto with = [](Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    // Buttons and modifiers use separate bits, so adding them loses nothing: left is 0x1 and shift
    // 0x02000000, which together make 0x02000001.
    return static_cast<Qt::MouseButton>(int(button) + int(modifiers));
  };
  QTest::mousePress(viewport->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
  QTest::mouseRelease(viewport->viewport(), Qt::RightButton,
                      Qt::ControlModifier | Qt::AltModifier, QPoint(7, 8));
  QTest::mouseDClick(viewport->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(9, 10));
  QMouseEvent moved(QEvent::MouseMove, QPointF(11, 12), Qt::NoButton, Qt::LeftButton,
                    Qt::ShiftModifier);
  QApplication::sendEvent(viewport->viewport(), &moved);

  ASSERT_GE(press.size(), 1);
  EXPECT_EQ(press[0][0].toPoint(), QPoint(5, 6));
  EXPECT_EQ(press[0][1].value<Qt::MouseButton>(), with(Qt::LeftButton, Qt::ShiftModifier));
  ASSERT_EQ(release.size(), 1);
  EXPECT_EQ(release[0][1].value<Qt::MouseButton>(),
            with(Qt::RightButton, Qt::ControlModifier | Qt::AltModifier));
  ASSERT_EQ(doubleClick.size(), 1);
  EXPECT_EQ(doubleClick[0][0].toPoint(), QPoint(9, 10));
  // A move has no button of its own, only the modifiers.
  ASSERT_EQ(move.size(), 1);
  EXPECT_EQ(move[0][0].toPoint(), QPoint(11, 12));
  EXPECT_EQ(move[0][1].value<Qt::MouseButton>(), with(Qt::NoButton, Qt::ShiftModifier));
  EXPECT_EQ(movePoint.size(), 1);

  QSignalSpy enter(viewport, &CubeViewport::mouseEnter);
  QSignalSpy leave(viewport, &CubeViewport::mouseLeave);
  QEvent entered(QEvent::Enter);
  QApplication::sendEvent(viewport->viewport(), &entered);
  // Mouse tracking is on only while the pointer is inside; with it Qt sends moves although no
  // button is held.
  EXPECT_TRUE(viewport->viewport()->hasMouseTracking());
  QEvent left(QEvent::Leave);
  QApplication::sendEvent(viewport->viewport(), &left);
  EXPECT_FALSE(viewport->viewport()->hasMouseTracking());
  EXPECT_EQ(enter.size(), 1);
  EXPECT_EQ(leave.size(), 1);
}

TEST_F(CubeViewportTest, SinglePixelsAreReadStraightFromTheCube) {
  ViewerHost host(cubePath(10, 8, 3), 40, 30, &thread);
  // The host has not been shown and no request has been answered, so this value cannot come from a
  // loaded buffer.
  EXPECT_EQ(host.viewport->grayPixel(3, 4), defaultValue(3, 4, 1));
  // Past the cube's last sample the brick reads Null beyond it, not the pixel.
  EXPECT_EQ(host.viewport->grayPixel(10, 8), defaultValue(10, 8, 1));
  host.show();
  // Each channel gets a band that differs from its own place in the order, so a mix-up of channels
  // would show.
  host.viewport->viewRGB(3, 1, 2);
  EXPECT_EQ(host.viewport->redPixel(2, 5), defaultValue(2, 5, 3));
  EXPECT_EQ(host.viewport->greenPixel(2, 5), defaultValue(2, 5, 1));
  EXPECT_EQ(host.viewport->bluePixel(2, 5), defaultValue(2, 5, 2));
  // Requests still waiting prove that the three colour values did not need the data thread.
  EXPECT_EQ(thread.unansweredCount() > 0, true);
  thread.replyAll();
}

TEST_F(CubeViewportTest, AChangedBrickRefillsOnlyTheCellsOfItsOwnPixels) {
  ViewerHost host(cubePath(100, 80, 2), 40, 30, &thread);
  // At scale 2 each cube pixel covers two columns, half on each side of its centre.
  loadedAt(host, thread, 2.0, 50.0, 40.0);
  CubeViewport *viewport = host.viewport;
  ViewportBuffer *gray = viewport->grayBuffer();
  const QRect rect = gray->bufferXYRect();
  // The buffer's lines count from the top of its rectangle and their values from its left edge, so
  // viewport coordinates are shifted by both. dx picks a neighbouring column of the same line.
  const auto cell = [&](double sample, double line, int dx = 0) {
    int x = 0, y = 0;
    viewport->cubeToViewport(sample, line, x, y);
    return gray->getLine(y - rect.top())[x + dx - rect.left()];
  };
  const int before = thread.requests().size();

  std::unique_ptr<Brick> brick = changedBrick(48, 39, 1, 3, 2, 7.0);
  thread.BrickChanged(1, brick.get());
  EXPECT_EQ(thread.requests().size(), before);
  // Each answered request has released one brick, so the count equals the requests until the
  // changed brick is added to it. It must be given back exactly once, since the data thread lent
  // it.
  ASSERT_EQ(thread.released().size(), before + 1);
  EXPECT_EQ(thread.released().last(), brick.get());
  for (int sample = 48; sample <= 50; sample++) {
    EXPECT_EQ(cell(sample, 39), 7.0);
    EXPECT_EQ(cell(sample, 40), 7.0);
    // Both columns of the pixel: the one left of its centre too.
    EXPECT_EQ(cell(sample, 40, -1), 7.0);
  }
  // The pixels around it keep their values.
  EXPECT_EQ(cell(47, 39), defaultValue(47, 39, 1));
  EXPECT_EQ(cell(51, 40), defaultValue(51, 40, 1));
  EXPECT_EQ(cell(51, 40, -1), defaultValue(51, 40, 1));
  EXPECT_EQ(cell(48, 38), defaultValue(48, 38, 1));
  EXPECT_EQ(cell(48, 41), defaultValue(48, 41, 1));
  const QImage image = viewport->pixmap().toImage();
  int x = 0, y = 0;
  viewport->cubeToViewport(49.0, 40.0, x, y);
  // In gray the colour channels carry the gray pairs, so the red stretch gives the byte for all
  // three colours.
  const unsigned int shown = screenByte(viewport->redStretch().Map(7.0));
  EXPECT_EQ(image.pixel(x, y), qRgb(shown, shown, shown));

  // Another band, or another cube, changes nothing here; the brick goes back all the same.
  std::unique_ptr<Brick> otherBand = changedBrick(48, 39, 2, 3, 2, 9.0);
  thread.BrickChanged(1, otherBand.get());
  std::unique_ptr<Brick> otherCube = changedBrick(48, 39, 1, 3, 2, 9.0);
  thread.BrickChanged(2, otherCube.get());
  EXPECT_EQ(cell(49, 40), 7.0);
  EXPECT_EQ(thread.released().mid(before + 1),
            (QList<const Brick *>{otherBand.get(), otherCube.get()}));
  // Out of view: nothing to copy.
  std::unique_ptr<Brick> outside = changedBrick(1, 1, 1, 3, 2, 9.0);
  thread.BrickChanged(1, outside.get());
  EXPECT_EQ(thread.requests().size(), before);
  EXPECT_EQ(thread.released().size(), before + 4);
}

TEST_F(CubeViewportTest, AnAreaAToolWroteIsAskedForAgainWhereItIsInView) {
  ViewerHost host(cubePath(100, 80), 40, 30, &thread);
  loadedAt(host, thread, 1.0, 50.0, 40.0);
  CubeViewport *viewport = host.viewport;

  const CubeValues edited = [](int sample, int line, int band) {
    return sample >= 45 && sample <= 47 && line >= 40 && line <= 41 ? -1.0
                                                                      : defaultValue(sample, line, band);
  };
  // The new values must be in place before the change is reported, because the reload reads them
  // from the thread.
  thread.setValues(edited);
  const int before = thread.requests().size();
  viewport->cubeContentsChanged(QRect(QPoint(45, 40), QPoint(47, 41)));
  thread.replyAll();
  // One line per row from a line above to a line below.
  EXPECT_EQ(thread.requests().size() - before, 4);
  int x = 0, y = 0;
  viewport->cubeToViewport(46.0, 41.0, x, y);
  ViewportBuffer *gray = viewport->grayBuffer();
  EXPECT_EQ(gray->getLine(y - gray->bufferXYRect().top())[x - gray->bufferXYRect().left()], -1.0);

  // Written where this view does not look: nothing to load, and no error.
  viewport->cubeContentsChanged(QRect(QPoint(1, 1), QPoint(3, 2)));
  EXPECT_EQ(thread.requests().size() - before, 4);
  EXPECT_FALSE(gray->working());
}

