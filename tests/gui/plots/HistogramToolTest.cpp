/*
 * Drives the histogram tool through a workspace window: a cube with computed pixel values is
 * written and opened, the viewport's mouse signals draw a rubber band, and the bars, curve and
 * statistics panel of the resulting plot windows are read back. What they should show comes from a
 * second, slower route that reads pixel after pixel into a Histogram. The functions that turn
 * lines, rectangles and polygons into pixel runs are also called directly and compared with
 * hand-written lists or with a test of one position at a time. The closing geometry checks hold
 * PreparedShape against plain GEOS points.
 */
#include <gtest/gtest.h>

#include <qwt_legend_label.h>

#include <cmath>
#include <map>
#include <memory>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <geos/geom/Coordinate.h>
#include <geos/geom/Envelope.h>
#include <geos/geom/CoordinateArraySequence.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/Point.h>
#include <geos/geom/Polygon.h>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_text.h>

#include "../tools/ToolWindowTesting.h"
#include "../viewer/ViewerTesting.h"
#include "Brick.h"
#include "Cube.h"
#include "CubePlotCurve.h"
#include "GuiScreenshot.h"
#include "Histogram.h"
#include "HistogramItem.h"
#include "HistogramPlotWindow.h"
#include "HistogramTool.h"
#include "IException.h"
#include "MdiCubeViewport.h"
#include "ModalAnswerer.h"
#include "PreparedShape.h"
#include "RubberBandComboBox.h"
#include "SpecialPixel.h"

using namespace Tavi;
using namespace Tavi::Testing;
using PixelRun = HistogramTool::PixelRun;

namespace {
  //! The pixels of the runs, one by one, in order.
  QList<QPoint> pixelsOf(const QVector<PixelRun> &runs) {
    QList<QPoint> pixels;
    for (const PixelRun &run : runs) {
      // A run {3, 3, 2} yields (3, 3) and (4, 3). The order of the runs is kept, so comparing the
      // result checks the reading order as well as the set of pixels.
      for (int i = 0; i < run.samples; i++) pixels.append(QPoint(run.sample + i, run.line));
    }
    return pixels;
  }

  // Builds a GEOS polygon from its corners, given without the closing one. The list must not be
  // empty, because points[0] is read to close the ring.
  std::unique_ptr<geos::geom::Polygon> polygon(const QList<QPointF> &points) {
    const geos::geom::GeometryFactory *factory = geos::geom::GeometryFactory::getDefaultInstance();
    auto ring = std::make_unique<geos::geom::CoordinateArraySequence>();
    for (const QPointF &p : points) ring->add(geos::geom::Coordinate(p.x(), p.y()));
    // GEOS requires a ring to end on the coordinate it starts with, so the first corner is added
    // once more.
    ring->add(geos::geom::Coordinate(points[0].x(), points[0].y()));
    return factory->createPolygon(factory->createLinearRing(std::move(ring)));
  }

  //! Sample + line, kept inside the 8-bit range, and Null (stored 0) where nullAt says.
  double ramp(int sample, int line, int) {
    return double((sample * 3 + line * 7) % 250 + 1);
  }

  // Fixture holding the workspace, its rubber band and the tool. A test calls open(), which also
  // activates the tool, then drag(), and then looks at windows().
  class HistogramWindow : public ToolWindowTest {
    protected:
      HistogramWindow() : ToolWindowTest(QSize(700, 500)) {
        band = addRubberBand();
        tool = addTool(new HistogramTool(workspace));
        window->show();
      }

      // Writes a cube of 12 samples by 10 lines and returns its viewport, the last in the
      // workspace's list. The values come from a function of sample, line and band.
      MdiCubeViewport *open(const QString &name, PixelType type = UnsignedByte,
                            const CubeValues &values = ramp, int bands = 1) {
        const QString path = writeCube(folder.filePath(name + ".cub"), 12, 10, bands, type, values);
        workspace->addCubeViewport(path);
        MdiCubeViewport *vp = workspace->cubeViewportList()->last();
        vp->parentWidget()->resize(320, 300);
        // Lets the resize reach the viewport before the scale is set, so that the scale applies to
        // the final size.
        QCoreApplication::processEvents();
        vp->setScale(20.0, 6.5, 5.5);
        tool->activate(true);
        return vp;
      }

      static QPoint at(MdiCubeViewport *vp, double sample, double line) {
        int x = 0, y = 0;
        vp->cubeToViewport(sample, line, x, y);
        return QPoint(x, y);
      }

