#ifndef BoxcarCachingAlgorithm_h
#define BoxcarCachingAlgorithm_h

#include "CubeCachingAlgorithm.h"

namespace Tavi {
  /**
   * For passes that move a window of lines down the image: frees the chunks
   * the window has left behind, above the first line of the chunks just used.
   */
  class BoxcarCachingAlgorithm : public CubeCachingAlgorithm {
    public:
      BoxcarCachingAlgorithm();
      ~BoxcarCachingAlgorithm() override;

      CacheResult recommendChunksToFree(QList<RawCubeChunk *> allocated,
                                        QList<RawCubeChunk *> justUsed,
                                        const Buffer &justRequested) override;

    private:
      int m_minLine;
  };
}

#endif
