/*
 * Checks the tool that turns a figure drawn over a cube viewport into a profile curve in a plot
 * window. A test opens a small cube whose values encode their position, picks an interpolation and
 * units on the tool's page, and draws a line or rotated rectangle through the fixture. Finishing
 * the figure makes the tool plot, so the test can then read the windows and curves back and
 * compare them with values worked out by hand. Choices are mostly made before drawing, because
 * changing one afterwards can itself replot. Where a message box is expected, its answer has to be
 * queued before the figure is drawn.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "../../projection/MappingLabels.h"
#include "../viewer/ViewerTesting.h"
#include "PlotToolTesting.h"
#include "CameraPlugins.h"
#include "Cube.h"
#include "CubePlotCurve.h"
#include "GuiScreenshot.h"
#include "MdiCubeViewport.h"
#include "ModalAnswerer.h"
#include "PlotWindow.h"
#include "RubberBandComboBox.h"
#include "RubberBandTool.h"
#include "SpatialPlotTool.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  double plain(int sample, int line, int band) {
    return sample + 100.0 * line + 10000.0 * band;
  }

  //! 29640 m pixels on Mars, the equator through line 15.5.
  PvlGroup equator() {
    return triaxialMapping("Equirectangular", {{"CenterLongitude", "130.0"},
                                               {"CenterLatitude", "0.0"},
                                               {"PixelResolution", "29640.0"},
                                               {"UpperLeftCornerX", "-592800.0"},
                                               {"UpperLeftCornerY", "444600.0"}});
  }

  class SpatialPlotToolTest : public PlotToolTest<SpatialPlotTool> {
    protected:
      SpatialPlotToolTest() {
        installCameraPlugins();
      }

      // The mapping group goes into the file before the cube is shown, so the viewport opens a
      // cube that already has its ground geometry. A default, empty group writes nothing. Two
      // cubes in one test need different names, since the name becomes the file name.
      MdiCubeViewport *open(const QString &name, int bands = 1, const PvlGroup &mapping = PvlGroup()) {
        const QString path = writeCube(folder.filePath(name + ".cub"), 40, 30, bands, Real, plain);
        if (mapping.keywords() > 0) putGroup(path, mapping);
        return show(path, 4.0, 20.5, 15.5);
      }

      void line(MdiCubeViewport *vp, QPointF from, QPointF to) {
        drag(vp, from, to);
      }

      // Plays the two stages of the figure by emitting the viewport's mouse signals: press at a
      // and release at b lay down the first edge, a move without a button stretches the width to
      // c, and a click at c finishes it. The move has to come between the two clicks, as it does
      // in real use.
      void rotated(MdiCubeViewport *vp, QPoint a, QPoint b, QPoint c) {
        emit vp->mouseButtonPress(a, Qt::LeftButton);
        emit vp->mouseButtonRelease(b, Qt::LeftButton);
        emit vp->mouseMove(c, Qt::NoButton);
        emit vp->mouseButtonPress(c, Qt::LeftButton);
        emit vp->mouseButtonRelease(c, Qt::LeftButton);
      }

      template <typename W> W *pageWidget(int index = 0) {
        QList<W *> all = tool->toolBarWidget()->findChildren<W *>();
        return index < all.size() ? all[index] : nullptr;
      }

      // Finds a box by an item it offers, so the order of the boxes on the page does not matter. A
      // miss records a failure and returns null; callers that chain a call onto the result count
      // on the item being there.
      QComboBox *choose(const QString &itemText) {
        for (QComboBox *box : tool->toolBarWidget()->findChildren<QComboBox *>()) {
          if (box->findText(itemText) >= 0) return box;
        }
        ADD_FAILURE() << "no chooser with " << itemText.toStdString();
        return nullptr;
      }
  };
}

TEST_F(SpatialPlotToolTest, ThePageOffersShapesInterpolationsAndUnits) {
  MdiCubeViewport *vp = open("plain");
  auto *shapes = pageWidget<RubberBandComboBox>();
  ASSERT_NE(shapes, nullptr);
  EXPECT_EQ(shapes->count(), 2);
  EXPECT_EQ(shapes->currentText(), "Line");
  EXPECT_EQ(band->currentMode(), RubberBandTool::LineMode);
  EXPECT_GE(shapes->findText("Rotated Rectangle"), 0);

  QComboBox *interpolation = choose("BiLinear");
  ASSERT_NE(interpolation, nullptr);
  EXPECT_EQ(interpolation->currentText(), "BiLinear");
  EXPECT_EQ(interpolation->itemText(0), "Nearest Neighbor");
  EXPECT_EQ(interpolation->itemData(0).toInt(), 1);
  EXPECT_EQ(interpolation->itemData(2).toInt(), 4);
  bool labelled = false;
  for (QLabel *label : tool->toolBarWidget()->findChildren<QLabel *>()) {
    labelled |= label->text() == "Interpolation:";
  }
  EXPECT_TRUE(labelled);

  QComboBox *units = choose("Pixel Number");
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(units->count(), 1);
  // isHidden() reports whether the box itself was hidden, whereas isVisible() would also be false
  // when a parent is not on screen.
  EXPECT_TRUE(units->isHidden());

  // A cube with ground geometry adds the distances.
  MdiCubeViewport *mapped = open("mapped", 1, equator());
  activate(mapped);
  EXPECT_EQ(units->count(), 3);
  EXPECT_EQ(units->itemText(1), "Meters");
  EXPECT_EQ(units->itemData(2).toInt(), int(PlotCurve::Kilometers));
  EXPECT_FALSE(units->isHidden());
  (void)vp;
}

TEST_F(SpatialPlotToolTest, ALineBecomesADnValuesCurveInSpatialPlot) {
  MdiCubeViewport *vp = open("plain");
  choose("BiLinear")->setCurrentIndex(0);  // nearest neighbour, before any figure
  line(vp, QPointF(10, 12), QPointF(20, 12));
  ASSERT_TRUE(band->isValid());

  QList<PlotWindow *> all = windows();
  ASSERT_EQ(all.size(), 1);
  PlotWindow *plot = all[0];
  EXPECT_EQ(plot->windowTitle(), "Spatial Plot");
  EXPECT_EQ(plot->xAxisUnits(), PlotCurve::PixelNumber);
  ASSERT_EQ(plot->plotCurves().size(), 1);
  CubePlotCurve *curve = plot->plotCurves()[0];
  EXPECT_TRUE(curve->title().text().startsWith("DN Values"));
  EXPECT_EQ(curve->pen().color(), QColor(Qt::white));
  QVector<QPointF> expected;
  // Eleven points for ten pixel steps, numbered from 1: sample 10 gives (1, 11210) and sample 20
  // gives (11, 11220).
  for (int i = 0; i <= 10; i++) expected.append(QPointF(i + 1, plain(10 + i, 12, 1)));
  EXPECT_EQ(points(curve), expected);
  EXPECT_EQ(curve->sourceCube(), QStringList{vp->cube()->fileName()});

  // A new interpolation replots at once, into the same curve.
  line(vp, QPointF(10.5, 12), QPointF(20.5, 12));
  // The start at sample 10.5 tells the kernels apart: bilinear gives (11210 + 11211) / 2 =
  // 11210.5, which nearest neighbour cannot. No figure is drawn after the change, so the new value
  // proves the replot.
  choose("BiLinear")->setCurrentIndex(1);
  ASSERT_EQ(plot->plotCurves().size(), 1);
  EXPECT_EQ(plot->plotCurves()[0], curve);
  EXPECT_DOUBLE_EQ(points(curve)[0].y(), (plain(10, 12, 1) + plain(11, 12, 1)) / 2.0);

  plot->resize(500, 350);
  QCoreApplication::processEvents();
  GuiScreenshot::save(plot, "spatial-plot-line");
}

TEST_F(SpatialPlotToolTest, LinkedViewportsGetACurveEachAndColourIsProfiledInRed) {
  MdiCubeViewport *first = open("first", 3);
  MdiCubeViewport *second = open("second", 3);
  first->setLinked(true);
  second->setLinked(true);
  second->viewRGB(3, 2, 1);
  activate(second);
  choose("BiLinear")->setCurrentIndex(0);
  line(second, QPointF(5, 6), QPointF(9, 6));

  ASSERT_EQ(windows().size(), 1);
  QList<CubePlotCurve *> curves = windows()[0]->plotCurves();
  ASSERT_EQ(curves.size(), 2);
  // Keyed by file name, so the check does not depend on the order of the curves. value(0) yields a
  // default for a missing entry, which turns it into a failed comparison instead of an index out
  // of range.
  QMap<QString, double> firstValue;
  for (CubePlotCurve *c : curves) firstValue[c->sourceCube().value(0)] = points(c).value(0).y();
  EXPECT_EQ(firstValue.value(first->cube()->fileName()), plain(5, 6, 1));
  // In colour the profile follows the band shown in red, here 3, giving 30605; the gray viewport
  // reads band 1 and gives 10605.
  EXPECT_EQ(firstValue.value(second->cube()->fileName()), plain(5, 6, 3));

  // Drawing again updates the same two curves.
  line(second, QPointF(6, 7), QPointF(9, 7));
  EXPECT_EQ(windows()[0]->plotCurves().size(), 2);
}

TEST_F(SpatialPlotToolTest, ARotatedRectangleAveragesAcrossItsWidth) {
  MdiCubeViewport *vp = open("plain");
  shape("Rotated Rectangle");
  ASSERT_EQ(band->currentMode(), RubberBandTool::RotatedRectangleMode);
  choose("BiLinear")->setCurrentIndex(0);
  // 10 steps along line 5 from sample 10, 4 steps down.
  rotated(vp, at(vp, 10, 5), at(vp, 20, 5), at(vp, 15, 9));
  ASSERT_TRUE(band->isValid());
  ASSERT_EQ(windows().size(), 1);
  ASSERT_EQ(windows()[0]->plotCurves().size(), 1);
  const QVector<QPointF> got = points(windows()[0]->plotCurves()[0]);
  ASSERT_EQ(got.size(), 5);
  for (int j = 0; j < 5; j++) {
    EXPECT_DOUBLE_EQ(got[j].x(), j + 1);
    EXPECT_DOUBLE_EQ(got[j].y(), 15.0 + 100.0 * (5 + j) + 10000.0);
  }
}

TEST_F(SpatialPlotToolTest, ARectangleOfNoPixelStepLeavesTheCurveAndSaysSo) {
  MdiCubeViewport *vp = open("plain");
  choose("BiLinear")->setCurrentIndex(0);
  line(vp, QPointF(10, 12), QPointF(20, 12));
  ASSERT_EQ(windows().size(), 1);
  CubePlotCurve *curve = windows()[0]->plotCurves().value(0);
  ASSERT_NE(curve, nullptr);
  const QVector<QPointF> before = points(curve);

  shape("Rotated Rectangle");
  // The error box is modal and opens while the figure is being finished, so the answer must be
  // waiting before rotated() runs.
  ModalAnswerer answers("spatial-no-steps");
  answers.answer("OK");
  // At four screen pixels a cube pixel, a width of one screen pixel is no step across.
  const QPoint a = at(vp, 10, 5);
  // The first edge is 40 / 4 = 10 samples long, but the width is just 1 / 4 of a line.
  rotated(vp, a, a + QPoint(40, 0), a + QPoint(20, 1));
  ASSERT_TRUE(band->isValid());
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].title, "Error");
  EXPECT_EQ(answers.seen()[0].text, "The selected Area contains no valid pixels");
  EXPECT_EQ(windows()[0]->plotCurves().size(), 1);
  EXPECT_EQ(points(curve), before);
}

TEST_F(SpatialPlotToolTest, OtherUnitsOpenANewWindowMeasuredOnTheGround) {
  MdiCubeViewport *vp = open("mapped", 1, equator());
  choose("BiLinear")->setCurrentIndex(0);
  // Line 15.5 is the equator.
  line(vp, QPointF(10, 15.5), QPointF(14, 15.5));
  ASSERT_EQ(windows().size(), 1);
  QComboBox *units = choose("Kilometers");
  units->setCurrentIndex(units->findText("Kilometers"));
  line(vp, QPointF(10, 15.5), QPointF(14, 15.5));
  QList<PlotWindow *> all = windows();
  ASSERT_EQ(all.size(), 2);
  PlotWindow *km = all[0]->xAxisUnits() == PlotCurve::Kilometers ? all[0] : all[1];
  EXPECT_EQ(km->xAxisUnits(), PlotCurve::Kilometers);
  EXPECT_EQ(km->windowTitle(), "Spatial Plot 2");
  ASSERT_EQ(km->plotCurves().size(), 1);
  const QVector<QPointF> got = points(km->plotCurves()[0]);
  ASSERT_EQ(got.size(), 5);
  // Distances start at 0, unlike pixel numbers, which start at 1. The last of the five points lies
  // at 4 * 29.64 = 118.56 km.
  for (int i = 0; i < 5; i++) EXPECT_NEAR(got[i].x(), 29.64 * i, 1e-6);
}

TEST_F(SpatialPlotToolTest, AStartOffTheGroundWarnsAndPlotsNothing) {
  MdiCubeViewport *vp = open("mapped", 1, equator());
  QComboBox *units = choose("Meters");
  units->setCurrentIndex(units->findText("Meters"));

  ModalAnswerer answers("spatial-off-ground");
  answers.answer("OK");
  // Two hundred lines above the first, the position lies past the north pole.
  line(vp, QPointF(10, -200), QPointF(12, 10));
  ASSERT_TRUE(band->isValid());
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].title, "Failed to project points along line");
  EXPECT_TRUE(answers.seen()[0].text.startsWith(
      "Failed to project (calculate a latitude, longitude, and radius) for the starting point "
      "of the line (sample ["));
  // Either no window or a window without curves is accepted.
  for (PlotWindow *w : windows()) EXPECT_TRUE(w->plotCurves().isEmpty());
}
