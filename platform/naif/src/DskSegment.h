#ifndef DskSegment_h
#define DskSegment_h

#include <cstdint>
#include <memory>
#include <vector>

namespace TaviNaif {

class DasFile;
class PlateTree;

// A type 2 (triangular plate) segment of a DSK file, read whole when it is
// first used: its descriptor, vertices and plates, every size checked
// against the segment's components and every plate's vertex IDs against
// the vertex count. The plate tree for ray intercepts is built on the
// first intercept and kept with the segment.
class DskSegment {
 public:
  // The segment's components in the file: base addresses and sizes of its
  // integer and double parts, as its DLA descriptor gives them.
  DskSegment(const DasFile &file, int64_t integerBase, int64_t integerSize, int64_t doubleBase,
             int64_t doubleSize);
  ~DskSegment();

  int vertexCount() const { return m_vertexCount; }
  int plateCount() const { return m_plateCount; }
  const double *vertex(int id) const { return &m_vertices[static_cast<size_t>(id - 1) * 3]; }
  const int32_t *plate(int id) const { return &m_plates[static_cast<size_t>(id - 1) * 3]; }
  // The largest distance of a vertex from the origin.
  double outerRadius() const { return m_outerRadius; }

  // The plate nearest the vertex along the ray (0 when none) and the
  // intercept point.
  int intercept(const double vertex[3], const double direction[3], double point[3]);

 private:
  int m_vertexCount;
  int m_plateCount;
  std::vector<double> m_vertices;
  std::vector<int32_t> m_plates;
  double m_outerRadius;
  std::unique_ptr<PlateTree> m_tree;
};

}

#endif
