#ifndef FileOpenCounter_h
#define FileOpenCounter_h

#include <sys/inotify.h>
#include <unistd.h>

#include <stdexcept>

#include <QMap>
#include <QString>
#include <QStringList>

namespace Tavi {
  namespace Testing {
    /**
     * Counts how often files of some folders are opened, through the
     * kernel's notifications: the count of a table read is taken from
     * outside the library, which has no counter of its own. An open is
     * queued while its call runs, so the count is complete when take() is
     * called after the reads. Closes are watched too, though not counted:
     * the kernel merges an event with an equal one queued just before it,
     * and a close between two opens of one file keeps them apart.
     */
    class FileOpenCounter {
      public:
        explicit FileOpenCounter(const QStringList &folders)
            : m_descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
          if (m_descriptor < 0) {
            throw std::runtime_error("cannot watch the opening of files");
          }
          for (const QString &folder : folders) {
            const int watch = inotify_add_watch(m_descriptor, folder.toLocal8Bit().constData(),
                                                IN_OPEN | IN_CLOSE);
            if (watch < 0) {
              throw std::runtime_error("cannot watch " + folder.toStdString());
            }
            m_folders.insert(watch, folder);
          }
        }

        ~FileOpenCounter() { close(m_descriptor); }

        FileOpenCounter(const FileOpenCounter &) = delete;
        FileOpenCounter &operator=(const FileOpenCounter &) = delete;

        //! The opens of each file (by path) since the last call; folders opened to list them are left out.
        QMap<QString, int> take() {
          alignas(struct inotify_event) char buffer[16384];
          while (true) {
            const ssize_t length = read(m_descriptor, buffer, sizeof(buffer));
            if (length <= 0) break;
            for (ssize_t offset = 0; offset < length;) {
              const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + offset);
              if (event->len > 0 && (event->mask & IN_OPEN) && !(event->mask & IN_ISDIR)) {
                m_counts[m_folders.value(event->wd) + "/" + QString::fromLocal8Bit(event->name)]++;
              }
              offset += sizeof(struct inotify_event) + event->len;
            }
          }
          QMap<QString, int> counts;
          counts.swap(m_counts);
          return counts;
        }

      private:
        int m_descriptor;
        QMap<int, QString> m_folders;
        QMap<QString, int> m_counts;
    };
  }
}

#endif
