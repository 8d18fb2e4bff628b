/*
 * Drives an independent viewport with synthetic mouse events and checks its scale, stretch, scroll
 * position and signals. A fixture holds one shown viewport over a small cube whose pixels follow a
 * formula; the last test builds its own viewports over mapped and camera cubes. Lines come from a
 * fake data thread that answers in replyAll(), so a test decides whether the viewport has its data
 * or still waits. A change of scale is therefore normally followed by replyAll() before anything
 * is measured, while the busy check depends on leaving it out.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>

#include "Brick.h"
#include "Camera.h"
#include "CameraPlugins.h"
#include "FramerCube.h"
#include "GroundCubes.h"
#include "Projection.h"
#include "RingPlaneProjection.h"
#include "TProjection.h"
#include "GuiScreenshot.h"
#include "IndependentCubeViewport.h"
#include "StretchTool.h"
#include "ViewerTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Pairs = StretchPairs;

  double values(int sample, int line, int) {
    return sample * 2.0 + line * 0.5;
  }

  //! Reaches the protected whole-band brick slot and the cube's identifier.
  class Driven : public IndependentCubeViewport {
    public:
      using IndependentCubeViewport::IndependentCubeViewport;
      using IndependentCubeViewport::cubeDataChanged;
      using IndependentCubeViewport::cubeId;
  };

  /**
   * A shown independent viewport with a 500 x 500 drawing area over a
   * 200 x 150 cube, its lines from the fake data thread.
   */
  class Independent : public ::testing::Test {
    protected:
      Independent() : window(new QWidget) {
        path = writeCube(folder.filePath("independent.cub"), 200, 150, 1, Real, values);
        cube.open(path, "r");
        thread.AddCube(&cube);
        thread.setValues(values);
        vp = new Driven(&cube, &thread, window.get());
        const int extent = vp->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                    vp->verticalScrollBar());
        // The scroll bars take a strip of this extent at the right and the bottom, so adding it
        // leaves a drawing area of 500 x 500. The zoom factors expected below and the pixel used
        // by centre() rest on that size.
        vp->setGeometry(0, 0, 500 + extent, 500 + extent);
        window->resize(500 + extent, 500 + extent);
        window->show();
        thread.replyAll();
      }

      // Outstanding requests are answered while the viewport still lives. Then the window goes and
      // takes its child viewport with it, before the thread and the cube that the viewport was
      // given.
      ~Independent() override {
        thread.replyAll();
        window.reset();
      }

      // Sends one event straight to the drawing area; sendEvent() returns only after it was
      // handled. A move reports no held button even in the middle of a drag, so the viewport has
      // to remember the press.
      void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, p, button, type == QEvent::MouseMove ? Qt::NoButton : button,
                          modifiers);
        QApplication::sendEvent(vp->viewport(), &event);
      }

      // With from equal to to this is a click. Otherwise the pointer passes the halfway point
      // first: (100, 100) to (200, 160) goes through (150, 130). The lines that the drag made
      // necessary are delivered before it returns.
      void drag(QPoint from, QPoint to, Qt::MouseButton button,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, from, button, modifiers);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, modifiers);
        mouse(QEvent::MouseMove, to, Qt::NoButton, modifiers);
        mouse(QEvent::MouseButtonRelease, to, button, modifiers);
        thread.replyAll();
      }

      // The cube position under the middle pixel of the 500 x 500 drawing area.
      QPointF centre() {
        double s = 0, l = 0;
        vp->viewportToCube(250, 250, s, l);
        return QPointF(s, l);
      }

      // Declared first and so destroyed last: the cube's file stays in place until the cube is
      // gone.
      TemporaryFolder folder;
      QString path;
      Cube cube;
      FakeCubeDataThread thread;
      std::unique_ptr<QWidget> window;
      // Owned by the window, its parent widget; it must not be deleted separately.
      Driven *vp;
  };
}

