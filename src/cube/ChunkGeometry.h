#ifndef ChunkGeometry_h
#define ChunkGeometry_h

#include <QString>

namespace Tavi {
  class RawCubeChunk;

  /**
   * How a cube's DN area is cut into equal chunks: the chunk shape, the
   * number of chunks along each dimension, chunk numbers and where each chunk
   * lies in the cube and in the DN area.
   *
   * Chunks are numbered sample-chunk fastest, then line-chunk, then
   * band-chunk, and lie in the DN area in that order, each a full chunk's
   * bytes: the last chunk of a row or column reaches past the cube's edge.
   * Pixel positions are 1-based.
   *
   * Every count, number and byte position is 64-bit, and the construction
   * refuses a shape whose numbers would not fit: a chunk of 2^31 bytes or
   * more, chunks reaching past the largest pixel position an int holds, or a
   * DN area beyond the largest file position. Nothing computed from a
   * geometry that was made can overflow afterwards.
   */
  class ChunkGeometry {
    public:
      //! Where one chunk lies in the cube, first and last pixel of each dimension.
      struct Placement {
        int startSample;
        int startLine;
        int startBand;
        int endSample;
        int endLine;
        int endBand;
      };

      //! A geometry without chunks, until the layout sets the shape.
      ChunkGeometry();
      /**
       * Checks the shape against the cube; dataFileName names the file in
       * the messages. The chunk sizes must be positive.
       */
      ChunkGeometry(int cubeSamples, int cubeLines, int cubeBands, int elementBytes,
                    int chunkSamples, int chunkLines, int chunkBands, const QString &dataFileName);

      bool isSet() const {
        return m_bytesPerChunk > 0;
      }

      int samplesInChunk() const {
        return m_chunkSamples;
      }
      int linesInChunk() const {
        return m_chunkLines;
      }
      int bandsInChunk() const {
        return m_chunkBands;
      }
      int bytesPerChunk() const {
        return m_bytesPerChunk;
      }

      qint64 chunksAcrossSamples() const {
        return m_acrossSamples;
      }
      qint64 chunksAcrossLines() const {
        return m_acrossLines;
      }
      qint64 chunksAcrossBands() const {
        return m_acrossBands;
      }
      qint64 chunkCount() const {
        return m_acrossSamples * m_acrossLines * m_acrossBands;
      }
      //! Bytes of the whole DN area: every chunk, padding included.
      qint64 dataBytes() const {
        return chunkCount() * m_bytesPerChunk;
      }

      //! The number of the chunk holding the pixel, which must lie inside the cube.
      qint64 indexAt(int sample, int line, int band) const {
        return indexOfChunk((sample - 1) / m_chunkSamples, (line - 1) / m_chunkLines,
                            (band - 1) / m_chunkBands);
      }
      //! The number of the chunk at these places in the rows, columns and bands of chunks.
      qint64 indexOfChunk(int sampleChunk, int lineChunk, int bandChunk) const {
        return sampleChunk + (lineChunk + bandChunk * m_acrossLines) * m_acrossSamples;
      }
      qint64 indexOf(const RawCubeChunk &chunk) const;
      Placement placement(qint64 index) const;
      //! Where the chunk's bytes begin, counted from the start of the DN area.
      qint64 offsetOf(qint64 index) const {
        return index * m_bytesPerChunk;
      }

    private:
      int m_chunkSamples;
      int m_chunkLines;
      int m_chunkBands;
      int m_bytesPerChunk;
      qint64 m_acrossSamples;
      qint64 m_acrossLines;
      qint64 m_acrossBands;
  };
}

#endif
