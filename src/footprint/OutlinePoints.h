#ifndef OutlinePoints_h
#define OutlinePoints_h

#include <cstddef>
#include <unordered_map>
#include <vector>

#include <geos/geom/Coordinate.h>

namespace Tavi {
  /**
   * The image positions of a footprint walk, as the walk appends and drops
   * them, with the first pair of equal positions after the first one (the
   * walk's start), found as the plain scan finds it: i upward from 1, and
   * for each i the j above it upward.
   *
   * The walk asks for that pair after every step once it holds more than
   * 250 points, which scanned plainly costs the square of the outline's
   * length per step. The list therefore counts how often each position
   * occurs from index 1 on, and how many positions occur more than once: a
   * walk without such a position (nearly every step) is answered at once,
   * and the plain scan runs only when a pair exists, which ends the walk.
   *
   * Invariants: the counts cover exactly the entries from index 1 on and
   * are changed by every append and drop; positions are equal when their x
   * and y are (so 0 and -0 are one position, and a position with a NaN
   * equals none and is not counted). A list belongs to one walk, on one
   * thread.
   */
  class OutlinePoints {
    public:
      OutlinePoints() = default;

      std::size_t size() const { return m_points.size(); }
      const geos::geom::Coordinate &operator[](std::size_t index) const { return m_points[index]; }
      const geos::geom::Coordinate &back() const { return m_points.back(); }
      const std::vector<geos::geom::Coordinate> &points() const { return m_points; }

      void push_back(const geos::geom::Coordinate &point);
      void pop_back();
      //! Drops the entries from count on; a list is never grown this way.
      void shrink(std::size_t count);

      /**
       * Whether two entries at 1 <= i < j are equal; the first such pair,
       * as FirstRepeat scans for it, in i and j.
       */
      bool firstRepeat(std::size_t &i, std::size_t &j) const;

      //! The plain scan: the first equal pair with 1 <= i < j, i upward, then j.
      static bool FirstRepeat(const std::vector<geos::geom::Coordinate> &points, std::size_t &i,
                              std::size_t &j);

    private:
      struct Key {
        double x;
        double y;
        bool operator==(const Key &other) const { return x == other.x && y == other.y; }
      };
      struct KeyHash {
        std::size_t operator()(const Key &key) const;
      };

      void count(const geos::geom::Coordinate &point, int change);

      std::vector<geos::geom::Coordinate> m_points;
      //! Occurrences of each position from index 1 on.
      std::unordered_map<Key, int, KeyHash> m_occurrences;
      //! Positions that occur more than once from index 1 on.
      std::size_t m_repeated = 0;
  };
}

#endif
