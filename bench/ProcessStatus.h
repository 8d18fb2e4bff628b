#ifndef ProcessStatus_h
#define ProcessStatus_h

#include <cstring>

#include <QByteArray>
#include <QFile>

namespace Tavi {
  namespace Bench {
    /**
     * A field of the kernel's status of this process in kilobytes (such as
     * "VmRSS:" or "VmHWM:", the high-water mark, which starts anew when the
     * process starts its program), or -1 where the kernel gives none.
     */
    inline long processStatusKilobytes(const char *field) {
      QFile status("/proc/self/status");
      if (!status.open(QIODevice::ReadOnly)) return -1;
      for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
          return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLong();
        }
      }
      return -1;
    }
  }
}

#endif
