/*
 * Makes a uniquely named folder under the system's temporary path and writes fixture files into
 * it, turning setup failures into exceptions so that a test stops at the cause.
 */
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace Tavi {
  namespace Testing {
    TemporaryFolder::TemporaryFolder() : m_dir(QDir::tempPath() + "/tavi-fixture-XXXXXX") {
      if (!m_dir.isValid()) {
        throw std::runtime_error("cannot create a temporary folder for a test fixture");
      }
    }

    QString TemporaryFolder::path() const {
      return m_dir.path();
    }

    QString TemporaryFolder::filePath(const QString &name) const {
      return m_dir.filePath(name);
    }

    QString TemporaryFolder::writeFile(const QString &name, const QByteArray &contents) const {
      QString fullPath = filePath(name);
      // Opening a file creates no folders, so a name such as "a/b.txt" needs "a" made first.
      QDir().mkpath(QFileInfo(fullPath).absolutePath());
      QFile file(fullPath);
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
          file.write(contents) != contents.size()) {
        throw std::runtime_error("cannot write the fixture file " + fullPath.toStdString());
      }
      // The file closes on return, so buffered bytes are flushed before the caller gets the path.
      return fullPath;
    }

    QByteArray contentsOf(const QString &path) {
      QFile file(path);
      file.open(QIODevice::ReadOnly);
      return file.readAll();
    }
  }
}
