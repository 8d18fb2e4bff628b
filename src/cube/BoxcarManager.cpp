/*
 * Sets up a one-pixel walk over the cube for a box whose base is shifted up and left.
 */
#include "BoxcarManager.h"

#include "Cube.h"

namespace Tavi {
  BoxcarManager::BoxcarManager(const Cube &cube, const int &boxSamples, const int &boxLines)
      : BufferManager(cube.sampleCount(), cube.lineCount(), cube.bandCount(), boxSamples,
                      boxLines, 1, cube.pixelType()) {
    SetIncrements(1, 1, 1);
    // Must follow SetIncrements, which zeroes the offsets. Size 5 gives -2, size 4 gives -1.
    SetOffsets(-((boxSamples - 1) / 2), -((boxLines - 1) / 2), 0);
  }
}
