#ifndef DamagedCubes_h
#define DamagedCubes_h

#include <QByteArray>
#include <QFile>
#include <QString>

#include "Cube.h"
#include "TemporaryFolder.h"

namespace Tavi {
  namespace Testing {
    /**
     * Damaged cube files as users meet them, for the tests of what reads
     * them: each is made in the folder and its path returned.
     */
    namespace DamagedCubes {
      //! A label whose PVL ends inside an array.
      inline QString unreadableLabel(const TemporaryFolder &folder) {
        return folder.writeFile("unreadable.cub",
                                "Object = TaviCube\n  Object = Core\n    Group = Dimensions\n"
                                "      Samples = (\n");
      }

      //! The cube at path cut to its label and the first bytes of its data.
      inline QString cutShort(const QString &path, qint64 keptDataBytes) {
        qint64 labelBytes = 0;
        {
          Cube cube;
          cube.open(path, "r");
          labelBytes = cube.labelSize(true);
        }
        QFile(path).resize(labelBytes + keptDataBytes);
        return path;
      }

      //! A cube ("letters.cub") whose label gives its samples as a word.
      inline QString samplesNotANumber(const TemporaryFolder &folder) {
        const QString path = folder.filePath("letters.cub");
        {
          Cube cube;
          cube.setDimensions(4, 3, 1);
          cube.create(path);
          cube.close();
        }
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        QByteArray label = file.read(4096);
        label.replace("Samples = 4", "Samples = abc");
        file.seek(0);
        file.write(label);
        return path;
      }

      //! A detached label ("detached.lbl") whose data file is gone.
      inline QString detachedWithoutData(const TemporaryFolder &folder, int samples, int lines) {
        Cube cube;
        cube.setDimensions(samples, lines, 1);
        cube.setLabelsAttached(false);
        cube.create(folder.filePath("detached.cub"));
        cube.close();
        QFile::remove(folder.filePath("detached.cub"));
        return folder.filePath("detached.lbl");
      }
    }
  }
}

#endif
