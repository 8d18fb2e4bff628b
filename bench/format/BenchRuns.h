#ifndef BenchRuns_h
#define BenchRuns_h

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QStringList>

#include "../BenchmarkMain.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "../PlainFileCopy.h"
#include "IException.h"

extern char **environ;

namespace Tavi {
  namespace Bench {
    //! The image's side: TAVI_BENCH_SIZE, else the benchmark's own.
    inline int imageSide(int fallback) {
      const QByteArray side = qgetenv("TAVI_BENCH_SIZE");
      return side.isEmpty() ? fallback : side.toInt();
    }

    //! The rounds each figure is the median of: TAVI_BENCH_ROUNDS, else the benchmark's own.
    inline int rounds(int fallback) {
      const QByteArray count = qgetenv("TAVI_BENCH_ROUNDS");
      return count.isEmpty() ? fallback : std::max(1, count.toInt());
    }

    //! Wall seconds of one run, its old output removed and the disk settled first.
    inline double timedRun(const QString &target, const std::function<void()> &run) {
      QFile::remove(target);
      settleFileSystem(QFile::encodeName(target.section('/', 0, -2)));
      const auto start = std::chrono::steady_clock::now();
      run();
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    inline double median(std::vector<double> values) {
      std::sort(values.begin(), values.end());
      return values[values.size() / 2];
    }

    //! A finished process: its wall seconds, its peak resident memory and whether it succeeded.
    struct Measured {
      double seconds;
      double peakMiB;
      bool ok;
    };

    /**
     * Runs a program with its arguments as a process and waits for it. The
     * peers run so, and Tavi's side runs so too (runTask), so that both pay
     * for a process's start, its libraries' loading and its exit alike.
     */
    inline Measured runProcess(const QStringList &command) {
      std::vector<QByteArray> arguments;
      for (const QString &argument : command) arguments.push_back(argument.toLocal8Bit());
      std::vector<char *> argv;
      for (QByteArray &argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      const auto start = std::chrono::steady_clock::now();
      pid_t child = 0;
      if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return {0, 0, false};
      }
      int status = 0;
      struct rusage usage = {};
      const bool waited = ::wait4(child, &status, 0, &usage) == child;
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      return {seconds, usage.ru_maxrss / 1024.0,
              waited && WIFEXITED(status) && WEXITSTATUS(status) == 0};
    }

    //! Work a benchmark program does in a process of its own, given the arguments.
    using Task = std::function<void(const QStringList &)>;

    inline std::map<QString, Task> &tasks() {
      static std::map<QString, Task> registered;
      return registered;
    }

    //! Names work that runTask can start in a process of this program.
    inline void addTask(const QString &name, const Task &task) {
      tasks()[name] = task;
    }

    /**
     * Runs the named task in a new process of this same program (started
     * with the task's name in TAVI_BENCH_TASK), as a peer tool runs.
     */
    inline Measured runTask(const QString &name, const QStringList &arguments) {
      ::setenv("TAVI_BENCH_TASK", name.toLocal8Bit().constData(), 1);
      const Measured measured = runProcess(QStringList{"/proc/self/exe"} + arguments);
      ::unsetenv("TAVI_BENCH_TASK");
      return measured;
    }

    /**
     * The start of main() in a program that runs tasks: a process started by
     * runTask runs its task with its arguments and ends, returning its exit
     * status; the benchmark program itself gets -1 and goes on.
     */
    inline int runTaskIfAsked(int argc, char **argv) {
      const char *name = std::getenv("TAVI_BENCH_TASK");
      if (!name) return -1;
      const auto task = tasks().find(QString::fromLocal8Bit(name));
      if (task == tasks().end()) return 2;
      QStringList arguments;
      for (int i = 1; i < argc; i++) arguments << QString::fromLocal8Bit(argv[i]);
      try {
        task->second(arguments);
      }
      catch (IException &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
      }
      return 0;
    }

    //! A measured run that must succeed.
    inline double secondsOf(const Measured &measured, const QString &what) {
      if (!measured.ok) {
        throw IException(IException::IoError, what + " failed", TAVI_FILEINFO);
      }
      return measured.seconds;
    }
  }
}

#endif
