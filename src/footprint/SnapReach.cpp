/*
 * Tells whether snapping one geometry onto another could change the first, by looking for vertices
 * of the second close to the first. It gathers the rings of both, narrows them to the region where
 * their widened boxes overlap, then compares vertices with vertices and finally vertices with
 * segments through a grid. The cheap tests come first and each may settle the answer. Doubtful
 * cases answer true, so false is the answer that carries information: nothing lies within reach
 * except points that already coincide.
 */
#include "SnapReach.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include <geos/algorithm/Distance.h>
#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/Envelope.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/Polygon.h>

using geos::geom::Coordinate;
using geos::geom::CoordinateSequence;
using geos::geom::Envelope;
using geos::geom::Geometry;

namespace Tavi {
  namespace {
    //! The rings of a polygon or multipolygon; false for any other geometry.
    bool ringsOf(const Geometry &geometry, std::vector<const CoordinateSequence *> &rings) {
      // This check makes the cast below valid, since a polygon's only member is itself. The
      // sequences collected still belong to the geometry, which must outlive the list.
      const geos::geom::GeometryTypeId type = geometry.getGeometryTypeId();
      if (type != geos::geom::GEOS_POLYGON && type != geos::geom::GEOS_MULTIPOLYGON) {
        return false;
      }
      for (std::size_t g = 0; g < geometry.getNumGeometries(); ++g) {
        const auto &polygon = static_cast<const geos::geom::Polygon &>(*geometry.getGeometryN(g));
        if (polygon.isEmpty()) continue;
        rings.push_back(polygon.getExteriorRing()->getCoordinatesRO());
        for (std::size_t h = 0; h < polygon.getNumInteriorRing(); ++h) {
          rings.push_back(polygon.getInteriorRingN(h)->getCoordinatesRO());
        }
      }
      return true;
    }

    struct Segment {
      Coordinate from, to;
    };

    /**
     * The segments of the moved polygon near the region, in the cells of a
     * grid over it that their boxes (widened by the reach) meet.
     */
    class SegmentGrid {
      public:
        SegmentGrid(const Envelope &region, std::vector<Segment> segments, double reach)
            : m_region(region), m_segments(std::move(segments)), m_reach(reach) {
          const double side = std::max(region.getWidth(), region.getHeight());
          const double count = std::max<double>(1.0, std::sqrt(double(m_segments.size())));
          // A region shrunk to a point has no side to divide, so the cell size falls back to 1. It
          // must be set before the counts, and the counts before any segment is filed, as each
          // uses the one before.
          m_cell = side > 0.0 ? side / count : 1.0;
          m_columns = cellsAlong(region.getWidth());
          m_rows = cellsAlong(region.getHeight());
          m_cells.resize(std::size_t(m_columns) * std::size_t(m_rows));
          for (std::size_t s = 0; s < m_segments.size(); ++s) {
            const Segment &segment = m_segments[s];
            const int firstColumn = column(std::min(segment.from.x, segment.to.x) - reach);
            const int lastColumn = column(std::max(segment.from.x, segment.to.x) + reach);
            const int firstRow = row(std::min(segment.from.y, segment.to.y) - reach);
            const int lastRow = row(std::max(segment.from.y, segment.to.y) + reach);
            for (int r = firstRow; r <= lastRow; ++r) {
              for (int c = firstColumn; c <= lastColumn; ++c) {
                m_cells[std::size_t(r) * std::size_t(m_columns) + std::size_t(c)].push_back(s);
              }
            }
          }
        }

        //! Whether a vertex near a segment is not one of its ends (and so could be put into it).
        bool insertsInto(const Coordinate &vertex) const {
          // One cell is enough: a segment within reach has the vertex inside its widened box, and
          // was filed in every cell that box meets.
          const std::vector<std::size_t> &cell =
              m_cells[std::size_t(row(vertex.y)) * std::size_t(m_columns) + std::size_t(column(vertex.x))];
          for (std::size_t s : cell) {
            const Segment &segment = m_segments[s];
            // Sharing an end excuses this segment only; the others in the cell are still measured.
            if (vertex.equals2D(segment.from) || vertex.equals2D(segment.to)) continue;
            // Written as a negated comparison so that a NaN distance counts as near.
            if (!(geos::algorithm::Distance::pointToSegment(vertex, segment.from, segment.to) >
                  m_reach)) {
              return true;
            }
          }
          return false;
        }

