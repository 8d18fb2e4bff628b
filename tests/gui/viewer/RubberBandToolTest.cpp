/*
 * Plays mouse gestures into a rubber band and checks what comes out: vertices, validity, GEOS
 * geometry, signals, repaints and pixels. Most gestures call the band's handlers directly through
 * a driver class; one test emits the viewport's own signals instead, to check the connection
 * between the two. The fixture shows a workspace whose viewports all display one small cube, and a
 * test opens as many as it needs before enabling the band. One band serves all the cases of a
 * test, so each case starts with enable(), which drops the figure left by the case before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <QEvent>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <geos/geom/Envelope.h>
#include <geos/geom/Geometry.h>
#include <geos/io/WKTWriter.h>

#include "GuiScreenshot.h"
#include "MdiCubeViewport.h"
#include "ModalAnswerer.h"
#include "RubberBandTool.h"
#include "Tool.h"
#include "ViewerTesting.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Plain ints, so that a button and a modifier can be joined in one value, as in L | C for a left
  // button with Control held.
  const int L = Qt::LeftButton;
  const int R = Qt::RightButton;
  const int C = Qt::ControlModifier;

  //! Reaches the mouse slots the viewport drives, as the viewport calls them.
  class DrivenBand : public RubberBandTool {
    public:
      using RubberBandTool::RubberBandTool;

      void press(int x, int y, int button = L) {
        // The cast lets a value such as L | C through, although it is no single enumerator: the
        // band reads the Control key from the same argument as the button.
        mouseButtonPress(QPoint(x, y), Qt::MouseButton(button));
      }
      void move(int x, int y, int button = 0) {
        mouseMove(QPoint(x, y), Qt::MouseButton(button));
      }
      void release(int x, int y, int button = L) {
        mouseButtonRelease(QPoint(x, y), Qt::MouseButton(button));
      }
      // Sends the double click alone. A gesture that needs the click before it has to list that
      // click itself.
      void doubleClick(int x, int y) {
        mouseDoubleClick(QPoint(x, y));
      }
      void click(int x, int y, int button = L) {
        press(x, y, button);
        release(x, y, button);
      }
  };

  //! Counts the paint events of a widget.
  class PaintCounter : public QObject {
    public:
      bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) paints++;
        // False passes the event on, so the watched widget still paints itself.
        return false;
      }
      int paints = 0;
  };

  /**
   * A shown workspace with the rubber band and three viewports: the band
   * follows the last opened one.
   */
  class RubberBandWindow : public ::testing::Test {
    protected:
      RubberBandWindow() : window(new QWidget), workspace(new Workspace(false, window.get())) {
        window->resize(600, 500);
        workspace->resize(600, 500);
        band = new DrivenBand(workspace);
        list.append(band);
        band->addTo(workspace);
        cubePath = writeCube(folder.filePath("band.cub"), 40, 30, 1, Real,
                             [](int, int, int) { return 0.0; });
        window->show();
      }

      // Opens the same cube again on each call; the new viewport is the last in the list. The size
      // is given to the sub-window around it, so the visible drawing area is somewhat smaller than
      // 220 by 200, and positions checked on screen have to fit into that.
      MdiCubeViewport *open() {
        workspace->addCubeViewport(cubePath);
        MdiCubeViewport *vp = workspace->cubeViewportList()->last();
        vp->parentWidget()->resize(220, 200);
        return vp;
      }

      //! Counts the red and green pixels of the figure drawn on a white picture of the viewport.
      QImage figureOn(MdiCubeViewport *vp) {
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Calls the band's painting directly, without a paint event, so the picture shows whether
        // the band itself chooses to draw on this viewport. The painter has no offset: image and
        // viewport coordinates are the same.
        band->paintViewport(vp, &painter);
        return image;
      }

      static int count(const QImage &image, QRgb colour) {
        int n = 0;
        for (int y = 0; y < image.height(); y++) {
          // The top byte of an RGB32 pixel carries no colour. Setting it to 0xFF makes the value
          // comparable with qRgb(), which yields opaque colours.
          for (int x = 0; x < image.width(); x++) n += (image.pixel(x, y) | 0xFF000000u) == colour;
        }
        return n;
      }

      // Declared before window and therefore destroyed after it: the workspace and its viewports
      // are gone before the folder that holds their cube.
      TemporaryFolder folder;
      QString cubePath;
      std::unique_ptr<QWidget> window;
      Workspace *workspace;
      ToolList list;
      DrivenBand *band;
  };

  // One step of a gesture. The button field may also carry a modifier, and it is ignored for a
  // double click.
  struct Event {
    char kind;  // p press, m move, r release, d double click, c click
    int x, y, button;
  };

  // One gesture with its settings, followed by the state expected after its last step. The last
  // two numbers count the bandingComplete and measureChange signals sent during the gesture.
  struct Row {
    const char *name;
    RubberBandTool::RubberBandMode mode;
    unsigned int tolerance;
    bool allClicks;
    std::vector<Event> gesture;
    QList<QPoint> vertices;
    bool valid;
    bool point;
    const char *wkt;  // "" for a null geometry, "*" when checked apart
    int completed;
    int measured;
  };

  //! The figure's geometry as trimmed WKT; empty for none.
  std::string wktOf(RubberBandTool *band) {
    // The caller owns the geometry that the band returns, hence the unique_ptr. An invalid figure
    // gives null, and so does a click that counts as a point, although that one is valid.
    std::unique_ptr<geos::geom::Geometry> geometry(band->geometry());
    if (!geometry) return std::string();
    geos::io::WKTWriter writer;
    // Trimming drops trailing zeros, so that coordinates read "10 10" as in the table.
    writer.setTrim(true);
    return writer.write(geometry.get());
  }
}

