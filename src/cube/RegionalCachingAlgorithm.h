#ifndef RegionalCachingAlgorithm_h
#define RegionalCachingAlgorithm_h

#include "CubeCachingAlgorithm.h"

namespace Tavi {
  /**
   * The engine's default policy: keep as many chunks as one request spans,
   * bounded by 10 MiB, besides those just used, and free the lowest-indexed
   * others. A pass that moves forward through a cube keeps what lies ahead.
   */
  class RegionalCachingAlgorithm : public CubeCachingAlgorithm {
    public:
      RegionalCachingAlgorithm();
      ~RegionalCachingAlgorithm() override;

      CacheResult recommendChunksToFree(QList<RawCubeChunk *> allocated,
                                        QList<RawCubeChunk *> justUsed,
                                        const Buffer &justRequested) override;
  };
}

#endif
