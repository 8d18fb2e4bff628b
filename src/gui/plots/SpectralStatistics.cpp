/*
 * Collects the statistics of each band of a cube over a rectangle or polygon, and finds the band
 * wavelengths in the cube's label. gather() rounds the figure to whole pixels once, then goes
 * through the bands, reading a rectangle line by line or passing the pixels from polygonPixels()
 * to addPixels(). The row order in which polygonPixels() lists its pixels is what lets addPixels()
 * read them in runs.
 */
#include "SpectralStatistics.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateArraySequence.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/Polygon.h>

#include "Brick.h"
#include "Cube.h"
#include "IString.h"
#include "PreparedShape.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  namespace {
    //! The nearest whole number, halves away from zero.
    int rounded(double value) {
      return static_cast<int>(std::round(value));
    }
  }

  QVector<QPoint> SpectralStatistics::polygonPixels(const QList<QPointF> &vertices) {
    QVector<QPoint> pixels;
    // Fewer than three vertices enclose no area, so the list stays empty.
    if (vertices.size() < 3) return pixels;

    const geos::geom::GeometryFactory *factory =
        geos::geom::GeometryFactory::getDefaultInstance();
    auto ring = std::make_unique<geos::geom::CoordinateArraySequence>();
    for (const QPointF &vertex : vertices) {
      ring->add(geos::geom::Coordinate(vertex.x(), vertex.y()));
    }
    // GEOS accepts a linear ring only if its last point equals its first, so the first vertex is
    // added again.
    ring->add(geos::geom::Coordinate(vertices.first().x(), vertices.first().y()));
    std::unique_ptr<geos::geom::Polygon> polygon =
        factory->createPolygon(factory->createLinearRing(std::move(ring)));

    const PreparedShape prepared(*polygon);
    double minX, minY, maxX, maxY;
    prepared.bounds(minX, minY, maxX, maxY);
    // Rounding the bounds loses no pixel, as within() decides on each candidate. Bounds of 0.6 and
    // 3.4 give candidates 1 to 3; a lower bound of 0.4 merely adds 0 as one more to test. The y
    // loop must stay outside to keep the row order.
    for (int y = rounded(minY); y <= rounded(maxY); y++) {
      for (int x = rounded(minX); x <= rounded(maxX); x++) {
        if (prepared.within(x, y)) pixels.append(QPoint(x, y));
      }
    }
    return pixels;
  }

  void SpectralStatistics::gather(Cube &cube, Shape shape, const QList<QPointF> &vertices,
                                  PlotCurve::Units xUnits, QVector<double> &xValues,
                                  QVector<Statistics> &statistics) {
    if (vertices.isEmpty()) return;
    const QPointF first = vertices.value(0);
    // The third vertex is the corner opposite the first; a shorter list falls back to its last
    // vertex.
    const QPointF third = vertices.value(2, vertices.last());
    const int s0 = rounded(first.x());
    const int l0 = rounded(first.y());
    const int s1 = rounded(third.x());
    const int l1 = rounded(third.y());

    const QVector<QPoint> pixels = shape == Polygon ? polygonPixels(vertices) : QVector<QPoint>();
    Brick row(cube, std::abs(s1 - s0) + 1, 1, 1, false);
    const PvlKeyword *centers = bandCenters(cube);

    for (int band = 1; band <= cube.bandCount(); band++) {
      Statistics stats;
      if (shape == Rectangle) {
        for (int line = std::min(l0, l1); line <= std::max(l0, l1); line++) {
          row.SetBasePosition(std::min(s0, s1), line, band);
          cube.read(row);
          stats.AddData(row.DoubleData(), row.size());
        }
      }
      else {
        addPixels(cube, pixels, band, ByRow, stats);
      }

      if (xUnits == PlotCurve::Wavelength) {
        // A band beyond the listed centers adds no x value although its statistics are still
        // appended, so xValues can end up the shorter list.
        if (centers && centers->size() > band - 1) {
          xValues.append(toDouble((*centers)[band - 1]));
        }
      }
      else {
        xValues.append(band);
      }
      statistics.append(stats);
    }
  }

  // ByPixel works for pixels in any order; ByRow relies on them being grouped by line and
  // ascending within it.
  void SpectralStatistics::addPixels(Cube &cube, const QVector<QPoint> &pixels, int band,
                                     Reading reading, Statistics &statistics) {
    if (reading == ByPixel) {
      Brick pixel(cube, 1, 1, 1, false);
      for (const QPoint &p : pixels) {
        pixel.SetBasePosition(p.x(), p.y(), band);
        cube.read(pixel);
        statistics.AddData(pixel[0]);
      }
      return;
    }

    // The pixels come line by line, left to right: each line's run is read
    // once, by a brick as wide as the widest run, and its values are added
    // in the same order as the pixel-by-pixel reads add them.
    int width = 0;
    // Pixels at samples 3, 4 and 6 of one line make a run 4 wide. The gap at 5 is read as well,
    // but only listed pixels are added below.
    for (int first = 0, i = 0; i < pixels.size(); i++) {
      if (pixels[i].y() != pixels[first].y()) first = i;
      width = std::max(width, pixels[i].x() - pixels[first].x() + 1);
    }
    // An empty list leaves the width at 0, and no brick is made for it.
    if (width == 0) return;
    Brick run(cube, width, 1, 1, false);
    for (int i = 0; i < pixels.size();) {
      const int line = pixels[i].y();
      const int start = pixels[i].x();
      run.SetBasePosition(start, line, band);
      cube.read(run);
      // The inner loop advances i for both loops. It always takes at least the pixel that set
      // line, so the outer loop comes to an end.
      for (; i < pixels.size() && pixels[i].y() == line; i++) {
        statistics.AddData(run[pixels[i].x() - start]);
      }
    }
  }

  // The result points into the cube's own label: callers must not delete it, nor keep it longer
  // than the label. Null means that some level of the label lacks the entry.
  const PvlKeyword *SpectralStatistics::bandCenters(Cube &cube) {
    Pvl *label = cube.label();
    if (!label || !label->hasObject("TaviCube")) return nullptr;
    const PvlObject &core = label->findObject("TaviCube");
    if (!core.hasGroup("BandBin")) return nullptr;
    const PvlGroup &bandBin = core.findGroup("BandBin");
    if (!bandBin.hasKeyword("Center")) return nullptr;
    return &bandBin.findKeyword("Center");
  }

  bool SpectralStatistics::hasCenterPerBand(Cube &cube) {
    const PvlKeyword *centers = bandCenters(cube);
    // Asks for an exact match, while gather() also copes with a shorter list by leaving out the x
    // values it lacks.
    return centers && centers->size() == cube.bandCount();
  }
}
