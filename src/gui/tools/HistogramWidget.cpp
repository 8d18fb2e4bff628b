/*
 * Plots a histogram and a stretch curve over one bottom axis of input values. The constructor
 * creates the bar item, the curve and the zoomer once; setHistogram, setStretch and clearStretch
 * then only exchange their data. setHistogram also sets the bottom axis and makes that range the
 * zoomer's base, while the right axis is set to 0 to 255 and the left one is left to autoscale on
 * the bars.
 */
#include "HistogramWidget.h"

#include <cmath>

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPointF>
#include <QVector>

#include <qwt_interval.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_div.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>
#include <qwt_series_data.h>
#include <qwt_symbol.h>
#include <qwt_text.h>

#include "Histogram.h"
#include "HistogramItem.h"
#include "Stretch.h"

namespace Tavi {
  namespace {
    QwtText boldTitle(const QString &text) {
      QwtText title(text);
      QFont font = title.font();
      font.setWeight(75);
      title.setFont(font);
      return title;
    }
  }


  HistogramWidget::HistogramWidget(QString title, QColor histColor, QColor stretchColor)
      : QwtPlot(QwtText(title)) {
    setCanvasBackground(QBrush(Qt::white));
    enableAxis(QwtPlot::yRight);
    setAxisScale(QwtPlot::xBottom, 0, 255);
    setAxisLabelRotation(QwtPlot::xBottom, 45);
    setAxisScale(QwtPlot::yRight, 0, 255);

    setAxisTitle(QwtPlot::yLeft, boldTitle("Frequency"));
    setAxisTitle(QwtPlot::xBottom, boldTitle("Input (Cube DN)"));
    setAxisTitle(QwtPlot::yRight, boldTitle("Output"));

    m_histItem = new HistogramItem(QString());
    m_histItem->setColor(histColor);
    // Attaching hands the item to the plot, which by default deletes its attached items with
    // itself; the same holds for the curve below, so the destructor has nothing to do.
    m_histItem->attach(this);

    m_histCurve = new QwtPlotCurve(QString());
    m_histCurve->setYAxis(QwtPlot::yRight);
    m_histCurve->setPen(
        QPen(QBrush(stretchColor), 2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    m_histCurve->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(stretchColor),
                                         QPen(stretchColor), QSize(5, 5)));
    m_histCurve->attach(this);

    m_zoomer = new QwtPlotZoomer(canvas(), true);
    m_zoomer->setZoomBase();
  }


  HistogramWidget::~HistogramWidget() {
  }


  /**
   * Bars for the non-empty bins, each from its bin's middle one bin wide,
   * and a bottom axis over the data widened by a bin on either side, so
   * that the outermost bars are not cut by the frame.
   */
  void HistogramWidget::setHistogram(const Histogram &histogram) {
    QVector<QwtIntervalSample> samples;
    const double tallest = histogram.MaxBinCount();
    const double binSize = histogram.BinSize();
    for (int i = 0; i < histogram.Bins(); i++) {
      const qint64 count = histogram.BinCount(i);
      // With no counts at all the tallest bin is 0, but then this test lets no bin through to the
      // division. With a tallest bin of 200, a bin of 50 becomes a bar of 25 percent.
      if (count > 0) {
        const double middle = histogram.BinMiddle(i);
        samples.append(QwtIntervalSample(
            count / tallest * 100.0,
            QwtInterval(middle, middle + binSize, QwtInterval::IncludeBorders)));
      }
    }
    m_histItem->setData(QwtIntervalSeriesData(samples));

    QwtScaleDiv division = axisScaleEngine(QwtPlot::xBottom)
                               ->divideScale(histogram.Minimum(), histogram.Maximum(), 5, 20);
    setAxisScale(QwtPlot::xBottom, division.lowerBound() - binSize,
                 division.upperBound() + binSize);

    // Must follow the new axis scale: the zoomer takes the current scales as its base, and true
    // makes it replot first, so that the pending scale takes effect and the new bars are drawn.
    m_zoomer->setZoomBase(true);
  }


  void HistogramWidget::setStretch(Stretch stretch) {
    QVector<QPointF> points;
    for (int i = 0; i < stretch.PairCount(); i++) {
      points.append(QPointF(stretch.Input(i), stretch.Output(i)));
    }
    m_histCurve->setSamples(points);
    // Setting samples does not redraw a plot whose auto replot is off, Qwt's default.
    replot();
  }


  void HistogramWidget::clearStretch() {
    m_histCurve->setSamples(QVector<QPointF>());
    replot();
  }


  //! Square: as high as it is wide.
  int HistogramWidget::titleWidth() const {
    const QwtScaleWidget *bottom = axisWidget(QwtPlot::xBottom);
    // Rounded up, so that a fraction of a pixel cannot cut the title.
    const int title =
        int(std::ceil(axisTitle(QwtPlot::xBottom).textSize(bottom->font()).width()));
    return axisWidget(QwtPlot::yLeft)->minimumSizeHint().width() + title +
           axisWidget(QwtPlot::yRight)->minimumSizeHint().width() + 2 * frameWidth() + 12;
  }


  int HistogramWidget::heightForWidth(int width) const {
    return width;
  }


  HistogramItem *HistogramWidget::histogramItem() const {
    return m_histItem;
  }


  QwtPlotCurve *HistogramWidget::stretchCurve() const {
    return m_histCurve;
  }


  QwtPlotZoomer *HistogramWidget::zoomer() const {
    return m_zoomer;
  }
}