      // Emits the viewport's own signals instead of sending mouse events, so the corners arrive
      // exactly as at() computes them. The order press, move, release is that of a real drag, and
      // the move carries no button, as in Qt's move events.
      void drag(MdiCubeViewport *vp, double s0, double l0, double s1, double l1) {
        emit vp->mouseButtonPress(at(vp, s0, l0), Qt::LeftButton);
        emit vp->mouseMove(at(vp, s1, l1), Qt::NoButton);
        emit vp->mouseButtonRelease(at(vp, s1, l1), Qt::LeftButton);
      }

      QList<HistogramPlotWindow *> windows() const {
        return workspace->findChildren<HistogramPlotWindow *>();
      }

      // Copies the bars out of the newest histogram item. A window without items gives an empty
      // list, so a test can call this before anything was drawn.
      static QVector<QwtIntervalSample> bars(HistogramPlotWindow *plot) {
        QVector<QwtIntervalSample> samples;
        const QList<HistogramItem *> items = plot->histogramItems();
        if (items.isEmpty()) return samples;
        const QwtIntervalSeriesData &data = items.last()->data();
        for (size_t i = 0; i < data.size(); i++) samples.append(data.sample(i));
        return samples;
      }

      static QVector<QPointF> cumulative(HistogramPlotWindow *plot) {
        QVector<QPointF> points;
        const QList<CubePlotCurve *> curves = plot->plotCurves();
        if (curves.isEmpty()) return points;
        for (size_t i = 0; i < curves.last()->dataSize(); i++)
          points.append(curves.last()->sample(i));
        return points;
      }

      // The text of the first label in the dock. A dock without content or without a label gives
      // an empty string, so a comparison fails instead of following a null pointer.
      static QString panel(HistogramPlotWindow *plot) {
        QWidget *content = plot->statisticsDock()->widget();
        QLabel *label = content ? content->findChild<QLabel *>() : nullptr;
        return label ? label->text() : QString();
      }

      //! The histogram of one-pixel reads at the positions, as the plain path builds it.
      static std::unique_ptr<Histogram> plain(Cube &cube, const QList<QPoint> &pixels) {
        // The figure test builds its own Histogram with these same arguments; they have to stay
        // alike, or the two would not have comparable bins.
        auto histogram = std::make_unique<Histogram>(cube, 1, nullptr, 1.0, 1.0, Null, Null, 0,
                                                     false);
        Brick pixel(cube, 1, 1, 1);
        for (const QPoint &p : pixels) {
          pixel.SetBasePosition(p.x(), p.y(), 1);
          cube.read(pixel);
          histogram->AddData(pixel[0]);
        }
        return histogram;
      }

      RubberBandTool *band;
      HistogramTool *tool;
  };
}

TEST_F(HistogramWindow, ThePadButtonAndPageOfferRectangleFirstLineAndPlotInto) {
  QAction *action = tool->padAction();
  ASSERT_TRUE(action);
  EXPECT_EQ(action->toolTip(), "Histogram (H)");
  EXPECT_EQ(action->shortcut(), QKeySequence(Qt::Key_H));
  EXPECT_EQ(action->whatsThis(), "<b>Function:</b>  Plot histogram in active viewport       "
                                 "<p><b>Shortcut:</b> H</p> ");
  EXPECT_FALSE(action->icon().isNull());
  QWidget *page = tool->toolBarWidget();
  RubberBandComboBox *shapes = page->findChild<RubberBandComboBox *>();
  ASSERT_TRUE(shapes);
  QStringList names;
  for (int i = 0; i < shapes->count(); i++) names << shapes->itemText(i);
  EXPECT_EQ(names, QStringList({"Rectangle", "Line"}));
  EXPECT_EQ(shapes->currentText(), "Rectangle");
  // The page is examined before any cube is open, so the shapes and the label have to be there
  // without an active viewport.
  ASSERT_TRUE(page->findChild<QLabel *>());
  EXPECT_EQ(page->findChild<QLabel *>()->text(), "Plot Into:");

  // Opening activates the tool, and this has to bring the band into the mode of the selected
  // entry, the first one.
  open("ramp");
  EXPECT_EQ(band->currentMode(), RubberBandTool::RectangleMode);
  EXPECT_TRUE(shapes->isEnabled());
  GuiScreenshot::save(page, "page");
}

