#include "PreparedShape.h"

#include <geos/geom/Coordinate.h>
#include <geos/geom/Envelope.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/Point.h>
#include <geos/geom/prep/PreparedGeometry.h>
#include <geos/geom/prep/PreparedGeometryFactory.h>

namespace Tavi {
  PreparedShape::PreparedShape(const geos::geom::Geometry &figure)
      : m_figure(figure), m_factory(geos::geom::GeometryFactory::getDefaultInstance()),
        m_prepared(geos::geom::prep::PreparedGeometryFactory::prepare(&figure)) {
  }


  PreparedShape::~PreparedShape() = default;


  /**
   * A point lies within the figure exactly when the figure contains it:
   * both ask that the point meet the figure's interior and nothing outside
   * it, and a single point has no boundary of its own.
   */
  bool PreparedShape::within(double x, double y) const {
    std::unique_ptr<geos::geom::Point> point(m_factory->createPoint(geos::geom::Coordinate(x, y)));
    return m_prepared->contains(point.get());
  }


  void PreparedShape::bounds(double &minX, double &minY, double &maxX, double &maxY) const {
    const geos::geom::Envelope *box = m_figure.getEnvelopeInternal();
    if (box->isNull()) {
      minX = minY = maxX = maxY = 0.0;
      return;
    }
    minX = box->getMinX();
    minY = box->getMinY();
    maxX = box->getMaxX();
    maxY = box->getMaxY();
  }
}
