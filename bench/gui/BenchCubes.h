#ifndef BenchCubes_h
#define BenchCubes_h

#include <QFile>
#include <QString>

#include "Cube.h"
#include "LineManager.h"

namespace Tavi {
  namespace Bench {
    /**
     * A one-band Real cube of that shape in the folder, named after the
     * benchmark, whose pixels hold ((sample * 3 + line * 7) mod 10007) / 2;
     * kept between runs, so a second run reads the same file.
     */
    inline QString rampCube(const QString &folder, const QString &name, int samples, int lines) {
      const QString path =
          folder + QString("/%1-bench-%2x%3.cub").arg(name).arg(samples).arg(lines);
      if (QFile::exists(path)) return path;
      Cube cube;
      cube.setDimensions(samples, lines, 1);
      cube.setPixelType(Real);
      cube.create(path);
      LineManager line(cube);
      for (line.first(); !line.atEnd(); line.advance()) {
        for (int i = 0; i < line.size(); i++) {
          line[i] = double((line.Sample(i) * 3 + line.Line(i) * 7) % 10007) * 0.5;
        }
        cube.write(line);
      }
      cube.close();
      return path;
    }
  }
}

#endif
