/*
 * Draws figures in cube viewports and compares the measured table rows and the read-out field with
 * values worked out separately. A gesture is a series of mouse signals emitted on a viewport; the
 * rubber band tool makes a figure of it, and the MeasureTool writes the figure's lengths, areas or
 * angles into the table. Expected ground values come from the map formulas and the haversine
 * helper here, or from the cube's own camera or projection. Both tools must look at the same
 * viewport and the measure tool must be active before a gesture counts. While the table window is
 * visible, a successful measurement moves on to a new row; otherwise row 0 is written again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "../viewer/ViewerTesting.h"
#include "Camera.h"
#include "CameraPlugins.h"
#include "Cube.h"
#include "FramerCube.h"
#include "GuiScreenshot.h"
#include "MappingLabels.h"
#include "MdiCubeViewport.h"
#include "MeasureTool.h"
#include "ModalAnswerer.h"
#include "Projection.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "RingPlaneProjection.h"
#include "RubberBandComboBox.h"
#include "TableMainWindow.h"
#include "ToolWindowTesting.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The spherical map of the tests: equirectangular about longitude 130 on
  // the equator, 240 x 120 pixels centred on it.
  const double Radius = 3396190.0;
  // Meters per pixel. A degree on this sphere is 3396190 * pi / 180 = 59275 m, so a pixel spans
  // about half a degree and the map about 120 by 60 degrees.
  const double Resolution = 29640.0;
  const double UpperLeftX = -120 * Resolution;
  const double UpperLeftY = 60 * Resolution;

  double degrees(double radians) {
    return radians * 180.0 / M_PI;
  }

  double mapLongitude(double sample) {
    // Pixel centres lie on whole numbers, so the cube's left edge is at 0.5. For sample 20, x is
    // (-120 + 19.5) * 29640 = -2978820 m, or -50.25 degrees, which gives longitude 79.75. No
    // cosine is needed because the map's centre latitude is 0.
    return 130.0 + degrees((UpperLeftX + (sample - 0.5) * Resolution) / Radius);
  }

  double mapLatitude(double line) {
    return degrees((UpperLeftY - (line - 0.5) * Resolution) / Radius);
  }

  //! The haversine length, in meters, between two points in degrees.
  double greatCircle(double lat1, double lon1, double lat2, double lon2, double radius) {
    const double p1 = lat1 * M_PI / 180.0, p2 = lat2 * M_PI / 180.0;
    const double dp = p2 - p1, dl = (lon2 - lon1) * M_PI / 180.0;
    const double a =
        std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    // The arc tangent of sqrt(a) / sqrt(1 - a) is the arc sine of sqrt(a), which is half the angle
    // between the points. Equal points give 0.
    return 2.0 * std::atan(std::sqrt(a) / std::sqrt(1.0 - a)) * radius;
  }

  // Column numbers of the table. They start at 2 because Feature Name and Feature Type come first,
  // and run on to 22 for the notes. The order must match the headers, and some loops step through
  // a range of these values.
  enum { StartLat = 2, StartLon, EndLat, EndLon, StartSamp, StartLine, EndSamp, EndLine,
         KmDist, MDist, PixDist, DegAngle, RadAngle, KmArea, MArea, PixArea, SegmentsSum,
         SegmentNumber, Path, FileColumn, Notes };

  class MeasureWindow : public ToolWindowTest {
    protected:
      MeasureWindow() : ToolWindowTest(QSize(720, 520)) {
        // The camera plugins must be in place before a case opens a cube that needs a camera.
        installCameraPlugins();
        band = addRubberBand();
        tool = addTool(new MeasureTool(workspace));
        table = tool->tableWindow();
        page = tool->toolBarWidget();
        shapes = page->findChild<RubberBandComboBox *>();
        // The shape box is itself a QComboBox, so the search finds it as well; the unit box is the
        // one that is left.
        for (QComboBox *combo : page->findChildren<QComboBox *>()) {
          if (combo != shapes) units = combo;
        }
        edit = find<QLineEdit>(page, "Line Length");
        allSegments = page->findChild<QCheckBox *>();
        tableButton = find<QToolButton>(page, "Record Measurement Data in Table");
        window->show();
      }

      // Writes a plain cube, then opens it again to add the mapping group. It is closed before the
      // path is returned, so that a viewport opening the file finds the finished labels.
      QString mapCube(const QString &name, const PvlGroup &mapping, int samples, int lines) {
        const QString path = writeCube(folder.filePath(name), samples, lines, 1);
        Cube cube;
        cube.open(path, "rw");
        cube.putGroup(mapping);
        cube.close();
        return path;
      }

      QString sphereMap() {
        // The numbers are written with a fixed point, since the default format would turn 3396190
        // into 3.39619e+06.
        return mapCube("map.cub",
                       triaxialMapping("Equirectangular",
                                       {{"PolarRadius", QString::number(Radius, 'f', 1)},
                                        {"CenterLongitude", "130.0"},
                                        {"CenterLatitude", "0.0"},
                                        {"PixelResolution", QString::number(Resolution, 'f', 1)},
                                        {"UpperLeftCornerX", QString::number(UpperLeftX, 'f', 1)},
                                        {"UpperLeftCornerY", QString::number(UpperLeftY, 'f', 1)}}),
                       240, 120);
      }

      //! Opens the cube at scale 1 with the tool active on it.
      MdiCubeViewport *open(const QString &path) {
        workspace->addCubeViewport(path);
        // The viewport just added is the last of the list.
        MdiCubeViewport *vp = workspace->cubeViewportList()->last();
        vp->parentWidget()->resize(330, 330);
        // Lets the resize take effect before the scale and the centre are set for the new size.
        QCoreApplication::processEvents();
        // At scale 1 a screen pixel is a cube pixel, so offsets added to screen points in the
        // cases read as cube pixels too.
        vp->setScale(1.0, vp->cubeSamples() / 2.0, vp->cubeLines() / 2.0);
        focus(vp);
        tool->activate(true);
        return vp;
      }

      // The band draws in its viewport and the tool measures in its own, so both must be moved
      // together.
      void focus(MdiCubeViewport *vp) {
        band->setCubeViewport(vp);
        tool->setCubeViewport(vp);
      }

      void choose(const QString &shape) {
        shapes->setCurrentIndex(shapes->findText(shape));
      }

      void unit(const QString &text) {
        units->setCurrentIndex(units->findText(text));
        // Qt emits activated only when a user picks an entry, not when the index is set by code,
        // so it is emitted here by hand.
        emit units->activated(units->currentIndex());
      }

      // Gives whole screen pixels, so positions in the cases are chosen to fall on whole cube
      // pixels at scale 1.
      QPoint at(MdiCubeViewport *vp, double sample, double line) {
        int x = 0, y = 0;
        vp->cubeToViewport(sample, line, x, y);
        return QPoint(x, y);
      }

      // The signals are emitted on the viewport in place of real mouse events. The tools answer
      // them before the emit returns, so the cases read the table right after a gesture without
      // waiting.
      void drag(MdiCubeViewport *vp, QPoint from, QPoint to) {
        emit vp->mouseButtonPress(from, Qt::LeftButton);
        emit vp->mouseMove(to, Qt::NoButton);
        emit vp->mouseButtonRelease(to, Qt::LeftButton);
      }

      // Sets one vertex of a figure that is drawn point by point, such as an angle, a polygon or a
      // segmented line.
      void click(MdiCubeViewport *vp, QPoint p) {
        emit vp->mouseButtonPress(p, Qt::LeftButton);
        emit vp->mouseButtonRelease(p, Qt::LeftButton);
      }

      QStringList cells(int row) {
        QStringList texts;
        for (int c = 0; c < table->table()->columnCount(); c++) {
          QTableWidgetItem *item = table->table()->item(row, c);
          // Tells a cell without an item from a cell with empty text; a blank row is expected to
          // have an item in each column.
          texts.append(item ? item->text() : QString("<none>"));
        }
        return texts;
      }

      double value(int row, int column) {
        // Text that is no number, such as N/A, reads as 0. The cell must hold an item.
        return table->table()->item(row, column)->text().toDouble();
      }

      static void expectClose(double actual, double expected) {
        // Cells carry six significant digits, which can be off by 5 parts in a million; the factor
        // leaves room for that. The small constant keeps the margin above zero when the expected
        // value is 0.
        EXPECT_NEAR(actual, expected, std::fabs(expected) * 2e-5 + 1e-9);
      }

      RubberBandTool *band;
      MeasureTool *tool;
      TableMainWindow *table;
      QWidget *page;
      RubberBandComboBox *shapes = nullptr;
      QComboBox *units = nullptr;
      QLineEdit *edit;
      QCheckBox *allSegments;
      QToolButton *tableButton;
  };
}

TEST_F(MeasureWindow, ControlsMenuAndTableAreThoseOfTheTool) {
  EXPECT_EQ(tool->menuName(), "&Options");
  QMenu options("&Options");
  tool->addTo(&options);
  ASSERT_EQ(options.actions().size(), 1);
  EXPECT_EQ(options.actions()[0]->text(), "Measuring ...");

  QAction *pad = tool->padAction();
  EXPECT_EQ(pad->toolTip(), "Measure (M)");
  EXPECT_EQ(pad->shortcut(), QKeySequence(Qt::Key_M));
  EXPECT_EQ(pad->whatsThis(), "<b>Function:</b>  Measure features in active viewport       "
                              "<p><b>Shortcut:</b> M</p> ");
  EXPECT_FALSE(pad->icon().isNull());

  QStringList shapeNames;
  for (int i = 0; i < shapes->count(); i++) shapeNames << shapes->itemText(i);
  EXPECT_EQ(shapeNames, QStringList({"Circle", "Ellipse", "Rectangle", "Rotated Rectangle",
                                     "Polygon", "Line", "Segmented Line", "Angle"}));
  EXPECT_EQ(shapes->currentText(), "Line");
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_EQ(edit->maxLength(), 12);
  EXPECT_EQ(units->currentText(), "pixels");
  EXPECT_EQ(tableButton->text(), "Table");
  EXPECT_EQ(tableButton->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_M));
  EXPECT_EQ(allSegments->text(), "Show All Segments");
  EXPECT_FALSE(allSegments->isChecked());

  QTableWidget *t = table->table();
  EXPECT_EQ(table->windowTitle(), "Measurements");
  ASSERT_EQ(t->columnCount(), 23);
  QStringList headers;
  for (int c = 0; c < t->columnCount(); c++) headers << t->horizontalHeaderItem(c)->text();
  EXPECT_EQ(headers,
            QStringList({"Feature\nName", "Feature\nType", "Start\nLatitude", "Start\nLongitude",
                         "End\nLatitude", "End\nLongitude", "Start\nSample", "Start\nLine",
                         "End\nSample", "End\nLine", "Kilometer\nDistance", "Meter\nDistance",
                         "Pixel\nDistance", "Degree\nAngle", "Radian\nAngle", "Kilometer\nArea",
                         "Meter\nArea", "Pixel\nArea", "Segments Sum\nkm", "Segment Number",
                         "Path", "FileName", "Notes"}));
  // The 17 entries cover 23 columns, because Ground Range and Pixel Range each stand for four of
  // them: 15 + 4 + 4.
  QStringList entries, checked;
  for (QListWidgetItem *item : table->itemList()) {
    entries << item->text();
    if (item->checkState() == Qt::Checked) checked << item->text();
  }
  EXPECT_EQ(entries, QStringList({"Feature Name", "Feature Type", "Ground Range", "Pixel Range",
                                  "Kilometer Distance", "Meter Distance", "Pixel Distance",
                                  "Degree Angle", "Radian Angle", "Kilometer Area", "Meter Area",
                                  "Pixel Area", "Segments Sum", "Segment Number", "Path",
                                  "FileName", "Notes"}));
  EXPECT_EQ(checked, QStringList({"Ground Range", "Kilometer Distance"}));
  EXPECT_EQ(table->itemList()[2]->toolTip(), "Start Latitude/Longitude to End Latitude/Longitude");
  EXPECT_EQ(table->itemList()[12]->toolTip(), "Sum of Segment lengths in kilometers");
  EXPECT_EQ(table->itemList()[4]->toolTip(), "Kilometer\nDistance");
  EXPECT_EQ(table->statusBar()->currentMessage(), "Click, Drag, and Release to Measure a Line");
  // The table starts with one blank row, which the first measurement will fill.
  ASSERT_EQ(t->rowCount(), 1);
  EXPECT_EQ(cells(0), QStringList(QVector<QString>(23, "").toList()));

  // The menu entry shows the window with only the checked groups' columns.
  options.actions()[0]->trigger();
  EXPECT_TRUE(table->isVisible());
  QStringList shown;
  // The two checked entries leave five columns visible, four for the ground range and one for the
  // distance in kilometers.
  for (int c = 0; c < t->columnCount(); c++) {
    if (!t->isColumnHidden(c)) shown << t->horizontalHeaderItem(c)->text();
  }
  EXPECT_EQ(shown, QStringList({"Start\nLatitude", "Start\nLongitude", "End\nLatitude",
                                "End\nLongitude", "Kilometer\nDistance"}));
}

TEST_F(MeasureWindow, UnitsFollowTheShapeAndKeepTheChoiceWhereItFits) {
  open(sphereMap());
  // The steps depend on each other, since each starts with the unit the previous one left. The
  // expected unit keeps its place in the list: m, the second, turns into m^2, and radians, the
  // second, into m. The third, pix^2, has no counterpart among the two angle units, so degrees,
  // the first, is taken.
  struct Step {
    const char *shape;
    const char *choose;  // the unit chosen after the switch; "" for none
    QStringList offered;
    const char *selected;
    bool segmentsEnabled;
  } steps[] = {
      {"Line", "m", {"km", "m", "pixels"}, "pixels", false},
      {"Rectangle", "", {"km^2", "m^2", "pix^2"}, "m^2", false},
      {"Circle", "pix^2", {"km^2", "m^2", "pix^2"}, "m^2", false},
      {"Angle", "radians", {"degrees", "radians"}, "degrees", false},
      {"Segmented Line", "", {"km", "m", "pixels"}, "m", true},
      {"Polygon", "km^2", {"km^2", "m^2", "pix^2"}, "m^2", false},
      {"Angle", "", {"degrees", "radians"}, "degrees", false},
      {"Line", "", {"km", "m", "pixels"}, "km", false},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.shape);
    choose(step.shape);
    QStringList offered;
    for (int i = 0; i < units->count(); i++) offered << units->itemText(i);
    EXPECT_EQ(offered, step.offered);
    EXPECT_EQ(units->currentText(), step.selected);
    EXPECT_EQ(allSegments->isEnabled(), step.segmentsEnabled);
    if (*step.choose) unit(step.choose);
  }
}

TEST_F(MeasureWindow, ALineOnAMapIsAGreatCircleOfTheSphere) {
  MdiCubeViewport *vp = open(sphereMap());
  drag(vp, at(vp, 20, 30), at(vp, 80, 70));
  // Computed from the cube positions alone, without the projection the tool uses.
  const double meters = greatCircle(mapLatitude(30), mapLongitude(20), mapLatitude(70),
                                    mapLongitude(80), Radius);
  const QStringList row = cells(0);
  EXPECT_EQ(row[StartSamp], "20");
  EXPECT_EQ(row[StartLine], "30");
  EXPECT_EQ(row[EndSamp], "80");
  EXPECT_EQ(row[EndLine], "70");
  EXPECT_EQ(row[PixDist], QString::number(std::sqrt(60.0 * 60 + 40 * 40), 'g', 6));
  expectClose(value(0, StartLat), mapLatitude(30));
  expectClose(value(0, StartLon), mapLongitude(20));
  expectClose(value(0, EndLat), mapLatitude(70));
  expectClose(value(0, EndLon), mapLongitude(80));
  expectClose(value(0, KmDist), meters / 1000.0);
  expectClose(value(0, MDist), meters);
  // What a line cannot have is marked N/A, while the names, the segment columns and the notes
  // below stay empty.
  for (int c : {DegAngle, RadAngle, KmArea, MArea, PixArea}) EXPECT_EQ(row[c], "N/A") << c;
  for (int c : {0, 1, int(SegmentsSum), int(SegmentNumber), int(Notes)}) EXPECT_EQ(row[c], "") << c;
  EXPECT_EQ(row[Path], folder.path());
  EXPECT_EQ(row[FileColumn], "map.cub");

  EXPECT_EQ(edit->text(), "72.111");
  // Changing the unit shows the last measurement anew; nothing is drawn again.
  unit("km");
  expectClose(edit->text().toDouble(), meters / 1000.0);
  unit("m");
  expectClose(edit->text().toDouble(), meters);

  // An end beyond half a pixel off the cube has no ground; the pixels still count.
  drag(vp, at(vp, 20, 30), at(vp, 242, 30));
  // The cube ends at sample 240.5, so 242 is one and a half pixels outside. The pixel length is
  // still 242 - 20 = 222.
  EXPECT_EQ(cells(0)[EndLat], "N/A");
  EXPECT_EQ(cells(0)[KmDist], "N/A");
  EXPECT_EQ(cells(0)[PixDist], "222");
  // The unit is still m from above, so the field has nothing to show although the pixel length is
  // known.
  EXPECT_EQ(edit->text(), "N/A");
}

TEST_F(MeasureWindow, AreasComeFromTheFigureAndTheResolutionAtItsCentroid) {
  MdiCubeViewport *vp = open(sphereMap());
  // Pixels is the third length unit, so the switch to a rectangle selects pix^2, and the field
  // shows the pixel area below.
  unit("pixels");
  choose("Rectangle");
  drag(vp, at(vp, 20, 30), at(vp, 80, 70));
  QStringList row = cells(0);
  EXPECT_EQ(row[PixArea], "2400");
  // The pixel area, 60 * 40 = 2400, times the ground area of one pixel: 29640 squared is 878529600
  // square meters, which makes about 2.108e12 in all.
  expectClose(value(0, MArea), 2400 * Resolution * Resolution);
  expectClose(value(0, KmArea), 2400 * Resolution * Resolution * 1e-6);
  // The diagonal from the first to the third corner.
  EXPECT_EQ(row[PixDist], "72.111");
  expectClose(value(0, KmDist), greatCircle(mapLatitude(30), mapLongitude(20), mapLatitude(70),
                                            mapLongitude(80), Radius) / 1000.0);
  EXPECT_EQ(edit->text(), "2400");

  choose("Circle");
  const QPoint corner = at(vp, 40, 40);
  drag(vp, corner, corner + QPoint(40, 40));
  row = cells(0);
  // A circle has no start or end, so the whole run of columns from the latitudes to the pixel
  // distance is N/A.
  for (int c = StartLat; c <= PixDist; c++) EXPECT_EQ(row[c], "N/A") << c;
  // The dragged box is 40 pixels wide, so the radius is 20 and the ideal area 1256.6. The drawn
  // figure may differ a little, so the ground area is checked against the table's own pixel area,
  // not against the ideal one.
  EXPECT_NEAR(value(0, PixArea), M_PI * 20 * 20, 2.0);
  expectClose(value(0, MArea), value(0, PixArea) * Resolution * Resolution);

  // A triangle drawn vertex by vertex, closed by a double click.
  choose("Polygon");
  const QPoint origin = at(vp, 30, 30);
  click(vp, origin);
  click(vp, origin + QPoint(40, 0));
  click(vp, origin + QPoint(0, 40));
  emit vp->mouseDoubleClick(origin + QPoint(0, 40));
  // A right triangle with two sides of 40 pixels: 40 * 40 / 2 = 800.
  EXPECT_EQ(cells(0)[PixArea], "800");
  expectClose(value(0, MArea), 800 * Resolution * Resolution);
  EXPECT_EQ(cells(0)[PixDist], "N/A");

  // At scale 2 the same cube area covers four times the screen pixels.
  vp->setScale(2.0, 60.0, 60.0);
  choose("Rectangle");
  drag(vp, at(vp, 20, 30), at(vp, 80, 70));
  // The figure on the screen is now 120 by 80 pixels, or 9600; divided by the scale squared, 4, it
  // is 2400 again.
  EXPECT_EQ(cells(0)[PixArea], "2400");
  GuiScreenshot::save(window.get(), "measure-rectangle");
}

TEST_F(MeasureWindow, AnglesInDegreesAndRadians) {
  MdiCubeViewport *vp = open(sphereMap());
  choose("Angle");
  const QPoint vertex = at(vp, 60, 60);
  // The second click is the vertex; the first and the third are the ends of the arms. Here one arm
  // points right and the other down, which makes 90 degrees.
  click(vp, vertex + QPoint(40, 0));
  click(vp, vertex);
  click(vp, vertex + QPoint(0, 40));
  QStringList row = cells(0);
  EXPECT_EQ(row[DegAngle], "90");
  EXPECT_EQ(row[RadAngle], QString::number(M_PI / 2, 'g', 6));
  for (int c : {StartLat, StartSamp, KmDist, PixDist, PixArea}) EXPECT_EQ(row[c], "N/A") << c;
  EXPECT_EQ(edit->text(), "90");
  unit("radians");
  EXPECT_EQ(edit->text(), "1.5708");

  click(vp, vertex + QPoint(40, 0));
  click(vp, vertex);
  // One arm points right and the other up and right by equal amounts, so the angle is 45 degrees.
  click(vp, vertex + QPoint(40, -40));
  EXPECT_EQ(cells(0)[DegAngle], "45");
}

TEST_F(MeasureWindow, ASegmentedLineRecordsAtMostSeventyFiveSegments) {
  MdiCubeViewport *vp = open(sphereMap());
  choose("Segmented Line");
  // The table must be visible, or the measurements below would all go to row 0.
  tableButton->click();
  // A zigzag with steps of 2 samples and 4 lines, so each segment is sqrt(4 + 16) = 4.47214 pixels
  // long. The last vertex, at sample 210, is still on the cube.
  auto sampleOf = [](int i) { return 10.0 + 2 * i; };
  auto lineOf = [](int i) { return 20.0 + 4 * (i % 2); };
  auto draw = [&]() {
    // The 101 clicks give 100 segments, more than are recorded; the double click on the last
    // vertex ends the line.
    for (int i = 0; i <= 100; i++) click(vp, at(vp, sampleOf(i), lineOf(i)));
    emit vp->mouseDoubleClick(at(vp, sampleOf(100), lineOf(100)));
  };
  double meters = 0.0;
  // Adds up the first 75 segments only, as the totals in the table do.
  for (int i = 0; i < 75; i++) {
    meters += greatCircle(mapLatitude(lineOf(i)), mapLongitude(sampleOf(i)),
                          mapLatitude(lineOf(i + 1)), mapLongitude(sampleOf(i + 1)), Radius);
  }
  const double pixels = 75 * std::sqrt(2.0 * 2 + 4 * 4);

  draw();
  QStringList row = cells(0);
  // The last measured segment's ends (the hundredth), the totals of the recorded ones.
  EXPECT_EQ(row[StartSamp], "208");
  EXPECT_EQ(row[StartLine], "24");
  EXPECT_EQ(row[EndSamp], "210");
  EXPECT_EQ(row[EndLine], "20");
  expectClose(value(0, PixDist), pixels);
  expectClose(value(0, KmDist), meters / 1000.0);
  expectClose(value(0, MDist), meters);
  EXPECT_EQ(row[SegmentNumber], "");
  // With the box unchecked, the line takes one row for its totals, followed by the next blank one.
  ASSERT_EQ(table->table()->rowCount(), 2);
  EXPECT_EQ(table->currentRow(), 1);

  allSegments->setChecked(true);
  draw();
  // One row from the first line, 75 for the segments of the second and a blank one at the end: 77.
  ASSERT_EQ(table->table()->rowCount(), 77);
  double running = 0.0;
  for (int i = 0; i < 75; i++) {
    SCOPED_TRACE(i);
    // Segment i, counted from 0, is in row 1 + i and carries the number i + 1.
    const int r = 1 + i;
    EXPECT_EQ(cells(r)[SegmentNumber], QString::number(i + 1));
    EXPECT_EQ(value(r, StartSamp), sampleOf(i));
    EXPECT_EQ(value(r, EndLine), lineOf(i + 1));
    EXPECT_EQ(cells(r)[PixDist], "4.47214");
    const double km = greatCircle(mapLatitude(lineOf(i)), mapLongitude(sampleOf(i)),
                                  mapLatitude(lineOf(i + 1)), mapLongitude(sampleOf(i + 1)),
                                  Radius) / 1000.0;
    running += km;
    expectClose(value(r, KmDist), km);
    expectClose(value(r, MDist), km * 1000.0);
    // This column is the running sum up to and including the segment of the row, so it grows from
    // row to row.
    expectClose(value(r, SegmentsSum), running);
    EXPECT_EQ(cells(r)[FileColumn], "map.cub");
  }
  EXPECT_EQ(cells(76), QStringList(QVector<QString>(23, "").toList()));
  EXPECT_EQ(table->currentRow(), 76);
}

TEST_F(MeasureWindow, RowsAdvanceOnlyAfterAMeasurementWhileTheTableIsShown) {
  MdiCubeViewport *vp = open(sphereMap());
  // The table is still hidden, so the second line overwrites the first in row 0 and its 20 pixels
  // remain.
  drag(vp, at(vp, 10, 10), at(vp, 20, 10));
  drag(vp, at(vp, 10, 10), at(vp, 30, 10));
  EXPECT_EQ(table->currentRow(), 0);
  EXPECT_EQ(table->table()->rowCount(), 1);
  EXPECT_EQ(cells(0)[PixDist], "20");

  tableButton->click();
  EXPECT_TRUE(table->isVisible());
  drag(vp, at(vp, 10, 10), at(vp, 40, 10));
  // The line went over the old row 0 once more, and only then did the current row move on.
  EXPECT_EQ(table->currentRow(), 1);
  EXPECT_EQ(cells(0)[PixDist], "30");

  // A circle without width measures nothing, so its row is used again.
  choose("Circle");
  const QPoint p = at(vp, 50, 50);
  // The box is 1 pixel wide and 30 high, too narrow for a circle with an area.
  drag(vp, p, p + QPoint(1, 30));
  EXPECT_EQ(cells(1)[PixArea], "N/A");
  EXPECT_EQ(table->currentRow(), 1);
  choose("Line");
  drag(vp, at(vp, 10, 10), at(vp, 15, 10));
  EXPECT_EQ(cells(1)[PixDist], "5");
  // The line replaced the failed circle in row 1, and the move to row 2 came after it.
  EXPECT_EQ(table->currentRow(), 2);
  EXPECT_EQ(table->table()->rowCount(), 3);
}

TEST_F(MeasureWindow, LinkedViewportsGetARowEach) {
  const QString path = sphereMap();
  MdiCubeViewport *first = open(path);
  MdiCubeViewport *second = open(path);
  MdiCubeViewport *unlinked = open(path);
  first->setLinked(true);
  second->setLinked(true);
  // Opening a cube moves the focus to it, so the tools were left on the unlinked viewport.
  focus(first);
  tableButton->click();

  drag(first, at(first, 20, 30), at(first, 80, 70));
  // One gesture gives a row for each of the two linked viewports, plus the blank one; the third
  // viewport adds none.
  EXPECT_EQ(table->table()->rowCount(), 3);
  EXPECT_EQ(cells(0), cells(1));
  EXPECT_EQ(cells(0)[PixDist], "72.111");
  EXPECT_EQ(table->currentRow(), 2);

  // At twice the scale the same screen line covers half the cube pixels.
  second->setScale(2.0, 60.0, 60.0);
  drag(first, at(first, 20, 30), at(first, 80, 70));
  EXPECT_EQ(cells(2)[PixDist], "72.111");
  // The line is fixed in screen pixels, 72.111 long, so at scale 2 it covers 36.0555 cube pixels.
  expectClose(value(3, PixDist), std::sqrt(5200.0) / 2);
  EXPECT_NE(cells(2)[StartSamp], cells(3)[StartSamp]);
  EXPECT_EQ(table->table()->rowCount(), 5);
  EXPECT_FALSE(unlinked->isLinked());
  // Makes the pixel columns visible for the picture; by default only the ground range and the
  // kilometers are.
  for (QListWidgetItem *item : table->itemList()) {
    if (item->text() == "Pixel Range" || item->text() == "Pixel Distance") {
      item->setCheckState(Qt::Checked);
    }
  }
  table->resize(1100, 300);
  GuiScreenshot::save(table, "measure-linked-table");
}

TEST_F(MeasureWindow, GroundUnitsNeedACameraOrAProjection) {
  MdiCubeViewport *vp = open(writeCube(folder.filePath("plain.cub"), 60, 40, 1));
  tableButton->click();
  // The unit is pixels here, which needs no ground, so the row counts as measured and the table
  // moves on.
  drag(vp, at(vp, 10, 10), at(vp, 40, 10));
  EXPECT_EQ(cells(0)[PixDist], "30");
  EXPECT_EQ(cells(0)[StartLat], "N/A");
  EXPECT_EQ(cells(0)[KmDist], "N/A");
  EXPECT_EQ(table->currentRow(), 1);

  struct Case {
    const char *shape;
    const char *unit;
  } cases[] = {{"Line", "km"}, {"Line", "m"}, {"Rectangle", "km^2"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.unit);
    choose(c.shape);
    unit(c.unit);
    // The box opens in the middle of the drag and holds it until it is answered, so the answer
    // must be prepared first.
    ModalAnswerer answerer("measure-no-geometry");
    answerer.answer("OK");
    drag(vp, at(vp, 10, 10), at(vp, 40, 20));
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, "Error");
    EXPECT_EQ(answerer.seen()[0].text,
              "File must have a Camera Model or Projection to measure in km or m");
    EXPECT_EQ(edit->text(), "N/A");
    // A failed measurement does not use up its row, so all three cases and the angle below write
    // to row 1.
    EXPECT_EQ(table->currentRow(), 1);
  }

  // Angles need no ground.
  choose("Angle");
  // No answer is prepared; this one only watches that no box appears.
  ModalAnswerer answerer;
  const QPoint v = at(vp, 30, 20);
  click(vp, v + QPoint(10, 0));
  click(vp, v);
  click(vp, v + QPoint(0, 10));
  EXPECT_TRUE(answerer.seen().empty());
  EXPECT_EQ(cells(1)[DegAngle], "90");
  EXPECT_EQ(table->currentRow(), 2);
}

TEST_F(MeasureWindow, CameraCubesMeasureOnTheBody) {
  FramerCube framer(folder.path());
  MdiCubeViewport *vp = open(framer.storedCube("framer.cub", FramerFrame{64, 64, 16, 1, 1}));
  Camera *camera = vp->camera();
  ASSERT_NE(camera, nullptr);
  unit("km");
  drag(vp, at(vp, 10, 12), at(vp, 50, 40));
  // The viewport's camera has a single current position, which measuring moves as well. So the
  // drag comes first, and the values of one point are copied out before the camera is set to the
  // next.
  ASSERT_TRUE(camera->SetImage(10, 12));
  const double lat1 = camera->UniversalLatitude(), lon1 = camera->UniversalLongitude();
  ASSERT_TRUE(camera->SetImage(50, 40));
  const double lat2 = camera->UniversalLatitude(), lon2 = camera->UniversalLongitude();
  // The camera still stands on the second point, so this is the radius at the end of the line.
  const double radius = camera->LocalRadius().meters();
  const double meters = greatCircle(lat1, lon1, lat2, lon2, radius);
  expectClose(value(0, StartLat), lat1);
  expectClose(value(0, EndLon), lon2);
  expectClose(value(0, MDist), meters);
  expectClose(edit->text().toDouble(), meters / 1000.0);

  choose("Rectangle");
  drag(vp, at(vp, 20, 20), at(vp, 40, 50));
  double sample = 0.0, line = 0.0;
  // The middle of the rectangle in whole screen pixels, taken back to cube coordinates below; the
  // camera's resolution there is what turns pixels into ground area.
  const QPoint centre = (at(vp, 20, 20) + at(vp, 40, 50)) / 2;
  vp->viewportToCube(centre.x(), centre.y(), sample, line);
  ASSERT_TRUE(camera->SetImage(sample, line));
  const double resolution = camera->PixelResolution();
  EXPECT_EQ(cells(0)[PixArea], "600");
  expectClose(value(0, MArea), 600 * resolution * resolution);
  // The field shows square kilometers because km, the first length unit, became km^2, the first
  // area unit, when the shape changed.
  expectClose(edit->text().toDouble(), 600 * resolution * resolution * 1e-6);
}

TEST_F(MeasureWindow, RingPlanesKeepRadiusAndLongitudeButNoGroundLength) {
  MdiCubeViewport *vp = open(mapCube("ring.cub",
                                     ringMapping("Planar", {{"CenterRingLongitude", "0.0"},
                                                            {"CenterRingRadius", "0.0"},
                                                            {"PixelResolution", "1000000.0"},
                                                            {"UpperLeftCornerX", "70000000.0"},
                                                            {"UpperLeftCornerY", "5000000.0"}}),
                                     20, 10));
  auto *rings = static_cast<RingPlaneProjection *>(vp->projection());
  ASSERT_NE(rings, nullptr);
  // The cast above is not checked at run time, so the type is asserted before the ring functions
  // are used.
  ASSERT_EQ(rings->projectionType(), Projection::RingPlane);
  drag(vp, at(vp, 2, 3), at(vp, 12, 8));
  ASSERT_TRUE(rings->SetWorld(2, 3));
  // On a ring plane the latitude columns hold the ring radius and the longitude columns the ring
  // longitude.
  expectClose(value(0, StartLat), rings->UniversalRingRadius());
  expectClose(value(0, StartLon), rings->UniversalRingLongitude());
  ASSERT_TRUE(rings->SetWorld(12, 8));
  expectClose(value(0, EndLat), rings->UniversalRingRadius());
  EXPECT_EQ(cells(0)[KmDist], "N/A");
  EXPECT_EQ(cells(0)[MDist], "N/A");
  // 10 samples and 5 lines apart: sqrt(100 + 25) = 11.1803.
  EXPECT_EQ(cells(0)[PixDist], QString::number(std::sqrt(125.0), 'g', 6));

  choose("Rectangle");
  drag(vp, at(vp, 2, 3), at(vp, 12, 8));
  EXPECT_EQ(cells(0)[PixArea], "50");
  // Areas are given even though lengths are not: 10 * 5 pixels of 1000000 m each way make 50 *
  // 1e12 square meters.
  expectClose(value(0, MArea), 50 * 1.0e12);
}

TEST_F(MeasureWindow, ACameraOnAPlaneGivesNoGroundLengthEither) {
  FramerCube framer(folder.path());
  PvlGroup planeKernels = framer.navigation().kernelsGroup();
  // Makes a plane the camera's target surface in place of the body, so its ground points have no
  // great circle between them.
  planeKernels += PvlKeyword("ShapeModel", "RingPlane");
  MdiCubeViewport *vp =
      open(framer.kernelCube("plane.cub", FramerFrame{64, 64, 16, 1, 1}, planeKernels));
  Camera *camera = vp->camera();
  ASSERT_NE(camera, nullptr);
  drag(vp, at(vp, 10, 12), at(vp, 50, 40));
  // Both ends must meet the plane, so that the N/A lengths below cannot come from a point without
  // ground. The second call also leaves the camera on the end point, whose longitude is read next.
  ASSERT_TRUE(camera->SetImage(10, 12));
  ASSERT_TRUE(camera->SetImage(50, 40));
  expectClose(value(0, EndLon), camera->UniversalLongitude());
  EXPECT_EQ(cells(0)[KmDist], "N/A");
  EXPECT_EQ(cells(0)[MDist], "N/A");
}
