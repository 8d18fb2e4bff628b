#ifndef SegmentTable_h
#define SegmentTable_h

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace TaviNaif {

class DafFile;

// The segment descriptors of an SPK, CK or binary PCK file, unpacked once
// and indexed by their first integer component (the SPK target, the CK
// instrument, the PCK body frame), so that a search for one body looks at
// that body's segments only.
class SegmentTable {
 public:
  struct Entry {
    // Coverage: TDB seconds for SPK and PCK, encoded clock ticks for CK.
    double start;
    double stop;
    // The integer components; NI is 6 for SPK and CK, 5 for PCK.
    int integers[6];
  };

  explicit SegmentTable(const DafFile &file);

  size_t size() const { return m_entries.size(); }
  const Entry &entry(int index) const { return m_entries[static_cast<size_t>(index)]; }
  // The indices of the segments whose first integer is key, in file order.
  const std::vector<int> &segmentsOf(int key) const;
  // Calls visit with the index of each segment for the key whose coverage,
  // widened by the tolerance, holds the time, the last segment first, until
  // it returns true; true when one did.
  template <typename Visit>
  bool searchCovering(int key, double time, double tolerance, Visit visit) const {
    const std::vector<int> &segments = segmentsOf(key);
    for (auto index = segments.rbegin(); index != segments.rend(); ++index) {
      const Entry &segment = entry(*index);
      if (time >= segment.start - tolerance && time <= segment.stop + tolerance && visit(*index)) {
        return true;
      }
    }
    return false;
  }

 private:
  std::vector<Entry> m_entries;
  std::unordered_map<int, std::vector<int>> m_byKey;
};

}

#endif
