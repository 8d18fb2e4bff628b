/*
 * Keeps one array position per file handle and one current handle, so that several searches can
 * stand at different places while next() and currentArray() act on the selected one. Comment
 * readings are held separately by handle.
 */
#include "DafSearches.h"

#include <utility>

namespace TaviNaif {

DafSearches::DafSearches() : m_current(0) {}

void DafSearches::begin(int handle) {
  m_positions[handle] = -1;
  m_current = handle;
}

bool DafSearches::select(int handle) {
  if (m_positions.count(handle) == 0) {
    return false;
  }
  m_current = handle;
  return true;
}

// With 3 arrays the position goes from -1 through 0, 1 and 2, then rests at 3, where further calls
// keep returning false. Needs a search made current by begin() or select().
bool DafSearches::next(size_t arrayCount) {
  long &position = m_positions[m_current];
  if (position < static_cast<long>(arrayCount)) {
    ++position;
  }
  return position < static_cast<long>(arrayCount);
}

int DafSearches::currentArray(size_t arrayCount) const {
  auto found = m_positions.find(m_current);
  if (found == m_positions.end() || found->second < 0 || found->second >= static_cast<long>(arrayCount)) {
    return -1;
  }
  return static_cast<int>(found->second);
}

DafSearches::CommentReading *DafSearches::commentReading(int handle) {
  auto found = m_comments.find(handle);
  return found == m_comments.end() ? nullptr : &found->second;
}

DafSearches::CommentReading &DafSearches::startComments(int handle, std::vector<std::string> lines) {
  CommentReading &reading = m_comments[handle];
  reading.lines = std::move(lines);
  reading.next = 0;
  return reading;
}

}
