#include "DataFileIo.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#if defined(__linux__)
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif

#include <QFile>
#include <QString>

#include "IException.h"
#include "IString.h"
#include "Message.h"

namespace Tavi {
  namespace {
    //! What a read or write of count bytes at the position met: failing says which.
    QString failureText(const QString &name, const char *failing, qint64 count,
                        qint64 position) {
      return QString(failing).arg(name) + " [" + toString(BigInt(count)) +
             "] bytes at position [" + toString(BigInt(position)) + "]";
    }

    IException readFailure(const QString &name, qint64 count, qint64 position) {
      return IException(IException::IoError,
                        failureText(name, "Reading from the file [%1] failed with reading",
                                    count, position),
                        TAVI_FILEINFO);
    }

    //! A write the system refused, with its reason, which errno holds.
    IException writeFailure(const QString &name, qint64 count, qint64 position) {
      return IException(IException::IoError,
                        failureText(name, "Writing to the file [%1] failed with writing", count,
                                    position) +
                            ": " + Message::SystemReason(errno),
                        TAVI_FILEINFO);
    }

    //! Memory file systems hand out zeroed pages for a reservation, which costs more than it saves.
    bool keepsFilesInMemory(int handle) {
#if defined(__linux__)
      struct statfs system;
      return fstatfs(handle, &system) == 0 &&
             (system.f_type == TMPFS_MAGIC || system.f_type == RAMFS_MAGIC);
#else
      (void)handle;
      return false;
#endif
    }
  }

  void DataFileIo::read(QFile &file, const QString &name, qint64 position, char *into,
                        qint64 count) {
    if (!file.seek(position) || file.read(into, count) != count) {
      throw readFailure(name, count, position);
    }
  }

  void DataFileIo::requireReadable(const QFile &file, const QString &name, qint64 position,
                                   qint64 count) {
    if (file.size() < position + count) {
      throw readFailure(name, count, position);
    }
  }

  void DataFileIo::write(QFile &file, const QString &name, qint64 position, const char *from,
                         qint64 count) {
    writeGathered(file, name, position, {iovec{const_cast<char *>(from), size_t(count)}});
  }

  qint64 DataFileIo::writeGathered(QFile &file, const QString &name, qint64 position,
                                   const std::vector<iovec> &pieces) {
    const int handle = file.handle();
    std::vector<iovec> rest(pieces);
    qint64 left = 0;
    for (const iovec &piece : rest) {
      left += qint64(piece.iov_len);
    }
    const qint64 total = left;
    size_t first = 0;
    while (left > 0) {
      const int count = int(std::min(rest.size() - first, size_t(IOV_MAX)));
      const ssize_t written = pwritev(handle, rest.data() + first, count, off_t(position));
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        // A short write was asked again for the rest above, so that the
        // call that fails is the refusal and errno its reason; a call that
        // takes nothing without failing (no regular file does) leaves none.
        if (written == 0) errno = EIO;
        throw writeFailure(name, left, position);
      }
      position += written;
      left -= written;
      // A short write ends inside some piece: go on from there.
      size_t done = size_t(written);
      while (first < rest.size() && done >= rest[first].iov_len) {
        done -= rest[first].iov_len;
        first++;
      }
      if (done > 0) {
        rest[first].iov_base = static_cast<char *>(rest[first].iov_base) + done;
        rest[first].iov_len -= done;
      }
    }
    return total;
  }

  bool DataFileIo::readAhead(int handle, qint64 position, char *into, int count) {
    while (count > 0) {
      const ssize_t read = pread(handle, into, size_t(count), off_t(position));
      if (read < 0 && errno == EINTR) {
        continue;
      }
      if (read <= 0) {
        return false;
      }
      into += read;
      count -= int(read);
      position += read;
    }
    return true;
  }

  void DataFileIo::reserve(QFile &file, qint64 start, qint64 length) {
#if defined(__linux__)
    const int handle = file.handle();
    if (length > 0 && handle >= 0 && !keepsFilesInMemory(handle)) {
      (void)fallocate(handle, 0, off_t(start), off_t(length));
    }
#else
    (void)file;
    (void)start;
    (void)length;
#endif
  }
}
