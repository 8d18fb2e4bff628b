// The example program run from its command line and ended by a signal while
// it writes its map over the map of an earlier run, as Ctrl+C, a batch
// system's kill, a closed terminal, a reader of its output that went away or
// a CPU time limit end it: it ends with the signal's status, leaves no
// temporary file, and the earlier run's cubes and products stay byte for
// byte.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ExampleEnvironment.h"
#include "FilesBelow.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The signals that end a program and that it catches to remove its temporary files first.
  const int endingSignals[] = {SIGALRM, SIGHUP,    SIGINT,  SIGPIPE, SIGQUIT, SIGTERM,
                               SIGPOLL, SIGPROF, SIGVTALRM, SIGXCPU, SIGUSR1, SIGUSR2};

  /**
   * A home whose preferences let a run replace an earlier run's outputs, as
   * the installation's do, and a folder in it to run the example in.
   */
  class ExampleHome {
    public:
      //! With its progress shown on its output, as by default, or not.
      explicit ExampleHome(bool progress = false) : m_run(m_home.filePath("run")) {
        QDir().mkpath(m_run);
        m_environment = exampleEnvironment(
            m_home,
            QByteArray("Group = UserInterface\n  ProgressBar = ") + (progress ? "On" : "Off") +
                "\nEnd_Group\n"
            "Group = SessionLog\n  TerminalOutput = Off\n  FileOutput = Off\nEnd_Group\n"
            "Group = FileCustomization\n  Overwrite = Allow\nEnd_Group\n"
            "Group = CubeCustomization\n  MaximumSize = 12\n  Overwrite = Allow\n"
            "End_Group\nEnd\n");
      }

      //! A whole run: its exit status, and what it wrote.
      int run(const QStringList &arguments, QByteArray &output) const {
        QProcess example;
        example.setProcessEnvironment(m_environment);
        example.setWorkingDirectory(m_run);
        example.setProcessChannelMode(QProcess::MergedChannels);
        example.start(TAVI_EXAMPLE_PROGRAM, arguments);
        example.waitForFinished(120000);
        output = example.readAll();
        return example.exitStatus() == QProcess::NormalExit ? example.exitCode() : -1;
      }

      /**
       * A run that is sent the signal while a temporary file whose name
       * begins with the prefix is there. The signal that ended the run, 0
       * when it ended by itself, or -1 when it wrote no such file before it
       * ended or the file was gone before the run could be stopped.
       */
      int signalledWhileWriting(const QStringList &arguments, const QString &prefix,
                                int signal) const {
        return endedWhileWriting(arguments, prefix, [signal](pid_t run) { ::kill(run, signal); });
      }

      /**
       * A run whose output goes into a pipe whose reader, as head -c 100
       * does, reads its first 100 bytes and goes away while a temporary file
       * whose name begins with the prefix is there. As signalledWhileWriting.
       */
      int readByAReaderThatGoesWhileWriting(const QStringList &arguments,
                                            const QString &prefix) const {
        int output[2];
        if (::pipe2(output, O_CLOEXEC) != 0) return -1;
        const int status = endedWhileWriting(
            arguments, prefix,
            [&output](pid_t) {
              char head[100];
              while (::read(output[0], head, sizeof(head)) < 0 && errno == EINTR) {
              }
              ::close(output[0]);
              output[0] = -1;
            },
            output[1]);
        if (output[0] >= 0) ::close(output[0]);
        return status;
      }

      QString path(const QString &name) const {
        return m_run + "/" + name;
      }

    private:
      /**
       * A run that is ended while a temporary file whose name begins with
       * the prefix is there: the run is stopped as the file appears, the
       * file is seen to be still there, the ending is done, and the run
       * continues. Its output goes to the descriptor given, else to a file.
       */
      int endedWhileWriting(const QStringList &arguments, const QString &prefix,
                            const std::function<void(pid_t)> &end, int output = -1) const {
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ::inotify_add_watch(watch, QFile::encodeName(m_run).constData(), IN_CREATE);
        // Its write end is the run's only: at the run's end it reads as closed.
        int alive[2];
        if (watch < 0 || ::pipe2(alive, O_CLOEXEC) != 0) return -1;
        const pid_t child = start(arguments, alive[1], output);
        ::close(alive[1]);
        if (output >= 0) ::close(output);
        bool caught = false;
        while (!caught && child > 0) {
          const QStringList created = createdFiles(watch, alive[0]);
          if (created.isEmpty()) break;
          for (const QString &name : created) {
            if (caught || !name.startsWith(prefix) || !name.contains(".new-")) continue;
            ::kill(child, SIGSTOP);
            int status = 0;
            if (::waitpid(child, &status, WUNTRACED) != child || !WIFSTOPPED(status)) {
              ::close(watch);
              ::close(alive[0]);
              return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            }
            caught = QFileInfo::exists(m_run + "/" + name);
            if (caught) end(child);
            ::kill(child, SIGCONT);
          }
        }
        ::close(watch);
        ::close(alive[0]);
        int status = 0;
        while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (!caught) return -1;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      }

      /**
       * Forks and runs the example in the run folder, its output going to
       * the descriptor given, else to a file beside it.
       */
      pid_t start(const QStringList &arguments, int aliveEnd, int output) const {
        std::vector<QByteArray> words{QByteArray(TAVI_EXAMPLE_PROGRAM)};
        for (const QString &argument : arguments) words.push_back(argument.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<QByteArray> variables;
        for (const QString &variable : m_environment.toStringList()) {
          variables.push_back(variable.toLocal8Bit());
        }
        std::vector<char *> envp;
        for (QByteArray &variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        const QByteArray folder = QFile::encodeName(m_run);
        const QByteArray out = QFile::encodeName(m_home.filePath("out.txt"));

        const pid_t child = ::fork();
        if (child == 0) {
          // A run as a user starts it, whatever the test's process was started
          // ignoring, and with no core file from the signals that dump one.
          for (int signal : endingSignals) ::signal(signal, SIG_DFL);
          sigset_t none;
          sigemptyset(&none);
          ::sigprocmask(SIG_SETMASK, &none, nullptr);
          const rlimit noCore = {0, 0};
          ::setrlimit(RLIMIT_CORE, &noCore);
          const int file = ::open(out.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
          ::dup2(output >= 0 ? output : file, 1);
          ::dup2(file, 2);
          ::fcntl(aliveEnd, F_SETFD, 0);
          if (::chdir(folder.constData()) == 0) ::execve(argv[0], argv.data(), envp.data());
          ::_exit(127);
        }
        return child;
      }

      //! The names of files made in the folder, as they come; none once the run has ended.
      static QStringList createdFiles(int watch, int alive) {
        pollfd waits[2] = {{watch, POLLIN, 0}, {alive, POLLIN, 0}};
        while (::poll(waits, 2, -1) < 0 && errno == EINTR) {
        }
        QStringList names;
        if (!(waits[0].revents & POLLIN)) return names;
        alignas(inotify_event) char events[4096];
        const ssize_t got = ::read(watch, events, sizeof(events));
        for (ssize_t at = 0; at < got;) {
          const inotify_event *event = reinterpret_cast<const inotify_event *>(events + at);
          if (event->len > 0) names << QFile::decodeName(event->name);
          at += ssize_t(sizeof(inotify_event) + event->len);
        }
        return names;
      }

      TemporaryFolder m_home;
      QString m_run;
      QProcessEnvironment m_environment;
  };
}

// Each of them once left a 1.6 GB temporary map but SIGINT, SIGTERM and
// SIGHUP, and the camera cube was the new run's.
TEST(ExampleSignalled, ARunEndedWhileItWritesItsMapLeavesTheEarlierOutputs) {
  ExampleHome home;
  QByteArray output;
  ASSERT_EQ(home.run({"RESOLUTION=1000"}, output), 0) << output.toStdString();
  const QMap<QString, QByteArray> earlier = filesBelow(home.path("."));

  for (int signal : endingSignals) {
    SCOPED_TRACE(strsignal(signal));
    EXPECT_EQ(home.signalledWhileWriting({"RESOLUTION=100"}, "framer_map.cub", signal), signal);
    EXPECT_EQ(changedFiles(earlier, filesBelow(home.path("."))), QStringList());
  }
}


// A run whose output is read by head -c 100 (its reader goes once it has
// read that much) ends by the signal of a closed pipe at its next write, its
// progress, and leaves the earlier run's files: it left its new camera
// cube's temporary file in 1 of 3 runs.
TEST(ExampleSignalled, ARunWhoseReaderGoesLeavesTheEarlierOutputs) {
  ExampleHome home(true);
  QByteArray output;
  ASSERT_EQ(home.run({"RESOLUTION=1000"}, output), 0) << output.toStdString();
  const QMap<QString, QByteArray> earlier = filesBelow(home.path("."));

  EXPECT_EQ(home.readByAReaderThatGoesWhileWriting({"RESOLUTION=1000"}, "framer.cub"), SIGPIPE);
  EXPECT_EQ(changedFiles(earlier, filesBelow(home.path("."))), QStringList());
}


// A run sent a signal while it writes its kernels into a folder that has none
// yet: their writer records no temporary name for the handler to remove, so
// the signal waits until every kernel is whole under its name. It left the
// kernel it was writing under its temporary name, beside none of the later ones.
TEST(ExampleSignalled, ARunEndedWhileItWritesItsKernelsLeavesEachWholeAndNoTemporary) {
  QMap<QString, QByteArray> kernels;
  {
    ExampleHome whole;
    QByteArray output;
    ASSERT_EQ(whole.run({"RESOLUTION=1000", "KERNELS=."}, output), 0) << output.toStdString();
    for (const QString &name : {"craft.tsc", "craft.tf", "mars.tpc", "mission.bsp", "bus.bc",
                                "camera.ti"}) {
      kernels.insert(name, contentsOf(whole.path(name)));
    }
  }

  for (int signal : endingSignals) {
    SCOPED_TRACE(strsignal(signal));
    // A kernel's temporary file lives for a sync of a few kilobytes: on a
    // busy machine the run may rename it before it can be stopped, and is
    // then run again in a fresh folder.
    int ended = -1;
    for (int attempt = 0; attempt < 10 && ended == -1; ++attempt) {
      ExampleHome home;
      ended = home.signalledWhileWriting({"RESOLUTION=1000", "KERNELS=."}, "craft.tsc", signal);
      if (ended != -1) {
        EXPECT_EQ(changedFiles(kernels, filesBelow(home.path("."))), QStringList());
      }
    }
    EXPECT_EQ(ended, signal);
  }
}
