/*
 * Keeps a Qwt curve, its line colour and its point markers in step, and turns the curve to and
 * from bytes. Changes of pen, colour, symbol or series end in recreateMarkers, which throws the
 * old markers away and makes a new one per sample from m_color, m_markerSymbol and the current
 * axes. toByteArray and fromByteArray go through PlotCurveBytes field by field, so the order of
 * fields must stay the same on both sides.
 */
#include "PlotCurve.h"

#include <qwt_plot.h>
#include <qwt_plot_marker.h>
#include <qwt_series_data.h>

#include "IException.h"
#include "PlotCurveBytes.h"

namespace Tavi {
  PlotCurve::PlotCurve(Units xUnits, Units yUnits)
      : QwtPlotCurve(), m_color(Qt::white), m_markerSymbol(new QwtSymbol()), m_xUnits(xUnits),
        m_yUnits(yUnits) {
    m_markerSymbol->setStyle(QwtSymbol::NoSymbol);
    m_markerSymbol->setSize(6, 6);
  }


  PlotCurve::~PlotCurve() {
    // Markers are plot items of their own and would outlive the curve if they were not deleted
    // here.
    clearMarkers();
  }


  PlotCurve::Units PlotCurve::xUnits() const {
    return m_xUnits;
  }


  PlotCurve::Units PlotCurve::yUnits() const {
    return m_yUnits;
  }


  QColor PlotCurve::color() const {
    return m_color;
  }


  void PlotCurve::setColor(const QColor &color) {
    m_color = color;
    // Sending the current pen back through setPen puts the new colour on the line and rebuilds the
    // markers in one go.
    setPen(pen());
  }


  void PlotCurve::setPen(const QPen &pen) {
    QPen coloured(pen);
    coloured.setColor(m_color);
    QwtPlotCurve::setPen(coloured);
    recreateMarkers();
  }


  const QwtSymbol &PlotCurve::markerSymbol() const {
    return *m_markerSymbol;
  }


  QwtSymbol *PlotCurve::copySymbol(const QwtSymbol &symbol) {
    return new QwtSymbol(symbol.style(), symbol.brush(), symbol.pen(), symbol.size());
  }


  void PlotCurve::setMarkerSymbol(const QwtSymbol &symbol) {
    m_markerSymbol.reset(copySymbol(symbol));
    recreateMarkers();
  }


  void PlotCurve::setMarkerVisible(bool visible) {
    for (QwtPlotMarker *marker : m_valuePointMarkers) marker->setVisible(visible);
  }


  void PlotCurve::setData(QwtSeriesData<QPointF> *data) {
    QwtPlotCurve::setData(data);
    recreateMarkers();
  }


  void PlotCurve::attachMarkers() {
    recreateMarkers();
  }


  void PlotCurve::clearMarkers() {
    for (QwtPlotMarker *marker : m_valuePointMarkers) {
      marker->detach();
      delete marker;
    }
    m_valuePointMarkers.clear();
  }


  QList<QwtPlotMarker *> PlotCurve::markers() const {
    return m_valuePointMarkers;
  }


  void PlotCurve::recreateMarkers() {
    // Must be read before clearMarkers empties the list. The first marker speaks for the rest,
    // since setMarkerVisible sets them alike; a curve without markers starts with visible ones.
    const bool visible = m_valuePointMarkers.isEmpty() || m_valuePointMarkers.first()->isVisible();
    clearMarkers();

    QPen symbolPen = m_markerSymbol->pen();
    symbolPen.setColor(m_color);
    m_markerSymbol->setPen(symbolPen);

    for (size_t i = 0; i < dataSize(); i++) {
      const QPointF point = sample(int(i));
      QwtPlotMarker *marker = new QwtPlotMarker();
      marker->setValue(point);
      marker->setAxes(xAxis(), yAxis());
      marker->setSymbol(copySymbol(*m_markerSymbol));
      marker->setVisible(visible);
      // Before the curve is attached, plot() is null and the marker stays off any plot; calling
      // attachMarkers after the attach makes a set that does show.
      marker->attach(plot());
      m_valuePointMarkers.append(marker);
    }
  }


  QByteArray PlotCurve::toByteArray() const {
    PlotCurveBytes::Writer writer;
    writer.raw("PLOT_CURVE_V1");
    writer.text(title().text());
    writer.integer(m_xUnits);
    writer.integer(m_yUnits);
    const QPen linePen = pen();
    writer.block([&](QDataStream &stream) { stream << linePen; });
    writer.block([&](QDataStream &stream) { stream << m_color; });
    writer.block([&](QDataStream &stream) {
      stream << m_markerSymbol->brush() << m_markerSymbol->pen() << m_markerSymbol->size()
             << qint32(m_markerSymbol->style());
    });
    writer.integer(qint32(dataSize()));
    for (size_t i = 0; i < dataSize(); i++) {
      const QPointF point = sample(int(i));
      writer.real(point.x());
      writer.real(point.y());
    }
    return writer.bytes();
  }


  QByteArray PlotCurve::fromByteArray(const QByteArray &bytes) {
    PlotCurveBytes::Reader reader(bytes);
    reader.header("PLOT_CURVE_V1");
    setTitle(reader.text());
    m_xUnits = Units(reader.integer());
    m_yUnits = Units(reader.integer());

    QPen linePen;
    reader.block([&](QDataStream &stream) { stream >> linePen; }, PlotCurveBytes::penEnd);
    // setPen paints the pen in the old m_color; setColor below then brings in the stored colour.
    setPen(linePen);
    QColor colour;
    reader.block([&](QDataStream &stream) { stream >> colour; }, PlotCurveBytes::colorEnd);
    setColor(colour);

    QBrush brush;
    QPen symbolPen;
    QSize size(-1, -1);
    qint32 style = 0;
    reader.block([&](QDataStream &stream) { stream >> brush >> symbolPen >> size >> style; },
                 PlotCurveBytes::symbolEnd);
    // A value beyond Qwt's styles would be no value of the enumeration at all.
    if (style < QwtSymbol::NoSymbol || style > QwtSymbol::UserStyle) {
      throw IException(IException::ProgrammerError,
                       QString("The given byte array holds the unknown symbol style [%1]")
                           .arg(style),
                       TAVI_FILEINFO);
    }
    // The symbol is changed in place, so it must be complete before setData, whose recreateMarkers
    // copies it to the markers.
    m_markerSymbol->setBrush(brush);
    m_markerSymbol->setPen(symbolPen);
    m_markerSymbol->setSize(size);
    m_markerSymbol->setStyle(QwtSymbol::Style(style));

    // A point is two doubles of 8 bytes, so a count of 3 needs 48 more bytes. A negative count
    // passes and gives an empty curve.
    const qint32 count = reader.count(16);
    QVector<QPointF> points;
    for (qint32 i = 0; i < count; i++) {
      const double x = reader.real();
      const double y = reader.real();
      points.append(QPointF(x, y));
    }
    setData(new QwtPointSeriesData(points));
    return reader.rest();
  }
}
