/*
 * Checks the sun shadow tool on two levels: its static rules with tables of numbers, and the whole
 * tool in a window, driven by a viewport's mouse signals. The fixture opens a cube with a camera
 * and activates the tool; a test then sends press, move and release and reads the outcome from the
 * table's rows, the height field and the red pixels of the picture. Expected cells are worked out
 * afresh from the same cube's camera. Rows are added only while the table window shows, so a test
 * that reads them must show it first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "../tools/ToolWindowTesting.h"
#include "../viewer/ViewerTesting.h"
#include "Camera.h"
#include "CameraPlugins.h"
#include "Cube.h"
#include "FramerCube.h"
#include "GuiScreenshot.h"
#include "IString.h"
#include "MdiCubeViewport.h"
#include "SpecialPixel.h"
#include "SunShadowTool.h"
#include "SurfacePoint.h"
#include "TableMainWindow.h"
#include "ToolPad.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * The tool on a FRAMER image at four screen pixels a cube pixel, the tool
   * active; presses, moves and releases come as the viewport's signals.
   */
  class SunShadowToolTest : public ToolWindowTest {
    protected:
      // The camera plugins are installed before the cube is opened, and the tool is activated
      // last, once it has a viewport to work on. The widgets are found by type alone, so another
      // check box, line edit, combo box or tool button on the page could change which one a
      // pointer holds.
      SunShadowToolTest() : ToolWindowTest(QSize(800, 600)), framer(folder.path()) {
        installCameraPlugins();
        tool = addTool(new SunShadowTool(workspace));
        page = tool->toolBarWidget();
        sunward = page->findChild<QCheckBox *>();
        height = page->findChild<QLineEdit *>();
        units = page->findChild<QComboBox *>();
        tableButton = page->findChild<QToolButton *>();
        table = tool->tableWindow();
        window->show();
        vp = open(framer.storedCube("framer.cub", FramerFrame{64, 64, 16, 1, 1}), 4.0);
        tool->activate(true);
      }

      // Takes the newest viewport from the end of the list and lets the resize take effect before
      // it centres the cube. It leaves vp alone, so a test can open a second cube while the
      // helpers below go on using the first.
      MdiCubeViewport *open(const QString &path, double scale) {
        workspace->addCubeViewport(path);
        MdiCubeViewport *viewport = workspace->cubeViewportList()->last();
        viewport->parentWidget()->parentWidget()->resize(320, 320);
        QCoreApplication::processEvents();
        viewport->setScale(scale, viewport->cubeSamples() / 2.0, viewport->cubeLines() / 2.0);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in
        // a function that returns one.
        EXPECT_TRUE(settle([viewport] { return loaded(viewport); }));
        return viewport;
      }

      // Gives whole screen pixels, so the way back through cubeAt() need not land exactly on the
      // sample and line passed in. Expected values are therefore built from cubeAt(at(...)) and
      // not from the plain numbers.
      QPoint at(double sample, double line) const {
        int x = 0, y = 0;
        vp->cubeToViewport(sample, line, x, y);
        return QPoint(x, y);
      }

      QPointF cubeAt(QPoint p) const {
        double sample = 0, line = 0;
        vp->viewportToCube(p.x(), p.y(), sample, line);
        return QPointF(sample, line);
      }

      void drag(QPoint from, QPoint to) {
        emit vp->mouseButtonPress(from, Qt::LeftButton);
        emit vp->mouseMove(to);
        emit vp->mouseButtonRelease(to, Qt::LeftButton);
      }

      QStringList row(int index) const {
        QStringList cells;
        for (int c = 0; c < table->table()->columnCount(); c++) {
          QTableWidgetItem *item = table->table()->item(index, c);
          cells << (item ? item->text() : "<none>");
        }
        return cells;
      }

      // Moves the camera of the viewport's own cube to that position; the angle it returns is in
      // degrees.
      double sunAzimuthAt(QPointF cube) {
        Camera *camera = vp->cube()->camera();
        EXPECT_TRUE(camera->SetImage(cube.x(), cube.y()));
        return camera->SunAzimuth();
      }

      // Counts nearly pure red with some slack for blended line edges. A grey pixel has three
      // equal channels and can never pass, so the image itself adds nothing to the count.
      int redPixels() {
        vp->viewport()->repaint();
        const QImage picture = vp->viewport()->grab().toImage();
        int count = 0;
        for (int x = 0; x < picture.width(); x++) {
          for (int y = 0; y < picture.height(); y++) {
            const QColor c = picture.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) count++;
          }
        }
        return count;
      }

      FramerCube framer;
      SunShadowTool *tool;
      QWidget *page;
      QCheckBox *sunward;
      QLineEdit *height;
      QComboBox *units;
      QToolButton *tableButton;
      TableMainWindow *table;
      // The viewport with the camera, which at(), cubeAt(), drag(), sunAzimuthAt() and redPixels()
      // all work on.
      MdiCubeViewport *vp;
  };
}


