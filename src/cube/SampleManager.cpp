/*
 * Shapes the buffer as one sample by all lines by one band, and turns a sample and band into a
 * place in the walk.
 */
#include "SampleManager.h"

#include "Cube.h"
#include "IException.h"

namespace Tavi {
  SampleManager::SampleManager(const Cube &cube, bool reverse)
      : BufferManager(cube.sampleCount(), cube.lineCount(), cube.bandCount(), 1,
                      cube.lineCount(), 1, cube.pixelType(), reverse) {
  }

  bool SampleManager::SetSample(int sample, int band) {
    if (sample < 1) {
      throw IException(IException::ProgrammerError, "Invalid value for argument [sample]",
                       TAVI_FILEINFO);
    }
    if (band < 1) {
      throw IException(IException::ProgrammerError, "Invalid value for argument [band]",
                       TAVI_FILEINFO);
    }
    // Positions count from zero, band after band: with 100 samples, sample 3 of band 2 is position
    // 102.
    return setpos(qint64(band - 1) * MaxSamples() + sample - 1);
  }
}
