/*
 * Answers a pointing request from the nearest time tag without interpolating. All tags are loaded
 * at construction, while the record itself is read from the file on each successful request.
 */
#include "DiscretePointingSegment.h"

#include <cmath>

#include "DafFile.h"
#include "SegmentData.h"

namespace TaviNaif {

DiscretePointingSegment::DiscretePointingSegment(DafFile &file, bool angularVelocity, int begin, int end,
                                                 const std::string &name)
    : m_file(file), m_begin(begin), m_recordSize(angularVelocity ? 7 : 4) {
  int size = end - begin + 1;
  int count = SegmentData::count(SegmentData::words(file, end, 1)[0]);
  // The directory has one word per hundred tags after the first hundred: with 4-word records, 100
  // tags need 501 words and 101 need 507.
  if (count < 1 || static_cast<long long>(count) * (m_recordSize + 1) + (count - 1) / 100 + 1 != size) {
    SegmentData::refuse(file, name, "its record count " + std::to_string(count) + " does not match its " + std::to_string(size) +
                           " words");
  }
  m_tags = SegmentData::words(file, begin + count * m_recordSize, count);
}

bool DiscretePointingSegment::pointing(double ticks, double tolerance, Pointing &result) {
  size_t index = nearest(m_tags, ticks);
  // A tag exactly at the tolerance is accepted; on false, result is left unchanged.
  if (std::fabs(m_tags[index] - ticks) > tolerance) {
    return false;
  }
  // The zeros remain as the angular velocity when records hold only the 4 quaternion words.
  double record[7] = {0, 0, 0, 0, 0, 0, 0};
  int first = m_begin + static_cast<int>(index) * m_recordSize;
  m_file.read(first, first + m_recordSize - 1, record);
  result.cmatrix = Matrix3::ofQuaternion(record);
  for (int i = 0; i < 3; ++i) {
    result.angularVelocity[i] = record[4 + i];
  }
  result.clock = m_tags[index];
  return true;
}

}
