#ifndef DensifiedRing_h
#define DensifiedRing_h

#include <cmath>
#include <vector>

#include <geos/geom/Coordinate.h>

namespace Tavi {
  namespace Bench {
    /**
     * The closed ring through four corners, in their order, whose edges
     * are densified to `total` vertices in all (the first edges take one
     * more where `total` does not divide by four), as image footprints are.
     */
    inline std::vector<geos::geom::Coordinate> densifiedRing(
        const geos::geom::Coordinate (&corners)[4], int total) {
      std::vector<geos::geom::Coordinate> ring;
      for (int edge = 0; edge < 4; ++edge) {
        const geos::geom::Coordinate &from = corners[edge];
        const geos::geom::Coordinate &to = corners[(edge + 1) % 4];
        const int steps = total / 4 + (edge < total % 4 ? 1 : 0);
        for (int k = 0; k < steps; ++k) {
          const double t = double(k) / steps;
          ring.emplace_back(from.x + t * (to.x - from.x), from.y + t * (to.y - from.y));
        }
      }
      ring.push_back(ring.front());
      return ring;
    }

    /**
     * The same ring with each edge bowed into an arc: its vertices move off
     * the straight edge, to the left of its direction, by bows[edge] times
     * the edge's length at its middle (sin-shaped along it), as the ground
     * outline of a camera's straight image edge bends. Every vertex stays,
     * where a straight edge's middle vertices are collinear and despiking
     * takes them out.
     */
    inline std::vector<geos::geom::Coordinate> bowedRing(
        const geos::geom::Coordinate (&corners)[4], int total, const double (&bows)[4]) {
      std::vector<geos::geom::Coordinate> ring;
      for (int edge = 0; edge < 4; ++edge) {
        const geos::geom::Coordinate &from = corners[edge];
        const geos::geom::Coordinate &to = corners[(edge + 1) % 4];
        const double dx = to.x - from.x;
        const double dy = to.y - from.y;
        const int steps = total / 4 + (edge < total % 4 ? 1 : 0);
        for (int k = 0; k < steps; ++k) {
          const double t = double(k) / steps;
          const double off = bows[edge] * std::sin(M_PI * t);
          ring.emplace_back(from.x + t * dx - off * dy, from.y + t * dy + off * dx);
        }
      }
      ring.push_back(ring.front());
      return ring;
    }
  }
}

#endif
