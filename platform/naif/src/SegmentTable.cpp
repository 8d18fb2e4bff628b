/*
 * Unpacks each segment summary of a file once and files its index under the first integer
 * component.
 */
#include "SegmentTable.h"

#include <algorithm>

#include "DafFile.h"

namespace TaviNaif {

SegmentTable::SegmentTable(const DafFile &file) {
  const std::vector<DafFile::Segment> &segments = file.segments();
  m_entries.reserve(segments.size());
  // An entry has room for six integers; with fewer components the rest stay 0.
  int ni = std::min(file.integerComponents(), 6);
  for (size_t i = 0; i < segments.size(); ++i) {
    double dc[124] = {};
    int ic[250] = {};
    DafFile::unpack(segments[i].summary.data(), file.doubleComponents(), file.integerComponents(), dc, ic);
    Entry entry = {dc[0], dc[1], {0, 0, 0, 0, 0, 0}};
    std::copy(ic, ic + ni, entry.integers);
    m_entries.push_back(entry);
    // Appending in file order lets searchCovering walk backwards to try the last segment first.
    m_byKey[entry.integers[0]].push_back(static_cast<int>(i));
  }
}

const std::vector<int> &SegmentTable::segmentsOf(int key) const {
  // Shared by all unknown keys, so the returned reference stays valid.
  static const std::vector<int> none;
  auto found = m_byKey.find(key);
  return found == m_byKey.end() ? none : found->second;
}

}