TEST_F(Independent, ClicksAndBandsZoomAndAFirstStretchComesFromTheWholeBand) {
  ASSERT_EQ(vp->viewport()->size(), QSize(500, 500));
  EXPECT_TRUE(vp->viewport()->hasMouseTracking());
  EXPECT_EQ(stretchPairs(vp->grayStretch()),
            stretchPairs(StretchTool::stretchBand(vp, StretchTool::Gray)));

  // Offsets from a pixel well inside the cube at scale 1: a click, or a band of that size.
  struct Row {
    QSize band;
    Qt::MouseButton button;
    // The scale expected from a start at 1. A 100 x 50 band fits the area 500 / 100 = 5 times
    // across and 500 / 50 = 10 times down; the smaller factor wins, and the right button gives its
    // inverse, 0.2. A band only 4 pixels wide leaves the scale alone.
    double factor;
  } rows[] = {{{1, 1}, Qt::LeftButton, 2.0},
              {{1, 1}, Qt::RightButton, 0.5},
              {{100, 50}, Qt::LeftButton, 5.0},
              {{100, 50}, Qt::RightButton, 0.2},
              {{4, 100}, Qt::LeftButton, 1.0}};
  for (const Row &row : rows) {
    // Each row starts again from scale 1, so that the scale reached is the factor itself.
    vp->setScale(1.0, 100.0, 75.0);
    thread.replyAll();
    QPoint from;
    vp->cubeToViewport(60.0, 40.0, from.rx(), from.ry());
    // Both corners belong to the band, hence the minus one: a width of 100 ends 99 pixels after
    // its start, and 1 x 1 is a click.
    const QPoint to = from + QPoint(row.band.width() - 1, row.band.height() - 1);
    const QPoint middle = from + QPoint(row.band.width() / 2, row.band.height() / 2);
    double s = 0, l = 0;
    // Taken before the drag, because the zoom changes which cube position lies under this pixel.
    vp->viewportToCube(middle.x(), middle.y(), s, l);
    QSignalSpy synchronized(vp, &IndependentCubeViewport::synchronize);
    drag(from, to, row.button);
    EXPECT_NEAR(vp->scale(), row.factor, 1e-12) << row.band.width() << "x" << row.band.height();
    EXPECT_EQ(synchronized.size(), 1);
    // Only zooming in is held to centre on the middle of the band, to within one cube pixel.
    if (row.factor > 1.0) {
      EXPECT_NEAR(centre().x(), s, 1.0);
      EXPECT_NEAR(centre().y(), l, 1.0);
    }
  }
}


