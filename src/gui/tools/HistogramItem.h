#ifndef HistogramItem_h
#define HistogramItem_h

#include <memory>

#include <QColor>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>

#include <qwt_graphic.h>
#include <qwt_plot_item.h>
#include <qwt_series_data.h>

class QPainter;
class QRect;
class QString;
class QwtScaleMap;
class QwtText;

namespace Tavi {
  class CubeViewport;

  /**
   * A plot item that draws a histogram as bevelled bars: each sample's
   * interval is one bar's extent along the interval axis, and the bar runs
   * from the baseline to the sample's value. The histogram tool draws its
   * frequency bars with it and the stretch editors' graph a band's
   * histogram.
   *
   * It is a QObject as well, so that tools hold it through guarded pointers
   * that turn null once the plot that owns it deletes it. It can also keep
   * the cube positions of a figure picked in a viewport, with that viewport
   * (held, not owned, through a guarded pointer).
   */
  class HistogramItem : public QObject, public QwtPlotItem {
      Q_OBJECT

    public:
      enum HistogramAttribute {
        Auto = 0,
        //! Intervals along the y axis, bars growing along x.
        HorizontalBars = 1
      };

      explicit HistogramItem(const QString &title = QString());
      explicit HistogramItem(const QwtText &title);
      ~HistogramItem() override;

      void setData(const QwtIntervalSeriesData &data);
      const QwtIntervalSeriesData &data() const;

      void setColor(const QColor &color);
      QColor color() const;

      void setBaseline(double reference);
      double baseline() const;

      void setHistogramAttribute(HistogramAttribute attribute, bool on = true);
      bool testHistogramAttribute(HistogramAttribute attribute) const;

      void setViewPort(CubeViewport *viewport);
      CubeViewport *getViewPort() const;
      //! Viewport pixels (x, y) of the viewport set, kept as cube (sample, line); none without one.
      void setVertices(const QList<QPoint> &points);
      QList<QPointF> getVertices() const;

      QRectF boundingRect() const override;
      int rtti() const override;
      void draw(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
                const QRectF &canvasRect) const override;
      QwtGraphic legendIcon(int index, const QSizeF &size) const override;

    protected:
      //! Draws one bar; a derived item changes the look of a bar here, not the layout.
      virtual void drawBar(QPainter *painter, Qt::Orientation orientation,
                           const QRect &rect) const;

    private:
      void init();

      struct PrivateData;
      std::unique_ptr<PrivateData> m_data;
      QList<QPointF> m_vertices;
      QPointer<CubeViewport> m_viewport;
  };
}

#endif
