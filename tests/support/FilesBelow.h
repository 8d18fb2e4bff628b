#ifndef FilesBelow_h
#define FilesBelow_h

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QString>
#include <QStringList>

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

    /**
     * The paths of the files that one listing of filesBelow has and the
     * other lacks or holds other bytes in, sorted: an empty list when both
     * list the same files.
     */
    inline QStringList changedFiles(const QMap<QString, QByteArray> &before,
                                    const QMap<QString, QByteArray> &after) {
      QStringList changed;
      for (auto file = before.begin(); file != before.end(); ++file) {
        if (after.value(file.key()) != file.value() || !after.contains(file.key())) {
          changed << file.key();
        }
      }
      for (auto file = after.begin(); file != after.end(); ++file) {
        if (!before.contains(file.key())) changed << file.key();
      }
      changed.sort();
      return changed;
    }
  }
}

#endif