TEST_F(HistogramWindow, ARectangleOfAnEightBitCubeGivesBarsCumulativePercentAndStatistics) {
  MdiCubeViewport *vp = open("ramp");
  drag(vp, 2, 3, 5, 6);
  ASSERT_EQ(windows().size(), 1);
  HistogramPlotWindow *plot = windows()[0];
  EXPECT_EQ(plot->windowTitle(), "Histogram Plot");

  // The plain path: the 16 pixels of samples 2..5, lines 3..6 binned one by one.
  QList<QPoint> pixels;
  for (int l = 3; l <= 6; l++)
    for (int s = 2; s <= 5; s++) pixels.append(QPoint(s, l));
  std::unique_ptr<Histogram> expected = plain(*vp->cube(), pixels);
  ASSERT_EQ(expected->Bins(), 256);
  ASSERT_EQ(expected->ValidPixels(), 16);
  // The map sorts by value, which is the ascending order the bars and curve points are expected
  // in. No two samples here are 7 apart, so the 16 values differ: 16 bars of height 1 and a curve
  // rising by 6.25 per point.
  std::map<int, int> counts;
  for (const QPoint &p : pixels) counts[int(ramp(p.x(), p.y(), 1))]++;

  const QVector<QwtIntervalSample> shown = bars(plot);
  const QVector<QPointF> percent = cumulative(plot);
  ASSERT_EQ(shown.size(), int(counts.size()));
  ASSERT_EQ(percent.size(), int(counts.size()));
  int i = 0;
  double sum = 0.0;
  for (const auto &[value, count] : counts) {
    SCOPED_TRACE(value);
    EXPECT_EQ(shown[i].value, count);
    EXPECT_EQ(shown[i].interval.minValue(), value);
    // One bin covers one grey value, so the bar for 28 reaches from 28 to 29, while its curve
    // point sits at the left edge, 28.
    EXPECT_EQ(shown[i].interval.maxValue(), value + 1.0);
    EXPECT_EQ(shown[i].interval.borderFlags(), QwtInterval::IncludeBorders);
    // 1 / 16 * 100 = 6.25 is exact in binary, so the running sum gathers no rounding error on its
    // way to 100.
    sum += double(count) / 16.0 * 100.0;
    EXPECT_EQ(percent[i], QPointF(value, sum));
    i++;
  }
  EXPECT_NEAR(percent.last().y(), 100.0, 1e-9);

  // Six significant digits, the precision the panel is expected to show; the statistics are
  // compared as text.
  auto g = [](double v) { return QString::number(v, 'g', 6); };
  EXPECT_EQ(panel(plot), "  Average = " + g(expected->Average()) + "\n\n  Minimum = " +
                             g(expected->Minimum()) + "\n\n  Maximum = " + g(expected->Maximum()) +
                             "\n\n  Stand. Dev.= " + g(expected->StandardDeviation()) +
                             "\n\n  Variance = " + g(expected->Variance()) + "\n\n  Median = " +
                             g(expected->Median()) + "\n\n  Mode = " + g(expected->Mode()) +
                             "\n\n  Skew = " + g(expected->Skew()));

  // The curve names its source: the viewport's cube and the drawn corners.
  CubePlotCurve *curve = plot->plotCurves().last();
  EXPECT_EQ(curve->title().text().contains("Percentage"), true);
  EXPECT_EQ(curve->sourceCube(), QStringList{vp->cube()->fileName()});
  EXPECT_EQ(curve->pen().color(), QColor(Qt::red));
  EXPECT_EQ(curve->pen().width(), 2);
  // Percentages and counts have separate scales: the curve uses the left axis and the bars the
  // right one.
  EXPECT_EQ(curve->yAxis(), QwtPlot::yLeft);
  HistogramItem *item = plot->histogramItems().last();
  EXPECT_EQ(item->yAxis(), QwtPlot::yRight);
  EXPECT_EQ(item->color(), QColor(Qt::darkCyan));
  EXPECT_EQ(item->title().text(), "Frequency");
}

