/*
 * Drags and clicks on viewports showing small cubes, then compares the curves in the resulting
 * plot windows with values worked out by hand. Pixel values come from a formula in sample, line
 * and band, so each expected statistic can be derived without reading the cube back. The usual
 * path is to open a cube, choose curve kinds, shape or units on the tool, draw an area with
 * emitted mouse signals, and look up the window and its curves. Kinds, shape and units are set
 * before the area is drawn, since the drawing is what produces the curves that are checked.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_marker.h>

#include "../viewer/ViewerTesting.h"
#include "PlotToolTesting.h"
#include "Cube.h"
#include "CubePlotCurve.h"
#include "GuiScreenshot.h"
#include "MdiCubeViewport.h"
#include "ModalAnswerer.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "RubberBandComboBox.h"
#include "RubberBandTool.h"
#include "SpectralPlotTool.h"
#include "SpectralPlotWindow.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  double plain(int sample, int line, int band) {
    return sample + 10.0 * line + 1000.0 * band * band;
  }

  class SpectralPlotToolTest : public PlotToolTest<SpectralPlotTool> {
    protected:
      // Without centres the cube gets no BandBin group and so has no wavelengths. The group is
      // written before the cube is shown, so the viewport opens a finished file. The view's 10.5
      // and 8.5 are the middle of 20 samples and 16 lines counted from 1. Each name becomes a file
      // name, so cubes open together in one test need different names.
      MdiCubeViewport *open(const QString &name, const QStringList &centers = {}) {
        const QString path = writeCube(folder.filePath(name + ".cub"), 20, 16, 4, Real, plain);
        if (!centers.isEmpty()) {
          PvlGroup bandBin("BandBin");
          PvlKeyword center("Center");
          for (const QString &c : centers) center.addValue(c);
          bandBin += center;
          putGroup(path, bandBin);
        }
        return show(path, 8.0, 10.5, 8.5);
      }

      void rectangle(MdiCubeViewport *vp, QPointF from, QPointF to) {
        drag(vp, from, to);
      }

      // Each corner is a move, a press and a release at the same pixel. The closing double click
      // falls on the last corner again and is followed by its own release. The list must not be
      // empty, because its last element is read.
      void polygon(MdiCubeViewport *vp, const QList<QPointF> &corners) {
        for (const QPointF &c : corners) {
          const QPoint p = at(vp, c.x(), c.y());
          emit vp->mouseMove(p, Qt::NoButton);
          emit vp->mouseButtonPress(p, Qt::LeftButton);
          emit vp->mouseButtonRelease(p, Qt::LeftButton);
        }
        const QPoint last = at(vp, corners.last().x(), corners.last().y());
        emit vp->mouseDoubleClick(last);
        emit vp->mouseButtonRelease(last, Qt::LeftButton);
      }

      //! The plotted curves of a window by kind, the name before " - " and the cube's name.
      static QMap<QString, CubePlotCurve *> byName(PlotWindow *w) {
        QMap<QString, CubePlotCurve *> map;
        // The separator includes the blanks on both sides, so a kind that itself starts with a
        // dash survives: "- Sigma - name" is cut to "- Sigma". Two curves of one kind would share
        // a key, so a check on the map's size also shows that the kinds differ.
        for (CubePlotCurve *c : w->plotCurves()) map[c->title().text().section(" - ", 0, 0)] = c;
        return map;
      }
  };
}

TEST_F(SpectralPlotToolTest, ThePageOffersShapesUnitsAndCurveKinds) {
  // With no viewport to plot, wavelengths count as available.
  tool->updateTool();
  EXPECT_EQ(tool->spectralDisplayCombo()->count(), 2);
  open("plain");
  RubberBandComboBox *shapes = tool->toolBarWidget()->findChild<RubberBandComboBox *>();
  ASSERT_NE(shapes, nullptr);
  EXPECT_EQ(shapes->count(), 2);
  EXPECT_EQ(shapes->currentText(), "Rectangle");
  EXPECT_GE(shapes->findText("Polygon"), 0);
  EXPECT_EQ(band->currentMode(), RubberBandTool::RectangleMode);

  QComboBox *units = tool->spectralDisplayCombo();
  EXPECT_EQ(units->count(), 1);
  EXPECT_EQ(units->itemText(0), "Band Number");
  // isHidden() reports whether the combo itself was hidden, so the answer does not depend on its
  // parents being on screen. With band numbers as the one unit there is nothing to choose.
  EXPECT_TRUE(units->isHidden());

  QWidget *page = tool->toolBarWidget();
  EXPECT_EQ(page->contextMenuPolicy(), Qt::ActionsContextMenu);
  QStringList kinds;
  QStringList checked;
  for (QAction *a : page->actions()) {
    kinds << a->text();
    if (a->isChecked()) checked << a->text();
    EXPECT_TRUE(a->isCheckable());
  }
  // The order matters as well as the names: the dialog's check boxes are addressed by index below,
  // with 0 taken as Average and 1 as Minimum.
  EXPECT_EQ(kinds, QStringList({"Average", "Minimum", "Maximum", "+ Sigma", "- Sigma",
                                "+ Std Error", "- Std Error"}));
  EXPECT_EQ(checked, QStringList{"Average"});

  // The dialog's check boxes toggle the kinds.
  QPushButton *select = nullptr;
  for (QPushButton *b : page->findChildren<QPushButton *>()) {
    if (b->text() == "Select Curves to Plot") select = b;
  }
  ASSERT_NE(select, nullptr);
  // The answerer has to be in place before the click, because a modal dialog keeps click() from
  // returning until it is closed. An ASSERT inside the lambda leaves only the lambda, not the
  // test.
  ModalAnswerer answers("spectral-select-curves");
  answers.answer("Ok", [](QDialog *dialog) {
    QList<QCheckBox *> boxes = dialog->findChildren<QCheckBox *>();
    ASSERT_EQ(boxes.size(), 7);
    EXPECT_TRUE(boxes[0]->isChecked());
    boxes[1]->setChecked(true);
    boxes[0]->setChecked(false);
  });
  select->click();
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].title, "Select Curves to Plot");
  // The boxes were changed in the dialog, but the tool's actions are read here, so this shows that
  // accepting the dialog carries the choice over to them.
  EXPECT_FALSE(tool->curveAction(SpectralPlotTool::Average)->isChecked());
  EXPECT_TRUE(tool->curveAction(SpectralPlotTool::Minimum)->isChecked());

  // Four centres for four bands make wavelengths available, and the same combo gains its second
  // entry and appears.
  open("centred", {"0.5", "0.6", "0.7", "0.8"});
  EXPECT_EQ(units->count(), 2);
  EXPECT_EQ(units->itemText(1), "Wavelength");
  EXPECT_FALSE(units->isHidden());
}

TEST_F(SpectralPlotToolTest, ARectangleGivesTheBandAveragesAndRedrawingReusesTheCurve) {
  MdiCubeViewport *vp = open("plain");
  // Samples 3 to 5 of lines 5 and 6.
  rectangle(vp, QPointF(3, 5), QPointF(5, 6));
  ASSERT_TRUE(band->isValid());
  QList<PlotWindow *> all = windows();
  ASSERT_EQ(all.size(), 1);
  EXPECT_EQ(all[0]->windowTitle(), "Spectral Plot");
  EXPECT_NE(qobject_cast<SpectralPlotWindow *>(all[0]), nullptr);
  ASSERT_EQ(all[0]->plotCurves().size(), 1);
  CubePlotCurve *average = all[0]->plotCurves()[0];
  QVector<QPointF> expected;
  for (int b = 1; b <= 4; b++) expected.append(QPointF(b, 4.0 + 55.0 + 1000.0 * b * b));
  EXPECT_EQ(points(average), expected);
  EXPECT_EQ(average->pen().color(), QColor(Qt::white));

  // The area moves one sample to the right, which raises every band's average by 1, from 1059 to
  // 1060 on band 1. The pointer comparison below shows that the existing curve object received the
  // new data, not a replacement with the same title.
  rectangle(vp, QPointF(4, 5), QPointF(6, 6));
  ASSERT_EQ(all[0]->plotCurves().size(), 1);
  EXPECT_EQ(all[0]->plotCurves()[0], average);
  EXPECT_DOUBLE_EQ(points(average)[0].y(), 5.0 + 55.0 + 1000.0);
}

TEST_F(SpectralPlotToolTest, EveryKindPlotsItsStatistic) {
  MdiCubeViewport *vp = open("plain");
  for (int k = 0; k < SpectralPlotTool::CurveKinds; k++) {
    tool->curveAction(SpectralPlotTool::CurveKind(k))->setChecked(true);
  }
  rectangle(vp, QPointF(3, 5), QPointF(5, 6));
  ASSERT_EQ(windows().size(), 1);
  QMap<QString, CubePlotCurve *> curves = byName(windows()[0]);
  ASSERT_EQ(curves.size(), 7);
  // The six values of band 1: 3..5 + 50 and 3..5 + 60, plus 1000.
  const double values[] = {1053, 1054, 1055, 1063, 1064, 1065};
  double sum = 0, squares = 0;
  for (double v : values) {
    sum += v;
    squares += v * v;
  }
  const double mean = sum / 6;
  // This is the sample deviation, divided by n - 1. The mean is 1059 and the squared distances
  // from it add up to 154, so sigma is the root of 154 / 5, about 5.55, and the standard error
  // about 2.27.
  const double sigma = std::sqrt((squares - sum * sum / 6) / 5);
  const double error = sigma / std::sqrt(6.0);
  struct Case {
    const char *name;
    double y;
    QColor colour;
  } cases[] = {{"Average", mean, Qt::white},          {"Minimum", 1053, Qt::cyan},
               {"Maximum", 1065, Qt::cyan},           {"+ Sigma", mean + sigma, Qt::red},
               {"- Sigma", mean - sigma, Qt::red},    {"+ Std Error", mean + error, Qt::green},
               {"- Std Error", mean - error, Qt::green}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The check must come before the lookup: operator[] on a map that is not const inserts a null
    // pointer for a missing name, and the next line would then work on that null curve.
    ASSERT_TRUE(curves.contains(c.name));
    const QVector<QPointF> got = points(curves[c.name]);
    ASSERT_EQ(got.size(), 4);
    EXPECT_NEAR(got[0].y(), c.y, 1e-9);
    EXPECT_EQ(curves[c.name]->pen().color(), c.colour);
  }
}

TEST_F(SpectralPlotToolTest, APolygonCountsTheCentresStrictlyInside) {
  MdiCubeViewport *vp = open("plain");
  // The shape is switched before any click, because the same mouse signals mean something else to
  // the rectangle mode.
  shape("Polygon");
  ASSERT_EQ(band->currentMode(), RubberBandTool::PolygonMode);
  tool->curveAction(SpectralPlotTool::Maximum)->setChecked(true);
  tool->curveAction(SpectralPlotTool::Minimum)->setChecked(true);
  // A diamond through the centres of (8, 3), (11, 6), (8, 9), (5, 6): 13 pixels inside.
  polygon(vp, {QPointF(8, 3), QPointF(11, 6), QPointF(8, 9), QPointF(5, 6)});
  ASSERT_TRUE(band->isValid());
  ASSERT_EQ(windows().size(), 1);
  QMap<QString, CubePlotCurve *> curves = byName(windows()[0]);
  // Average is on by default, so the two kinds switched on above make three.
  ASSERT_EQ(curves.size(), 3);
  // Inside: lines 4..8; the extremes are (8, 4) and (8, 8) on band 1.
  EXPECT_DOUBLE_EQ(points(curves["Minimum"])[0].y(), plain(8, 4, 1));
  // This is 1088, and the minimum above is 1048. Had the outline counted, the corners (8, 3) and
  // (8, 9) would have given 1038 and 1098 instead.
  EXPECT_DOUBLE_EQ(points(curves["Maximum"])[0].y(), plain(8, 8, 1));
  // The diamond is symmetric about (8, 6), so the average is the value there, 1068 on band 1. The
  // outline is symmetric too, so it is the extremes above, not this average, that would reveal
  // outline pixels being counted.
  EXPECT_DOUBLE_EQ(points(curves["Average"])[0].y(), plain(8, 6, 1));
  EXPECT_DOUBLE_EQ(points(curves["Average"])[3].y(), plain(8, 6, 4));
}

TEST_F(SpectralPlotToolTest, WavelengthUnitsOpenASecondWindowAndMarkersFollow) {
  MdiCubeViewport *vp = open("centred", {"0.5", "0.6", "0.7", "0.8"});
  vp->viewGray(3);
  rectangle(vp, QPointF(3, 5), QPointF(5, 6));
  ASSERT_EQ(windows().size(), 1);
  auto *bands = qobject_cast<SpectralPlotWindow *>(windows()[0]);
  ASSERT_NE(bands, nullptr);
  EXPECT_TRUE(bands->grayMarker()->isVisible());
  EXPECT_EQ(bands->grayMarker()->xValue(), 3.0);
  EXPECT_FALSE(bands->redMarker()->isVisible());

  QComboBox *units = tool->spectralDisplayCombo();
  units->setCurrentIndex(units->findText("Wavelength"));
  // The area is unchanged and only the unit differs. A curve in wavelengths cannot share the band
  // window's x axis, so it must land in a window of its own while the first keeps its curve.
  rectangle(vp, QPointF(3, 5), QPointF(5, 6));
  QList<PlotWindow *> all = windows();
  ASSERT_EQ(all.size(), 2);
  // No order of the windows is assumed: whichever is not the band window is taken as the new one.
  auto *waves = qobject_cast<SpectralPlotWindow *>(all[0] == bands ? all[1] : all[0]);
  ASSERT_NE(waves, nullptr);
  EXPECT_EQ(waves->windowTitle(), "Spectral Plot 2");
  EXPECT_EQ(waves->xAxisUnits(), PlotCurve::Wavelength);
  ASSERT_EQ(waves->plotCurves().size(), 1);
  EXPECT_EQ(points(waves->plotCurves()[0])[2].x(), 0.7);
  EXPECT_EQ(bands->plotCurves().size(), 1);
  EXPECT_EQ(points(bands->plotCurves()[0])[2].x(), 3.0);
  EXPECT_EQ(waves->grayMarker()->xValue(), 0.7);

  // The markers follow the viewport's bands at the next tool update.
  vp->viewRGB(4, 3, 2);
  tool->updateTool();
  EXPECT_FALSE(waves->grayMarker()->isVisible());
  EXPECT_EQ(waves->redMarker()->xValue(), 0.8);
  EXPECT_EQ(bands->blueMarker()->xValue(), 2.0);
  EXPECT_TRUE(bands->blueMarker()->isVisible());
}

TEST_F(SpectralPlotToolTest, LinkedViewportsGetTheirOwnCurves) {
  MdiCubeViewport *first = open("first");
  MdiCubeViewport *second = open("second");
  first->setLinked(true);
  second->setLinked(true);
  // The area is drawn in the second viewport only, yet the first must get a curve too. Both cubes
  // hold the same values, so the curves are told apart by their source cubes, and both lists are
  // sorted because the curves' order is not part of the check.
  rectangle(second, QPointF(3, 5), QPointF(5, 6));
  ASSERT_EQ(windows().size(), 1);
  QList<CubePlotCurve *> curves = windows()[0]->plotCurves();
  ASSERT_EQ(curves.size(), 2);
  QStringList sources;
  for (CubePlotCurve *c : curves) sources << c->sourceCube().value(0);
  sources.sort();
  QStringList expected = {first->cube()->fileName(), second->cube()->fileName()};
  expected.sort();
  EXPECT_EQ(sources, expected);
}

TEST_F(SpectralPlotToolTest, TheWindowShowsItsMarkerAndAverageCurve) {
  MdiCubeViewport *vp = open("shot");
  vp->viewGray(2);
  rectangle(vp, QPointF(3, 5), QPointF(8, 9));
  ASSERT_EQ(windows().size(), 1);
  auto *plot = qobject_cast<SpectralPlotWindow *>(windows()[0]);
  ASSERT_NE(plot, nullptr);
  plot->resize(560, 400);
  plot->show();
  // Pending layout and paint events run first, so that the axis transforms and the grabbed picture
  // below belong to the new size.
  QCoreApplication::processEvents();
  GuiScreenshot::save(plot, "spectral-plot-tool");
  GuiScreenshot::save(window.get(), "spectral-plot-viewer");

  QWidget *canvas = plot->plot()->canvas();
  // Only the canvas is grabbed, because the plot's transform() yields positions relative to the
  // canvas, not to the whole window.
  const QImage picture = canvas->grab().toImage();
  auto column = [&](double x) { return qRound(plot->plot()->transform(QwtPlot::xBottom, x)); };
  auto row = [&](double y) { return qRound(plot->plot()->transform(QwtPlot::yLeft, y)); };
  // Looks for the exact colour within two pixels in each direction, which allows for rounding of
  // the transformed position.
  auto near = [&](int cx, int cy, QColor colour) {
    for (int dy = -2; dy <= 2; dy++) {
      for (int dx = -2; dx <= 2; dx++) {
        if (picture.pixelColor(cx + dx, cy + dy) == colour) return true;
      }
    }
    return false;
  };
  // The white marker runs down the canvas at band 2, away from the curve.
  EXPECT_TRUE(near(column(2.0), picture.height() / 10, Qt::white));
  EXPECT_TRUE(near(column(2.0), picture.height() * 9 / 10, Qt::white));
  // The white average curve passes through its points, and the canvas is black between.
  const QVector<QPointF> avg = points(plot->plotCurves().value(0));
  ASSERT_EQ(avg.size(), 4);
  // The marker stands at band 2, so white near band 3 comes from the curve.
  EXPECT_TRUE(near(column(3.0), row(avg[2].y()), Qt::white));
  // Halfway between bands 3 and 4 the curve is near 12576, well below its peak near 16076, so a
  // pixel in the top tenth of the canvas meets neither curve nor marker.
  EXPECT_EQ(picture.pixelColor(column(3.5), picture.height() / 10), QColor(Qt::black));
}