TEST_F(Independent, ControlDragsStretchOrResetAndControlShiftDragsPan) {
  vp->setScale(2.0, 100.0, 75.0);
  thread.replyAll();
  const Pairs global = stretchPairs(vp->grayStretch());

  drag({100, 100}, {200, 160}, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(stretchPairs(vp->grayStretch()),
            stretchPairs(StretchTool::stretchBuffer(vp->grayBuffer(), QRect(QPoint(100, 100),
                                                                        QPoint(200, 160)))));
  // Were the band's stretch the same as the global one, the reset checked next would prove
  // nothing.
  EXPECT_NE(stretchPairs(vp->grayStretch()), global);
  drag({100, 100}, {200, 160}, Qt::RightButton, Qt::ControlModifier);
  EXPECT_EQ(stretchPairs(vp->grayStretch()), global);

  // A Control-click stretches from one pixel: too little data, the whole range.
  drag({120, 120}, {120, 120}, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(stretchPairs(vp->grayStretch()), (Pairs{{-DBL_MAX, 0.0}, {DBL_MAX, 255.0}}));

  const int h = vp->horizontalScrollBar()->value(), v = vp->verticalScrollBar()->value();
  QSignalSpy synchronized(vp, &IndependentCubeViewport::synchronize);
  // Sent one by one rather than through drag(), which would add a halfway move and change the
  // number of signals counted below.
  mouse(QEvent::MouseButtonPress, {300, 300}, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
  mouse(QEvent::MouseMove, {310, 300}, Qt::NoButton, Qt::ControlModifier | Qt::ShiftModifier);
  mouse(QEvent::MouseMove, {310, 297}, Qt::NoButton, Qt::ControlModifier | Qt::ShiftModifier);
  mouse(QEvent::MouseButtonRelease, {310, 297}, Qt::LeftButton,
        Qt::ControlModifier | Qt::ShiftModifier);
  // The image follows the pointer, so the bars move the other way: 10 pixels to the right lowers
  // the horizontal value by 10, and 3 pixels up raises the vertical one by 3.
  EXPECT_EQ(vp->horizontalScrollBar()->value() - h, -10);
  EXPECT_EQ(vp->verticalScrollBar()->value() - v, 3);
  EXPECT_EQ(synchronized.size(), 3) << "one before each pan step and one at the release";
  thread.replyAll();
  GuiScreenshot::save(window.get(), "independent-panned");
}

TEST_F(Independent, TrackingReportsValuesNaAndBusy) {
  vp->setScale(1.0, 100.0, 75.0);
  thread.replyAll();
  QSignalSpy values3(vp, qOverload<double, double, double, IndependentCubeViewport *>(
                             &IndependentCubeViewport::trackingChanged));
  QSignalSpy cant(vp, &IndependentCubeViewport::cantTrack);
  int x = 0, y = 0;
  vp->cubeToViewport(30, 40, x, y);
  mouse(QEvent::MouseMove, {x, y}, Qt::NoButton);
  ASSERT_EQ(values3.size(), 1);
  EXPECT_NEAR(values3[0][0].toDouble(), 30.0, 0.5);
  EXPECT_NEAR(values3[0][1].toDouble(), 40.0, 0.5);
  EXPECT_EQ(values3[0][2].toDouble(), values(30, 40, 1));

  // At scale 1 the 200 x 150 cube is centred in the 500 x 500 area, so this corner lies well
  // outside it.
  mouse(QEvent::MouseMove, {2, 2}, Qt::NoButton);
  const QRect held = vp->grayBuffer()->bufferXYRect();
  mouse(QEvent::MouseMove, held.topLeft(), Qt::NoButton);
  ASSERT_EQ(cant.size(), 2);
  EXPECT_EQ(cant[0][0].toString(), "n/a");
  EXPECT_EQ(cant[1][0].toString(), "n/a") << "the border of the buffered area";

  // No replyAll() follows, so the lines for the new scale are still outstanding when the pointer
  // moves; answering them here would end the busy state.
  vp->setScale(2.0);
  mouse(QEvent::MouseMove, {x, y}, Qt::NoButton);
  ASSERT_EQ(cant.size(), 3);
  EXPECT_EQ(cant[2][0].toString(), "busy");
}

TEST_F(Independent, AWholeBandBrickGivesTheGlobalStretchAndViewportsFollowEachOther) {
  Brick brick(200, 150, 1, 200, 150, 1, Real);
  brick.SetBasePosition(1, 1, 1);
  // Equal pixels have no spread to stretch over, so this brick yields the whole-range pairs,
  // easily told from the stretch of the real band.
  for (int i = 0; i < brick.size(); i++) brick[i] = 42.0;
  vp->cubeDataChanged(vp->cubeId(), &brick);
  const Pairs whole{{-DBL_MAX, 0.0}, {DBL_MAX, 255.0}};
  EXPECT_EQ(stretchPairs(vp->grayStretch()), whole);
  // Puts another stretch in place first, so that the next call has something to replace.
  vp->stretchGray(QString("0:0 10:255"));
  vp->stretchKnownGlobal();
  EXPECT_EQ(stretchPairs(vp->grayStretch()), whole);
  thread.replyAll();

  // Reset, the next stretch comes from the band again and becomes the known one.
  vp->resetKnownGlobal();
  thread.replyAll();
  const Pairs band = stretchPairs(StretchTool::stretchBand(vp, StretchTool::Gray));
  EXPECT_NE(band, whole);
  EXPECT_EQ(stretchPairs(vp->grayStretch()), band);
  vp->stretchGray(QString("0:0 10:255"));
  vp->stretchKnownGlobal();
  EXPECT_EQ(stretchPairs(vp->grayStretch()), band);

  QWidget otherWindow;
  Cube otherCube;
  otherCube.open(path, "r");
  thread.AddCube(&otherCube);
  // A child of otherWindow although it is a local: declared after its parent, it is destroyed
  // first and leaves the parent nothing to delete twice.
  Driven other(&otherCube, &thread, &otherWindow);
  other.resize(300, 300);
  otherWindow.resize(300, 300);
  // Hidden, a whole-band brick's stretch is kept for later but not shown.
  const Pairs shown = stretchPairs(other.grayStretch());
  other.cubeDataChanged(other.cubeId(), &brick);
  EXPECT_EQ(stretchPairs(other.grayStretch()), shown);
  other.stretchKnownGlobal();
  EXPECT_EQ(stretchPairs(other.grayStretch()), whole);
  QObject::connect(vp, &IndependentCubeViewport::synchronize, &other,
                   &IndependentCubeViewport::handleSynchronization);
  const double hiddenScale = other.scale();
  // A click in the middle doubles the scale of the first viewport, which emits synchronize to the
  // hidden one.
  drag({250, 250}, {250, 250}, Qt::LeftButton);
  EXPECT_EQ(other.scale(), hiddenScale) << "a hidden viewport does not follow";

  otherWindow.show();
  thread.replyAll();
  drag({250, 250}, {250, 250}, Qt::LeftButton);
  EXPECT_EQ(other.scale(), vp->scale());
  double s = 0, l = 0, os = 0, ol = 0;
  // The two drawing areas differ in size, so each viewport is asked about its own middle pixel.
  vp->viewportToCube(vp->viewport()->width() / 2, vp->viewport()->height() / 2, s, l);
  other.viewportToCube(other.viewport()->width() / 2, other.viewport()->height() / 2, os, ol);
  EXPECT_NEAR(os, s, 1.0);
  EXPECT_NEAR(ol, l, 1.0);
  // Answers what is left while the second viewport and its cube still exist.
  thread.replyAll();
}

// The ground read-out comes from the camera where the cube has one, else from
// its projection: latitude and longitude, or ring radius and ring longitude.
TEST(IndependentTracking, GroundPositionsComeFromTheCameraOrTheProjection) {
  // Has to come before the framer cube is opened, whose camera the last case needs.
  installCameraPlugins();
  TemporaryFolder folder;
  FramerCube framer(folder.path());
  struct Case {
    const char *name;
    QString path;
  } cases[] = {
      {"equirectangular", mappedCube(folder.filePath("map.cub"), equirectangularMapping())},
      {"planar rings", mappedCube(folder.filePath("ring.cub"), planarRingMapping())},
      {"framer", framer.storedCube("framer.cub", FramerFrame{8, 6, 128, 1, 1})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Cube cube;
    cube.open(c.path, "r");
    FakeCubeDataThread thread;
    thread.AddCube(&cube);
    QWidget window;
    window.resize(120, 120);
    IndependentCubeViewport vp(&cube, &thread, &window);
    vp.resize(120, 120);
    window.show();
    thread.replyAll();
    vp.setScale(8.0, 4.0, 3.0);
    thread.replyAll();
    QSignalSpy ground(&vp, qOverload<double, double, double, double, double,
                                     IndependentCubeViewport *>(
                               &IndependentCubeViewport::trackingChanged));
    QSignalSpy plain(&vp, qOverload<double, double, double, IndependentCubeViewport *>(
                              &IndependentCubeViewport::trackingChanged));
    QPoint p;
    vp.cubeToViewport(4.0, 3.0, p.rx(), p.ry());
    QMouseEvent move(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp.viewport(), &move);
    // A move is reported through one overload only: with ground coordinates here, without them for
    // a cube that has neither camera nor projection.
    EXPECT_EQ(plain.size(), 0);
    ASSERT_EQ(ground.size(), 1);
    const double sample = ground[0][0].toDouble(), line = ground[0][1].toDouble();
    EXPECT_NEAR(sample, 4.0, 0.5);
    EXPECT_NEAR(line, 3.0, 0.5);
    double first = 0, second = 0;
    if (Camera *camera = vp.camera()) {
      // Set to the reported position, not to (4, 3), since the pointer hits that only to within
      // half a pixel. The same input allows the exact comparison below.
      ASSERT_TRUE(camera->SetImage(sample, line));
      first = camera->UniversalLatitude();
      second = camera->UniversalLongitude();
    }
    else {
      Projection *projection = vp.projection();
      ASSERT_NE(projection, nullptr);
      ASSERT_TRUE(projection->SetWorld(sample, line));
      // The type decides the cast: the two projection classes name their ground coordinates
      // differently.
      if (projection->projectionType() == Projection::Triaxial) {
        first = static_cast<TProjection *>(projection)->Latitude();
        second = static_cast<TProjection *>(projection)->Longitude();
      }
      else {
        first = static_cast<RingPlaneProjection *>(projection)->RingRadius();
        second = static_cast<RingPlaneProjection *>(projection)->RingLongitude();
      }
    }
    EXPECT_EQ(ground[0][2].toDouble(), first);
    EXPECT_EQ(ground[0][3].toDouble(), second);
    EXPECT_EQ(ground[0][4].toDouble(), defaultValue(4, 3, 1));
    EXPECT_EQ(ground[0][5].value<IndependentCubeViewport *>(), &vp);
    if (QString(c.name) == "planar rings") {
      // The ring map begins 70000000 out from the centre, far above any latitude.
      EXPECT_GT(first, 90.0) << "a ring radius, not a latitude";
    }
    thread.replyAll();
  }
}