// Control snaps a line to its longer direction: from (10, 10) to (30, 12) is 20 across and 2 down,
// so the end becomes (30, 10); on a tie, 5 and 5, the vertical wins. A circle uses only the
// horizontal drag, halved in whole pixels: 100 to 110 gives centre (105, 105) and radius 5, and a
// drag of 1 gives radius 0, which is invalid. An ellipse halves both: (0, 0) to (5, 5) has centre
// (2, 2) and semi-axes 3.
TEST_F(RubberBandWindow, EveryModeGivesTheFigureOfItsGesture) {
  open();
  using RB = RubberBandTool;
  // A rotated rectangle takes its first side from the drag and its width from the distance of the
  // next position to that side: for the side (0, 0) to (10, 10), the point (0, 10) shifts both
  // ends by (-5, 5), giving (5, 15) and (-5, 5). With a tolerance of 3, a drag from (5, 5) to (6,
  // 6) is a point and still a line. Polygons and segmented lines end with a double click, whose
  // position, already clicked, adds no second vertex.
  const Row rows[] = {
      {"line snapped by Control", RB::LineMode, 0, false,
       {{'p', 10, 10, L}, {'m', 30, 12, C}, {'r', 30, 12, L | C}},
       {{10, 10}, {30, 10}}, true, false, "LINESTRING (10 10, 30 10)", 1, 1},
      {"line snapped vertical on a tie", RB::LineMode, 0, false,
       {{'p', 10, 10, L}, {'r', 15, 15, L | C}},
       {{10, 10}, {10, 15}}, true, false, "LINESTRING (10 10, 10 15)", 1, 0},
      {"click with a tolerance is a point", RB::LineMode, 2, false,
       {{'p', 5, 5, L}, {'r', 5, 5, L}}, {{5, 5}, {5, 5}}, true, true, "", 1, 0},
      {"click without a tolerance", RB::LineMode, 0, false,
       {{'p', 5, 5, L}, {'r', 5, 5, L}}, {{5, 5}, {5, 5}}, false, false, "", 1, 0},
      {"short drag within the tolerance", RB::LineMode, 3, false,
       {{'p', 5, 5, L}, {'m', 6, 6, 0}, {'r', 6, 6, L}},
       {{5, 5}, {6, 6}}, true, true, "LINESTRING (5 5, 6 6)", 1, 1},
      {"right button ignored", RB::LineMode, 0, false,
       {{'p', 1, 1, R}, {'m', 5, 5, 0}, {'r', 9, 9, R}}, {}, false, false, "", 0, 0},
      {"right button with all clicks", RB::LineMode, 0, true,
       {{'p', 1, 1, R}, {'m', 5, 5, 0}, {'r', 9, 9, R}},
       {{1, 1}, {9, 9}}, true, false, "LINESTRING (1 1, 9 9)", 1, 1},
      {"circle radius from the horizontal drag", RB::CircleMode, 0, false,
       {{'p', 100, 100, L}, {'m', 104, 150, 0}, {'r', 110, 140, L}},
       {{105, 105}, {110, 110}}, true, false, "*", 1, 1},
      {"circle dragged up and left", RB::CircleMode, 0, false,
       {{'p', 100, 100, L}, {'r', 90, 95, L}},
       {{95, 95}, {90, 90}}, true, false, "*", 1, 0},
      {"circle without width", RB::CircleMode, 0, false,
       {{'p', 100, 100, L}, {'r', 101, 140, L}},
       {{100, 100}, {100, 100}}, false, false, "", 1, 0},
      {"ellipse", RB::EllipseMode, 0, false,
       {{'p', 0, 0, L}, {'r', 5, 5, L}}, {{2, 2}, {5, 5}}, true, false, "*", 1, 0},
      {"ellipse without height", RB::EllipseMode, 0, false,
       {{'p', 0, 4, L}, {'r', 10, 4, L}}, {{5, 4}, {10, 4}}, false, false, "", 1, 0},
      {"rectangle dragged up and left", RB::RectangleMode, 0, false,
       {{'p', 50, 40, L}, {'m', 20, 30, 0}, {'r', 10, 20, L}},
       {{50, 40}, {10, 40}, {10, 20}, {50, 20}}, true, false,
       "POLYGON ((50 40, 10 40, 10 20, 50 20, 50 40))", 1, 1},
      {"flat rectangle", RB::RectangleMode, 0, false,
       {{'p', 5, 5, L}, {'r', 20, 5, L}},
       {{5, 5}, {20, 5}, {20, 5}, {5, 5}}, false, false, "", 1, 0},
      {"rectangle click with a tolerance", RB::RectangleMode, 2, false,
       {{'p', 7, 7, L}, {'r', 7, 7, L}},
       {{7, 7}, {7, 7}, {7, 7}, {7, 7}}, true, true, "", 1, 0},
      {"rotated rectangle, horizontal side", RB::RotatedRectangleMode, 0, false,
       {{'p', 0, 0, L}, {'m', 10, 0, 0}, {'r', 10, 0, L}, {'m', 3, 7, 0}, {'p', 3, 7, L},
        {'r', 3, 7, L}},
       {{0, 0}, {10, 0}, {10, 7}, {0, 7}}, true, false, "POLYGON ((0 0, 10 0, 10 7, 0 7, 0 0))",
       1, 1},
      {"rotated rectangle, vertical side", RB::RotatedRectangleMode, 0, false,
       {{'p', 0, 0, L}, {'r', 0, 10, L}, {'m', 4, 3, 0}, {'c', 4, 3, L}},
       {{0, 0}, {0, 10}, {4, 10}, {4, 0}}, true, false, "POLYGON ((0 0, 0 10, 4 10, 4 0, 0 0))",
       1, 1},
      {"rotated rectangle, slanted side", RB::RotatedRectangleMode, 0, false,
       {{'p', 0, 0, L}, {'r', 10, 10, L}, {'c', 0, 10, L}},
       {{0, 0}, {10, 10}, {5, 15}, {-5, 5}}, true, false,
       "POLYGON ((0 0, 10 10, 5 15, -5 5, 0 0))", 1, 0},
      {"rotated rectangle, first side only", RB::RotatedRectangleMode, 0, false,
       {{'p', 0, 0, L}, {'r', 10, 0, L}, {'m', 10, 0, 0}},
       {{0, 0}, {10, 0}, {10, 0}, {0, 0}}, false, false, "", 0, 1},
      {"right angle", RB::AngleMode, 0, false,
       {{'c', 10, 0, L}, {'c', 0, 0, L}, {'m', 3, 8, 0}, {'c', 0, 10, L}},
       {{10, 0}, {0, 0}, {0, 10}}, true, false,
       "MULTILINESTRING ((10 0, 0 0), (0 0, 0 10))", 1, 1},
      {"straight angle", RB::AngleMode, 0, false,
       {{'c', 10, 0, L}, {'c', 0, 0, L}, {'c', -10, 0, L}},
       {{10, 0}, {0, 0}, {-10, 0}}, true, false, "*", 1, 0},
      {"a fourth click starts a new angle", RB::AngleMode, 0, false,
       {{'c', 10, 0, L}, {'c', 0, 0, L}, {'c', 0, 10, L}, {'c', 5, 5, L}},
       {{5, 5}}, false, false, "", 1, 0},
      {"triangle", RB::PolygonMode, 0, false,
       {{'c', 0, 0, L}, {'m', 5, 5, 0}, {'c', 10, 0, L}, {'c', 0, 10, L}, {'d', 0, 10, 0},
        {'r', 0, 10, L}},
       {{0, 0}, {10, 0}, {0, 10}}, true, false, "POLYGON ((0 0, 10 0, 0 10, 0 0))", 1, 0},
      {"figure-eight polygon", RB::PolygonMode, 0, false,
       {{'c', 0, 0, L}, {'c', 10, 10, L}, {'c', 10, 0, L}, {'c', 0, 10, L}, {'d', 0, 10, 0}},
       {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, false, false, "", 1, 0},
      {"freehand polygon", RB::PolygonMode, 0, false,
       {{'p', 0, 0, L}, {'m', 8, 0, 0}, {'m', 8, 0, 0}, {'m', 8, 8, 0}, {'r', 8, 8, L}, {'d', 8, 8, 0}},
       {{0, 0}, {8, 0}, {8, 8}}, true, false, "POLYGON ((0 0, 8 0, 8 8, 0 0))", 1, 0},
      {"polygon still open", RB::PolygonMode, 0, false,
       {{'c', 0, 0, L}, {'c', 10, 0, L}, {'c', 0, 10, L}},
       {{0, 0}, {10, 0}, {0, 10}}, false, false, "", 0, 0},
      {"segmented line while drawn", RB::SegmentedLineMode, 0, false,
       {{'c', 0, 0, L}, {'m', 5, 5, 0}}, {{0, 0}, {5, 5}}, true, false, "LINESTRING (0 0, 5 5)", 0,
       1},
      {"segmented line finished", RB::SegmentedLineMode, 0, false,
       {{'c', 0, 0, L}, {'m', 5, 5, 0}, {'m', 10, 0, 0}, {'c', 10, 0, L}, {'m', 12, 3, 0},
        {'c', 20, 5, L}, {'d', 20, 5, 0}},
       {{0, 0}, {10, 0}, {20, 5}}, true, false, "LINESTRING (0 0, 10 0, 20 5)", 1, 3},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // Has to come before the spies below: a change of mode or a dropped figure belongs to the
    // setup and must not be counted with the gesture.
    band->enable(row.mode);
    // Set for every row, also to 0, so that no tolerance carries over from the row before.
    band->enablePoints(row.tolerance);
    if (row.allClicks) band->enableAllClicks();
    QSignalSpy completed(band, &RubberBandTool::bandingComplete);
    QSignalSpy measured(band, &RubberBandTool::measureChange);
    for (const Event &e : row.gesture) {
      switch (e.kind) {
        case 'p': band->press(e.x, e.y, e.button); break;
        case 'm': band->move(e.x, e.y, e.button); break;
        case 'r': band->release(e.x, e.y, e.button); break;
        case 'd': band->doubleClick(e.x, e.y); break;
        case 'c': band->click(e.x, e.y, e.button); break;
      }
    }
    EXPECT_EQ(band->vertices(), row.vertices);
    EXPECT_EQ(band->isValid(), row.valid);
    EXPECT_EQ(band->figureIsPoint(), row.point);
    // Rows marked "*" skip the text comparison. The rings of circles and ellipses have many
    // computed points, and they are measured in a test of their own.
    if (QString(row.wkt) != "*") {
      EXPECT_EQ(wktOf(band), row.wkt);
    }
    EXPECT_EQ(completed.size(), row.completed);
    EXPECT_EQ(measured.size(), row.measured);
    // Expected to be 0 in every row, even for a finished polygon.
    EXPECT_EQ(band->area(), 0.0);
  }
}

TEST_F(RubberBandWindow, CirclesAndEllipsesAreRingsOfTheirSemiAxes) {
  open();
  // The ring runs along x in 0.2-pixel steps, once for each half. For radius 5 that is 10 / 0.2 =
  // 50 steps or 51 points, twice, plus the closing point: 103. For a = 3 it is 2 * 31 + 1 = 63,
  // and for a = 10 it is 2 * 101 + 1 = 203.
  struct Case {
    RubberBandTool::RubberBandMode mode;
    QPoint press, release;
    double minX, maxX, minY, maxY;
    size_t points;
  } cases[] = {
      // Radius 5 about (105, 105): 0.2-pixel steps each way and the closing point.
      {RubberBandTool::CircleMode, {100, 100}, {110, 140}, 100, 110, 100, 110, 103},
      // a = b = 3 about (2, 2).
      {RubberBandTool::EllipseMode, {0, 0}, {5, 5}, -1, 5, -1, 5, 63},
      // a = 10, b = 2 about (10, 2).
      {RubberBandTool::EllipseMode, {0, 0}, {20, 4}, 0, 20, 0, 4, 203},
  };
  for (const Case &c : cases) {
    band->enable(c.mode);
    band->press(c.press.x(), c.press.y());
    band->release(c.release.x(), c.release.y());
    std::unique_ptr<geos::geom::Geometry> ring(band->geometry());
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getGeometryType(), "Polygon");
    const geos::geom::Envelope *box = ring->getEnvelopeInternal();
    EXPECT_NEAR(box->getMinX(), c.minX, 1e-9);
    // A whole step of slack, since a sum of 0.2 steps may end just short of the right edge. The
    // left edge is the starting point and has to be exact.
    EXPECT_NEAR(box->getMaxX(), c.maxX, 0.2);
    EXPECT_NEAR(box->getMinY(), c.minY, 0.05);
    EXPECT_NEAR(box->getMaxY(), c.maxY, 0.05);
    // Two points of slack allow for one step more or less on each half.
    EXPECT_NEAR(double(ring->getNumPoints()), double(c.points), 2.0);
  }
}

