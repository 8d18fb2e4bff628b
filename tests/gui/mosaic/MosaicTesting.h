#ifndef MosaicTesting_h
#define MosaicTesting_h

#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QMap>
#include <QString>
#include <QThreadPool>
#include <QVariant>

#include "CameraPlugins.h"
#include "FootprintText.h"
#include "FramerCube.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SceneFixtures.h"

namespace Tavi {
  namespace Testing {
    //! Keeps the process-wide pool's limit as it was: the mosaic's thread limit changes it.
    class PoolLimitKeeper {
      public:
        PoolLimitKeeper() : m_limit(QThreadPool::globalInstance()->maxThreadCount()) {}
        ~PoolLimitKeeper() { QThreadPool::globalInstance()->setMaxThreadCount(m_limit); }

      private:
        int m_limit;
    };

    //! A map-projected cube with a square footprint of the given corner (degrees) and size 4.
    inline QString projectedCube(const TemporaryFolder &folder, const QString &name, double west,
                                 double south) {
      return sceneCube(folder.filePath(name), squareFootprint(west, south, 4));
    }

    //! A FRAMER camera cube carrying a stored footprint square at the corner.
    inline QString framerCube(const TemporaryFolder &folder, const QString &name, double west,
                              double south) {
      installCameraPlugins();
      FramerCube framer(folder.path());
      const QString path = framer.storedCube(name, FramerFrame{16, 16, 64, 1, 1});
      storeFootprint(path, squareFootprint(west, south, 4).toLatin1());
      return path;
    }

    //! The hexadecimal stream text (Qt 4.8) of a display value map, as the first file format kept it.
    inline QString oldValues(const QMap<int, QVariant> &values) {
      QByteArray bytes;
      QDataStream stream(&bytes, QIODevice::WriteOnly);
      stream.setVersion(QDataStream::Qt_4_8);
      stream << values;
      return QString::fromLatin1(bytes.toHex());
    }

    //! One cube of a first-format project: its file and its old display values.
    struct OldCube {
      QString objectName;
      QString fileName;
      QMap<int, QVariant> values;
    };

    /**
     * A project file of the first format: a Cubes object, the file list's
     * MosaicFileList (one group naming the listed files by Cube keywords) and
     * a MosaicScene with a mapping and a ZOrdering of (file, z) pairs.
     */
    inline Pvl oldProject(const QList<OldCube> &cubes, const QStringList &listed,
                          const QList<QPair<QString, double>> &zValues, const PvlGroup &mapping) {
      Pvl project;
      PvlObject cubesObject("Cubes");
      for (const OldCube &cube : cubes) {
        PvlObject object(cube.objectName);
        object += PvlKeyword("FileName", cube.fileName);
        object += PvlKeyword("Values", oldValues(cube.values));
        cubesObject.addObject(object);
      }
      project.addObject(cubesObject);

      PvlObject fileList("MosaicFileList");
      fileList += PvlKeyword("SortColumn", "0");
      PvlObject group("Group1");
      group += PvlKeyword("Expanded", "Yes");
      for (const QString &name : listed) group += PvlKeyword("Cube", name);
      fileList.addObject(group);
      project.addObject(fileList);

      PvlObject scene("MosaicScene");
      scene.addGroup(mapping);
      PvlObject zOrdering("ZOrdering");
      for (const auto &entry : zValues) {
        PvlKeyword zValue("ZValue", entry.first);
        zValue += QString::number(entry.second);
        zOrdering += zValue;
      }
      scene.addObject(zOrdering);
      project.addObject(scene);
      return project;
    }

    //! The names of the root's objects, in order.
    inline QStringList objectNames(const PvlObject &parent) {
      QStringList names;
      for (int i = 0; i < parent.objects(); i++) names << parent.object(i).name();
      return names;
    }
  }
}

#endif
