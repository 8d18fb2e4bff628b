#ifndef NumberedCube_h
#define NumberedCube_h

#include <functional>

#include <QString>

#include "Cube.h"
#include "LineManager.h"

namespace Tavi {
  namespace Testing {
    /**
     * Creates a cube whose pixel (s, l, b) holds 100 b + l + s / 4, so every
     * pixel tells where it came from. configure may set more before creation.
     */
    inline void createCube(const QString &name, int samples, int lines, int bands,
                           const std::function<void(Cube &)> &configure = nullptr) {
      Cube cube;
      cube.setDimensions(samples, lines, bands);
      if (configure) {
        configure(cube);
      }
      cube.create(name);
      LineManager line(cube);
      for (line.first(); !line.atEnd(); line.advance()) {
        for (int i = 0; i < line.size(); i++) {
          line[i] = 100.0 * line.Band() + line.Line() + 0.25 * (i + 1);
        }
        cube.write(line);
      }
      cube.close();
    }

    //! The value of one pixel (1-based) of an open cube.
    inline double pixel(Cube &cube, int sample, int line, int band) {
      LineManager manager(cube);
      manager.SetLine(line, band);
      cube.read(manager);
      return manager[sample - 1];
    }
  }
}

#endif