// The second click is the vertex. The result has no sign: swapping the arms (10, 0) and (0, 10)
// still gives a right angle. The arm (-10, -10) lies 135 degrees from (10, 0), which is 3 * pi / 4
// whichever way it is turned, and two arms in one direction give 0.
TEST_F(RubberBandWindow, AnglesRunFromZeroToPi) {
  open();
  struct Case {
    QPoint a, vertex, b;
    double radians;
  } cases[] = {{{10, 0}, {0, 0}, {0, 10}, M_PI / 2},
               {{0, 10}, {0, 0}, {10, 0}, M_PI / 2},
               {{10, 0}, {0, 0}, {-10, 0}, M_PI},
               {{10, 0}, {0, 0}, {20, 0}, 0.0},
               {{10, 0}, {0, 0}, {-10, -10}, 3 * M_PI / 4}};
  for (const Case &c : cases) {
    band->enable(RubberBandTool::AngleMode);
    band->click(c.a.x(), c.a.y());
    band->click(c.vertex.x(), c.vertex.y());
    band->click(c.b.x(), c.b.y());
    EXPECT_NEAR(band->angle().radians(), c.radians, 1e-12);
  }
  band->enable(RubberBandTool::LineMode);
  // In a mode other than the angle mode there is no angle to give, and the result is an invalid
  // one instead of 0.
  EXPECT_FALSE(band->angle().isValid());
}

