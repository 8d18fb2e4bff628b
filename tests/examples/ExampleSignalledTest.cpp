// The example program run from its command line and ended by SIGINT, SIGTERM
// or SIGHUP while it writes its map over the map of an earlier run, as Ctrl+C,
// a batch system's kill or a closed terminal end it: it ends with the
// signal's status, leaves no temporary file, and the earlier run's map and
// later products stay byte for byte.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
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
#include <sys/wait.h>
#include <unistd.h>

#include "ExampleEnvironment.h"
#include "FilesBelow.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * A home whose preferences let a run replace an earlier run's outputs, as
   * the installation's do, and a folder in it to run the example in.
   */
  class ExampleHome {
    public:
      ExampleHome() : m_run(m_home.filePath("run")) {
        QDir().mkpath(m_run);
        m_environment = exampleEnvironment(
            m_home,
            "Group = UserInterface\n  ProgressBar = Off\nEnd_Group\n"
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
       * begins with the prefix is there: the run is stopped as the file
       * appears, the file is seen to be still there, and the signal comes
       * as the run continues. The signal that ended the run, 0 when it ended
       * by itself, or -1 when it wrote no such file before it ended.
       */
      int signalledWhileWriting(const QStringList &arguments, const QString &prefix,
                                int signal) const {
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ::inotify_add_watch(watch, QFile::encodeName(m_run).constData(), IN_CREATE);
        // Its write end is the run's only: at the run's end it reads as closed.
        int alive[2];
        if (watch < 0 || ::pipe2(alive, O_CLOEXEC) != 0) return -1;
        const pid_t child = start(arguments, alive[1]);
        ::close(alive[1]);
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
            if (caught) ::kill(child, signal);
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

      QString path(const QString &name) const {
        return m_run + "/" + name;
      }

    private:
      //! Forks and runs the example in the run folder, its output going to files beside it.
      pid_t start(const QStringList &arguments, int aliveEnd) const {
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
          // A run as a user starts it, whatever the test's process was started ignoring.
          for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
          sigset_t none;
          sigemptyset(&none);
          ::sigprocmask(SIG_SETMASK, &none, nullptr);
          const int output = ::open(out.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
          ::dup2(output, 1);
          ::dup2(output, 2);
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

  QStringList temporaryFilesBelow(const QString &folder) {
    QStringList names;
    for (const QString &name : filesBelow(folder).keys()) {
      if (name.contains(".new-")) names << name;
    }
    return names;
  }
}

TEST(ExampleSignalled, ARunEndedWhileItWritesItsMapLeavesTheEarlierOutputs) {
  ExampleHome home;
  QByteArray output;
  ASSERT_EQ(home.run({"RESOLUTION=1000"}, output), 0) << output.toStdString();
  const QStringList kept = {"framer_map.cub", "framer_map.png", "framer_map.pgw",
                            "framer_map.img"};
  QMap<QString, QByteArray> earlier;
  for (const QString &name : kept) earlier.insert(name, contentsOf(home.path(name)));

  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    EXPECT_EQ(home.signalledWhileWriting({"RESOLUTION=100"}, "framer_map.cub", signal), signal);
    EXPECT_EQ(temporaryFilesBelow(home.path(".")), QStringList());
    for (const QString &name : kept) {
      EXPECT_EQ(contentsOf(home.path(name)), earlier[name]) << name.toStdString();
    }
  }
}
