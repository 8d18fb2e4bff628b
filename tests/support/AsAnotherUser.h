#ifndef AsAnotherUser_h
#define AsAnotherUser_h

#include <functional>

#include <QByteArray>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace Tavi {
  namespace Testing {
    /**
     * Runs work in a child process and gives back the bytes it returned, so
     * that what the work changes in the process (its limits, its signal
     * handlers, state made once per process) ends with the child. A child
     * that fails or cannot write its answer fails the calling test and gives
     * no bytes.
     */
    inline QByteArray inChildProcess(const std::function<QByteArray()> &work) {
      int pipe[2];
      if (::pipe(pipe) != 0) {
        ADD_FAILURE() << "no pipe to the child process";
        return QByteArray();
      }
      const pid_t child = ::fork();
      if (child == 0) {
        ::close(pipe[0]);
        const QByteArray answer = work();
        ::_exit(::write(pipe[1], answer.constData(), size_t(answer.size())) < 0 ? 4 : 0);
      }
      ::close(pipe[1]);
      QByteArray answer;
      char bytes[4096];
      for (ssize_t got; child > 0 && (got = ::read(pipe[0], bytes, sizeof(bytes))) > 0;) {
        answer.append(bytes, int(got));
      }
      ::close(pipe[0]);
      int status = 0;
      if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
          WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the child process failed (status " << status << ")";
        return QByteArray();
      }
      return answer;
    }

    /**
     * Runs work in a child process that, when the tests run as root, first
     * becomes the unprivileged user 65534, and gives back the bytes the work
     * returned. Root reads and writes every file whatever its permissions, so
     * a test of a file or folder that may not be read or written runs its
     * reader this way. A child that cannot change user exits with 3.
     */
    inline QByteArray asAnotherUser(const std::function<QByteArray()> &work) {
      return inChildProcess([&]() {
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        return work();
      });
    }
  }
}

#endif