TEST_F(RubberBandWindow, RectangleGivesItsBoxAndItsMisuseAProgrammerErrorBox) {
  open();
  band->enable(RubberBandTool::RectangleMode);
  band->press(50, 40);
  band->release(10, 20);
  // Dragged up and left, yet the box starts at the smaller coordinates, with plain differences as
  // its size: 50 - 10 = 40 and 40 - 20 = 20.
  EXPECT_EQ(band->rectangle(), QRect(10, 20, 40, 20));

  ModalAnswerer answerer("rectangle-misuse");
  // The answer has to be arranged before the call: rectangle() puts up a message box and returns
  // only once it is closed.
  answerer.answer("OK");
  band->enable(RubberBandTool::LineMode);
  band->press(0, 0);
  band->release(5, 5);
  const QRect misused = band->rectangle();
  EXPECT_TRUE(misused.isNull());
  EXPECT_EQ(misused, QRect(0, 0, 0, 0));
  // Stops the test when no box was seen, because the next lines read the first entry.
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  EXPECT_EQ(answerer.seen()[0].text, "**PROGRAMMER ERROR** Invalid RectangleMode");
  EXPECT_TRUE(answerer.unanswered().isEmpty());
}

TEST_F(RubberBandWindow, EnableSignalsOnlyANewModeAndEscapeOrAZoomDiscards) {
  MdiCubeViewport *vp = open();
  QSignalSpy changed(band, &RubberBandTool::modeChanged);
  band->enable(RubberBandTool::LineMode);
  // The band starts in line mode, so this call enables it without a change of mode.
  EXPECT_EQ(changed.size(), 0);
  band->enable(RubberBandTool::PolygonMode);
  EXPECT_EQ(changed.size(), 1);
  EXPECT_EQ(band->currentMode(), RubberBandTool::PolygonMode);

  band->click(0, 0);
  band->click(10, 0);
  band->escapeKeyPress();
  EXPECT_TRUE(band->vertices().isEmpty());

  // The zoom reaches the band through the viewport it follows.
  band->enable(RubberBandTool::LineMode);
  band->press(0, 0);
  band->move(10, 10);
  ASSERT_EQ(band->vertices().size(), 2);
  // Vertices are viewport pixels, which would mark other places of the cube after a change of
  // scale, so the band drops the figure.
  vp->setScale(vp->scale() * 2);
  EXPECT_TRUE(band->vertices().isEmpty());
  EXPECT_FALSE(band->isValid());

  // Disabled, the viewport's mouse no longer reaches it.
  band->disable();
  emit vp->mouseButtonPress(QPoint(3, 3), Qt::LeftButton);
  emit vp->mouseButtonRelease(QPoint(8, 8), Qt::LeftButton);
  EXPECT_TRUE(band->vertices().isEmpty());
  band->enable(RubberBandTool::LineMode);
  emit vp->mouseButtonPress(QPoint(3, 3), Qt::LeftButton);
  emit vp->mouseButtonRelease(QPoint(8, 8), Qt::LeftButton);
  // Exactly the second drag. The same signals sent while the band was disabled have left nothing
  // behind.
  EXPECT_EQ(band->vertices(), (QList<QPoint>{{3, 3}, {8, 8}}));
  EXPECT_EQ(band->mouseButton(), int(Qt::LeftButton));
}

