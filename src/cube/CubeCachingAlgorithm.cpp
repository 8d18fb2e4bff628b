/*
 * Holds a policy's answer as an optional list: a null pointer means that the policy did not
 * understand the data, an empty list that it did and frees nothing.
 */
#include "CubeCachingAlgorithm.h"

namespace Tavi {
  CubeCachingAlgorithm::CacheResult::CacheResult() {
  }

  CubeCachingAlgorithm::CacheResult::CacheResult(QList<RawCubeChunk *> chunksToFree)
      : m_chunksToFree(new QList<RawCubeChunk *>(chunksToFree)) {
  }

  // Copies the list but not the chunks, so both results point to the same chunks; a null stays
  // null.
  CubeCachingAlgorithm::CacheResult::CacheResult(const CacheResult &other)
      : m_chunksToFree(other.m_chunksToFree ? new QList<RawCubeChunk *>(*other.m_chunksToFree)
                                            : nullptr) {
  }

  CubeCachingAlgorithm::CacheResult &CubeCachingAlgorithm::CacheResult::operator=(
      const CacheResult &other) {
    if (this != &other) {
      m_chunksToFree.reset(other.m_chunksToFree ? new QList<RawCubeChunk *>(*other.m_chunksToFree)
                                                : nullptr);
    }
    return *this;
  }

  CubeCachingAlgorithm::CacheResult::~CacheResult() {
  }

  bool CubeCachingAlgorithm::CacheResult::algorithmUnderstoodData() const {
    return m_chunksToFree != nullptr;
  }

  QList<RawCubeChunk *> CubeCachingAlgorithm::CacheResult::getChunksToFree() const {
    // Both "not understood" and "nothing to free" come out as an empty list;
    // algorithmUnderstoodData() tells them apart.
    return m_chunksToFree ? *m_chunksToFree : QList<RawCubeChunk *>();
  }

  CubeCachingAlgorithm::CubeCachingAlgorithm() {
  }

  CubeCachingAlgorithm::~CubeCachingAlgorithm() {
  }
}
