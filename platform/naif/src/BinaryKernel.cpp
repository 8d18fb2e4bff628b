/*
 * Opens a binary kernel, refuses one whose summaries or segment times do not fit, and hands out
 * segment readers by index. The segment table, the file's own segment list and both reader lists
 * share that index. A reader is opened on first request and then kept, so repeated requests reach
 * the same object.
 */
#include "BinaryKernel.h"

#include "CkSegment.h"
#include "DafFile.h"
#include "SpkSegment.h"
#include "ToolkitError.h"

namespace TaviNaif {

namespace {

// Every SPK and CK summary has two doubles and six integers, every binary
// PCK summary two doubles and five integers; a file of the kind with other
// counts would be misread.
std::unique_ptr<DafFile> checkedFile(const std::string &path, LoadedKernel::Type type) {
  auto file = std::make_unique<DafFile>(path);
  int wantedIntegers = type == LoadedKernel::Type::Pck ? 5 : 6;
  if (file->doubleComponents() != 2 || file->integerComponents() != wantedIntegers) {
    throw ToolkitError("SPICE(BADDAFFILE)",
                       "The binary kernel [" + path + "] cannot be used: an " + LoadedKernel::typeName(type) +
                           " file has summaries of 2 double and " + std::to_string(wantedIntegers) +
                           " integer components, this one of " + std::to_string(file->doubleComponents()) + " and " +
                           std::to_string(file->integerComponents()) + ".");
  }
  return file;
}

}

// The members depend on each other in declaration order: the checked file comes first, the table
// is read from it, and the reader lists take their size from the table.
BinaryKernel::BinaryKernel(const std::string &path, LoadedKernel::Type type)
    : m_type(type), m_file(checkedFile(path, type)), m_table(*m_file), m_stateReaders(m_table.size()),
      m_pointingReaders(m_table.size()) {
  for (size_t i = 0; i < m_table.size(); ++i) {
    const SegmentTable::Entry &entry = m_table.entry(static_cast<int>(i));
    // Written as a negation so that a NaN bound is refused too; a segment of a single instant,
    // with start equal to stop, passes.
    if (!(entry.start <= entry.stop)) {
      throw ToolkitError("SPICE(BADDAFFILE)", "The binary kernel [" + path + "] cannot be used: the segment [" +
                                                  m_file->segments()[i].name + "] ends before it starts.");
    }
  }
}

// Defined here because the unique_ptr members need the complete reader and file types to delete
// them, and the header only declares those.
BinaryKernel::~BinaryKernel() = default;

// The index must lie within the segment table, as it is not checked. If opening throws, the slot
// stays empty and the next request tries again.
SpkSegment &BinaryKernel::stateReader(int index) {
  std::unique_ptr<SpkSegment> &reader = m_stateReaders[static_cast<size_t>(index)];
  if (!reader) {
    const SegmentTable::Entry &entry = m_table.entry(index);
    const std::string &name = m_file->segments()[static_cast<size_t>(index)].name;
    if (m_type == LoadedKernel::Type::Pck) {
      if (entry.integers[2] != 2) {
        throw ToolkitError("SPICE(PCKTYPENOTSUPP)", "The segment [" + name + "] of the binary PCK file [" +
                                                        m_file->path() + "] holds data of type " +
                                                        std::to_string(entry.integers[2]) +
                                                        ", which this layer does not read.");
      }
      // A PCK summary has no centre body, so type, first and last address sit one place earlier
      // than in an SPK summary, at 2, 3 and 4 instead of 3, 4 and 5.
      reader = SpkSegment::open(*m_file, 2, entry.integers[3], entry.integers[4], name);
    }
    else {
      reader = SpkSegment::open(*m_file, entry.integers[3], entry.integers[4], entry.integers[5], name);
    }
  }
  return *reader;
}

// Reads the integers in CK order, with the angular velocity flag between type and addresses, so it
// is meant for a kernel loaded as CK.
CkSegment &BinaryKernel::pointingReader(int index) {
  std::unique_ptr<CkSegment> &reader = m_pointingReaders[static_cast<size_t>(index)];
  if (!reader) {
    const SegmentTable::Entry &entry = m_table.entry(index);
    reader = CkSegment::open(*m_file, entry.integers[2], entry.integers[3] == 1, entry.integers[4], entry.integers[5],
                             m_file->segments()[static_cast<size_t>(index)].name);
  }
  return *reader;
}

}
