/*
 * Turns a figure drawn on a cube viewport into a histogram, a cumulative curve and a panel of
 * statistics. A finished figure arrives in rubberBandComplete, which passes a valid one on a gray
 * viewport to refreshPlot. There the figure becomes pixel runs by linePixels, rectanglePixels or
 * shapePixels, addPixels feeds their values to a histogram, and its bins go to the two plot items.
 * validatePlotCurves must run before those items are used, because detachCurves or the plot may
 * have left their pointers null.
 */
#include "HistogramTool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QDockWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/Geometry.h>

#include <qwt_plot.h>
#include <qwt_samples.h>
#include <qwt_series_data.h>
#include <qwt_symbol.h>

#include "Brick.h"
#include "Cube.h"
#include "CubePlotCurve.h"
#include "CubeViewport.h"
#include "Histogram.h"
#include "HistogramItem.h"
#include "HistogramPlotWindow.h"
#include "MdiCubeViewport.h"
#include "PreparedShape.h"
#include "RubberBandComboBox.h"
#include "RubberBandTool.h"
#include "SpecialPixel.h"
#include "ToolActions.h"
#include "ToolPad.h"

namespace Tavi {
  namespace {
    //! The largest grid of viewport points whose answers a figure's pixel walk keeps (16 MiB).
    constexpr qint64 MaxKnownPoints = qint64(1) << 24;
  }


  HistogramTool::HistogramTool(QWidget *parent) : AbstractPlotTool(parent) {
  }


  HistogramTool::~HistogramTool() = default;


  QAction *HistogramTool::toolPadAction(ToolPad *pad) {
    return toolPadButton(pad, toolIconDir() + "/histogram.png", "Histogram (H)", Qt::Key_H,
                         "<b>Function:</b>  Plot histogram in active viewport       "
                         "<p><b>Shortcut:</b> H</p> ");
  }


