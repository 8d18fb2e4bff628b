#ifndef ReplacingProcesses_h
#define ReplacingProcesses_h

#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "IException.h"

namespace Tavi {
  namespace Testing {
    /**
     * Child processes that each write one file's next version over and
     * over, as runs side by side write one output name, while the test
     * reads that name. The constructor returns once every child has written
     * a version; stop() tells them to end and answers whether every one
     * ended well. The children are told through a pipe whose write end
     * only the test holds: they look at it between versions, and its
     * closing (by stop(), or by the test's end) ends them. A child ends
     * with status 2 when a write fails, its reason on standard error.
     */
    class ReplacingProcesses {
      public:
        //! write(child, version) writes that version of the file; versions count from 1.
        ReplacingProcesses(int children, const std::function<void(int, int)> &write)
            : m_requested(children) {
          int stop[2], ready[2];
          if (::pipe(stop) != 0 || ::pipe(ready) != 0) {
            return;
          }
          for (int child = 0; child < children; child++) {
            const pid_t pid = ::fork();
            if (pid == 0) {
              ::close(stop[1]);
              ::close(ready[0]);
              ::_exit(writeUntilStopped(child, write, stop[0], ready[1]));
            }
            if (pid > 0) {
              m_children.push_back(pid);
            }
          }
          ::close(stop[0]);
          ::close(ready[1]);
          m_stop = stop[1];
          // Every child says so once it has written a version; a child that
          // ends first leaves a byte missing at the pipe's end.
          char byte;
          for (size_t started = 0; started < m_children.size(); started++) {
            if (::read(ready[0], &byte, 1) != 1) {
              break;
            }
            m_started++;
          }
          ::close(ready[0]);
        }

        ~ReplacingProcesses() { stop(); }

        ReplacingProcesses(const ReplacingProcesses &) = delete;
        ReplacingProcesses &operator=(const ReplacingProcesses &) = delete;

        //! Whether every child was made and had written a version when the constructor returned.
        bool started() const { return m_started == m_requested; }

        //! Ends the children; whether each of them ended well.
        bool stop() {
          if (m_stop >= 0) {
            ::close(m_stop);
            m_stop = -1;
          }
          bool well = true;
          for (const pid_t child : m_children) {
            int status = 0;
            well = ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                   WEXITSTATUS(status) == 0 && well;
          }
          m_children.clear();
          return well;
        }

      private:
        static int writeUntilStopped(int child, const std::function<void(int, int)> &write,
                                     int stop, int ready) {
          try {
            for (int version = 1;; version++) {
              write(child, version);
              if (version == 1 && ::write(ready, "w", 1) != 1) {
                return 2;
              }
              pollfd told = {stop, POLLIN, 0};
              if (::poll(&told, 1, 0) != 0) {
                return 0;
              }
            }
          }
          catch (IException &e) {
            std::fprintf(stderr, "%s\n", e.what());
          }
          catch (std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
          }
          return 2;
        }

        std::vector<pid_t> m_children;
        int m_requested;
        int m_stop = -1;
        int m_started = 0;
    };
  }
}

#endif
