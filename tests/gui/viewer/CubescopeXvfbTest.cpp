#include <gtest/gtest.h>

#include <signal.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "GuiTestApplication.h"
#include "InstalledProgram.h"
#include "TemporaryFolder.h"
#include "ViewerTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

// The program's window is mapped on the X server: these cases run on the
// display that scripts/with-xvfb gives the tests labelled xvfb.
static const bool onX = useXDisplay();

namespace {
  //! What a program prints when it ends within the time, both streams; empty when it does not.
  QString run(const QString &program, const QStringList &arguments, int milliseconds = 120000) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(milliseconds)) return QString();
    return QString::fromLocal8Bit(process.readAll());
  }
}


TEST(CubescopeOnX, TheInstalledViewerShowsItsWindowAndEndsWhenAsked) {
  if (!onXDisplay()) {
    GTEST_SKIP() << "no X display: run the tests labelled xvfb through scripts/with-xvfb";
  }
  TemporaryFolder folder;
  const QString prefix = folder.filePath("installed");
  ASSERT_NO_FATAL_FAILURE(installBuild(prefix));
  const QString cube = writeCube(folder.filePath("shown.cub"), 60, 40);

  QProcessEnvironment environment = installedProgramEnvironment(folder, prefix);
  // A user of the test's own: the viewer's socket is one per user.
  const QString user = "cubescope-test-" + QString::number(QCoreApplication::applicationPid());
  environment.insert("USER", user);

  QProcess viewer;
  viewer.setProcessEnvironment(environment);
  viewer.start(prefix + "/bin/cubescope", {cube});
  ASSERT_TRUE(viewer.waitForStarted(10000)) << viewer.errorString().toStdString();

  // Its window is mapped: the server lists it by its title.
  EXPECT_TRUE(waitWhileRunning(viewer, [] {
    return run("xwininfo", {"-root", "-tree"}, 10000).contains("\"cubescope\"");
  })) << viewer.readAllStandardError().toStdString();

  // A later start hands its cube to the running viewer and ends at once, saying nothing.
  QProcess later;
  later.setProcessEnvironment(environment);
  later.setProcessChannelMode(QProcess::MergedChannels);
  later.start(prefix + "/bin/cubescope", {cube});
  ASSERT_TRUE(later.waitForFinished(30000));
  EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(later.exitCode(), 0);
  EXPECT_EQ(QString::fromLocal8Bit(later.readAll()), QString());
  EXPECT_EQ(viewer.state(), QProcess::Running);

  // Ended by its process id, it goes, and it said nothing on its way.
  ASSERT_EQ(::kill(pid_t(viewer.processId()), SIGTERM), 0);
  EXPECT_TRUE(viewer.waitForFinished(10000));
  EXPECT_EQ(QString::fromLocal8Bit(viewer.readAllStandardError()), QString());
  // Ended so, it leaves its socket file, which the next viewer would only have to remove.
  QFile::remove("/tmp/tavi_cubescope_" + user);
}
