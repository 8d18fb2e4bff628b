/*
 * Turns a cube's size and a chunk shape into the numbers by which chunks are found: the count
 * along each dimension, the number of a pixel's chunk and the pixels a numbered chunk spans. The
 * constructor does the range checking and throws an IoError for a shape whose numbers would not
 * fit. indexOf and placement rely on that and check nothing themselves; placement takes apart the
 * number that indexOf puts together.
 */
#include "ChunkGeometry.h"

#include <climits>
#include <cstdint>

#include "IException.h"
#include "IString.h"
#include "RawCubeChunk.h"

namespace Tavi {
  namespace {
    //! Chunks needed to cover count pixels; a cube without pixels has none.
    qint64 chunksToCover(int count, int chunkSize) {
      // Rounds up: 1000 samples in chunks of 128 give 1127 / 128 = 8. The sum is made in 64 bits
      // because a count near the largest int would overflow.
      return count <= 0 ? 0 : (qint64(count) + chunkSize - 1) / chunkSize;
    }

    QString shapeText(int samples, int lines, int bands) {
      return toString(samples) + " x " + toString(lines) + " x " + toString(bands);
    }
  }

  // Zero bytes per chunk is what isSet() reads as no shape; the zero counts must not reach
  // placement(), which divides by them.
  ChunkGeometry::ChunkGeometry()
      : m_chunkSamples(-1), m_chunkLines(-1), m_chunkBands(-1), m_bytesPerChunk(0),
        m_acrossSamples(0), m_acrossLines(0), m_acrossBands(0) {
  }

  ChunkGeometry::ChunkGeometry(int cubeSamples, int cubeLines, int cubeBands, int elementBytes,
                               int chunkSamples, int chunkLines, int chunkBands,
                               const QString &dataFileName)
      : m_chunkSamples(chunkSamples), m_chunkLines(chunkLines), m_chunkBands(chunkBands),
        m_bytesPerChunk(0), m_acrossSamples(chunksToCover(cubeSamples, chunkSamples)),
        m_acrossLines(chunksToCover(cubeLines, chunkLines)),
        m_acrossBands(chunksToCover(cubeBands, chunkBands)) {
    // Each factor is below 2^31, so the product of all four fits in 128 bits.
    const unsigned __int128 chunkBytes = (unsigned __int128)(unsigned(chunkSamples)) *
                                         unsigned(chunkLines) * unsigned(chunkBands) *
                                         unsigned(elementBytes);
    // A chunk of 32768 x 16384 x 1 pixels of 4 bytes is exactly 2^31 bytes and is refused, one
    // more than the int member holds.
    if (chunkBytes > INT_MAX) {
      throw IException(IException::IoError,
                       "The chunks of [" + dataFileName + "] would be [" +
                           shapeText(chunkSamples, chunkLines, chunkBands) + "] pixels of [" +
                           toString(elementBytes) + "] bytes; a chunk must stay below "
                           "2147483648 bytes",
                       TAVI_FILEINFO);
    }
    m_bytesPerChunk = int(chunkBytes);

    // Chunk placements are pixel positions: the last chunk must end where an int reaches.
    const qint64 reach[] = {m_acrossSamples * chunkSamples, m_acrossLines * chunkLines,
                            m_acrossBands * chunkBands};
    for (const qint64 end : reach) {
      // Padding counts too: 2147483647 samples in chunks of 128 need 16777216 chunks, which end at
      // 2147483648, so the shape is refused although the cube itself fits.
      if (end > INT_MAX) {
        throw IException(IException::IoError,
                         "The chunks of [" + dataFileName + "] of [" +
                             shapeText(chunkSamples, chunkLines, chunkBands) +
                             "] pixels reach pixel [" + toString(BigInt(end)) +
                             "], beyond the last pixel position [2147483647]",
                         TAVI_FILEINFO);
      }
    }

    qint64 count = 0;
    qint64 bytes = 0;
    // chunkCount() and dataBytes() repeat these products unchecked, so they must be proved here.
    // The tests run left to right, each using the count stored before it.
    if (__builtin_mul_overflow(m_acrossSamples, m_acrossLines, &count) ||
        __builtin_mul_overflow(count, m_acrossBands, &count) ||
        __builtin_mul_overflow(count, qint64(m_bytesPerChunk), &bytes)) {
      throw IException(IException::IoError,
                       "The DN data of [" + dataFileName + "], [" +
                           shapeText(cubeSamples, cubeLines, cubeBands) +
                           "] pixels in chunks of [" +
                           shapeText(chunkSamples, chunkLines, chunkBands) +
                           "], would reach beyond the largest file position",
                       TAVI_FILEINFO);
    }
  }

  qint64 ChunkGeometry::indexOf(const RawCubeChunk &chunk) const {
    return indexAt(chunk.getStartSample(), chunk.getStartLine(), chunk.getStartBand());
  }

  ChunkGeometry::Placement ChunkGeometry::placement(qint64 index) const {
    // Undoes indexOfChunk(): with 8 chunks across samples and 5 across lines, number 43 gives
    // sample chunk 3, rest 5, line chunk 0 and band chunk 1. At 128 samples a chunk, it spans
    // samples 385 to 512.
    const qint64 sampleChunk = index % m_acrossSamples;
    const qint64 rest = index / m_acrossSamples;
    const qint64 lineChunk = rest % m_acrossLines;
    const qint64 bandChunk = rest / m_acrossLines;

    // The ends are worked out in 64 bits: a last chunk may end at the largest
    // int, and its start plus its size lies one past it.
    Placement where;
    where.startSample = int(sampleChunk * m_chunkSamples + 1);
    where.startLine = int(lineChunk * m_chunkLines + 1);
    where.startBand = int(bandChunk * m_chunkBands + 1);
    where.endSample = int((sampleChunk + 1) * m_chunkSamples);
    where.endLine = int((lineChunk + 1) * m_chunkLines);
    where.endBand = int((bandChunk + 1) * m_chunkBands);
    return where;
  }
}
