#ifndef ValidityMemo_h
#define ValidityMemo_h

namespace geos {
  namespace geom {
    class Geometry;
  }
}

namespace Tavi {
  /**
   * GEOS's validity of polygons, remembered: an overlap search asks it of
   * the same polygon many times over (the overlay's result, its copy as a
   * multipolygon, each of its rings and the polygon again while it is
   * despiked, and again when it is stored), and each answer costs a full
   * topology test.
   *
   * Validity follows from a polygon's structure and its vertices' x and y
   * alone, so a polygon whose shape (its kind, its polygons, their rings
   * and their vertex counts) and coordinates equal, bit for bit, those of
   * one asked before has the same answer. Each thread keeps the last few
   * answers with the shape and coordinates they were given for, compared
   * whole before an answer is reused; a multipolygon of one polygon counts
   * as that polygon, whose validity it shares. Rings and line strings are
   * remembered too, and a geometry found valid leaves its polygons and
   * rings (when it has a few) remembered as valid, which its validity
   * implies; other geometries, and very large ones, are asked of GEOS
   * every time.
   */
  class ValidityMemo {
    public:
      static bool isValid(const geos::geom::Geometry &geometry);
  };
}

#endif