      private:
        int cellsAlong(double extent) const {
          // With 100 segments over a region 10 by 4, a cell is 1 wide, giving 11 columns and 5
          // rows. The extra cell takes a point exactly on the far edge, whose position 10 is the
          // eleventh index.
          return std::max(1, std::min(4096, int(std::ceil(extent / m_cell)) + 1));
        }
        // Clamped before the conversion: a segment may reach many thousand
        // million cells past the region, beyond what an int counts.
        int column(double x) const {
          return cellAt((x - m_region.getMinX()) / m_cell, m_columns);
        }
        int row(double y) const {
          return cellAt((y - m_region.getMinY()) / m_cell, m_rows);
        }
        static int cellAt(double position, int cells) {
          // Filing and lookup clamp alike, so positions past either end share the border cell and
          // still meet there.
          return int(std::max(0.0, std::min(double(cells - 1), std::floor(position))));
        }

        Envelope m_region;
        std::vector<Segment> m_segments;
        double m_reach;
        double m_cell = 1.0;
        int m_columns = 1;
        int m_rows = 1;
        // Row by row, indexes into m_segments; a segment may appear in several cells.
        std::vector<std::vector<std::size_t>> m_cells;
    };
  }

  bool SnapReach::canMove(const Geometry &moved, const Geometry &onto, double tolerance) {
    std::vector<const CoordinateSequence *> movedRings, ontoRings;
    if (!ringsOf(moved, movedRings) || !ringsOf(onto, ontoRings)) {
      return true;
    }
    if (movedRings.empty() || ontoRings.empty()) {
      return false;
    }
    const double reach = Margin * tolerance;
    Envelope region(*moved.getEnvelopeInternal());
    region.expandBy(reach);
    Envelope ontoBox(*onto.getEnvelopeInternal());
    ontoBox.expandBy(reach);
    if (!region.intersects(ontoBox)) {
      return false;
    }
    // If x runs 0 to 10 in the first and 8 to 20 in the second with a reach of 0.5, the region is
    // 7.5 to 10.5 and the wider box 7 to 11. Segments need the wider one, because a vertex at the
    // region's border can be within reach of a segment just outside it.
    Envelope common;
    region.intersection(ontoBox, common);
    region = common;
    Envelope near(region);
    near.expandBy(reach);

    std::vector<Segment> segments;
    std::vector<Coordinate> movedVertices;
    for (const CoordinateSequence *ring : movedRings) {
      for (std::size_t i = 0; i < ring->size(); ++i) {
        const Coordinate &vertex = ring->getAt(i);
        if (region.contains(vertex)) movedVertices.push_back(vertex);
        // Rings repeat their first vertex at the end, so the last vertex starts no segment.
        if (i + 1 < ring->size()) {
          const Coordinate &next = ring->getAt(i + 1);
          if (near.intersects(vertex, next)) segments.push_back(Segment{vertex, next});
        }
      }
    }
    std::vector<Coordinate> ontoVertices;
    for (const CoordinateSequence *ring : ontoRings) {
      for (std::size_t i = 0; i < ring->size(); ++i) {
        if (region.contains(ring->getAt(i))) ontoVertices.push_back(ring->getAt(i));
      }
    }
    // Only vertices of the second count as targets; its edges crossing the region do not.
    if (ontoVertices.empty()) {
      return false;
    }

    // A vertex of the second near one of the first that it does not equal.
    std::sort(movedVertices.begin(), movedVertices.end(),
              [](const Coordinate &a, const Coordinate &b) { return a.x < b.x; });
    for (const Coordinate &vertex : ontoVertices) {
      // Sorting by x limits the search to a window: for x 5 and reach 0.5, from 4.5 through 5.5.
      auto first = std::lower_bound(movedVertices.begin(), movedVertices.end(), vertex.x - reach,
                                    [](const Coordinate &a, double x) { return a.x < x; });
      for (auto other = first; other != movedVertices.end() && !(other->x > vertex.x + reach); ++other) {
        if (!vertex.equals2D(*other) && !(vertex.distance(*other) > reach)) {
          return true;
        }
      }
    }

    // The segments are handed over here, so the vector must not be read afterwards.
    const SegmentGrid grid(region, std::move(segments), reach);
    for (const Coordinate &vertex : ontoVertices) {
      if (grid.insertsInto(vertex)) {
        return true;
      }
    }
    return false;
  }
}
