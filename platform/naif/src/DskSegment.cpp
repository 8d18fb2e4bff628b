/*
 * Loads one plate-model segment from a DAS file into memory and answers ray intercepts on it. The
 * constructor checks sizes, addresses, data type, counts and vertex IDs in that order, each check
 * making the next read or index valid. The arrays it fills stay unchanged afterwards, which lets
 * intercept build its search tree from them once, on the first call, and reuse it.
 */
#include "DskSegment.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "DasFile.h"
#include "PlateTree.h"
#include "ToolkitError.h"

namespace TaviNaif {

namespace {

// Words ahead of the plates in the integer component and ahead of the
// vertices in the double component.
const int64_t IntegerHeader = 10;
// The first 24 of these words are the descriptor. The constructor passes over the rest.
const int64_t DoubleHeader = 34;
// Zero-based position in the descriptor, the same word that dskgd_c hands out as dtype.
const int DescriptorDataType = 3;
const int PlateModelType = 2;

}

// Bases are the addresses just before each component, so its first word is at base + 1. An object
// exists only if every check passes.
DskSegment::DskSegment(const DasFile &file, int64_t integerBase, int64_t integerSize, int64_t doubleBase,
                       int64_t doubleSize)
    : m_vertexCount(0), m_plateCount(0), m_outerRadius(0.0) {
  if (integerSize < IntegerHeader || doubleSize < DoubleHeader) {
    file.refuse("SPICE(BADSEGMENT)", "a segment's components of " + std::to_string(integerSize) + " integers and " +
                                         std::to_string(doubleSize) + " doubles are too small for a plate model");
  }
  // Base plus size is the component's last address: base 100 and size 50 end at word 150, which is
  // accepted when the file's last address is 150 and refused when it is 149.
  if (integerBase < 0 || doubleBase < 0 || integerBase + integerSize > file.lastAddress(DasFile::Type::Integer) ||
      doubleBase + doubleSize > file.lastAddress(DasFile::Type::Double)) {
    file.refuse("SPICE(BADDASFILE)", "a segment's components of " + std::to_string(integerSize) +
                                         " integers from the address " + std::to_string(integerBase + 1) + " and " +
                                         std::to_string(doubleSize) + " doubles from the address " +
                                         std::to_string(doubleBase + 1) + " lie outside its words");
  }
  double descriptor[24];
  file.readDoubles(doubleBase + 1, 24, descriptor);
  if (descriptor[DescriptorDataType] != PlateModelType) {
    throw ToolkitError("SPICE(WRONGDATATYPE)", "The segment of the DSK file [" + file.path() + "] has the data type " +
                                                   std::to_string(descriptor[DescriptorDataType]) +
                                                   "; only type 2 (plate models) is read.");
  }
  int32_t header[IntegerHeader];
  file.readIntegers(integerBase + 1, IntegerHeader, header);
  // Kept in 64 bits so that tripling a damaged count cannot overflow: 1000000000 plates would need
  // 3000000000 integers, more than 32 bits hold.
  const int64_t vertices = header[0], plates = header[1];
  // For example, 8 vertices and 12 plates need 34 + 24 = 58 doubles and 10 + 36 = 46 integers.
  if (vertices < 3 || plates < 1 || IntegerHeader + 3 * plates > integerSize ||
      DoubleHeader + 3 * vertices > doubleSize) {
    file.refuse("SPICE(BADSEGMENT)", "a plate-model segment's counts of " + std::to_string(vertices) +
                                         " vertices and " + std::to_string(plates) + " plates do not fit its " +
                                         std::to_string(integerSize) + " integers and " +
                                         std::to_string(doubleSize) + " doubles");
  }
  m_vertexCount = static_cast<int>(vertices);
  m_plateCount = static_cast<int>(plates);
  m_plates.resize(static_cast<size_t>(3 * plates));
  file.readIntegers(integerBase + IntegerHeader + 1, 3 * plates, m_plates.data());
  m_vertices.resize(static_cast<size_t>(3 * vertices));
  file.readDoubles(doubleBase + DoubleHeader + 1, 3 * vertices, m_vertices.data());
  // Vertex IDs index the vertex array when the plates are used, so a bad one must be caught here.
  // In the message, index 7 belongs to plate 7 / 3 + 1 = 3.
  for (size_t i = 0; i < m_plates.size(); ++i) {
    if (m_plates[i] < 1 || m_plates[i] > m_vertexCount) {
      file.refuse("SPICE(BADSEGMENT)", "plate " + std::to_string(i / 3 + 1) + " names the vertex " +
                                           std::to_string(m_plates[i]) + " of " + std::to_string(m_vertexCount));
    }
  }
  for (size_t i = 0; i < m_vertices.size(); i += 3) {
    m_outerRadius = std::max(m_outerRadius, std::sqrt(m_vertices[i] * m_vertices[i] +
                                                      m_vertices[i + 1] * m_vertices[i + 1] +
                                                      m_vertices[i + 2] * m_vertices[i + 2]));
  }
}

// Defined here because the header only declares PlateTree, and the unique_ptr needs the complete
// type to delete it.
DskSegment::~DskSegment() = default;

int DskSegment::intercept(const double vertex[3], const double direction[3], double point[3]) {
  if (!m_tree) {
    m_tree.reset(new PlateTree(m_vertices, m_plates));
  }
  PlateTree::Hit hit = m_tree->nearest(vertex, direction);
  if (hit.plate != 0) {
    for (int axis = 0; axis < 3; ++axis) {
      // The distance is a multiple of the direction, which need not have unit length: from (0, 0,
      // 10) along (0, 0, -2), a distance of 4 gives (0, 0, 2).
      point[axis] = vertex[axis] + hit.distance * direction[axis];
    }
  }
  return hit.plate;
}

}
