#include "VertexSnapper.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateFilter.h>
#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/Envelope.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/LineSegment.h>
#include <geos/geom/util/GeometryTransformer.h>
#include <geos/util/UniqueCoordinateArrayFilter.h>

using geos::geom::Coordinate;
using geos::geom::CoordinateSequence;
using geos::geom::Geometry;
using geos::geom::LineSegment;

namespace Tavi {
  namespace {
    using SnapPoints = Coordinate::ConstVect;

    constexpr double Infinity = std::numeric_limits<double>::infinity();

    //! A box round points; the empty box lies beyond every finite reach.
    struct Box {
      double minX = Infinity;
      double minY = Infinity;
      double maxX = -Infinity;
      double maxY = -Infinity;

      void expand(const Coordinate &point) {
        minX = std::min(minX, point.x);
        minY = std::min(minY, point.y);
        maxX = std::max(maxX, point.x);
        maxY = std::max(maxY, point.y);
      }
      void expand(const Box &box) {
        minX = std::min(minX, box.minX);
        minY = std::min(minY, box.minY);
        maxX = std::max(maxX, box.maxX);
        maxY = std::max(maxY, box.maxY);
      }
      bool holds(const Coordinate &point) const {
        return minX <= point.x && point.x <= maxX && minY <= point.y && point.y <= maxY;
      }
      // Differences, not the sides moved by reach: rounding keeps
      // differences in the order of the sides, so a box holding another
      // is beyond reach only when that one is.
      bool beyond(const Coordinate &point, double reach) const {
        return minX - point.x > reach || point.x - maxX > reach || minY - point.y > reach ||
               point.y - maxY > reach;
      }
    };

    Box boxOf(const Coordinate &from, const Coordinate &to) {
      Box box;
      box.expand(from);
      box.expand(to);
      return box;
    }

    /**
     * Boxes over consecutive runs of a line's slots (its vertices or its
     * segments), in a complete binary tree whose leaves are the runs in
     * line order and whose every node holds its children's boxes.
     */
    class RunTree {
      public:
        static constexpr std::size_t Run = 8;

        explicit RunTree(std::size_t slots) : m_slots(slots) {
          const std::size_t runs = (slots + Run - 1) / Run;
          while (m_leaves < runs) m_leaves *= 2;
          m_boxes.resize(2 * m_leaves);
        }

        //! Widens a slot's run for the tree's first build; close() then fills the nodes above.
        void include(std::size_t slot, const Box &box) {
          m_boxes[m_leaves + slot / Run].expand(box);
        }
        void close() {
          for (std::size_t node = m_leaves - 1; node >= 1; --node) {
            m_boxes[node] = m_boxes[2 * node];
            m_boxes[node].expand(m_boxes[2 * node + 1]);
          }
        }

        //! Widens a slot's run and the nodes above it to hold the point.
        void grow(std::size_t slot, const Coordinate &point) {
          for (std::size_t node = m_leaves + slot / Run; node >= 1; node /= 2) {
            if (m_boxes[node].holds(point)) break;
            m_boxes[node].expand(point);
          }
        }

        /**
         * Hands each run whose box lies within reach of the point, as its
         * first slot and the slot past its last, to visit in line order
         * while visit answers true.
         */
        template <typename Visit>
        void visit(const Coordinate &point, double reach, Visit &&visitRun) const {
          if (m_slots == 0) return;
          std::size_t stack[2 * 64];
          std::size_t top = 0;
          stack[top++] = 1;
          while (top > 0) {
            const std::size_t node = stack[--top];
            if (m_boxes[node].beyond(point, reach)) continue;
            if (node < m_leaves) {
              stack[top++] = 2 * node + 1;
              stack[top++] = 2 * node;
              continue;
            }
            const std::size_t first = (node - m_leaves) * Run;
            if (first < m_slots && !visitRun(first, std::min(m_slots, first + Run))) return;
          }
        }

      private:
        std::size_t m_slots;
        std::size_t m_leaves = 1;
        std::vector<Box> m_boxes;
    };

    /**
     * One line (a ring's or a line string's vertices) snapped as GEOS's
     * line snapper snaps it: first each snap point, in turn, moves the
     * nearest vertex within the tolerance onto itself, then each, in turn,
     * cuts the nearest segment within the tolerance, unless a vertex
     * already equals it. The vertices are a linked list, so that a cut
     * costs no shift; vertex k of the line given is node k, and a node put
     * into a segment keeps the slot of the segment's start, so that the
     * slots of the line given (its vertices, then its segments) hold it
     * whole, in order.
     */
    class LineSnap {
      public:
        LineSnap(const std::vector<Coordinate> &vertices, double tolerance, double reach)
            : m_given(vertices.size()), m_tolerance(tolerance), m_reach(reach),
              m_closed(vertices.size() >= 2 && vertices.front().equals2D(vertices.back())) {
          for (std::size_t k = 0; k < vertices.size(); ++k) {
            m_nodes.push_back(Node{vertices[k], int(k) - 1, int(k) + 1, k});
          }
        }

