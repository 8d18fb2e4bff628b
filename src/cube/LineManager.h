#ifndef LineManager_h
#define LineManager_h

#include "BufferManager.h"

namespace Tavi {
  class Cube;

  //! Walks one whole line of one band at a time over a cube.
  class LineManager : public BufferManager {
    public:
      using BufferManager::operator=;

      LineManager(const Cube &cube, bool reverse = false);

      //! Positions on a line of a band; lines past the line count run on into the next band.
      bool SetLine(int line, int band = 1);
  };
}

#endif
