#include "CubeReading.h"

#include <algorithm>

#include "Brick.h"
#include "Cube.h"
#include "IException.h"
#include "LineManager.h"
#include "Pvl.h"

namespace Tavi {
  namespace Fuzzing {
    namespace {
      // A label may claim any size; buffers of a line are as large as the
      // label says, so only cubes of a size a fuzzer input can stand for are read.
      const int largestReadSamples = 4096;
      const int bandsRead = 4;

      void readLines(const Cube &cube) {
        if (cube.sampleCount() > largestReadSamples) {
          return;
        }
        LineManager line(cube);
        const int bands = std::min(cube.bandCount(), bandsRead);
        for (int band = 1; band <= bands; band++) {
          for (int number : {1, cube.lineCount()}) {
            line.SetLine(number, band);
            cube.read(line);
          }
        }
        // A block over the last corner reaches past every edge of the cube.
        Brick corner(cube, 3, 3, 2);
        corner.SetBasePosition(cube.sampleCount() - 1, cube.lineCount() - 1, cube.bandCount());
        cube.read(corner);
      }
    }

    void openAndReadCube(const QString &file) {
      Cube cube;
      try {
        cube.open(file, "r");
        cube.label();
        cube.labelSize(true);
        readLines(cube);
      }
      catch (IException &) {
      }
    }
  }
}
