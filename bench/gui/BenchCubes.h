#ifndef BenchCubes_h
#define BenchCubes_h

#include <QFile>
#include <QString>

#include "Cube.h"
#include "LineManager.h"

namespace Tavi {
  namespace Bench {
    /**
     * A Real cube of that shape at path whose pixel (sample, line, band),
     * 1-based, holds value(sample, line, band). A file already at path is
     * kept, so that a second run reads the cube the first one wrote.
     */
    template <typename PixelValue>
    QString writtenCube(const QString &path, int samples, int lines, int bands,
                        PixelValue value) {
      if (QFile::exists(path)) return path;
      Cube cube;
      cube.setDimensions(samples, lines, bands);
      cube.setPixelType(Real);
      cube.create(path);
      LineManager line(cube);
      for (line.first(); !line.atEnd(); line.advance()) {
        for (int i = 0; i < line.size(); i++) {
          line[i] = value(line.Sample(i), line.Line(i), line.Band(i));
        }
        cube.write(line);
      }
      cube.close();
      return path;
    }

    /**
     * A one-band Real cube of that shape in the folder, named after the
     * benchmark, whose pixels hold ((sample * 3 + line * 7) mod 10007) / 2;
     * kept between runs, so a second run reads the same file.
     */
    inline QString rampCube(const QString &folder, const QString &name, int samples, int lines) {
      const QString path =
          folder + QString("/%1-bench-%2x%3.cub").arg(name).arg(samples).arg(lines);
      return writtenCube(path, samples, lines, 1, [](int sample, int line, int) {
        return double((sample * 3 + line * 7) % 10007) * 0.5;
      });
    }
  }
}

#endif
