#ifndef UniqueIOCachingAlgorithm_h
#define UniqueIOCachingAlgorithm_h

#include "CubeCachingAlgorithm.h"

namespace Tavi {
  /**
   * For a small set of recurring access patterns: keeps the chunks of the
   * numUniqueIOs most recently used distinct chunk lists and frees the rest.
   */
  class UniqueIOCachingAlgorithm : public CubeCachingAlgorithm {
    public:
      explicit UniqueIOCachingAlgorithm(int numUniqueIOs);
      ~UniqueIOCachingAlgorithm() override;

      CacheResult recommendChunksToFree(QList<RawCubeChunk *> allocated,
                                        QList<RawCubeChunk *> justUsed,
                                        const Buffer &justRequested) override;

    private:
      //! Least recently used first.
      QList<QList<RawCubeChunk *>> m_uniqueIOs;
  };
}

#endif
