#ifndef ProcessCubes_h
#define ProcessCubes_h

#include <functional>
#include <vector>

#include <QFile>
#include <QString>

#include "Cube.h"
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "LineManager.h"

namespace Tavi {
  namespace Testing {
    //! The value a fixture cube holds at a 1-based sample, line and band.
    using PixelValue = std::function<double(int sample, int line, int band)>;

    inline double countingValue(int sample, int line, int band) {
      return 1000.0 * band + 10.0 * line + sample;
    }

    //! Creates a small cube filled with value(sample, line, band).
    inline void makeCube(const QString &name, int samples, int lines, int bands,
                         const PixelValue &value = countingValue, PixelType type = Real,
                         double base = 0.0, double multiplier = 1.0,
                         Cube::Format format = Cube::Tile) {
      QFile::remove(name);
      Cube cube;
      cube.setFormat(format);
      cube.setDimensions(samples, lines, bands);
      cube.setPixelType(type);
      if (type != Real && type != Double) {
        cube.setBaseMultiplier(base, multiplier);
      }
      cube.create(name);
      LineManager line(cube);
      for (line.first(); !line.atEnd(); line.advance()) {
        for (int i = 0; i < line.size(); i++) {
          line[i] = value(i + 1, line.Line(), line.Band());
        }
        cube.write(line);
      }
      cube.close();
    }

    //! Every pixel of a cube, samples fastest, then lines, then bands.
    inline std::vector<double> cubePixels(const QString &name) {
      Cube cube;
      cube.open(name);
      std::vector<double> pixels;
      LineManager line(cube);
      for (line.first(); !line.atEnd(); line.advance()) {
        cube.read(line);
        pixels.insert(pixels.end(), line.DoubleData(), line.DoubleData() + line.size());
      }
      return pixels;
    }

    //! The expected pixels of a cube of the given size, in cubePixels order.
    inline std::vector<double> expectedPixels(int samples, int lines, int bands,
                                              const PixelValue &value) {
      std::vector<double> pixels;
      for (int b = 1; b <= bands; b++) {
        for (int l = 1; l <= lines; l++) {
          for (int s = 1; s <= samples; s++) {
            pixels.push_back(value(s, l, b));
          }
        }
      }
      return pixels;
    }

    //! An output attribute for a Real cube of its own range.
    inline CubeAttributeOutput realOutput() {
      CubeAttributeOutput att;
      att.setPixelType(Real);
      return att;
    }
  }
}

#endif
