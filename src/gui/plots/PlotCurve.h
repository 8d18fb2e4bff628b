#ifndef PlotCurve_h
#define PlotCurve_h

#include <memory>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QPen>

#include <qwt_plot_curve.h>
#include <qwt_symbol.h>

class QwtPlotMarker;

namespace Tavi {
  /**
   * The curve of every plot window: a Qwt curve that knows the units of its
   * x and its y values, keeps a colour of its own that always overrides the
   * colour of its line pen, and shows a marker on each data point, drawn as
   * separate plot markers so that they can be hidden apart from the line.
   * A plot window accepts only curves whose units equal its own.
   *
   * Ownership: the curve owns its marker symbol and its markers. A Qwt marker
   * deletes the symbol it is given and a Qwt symbol cannot be copied, so each
   * marker gets a symbol of its own, made from the curve's symbol's style,
   * brush, pen and size; discarding a marker never touches the curve's symbol.
   * GUI thread only.
   */
  class PlotCurve : public QwtPlotCurve {
    public:
      //! The unit of a plot axis; written as a 32-bit integer.
      enum Units : qint32 {
        NoUnits = 0,
        Band = 1,
        PixelValue = 2,
        Elevation = 3,
        Percentage = 4,
        PixelNumber = 5,
        Meters = 6,
        Kilometers = 7,
        Wavelength = 8
      };

      PlotCurve(Units xUnits, Units yUnits);
      ~PlotCurve() override;

      Units xUnits() const;
      Units yUnits() const;

      QColor color() const;
      void setColor(const QColor &color);
      //! Sets the line pen in the curve's own colour, whatever the pen's colour.
      void setPen(const QPen &pen);

      const QwtSymbol &markerSymbol() const;
      void setMarkerSymbol(const QwtSymbol &symbol);
      void setMarkerVisible(bool visible);
      //! Takes over the series and rebuilds the markers.
      void setData(QwtSeriesData<QPointF> *data);

      void attachMarkers();
      void clearMarkers();
      void recreateMarkers();
      //! The markers, one per data point, in data order.
      QList<QwtPlotMarker *> markers() const;

      //! The curve layer of the exchange format ("PLOT_CURVE_V1").
      QByteArray toByteArray() const;
      //! Reads a curve layer from the start of the bytes; returns the bytes after it.
      QByteArray fromByteArray(const QByteArray &bytes);

    protected:
      //! The symbol style value: QwtSymbol's style, -1 for no symbol.
      static QwtSymbol *copySymbol(const QwtSymbol &symbol);

    private:
      PlotCurve(const PlotCurve &) = delete;
      PlotCurve &operator=(const PlotCurve &) = delete;

      QColor m_color;
      std::unique_ptr<QwtSymbol> m_markerSymbol;
      QList<QwtPlotMarker *> m_valuePointMarkers;
      Units m_xUnits;
      Units m_yUnits;
  };
}

#endif
