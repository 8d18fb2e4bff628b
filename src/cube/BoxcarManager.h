#ifndef BoxcarManager_h
#define BoxcarManager_h

#include "BufferManager.h"

namespace Tavi {
  class Cube;

  /**
   * Steps a small box one pixel at a time over a cube, the box centred on the
   * pixel (an even box has the pixel at its size div 2-th column and row).
   * Near the edges the box reaches outside the cube.
   */
  class BoxcarManager : public BufferManager {
    public:
      using BufferManager::operator=;

      BoxcarManager(const Cube &cube, const int &boxSamples, const int &boxLines);
  };
}

#endif