  QWidget *HistogramTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *page = new QWidget(parent);
    QHBoxLayout *layout = new QHBoxLayout(page);
    layout->setMargin(0);
    m_rubberBandCombo = new RubberBandComboBox(
        this, RubberBandComboBox::RectangleShape | RubberBandComboBox::LineShape,
        RubberBandComboBox::RectangleShape, false);
    layout->addWidget(m_rubberBandCombo);
    // Adding the base class's widget to the layout makes it a child of the page, although it was
    // created with the stack as parent.
    layout->addWidget(AbstractPlotTool::createToolBarWidget(parent));
    layout->addStretch(1);
    return page;
  }


  void HistogramTool::enableRubberBandTool() {
    // The combo exists only after createToolBarWidget has run, and the guard also turns null if
    // the page is deleted.
    if (!m_rubberBandCombo) return;
    m_rubberBandCombo->reset();
    m_rubberBandCombo->setEnabled(true);
    if (RubberBandTool *band = rubberBand()) band->setDrawActiveViewportOnly(true);
  }


  // The window has to be a HistogramPlotWindow: validatePlotCurves and refreshPlot cast the
  // selected window to that type and do nothing if the cast fails.
  PlotWindow *HistogramTool::createWindow() {
    return new HistogramPlotWindow("Histogram " + PlotWindow::defaultWindowTitle(),
                                   parentWidget());
  }


  // Only the pointers are dropped. The items stay with their plot, and the next validatePlotCurves
  // makes new ones for the window then selected.
  void HistogramTool::detachCurves() {
    m_frequencyItem = nullptr;
    m_percentageCurve = nullptr;
  }


  void HistogramTool::updateTool() {
    AbstractPlotTool::updateTool();
  }


  void HistogramTool::rubberBandComplete() {
    selectedWindow(true)->raise();
    if (validFigure()) {
      MdiCubeViewport *viewport = cubeViewport();
      // The histogram is built from the single gray band, so a colour viewport is refused with a
      // message and the plot is left alone.
      if (viewport && viewport->isColor()) {
        QMessageBox::information(nullptr, "Error", "Cannot create histogram on colored viewport",
                                 QMessageBox::Ok);
      }
      else {
        refreshPlot();
      }
    }
    else {
      reportInvalidFigure();
    }
  }


  // Makes whichever of the two items is missing and adds it to the selected window. Existing ones
  // are kept, so repeated refreshes replace their data and do not pile up new curves.
  void HistogramTool::validatePlotCurves() {
    HistogramPlotWindow *window = qobject_cast<HistogramPlotWindow *>(selectedWindow(true));
    if (!window) return;
    if (!m_frequencyItem) {
      m_frequencyItem = new HistogramItem(QString());
      m_frequencyItem->setYAxis(QwtPlot::yRight);
      m_frequencyItem->setColor(Qt::darkCyan);
      m_frequencyItem->setTitle("Frequency");
      window->add(m_frequencyItem.data());
    }
    if (!m_percentageCurve) {
      m_percentageCurve = createCurve("Percentage", QPen(Qt::red, 2), PlotCurve::PixelValue,
                                      PlotCurve::Percentage);
      // The symbol is rebuilt from its parts because Qwt symbols cannot be copied; without a style
      // the curve is drawn as a plain line.
      QwtSymbol symbol(m_percentageCurve->markerSymbol().style(),
                       m_percentageCurve->markerSymbol().brush(),
                       m_percentageCurve->markerSymbol().pen(),
                       m_percentageCurve->markerSymbol().size());
      symbol.setStyle(QwtSymbol::NoSymbol);
      m_percentageCurve->setMarkerSymbol(symbol);
      window->add(m_percentageCurve.data());
    }
  }


  // Steps one pixel at a time along the longer axis and interpolates the other, so no step leaves
  // a gap. From (1, 1) to (5, 3) the samples run 1 to 5 and the lines come out as 1, 2, 2, 3, 3.
  QVector<HistogramTool::PixelRun> HistogramTool::linePixels(double startSample,
                                                             double startLine, double endSample,
                                                             double endLine) {
    const int x0 = int(startSample), y0 = int(startLine);
    const int x1 = int(endSample), y1 = int(endLine);
    const int sampleSpan = std::abs(x1 - x0) + 1;
    const int lineSpan = std::abs(y1 - y0) + 1;
    const int sampleStep = x1 >= x0 ? 1 : -1;
    const int lineStep = y1 >= y0 ? 1 : -1;
    QVector<PixelRun> pixels;
    if (sampleSpan < lineSpan) {
      for (int k = 0; k < lineSpan; k++) {
        // The step carries the sign of y1 - y0, so the quotient below is never negative in its
        // line part and a line drawn upwards works too. The divisor is not zero, as the line span
        // here is at least 2.
        const int step = k * lineStep;
        pixels.append({int(double(step) * (x1 - x0) / (y1 - y0) + x0 + 0.5), y0 + step, 1});
      }
    }
    else if (sampleSpan == 1) {
      // Both spans are 1 here, and the general case below would divide by x1 - x0, which is 0.
      pixels.append({x0, y0, 1});
    }
    else {
      for (int k = 0; k < sampleSpan; k++) {
        const int step = k * sampleStep;
        pixels.append({x0 + step, int(double(step) * (y1 - y0) / (x1 - x0) + y0 + 0.5), 1});
      }
    }
    return pixels;
  }


  QVector<HistogramTool::PixelRun> HistogramTool::rectanglePixels(double startSample,
                                                                  double startLine,
                                                                  double endSample,
                                                                  double endLine) {
    startSample += 0.5;
    startLine += 0.5;
    endSample += 0.5;
    endLine += 0.5;
    const int width = std::max(1, int(std::fabs(endSample - startSample) + 1.0));
    // Taken from below, so that a rectangle that begins left of or above the
    // cube starts one pixel further out, as it would anywhere else: cut
    // towards zero, its fixed width reached a cube column beyond its side.
    const int firstSample = int(std::floor(std::min(startSample, endSample)));
    const int firstLine = int(std::floor(std::min(startLine, endLine)));
    const int lastLine = int(std::floor(std::max(startLine, endLine)));
    QVector<PixelRun> pixels;
    for (int line = firstLine; line <= lastLine; line++) pixels.append({firstSample, line, width});
    return pixels;
  }


  // Takes the figure's bounding box into cube coordinates, then maps each cube pixel in it back to
  // the viewport and asks the figure about that point. Neighbouring hits join into runs; a hollow
  // or notched figure can give several on one line.
  QVector<HistogramTool::PixelRun> HistogramTool::shapePixels(const CubeViewport &viewport,
                                                              const geos::geom::Geometry &figure) {
    QVector<PixelRun> pixels;
    if (figure.isEmpty()) return pixels;
    PreparedShape shape(figure);
    double minX, minY, maxX, maxY;
    shape.bounds(minX, minY, maxX, maxY);
    double sample, line;
    // The box is widened to whole viewport points, down at the near corner and up at the far one,
    // before it is converted.
    viewport.viewportToCube(int(std::floor(minX)), int(std::floor(minY)), sample, line);
    const int firstSample = int(sample), firstLine = int(line);
    viewport.viewportToCube(int(std::ceil(maxX)), int(std::ceil(maxY)), sample, line);
    const int lastSample = int(sample), lastLine = int(line);

    // Zoomed out, many cube pixels share one viewport point: each point's
    // answer is asked of the figure once and kept in a grid over the
    // figure's box (points off the grid are asked every time). The answer
    // depends on the point alone, so the kept pixels are those of asking
    // for every pixel.
    const int gridX = int(std::floor(minX)) - 2, gridY = int(std::floor(minY)) - 2;
    // The grid reaches two points past the box on each side: for x from 10.3 to 20.6 it starts at
    // 8 and is 21 - 8 + 3 = 16 wide, covering 8 to 23. The 64-bit type keeps the product below
    // from overflowing an int.
    const qint64 gridWidth = qint64(std::ceil(maxX)) - gridX + 3;
    const qint64 gridHeight = qint64(std::ceil(maxY)) - gridY + 3;
    std::vector<signed char> known;
    // An entry is -1 until asked, then 0 or 1. A grid above the limit leaves the vector empty, and
    // each point is then asked of the figure directly.
    if (gridWidth * gridHeight <= MaxKnownPoints) known.assign(size_t(gridWidth * gridHeight), -1);
    auto within = [&](int x, int y) {
      const qint64 column = qint64(x) - gridX, row = qint64(y) - gridY;
      if (known.empty() || column < 0 || row < 0 || column >= gridWidth || row >= gridHeight)
        return shape.within(x, y);
      signed char &answer = known[size_t(row * gridWidth + column)];
      if (answer < 0) answer = shape.within(x, y) ? 1 : 0;
      return answer == 1;
    };

    for (int y = firstLine; y <= lastLine; y++) {
      for (int s = firstSample; s <= lastSample; s++) {
        int x = 0, yPixel = 0;
        viewport.cubeToViewport(s, y, x, yPixel);
        if (!within(x, yPixel)) continue;
        if (!pixels.isEmpty() && pixels.last().line == y &&
            pixels.last().sample + pixels.last().samples == s) {
          pixels.last().samples++;
        }
        else {
          pixels.append({s, y, 1});
        }
      }
    }
    return pixels;
  }


  void HistogramTool::addPixels(Cube &cube, int band, const QVector<PixelRun> &runs,
                                Histogram &histogram) {
    std::unique_ptr<Brick> brick;
    for (const PixelRun &run : runs) {
      // A brick has a fixed size, so it is replaced only when the run length changes; a
      // rectangle's equal runs share one.
      if (!brick || brick->size() != run.samples) brick.reset(new Brick(cube, run.samples, 1, 1));
      brick->SetBasePosition(run.sample, run.line, band);
      cube.read(*brick);
      histogram.AddData(brick->DoubleData(), (unsigned int)brick->size());
    }
  }


  // Rebuilds everything from the current figure. It returns early, leaving plot and panel as they
  // were, if there is no viewport, valid figure, histogram window or vertex.
  void HistogramTool::refreshPlot() {
    MdiCubeViewport *viewport = cubeViewport();
    RubberBandTool *band = validFigure();
    if (!viewport || !band) return;

    HistogramPlotWindow *window = qobject_cast<HistogramPlotWindow *>(selectedWindow(true));
    if (!window) return;

    const RubberBandTool::RubberBandMode mode = band->currentMode();
    QList<QPoint> vertices;
    // For a circle the corner points are taken from its outline geometry, rounded to whole
    // viewport points. They serve only as the curve's source; the pixels come from the geometry
    // itself further down.
    if (mode == RubberBandTool::CircleMode) {
      std::unique_ptr<geos::geom::Geometry> circle(band->geometry());
      if (circle) {
        std::unique_ptr<geos::geom::CoordinateSequence> points(circle->getCoordinates());
        for (size_t i = 0; i < points->getSize(); i++) {
          const geos::geom::Coordinate &c = points->getAt(i);
          vertices.append(QPoint(int(c.x + 0.5), int(c.y + 0.5)));
        }
      }
    }
    else {
      vertices = band->vertices();
    }
    if (vertices.isEmpty()) return;

    Cube &cube = *viewport->cube();
    const int grayBand = viewport->grayBand();
    Histogram histogram(cube, grayBand, nullptr, 1.0, 1.0, Null, Null, 0, false);

    QVector<PixelRun> runs;
    double startSample, startLine, endSample, endLine;
    if (mode == RubberBandTool::LineMode && vertices.size() >= 2) {
      viewport->viewportToCube(vertices[0].x(), vertices[0].y(), startSample, startLine);
      viewport->viewportToCube(vertices[1].x(), vertices[1].y(), endSample, endLine);
      runs = linePixels(startSample, startLine, endSample, endLine);
    }
    else if (mode == RubberBandTool::RectangleMode && vertices.size() >= 3) {
      viewport->viewportToCube(vertices[0].x(), vertices[0].y(), startSample, startLine);
      viewport->viewportToCube(vertices[2].x(), vertices[2].y(), endSample, endLine);
      runs = rectanglePixels(startSample, startLine, endSample, endLine);
    }
    else if (mode != RubberBandTool::LineMode && mode != RubberBandTool::RectangleMode) {
      std::unique_ptr<geos::geom::Geometry> figure(band->geometry());
      if (figure) runs = shapePixels(*viewport, *figure);
    }
    addPixels(cube, grayBand, runs, histogram);

    QVector<QwtIntervalSample> bars;
    QVector<QPointF> cumulative;
    double percentage = 0.0;
    const double binSize = histogram.BinSize();
    for (int bin = 0; bin < histogram.Bins(); bin++) {
      const qint64 count = histogram.BinCount(bin);
      // Empty bins get neither a bar nor a curve point. With 8 valid pixels and counts 2, 0 and 6,
      // the curve has two points, at 25 and 100 percent.
      if (count <= 0) continue;
      const double middle = histogram.BinMiddle(bin);
      bars.append(QwtIntervalSample(double(count), QwtInterval(middle, middle + binSize)));
      percentage += double(count) / double(histogram.ValidPixels()) * 100.0;
      cumulative.append(QPointF(middle, percentage));
    }

    if (!bars.isEmpty()) {
      // Has to come before the item pointers are used. The window was checked above, so both items
      // exist afterwards.
      validatePlotCurves();
      m_frequencyItem->setData(QwtIntervalSeriesData(bars));
      // The curve takes ownership of the series object, so it is not deleted here.
      m_percentageCurve->setData(new QwtPointSeriesData(cumulative));
      m_percentageCurve->setSource(viewport, vertices, -1);
    }

    // Six significant digits: 1234.5678 is shown as 1234.57 and 1234567 as 1.23457e+06.
    auto number = [](double value) { return QString::number(value, 'g', 6); };
    const QString text = "  Average = " + number(histogram.Average()) + "\n" +
                         "\n  Minimum = " + number(histogram.Minimum()) + "\n" +
                         "\n  Maximum = " + number(histogram.Maximum()) + "\n" +
                         "\n  Stand. Dev.= " + number(histogram.StandardDeviation()) + "\n" +
                         "\n  Variance = " + number(histogram.Variance()) + "\n" +
                         "\n  Median = " + number(histogram.Median()) + "\n" +
                         "\n  Mode = " + number(histogram.Mode()) + "\n" +
                         "\n  Skew = " + number(histogram.Skew());
    QLabel *label = new QLabel(text);
    QVBoxLayout *layout = new QVBoxLayout;
    layout->addWidget(label);
    layout->addStretch(0);
    QWidget *panel = new QWidget;
    panel->setLayout(layout);
    if (QDockWidget *dock = window->statisticsDock()) {
      // Nothing of the last histogram survives: its panel goes with it.
      QWidget *old = dock->widget();
      // Setting a new widget does not delete the former one, so its pointer is fetched first;
      // afterwards widget() would return the new panel. On the first refresh it may be null, which
      // delete accepts.
      dock->setWidget(panel);
      delete old;
    }
    else {
      // Without a dock the panel has no parent to delete it; its layout and label go with it.
      delete panel;
    }
    window->replot();
  }
}
