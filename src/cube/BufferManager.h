#ifndef BufferManager_h
#define BufferManager_h

#include "Buffer.h"

namespace Tavi {
  /**
   * A Buffer that walks a fixed shape over a cube: each position places the
   * buffer on the next block, and the manager says when the cube is exhausted.
   * Processing programs read the buffer at each position, work on it, write it
   * back and advance. Positioning only moves the base position; it neither
   * reads nor clears pixels.
   */
  class BufferManager : public Buffer {
    public:
      BufferManager();
      BufferManager(int maxsamps, int maxlines, int maxbands, int bufsamps, int buflines,
                    int bufbands, PixelType type, bool reverse = false);
      BufferManager(const BufferManager &other);
      ~BufferManager();

      BufferManager &operator=(const BufferManager &other);
      BufferManager &operator=(const double &value) {
        Buffer::operator=(value);
        return *this;
      }

      //! Exchanges the walks of the two managers; the buffers stay where they are.
      void swap(BufferManager &other);

      bool first() {
        return setpos(0);
      }
      bool advance() {
        return setpos(p_currentMap + 1);
      }
      bool atEnd() const {
        return p_currentMap >= p_nmaps;
      }

      qint64 positionCount() const {
        return p_nmaps;
      }
      qint64 position() const {
        return p_currentMap;
      }

      //! Moves to a position; true while it lies inside the walk.
      bool setpos(qint64 map);

      //! Sets the steps of the walk and goes back to its first position.
      void SetIncrements(int sinc, int linc, int binc);
      //! Shifts the buffer's base away from the current position.
      void SetOffsets(int soff, int loff, int boff);

    protected:

      int MaxSamples() const {
        return p_maxSamps;
      }
      int MaxLines() const {
        return p_maxLines;
      }
      int MaxBands() const {
        return p_maxBands;
      }

    private:
      int p_maxSamps;
      int p_maxLines;
      int p_maxBands;
      int p_sinc;
      int p_linc;
      int p_binc;
      int p_soff;
      int p_loff;
      int p_boff;
      int p_currentSample;
      int p_currentLine;
      int p_currentBand;
      qint64 p_nmaps;
      qint64 p_currentMap;
      bool p_reverse;
  };
}

#endif
