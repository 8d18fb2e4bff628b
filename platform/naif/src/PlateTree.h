#ifndef PlateTree_h
#define PlateTree_h

#include <cstdint>
#include <vector>

namespace TaviNaif {

// A bounding-volume tree over the plates of one plate-model segment, built
// once when the segment is first intersected, so that a ray visits the
// boxes along its path instead of every plate: the cost of an intercept
// grows with the logarithm of the plate count.
class PlateTree {
 public:
  struct Hit {
    int plate = 0;  // 1-based; 0 when the ray meets no plate
    double distance = 0.0;  // along the ray, in units of the direction's length
  };

  // vertices holds x, y, z per vertex; plates three 1-based vertex IDs each.
  PlateTree(const std::vector<double> &vertices, const std::vector<int32_t> &plates);

  // The plate nearest the origin along the ray, origin included.
  Hit nearest(const double origin[3], const double direction[3]) const;

 private:
  struct Node {
    double low[3];
    double high[3];
    // A leaf holds plates m_order[first .. first+count-1]; an inner node
    // has its first child next to it and its second at first.
    int32_t first;
    int32_t count;
  };

  int32_t build(int32_t begin, int32_t end, std::vector<double> &centres);
  void bound(Node &node, int32_t begin, int32_t end) const;
  double boxEntry(const Node &node, const double origin[3], const double inverse[3], const bool flat[3],
                  double farthest) const;
  double plateDistance(int32_t plate, const double origin[3], const double direction[3]) const;
  const double *corner(int32_t plate, int which) const;

  const std::vector<double> &m_vertices;
  const std::vector<int32_t> &m_plates;
  std::vector<int32_t> m_order;
  std::vector<Node> m_nodes;
  double m_margin;
};

}

#endif
