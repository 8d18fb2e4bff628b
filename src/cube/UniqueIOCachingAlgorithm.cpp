/*
 * Remembers a fixed number of chunk lists from earlier requests and recommends freeing the
 * allocated chunks that appear in none of them.
 */
#include "UniqueIOCachingAlgorithm.h"

#include <QSet>

#include "IException.h"

namespace Tavi {
  UniqueIOCachingAlgorithm::UniqueIOCachingAlgorithm(int numUniqueIOs) {
    if (numUniqueIOs <= 0) {
      throw IException(IException::ProgrammerError,
                       "At least one unique IO must be used when using the unique IO cube "
                       "caching algorithm",
                       TAVI_FILEINFO);
    }
    // Empty lists stand for unused slots. Later calls fill, move or replace an entry, so the
    // length stays at numUniqueIOs.
    for (int i = 0; i < numUniqueIOs; i++) {
      m_uniqueIOs.append(QList<RawCubeChunk *>());
    }
  }

  UniqueIOCachingAlgorithm::~UniqueIOCachingAlgorithm() {
  }

  CubeCachingAlgorithm::CacheResult UniqueIOCachingAlgorithm::recommendChunksToFree(
      QList<RawCubeChunk *> allocated, QList<RawCubeChunk *> justUsed, const Buffer &) {
    if (justUsed.isEmpty()) {
      return CacheResult(QList<RawCubeChunk *>());
    }

    bool placed = false;
    for (int i = 0; i < m_uniqueIOs.size() && !placed; i++) {
      if (m_uniqueIOs[i].isEmpty()) {
        m_uniqueIOs[i] = justUsed;
        placed = true;
      }
      else if (m_uniqueIOs[i] == justUsed) {
        // The lists compare pointer by pointer in order, so the same chunks in another order are a
        // different pattern. A match moves to the end, away from the front where entries are
        // dropped.
        m_uniqueIOs.append(m_uniqueIOs.takeAt(i));
        placed = true;
      }
    }
    if (!placed) {
      m_uniqueIOs.append(justUsed);
      m_uniqueIOs.removeFirst();
    }

    // A chunk shared by several remembered lists stays until the last list holding it is gone.
    QSet<RawCubeChunk *> kept;
    for (const QList<RawCubeChunk *> &list : m_uniqueIOs) {
      kept.unite(QSet<RawCubeChunk *>(list.begin(), list.end()));
    }
    QList<RawCubeChunk *> toFree;
    for (RawCubeChunk *chunk : allocated) {
      if (!kept.contains(chunk)) {
        toFree.append(chunk);
      }
    }
    return CacheResult(toFree);
  }
}
