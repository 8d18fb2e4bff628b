#ifndef CubeReading_h
#define CubeReading_h

#include <QString>

namespace Tavi {
  namespace Fuzzing {
    /**
     * Opens the cube read-only and reads it as far as the process's memory
     * limit and a bound on the pixels per input allow: every line of every
     * band of a cube within the bound, else the first, second, middle and
     * last two lines of those bands; the first and last columns; and a block
     * over each of the eight corners. A read that fails with the library's
     * error does not end the reading; anything else that leaves the library
     * ends the process and is a finding.
     */
    void openAndReadCube(const QString &file);
  }
}

#endif
