#ifndef CubeCachingAlgorithm_h
#define CubeCachingAlgorithm_h

#include <QList>

#include <memory>

namespace Tavi {
  class Buffer;
  class RawCubeChunk;

  /**
   * A policy that tells the cube I/O engine which of its cached chunks it may
   * free after a read or a write. A policy only recommends: the engine writes
   * and frees the chunks itself. A policy that cannot judge the situation says
   * so, and the engine asks the next one.
   */
  class CubeCachingAlgorithm {
    public:
      /**
       * The answer of a policy: the chunks to free, or no list at all when the
       * policy did not understand the data. An empty list is an answer.
       */
      class CacheResult {
        public:
          CacheResult();
          explicit CacheResult(QList<RawCubeChunk *> chunksToFree);
          CacheResult(const CacheResult &other);
          CacheResult &operator=(const CacheResult &other);
          virtual ~CacheResult();

          bool algorithmUnderstoodData() const;
          QList<RawCubeChunk *> getChunksToFree() const;

        private:
          std::unique_ptr<QList<RawCubeChunk *>> m_chunksToFree;
      };

      CubeCachingAlgorithm();
      virtual ~CubeCachingAlgorithm();

      /**
       * allocated holds every cached chunk in ascending chunk index, justUsed
       * the chunks of the last operation in the order it used them.
       */
      virtual CacheResult recommendChunksToFree(QList<RawCubeChunk *> allocated,
                                                QList<RawCubeChunk *> justUsed,
                                                const Buffer &justRequested) = 0;
  };
}

#endif
