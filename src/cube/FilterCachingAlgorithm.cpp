/*
 * Compares each request with the one made a full cycle earlier and frees nothing while both start
 * on the same chunk. m_currentIo carries the position in the cycle from call to call.
 */
#include "FilterCachingAlgorithm.h"

#include <QSet>

namespace Tavi {
  FilterCachingAlgorithm::FilterCachingAlgorithm(int numParallelIOs) : m_currentIo(0) {
    for (int i = 0; i < numParallelIOs; i++) {
      m_chunksToKeep.append(QList<RawCubeChunk *>());
    }
  }

  FilterCachingAlgorithm::~FilterCachingAlgorithm() {
  }

  CubeCachingAlgorithm::CacheResult FilterCachingAlgorithm::recommendChunksToFree(
      QList<RawCubeChunk *> allocated, QList<RawCubeChunk *> justUsed, const Buffer &) {
    CacheResult result{QList<RawCubeChunk *>()};
    // Without slots there is nothing to compare, and the modulo below would divide by zero.
    if (m_chunksToKeep.isEmpty()) {
      return result;
    }

    QList<RawCubeChunk *> &slot = m_chunksToKeep[m_currentIo];
    const bool sameAsBefore = !justUsed.isEmpty() && !slot.isEmpty() &&
                              (slot.first() == justUsed.first() || slot == justUsed);
    if (!sameAsBefore) {
      // The slot is replaced before the kept set is built, so chunks just used are not offered for
      // freeing.
      slot = justUsed;
      QSet<RawCubeChunk *> kept;
      for (const QList<RawCubeChunk *> &list : m_chunksToKeep) {
        kept.unite(QSet<RawCubeChunk *>(list.begin(), list.end()));
      }
      QList<RawCubeChunk *> toFree;
      for (RawCubeChunk *chunk : allocated) {
        if (!kept.contains(chunk)) {
          toFree.append(chunk);
        }
      }
      result = CacheResult(toFree);
    }

    // Advances even when nothing is freed, so that each request meets its own slot: with three, 0,
    // 1, 2, 0.
    m_currentIo = (m_currentIo + 1) % m_chunksToKeep.size();
    return result;
  }
}