TEST_F(HistogramWindow, TheWindowHasTheFrequencyAxisTheDockAndAWhiteCanvas) {
  MdiCubeViewport *vp = open("ramp");
  // Shows a window without data, so that the dock's minimum width can be checked while no
  // statistics text stretches it.
  tool->showPlotWindow();
  // At least 130 pixels wide before any statistics; the panel may widen it.
  EXPECT_EQ(windows()[0]->statisticsDock()->minimumWidth(), 130);
  drag(vp, 1, 1, 12, 10);
  HistogramPlotWindow *plot = windows()[0];
  const QwtText right = plot->plot()->axisTitle(QwtPlot::yRight);
  EXPECT_TRUE(plot->plot()->axisEnabled(QwtPlot::yRight));
  EXPECT_EQ(right.text(), "Frequency");
  EXPECT_EQ(right.color(), QColor(Qt::darkCyan));
  EXPECT_EQ(right.font().pointSize(), 13);
  EXPECT_EQ(right.font().weight(), 75);
  EXPECT_EQ(plot->plotBackgroundColor(), QColor(Qt::white));
  QDockWidget *dock = plot->statisticsDock();
  EXPECT_EQ(dock->windowTitle(), "Histogram Info");
  EXPECT_EQ(dock->objectName(), "DockWidget");
  EXPECT_GE(dock->minimumWidth(), 130);
  EXPECT_EQ(plot->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
  EXPECT_EQ(dock->allowedAreas(), Qt::AllDockWidgetAreas);
  EXPECT_FALSE(dock->isFloating());

  // Wide enough for each bar to show its face between its bevels.
  plot->resize(1164, 480);
  plot->show();
  // Gives the event loop a turn, so that the new size and layout are in place before the picture
  // is taken.
  QTest::qWait(0);
  const QImage image = GuiScreenshot::save(plot, "histogram-plot");
  // Both legend entries show a swatch of their colour.
  QStringList swatches;
  for (QwtLegendLabel *entry : plot->findChildren<QwtLegendLabel *>()) {
    const QImage icon = entry->icon().toImage();
    // An entry without an icon is listed as "none", so it shows up in the comparison instead of a
    // colour being read from a null image.
    swatches << entry->text().text() + ": " +
                    (icon.isNull() ? QString("none")
                                   : icon.pixelColor(icon.width() / 2, icon.height() / 2).name());
  }
  // The order in which the labels are found is of no interest, so both lists are compared in
  // sorted order.
  swatches.sort();
  EXPECT_EQ(QStringList({"Frequency: " + QColor(Qt::darkCyan).name(),
                         "Percentage - ramp: " + QColor(Qt::red).name()}),
            swatches);
  QWidget *canvas = plot->plot()->canvas();
  // The picture shows the whole window, so the canvas corner is mapped into window coordinates
  // before pixels are counted.
  const QRect canvasRect(canvas->mapTo(plot, QPoint(0, 0)), canvas->size());
  int cyan = 0, red = 0, white = 0;
  for (int y = canvasRect.top(); y <= canvasRect.bottom(); y++) {
    for (int x = canvasRect.left(); x <= canvasRect.right(); x++) {
      const QColor c = image.pixelColor(x, y);
      if (c == QColor(Qt::darkCyan)) cyan++;
      // Bars and background are matched exactly, but red is matched loosely, so that shades close
      // to red along the curve count too.
      if (c.red() > 200 && c.green() < 60 && c.blue() < 60) red++;
      if (c == QColor(Qt::white)) white++;
    }
  }
  EXPECT_GT(cyan, 100);
  EXPECT_GT(red, 50);
  EXPECT_GT(white, canvasRect.width() * canvasRect.height() / 4);
  // The dock sits left of the plot and shows the statistics.
  EXPECT_LT(dock->mapTo(plot, QPoint(0, 0)).x(), canvasRect.left());
  EXPECT_TRUE(dock->widget()->isVisible());
  EXPECT_TRUE(panel(plot).startsWith("  Average = "));
}

TEST_F(HistogramWindow, LinePixelsCountEachPixelOnce) {
  struct Case {
    const char *name;
    double s0, l0, s1, l1;
    QList<QPoint> pixels;
  };
  const Case cases[] = {
      {"horizontal", 2.3, 4.9, 6.0, 4.2, {{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}}},
      {"backwards", 6.0, 4.0, 3.0, 4.0, {{6, 4}, {5, 4}, {4, 4}, {3, 4}}},
      {"one pixel", 3.2, 3.7, 3.9, 3.1, {{3, 3}}},
      {"wide diagonal", 1.0, 1.0, 5.0, 3.0, {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}}},
      {"steep", 2.0, 1.0, 3.0, 4.0, {{2, 1}, {2, 2}, {3, 3}, {3, 4}}},
      {"steep upwards", 3.0, 4.0, 2.0, 1.0, {{3, 4}, {3, 3}, {2, 2}, {2, 1}}},
      {"off the cube", -0.4, 0.0, 1.0, 0.0, {{0, 0}, {1, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QVector<PixelRun> runs = HistogramTool::linePixels(c.s0, c.l0, c.s1, c.l1);
    // A line yields runs of one pixel even where it is horizontal, so neighbours are not joined as
    // they are for figures.
    for (const PixelRun &run : runs) EXPECT_EQ(run.samples, 1);
    EXPECT_EQ(pixelsOf(runs), c.pixels);
  }
}

TEST_F(HistogramWindow, RectanglePixelsDoNotDependOnTheDraggingDirection) {
  const QVector<PixelRun> down = HistogramTool::rectanglePixels(2.0, 3.0, 4.0, 5.0);
  EXPECT_EQ(down, QVector<PixelRun>({{2, 3, 3}, {2, 4, 3}, {2, 5, 3}}));
  EXPECT_EQ(HistogramTool::rectanglePixels(4.0, 5.0, 2.0, 3.0), down);
  EXPECT_EQ(HistogramTool::rectanglePixels(4.2, 3.0, 1.6, 5.4), down);
  EXPECT_EQ(HistogramTool::rectanglePixels(3.0, 3.0, 3.0, 3.0), QVector<PixelRun>({{3, 3, 1}}));

  // A rectangle reaching past the cube's first sample and line takes the
  // pixels that the same rectangle takes anywhere else, moved with it: no
  // column of the cube beyond its right side.
  QVector<PixelRun> moved = HistogramTool::rectanglePixels(6.4, 6.4, 10.0, 10.0);
  // Samples 6..10 become -2..2, still 5 wide. On the other side -1.6 has to round to -2; cutting
  // it to -1 would lose a column and a line.
  for (PixelRun &run : moved) run = {run.sample - 8, run.line - 8, run.samples};
  EXPECT_EQ(HistogramTool::rectanglePixels(-1.6, -1.6, 2.0, 2.0), moved);

  // Beyond the cube the positions are Null and enter no bin.
  MdiCubeViewport *vp = open("ramp");
  // Centres the view near the cube's first pixel, so that the positions 0, 0 outside the cube can
  // be reached by the drag.
  vp->setScale(20.0, 1.0, 1.0);
  drag(vp, 0.0, 0.0, 2.0, 2.0);
  HistogramPlotWindow *plot = windows()[0];
  int counted = 0;
  for (const QwtIntervalSample &bar : bars(plot)) counted += int(bar.value);
  EXPECT_EQ(counted, 4);
  std::unique_ptr<Histogram> expected = plain(*vp->cube(), {{1, 1}, {2, 1}, {1, 2}, {2, 2}});
  EXPECT_TRUE(panel(plot).startsWith("  Average = " + QString::number(expected->Average(), 'g', 6) +
                                     "\n"));
}

TEST_F(HistogramWindow, ADrawnLineOnTheViewportBinsItsPixels) {
  MdiCubeViewport *vp = open("ramp");
  // Index 1 is "Line". The tool is already active, so the change has to reach the rubber band at
  // once.
  tool->toolBarWidget()->findChild<RubberBandComboBox *>()->setCurrentIndex(1);
  ASSERT_EQ(band->currentMode(), RubberBandTool::LineMode);
  drag(vp, 2, 2, 8, 5);
  HistogramPlotWindow *plot = windows()[0];
  int counted = 0;
  for (const QwtIntervalSample &bar : bars(plot)) counted += int(bar.value);
  // Samples 2 to 8 are the longer direction, so the line has 7 pixels although it spans 4 lines.
  EXPECT_EQ(counted, 7);
  const std::unique_ptr<Histogram> expected =
      plain(*vp->cube(), pixelsOf(HistogramTool::linePixels(2, 2, 8, 5)));
  EXPECT_TRUE(
      panel(plot).startsWith("  Average = " + QString::number(expected->Average(), 'g', 6)));
}

TEST_F(HistogramWindow, FigurePixelsAreThoseStrictlyInsideAndOutlinePixelsAreLeftOut) {
  MdiCubeViewport *vp = open("ramp");
  // Figures are given in viewport coordinates, so cube positions are converted before the polygon
  // is built.
  auto corner = [&](double s, double l) { return QPointF(at(vp, s, l)); };
  // A diamond with its corners on pixel centres: |s - 6| + |l - 5| < 3.
  std::unique_ptr<geos::geom::Polygon> diamond =
      polygon({corner(6, 2), corner(9, 5), corner(6, 8), corner(3, 5)});
  QList<QPoint> inside;
  for (int l = 1; l <= 10; l++)
    for (int s = 1; s <= 12; s++)
      if (std::abs(s - 6) + std::abs(l - 5) < 3) inside.append(QPoint(s, l));
  const QVector<PixelRun> runs = HistogramTool::shapePixels(*vp, *diamond);
  EXPECT_EQ(pixelsOf(runs), inside);
  // Neighbouring pixels of a line come as one run.
  EXPECT_EQ(runs.size(), 5);

  // An axis-parallel box whose outline runs through pixel centres keeps only the inner ones.
  std::unique_ptr<geos::geom::Polygon> box =
      polygon({corner(2, 2), corner(5, 2), corner(5, 4), corner(2, 4)});
  EXPECT_EQ(HistogramTool::shapePixels(*vp, *box), QVector<PixelRun>({{3, 3, 2}}));

  // Reading the runs gives exactly what reading the kept pixels one by one gives.
  Histogram fast(*vp->cube(), 1, nullptr, 1.0, 1.0, Null, Null, 0, false);
  HistogramTool::addPixels(*vp->cube(), 1, runs, fast);
  std::unique_ptr<Histogram> slow = plain(*vp->cube(), inside);
  EXPECT_EQ(fast.ValidPixels(), slow->ValidPixels());
  EXPECT_EQ(fast.Average(), slow->Average());
  EXPECT_EQ(fast.Variance(), slow->Variance());
  for (int bin = 0; bin < fast.Bins(); bin++) ASSERT_EQ(fast.BinCount(bin), slow->BinCount(bin));
}

TEST_F(HistogramWindow, FigurePixelsAtAnyScaleAreThoseOfAskingEveryPixelWithAPlainPoint) {
  const QString path = writeCube(folder.filePath("wide.cub"), 60, 50, 1, UnsignedByte, ramp);
  // The cube is opened without the fixture's open(), since no drawing is needed and 60 by 50
  // pixels give the small scales enough to work on.
  workspace->addCubeViewport(path);
  MdiCubeViewport *vp = workspace->cubeViewportList()->last();
  vp->parentWidget()->resize(320, 300);
  QCoreApplication::processEvents();
  const geos::geom::GeometryFactory *factory = geos::geom::GeometryFactory::getDefaultInstance();
  // Below 1 several cube pixels fall on the same screen pixel, about four in a row at 0.23; above
  // 1 they lie apart, at 7.5 by a fractional step. A shortcut that assumes one kind of spacing
  // fails at the other.
  for (double scale : {0.23, 0.5, 1.0, 3.0, 7.5}) {
    vp->setScale(scale, 30.0, 25.0);
    // Figures over the cube's picture and a little beyond it.
    const QPoint first = at(vp, -2, -2), last = at(vp, 63, 53);
    const double x0 = first.x(), y0 = first.y(), w = last.x() - x0, h = last.y() - y0;
    // A triangle, a shape with a notch cut in from below, and a diamond. The notch makes a line
    // enter the figure twice, so such a line needs two runs.
    const QList<QList<QPointF>> figures = {
        {{x0 + 1, y0 + 1}, {x0 + w - 1, y0 + 3}, {x0 + w / 2, y0 + h - 1}},
        {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0 + w / 2, y0 + h / 3}, {x0, y0 + h}},
        {{x0 + w / 2, y0}, {x0 + w, y0 + h / 2}, {x0 + w / 2, y0 + h}, {x0, y0 + h / 2}},
    };
    for (int f = 0; f < figures.size(); f++) {
      SCOPED_TRACE(QString("scale %1, figure %2").arg(scale).arg(f).toStdString());
      std::unique_ptr<geos::geom::Polygon> figure = polygon(figures[f]);
      const geos::geom::Envelope *box = figure->getEnvelopeInternal();
      double s0, l0, s1, l1;
      // The box is rounded outwards to whole screen pixels before it is converted, so that the
      // search area is not smaller than the figure.
      vp->viewportToCube(int(std::floor(box->getMinX())), int(std::floor(box->getMinY())), s0, l0);
      vp->viewportToCube(int(std::ceil(box->getMaxX())), int(std::ceil(box->getMaxY())), s1, l1);
      QList<QPoint> expected;
      for (int l = int(l0); l <= int(l1); l++) {
        for (int s = int(s0); s <= int(s1); s++) {
          int x = 0, y = 0;
          vp->cubeToViewport(s, l, x, y);
          std::unique_ptr<geos::geom::Point> point(
              factory->createPoint(geos::geom::Coordinate(x, y)));
          if (point->within(figure.get())) expected.append(QPoint(s, l));
        }
      }
      // Guards the comparison below, which two empty lists would pass without testing anything.
      ASSERT_FALSE(expected.isEmpty());
      EXPECT_EQ(pixelsOf(HistogramTool::shapePixels(*vp, *figure)), expected);
    }
  }
}

TEST(PreparedShape, AnswersAsAPlainPointWithinOnEveryPointOfAGridAndOutline) {
  const geos::geom::GeometryFactory *factory = geos::geom::GeometryFactory::getDefaultInstance();
  QList<QPointF> ellipse;
  for (int i = 0; i < 36; i++) {
    const double a = i * M_PI / 18.0;
    // One corner every 10 degrees, rounded to whole numbers: i = 0 gives (18, 10) and i = 9 gives
    // (10, 15). The corners thus lie on points of the test grid.
    ellipse.append(QPointF(std::round(10 + 8 * std::cos(a)), std::round(10 + 5 * std::sin(a))));
  }
  const QList<QList<QPointF>> figures = {
      {{2, 2}, {18, 2}, {18, 12}, {2, 12}},
      {{10, 1}, {19, 10}, {10, 19}, {1, 10}},
      {{2, 2}, {18, 2}, {18, 18}, {10, 8}, {2, 18}},
      ellipse,
  };
  for (const QList<QPointF> &points : figures) {
    std::unique_ptr<geos::geom::Polygon> figure = polygon(points);
    PreparedShape shape(*figure);
    // Steps of 0.5 are exact in binary, so the 41 by 41 points hit corners and straight edges
    // precisely. Those are the places where inside and on the outline are easily confused.
    for (double y = 0; y <= 20; y += 0.5) {
      for (double x = 0; x <= 20; x += 0.5) {
        std::unique_ptr<geos::geom::Point> point(
              factory->createPoint(geos::geom::Coordinate(x, y)));
        ASSERT_EQ(shape.within(x, y), point->within(figure.get())) << x << ", " << y;
      }
    }
  }
}

TEST_F(HistogramWindow, AColouredViewportAndAnInvalidFigureShowErrorBoxes) {
  MdiCubeViewport *vp = open("colour", UnsignedByte, ramp, 3);
  vp->viewRGB(1, 2, 3);
  ASSERT_TRUE(vp->isColor());
  ModalAnswerer answers("histogram-errors");
  // Both answers are queued before the drags, because a modal box holds up the drag that opened it
  // until it is answered.
  answers.answer("OK").answer("OK");
  drag(vp, 2, 2, 5, 5);
  vp->viewGray(1);
  // The drag has height but no width. The refusal has to come from the check of the drawn figure,
  // since rectanglePixels() gives pixels even for a single point.
  drag(vp, 2, 2, 2, 6);
  ASSERT_EQ(answers.seen().size(), 2u);
  EXPECT_EQ(answers.seen()[0].title, "Error");
  EXPECT_EQ(answers.seen()[0].text, "Cannot create histogram on colored viewport");
  EXPECT_EQ(answers.seen()[1].title, "Error");
  EXPECT_EQ(answers.seen()[1].text, "The selected Area contains no valid pixels");
  // The failed attempts leave one window behind, without bars or curve.
  ASSERT_EQ(windows().size(), 1);
  EXPECT_TRUE(windows()[0]->histogramItems().isEmpty());
  EXPECT_TRUE(windows()[0]->plotCurves().isEmpty());
}

TEST_F(HistogramWindow, AnotherPixelTypeStopsTheRefreshWithUnsupportedPixelType) {
  MdiCubeViewport *vp = open("words", UnsignedWord);
  // With the tool inactive, finishing the drag does not refresh the plot. The test then calls
  // refreshPlot() itself, so the exception reaches its own catch instead of passing through Qt's
  // signal delivery, which does not support that.
  tool->activate(false);
  band->enable(RubberBandTool::RectangleMode);
  drag(vp, 2, 2, 5, 5);
  // A valid figure makes sure that the error below is about the pixel type and not about the
  // drawing.
  ASSERT_TRUE(band->isValid());
  try {
    tool->refreshPlot();
    ADD_FAILURE() << "no error";
  }
  catch (IException &e) {
    EXPECT_NE(QString(e.what()).indexOf("Unsupported pixel type"), -1) << e.what();
  }
  ASSERT_EQ(windows().size(), 1);
  EXPECT_TRUE(windows()[0]->histogramItems().isEmpty());
}

TEST_F(HistogramWindow, OnlySpecialPixelsKeepThePlotAndShowTheEmptyStatistics) {
  // Stored 0 is Null in an 8-bit cube: the right half is all Null.
  MdiCubeViewport *vp =
      open("half", UnsignedByte, [](int s, int l, int b) { return s > 6 ? Null : ramp(s, l, b); });
  drag(vp, 1, 1, 4, 4);
  HistogramPlotWindow *plot = windows()[0];
  const QVector<QwtIntervalSample> before = bars(plot);
  const QVector<QPointF> curveBefore = cumulative(plot);
  ASSERT_FALSE(before.isEmpty());
  // Samples 8 to 11 are all in the Null half. The bars and curve of the first drag must survive
  // this, while the panel changes.
  drag(vp, 8, 2, 11, 6);
  EXPECT_EQ(bars(plot).size(), before.size());
  EXPECT_EQ(cumulative(plot), curveBefore);
  // A Histogram without data supplies the expected figures, so the test need not know what an
  // empty one reports.
  Histogram empty(0.0, 255.0, 256);
  EXPECT_EQ(panel(plot), "  Average = " + QString::number(empty.Average(), 'g', 6) +
                             "\n\n  Minimum = " + QString::number(empty.Minimum(), 'g', 6) +
                             "\n\n  Maximum = " + QString::number(empty.Maximum(), 'g', 6) +
                             "\n\n  Stand. Dev.= " +
                             QString::number(empty.StandardDeviation(), 'g', 6) +
                             "\n\n  Variance = " + QString::number(empty.Variance(), 'g', 6) +
                             "\n\n  Median = " + QString::number(empty.Median(), 'g', 6) +
                             "\n\n  Mode = " + QString::number(empty.Mode(), 'g', 6) +
                             "\n\n  Skew = " + QString::number(empty.Skew(), 'g', 6));
  // The old panel goes with the new one's arrival.
  EXPECT_EQ(plot->statisticsDock()->findChildren<QLabel *>().size(), 1);
}

TEST_F(HistogramWindow, AnotherChosenWindowGetsItsOwnBarsAndCurve) {
  MdiCubeViewport *vp = open("ramp");
  drag(vp, 1, 1, 3, 3);
  HistogramPlotWindow *first = windows()[0];
  const QVector<QwtIntervalSample> firstBars = bars(first);
  QComboBox *chooser = nullptr;
  // The page has more than one combo box, so the window chooser is recognised by its tool tip.
  for (QComboBox *c : tool->toolBarWidget()->findChildren<QComboBox *>()) {
    if (c->toolTip() == "Select which plot window to place plot curves.") chooser = c;
  }
  ASSERT_TRUE(chooser);
  // The last entry creates a new window and makes it the target of later drags.
  chooser->setCurrentIndex(chooser->count() - 1);
  ASSERT_EQ(windows().size(), 2);
  HistogramPlotWindow *second = windows()[1];
  EXPECT_EQ(second->windowTitle(), "Histogram Plot 2");
  drag(vp, 6, 6, 10, 9);
  EXPECT_EQ(bars(first).size(), firstBars.size());
  EXPECT_EQ(first->histogramItems().size(), 1);
  EXPECT_EQ(second->histogramItems().size(), 1);
  EXPECT_EQ(second->plotCurves().size(), 1);
  int counted = 0;
  for (const QwtIntervalSample &bar : bars(second)) counted += int(bar.value);
  EXPECT_EQ(counted, 20);

  // Cleared curves are made again by the next refresh.
  second->clearPlotCurves();
  EXPECT_TRUE(second->histogramItems().isEmpty());
  drag(vp, 6, 6, 7, 7);
  // One item and one curve again, not two: the refresh must notice that the earlier ones were
  // cleared.
  EXPECT_EQ(second->histogramItems().size(), 1);
  EXPECT_EQ(second->plotCurves().size(), 1);
}
