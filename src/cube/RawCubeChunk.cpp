/*
 * Holds one chunk's bytes beside a cached pointer to them, through which the typed getters and
 * setters work. Two prefix counts travel with the bytes: how many are filled in, and how many
 * already match the file. Replacing the array or changing an element drops the stored count and
 * marks the chunk dirty; taking the bytes away clears both counts. Whatever replaces the array
 * must also renew the pointer.
 */
#include "RawCubeChunk.h"

#include <cstring>
#include <utility>

#include <cmath>

#include "Area3D.h"
#include "IException.h"

namespace Tavi {
  namespace {
    //! Pixel numbers pass through displacements as meters; halves round away from zero.
    int pixelsOf(double meters) {
      return int(std::round(meters));
    }
  }

  // The placement's extents are distances from the first pixel to the last, so one is added: a
  // width of 127 meters makes 128 samples.
  RawCubeChunk::RawCubeChunk(const Area3D &placement, int numBytes)
      : m_dirty(false), m_rawBytes(numBytes, '\0'), m_rawPointer(m_rawBytes.data()),
        m_sampleCount(pixelsOf(placement.getWidth().meters()) + 1),
        m_lineCount(pixelsOf(placement.getHeight().meters()) + 1),
        m_bandCount(pixelsOf(placement.getDepth().meters()) + 1),
        m_startSample(pixelsOf(placement.getStartX().meters())),
        m_startLine(pixelsOf(placement.getStartY().meters())),
        m_startBand(pixelsOf(placement.getStartZ().meters())), m_filledBytes(numBytes),
        m_restIsNull(false), m_storedBytes(0) {
  }

  RawCubeChunk::RawCubeChunk(int startSample, int startLine, int startBand, int endSample,
                             int endLine, int endBand, int numBytes)
      : m_dirty(false), m_rawBytes(numBytes, '\0'), m_rawPointer(m_rawBytes.data()),
        m_sampleCount(endSample - startSample + 1), m_lineCount(endLine - startLine + 1),
        m_bandCount(endBand - startBand + 1), m_startSample(startSample),
        m_startLine(startLine), m_startBand(startBand), m_filledBytes(m_rawBytes.size()),
        m_restIsNull(false), m_storedBytes(0) {
  }

  // Members initialise in declaration order, so the pointer and the filled count read the array
  // already moved into the member, not the emptied parameter.
  RawCubeChunk::RawCubeChunk(int startSample, int startLine, int startBand, int endSample,
                             int endLine, int endBand, QByteArray bytes)
      : m_dirty(false), m_rawBytes(std::move(bytes)), m_rawPointer(m_rawBytes.data()),
        m_sampleCount(endSample - startSample + 1), m_lineCount(endLine - startLine + 1),
        m_bandCount(endBand - startBand + 1), m_startSample(startSample),
        m_startLine(startLine), m_startBand(startBand), m_filledBytes(m_rawBytes.size()),
        m_restIsNull(false), m_storedBytes(0) {
  }

  RawCubeChunk::~RawCubeChunk() {
  }

  void RawCubeChunk::setRawData(QByteArray rawData) {
    if (rawData.size() != m_rawBytes.size()) {
      throw IException(IException::ProgrammerError,
                       "Cannot set raw data on a RawCubeChunk with a differently sized data array",
                       TAVI_FILEINFO);
    }
    m_rawBytes = std::move(rawData);
    m_rawPointer = m_rawBytes.data();
    m_filledBytes = m_rawBytes.size();
    m_storedBytes = 0;
    m_dirty = true;
  }

  // Swapping with an empty array hands the bytes over without a copy. The size is zero afterwards,
  // so setRawData then accepts only an empty array; the dirty flag and the position stay as they
  // were.
  QByteArray RawCubeChunk::takeRawData() {
    QByteArray bytes;
    bytes.swap(m_rawBytes);
    m_rawPointer = m_rawBytes.data();
    m_filledBytes = 0;
    m_storedBytes = 0;
    return bytes;
  }

  unsigned char RawCubeChunk::getChar(int offset) const {
    return static_cast<unsigned char>(m_rawPointer[offset]);
  }

  short RawCubeChunk::getShort(int offset) const {
    short value;
    // The offset counts elements, not bytes: short 3 starts at byte 6. Copying with memcpy works
    // at any alignment.
    std::memcpy(&value, m_rawPointer + size_t(offset) * sizeof(short), sizeof(short));
    return value;
  }

  float RawCubeChunk::getFloat(int offset) const {
    float value;
    std::memcpy(&value, m_rawPointer + size_t(offset) * sizeof(float), sizeof(float));
    return value;
  }

  void RawCubeChunk::setData(unsigned char value, int offset) {
    m_rawPointer[offset] = static_cast<char>(value);
    // The whole stored count is dropped, even when the changed element lies beyond it.
    m_storedBytes = 0;
    m_dirty = true;
  }

  void RawCubeChunk::setData(short value, int offset) {
    std::memcpy(m_rawPointer + size_t(offset) * sizeof(short), &value, sizeof(short));
    m_storedBytes = 0;
    m_dirty = true;
  }

  void RawCubeChunk::setData(const float &value, const int &offset) {
    std::memcpy(m_rawPointer + size_t(offset) * sizeof(float), &value, sizeof(float));
    m_storedBytes = 0;
    m_dirty = true;
  }
}
