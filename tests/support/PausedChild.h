#ifndef PausedChild_h
#define PausedChild_h

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace Tavi {
  namespace Testing {
    namespace PausedChildDetail {
      //! The child's end of the pipe that tells the test where it stopped.
      inline int report = -1;

      //! The variable that tells a started program its end of the pipe and the byte count.
      inline const char *const instructions = "TAVI_PAUSED_CHILD";

      /**
       * Tells the test and waits for the signal that ends the child:
       * async-signal-safe. The wait lets every signal through, whatever the
       * mask it is called under: in a signal handler that mask may block
       * them all (a thread sanitizer build runs handlers late, with every
       * signal blocked), and a pause under it would never end.
       */
      inline void reportAndWait() {
        const char byte = 'p';
        while (::write(report, &byte, 1) < 0 && errno == EINTR) {
        }
        sigset_t none;
        sigemptyset(&none);
        for (;;) ::sigsuspend(&none);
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
     *
     * The work may be a program, started afresh in the child: a program
     * ended by a signal is ended by its own handlers, which a fork of a
     * test's process that runs threads cannot be trusted to run (the thread
     * sanitizer stops running them in such a fork). The program calls
     * stopAsTheTestAsks() once its set-up is done, and stops inside the
     * write past the byte count after it, or where it calls pauseHere().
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

        //! The program, with the test's environment, its arguments after its own name.
        PausedChild(const std::string &program, const std::vector<std::string> &arguments,
                    std::int64_t pauseAtBytes = 0) {
          int pipe[2];
          if (::pipe(pipe) != 0) return;
          std::vector<std::string> words{program};
          words.insert(words.end(), arguments.begin(), arguments.end());
          std::vector<std::string> variables = environmentWith(pipe[1], pauseAtBytes);
          const std::vector<char *> argv = pointersTo(words);
          const std::vector<char *> envp = pointersTo(variables);
          m_child = ::fork();
          if (m_child == 0) {
            ::close(pipe[0]);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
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

        /**
         * In a program a PausedChild started: takes the test's end of the
         * pipe and, with a byte count, stops inside the write past it from
         * here on. Nothing in a program started otherwise.
         */
        static void stopAsTheTestAsks() {
          const char *asked = std::getenv(PausedChildDetail::instructions);
          int report = -1;
          long long bytes = 0;
          if (!asked || std::sscanf(asked, "%d %lld", &report, &bytes) != 2) return;
          PausedChildDetail::report = report;
          if (bytes > 0) pauseAtFileSize(bytes);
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

        //! The test's environment, with the instructions for the program in place of any before.
        static std::vector<std::string> environmentWith(int report, std::int64_t bytes) {
          const std::string name = std::string(PausedChildDetail::instructions) + "=";
          std::vector<std::string> variables;
          for (char **variable = environ; *variable; variable++) {
            if (std::strncmp(*variable, name.c_str(), name.size()) != 0) {
              variables.push_back(*variable);
            }
          }
          variables.push_back(name + std::to_string(report) + " " + std::to_string(bytes));
          return variables;
        }

        //! The words as execve takes them: made before the fork, which may not allocate after it.
        static std::vector<char *> pointersTo(std::vector<std::string> &words) {
          std::vector<char *> pointers;
          for (std::string &word : words) pointers.push_back(&word[0]);
          pointers.push_back(nullptr);
          return pointers;
        }

        pid_t m_child = -1;
        int m_report = -1;
    };
  }
}

#endif
