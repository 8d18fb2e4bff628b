#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextStream>

#include "AsAnotherUser.h"
#include "CameraPlugins.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Directory.h"
#include "FileName.h"
#include "FramerCube.h"
#include "GuiTestApplication.h"
#include "InstalledProgram.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "TemporaryFolder.h"
#include "WorkOrder.h"

using namespace Tavi;
using namespace Tavi::Testing;

// The programs' windows are mapped on the X server: these cases run on the
// display that scripts/with-xvfb gives the tests labelled xvfb.
static const bool onX = useXDisplay();

namespace {
  struct Finished {
    bool ended;
    int status;
    QString out;
    QString err;
  };

  //! Runs a program to its end in that environment.
  Finished runToEnd(const QString &program, const QStringList &arguments,
                    const QProcessEnvironment &environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(60000);
    return {ended && process.exitStatus() == QProcess::NormalExit, process.exitCode(),
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
  }

  //! The names of the windows the X server shows.
  QString windowTree() {
    QProcess lister;
    lister.start("xwininfo", {"-root", "-tree"});
    return lister.waitForFinished(10000) ? QString::fromLocal8Bit(lister.readAll()) : QString();
  }

  /**
   * One installation of this build for every case, made once, with a home
   * and runtime folder of its own.
   */
  class InstalledPrograms : public ::testing::Test {
    protected:
      static void SetUpTestSuite() {
        root.reset(new TemporaryFolder);
        installBuild(root->filePath("installed"));
      }

      static void TearDownTestSuite() {
        root.reset();
      }

      void SetUp() override {
        if (!onXDisplay()) {
          GTEST_SKIP() << "no X display: run the tests labelled xvfb through scripts/with-xvfb";
        }
        ASSERT_TRUE(QFile::exists(program("cubescope")));
        environment = installedProgramEnvironment(*root, root->filePath("installed"));
      }

      static QString program(const QString &name) {
        return root->filePath("installed/bin/" + name);
      }

      /**
       * Starts the program on its arguments, waits until the server shows
       * its window of that title, and ends it by its process id.
       */
      void expectWindow(const QString &name, const QStringList &arguments, const QString &title) {
        QProcess started;
        started.setProcessEnvironment(environment);
        started.start(program(name), arguments);
        ASSERT_TRUE(started.waitForStarted(10000)) << started.errorString().toStdString();
        EXPECT_TRUE(waitWhileRunning(started, [&] {
          return windowTree().contains("\"" + title + "\"");
        }, 60000)) << name.toStdString() << ": " << started.readAllStandardError().toStdString();
        ASSERT_EQ(::kill(pid_t(started.processId()), SIGTERM), 0);
        EXPECT_TRUE(started.waitForFinished(20000));
      }

      static std::unique_ptr<TemporaryFolder> root;
      QProcessEnvironment environment;
      TemporaryFolder folder;
  };

  std::unique_ptr<TemporaryFolder> InstalledPrograms::root;

  const char *const Programs[] = {"cubescope", "footmap", "ptedit", "pointgrid", "workbench"};
}


TEST_F(InstalledPrograms, EachAnswersHelpAndEndsWithOneLineWithoutADisplayOrAnInstallation) {
  for (const char *name : Programs) {
    SCOPED_TRACE(name);
    const QString usage = QString("Usage: ") + name;
    for (const QString help : {"--help", "-h"}) {
      // Help is answered before a running viewer could be handed it as a cube.
      const Finished asked = runToEnd(program(name), {help}, environment);
      EXPECT_TRUE(asked.ended);
      EXPECT_EQ(asked.status, 0);
      EXPECT_TRUE(asked.out.startsWith(usage)) << asked.out.toStdString();
      EXPECT_TRUE(asked.out.contains(QString("Settings: $HOME/.Tavi/") + name + "/"));
      EXPECT_EQ(asked.err, "");
    }
    EXPECT_FALSE(windowTree().contains(QString("\"") + name));

    const Finished unknown = runToEnd(program(name), {"--verbose"}, environment);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, QString(name) + ": unknown option [--verbose]; " + name +
                               " --help tells what it takes\n");

    QProcessEnvironment noDisplay = environment;
    noDisplay.remove("DISPLAY");
    const Finished blind = runToEnd(program(name), {}, noDisplay);
    EXPECT_TRUE(blind.ended) << "no abort";
    EXPECT_EQ(blind.status, 1);
    EXPECT_EQ(blind.err, QString(name) + ": no X display: DISPLAY is not set; set it to the "
                                         "display to show the window on (export DISPLAY=:0), or "
                                         "start the program under xvfb-run\n");

    QProcessEnvironment noRoot = environment;
    noRoot.remove("TAVIROOT");
    const Finished lost = runToEnd(program(name), {}, noRoot);
    EXPECT_TRUE(lost.ended) << "no abort";
    EXPECT_EQ(lost.status, 1);
    EXPECT_EQ(lost.err, QString(name) + ": TAVIROOT is not set: set it to the folder Tavi is "
                                        "installed in (export TAVIROOT=/path/to/tavi)\n");
  }
  // Every program's help page is installed where its Help > About looks for it.
  for (const char *name : Programs) {
    EXPECT_TRUE(QFile::exists(root->filePath(
        QString("installed/doc/Application/presentation/PrinterFriendly/%1/%1.html").arg(name))))
        << name;
  }
}


