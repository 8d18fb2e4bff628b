#include "FileIdentity.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include "FileName.h"
#include "IException.h"

namespace Tavi {
  namespace {
    /**
     * The canonical form of a path that may not exist yet: its nearest
     * existing folder made canonical, then the rest as written.
     */
    QString canonicalOf(const QString &path) {
      // An empty name (one of attributes only, as "+Bsq") names no place; its
      // folder was the empty one again, and the climb below never ended.
      if (path.isEmpty()) return QString();
      const QFileInfo info(path);
      const QString canonical = info.canonicalFilePath();
      if (!canonical.isEmpty()) return canonical;
      QFileInfo folder(info.absolutePath());
      QString rest = info.fileName();
      while (!folder.exists() && !folder.isRoot() && folder.absoluteFilePath() != "/" &&
             folder.absolutePath() != folder.absoluteFilePath() && !folder.absolutePath().isEmpty()) {
        rest = folder.fileName() + "/" + rest;
        folder = QFileInfo(folder.absolutePath());
      }
      const QString base = folder.canonicalFilePath();
      return QDir::cleanPath((base.isEmpty() ? folder.absoluteFilePath() : base) + "/" + rest);
    }
  }


  FileIdentity::FileIdentity(const QString &fileName)
      : m_name(fileName), m_exists(false), m_regular(false), m_device(0), m_inode(0) {
    const QString path = FileName(fileName).expanded();
    m_canonicalPath = canonicalOf(path);
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
      m_exists = true;
      m_regular = S_ISREG(status.st_mode);
      m_device = status.st_dev;
      m_inode = status.st_ino;
    }
  }


  bool FileIdentity::isSameFileAs(const FileIdentity &other) const {
    if (m_exists && other.m_exists) {
      return m_device == other.m_device && m_inode == other.m_inode;
    }
    return m_canonicalPath == other.m_canonicalPath;
  }


  void FileIdentity::refuseOutputOverInput(const QStringList &outputs, const QStringList &inputs) {
    for (const QString &output : outputs) {
      const FileIdentity written(output);
      for (const QString &input : inputs) {
        if (written.isSameFileAs(FileIdentity(input))) {
          throw IException(IException::UserError,
                           "The output file [" + output + "] is the input file [" + input +
                               "]; writing it would destroy the input before it is read",
                           TAVI_FILEINFO);
        }
      }
    }
  }


  void FileIdentity::requireRegularFile(const QString &fileName, const QString &role) {
    if (FileIdentity(fileName).isSpecial()) {
      throw IException(IException::IoError, notRegularFileMessage(fileName, role), TAVI_FILEINFO);
    }
  }


  QString FileIdentity::notRegularFileMessage(const QString &fileName, const QString &role) {
    return "The " + role + " [" + fileName +
           "] is not a regular file (a FIFO, a device or a folder) and cannot be read as one";
  }
}