TEST_F(RubberBandWindow, MovesRepaintTheCurrentAndLinkedViewportsAndDrawWhereAsked) {
  MdiCubeViewport *linkedOther = open();
  MdiCubeViewport *unlinked = open();
  MdiCubeViewport *current = open();
  current->setLinked(true);
  linkedOther->setLinked(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // Side by side, so that no viewport hides another from the repaint.
  workspace->mdiArea()->tileSubWindows();
  workspace->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(current->parentWidget()));
  // The band follows one viewport at a time. It is named here explicitly, so that the test does
  // not depend on which one tiling and activation left selected.
  band->setCubeViewport(current);
  ASSERT_EQ(workspace->cubeViewportList()->size(), 3);
  PaintCounter counters[3];
  MdiCubeViewport *vps[] = {current, linkedOther, unlinked};
  // The filter goes on the inner viewport() widget, since a scroll area receives its paint events
  // there and not on the outer frame.
  for (int i = 0; i < 3; i++) vps[i]->viewport()->installEventFilter(&counters[i]);

  band->enable(RubberBandTool::RectangleMode);
  band->press(20, 20);
  // Cleared after the press, so that the counts show the move alone.
  for (PaintCounter &c : counters) c.paints = 0;
  band->move(60, 50);
  // No events are processed between the move and this check, so the repaint has to happen within
  // the move itself; a paint merely queued would not be counted yet.
  EXPECT_GE(counters[0].paints, 1);
  EXPECT_GE(counters[1].paints, 1);
  EXPECT_EQ(counters[2].paints, 0);

  const QRgb red = qRgb(255, 0, 0);
  EXPECT_GT(count(figureOn(current), red), 0);
  EXPECT_GT(count(figureOn(linkedOther), red), 0);
  EXPECT_EQ(count(figureOn(unlinked), red), 0);

  band->setDrawActiveViewportOnly(true);
  for (PaintCounter &c : counters) c.paints = 0;
  band->move(70, 60);
  // The linked viewport is still repainted, which clears the figure it showed before, but the band
  // no longer draws on it.
  EXPECT_GE(counters[1].paints, 1);
  EXPECT_GT(count(figureOn(current), red), 0);
  EXPECT_EQ(count(figureOn(linkedOther), red), 0);
  GuiScreenshot::save(window.get(), "linked-viewports");
  // The counters are locals of this test, while the viewports live on until the fixture is
  // destroyed.
  for (int i = 0; i < 3; i++) vps[i]->viewport()->removeEventFilter(&counters[i]);
}

