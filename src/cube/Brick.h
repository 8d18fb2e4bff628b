#ifndef Brick_h
#define Brick_h

#include "BufferManager.h"

namespace Tavi {
  class Cube;

  /**
   * Walks a block of any shape over a cube or over an extent of given size.
   * Bricks at the right and bottom edges keep their full shape.
   */
  class Brick : public BufferManager {
    public:
      using BufferManager::operator=;

      Brick(const Cube &cube, const int &bufNumSamples, const int &bufNumLines,
            const int &bufNumBands, bool reverse = false);
      Brick(int maxSamples, int maxLines, int maxBands, int bufNumSamples, int bufNumLines,
            int bufNumBands, PixelType type, bool reverse = false);

      bool SetBrick(int brick);

      //! A new shape and fresh arrays; the walk keeps its old steps.
      void Resize(int nsamps, int nlines, int nbands);

      int Bricks() const {
        return int(positionCount());
      }
  };
}

#endif
