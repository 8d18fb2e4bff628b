#ifndef SpectralStatistics_h
#define SpectralStatistics_h

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QVector>

#include "PlotCurve.h"
#include "Statistics.h"

namespace Tavi {
  class Cube;
  class PvlKeyword;

  /**
   * The per-band statistics of an area of a cube that the spectral plot
   * tool plots: a rectangle between two corners, or the pixels whose centres
   * lie strictly inside a polygon, with one x value per band (its number, or
   * its "Center" wavelength from the label's band bin).
   *
   * A polygon's pixels are found once, with a prepared GEOS geometry, and
   * every band then reads each of them once: the plain way one pixel at a
   * time, the fast way (the one used) one brick per line of the polygon,
   * adding the same values in the same order, so that both give the same
   * statistics bit for bit. A rectangle reads one brick per line and band.
   * Positions outside the cube read as Null and count only in the total.
   */
  class SpectralStatistics {
    public:
      enum Shape { Rectangle, Polygon };
      //! How polygon pixels are read: alone, or by the run of each line.
      enum Reading { ByPixel, ByRow };

      /**
       * The pixels whose centres lie within the polygon of these vertices
       * (cube sample as x, line as y, not rounded), line by line, each line
       * from left to right; none on the outline. Fewer than three vertices
       * enclose nothing.
       */
      static QVector<QPoint> polygonPixels(const QList<QPointF> &vertices);

      /**
       * Appends one statistics per band of the area and one x value per band
       * that has one: in wavelength units a band without a "Center" value
       * gets none, so the two lists pair up only to the last band that has.
       * A rectangle spans its first and third vertex, rounded.
       */
      static void gather(Cube &cube, Shape shape, const QList<QPointF> &vertices,
                         PlotCurve::Units xUnits, QVector<double> &xValues,
                         QVector<Statistics> &statistics);

      //! Adds the band's values of the pixels (in polygonPixels' order) to the statistics.
      static void addPixels(Cube &cube, const QVector<QPoint> &pixels, int band, Reading reading,
                            Statistics &statistics);

      //! The cube's "Center" keyword of its band bin, or null when its label has none.
      static const PvlKeyword *bandCenters(Cube &cube);
      //! Whether the cube's label has one "Center" value for each of its bands.
      static bool hasCenterPerBand(Cube &cube);
  };
}

#endif
