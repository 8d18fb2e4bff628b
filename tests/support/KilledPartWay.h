#ifndef KilledPartWay_h
#define KilledPartWay_h

#include <csignal>
#include <cstdint>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Tavi {
  namespace Testing {
    /**
     * Runs the work in a child process that the system kills as it writes:
     * its file size limit is `bytes`, and the signal sent for a write past
     * it (SIGXFSZ) ends the process, as a kill in the middle of a write
     * would. The signal that ended the child, or 0 when the work finished
     * (or -1 when no child could be made). Nothing the child does reaches
     * the test's process but the files it leaves.
     */
    inline int killedPartWay(std::int64_t bytes, const std::function<void()> &work) {
      const pid_t child = ::fork();
      if (child < 0) {
        return -1;
      }
      if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit;
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
          work();
        }
        catch (...) {
          ::_exit(2);
        }
        ::_exit(0);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
  }
}

#endif
