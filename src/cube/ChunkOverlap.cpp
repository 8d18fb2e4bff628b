/*
 * Intersects a buffer with a chunk in one band, once, in the constructor, and keeps the box
 * together with offsets into both memories. The header's accessors then find a line of the box by
 * adding whole lines to those offsets, without going back to the buffer or the chunk.
 */
#include "ChunkOverlap.h"

#include <algorithm>

#include "Buffer.h"
#include "RawCubeChunk.h"

namespace Tavi {
  namespace {
    //! The last position of a run of count from first, which may lie past the largest int.
    qint64 lastOf(int first, int count) {
      return qint64(first) + count - 1;
    }
  }

  ChunkOverlap::ChunkOverlap(const RawCubeChunk &chunk, const Buffer &buffer, int bufferBand,
                             int physicalBand)
      : m_empty(true), m_firstSample(0), m_lastSample(-1), m_firstLine(0), m_lastLine(-1),
        m_wholeLines(false), m_chunkSamples(chunk.sampleCount()),
        m_chunkStartLine(chunk.getStartLine()), m_bandStart(0), m_sampleOffset(0),
        m_bufferSamples(buffer.SampleDimension()), m_bufferStartLine(buffer.Line()),
        m_bufferBandStart(0), m_bufferSampleOffset(0) {
    if (bufferBand < buffer.Band() || bufferBand > lastOf(buffer.Band(), buffer.BandDimension()) ||
        physicalBand < chunk.getStartBand() ||
        physicalBand > lastOf(chunk.getStartBand(), chunk.bandCount())) {
      return;
    }
    const qint64 lastSample = std::min(lastOf(buffer.Sample(), buffer.SampleDimension()),
                                       lastOf(chunk.getStartSample(), chunk.sampleCount()));
    const qint64 lastLine = std::min(lastOf(buffer.Line(), buffer.LineDimension()),
                                     lastOf(chunk.getStartLine(), chunk.lineCount()));
    m_firstSample = std::max(buffer.Sample(), chunk.getStartSample());
    m_firstLine = std::max(buffer.Line(), chunk.getStartLine());
    // The first positions are already set here while the last ones stay at -1, so lineCount() and
    // runLength() mean nothing for such an overlap; isEmpty() has to be asked first.
    if (m_firstSample > lastSample || m_firstLine > lastLine) {
      return;
    }
    // Both ends now lie inside the chunk, whose positions an int holds.
    m_lastSample = int(lastSample);
    m_lastLine = int(lastLine);
    m_empty = false;
    m_wholeLines = m_firstSample == chunk.getStartSample() &&
                   m_lastSample == lastOf(chunk.getStartSample(), chunk.sampleCount());

    // The cast comes first so that the whole product is made in 64 bits.
    m_bandStart =
        qint64(physicalBand - chunk.getStartBand()) * chunk.sampleCount() * chunk.lineCount();
    // With chunk samples 1 to 128 and a buffer starting at sample 100, the box begins 99 elements
    // into the chunk's line and 0 into the buffer's.
    m_sampleOffset = m_firstSample - chunk.getStartSample();
    m_bufferBandStart =
        qint64(bufferBand - buffer.Band()) * buffer.SampleDimension() * buffer.LineDimension();
    m_bufferSampleOffset = m_firstSample - buffer.Sample();
  }
}
