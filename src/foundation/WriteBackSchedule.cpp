#include "WriteBackSchedule.h"

#include <algorithm>

#if defined(__linux__)
#include <fcntl.h>
#endif

namespace Tavi {
  WriteBackSchedule::WriteBackSchedule(int descriptor)
      : m_descriptor(descriptor), m_supported(descriptor >= 0), m_first(0), m_end(0),
        m_gathered(0) {
  }


  void WriteBackSchedule::written(qint64 position, qint64 count) {
    if (!m_supported || count <= 0) {
      return;
    }
    if (m_gathered == 0) {
      m_first = position;
      m_end = position + count;
    }
    else {
      m_first = std::min(m_first, position);
      m_end = std::max(m_end, position + count);
    }
    m_gathered += count;
    if (m_gathered >= step) {
      start();
    }
  }


  void WriteBackSchedule::start() {
#if defined(__linux__)
    // A failure is only a lost hint: the sync before the rename writes the
    // same bytes. A system or file system that cannot (ENOSYS, EINVAL,
    // ESPIPE) is not asked again.
    if (::sync_file_range(m_descriptor, off_t(m_first), off_t(m_end - m_first),
                          SYNC_FILE_RANGE_WRITE) != 0) {
      m_supported = false;
    }
#else
    m_supported = false;
#endif
    m_gathered = 0;
  }
}
