#include "HistogramItem.h"

#include <algorithm>

#include <QPainter>
#include <QPen>
#include <QRect>
#include <QString>

#include <qwt_scale_map.h>
#include <qwt_text.h>

#include "CubeViewport.h"

namespace Tavi {
  struct HistogramItem::PrivateData {
    int attributes = 0;
    QwtIntervalSeriesData data;
    QColor color;
    double baseline = 0.0;
  };


  namespace {
    //! A plot value's pixel: the map's position, truncated toward zero.
    int pixel(const QwtScaleMap &map, double value) {
      return int(map.transform(value));
    }
  }


  HistogramItem::HistogramItem(const QString &title) : QwtPlotItem(QwtText(title)) {
    init();
  }


  HistogramItem::HistogramItem(const QwtText &title) : QwtPlotItem(title) {
    init();
  }


  HistogramItem::~HistogramItem() {
  }


  void HistogramItem::init() {
    m_data = std::make_unique<PrivateData>();
    setItemAttribute(QwtPlotItem::AutoScale, true);
    setItemAttribute(QwtPlotItem::Legend, true);
    // Above the grid and other items of lower z.
    setZ(20.0);
  }


  void HistogramItem::setData(const QwtIntervalSeriesData &data) {
    m_data->data.setSamples(data.samples());
    itemChanged();
  }


  const QwtIntervalSeriesData &HistogramItem::data() const {
    return m_data->data;
  }


  void HistogramItem::setColor(const QColor &color) {
    if (m_data->color != color) {
      m_data->color = color;
      itemChanged();
      legendChanged();
    }
  }


  //! The legend entry's swatch: a square of the bars' colour.
  QwtGraphic HistogramItem::legendIcon(int, const QSizeF &size) const {
    return defaultIcon(QBrush(color()), size);
  }


  QColor HistogramItem::color() const {
    return m_data->color;
  }


  void HistogramItem::setBaseline(double reference) {
    if (m_data->baseline != reference) {
      m_data->baseline = reference;
      itemChanged();
    }
  }


  double HistogramItem::baseline() const {
    return m_data->baseline;
  }


  void HistogramItem::setHistogramAttribute(HistogramAttribute attribute, bool on) {
    if (testHistogramAttribute(attribute) == on) return;
    if (on) {
      m_data->attributes |= attribute;
    }
    else {
      m_data->attributes &= ~attribute;
    }
    itemChanged();
  }


  bool HistogramItem::testHistogramAttribute(HistogramAttribute attribute) const {
    return m_data->attributes & attribute;
  }


  void HistogramItem::setViewPort(CubeViewport *viewport) {
    m_viewport = viewport;
  }


  CubeViewport *HistogramItem::getViewPort() const {
    return m_viewport;
  }


  void HistogramItem::setVertices(const QList<QPoint> &points) {
    m_vertices.clear();
    if (!m_viewport) return;
    for (const QPoint &point : points) {
      double sample = 0.0;
      double line = 0.0;
      m_viewport->viewportToCube(point.x(), point.y(), sample, line);
      m_vertices.append(QPointF(sample, line));
    }
  }


  QList<QPointF> HistogramItem::getVertices() const {
    return m_vertices;
  }


  /**
   * The series' rectangle reaching to the baseline along the value axis, so
   * that autoscaling shows where the bars start. A degenerate rectangle (an
   * empty series among them) is handed on as it is.
   */
  QRectF HistogramItem::boundingRect() const {
    QRectF rect = m_data->data.boundingRect();
    if (!rect.isValid()) return rect;

    double reference = m_data->baseline;
    if (testHistogramAttribute(HorizontalBars)) {
      rect = QRectF(rect.y(), rect.x(), rect.height(), rect.width());
      if (rect.left() > reference) {
        rect.setLeft(reference);
      }
      else if (rect.right() < reference) {
        rect.setRight(reference);
      }
    }
    else {
      if (rect.bottom() < reference) {
        rect.setBottom(reference);
      }
      else if (rect.top() > reference) {
        rect.setTop(reference);
      }
    }
    return rect;
  }


