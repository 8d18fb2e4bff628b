/*
 * Names the chunks a downward pass is done with, using the furthest first line reached so far as
 * its mark.
 */
#include "BoxcarCachingAlgorithm.h"

#include <algorithm>

#include "RawCubeChunk.h"

namespace Tavi {
  BoxcarCachingAlgorithm::BoxcarCachingAlgorithm() : m_minLine(1) {
  }

  BoxcarCachingAlgorithm::~BoxcarCachingAlgorithm() {
  }

  CubeCachingAlgorithm::CacheResult BoxcarCachingAlgorithm::recommendChunksToFree(
      QList<RawCubeChunk *> allocated, QList<RawCubeChunk *> justUsed, const Buffer &) {
    QList<RawCubeChunk *> toFree;
    if (!justUsed.isEmpty()) {
      int minLine = justUsed.first()->getStartLine();
      for (const RawCubeChunk *chunk : justUsed) {
        minLine = std::min(minLine, chunk->getStartLine());
      }
      // Without progress past the mark nothing is freed, also when the pass goes back up.
      if (m_minLine < minLine) {
        m_minLine = minLine;
        for (RawCubeChunk *chunk : allocated) {
          if (chunk->getStartLine() + chunk->lineCount() - 1 < minLine) {
            toFree.append(chunk);
          }
        }
      }
    }
    return CacheResult(toFree);
  }
}
