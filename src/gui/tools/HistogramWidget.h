#ifndef HistogramWidget_h
#define HistogramWidget_h

#include <QColor>
#include <QString>

#include <qwt_plot.h>

class QwtPlotCurve;
class QwtPlotZoomer;

namespace Tavi {
  class Histogram;
  class HistogramItem;
  class Stretch;

  /**
   * The graph of a stretch editor: a band's histogram as bars against the
   * left axis (each bin as a percentage of the tallest), with the editor's
   * stretch drawn over it as a dashed curve from input DN to output value
   * on the right axis (0 to 255). Both share the bottom axis of input DNs,
   * and dragging a rectangle zooms into it. The graph stays square in a
   * layout that honours its height for a width.
   */
  class HistogramWidget : public QwtPlot {
      Q_OBJECT

    public:
      HistogramWidget(QString title, QColor histColor = Qt::gray,
                      QColor stretchColor = Qt::darkGray);
      ~HistogramWidget() override;

      void setHistogram(const Histogram &histogram);
      void setStretch(Stretch stretch);
      void clearStretch();

      int heightForWidth(int width) const override;
      //! The least width that shows the bottom axis's title whole between the side axes.
      int titleWidth() const;

      HistogramItem *histogramItem() const;
      QwtPlotCurve *stretchCurve() const;
      QwtPlotZoomer *zoomer() const;

    private:
      HistogramItem *m_histItem;
      QwtPlotCurve *m_histCurve;
      QwtPlotZoomer *m_zoomer;
  };
}

#endif
