#ifndef PausedChild_h
#define PausedChild_h

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Tavi {
  namespace Testing {
    namespace PausedChildDetail {
      //! The child's end of the pipe that tells the test where it stopped.
      inline int report = -1;

      //! Tells the test and waits for the signal that ends the child: async-signal-safe.
      inline void reportAndWait() {
        const char byte = 'p';
        while (::write(report, &byte, 1) < 0 && errno == EINTR) {
        }
        for (;;) ::pause();
      }

      extern "C" inline void pauseOnFileSizeSignal(int) {
        reportAndWait();
      }
    }

    /**
     * Work done in a child process that stops part way and waits there for
     * the test to end it with a signal, as a user or a batch system ends a
     * run: where the work calls pauseHere(), or, with a byte count, inside
     * the write that takes a file past that many bytes (the file size
     * limit's signal stops it). The test learns of the stop through a pipe,
     * never by waiting for a time. Nothing the child does reaches the test's
     * process but the files it leaves; a child still there at the end is
     * killed.
     */
    class PausedChild {
      public:
        explicit PausedChild(const std::function<void()> &work, std::int64_t pauseAtBytes = 0) {
          int pipe[2];
          if (::pipe(pipe) != 0) return;
          m_child = ::fork();
          if (m_child == 0) {
            ::close(pipe[0]);
            PausedChildDetail::report = pipe[1];
            if (pauseAtBytes > 0) pauseAtFileSize(pauseAtBytes);
            try {
              work();
            }
            catch (...) {
              ::_exit(2);
            }
            ::_exit(0);
          }
          ::close(pipe[1]);
          m_report = pipe[0];
        }

        ~PausedChild() {
          if (m_child > 0) endWith(SIGKILL);
          if (m_report >= 0) ::close(m_report);
        }

        PausedChild(const PausedChild &) = delete;
        PausedChild &operator=(const PausedChild &) = delete;

        //! In the child's work: tells the test it stopped here, and waits.
        static void pauseHere() {
          PausedChildDetail::reportAndWait();
        }

        pid_t pid() const { return m_child; }

        //! Whether the child stopped where it was to; false when it ended first.
        bool paused() {
          if (m_child <= 0) return false;
          char byte = 0;
          ssize_t got;
          while ((got = ::read(m_report, &byte, 1)) < 0 && errno == EINTR) {
          }
          return got == 1;
        }

        //! Waits for the child to end by itself: the signal that ended it, or 0.
        int ended() {
          return endWith(0);
        }

        //! Sends the signal and waits for the child: the signal that ended it, or 0.
        int endWith(int signal) {
          if (m_child <= 0) return -1;
          // Signal 0 sends nothing.
          ::kill(m_child, signal);
          int status = 0;
          while (::waitpid(m_child, &status, 0) < 0 && errno == EINTR) {
          }
          m_child = 0;
          return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }

      private:
        static void pauseAtFileSize(std::int64_t bytes) {
          struct sigaction stop = {};
          stop.sa_handler = PausedChildDetail::pauseOnFileSizeSignal;
          sigemptyset(&stop.sa_mask);
          ::sigaction(SIGXFSZ, &stop, nullptr);
          rlimit limit;
          ::getrlimit(RLIMIT_FSIZE, &limit);
          limit.rlim_cur = rlim_t(bytes);
          ::setrlimit(RLIMIT_FSIZE, &limit);
        }

        pid_t m_child = -1;
        int m_report = -1;
    };
  }
}

#endif
