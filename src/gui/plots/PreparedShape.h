#ifndef PreparedShape_h
#define PreparedShape_h

#include <memory>

namespace geos {
  namespace geom {
    class Geometry;
    class GeometryFactory;
    namespace prep {
      class PreparedGeometry;
    }
  }
}

namespace Tavi {
  /**
   * A figure prepared once for many point tests, as the plot tools test
   * every pixel of a figure's bounding box. within(x, y) answers exactly what
   * a GEOS point at (x, y) answers to within(figure): true only strictly
   * inside, so a point on the outline is not taken.
   *
   * Ownership: the figure is not owned and must outlive the shape; the
   * prepared index is the shape's own. Not thread-safe (GEOS builds the
   * prepared index lazily on the first test).
   */
  class PreparedShape {
    public:
      explicit PreparedShape(const geos::geom::Geometry &figure);
      ~PreparedShape();

      bool within(double x, double y) const;
      //! The figure's bounding box; all four are 0 for an empty figure.
      void bounds(double &minX, double &minY, double &maxX, double &maxY) const;

    private:
      PreparedShape(const PreparedShape &) = delete;
      PreparedShape &operator=(const PreparedShape &) = delete;

      const geos::geom::Geometry &m_figure;
      const geos::geom::GeometryFactory *m_factory;
      std::unique_ptr<geos::geom::prep::PreparedGeometry> m_prepared;
  };
}

#endif