// An error the library raised while a program made its window left main by
// std::terminate: the program ended by SIGABRT (status 134) with nothing
// said but the runtime's line. A damaged preferences file of the user's
// raises one in each program's window: each ends with it on one line and
// status 1.
TEST_F(InstalledPrograms, EachEndsWithOneLineWhenItsWindowCannotBeMade) {
  const QString preferences = folder.filePath("home/.Tavi/TaviPreferences");
  QDir().mkpath(QFileInfo(preferences).path());
  folder.writeFile("home/.Tavi/TaviPreferences", "Group = UserInterface\n  HistoryLength = 20\n");
  QProcessEnvironment damaged = environment;
  damaged.insert("HOME", folder.filePath("home"));
  for (const char *name : Programs) {
    SCOPED_TRACE(name);
    const Finished ended = runToEnd(program(name), {}, damaged);
    EXPECT_TRUE(ended.ended) << "no abort: " << ended.err.toStdString();
    EXPECT_EQ(ended.status, 1);
    const QString line = ended.err.section('\n', -2, -2);
    EXPECT_TRUE(ended.err.endsWith("\n"));
    EXPECT_TRUE(line.startsWith(QString(name) + ": **")) << line.toStdString();
    EXPECT_TRUE(line.contains("Unable to read PVL file [" + preferences + "]")) << line.toStdString();
    EXPECT_FALSE(ended.err.contains("terminate called")) << ended.err.toStdString();
  }
}


TEST_F(InstalledPrograms, TheEditorsShowTheirWindowsOnANetworkAndItsCubes) {
  installCameraPlugins();
  FramerCube framer(folder.path());
  QString serials[2];
  QStringList cubes;
  for (int i : {0, 1}) {
    cubes << framer.timedStoredCube(QString("%1.cub").arg(QChar('a' + i)),
                                    FramerFrame{64, 64, 16, 1, 1}, 10.0 * i, &serials[i]);
  }
  const QString list = folder.writeFile("cubes.lis", cubes.join("\n").toUtf8() + "\n");
  ControlNet net;
  net.SetTarget("Mars");
  ControlPoint *point = new ControlPoint("P1");
  for (const QString &serial : serials) {
    ControlMeasure *measure = new ControlMeasure;
    measure->SetCubeSerialNumber(serial);
    measure->SetCoordinate(32, 32);
    point->Add(measure);
  }
  net.AddPoint(point);
  const QString network = folder.filePath("points.net");
  net.Write(network);

  expectWindow("ptedit", {list, network}, "ptedit");
  expectWindow("pointgrid", {network, list}, "pointgrid - points.net");
}


TEST_F(InstalledPrograms, TheWorkbenchOpensTheProjectItsArgumentNames) {
  PrivateTemp temp;
  const QString saved = folder.filePath("mission");
  QString name;
  {
    Directory directory;
    testing::internal::CaptureStderr();
    fill(directory.project());
    EXPECT_TRUE(settleHistory(directory.project()));
    testing::internal::GetCapturedStderr();
    directory.project()->setName("Crater survey");
    directory.project()->save(FileName(saved), true);
  }
  removeOwnTemporaryFolders();
  // The title names the project once the program has opened it.
  expectWindow("workbench", {saved}, "workbench - Crater survey");
}


