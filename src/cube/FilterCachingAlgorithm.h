#ifndef FilterCachingAlgorithm_h
#define FilterCachingAlgorithm_h

#include "CubeCachingAlgorithm.h"

namespace Tavi {
  /**
   * For a fixed cycle of reads repeated at every step (a filter that reads
   * several lines per output line): remembers the chunk lists of the last
   * numParallelIOs requests, taken in turn, and frees every chunk none of them
   * holds.
   */
  class FilterCachingAlgorithm : public CubeCachingAlgorithm {
    public:
      explicit FilterCachingAlgorithm(int numParallelIOs);
      ~FilterCachingAlgorithm() override;

      CacheResult recommendChunksToFree(QList<RawCubeChunk *> allocated,
                                        QList<RawCubeChunk *> justUsed,
                                        const Buffer &justRequested) override;

    private:
      QList<QList<RawCubeChunk *>> m_chunksToKeep;
      int m_currentIo;
  };
}

#endif