// The end keeps the mouse's sample and gets its line from the tangent: from (10, 10) with the
// mouse at sample 20, 45 degrees gives 10 + 10 * 1 = 20 and 135 degrees gives 10 - 10 = 0. At 90
// and 270 degrees the tangent has no usable value, so the end keeps the start's sample and takes
// the mouse's line, 3. The factors of 1e-13 check that rounding noise around a right angle counts
// as one.
TEST(SunShadowRules, TheSunsDirectionHoldsTheEndAndStraightDownAtRightAngles) {
  const QPointF start(10, 10), mouse(20, 3);
  struct Case {
    double degrees;
    QPointF end;
  } cases[] = {
      {45, QPointF(20, 20)},
      {135, QPointF(20, 0)},
      {0, QPointF(20, 10)},
      {90, QPointF(10, 3)},
      {270, QPointF(10, 3)},
      {90 * (1 + 1e-13), QPointF(10, 3)},
      {270 * (1 - 1e-13), QPointF(10, 3)},
  };
  for (const Case &c : cases) {
    const QPointF end = SunShadowTool::sunDirectionEnd(Angle(c.degrees, Angle::Degrees), start, mouse);
    EXPECT_NEAR(end.x(), c.end.x(), 1e-9) << c.degrees;
    EXPECT_NEAR(end.y(), c.end.y(), 1e-9) << c.degrees;
  }
  // Just beyond the tolerance the tangent is used: very steep, but a line.
  const QPointF steep =
      SunShadowTool::sunDirectionEnd(Angle(90 * (1 + 1e-9), Angle::Degrees), start, mouse);
  EXPECT_EQ(steep.x(), 20);
  // The angle is 9e-8 degrees, about 1.6e-9 radians, past 90. Its tangent is about 6.4e8 in size,
  // which over 10 samples makes about 6.4e9 lines.
  EXPECT_GT(std::fabs(steep.y()), 1e9);
}


// The height is the length divided by the tangent of the incidence: 1000 m at 60 degrees gives
// about 577 m. It is zero at 90 degrees, negative beyond that, and grows without a limit towards
// 0, to about 5.7e10 m at 1e-6 degrees.
TEST(SunShadowRules, TheHeightIsSignedAndUnbounded) {
  const Distance length(1000.0, Distance::Meters);
  struct Case {
    double incidence;
    double meters;
  } cases[] = {{45, 1000.0}, {60, 1000.0 / std::sqrt(3.0)}, {90, 0.0},
               {120, -1000.0 / std::sqrt(3.0)}, {135, -1000.0}, {1e-6, 1000.0 / std::tan(1e-6 * M_PI / 180)}};
  for (const Case &c : cases) {
    const Displacement height = SunShadowTool::shadowHeight(Angle(c.incidence, Angle::Degrees), length);
    // The tolerance is relative for the huge heights, with a small fixed part for the case that
    // expects exactly 0.
    EXPECT_NEAR(height.meters(), c.meters, std::fabs(c.meters) * 1e-7 + 1e-9) << c.incidence;
  }
}


