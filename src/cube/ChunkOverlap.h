#ifndef ChunkOverlap_h
#define ChunkOverlap_h

#include <QtGlobal>

namespace Tavi {
  class Buffer;
  class RawCubeChunk;

  /**
   * Where a buffer and a chunk meet in one band: the samples and lines both
   * hold, and where each line of that box lies in the chunk (in stored
   * elements) and in the buffer (as a pixel index). The box is not clipped
   * to the cube: a buffer hanging over the cube's edge meets the padding of
   * the chunks there.
   *
   * Positions are computed in 64 bits, so a buffer placed near the largest
   * position an int holds meets nothing instead of wrapping round.
   */
  class ChunkOverlap {
    public:
      /**
       * The overlap of the chunk with the buffer's band bufferBand, which
       * shows the chunk's physicalBand; empty when the band is not the
       * buffer's or not the chunk's, or the areas do not meet.
       */
      ChunkOverlap(const RawCubeChunk &chunk, const Buffer &buffer, int bufferBand,
                   int physicalBand);

      bool isEmpty() const {
        return m_empty;
      }
      int firstLine() const {
        return m_firstLine;
      }
      int lastLine() const {
        return m_lastLine;
      }
      int lineCount() const {
        return m_lastLine - m_firstLine + 1;
      }
      //! Pixels of each line of the box.
      int runLength() const {
        return m_lastSample - m_firstSample + 1;
      }
      //! Whether the box holds the chunk's lines from their first sample to their last.
      bool coversWholeChunkLines() const {
        return m_wholeLines;
      }

      //! The stored element of the chunk where the box's part of the line begins.
      qint64 chunkElement(int line) const {
        return m_bandStart + qint64(line - m_chunkStartLine) * m_chunkSamples + m_sampleOffset;
      }
      //! The buffer's pixel index where the box's part of the line begins.
      qint64 bufferIndex(int line) const {
        return m_bufferBandStart + qint64(line - m_bufferStartLine) * m_bufferSamples +
               m_bufferSampleOffset;
      }
      //! The chunk's first element of the box's first line.
      qint64 firstLineElement() const {
        return chunkElement(m_firstLine) - m_sampleOffset;
      }
      //! The chunk's element just past the box's last line.
      qint64 endOfLinesElement() const {
        return chunkElement(m_lastLine) - m_sampleOffset + m_chunkSamples;
      }
      //! The chunk's element just past the box.
      qint64 endElement() const {
        return chunkElement(m_lastLine) + runLength();
      }

    private:
      bool m_empty;
      int m_firstSample;
      int m_lastSample;
      int m_firstLine;
      int m_lastLine;
      bool m_wholeLines;
      int m_chunkSamples;
      int m_chunkStartLine;
      qint64 m_bandStart;
      qint64 m_sampleOffset;
      int m_bufferSamples;
      int m_bufferStartLine;
      qint64 m_bufferBandStart;
      qint64 m_bufferSampleOffset;
  };
}

#endif
