#include "ReplacementFile.h"

#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DescriptorWriteBuffer.h"
#include "IException.h"
#include "Message.h"

namespace Tavi {
  namespace {
    QByteArray native(const QString &path) {
      return QFile::encodeName(path);
    }

    QString systemReason(const QString &action, const QString &path) {
      return action + " [" + path + "] failed: " + Message::SystemReason(errno);
    }

    //! Where a name leads once its symbolic links are followed, as far as they lead.
    QString followedLinks(const QString &name) {
      QFileInfo info(name);
      for (int depth = 0; depth < 40 && info.isSymLink(); depth++) {
        info.setFile(info.symLinkTarget());
      }
      return info.filePath();
    }

    /**
     * A name in the target's folder that no file has, made into an empty
     * file and recorded (before it is made, so that no signal finds it made
     * and unrecorded).
     */
    int createBeside(const QString &target, QString &made,
                     std::unique_ptr<TemporaryFileRegistry::Registration> &registration) {
      static const char letters[] =
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
      for (int attempt = 0; attempt < 100; attempt++) {
        QString suffix;
        for (int i = 0; i < 6; i++) {
          suffix += QChar(letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))]);
        }
        made = target + ".new-" + suffix;
        registration.reset(new TemporaryFileRegistry::Registration(made));
        // Created as any new file is, so the process's umask decides its permissions.
        const int descriptor =
            ::open(native(made).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
          registration->fileMade();
          return descriptor;
        }
        const int reason = errno;
        registration.reset();
        errno = reason;
        if (errno != EEXIST) {
          return descriptor;
        }
      }
      errno = EEXIST;
      return -1;
    }
  }


  ReplacementFile::ReplacementFile(const QString &target, const QString &failure)
      : m_target(followedLinks(target)), m_failure(failure), m_descriptor(-1),
        m_replacing(false), m_committed(false) {
    struct stat old;
    m_replacing = ::stat(native(m_target).constData(), &old) == 0;
    if (m_replacing && !S_ISREG(old.st_mode)) {
      fail("The file [" + m_target + "] is not a regular file (a FIFO, a device or a folder), "
           "which a new file must not take the place of");
    }
    m_descriptor = createBeside(m_target, m_path, m_registration);
    if (m_descriptor < 0) {
      const QString reason = systemReason("Creating a new file beside", m_target);
      m_path.clear();
      fail(reason);
    }
    if (m_replacing && ::fchmod(m_descriptor, old.st_mode & 07777) != 0) {
      const QString reason = systemReason("Setting the permissions of", m_target);
      discard();
      fail(reason);
    }
    // The file of the old permissions is the one an open for writing in
    // place would meet: one that this process may not write is refused.
    if (m_replacing &&
        ::faccessat(AT_FDCWD, native(m_path).constData(), W_OK, AT_EACCESS) != 0) {
      const QString reason = systemReason("Opening for writing", m_target);
      discard();
      fail(reason);
    }
  }


  ReplacementFile::~ReplacementFile() {
    if (!m_committed) {
      discard();
    }
  }


  void ReplacementFile::discard() {
    if (m_descriptor >= 0) {
      ::close(m_descriptor);
      m_descriptor = -1;
    }
    if (!m_path.isEmpty()) {
      ::unlink(native(m_path).constData());
      m_path.clear();
    }
    m_registration.reset();
  }


  void ReplacementFile::commit() {
    sync();
    putInPlace();
  }


  void ReplacementFile::sync() {
    // A file system that cannot sync (EINVAL) keeps the data in memory anyway.
    if (::fsync(m_descriptor) != 0 && errno != EINVAL) {
      fail(systemReason("Writing", m_target));
    }
    // Where an earlier write-back failed, the close may be what reports it.
    if (::close(m_descriptor) != 0 && errno != EINTR) {
      m_descriptor = -1;
      fail(systemReason("Writing", m_target));
    }
    m_descriptor = -1;
  }


  void ReplacementFile::putInPlace() {
    if (::rename(native(m_path).constData(), native(m_target).constData()) != 0) {
      fail(systemReason("Renaming the new file over", m_target));
    }
    m_committed = true;
    m_registration.reset();
  }


  void ReplacementFile::writeContents(const QByteArray &bytes) {
    struct stat status;
    if (!DescriptorWriteBuffer::writeWhole(m_descriptor, bytes.constData(), size_t(bytes.size()),
                                           0) ||
        ::fstat(m_descriptor, &status) != 0 ||
        (status.st_size > bytes.size() && ::ftruncate(m_descriptor, off_t(bytes.size())) != 0)) {
      fail(systemReason("Writing", m_target));
    }
  }


  void ReplacementFile::write(const QString &target, const QByteArray &bytes,
                              const QString &failure) {
    ReplacementFile file(target, failure);
    file.writeContents(bytes);
    file.commit();
  }


  void ReplacementFile::fail(const QString &reason) const {
    throw IException(IException(IException::IoError, reason, TAVI_FILEINFO), IException::IoError,
                     m_failure, TAVI_FILEINFO);
  }
}
