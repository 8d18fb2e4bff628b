#ifndef CubeReading_h
#define CubeReading_h

#include <QString>

namespace Tavi {
  namespace Fuzzing {
    //! Opens the cube read-only and reads its first and last lines of the first bands.
    void openAndReadCube(const QString &file);
  }
}

#endif
