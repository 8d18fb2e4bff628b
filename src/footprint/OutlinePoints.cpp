/*
 * Appends and drops pass through one tally of positions, so a repeat is known without a scan. The
 * quadratic scan runs just when the tally says a pair exists, to find which one it is.
 */
#include "OutlinePoints.h"

#include <cmath>
#include <functional>

using geos::geom::Coordinate;

namespace Tavi {
  std::size_t OutlinePoints::KeyHash::operator()(const Key &key) const {
    // Adding 0 turns -0 into 0, which compares equal to it.
    const std::size_t x = std::hash<double>()(key.x + 0.0);
    const std::size_t y = std::hash<double>()(key.y + 0.0);
    return x ^ (y + 0x9e3779b97f4a7c15ull + (x << 6) + (x >> 2));
  }

  void OutlinePoints::count(const Coordinate &point, int change) {
    if (std::isnan(point.x) || std::isnan(point.y)) {
      return;
    }
    int &occurrences = m_occurrences[Key{point.x, point.y}];
    // The total moves just at the steps from 1 to 2 and from 2 to 1: a position held three times
    // adds 1 to it, and dropping one of the three changes nothing.
    if (change > 0 && ++occurrences == 2) {
      ++m_repeated;
    }
    else if (change < 0 && --occurrences == 1) {
      --m_repeated;
    }
  }

  void OutlinePoints::push_back(const Coordinate &point) {
    if (!m_points.empty()) {
      count(point, +1);
    }
    m_points.push_back(point);
  }

  void OutlinePoints::pop_back() {
    if (m_points.size() > 1) {
      // Uncounted while still in the list, with index 0 exempt as in push_back; an append and its
      // drop must cancel out.
      count(m_points.back(), -1);
    }
    m_points.pop_back();
  }

  void OutlinePoints::shrink(std::size_t count) {
    while (m_points.size() > count) {
      pop_back();
    }
  }

  bool OutlinePoints::firstRepeat(std::size_t &i, std::size_t &j) const {
    return m_repeated != 0 && FirstRepeat(m_points, i, j);
  }

  bool OutlinePoints::FirstRepeat(const std::vector<Coordinate> &points, std::size_t &i,
                                  std::size_t &j) {
    for (std::size_t a = 1; a < points.size(); ++a) {
      for (std::size_t b = a + 1; b < points.size(); ++b) {
        if (points[a].x == points[b].x && points[a].y == points[b].y) {
          i = a;
          j = b;
          return true;
        }
      }
    }
    return false;
  }
}
