#ifndef VertexSnapper_h
#define VertexSnapper_h

#include <memory>

namespace geos {
  namespace geom {
    class Geometry;
  }
}

namespace Tavi {
  /**
   * The snap of one geometry onto another that the guarded overlays make
   * before every overlay: GEOS's geometry snapper, which moves the first
   * geometry's vertices onto the second's distinct vertices within a
   * tolerance and puts those vertices into the first's segments that pass
   * within it, gives the result, bit for bit; only the search is another.
   *
   * GEOS's snapper compares every snap vertex with every vertex of each
   * line, then with every segment: the product of the two vertex counts,
   * which for footprints walked every few pixels along curved edges was
   * most of an overlay's cost. Here each line (ring) keeps its vertices,
   * then its segments, in runs of a few consecutive ones, in a tree whose
   * every node holds a box round all it covers. A snap vertex walks the
   * tree in the line's order and looks only into runs whose box lies within
   * reach of it, and within a run only at vertices or segments whose own
   * box does, with GEOS's tests in GEOS's order; what it leaves out is what
   * GEOS's loop passes over:
   *   - reach is twice the tolerance's size (at least 1e-150, where squares
   *     of distances underflow). A vertex beyond it is farther than the
   *     tolerance by GEOS's distance; a segment beyond it has a box whose
   *     squared distance, which GEOS's segment loop compares with the
   *     square of the nearest distance found (never above the tolerance)
   *     before it measures, is no nearer; and neither equals the snap
   *     vertex, which would end GEOS's segment loop;
   *   - boxes are tested by differences (the box's side less the vertex's
   *     coordinate), which rounding keeps in order, so a box that holds
   *     another lies beyond reach only when that one does;
   *   - a vertex moved or a segment cut (the cut's new vertex, a segment's
   *     end moved onto the snap vertex) grows the boxes of its run and of
   *     the tree above it; boxes never shrink, so each holds what it
   *     covers. A segment cut stays in its run, between the same two
   *     vertices of the line given, so the walk meets the pieces in the
   *     line's order;
   *   - a segment too short for its squares may have a distance that is
   *     not a number, after which GEOS's loop takes the next segment
   *     whatever its distance; that one starts where the short one ends,
   *     within reach, so it is looked at too, and its distance, near the
   *     tolerance, is the nearest again;
   *   - with a coordinate that is not finite or beyond 1e150 (where GEOS's
   *     differences and squares overflow) or a tolerance that is not a
   *     number, nothing is left out: every vertex and segment is looked
   *     at, as GEOS's loop does.
   * A segment cut many times is looked at piece by piece by each snap
   * vertex that reaches its run. Every line is rebuilt by GEOS's geometry
   * transformer, as GEOS's snapper rebuilds it (a multipolygon of one
   * polygon comes back as the polygon), so kinds and structure agree too.
   *
   * Nothing is shared between calls: the snap may run on any thread. The
   * result is the caller's; the two geometries are only read.
   *
   * A differential test holds the result to GEOS's snapper over the
   * tests' polygons, random curved, near-touching pairs and the shapes at
   * the edges.
   */
  class VertexSnapper {
    public:
      VertexSnapper() = delete;

      //! The moved geometry snapped onto the other's vertices within the tolerance.
      static std::unique_ptr<geos::geom::Geometry> snapTo(const geos::geom::Geometry &moved,
                                                          const geos::geom::Geometry &onto,
                                                          double tolerance);
  };
}

#endif
