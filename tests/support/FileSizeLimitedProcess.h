#ifndef FileSizeLimitedProcess_h
#define FileSizeLimitedProcess_h

#include <csignal>
#include <cstdint>

#include <QProcess>

#include <sys/resource.h>

namespace Tavi {
  namespace Testing {
    /**
     * A child program started with a file size limit and with the system's
     * own action for the signal of a write past it, which ends the process,
     * whatever the test's process does with that signal (a FileSizeLimit
     * ignores it, and an ignored signal stays ignored across exec). What the
     * child then does about such a write is its own doing.
     */
    class FileSizeLimitedProcess : public QProcess {
      public:
        explicit FileSizeLimitedProcess(std::int64_t bytes) {
          getrlimit(RLIMIT_FSIZE, &m_limit);
          m_limit.rlim_cur = rlim_t(bytes);
          if (m_limit.rlim_max != RLIM_INFINITY && m_limit.rlim_cur > m_limit.rlim_max) {
            m_limit.rlim_cur = m_limit.rlim_max;
          }
        }

      protected:
        // Runs in the child between fork and exec.
        void setupChildProcess() override {
          std::signal(SIGXFSZ, SIG_DFL);
          setrlimit(RLIMIT_FSIZE, &m_limit);
        }

      private:
        rlimit m_limit;
    };
  }
}

#endif
