#ifndef FileSizeLimit_h
#define FileSizeLimit_h

#include <csignal>
#include <cstdint>
#include <stdexcept>

#include <sys/resource.h>

namespace Tavi {
  namespace Testing {
    /**
     * Makes every write of the process at or past a file offset fail, as a
     * full disk would, for as long as it lives: the file size limit is set
     * to the offset, and the signal the system sends for such a write is
     * ignored, so that the write fails with an error instead of ending the
     * process. Writes that begin before the offset stop short at it. Both
     * are restored when it goes, so that the writes that follow work again.
     */
    class FileSizeLimit {
      public:
        explicit FileSizeLimit(std::int64_t bytes) {
          if (getrlimit(RLIMIT_FSIZE, &m_before) != 0) {
            throw std::runtime_error("cannot read the file size limit");
          }
          struct sigaction ignore = {};
          ignore.sa_handler = SIG_IGN;
          sigemptyset(&ignore.sa_mask);
          sigaction(SIGXFSZ, &ignore, &m_signalBefore);
          rlimit limit = m_before;
          limit.rlim_cur = rlim_t(bytes);
          if (m_before.rlim_max != RLIM_INFINITY && limit.rlim_cur > m_before.rlim_max) {
            limit.rlim_cur = m_before.rlim_max;
          }
          if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            sigaction(SIGXFSZ, &m_signalBefore, nullptr);
            throw std::runtime_error("cannot set the file size limit");
          }
        }

        ~FileSizeLimit() {
          setrlimit(RLIMIT_FSIZE, &m_before);
          sigaction(SIGXFSZ, &m_signalBefore, nullptr);
        }

      private:
        FileSizeLimit(const FileSizeLimit &) = delete;
        FileSizeLimit &operator=(const FileSizeLimit &) = delete;

        rlimit m_before;
        struct sigaction m_signalBefore;
    };
  }
}

#endif
