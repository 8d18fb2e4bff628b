#ifndef BinaryKernel_h
#define BinaryKernel_h

#include <memory>
#include <string>
#include <vector>

#include "LoadedKernel.h"
#include "SegmentTable.h"

namespace TaviNaif {

class CkSegment;
class DafFile;
class SpkSegment;

// A loaded SPK, CK or binary PCK: the open file, checked when it was
// loaded, its segment table, and the readers of the segments used so far,
// which keep the data they read for the next request. It lives as long as
// its entry in the kernel registry.
class BinaryKernel {
 public:
  // Throws a ToolkitError when the file is not a sound kernel of the type.
  BinaryKernel(const std::string &path, LoadedKernel::Type type);
  ~BinaryKernel();

  DafFile &file() { return *m_file; }
  const SegmentTable &segments() const { return m_table; }
  // The reader of an SPK segment, or of a binary PCK segment (whose type 2
  // data have the layout of SPK type 2).
  SpkSegment &stateReader(int index);
  // The reader of a CK segment.
  CkSegment &pointingReader(int index);

 private:
  LoadedKernel::Type m_type;
  std::unique_ptr<DafFile> m_file;
  SegmentTable m_table;
  std::vector<std::unique_ptr<SpkSegment>> m_stateReaders;
  std::vector<std::unique_ptr<CkSegment>> m_pointingReaders;
};

}

#endif
