#ifndef SnapReach_h
#define SnapReach_h

namespace geos {
  namespace geom {
    class Geometry;
  }
}

namespace Tavi {
  /**
   * Whether snapping a polygon onto another could change it: the guarded
   * overlays snap the first polygon's vertices to the second's within a
   * tolerance before every overlay, which costs the product of their
   * vertex counts (and a validity test of the result), while on most pairs
   * no vertex is near enough to move.
   *
   * GEOS's snapper moves a vertex of the first polygon only to a vertex of
   * the second within the tolerance that it does not already equal, and
   * puts a vertex of the second into a segment of the first that passes
   * within the tolerance unless the vertex is already one of that
   * segment's ends. So it leaves the first polygon as it is when
   *   - every vertex of the second that lies within reach of a segment of
   *     the first is an end of every such segment, and
   *   - every vertex of the second within reach of a vertex of the first
   *     equals it,
   * reach being a bound a little above the tolerance. canMove() answers
   * false only then: the snap can be left out, and the overlay sees the
   * polygon it would have seen. Only vertices and segments inside both
   * polygons' boxes (widened by the reach) are looked at, segments found
   * through a grid over that region and vertices through a sort; any
   * geometry other than (multi)polygons is answered true.
   *
   * A differential test holds, over random pairs that touch, nearly touch,
   * share edges and cross, that the snapper leaves the first polygon's
   * coordinates as they were wherever canMove() is false.
   */
  class SnapReach {
    public:
      //! How far beyond the tolerance a vertex still counts as within it.
      static constexpr double Margin = 2.0;

      static bool canMove(const geos::geom::Geometry &moved, const geos::geom::Geometry &onto,
                          double tolerance);
  };
}

#endif
