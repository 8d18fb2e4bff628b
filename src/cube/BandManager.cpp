/*
 * Shapes a BufferManager as one sample by one line by all bands, and turns a 1-based pixel
 * coordinate into its position.
 */
#include "BandManager.h"

#include "Cube.h"
#include "IException.h"

namespace Tavi {
  BandManager::BandManager(const Cube &cube, bool reverse)
      : BufferManager(cube.sampleCount(), cube.lineCount(), cube.bandCount(), 1, 1,
                      cube.bandCount(), cube.pixelType(), reverse) {
  }

  bool BandManager::SetBand(int sample, int line) {
    if (sample < 1) {
      throw IException(IException::ProgrammerError, "Invalid value for argument [sample]",
                       TAVI_FILEINFO);
    }
    if (line < 1) {
      throw IException(IException::ProgrammerError, "Invalid value for argument [line]",
                       TAVI_FILEINFO);
    }
    return setpos(qint64(line - 1) * MaxSamples() + sample - 1);
  }
}
