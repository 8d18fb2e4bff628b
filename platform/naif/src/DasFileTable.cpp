/*
 * Shares open DAS files and their plate segments between callers through counted handles.
 * References from file() and segment() point into an entry, so they end with the close() that
 * brings its count to zero.
 */
#include "DasFileTable.h"

#include "DasFile.h"
#include "DskSegment.h"
#include "ToolkitError.h"

namespace TaviNaif {

DasFileTable &DasFileTable::instance() {
  static DasFileTable table;
  return table;
}

DasFileTable::DasFileTable() : m_nextHandle(1) {}

// Defined here because the header only declares DasFile and DskSegment, and unique_ptr needs the
// complete types to delete them.
DasFileTable::~DasFileTable() = default;

int DasFileTable::open(const std::string &path) {
  for (auto &pair : m_entries) {
    // Paths are compared as text, so two spellings of one path get separate handles.
    if (pair.second.path == path) {
      ++pair.second.opens;
      return pair.first;
    }
  }
  // Constructed before a handle is taken, so a file that is refused leaves no entry behind.
  std::unique_ptr<DasFile> file(new DasFile(path));
  const int handle = m_nextHandle++;
  Entry &entry = m_entries[handle];
  entry.path = path;
  entry.file = std::move(file);
  entry.opens = 1;
  return handle;
}

void DasFileTable::close(int handle) {
  Entry &opened = entry(handle);
  if (--opened.opens == 0) {
    m_entries.erase(handle);
  }
}

DasFileTable::Entry &DasFileTable::entry(int handle) {
  auto found = m_entries.find(handle);
  if (found == m_entries.end()) {
    throw ToolkitError("SPICE(NOSUCHHANDLE)", "No DAS file is open with the handle " + std::to_string(handle) + ".");
  }
  return found->second;
}

DasFile &DasFileTable::file(int handle) {
  return *entry(handle).file;
}

DskSegment &DasFileTable::segment(int handle, int integerBase, int integerSize, int doubleBase, int doubleSize) {
  Entry &opened = entry(handle);
  std::unique_ptr<DskSegment> &kept = opened.segments[std::make_tuple(integerBase, integerSize, doubleBase, doubleSize)];
  if (!kept) {
    try {
      kept.reset(new DskSegment(*opened.file, integerBase, integerSize, doubleBase, doubleSize));
    }
    catch (...) {
      // Removes the empty slot that the lookup above created, so the map holds only segments that
      // were read.
      opened.segments.erase(std::make_tuple(integerBase, integerSize, doubleBase, doubleSize));
      throw;
    }
  }
  return *kept;
}

}
