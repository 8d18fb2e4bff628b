#ifndef CubeFixtures_h
#define CubeFixtures_h

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "Cube.h"
#include "LineManager.h"
#include "PixelType.h"

namespace Tavi {
  namespace Testing {
    using PixelFunction = std::function<double(int sample, int line, int band)>;

    //! Creates a cube of Real pixels holding f at every pixel and leaves it open for writing.
    inline std::unique_ptr<Cube> makeCube(const QString &path, int samples, int lines, int bands,
                                          const PixelFunction &f) {
      auto cube = std::make_unique<Cube>();
      cube->setDimensions(samples, lines, bands);
      cube->setPixelType(Real);
      cube->create(path);
      LineManager line(*cube);
      for (line.first(); !line.atEnd(); line.advance()) {
        for (int i = 0; i < line.size(); i++) {
          line[i] = f(line.Sample(i), line.Line(), line.Band());
        }
        cube->write(line);
      }
      return cube;
    }

    //! Creates an empty cube of Real pixels, every pixel Null.
    inline std::unique_ptr<Cube> makeEmptyCube(const QString &path, int samples, int lines,
                                               int bands) {
      auto cube = std::make_unique<Cube>();
      cube->setDimensions(samples, lines, bands);
      cube->setPixelType(Real);
      cube->create(path);
      return cube;
    }

    //! All pixels of one band, line after line.
    inline std::vector<double> bandValues(const Cube &cube, int band) {
      std::vector<double> values;
      LineManager line(cube);
      for (int l = 1; l <= cube.lineCount(); l++) {
        line.SetLine(l, band);
        cube.read(line);
        for (int i = 0; i < line.size(); i++) values.push_back(line[i]);
      }
      return values;
    }

    //! The value of one pixel.
    inline double pixel(const Cube &cube, int sample, int line, int band) {
      return bandValues(cube, band)[(line - 1) * cube.sampleCount() + sample - 1];
    }
  }
}

#endif
