#ifndef SmallFileSystem_h
#define SmallFileSystem_h

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

namespace Tavi {
  namespace Testing {
    /**
     * A file system of its own, a few hundred KiB of memory (tmpfs) mounted
     * on a temporary folder, for writes that must meet a full disk. Mounting
     * needs root; where the system refuses it, mounted() is false and
     * whyNot() says why, for the test to skip with. It is unmounted, with
     * whatever it holds, when it goes.
     */
    class SmallFileSystem {
      public:
        explicit SmallFileSystem(int kibibytes)
            : m_folder(QDir::tempPath() + "/tavi-small-XXXXXX") {
          const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k,mode=0755";
          if (!m_folder.isValid()) {
            m_whyNot = "no temporary folder to mount a file system on";
          }
          else if (::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs",
                           MS_NOSUID | MS_NODEV, options.constData()) != 0) {
            m_whyNot = "a tmpfs cannot be mounted here (" + std::string(std::strerror(errno)) +
                       "); mounting needs root";
          }
          else {
            m_mounted = true;
          }
        }

        ~SmallFileSystem() {
          if (m_mounted) {
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
          }
        }

        bool mounted() const { return m_mounted; }
        const std::string &whyNot() const { return m_whyNot; }
        QString path() const { return m_folder.path(); }
        QString filePath(const QString &name) const { return m_folder.filePath(name); }

        /**
         * Fills the file system with a file of that name until a write
         * fails, then gives back the last `leaveFree` bytes, so that little
         * more than that can still be written.
         */
        void fill(const QString &name, qint64 leaveFree) const {
          QFile file(filePath(name));
          file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
          const QByteArray block(4096, 'x');
          while (file.write(block) == block.size()) {
          }
          file.resize(std::max<qint64>(0, file.size() - leaveFree));
        }

        //! Mounts the file system again read-only or writable; false when the system refuses.
        bool setReadOnly(bool readOnly) const {
          const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
          return m_mounted && ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(),
                                      "tmpfs", flags, nullptr) == 0;
        }

      private:
        SmallFileSystem(const SmallFileSystem &) = delete;
        SmallFileSystem &operator=(const SmallFileSystem &) = delete;

        QTemporaryDir m_folder;
        bool m_mounted = false;
        std::string m_whyNot;
    };
  }
}

#endif