  //! Qwt's type code of histogram items.
  int HistogramItem::rtti() const {
    return QwtPlotItem::Rtti_PlotHistogram;
  }


  /**
   * Lays the bars out in pixels. Where a bar's far edge falls on the pixel
   * where the next bar begins and both grow to the same side, the bar gives
   * up its last pixel, so that touching bars stay apart.
   */
  void HistogramItem::draw(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
                           const QRectF &) const {
    const QwtIntervalSeriesData &series = m_data->data;
    painter->setPen(QPen(m_data->color));

    const int x0 = pixel(xMap, m_data->baseline);
    const int y0 = pixel(yMap, m_data->baseline);
    const bool horizontal = testHistogramAttribute(HorizontalBars);
    const size_t count = series.size();

    for (size_t i = 0; i < count; i++) {
      const QwtIntervalSample sample = series.sample(i);
      const QwtScaleMap &intervalMap = horizontal ? yMap : xMap;
      const QwtScaleMap &valueMap = horizontal ? xMap : yMap;
      const int base = horizontal ? x0 : y0;

      const int top = pixel(valueMap, sample.value);
      if (top == base) continue;

      int low = pixel(intervalMap, sample.interval.minValue());
      int high = pixel(intervalMap, sample.interval.maxValue());
      if (low > high) std::swap(low, high);

      // Horizontal bars need no such step: their rectangles run down from
      // the interval's upper pixel with a positive height, and the bar
      // painter leaves such a rectangle's first row free, so touching
      // horizontal bars keep one background pixel between them.
      if (!horizontal && i + 1 < count) {
        const QwtIntervalSample next = series.sample(i + 1);
        const int nextLow = std::min(pixel(intervalMap, next.interval.minValue()),
                                     pixel(intervalMap, next.interval.maxValue()));
        if (nextLow == high) {
          const int nextTop = pixel(valueMap, next.value);
          if (nextTop != base && ((nextTop < base) == (top < base))) {
            high--;
          }
        }
      }

      if (horizontal) {
        drawBar(painter, Qt::Horizontal, QRect(x0, low, top - x0, high - low));
      }
      else {
        drawBar(painter, Qt::Vertical, QRect(low, y0, high - low, top - y0));
      }
    }
  }


  //! A flat face in the pen's colour with a bevel, lighter at top and left, darker at bottom and right.
  void HistogramItem::drawBar(QPainter *painter, Qt::Orientation, const QRect &rect) const {
    painter->save();

    const QColor base = painter->pen().color();
    const QColor light = base.lighter(125);
    const QColor dark = base.darker(125);
    auto pen = [](const QColor &color, int width) {
      return QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    };

    const QRect r = rect.normalized();
    painter->setBrush(QBrush(base, Qt::SolidPattern));
    painter->setPen(Qt::NoPen);
    painter->drawRect(QRect(r.left() + 1, r.top() + 1, r.width() - 2, r.height() - 2));
    painter->setBrush(Qt::NoBrush);

    painter->setPen(pen(light, 2));
    painter->drawLine(r.left() + 1, r.top() + 2, r.right() + 1, r.top() + 2);

    painter->setPen(pen(dark, 2));
    painter->drawLine(r.left() + 1, r.bottom(), r.right() + 1, r.bottom());

    painter->setPen(pen(light, 1));
    painter->drawLine(r.left(), r.top() + 1, r.left(), r.bottom());
    painter->drawLine(r.left() + 1, r.top() + 2, r.left() + 1, r.bottom() - 1);

    painter->setPen(pen(dark, 1));
    painter->drawLine(r.right() + 1, r.top() + 1, r.right() + 1, r.bottom());
    painter->drawLine(r.right(), r.top() + 2, r.right(), r.bottom() - 1);

    painter->restore();
  }
}
