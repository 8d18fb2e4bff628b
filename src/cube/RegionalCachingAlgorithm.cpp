/*
 * Works out how many chunks to keep from the extents of the request and of one chunk, then frees
 * the surplus from the front of the allocated list. The first chunk stands for the size of all of
 * them.
 */
#include "RegionalCachingAlgorithm.h"

#include <algorithm>
#include <cmath>

#include <QSet>

#include "Buffer.h"
#include "RawCubeChunk.h"

namespace Tavi {
  namespace {
    const qint64 maximumKeptBytes = 10 * 1024 * 1024;
  }

  RegionalCachingAlgorithm::RegionalCachingAlgorithm() {
  }

  RegionalCachingAlgorithm::~RegionalCachingAlgorithm() {
  }

  CubeCachingAlgorithm::CacheResult RegionalCachingAlgorithm::recommendChunksToFree(
      QList<RawCubeChunk *> allocated, QList<RawCubeChunk *> justUsed,
      const Buffer &justRequested) {
    if (allocated.isEmpty() || allocated.first() == nullptr) {
      return CacheResult();
    }

    const RawCubeChunk &sample = *allocated.first();
    const int requestExtent = std::max({justRequested.SampleDimension(),
                                        justRequested.LineDimension(),
                                        justRequested.BandDimension()});
    const int chunkExtent =
        std::max({sample.sampleCount(), sample.lineCount(), sample.bandCount()});
    // The longest side decides: a request 1000 long over chunks 128 long keeps 8.
    qint64 keep = qint64(std::ceil(double(requestExtent) / double(chunkExtent)));

    // Byte counts are taken in 64 bits: a few chunks of a large cube exceed 2^31.
    const qint64 chunkBytes = sample.getByteCount();
    // With chunks of 4 MiB, those 8 would take 32 MiB, so keep drops to 2; a chunk larger than the
    // limit gives 0.
    if (chunkBytes * keep > maximumKeptBytes) {
      keep = chunkBytes > 0 ? maximumKeptBytes / chunkBytes : keep;
    }

    // The just-used chunks set the lower bound, so a keep of 0 still spares them.
    const qint64 count = qint64(allocated.size()) - std::max(keep, qint64(justUsed.size()));
    QList<RawCubeChunk *> toFree;
    if (count > 0) {
      const QSet<RawCubeChunk *> used(justUsed.begin(), justUsed.end());
      for (RawCubeChunk *chunk : allocated) {
        if (toFree.size() >= count) {
          break;
        }
        if (!used.contains(chunk)) {
          toFree.append(chunk);
        }
      }
    }
    return CacheResult(toFree);
  }
}
