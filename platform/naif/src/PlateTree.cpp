/*
 * Finds the plate a ray meets first with a binary tree of axis-aligned boxes. The constructor
 * computes the plate centres, and build then permutes the plate numbers in m_order so that each
 * node covers one contiguous range of them. nearest walks the nodes with its own stack, skips
 * boxes by boxEntry and tests the plates of a leaf with plateDistance. The vertex and plate tables
 * are held by reference, so they must outlive the tree and stay unchanged.
 */
#include "PlateTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace TaviNaif {

namespace {

// A range of at most this many plates becomes a leaf; five plates are split into two and three.
const int32_t LeafPlates = 4;
// Plates are enlarged by this share of their size, so that a ray through the
// edge two plates share meets one of them despite rounding.
const double PlateExpansion = 1e-10;

}

PlateTree::PlateTree(const std::vector<double> &vertices, const std::vector<int32_t> &plates)
    : m_vertices(vertices), m_plates(plates), m_margin(0.0) {
  // Plates count from 0 inside the tree. With no whole triple the node list stays empty, which
  // nearest checks.
  const int32_t count = static_cast<int32_t>(plates.size() / 3);
  m_order.resize(static_cast<size_t>(count));
  std::vector<double> centres(static_cast<size_t>(count) * 3);
  double extent = 0.0;
  for (int32_t p = 0; p < count; ++p) {
    m_order[static_cast<size_t>(p)] = p;
    for (int axis = 0; axis < 3; ++axis) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) {
        sum += corner(p, k)[axis];
        extent = std::max(extent, std::fabs(corner(p, k)[axis]));
      }
      centres[static_cast<size_t>(p) * 3 + axis] = sum / 3.0;
    }
  }
  // The margin gives thickness to the box of a plate that lies in a coordinate plane, so rounding
  // does not lose it. It scales with the largest coordinate: an extent of 500 gives 5e-7.
  m_margin = 1e-9 * std::max(extent, 1.0);
  // Only an estimate: 100 plates reserve 52 nodes but make 63, so the nodes may move while build
  // runs.
  m_nodes.reserve(static_cast<size_t>(2 * count / LeafPlates + 2));
  if (count > 0) {
    build(0, count, centres);
  }
}

// Vertex IDs count from 1, so ID 3 starts at element 6 of m_vertices.
const double *PlateTree::corner(int32_t plate, int which) const {
  return &m_vertices[static_cast<size_t>(m_plates[static_cast<size_t>(plate) * 3 + which] - 1) * 3];
}

void PlateTree::bound(Node &node, int32_t begin, int32_t end) const {
  for (int axis = 0; axis < 3; ++axis) {
    // The box starts inside out, so the first vertex sets both of its sides.
    node.low[axis] = std::numeric_limits<double>::max();
    node.high[axis] = -std::numeric_limits<double>::max();
  }
  for (int32_t i = begin; i < end; ++i) {
    for (int k = 0; k < 3; ++k) {
      const double *v = corner(m_order[static_cast<size_t>(i)], k);
      for (int axis = 0; axis < 3; ++axis) {
        node.low[axis] = std::min(node.low[axis], v[axis] - m_margin);
        node.high[axis] = std::max(node.high[axis], v[axis] + m_margin);
      }
    }
  }
}

// Splits at the median of the plate centres along the box's longest side.
int32_t PlateTree::build(int32_t begin, int32_t end, std::vector<double> &centres) {
  // The node takes its place before its children do, which puts the first child at index + 1.
  const int32_t index = static_cast<int32_t>(m_nodes.size());
  m_nodes.push_back(Node());
  bound(m_nodes.back(), begin, end);
  if (end - begin <= LeafPlates) {
    m_nodes[static_cast<size_t>(index)].first = begin;
    m_nodes[static_cast<size_t>(index)].count = end - begin;
    return index;
  }
  const Node &node = m_nodes[static_cast<size_t>(index)];
  int axis = 0;
  for (int a = 1; a < 3; ++a) {
    if (node.high[a] - node.low[a] > node.high[axis] - node.low[axis]) {
      axis = a;
    }
  }
  // Halving by count, not by position, leaves neither side empty even when all centres coincide,
  // so the recursion ends.
  const int32_t middle = begin + (end - begin) / 2;
  // Only this node's own range is permuted, so the ranges of leaves already built stay valid.
  std::nth_element(m_order.begin() + begin, m_order.begin() + middle, m_order.begin() + end,
                   [&](int32_t a, int32_t b) {
                     return centres[static_cast<size_t>(a) * 3 + axis] < centres[static_cast<size_t>(b) * 3 + axis];
                   });
  build(begin, middle, centres);
  const int32_t second = build(middle, end, centres);
  // Indexed afresh, because the recursive calls may have moved the nodes and left the reference
  // above dangling. A count of 0 marks an inner node.
  m_nodes[static_cast<size_t>(index)].first = second;
  m_nodes[static_cast<size_t>(index)].count = 0;
  return index;
}