namespace {
  //! The entries of the folder whose names start so.
  QStringList entriesStartingWith(const QString &folder, const QString &prefix) {
    return QDir(folder).entryList({prefix + "*"}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                                  QDir::Name);
  }

  //! The owner of the entry itself (a link is not followed) and its permission bits.
  QString ownerAndMode(const QString &path) {
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return "none";
    return QString("%1 %2").arg(status.st_uid).arg(status.st_mode & 07777, 4, 8, QChar('0'));
  }
}


// Another user who made a folder at the name of the workbench's temporary
// projects (user, program and process id, all foreseeable) ended the
// program before its window showed: the project refused the folder and the
// error left main by std::terminate. Since process ids are few, a user who
// made every such name kept the other from ever starting it. The program
// now starts with a folder of that name and six characters nobody can
// foresee, its own with mode 0700, and the planted folder stays as it was.
TEST_F(InstalledPrograms, TheWorkbenchStartsWhenAnotherUserTookItsTemporaryFolder) {
  if (::getuid() != 0) {
    GTEST_SKIP() << "planting another user's folder needs a second account: run as root";
  }
  // The system temporary folder of this run, which every user may write.
  TemporaryFolder shared;
  ASSERT_EQ(0, ::chmod(QFile::encodeName(shared.path()).constData(), 01777));
  QProcessEnvironment planted = environment;
  planted.insert("TMPDIR", shared.path());
  planted.insert("USER", "planted");
  const QByteArray prefix = QFile::encodeName(shared.path() + "/planted_workbench_");
  const QByteArray path = QFile::encodeName(program("workbench"));
  std::vector<QByteArray> variables;
  for (const QString &name : planted.keys()) {
    variables.push_back((name + "=" + planted.value(name)).toLocal8Bit());
  }
  std::vector<char *> envp;
  for (QByteArray &variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  char *const argv[] = {const_cast<char *>(path.constData()), nullptr};

  // The process plants its own name as the other user, then becomes the program.
  const pid_t started = ::fork();
  if (started == 0) {
    char name[4096];
    std::snprintf(name, sizeof(name), "%s%d", prefix.constData(), int(::getpid()));
    asAnotherUser([&] {
      ::mkdir(name, 0777);
      ::chmod(name, 0777);
      return QByteArray();
    });
    ::execve(path.constData(), argv, envp.data());
    ::_exit(127);
  }
  ASSERT_GT(started, 0);
  const QString named = QString::fromLocal8Bit(prefix) + QString::number(started);
  int status = 0;
  bool ended = false;
  EXPECT_TRUE(QTest::qWaitFor([&] {
    ended = ended || ::waitpid(started, &status, WNOHANG) == started;
    return ended || windowTree().contains("\"workbench - Project\"");
  }, 60000));
  EXPECT_FALSE(ended) << "ended with status " << status;
  const QString prefixName = "planted_workbench_" + QString::number(started);
  const QStringList folders = entriesStartingWith(shared.path(), prefixName);
  const QString fresh = folders.value(1);
  const QString freshState = ownerAndMode(shared.filePath(fresh));
  const bool freshHoldsTheProject = QFileInfo(shared.filePath(fresh) + "/tmpProject/images").isDir();
  if (!ended) {
    EXPECT_EQ(0, ::kill(started, SIGTERM));
    EXPECT_EQ(started, ::waitpid(started, &status, 0));
  }
  ASSERT_EQ(2, folders.size()) << folders.join(" ").toStdString();
  EXPECT_EQ(prefixName, folders[0]);
  EXPECT_EQ("65534 0777", ownerAndMode(named)) << "the planted folder is left as it was";
  EXPECT_TRUE(QRegularExpression("^" + prefixName + "\\.[A-Za-z0-9]{6}$").match(fresh).hasMatch())
      << fresh.toStdString();
  EXPECT_EQ("0 0700", freshState);
  EXPECT_TRUE(freshHoldsTheProject);
}
