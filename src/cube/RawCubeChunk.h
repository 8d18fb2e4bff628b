#ifndef RawCubeChunk_h
#define RawCubeChunk_h

#include <QByteArray>

namespace Tavi {
  class Area3D;

  /**
   * One chunk of a cube's DN data held in memory: where it lies in the cube,
   * its bytes exactly as the file stores them, and whether those bytes differ
   * from the file's. The I/O engine creates, fills and frees chunks; the
   * layouts move their bytes to and from the file.
   */
  class RawCubeChunk {
    public:
      RawCubeChunk(const Area3D &placement, int numBytes);
      RawCubeChunk(int startSample, int startLine, int startBand, int endSample, int endLine,
                   int endBand, int numBytes);
      //! A clean chunk that takes over bytes prepared by the engine (contents not checked).
      RawCubeChunk(int startSample, int startLine, int startBand, int endSample, int endLine,
                   int endBand, QByteArray bytes);
      virtual ~RawCubeChunk();

      bool isDirty() const {
        return m_dirty;
      }
      void setDirty(bool dirty) {
        m_dirty = dirty;
      }

      int getByteCount() const {
        return m_rawBytes.size();
      }

      const QByteArray &getRawData() const {
        return m_rawBytes;
      }
      /**
       * The engine may fill a large chunk as it is used: only the first
       * filledByteCount bytes hold the chunk's data, the rest is still to come
       * from the file or, for a chunk never written, is Null.
       */
      int filledByteCount() const {
        return m_filledBytes;
      }
      bool restIsNull() const {
        return m_restIsNull;
      }
      void setFilledByteCount(int filledBytes) {
        m_filledBytes = filledBytes;
      }
      void setUnfilled(bool restIsNull) {
        m_filledBytes = 0;
        m_restIsNull = restIsNull;
      }

      /**
       * The first storedByteCount bytes stand in the file as they are here,
       * written ahead by the engine; any change before that point takes it back.
       */
      int storedByteCount() const {
        return m_storedBytes;
      }
      void setStoredByteCount(int storedBytes) {
        m_storedBytes = storedBytes;
      }

      //! Gives up the bytes, leaving the chunk empty, so that the engine can reuse them.
      QByteArray takeRawData();
      void setRawData(QByteArray rawData);

      //! The chunk's own bytes, for the layouts that fill them straight from the file.
      char *getRawPointer() {
        return m_rawPointer;
      }
      const char *getRawPointer() const {
        return m_rawPointer;
      }

      unsigned char getChar(int offset) const;
      short getShort(int offset) const;
      float getFloat(int offset) const;

      void setData(unsigned char value, int offset);
      void setData(short value, int offset);
      void setData(const float &value, const int &offset);

      int sampleCount() const {
        return m_sampleCount;
      }
      int lineCount() const {
        return m_lineCount;
      }
      int bandCount() const {
        return m_bandCount;
      }
      int getStartSample() const {
        return m_startSample;
      }
      int getStartLine() const {
        return m_startLine;
      }
      int getStartBand() const {
        return m_startBand;
      }

    private:
      RawCubeChunk(const RawCubeChunk &) = delete;
      RawCubeChunk &operator=(const RawCubeChunk &) = delete;

      bool m_dirty;
      QByteArray m_rawBytes;
      char *m_rawPointer;
      int m_sampleCount;
      int m_lineCount;
      int m_bandCount;
      int m_startSample;
      int m_startLine;
      int m_startBand;
      int m_filledBytes;
      bool m_restIsNull;
      int m_storedBytes;
  };
}

#endif
