/*
 * Keeps the last record read; only its index is compared, so one cache must serve one file and
 * record layout.
 */
#include "RecordCache.h"

#include "DafFile.h"

namespace TaviNaif {

const double *RecordCache::record(DafFile &file, int firstWord, int recordSize, int index) {
  if (index != m_index) {
    m_words.resize(static_cast<size_t>(recordSize));
    int first = firstWord + index * recordSize;
    file.read(first, first + recordSize - 1, m_words.data());
    m_index = index;
  }
  return m_words.data();
}

}