TEST_F(RubberBandWindow, OverlaysShowRedCornersTheGreenFirstSideAndThePointCross) {
  MdiCubeViewport *vp = open();
  const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0);
  // Grabbing renders the widget afresh, so the picture includes the figure as it stands now, on
  // top of the cube. The fixed format lets the pixels be compared as plain numbers.
  auto shown = [&](const char *name) {
    GuiScreenshot::save(window.get(), name);
    return vp->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  auto at = [](const QImage &image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; };

  band->enable(RubberBandTool::RectangleMode);
  band->press(10, 20);
  band->move(50, 40);
  QImage image = shown("rectangle-tracking");
  for (QPoint corner : {QPoint(10, 20), QPoint(50, 20), QPoint(50, 40), QPoint(10, 40)}) {
    EXPECT_EQ(at(image, corner.x(), corner.y()), red) << corner.x() << "," << corner.y();
  }
  EXPECT_EQ(at(image, 30, 20), red);
  // The middle of the rectangle: only the outline is drawn, without a filling.
  EXPECT_NE(at(image, 30, 30), red);
  band->release(50, 40);
  image = shown("rectangle-finished");
  EXPECT_EQ(at(image, 10, 30), red);
  EXPECT_EQ(at(image, 50, 30), red);

  // The second argument asks for the direction indicator, which colours the first side green.
  band->enable(RubberBandTool::RotatedRectangleMode, true);
  band->press(20, 60);
  band->release(80, 60);
  // The cursor is 30 below the side from (20, 60) to (80, 60), so the other corners are (80, 90)
  // and (20, 90). The pixels checked are the middles of the first, second and third sides.
  band->move(40, 90);
  image = shown("rotated-rectangle-first-side");
  EXPECT_EQ(at(image, 50, 60), green);
  EXPECT_EQ(at(image, 80, 75), red);
  EXPECT_EQ(at(image, 50, 90), red);

  band->enable(RubberBandTool::LineMode);
  band->enablePoints(3);
  band->click(100, 100);
  ASSERT_TRUE(band->figureIsPoint());
  image = shown("point-cross");
  for (QPoint p : {QPoint(90, 90), QPoint(110, 110), QPoint(90, 110), QPoint(110, 90),
                   QPoint(100, 100), QPoint(95, 105)}) {
    EXPECT_EQ(at(image, p.x(), p.y()), red) << p.x() << "," << p.y();
  }
  // Directly above the centre and between the arms: the mark is a diagonal cross, reaching 10
  // pixels each way.
  EXPECT_NE(at(image, 100, 90), red);
  band->enablePoints(0);
}