        void snapVertices(const SnapPoints &points) {
          if (m_nodes.empty()) return;
          // A ring's closing vertex follows its first.
          const std::size_t open = m_closed ? m_given - 1 : m_given;
          RunTree vertices(open);
          for (std::size_t k = 0; k < open; ++k) {
            vertices.include(k, boxOf(m_nodes[k].at, m_nodes[k].at));
          }
          vertices.close();
          for (const Coordinate *point : points) {
            const int found = vertexToSnap(vertices, *point);
            if (found < 0) continue;
            m_nodes[std::size_t(found)].at = *point;
            vertices.grow(std::size_t(found), *point);
            if (found == 0 && m_closed) {
              m_nodes[m_given - 1].at = *point;
            }
          }
        }

        void snapSegments(const SnapPoints &points) {
          if (m_nodes.empty()) return;
          RunTree segments(m_given - 1);
          for (std::size_t k = 0; k + 1 < m_given; ++k) {
            segments.include(k, boxOf(m_nodes[k].at, m_nodes[k + 1].at));
          }
          segments.close();
          m_segments = &segments;
          for (const Coordinate *point : points) {
            snapSegment(*point);
          }
          m_segments = nullptr;
        }

        std::vector<Coordinate> vertices() const {
          std::vector<Coordinate> line;
          line.reserve(m_nodes.size());
          for (std::size_t node = 0; !m_nodes.empty(); node = next(node)) {
            line.push_back(m_nodes[node].at);
            if (node == last()) break;
          }
          return line;
        }

      private:
        struct Node {
          Coordinate at;
          int previous;
          int next;
          std::size_t slot;
        };

        std::size_t last() const {
          return m_given - 1;
        }

        //! The vertex GEOS's loop takes for the point: the first nearest within the tolerance.
        int vertexToSnap(const RunTree &vertices, const Coordinate &point) const {
          double nearest = m_tolerance;
          int match = -1;
          vertices.visit(point, m_reach, [&](std::size_t first, std::size_t end) {
            for (std::size_t k = first; k < end; ++k) {
              const Coordinate &vertex = m_nodes[k].at;
              if (boxOf(vertex, vertex).beyond(point, m_reach)) continue;
              const double distance = vertex.distance(point);
              if (distance >= nearest) continue;
              match = int(k);
              if (distance == 0.0) return false;
              nearest = distance;
            }
            return true;
          });
          return match;
        }

        /**
         * The start of the segment GEOS's loop takes for the point: none
         * once a segment ends on it, else the first at distance 0, else
         * the first nearest within the tolerance. Like GEOS's, the loop
         * passes over a segment whose box lies no nearer, by the square
         * of the distance, than the nearest one found.
         */
        int segmentToSnap(const Coordinate &point) const {
          double nearest = m_tolerance;
          int match = -1;
          m_segments->visit(point, m_reach, [&](std::size_t first, std::size_t end) {
            for (std::size_t slot = first; slot < end; ++slot) {
              // The slot's own vertex, then the vertices put into its segment.
              std::size_t node = slot;
              do {
                const Coordinate &from = m_nodes[node].at;
                const std::size_t next = std::size_t(m_nodes[node].next);
                const Coordinate &to = m_nodes[next].at;
                const std::size_t start = node;
                node = next;
                if (boxOf(from, to).beyond(point, m_reach)) continue;
                if (from.equals2D(point) || to.equals2D(point)) {
                  match = -1;
                  return false;
                }
                if (geos::geom::Envelope::distanceSquaredToCoordinate(point, from, to) >=
                    nearest * nearest) {
                  continue;
                }
                const double distance = LineSegment(from, to).distance(point);
                if (distance >= nearest) continue;
                match = int(start);
                if (distance == 0.0) return false;
                nearest = distance;
              } while (node >= m_given);
            }
            return true;
          });
          return match;
        }

