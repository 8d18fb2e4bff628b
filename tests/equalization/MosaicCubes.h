#ifndef MosaicCubes_h
#define MosaicCubes_h

#include <QFile>
#include <QString>
#include <QStringList>

#include <cmath>
#include <functional>

#include "../process/ProcessCubes.h"
#include "../projection/ProjectionPlugins.h"
#include "Cube.h"
#include "MosaicMapping.h"
#include "TemporaryFolder.h"

namespace Tavi {
  namespace Testing {
    //! A value at a 1-based mosaic sample and line of a band.
    using MosaicValue = std::function<double(int sample, int line, int band)>;

    /**
     * The synthetic scene: whole numbers around 100 whose lines alternate
     * above and below it, so that every window of an even number of lines
     * averages exactly 100, as the whole scene does, and every sum is exact.
     */
    inline double scene(int sample, int line, int band) {
      const int sign = (line % 2) ? 1 : -1;
      return 100.0 + band * sign * (1 + sample % 5);
    }

    //! A projected cube at a mosaic offset holding value at each of its mosaic pixels.
    inline QString mosaicCube(const TemporaryFolder &folder, const QString &name, int ox, int oy,
                              int samples, int lines, int bands, const MosaicValue &value,
                              PixelType type = Real,
                              double resolution = MosaicResolution) {
      const QString path = folder.filePath(name);
      makeCube(path, samples, lines, bands,
               [&value, ox, oy](int s, int l, int b) { return value(ox + s, oy + l, b); }, type);
      Cube cube;
      cube.open(path, "rw");
      cube.putGroup(mosaicMapping(ox, oy, resolution));
      return path;
    }

    //! The scene as seen by an image of this gain and offset.
    inline MosaicValue seenAs(double gain, double offset) {
      return [gain, offset](int s, int l, int b) { return gain * scene(s, l, b) + offset; };
    }

    //! A list file of one name per line.
    inline QString listFile(const TemporaryFolder &folder, const QString &name,
                            const QStringList &entries) {
      return folder.writeFile(name, (entries.join("\n") + "\n").toLatin1());
    }
  }
}

#endif
