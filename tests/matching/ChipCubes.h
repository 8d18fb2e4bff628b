#ifndef ChipCubes_h
#define ChipCubes_h

#include <functional>

#include <QString>

#include "Cube.h"
#include "LineManager.h"
#include "PixelType.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace Testing {
    //! How a test cube is stored.
    struct CubeLayout {
      PixelType type = Real;
      Cube::Format format = Cube::Bsq;
    };

    /**
     * Writes a one-band cube whose pixel (sample, line) holds value(sample,
     * line), stored as the layout says (integer types store whole values
     * with base 0 and multiplier 1), and returns its path.
     */
    inline QString writeCube(const QString &path, int samples, int lines,
                             const std::function<double(int, int)> &value,
                             CubeLayout layout = CubeLayout()) {
      Cube cube;
      cube.setDimensions(samples, lines, 1);
      cube.setPixelType(layout.type);
      cube.setFormat(layout.format);
      if (layout.type != Real && layout.type != Double) {
        cube.setBaseMultiplier(0.0, 1.0);
      }
      cube.create(path);
      LineManager line(cube);
      for (int l = 1; l <= lines; l++) {
        line.SetLine(l, 1);
        for (int s = 1; s <= samples; s++) {
          line[s - 1] = value(s, l);
        }
        cube.write(line);
      }
      cube.close();
      return path;
    }

    //! Refills the one band of an existing cube with value(sample, line).
    inline void fillCube(const QString &path, const std::function<double(int, int)> &value) {
      Cube cube;
      cube.open(path, "rw");
      LineManager line(cube);
      for (int l = 1; l <= cube.lineCount(); l++) {
        line.SetLine(l, 1);
        for (int s = 1; s <= cube.sampleCount(); s++) line[s - 1] = value(s, l);
        cube.write(line);
      }
    }
  }
}

#endif
