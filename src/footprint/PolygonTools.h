#ifndef PolygonTools_h
#define PolygonTools_h

#include <memory>

namespace geos {
  namespace geom {
    class Geometry;
    class GeometryFactory;
    class MultiPolygon;
  }
}

namespace Tavi {
  /**
   * The toolbox of footprint geometry: every geometry it makes comes from one
   * factory of floating precision, and every operation returns a new
   * geometry that the caller owns, never taking over what it is given.
   */
  class PolygonTools {
    public:
      PolygonTools() = delete;

      //! The factory that footprint geometries are made and read with.
      static const geos::geom::GeometryFactory &globalFactory();

      /**
       * The polygons of a geometry (a polygon, a multipolygon or a collection
       * of them) as one multipolygon. Anything without area (empty, points,
       * lines, or an area within twice the machine epsilon) gives an empty one.
       */
      static std::unique_ptr<geos::geom::MultiPolygon> MakeMultiPolygon(
          const geos::geom::Geometry *geometry);
  };
}

#endif