        void snapSegment(const Coordinate &point) {
          const int found = segmentToSnap(point);
          if (found < 0) return;
          const std::size_t start = std::size_t(found);
          std::size_t to = next(start);
          LineSegment segment(m_nodes[start].at, m_nodes[to].at);
          const double along = segment.projectionFactor(point);
          if (along >= 1.0) {
            // The point lies past the segment's end, which a nearer point
            // took: the end moves onto the point, and its old place goes
            // into whichever of the two segments now at it lies nearer.
            const Coordinate old = segment.p1;
            segment.p1 = point;
            move(to, point);
            if (to == last()) {
              if (!m_closed) {
                insertAfter(previous(to), old);
                return;
              }
              move(0, point);
              to = 0;
            }
            to = next(to);
            if (LineSegment(segment.p1, m_nodes[to].at).distance(old) < segment.distance(old)) {
              insertAfter(previous(to), old);
            }
            else {
              insertAfter(start, old);
            }
          }
          else if (along <= 0.0) {
            const Coordinate old = segment.p0;
            segment.p0 = point;
            move(start, point);
            std::size_t before = start;
            if (start == 0) {
              if (!m_closed) {
                insertAfter(start, old);
                return;
              }
              before = last();
              move(before, point);
            }
            before = previous(before);
            if (LineSegment(m_nodes[before].at, segment.p0).distance(old) < segment.distance(old)) {
              insertAfter(before, old);
            }
            else {
              insertAfter(start, old);
            }
          }
          else {
            insertAfter(start, point);
          }
        }

        std::size_t next(std::size_t node) const {
          return std::size_t(m_nodes[node].next);
        }
        std::size_t previous(std::size_t node) const {
          return std::size_t(m_nodes[node].previous);
        }

        //! A vertex moved in the segment pass: the segments on both sides of it grow.
        void move(std::size_t node, const Coordinate &point) {
          m_nodes[node].at = point;
          if (node != last()) m_segments->grow(m_nodes[node].slot, point);
          if (node != 0) m_segments->grow(m_nodes[previous(node)].slot, point);
        }

        void insertAfter(std::size_t node, const Coordinate &point) {
          const std::size_t added = m_nodes.size();
          const std::size_t after = next(node);
          const std::size_t slot = m_nodes[node].slot;
          m_nodes.push_back(Node{point, int(node), int(after), slot});
          m_nodes[node].next = int(added);
          m_nodes[after].previous = int(added);
          m_segments->grow(slot, point);
        }

        std::vector<Node> m_nodes;
        std::size_t m_given;
        double m_tolerance;
        double m_reach;
        bool m_closed;
        RunTree *m_segments = nullptr;
    };

    //! GEOS's transformer, which rebuilds every line of the geometry from its snapped vertices.
    class SnapTransformer : public geos::geom::util::GeometryTransformer {
      public:
        SnapTransformer(const SnapPoints &points, double tolerance, double reach)
            : m_points(points), m_tolerance(tolerance), m_reach(reach) {}

      protected:
        CoordinateSequence::Ptr transformCoordinates(const CoordinateSequence *coordinates,
                                                     const Geometry *) override {
          std::vector<Coordinate> vertices;
          coordinates->toVector(vertices);
          LineSnap line(vertices, m_tolerance, m_reach);
          line.snapVertices(m_points);
          line.snapSegments(m_points);
          return createCoordinateSequence(std::make_unique<std::vector<Coordinate>>(line.vertices()));
        }

      private:
        const SnapPoints &m_points;
        double m_tolerance;
        double m_reach;
    };

    /**
     * Whether every coordinate is finite and within Bound, where the
     * differences and squares of GEOS's measures neither overflow nor give
     * a number that is not one.
     */
    class BoundedCoordinates : public geos::geom::CoordinateFilter {
      public:
        static constexpr double Bound = 1e150;

        void filter_ro(const Coordinate *coordinate) override {
          m_bounded = m_bounded && std::fabs(coordinate->x) <= Bound && std::fabs(coordinate->y) <= Bound;
        }
        bool bounded() const {
          return m_bounded;
        }

      private:
        bool m_bounded = true;
    };
  }

  std::unique_ptr<Geometry> VertexSnapper::snapTo(const Geometry &moved, const Geometry &onto,
                                                  double tolerance) {
    SnapPoints points;
    geos::util::UniqueCoordinateArrayFilter distinct(points);
    onto.apply_ro(&distinct);
    BoundedCoordinates bounded;
    moved.apply_ro(&bounded);
    onto.apply_ro(&bounded);
    // Beyond twice the tolerance a vertex's distance is above it, and a
    // segment's box is farther by its squares than any nearest distance;
    // below Tiny the squares of distances may underflow to 0.
    constexpr double Tiny = 1e-150;
    const double reach = bounded.bounded() && !std::isnan(tolerance)
                             ? std::max(2.0 * std::fabs(tolerance), Tiny)
                             : Infinity;
    SnapTransformer transformer(points, tolerance, reach);
    return transformer.transform(&moved);
  }
}