TEST_F(SunShadowToolTest, PadActionAndPageAreTheToolsOwn) {
  QAction *pad = tool->padAction();
  EXPECT_EQ(pad->toolTip(), "Sun Shadow (U)");
  EXPECT_EQ(pad->shortcut(), QKeySequence(Qt::Key_U));
  EXPECT_EQ(pad->whatsThis(),
            "<b>Function:</b> Calculate heights or depths of features in the active viewport "
            "given the measurement of a shadow. The shadow measurement should originate from the "
            "top of the feature and end when the shadow ends.\n<p><b>Shortcut:</b> U</p> ");
  EXPECT_FALSE(pad->icon().isNull());
  QMenu menu;
  tool->addTo(&menu);
  EXPECT_TRUE(menu.actions().isEmpty());

  EXPECT_EQ(sunward->text(), "Draw in Sun Direction");
  EXPECT_TRUE(sunward->isChecked());
  EXPECT_EQ(height->maxLength(), 12);
  EXPECT_TRUE(height->isReadOnly());
  EXPECT_EQ(height->toolTip(), "Shadow Height");
  EXPECT_EQ(units->count(), 2);
  EXPECT_EQ(units->itemText(0) + "=" + units->itemData(0).toString() + "," + units->itemText(1) +
                "=" + units->itemData(1).toString(),
            "Meters=0,Kilometers=1");
  EXPECT_EQ(units->sizeAdjustPolicy(), QComboBox::AdjustToContents);
  EXPECT_EQ(tableButton->text(), "Table");
  EXPECT_EQ(tableButton->toolTip(), "Record Measurement Data in Table");
  EXPECT_EQ(tableButton->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_M));
  // Asks for the field's state relative to the page, so a disabled window further up cannot change
  // the answer.
  EXPECT_TRUE(height->isEnabledTo(page));

  QStringList headings;
  for (int c = 0; c < table->table()->columnCount(); c++) {
    headings << table->table()->horizontalHeaderItem(c)->text();
  }
  // The order matters to the other tests, which read cells by number: 6 and 7 are the start's
  // sample and line, 8 and 9 the end's.
  EXPECT_EQ(headings,
            QStringList({"Feature\nName", "Feature\nType", "Start\nLatitude", "Start\nLongitude",
                         "End\nLatitude", "End\nLongitude", "Start\nSample", "Start\nLine",
                         "End\nSample", "End\nLine", "Shadow Length\n(km)", "Shadow Length\n(m)",
                         "Shadow Height\n(km)", "Shadow Height\n(m)", "Incidence Angle\n(degrees)",
                         "Incidence Angle\n(radians)", "Path", "FileName", "Notes"}));
  EXPECT_EQ(table->windowTitle(), "Sun Shadow Measurements");
  GuiScreenshot::save(page, "sun-shadow-page");
}


TEST_F(SunShadowToolTest, ADragFollowsTheMouseOrTheSunsDirection) {
  const QPoint from = at(20, 30);
  const QPoint to = at(40, 22);
  sunward->setChecked(false);
  drag(from, to);
  ASSERT_TRUE(tool->tableWindow());
  // The drag above was made with the table hidden and left no row, so the next press fills row 0.
  table->showTable();
  emit vp->mouseButtonPress(from, Qt::LeftButton);
  emit vp->mouseMove(to);
  emit vp->mouseButtonRelease(to, Qt::LeftButton);
  const QStringList free = row(0);
  EXPECT_EQ(free[8], QString::number(cubeAt(to).x(), 'g', 6));
  EXPECT_EQ(free[9], QString::number(cubeAt(to).y(), 'g', 6));

  sunward->setChecked(true);
  emit vp->mouseButtonPress(from, Qt::LeftButton);
  emit vp->mouseMove(to);
  emit vp->mouseButtonRelease(to, Qt::LeftButton);
  const QStringList held = row(1);
  const QPointF start = cubeAt(from);
  // The direction is taken at the start of the line, not under the mouse.
  const double direction = sunAzimuthAt(start);
  const QPointF end = SunShadowTool::sunDirectionEnd(Angle(direction, Angle::Degrees), start,
                                                     cubeAt(to));
  EXPECT_EQ(held[6], QString::number(start.x(), 'g', 6));
  EXPECT_EQ(held[7], QString::number(start.y(), 'g', 6));
  EXPECT_EQ(held[8], QString::number(end.x(), 'g', 6));
  EXPECT_EQ(held[9], QString::number(end.y(), 'g', 6));
  EXPECT_GT(redPixels(), 10);
  GuiScreenshot::save(vp->viewport(), "sun-shadow-line");
}


