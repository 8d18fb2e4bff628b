#include "PreparedShape.h"

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/CoordinateSequenceFilter.h>
#include <geos/geom/Envelope.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/Point.h>
#include <geos/geom/prep/PreparedGeometry.h>
#include <geos/geom/prep/PreparedGeometryFactory.h>

namespace Tavi {
  namespace {
    //! Moves a point, telling it that it changed, so that it forgets its envelope.
    class MoveTo : public geos::geom::CoordinateSequenceFilter {
      public:
        MoveTo(double x, double y) : m_to(x, y) {
        }
        void filter_rw(geos::geom::CoordinateSequence &points, std::size_t i) override {
          points.setAt(m_to, i);
        }
        void filter_ro(const geos::geom::CoordinateSequence &, std::size_t) override {
        }
        bool isDone() const override {
          return false;
        }
        bool isGeometryChanged() const override {
          return true;
        }

      private:
        geos::geom::Coordinate m_to;
    };
  }


  PreparedShape::PreparedShape(const geos::geom::Geometry &figure)
      : m_figure(figure),
        m_prepared(geos::geom::prep::PreparedGeometryFactory::prepare(&figure)),
        m_probe(geos::geom::GeometryFactory::getDefaultInstance()->createPoint(
            geos::geom::Coordinate(0.0, 0.0))) {
  }


  PreparedShape::~PreparedShape() = default;


  /**
   * A point lies within the figure exactly when the figure contains it:
   * both ask that the point meet the figure's interior and nothing outside
   * it, and a single point has no boundary of its own.
   */
  bool PreparedShape::within(double x, double y) const {
    // One point moved from test to test: no allocation per pixel.
    MoveTo move(x, y);
    m_probe->apply_rw(move);
    return m_prepared->contains(m_probe.get());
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
