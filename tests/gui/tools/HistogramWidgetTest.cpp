/*
 * Feeds histograms and stretches to a HistogramWidget and reads back what its plot would show.
 * Counts enter through setHistogram and come out as interval samples of the bar item, together
 * with the range of the bottom axis and the base of the zoomer; stretch pairs come out as points
 * of a curve on the right axis. Most checks read these objects directly, without showing a window.
 * The zoom case does show one, because it sends mouse events to a canvas that must have its final
 * size.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QTest>

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_div.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>

#include "GuiScreenshot.h"
#include "Histogram.h"
#include "HistogramItem.h"
#include "HistogramWidget.h"
#include "Stretch.h"
#include "StretchPairs.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! A histogram of 11 bins over 0 to 100 (bins 10 wide) with the given counts.
  Histogram binned(const std::vector<std::pair<double, int>> &counts) {
    // The first and the last bin are centred on the ends of the range, so 11 bins are 100 / (11 -
    // 1) = 10 wide, with their middles at 0, 10, and so on up to 100.
    Histogram histogram(0.0, 100.0, 11);
    for (auto [value, count] : counts) {
      for (int i = 0; i < count; i++) histogram.AddData(value);
    }
    return histogram;
  }

  QVector<QwtIntervalSample> bars(const HistogramWidget &graph) {
    return graph.histogramItem()->data().samples();
  }
}

TEST(HistogramWidget, BarsArePercentsOfTheTallestBinFromTheBinMiddle) {
  HistogramWidget graph("Visible Red Hist");
  // Bins 2, 3 and 4 hold 5, 0 and 10 values: the empty bin gives no bar.
  graph.setHistogram(binned({{20.0, 5}, {40.0, 10}}));
  // The tallest bin holds 10 values, so the bin with 5 becomes 5 / 10 = 50 percent. Each bar
  // starts at the middle of its bin and is one bin wide: 20 to 30 for the bin around 20.
  QVector<QwtIntervalSample> samples = bars(graph);
  ASSERT_EQ(samples.size(), 2);
  EXPECT_EQ(samples[0].value, 50.0);
  EXPECT_EQ(samples[0].interval, QwtInterval(20.0, 30.0, QwtInterval::IncludeBorders));
  EXPECT_EQ(samples[1].value, 100.0);
  // Equal to the explicit form above, because a QwtInterval includes both borders by default.
  EXPECT_EQ(samples[1].interval, QwtInterval(40.0, 50.0));

  HistogramWidget single("Visible Gray Hist");
  // The only filled bin is also the tallest, so it reaches 100 percent whatever its count.
  single.setHistogram(binned({{70.0, 3}}));
  ASSERT_EQ(bars(single).size(), 1);
  EXPECT_EQ(bars(single)[0].value, 100.0);
}

TEST(HistogramWidget, BottomAxisSpansTheDataAndOneBinMore) {
  HistogramWidget graph("Visible Gray Hist");
  graph.setHistogram(binned({{20.0, 5}, {80.0, 2}}));
  // The engine's division of 20 to 80 in at most 5 steps ends on 20 and 80;
  // a bin (10) more on each side.
  QwtScaleDiv division = graph.axisScaleDiv(QwtPlot::xBottom);
  EXPECT_EQ(division.lowerBound(), 10.0);
  EXPECT_EQ(division.upperBound(), 90.0);
  // The zoomer starts from there.
  EXPECT_EQ(graph.zoomer()->zoomBase().left(), 10.0);
  EXPECT_EQ(graph.zoomer()->zoomBase().right(), 90.0);
}

TEST(HistogramWidget, StretchCurveRunsThroughThePairsOnTheRightAxis) {
  HistogramWidget graph("Visible Red Hist", Qt::red, Qt::darkRed);
  QwtPlotCurve *curve = graph.stretchCurve();
  EXPECT_EQ(curve->yAxis(), int(QwtPlot::yRight));
  EXPECT_EQ(curve->dataSize(), 0u);

  graph.setStretch(pairs({{10.0, 0.0}, {200.0, 255.0}}));
  ASSERT_EQ(curve->dataSize(), 2u);
  EXPECT_EQ(curve->sample(0), QPointF(10.0, 0.0));
  EXPECT_EQ(curve->sample(1), QPointF(200.0, 255.0));

  // A stretch without pairs empties the curve just as clearStretch does below, so no old points
  // stay on the plot.
  graph.setStretch(Stretch());
  EXPECT_EQ(curve->dataSize(), 0u);
  graph.setStretch(pairs({{10.0, 0.0}, {200.0, 255.0}}));
  graph.clearStretch();
  EXPECT_EQ(curve->dataSize(), 0u);
}

TEST(HistogramWidget, LooksAsTheEditorsShowIt) {
  HistogramWidget graph("Visible Red Hist", QColor(Qt::red).lighter(110),
                        QColor(Qt::red).darker(110));
  EXPECT_EQ(graph.title().text(), "Visible Red Hist");
  EXPECT_EQ(graph.canvasBackground(), QBrush(Qt::white));
  EXPECT_TRUE(graph.axisEnabled(QwtPlot::yRight));
  // No histogram has been set yet; both axes start out ending at 255.
  EXPECT_EQ(graph.axisScaleDiv(QwtPlot::yRight).upperBound(), 255.0);
  EXPECT_EQ(graph.axisScaleDiv(QwtPlot::xBottom).upperBound(), 255.0);
  EXPECT_EQ(graph.axisWidget(QwtPlot::xBottom)->scaleDraw()->labelRotation(), 45.0);
  const std::pair<QwtPlot::Axis, const char *> titles[] = {
      {QwtPlot::yLeft, "Frequency"}, {QwtPlot::xBottom, "Input (Cube DN)"},
      {QwtPlot::yRight, "Output"}};
  for (auto [axis, text] : titles) {
    EXPECT_EQ(graph.axisTitle(axis).text(), text);
    EXPECT_EQ(graph.axisTitle(axis).font().weight(), 75);
  }

  QwtPlotCurve *curve = graph.stretchCurve();
  EXPECT_EQ(curve->pen().style(), Qt::DashLine);
  EXPECT_EQ(curve->pen().width(), 2);
  EXPECT_EQ(curve->pen().color(), QColor(Qt::red).darker(110));
  ASSERT_NE(curve->symbol(), nullptr);
  EXPECT_EQ(curve->symbol()->style(), QwtSymbol::Ellipse);
  EXPECT_EQ(curve->symbol()->size(), QSize(5, 5));
  EXPECT_EQ(graph.histogramItem()->color(), QColor(Qt::red).lighter(110));
  // The preferred height equals the width, which keeps the graph square in a layout.
  EXPECT_EQ(graph.heightForWidth(321), 321);

  graph.resize(360, 360);
  // Against the tallest bin of 10 values, these become bars of 50, 80, 100 and 40 percent.
  graph.setHistogram(binned({{20.0, 5}, {30.0, 8}, {40.0, 10}, {60.0, 4}}));
  graph.setStretch(pairs({{20.0, 0.0}, {60.0, 255.0}}));
  graph.replot();
  QImage picture = GuiScreenshot::save(&graph, "graph");
  EXPECT_EQ(picture.size(), QSize(360, 360));
}

TEST(HistogramWidget, DraggingARectangleZoomsIntoIt) {
  HistogramWidget graph("Visible Gray Hist");
  graph.resize(400, 400);
  graph.show();
  graph.setHistogram(binned({{20.0, 5}, {80.0, 2}}));
  // The canvas gets its final size only when the window is laid out and shown, and the corners of
  // the drag are computed from that size.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&graph));
  QWidget *canvas = graph.canvas();
  QPoint from(canvas->width() / 4, canvas->height() / 4);
  QPoint to(canvas->width() / 2, canvas->height() / 2);
  // A drag as the mouse makes it: the moves carry the held button.
  auto send = [canvas](QEvent::Type type, QPoint at, Qt::MouseButton button,
                       Qt::MouseButtons held) {
    // sendEvent delivers at once, so an event on the stack lives long enough. It goes to the
    // canvas because a Qwt picker watches its canvas through an event filter.
    QMouseEvent event(type, at, canvas->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
  };
  // A press and a release name the button that changed, and a move names none. The held buttons
  // include the left one until the release, where it is already up.
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  // Index 0 is the zoom base, so 1 means that exactly one rectangle was pushed on the stack.
  EXPECT_EQ(graph.zoomer()->zoomRectIndex(), 1u);
  QwtScaleDiv zoomed = graph.axisScaleDiv(QwtPlot::xBottom);
  EXPECT_GT(zoomed.lowerBound(), 10.0);
  EXPECT_LT(zoomed.upperBound(), 90.0);
}

TEST(HistogramWidget, TakesAHistogramWithoutValidPixels) {
  HistogramWidget graph("Visible Gray Hist");
  // With no value added there is no tallest bin to measure the others against; the result must be
  // no bars, and the plot must still draw.
  graph.setHistogram(Histogram(0.0, 1.0, 16));
  EXPECT_EQ(bars(graph).size(), 0);
  graph.resize(200, 200);
  graph.replot();
  GuiScreenshot::save(&graph, "empty");
}