// Without the table a drag still measures and fills the height field, but leaves no row behind.
TEST_F(SunShadowToolTest, TheTableGetsARowPerPressOnlyWhileItShows) {
  drag(at(20, 30), at(30, 30));
  EXPECT_EQ(table->table()->rowCount(), 0);
  EXPECT_FALSE(height->text().isEmpty());

  tableButton->click();
  EXPECT_TRUE(table->isVisible());
  sunward->setChecked(false);
  const QPoint from = at(20, 30), to = at(36, 26);
  emit vp->mouseButtonPress(from, Qt::LeftButton);
  // The row exists from the press on; the move that follows rewrites it, so the cells are read
  // before the button is released.
  ASSERT_EQ(table->table()->rowCount(), 1);
  emit vp->mouseMove(to);
  const QStringList cells = row(0);

  // The row holds the ground points, the pixels, the lengths, heights and angle.
  Camera *camera = vp->cube()->camera();
  const QPointF start = cubeAt(from), end = cubeAt(to);
  ASSERT_TRUE(camera->SetImage(start.x(), start.y()));
  const SurfacePoint first = camera->GetSurfacePoint();
  ASSERT_TRUE(camera->SetImage(end.x(), end.y()));
  const SurfacePoint last = camera->GetSurfacePoint();
  // The camera still stands on the end point here, so this is the incidence where the shadow ends.
  // Reading it before the second SetImage() would give the angle at the start.
  const double incidence = camera->IncidenceAngle();
  const double dx = first.GetX().meters() - last.GetX().meters();
  const double dy = first.GetY().meters() - last.GetY().meters();
  const double dz = first.GetZ().meters() - last.GetZ().meters();
  // The length is the straight line between the two ground points, not the way along the surface.
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double metres = std::tan((90.0 - incidence) * M_PI / 180.0) * length;
  auto g = [](double v) { return QString::number(v, 'g', 6); };
  EXPECT_EQ(cells, QStringList({"", "", g(first.GetLatitude().degrees()),
                                g(first.GetLongitude().degrees()), g(last.GetLatitude().degrees()),
                                g(last.GetLongitude().degrees()), g(start.x()), g(start.y()),
                                g(end.x()), g(end.y()), g(length / 1000), g(length),
                                g(metres / 1000), g(metres), g(incidence),
                                g(incidence * M_PI / 180), folder.path(), "framer.cub", ""}));
  emit vp->mouseButtonRelease(to, Qt::LeftButton);
  GuiScreenshot::save(table, "sun-shadow-table");

  // The field shows the height with 14 digits, cut to 12 characters; the unit
  // box reformats it without measuring again.
  ASSERT_GT(toString(metres, 14).size(), 12);
  EXPECT_EQ(height->text(), toString(metres, 14).left(12));
  units->setCurrentIndex(1);
  // setCurrentIndex() does not send activated(), which Qt keeps for a choice by the user, so the
  // test sends it itself.
  emit units->activated(1);
  EXPECT_EQ(height->text(), toString(metres / 1000, 14).left(12));

  emit vp->mouseButtonPress(at(25, 25), Qt::LeftButton);
  EXPECT_EQ(table->table()->rowCount(), 2);
}


TEST_F(SunShadowToolTest, AnotherViewportClearsTheMeasurementAndACubeWithoutCameraIsIgnored) {
  drag(at(20, 30), at(30, 30));
  ASSERT_FALSE(height->text().isEmpty());
  EXPECT_GT(redPixels(), 0);

  MdiCubeViewport *plain = open(writeCube(folder.filePath("plain.cub"), 40, 40), 4.0);
  // The tool is handed the new viewport directly; this alone must empty the field and disable the
  // height and the units.
  tool->setCubeViewport(plain);
  EXPECT_EQ(height->text(), "");
  EXPECT_FALSE(height->isEnabledTo(page));
  EXPECT_FALSE(units->isEnabledTo(page));
  emit plain->mouseButtonPress(QPoint(20, 20), Qt::LeftButton);
  emit plain->mouseMove(QPoint(60, 20));
  emit plain->mouseButtonRelease(QPoint(60, 20), Qt::LeftButton);
  EXPECT_EQ(height->text(), "");

  // Back on the camera the old line is gone.
  tool->setCubeViewport(vp);
  EXPECT_EQ(redPixels(), 0);
  EXPECT_EQ(height->text(), "");
}