// The ray parameter where the ray enters the box, or a negative value when
// it misses the box or enters it beyond the farthest distance of interest.
double PlateTree::boxEntry(const Node &node, const double origin[3], const double inverse[3], const bool flat[3],
                           double farthest) const {
  // Starting at 0 gives an origin inside the box an entry of 0 and rejects boxes behind the
  // origin.
  double enter = 0.0, leave = farthest;
  for (int axis = 0; axis < 3; ++axis) {
    if (flat[axis]) {
      // A ray parallel to these two sides never crosses them, so the origin itself must lie
      // between them.
      if (origin[axis] < node.low[axis] || origin[axis] > node.high[axis]) {
        return -1.0;
      }
      continue;
    }
    // With sides at 2 and 4, origin 10 and direction -2, the crossings are 4 and 3; the swap puts
    // the entry, 3, first.
    double t0 = (node.low[axis] - origin[axis]) * inverse[axis];
    double t1 = (node.high[axis] - origin[axis]) * inverse[axis];
    if (t0 > t1) {
      std::swap(t0, t1);
    }
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) {
      return -1.0;
    }
  }
  return enter;
}

// The ray parameter where the ray meets the slightly enlarged plate, or a
// negative value when it does not.
double PlateTree::plateDistance(int32_t plate, const double origin[3], const double direction[3]) const {
  // Solves origin + t direction = v0 + u e1 + v e2 with cross products (the Moller-Trumbore
  // method); u and v are the weights of v1 and v2.
  const double *v0 = corner(plate, 0), *v1 = corner(plate, 1), *v2 = corner(plate, 2);
  double e1[3], e2[3], p[3], s[3], q[3];
  for (int a = 0; a < 3; ++a) {
    e1[a] = v1[a] - v0[a];
    e2[a] = v2[a] - v0[a];
    s[a] = origin[a] - v0[a];
  }
  p[0] = direction[1] * e2[2] - direction[2] * e2[1];
  p[1] = direction[2] * e2[0] - direction[0] * e2[2];
  p[2] = direction[0] * e2[1] - direction[1] * e2[0];
  const double determinant = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
  // Zero when the ray runs parallel to the plate or the plate has no area. Either sign is
  // accepted, so a plate is met from both sides.
  if (determinant == 0.0) {
    return -1.0;
  }
  const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / determinant;
  if (u < -PlateExpansion || u > 1.0 + PlateExpansion) {
    return -1.0;
  }
  q[0] = s[1] * e1[2] - s[2] * e1[1];
  q[1] = s[2] * e1[0] - s[0] * e1[2];
  q[2] = s[0] * e1[1] - s[1] * e1[0];
  const double v = (direction[0] * q[0] + direction[1] * q[1] + direction[2] * q[2]) / determinant;
  if (v < -PlateExpansion || u + v > 1.0 + PlateExpansion) {
    return -1.0;
  }
  // This is negative for a plate behind the origin, which nearest rejects like a miss.
  return (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / determinant;
}

PlateTree::Hit PlateTree::nearest(const double origin[3], const double direction[3]) const {
  Hit hit;
  if (m_nodes.empty()) {
    return hit;
  }
  double inverse[3];
  bool flat[3];
  for (int axis = 0; axis < 3; ++axis) {
    // The inverse of a zero component is a filler that boxEntry does not read.
    flat[axis] = direction[axis] == 0.0;
    inverse[axis] = flat[axis] ? 0.0 : 1.0 / direction[axis];
  }
  double best = std::numeric_limits<double>::max();
  // Nearer child first, so that the first hits found prune the boxes behind them.
  // Boxes wait with their entry distance, which a nearer hit found since makes useless.
  struct Pending {
    int32_t node;
    double entry;
  };
  // Halving keeps the tree less than 32 levels deep for any int32_t count, and each level leaves
  // at most one box waiting, so the stack cannot overflow.
  Pending stack[128];
  int depth = 0;
  const double rootEntry = boxEntry(m_nodes[0], origin, inverse, flat, best);
  if (rootEntry >= 0.0) {
    stack[depth++] = Pending{0, rootEntry};
  }
  while (depth > 0) {
    const Pending pending = stack[--depth];
    if (pending.entry > best) {
      continue;
    }
    const int32_t index = pending.node;
    const Node &node = m_nodes[static_cast<size_t>(index)];
    if (node.count > 0) {
      for (int32_t i = node.first; i < node.first + node.count; ++i) {
        const int32_t plate = m_order[static_cast<size_t>(i)];
        const double t = plateDistance(plate, origin, direction);
        // The strict comparison keeps the plate tested first when two are equally far, as on a
        // shared edge.
        if (t >= 0.0 && t < best) {
          best = t;
          hit.plate = plate + 1;
          hit.distance = t;
        }
      }
      continue;
    }
    const int32_t first = index + 1, second = node.first;
    const double firstEntry = boxEntry(m_nodes[static_cast<size_t>(first)], origin, inverse, flat, best);
    const double secondEntry = boxEntry(m_nodes[static_cast<size_t>(second)], origin, inverse, flat, best);
    // A negative entry is a miss and must not count as the smaller distance. When both children
    // miss, neither is pushed below.
    const bool firstNearer = firstEntry >= 0.0 && (secondEntry < 0.0 || firstEntry <= secondEntry);
    const int32_t nearer = firstNearer ? first : second, farther = firstNearer ? second : first;
    const double fartherEntry = firstNearer ? secondEntry : firstEntry;
    const double nearerEntry = firstNearer ? firstEntry : secondEntry;
    // The farther child goes on first, so that the nearer one is taken off next.
    if (fartherEntry >= 0.0) {
      stack[depth++] = Pending{farther, fartherEntry};
    }
    if (nearerEntry >= 0.0) {
      stack[depth++] = Pending{nearer, nearerEntry};
    }
  }
  return hit;
}

}
