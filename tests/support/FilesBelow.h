#ifndef FilesBelow_h
#define FilesBelow_h

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QString>

#include "TemporaryFolder.h"

namespace Tavi {
  namespace Testing {
    //! Every file below a folder, by its path relative to the folder, with its bytes.
    inline QMap<QString, QByteArray> filesBelow(const QString &folder) {
      QMap<QString, QByteArray> files;
      QDirIterator entries(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (entries.hasNext()) {
        const QString path = entries.next();
        files.insert(QDir(folder).relativeFilePath(path), contentsOf(path));
      }
      return files;
    }
  }
}

#endif
