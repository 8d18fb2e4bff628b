/*
 * Turns a one-based line and band into the single zero-based position that the underlying buffer
 * manager steps through, with a buffer one full line wide.
 */
#include "LineManager.h"

#include "Cube.h"
#include "IException.h"
#include "IString.h"

namespace Tavi {
  LineManager::LineManager(const Cube &cube, bool reverse)
      : BufferManager(cube.sampleCount(), cube.lineCount(), cube.bandCount(), cube.sampleCount(),
                      1, 1, cube.pixelType(), reverse) {
  }

  bool LineManager::SetLine(int line, int band) {
    if (line < 1) {
      throw IException(IException::ProgrammerError,
                       "LineManager is unable to set the line to [" + toString(line) +
                           "]. Minimum line value is 1.",
                       TAVI_FILEINFO);
    }
    if (band < 1) {
      throw IException(IException::ProgrammerError,
                       "LineManager is unable to set the line for band [" + toString(band) +
                           "]. Minimum band value is 1.",
                       TAVI_FILEINFO);
    }
    return setpos(qint64(band - 1) * MaxLines() + line - 1);
  }
}
