/*
 * Runs child programs and shell commands as real processes and checks how their results come back.
 * The Launcher fixture installs the probe and its description in the test installation once; its
 * tests then steer the probe with ACTION and look at the exceptions raised from its messages. The
 * other tests need no installation: they use plain shell commands, a recording script or message
 * text handed straight to the parser.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <QElapsedTimer>
#include <QThread>

#include "QtPrinting.h"
#include "RecorderScript.h"
#include "TemporaryFolder.h"
#include "ErrorExpectations.h"
#include "TestEnvironment.h"

#include "IException.h"
#include "ProgramLauncher.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The probe program installed under "$TAVIROOT/bin/" for the launcher to find.
  class Launcher : public testing::Test {
    protected:
      static void SetUpTestSuite() {
        // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so
        // both are static and outlast this function.
        static int argc = 1;
        static char name[] = "launcher";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
          new QCoreApplication(argc, argv);
        }
        const QString root = TestEnvironment::instance().taviRoot();
        QFile version(root + "/version");
        if (version.open(QIODevice::WriteOnly)) {
          version.write("7.1.0\n2024-05-06\nTavi\nstable\n");
        }
        const QString bin = root + "/bin";
        QDir().mkpath(bin);
        QFile::copy(TAVI_TEST_PROGRAM_DIR "/probe", bin + "/probe");
        QFile::copy(TAVI_TEST_PROGRAM_DIR "/probe.xml", bin + "/probe.xml");
      }
  };
}

TEST_F(Launcher, ChildFailureCarriesTheChildsErrors) {
  // The probe is not installed in this folder, so the run reaches it by its file name. The
  // launcher's own error comes first, with the child's chain below it.
  expectFailure([] { ProgramLauncher::RunTaviProgram("/any/folder/probe", "ACTION=FAIL FROM=x.cub"); },
                IException::UnclassifiedError,
                "**ERROR** Running Tavi program [/any/folder/probe] failed with return status [2].\n"
                "**USER ERROR** Cannot process [x.cub].\n"
                "**I/O ERROR** Unable to read [x.cub].");
}

TEST_F(Launcher, SuccessfulChildReturns) {
  EXPECT_NO_THROW(ProgramLauncher::RunTaviProgram("probe", "ACTION=PROGRESS"));
}

TEST_F(Launcher, MessageLongerThanOneReadArrivesWhole) {
  // Far beyond one read of the socket; an argument may hold up to 128 KiB.
  const QString from(120000, 'x');
  try {
    // Both errors repeat the 120000 characters, so the child's text passes 240000 bytes. If
    // nothing is thrown, FAIL() on the next line ends the test.
    ProgramLauncher::RunTaviProgram("probe", "ACTION=FAIL FROM=" + from);
    FAIL();
  }
  catch (IException &e) {
    EXPECT_TRUE(e.toString(false).contains("**USER ERROR** Cannot process [" + from + "]."));
    EXPECT_TRUE(e.toString(false).contains("**I/O ERROR** Unable to read [" + from + "]."));
  }
}

TEST_F(Launcher, ProgramsOutsideTheInstallationAreRefused) {
  expectFailure([] { ProgramLauncher::RunTaviProgram("/usr/bin/true", ""); },
                IException::UnclassifiedError,
                "**ERROR** Program [/usr/bin/true] does not appear to be a valid Tavi 3 program.");
}

TEST(ProgramLauncher, SystemCommandStatus) {
  EXPECT_NO_THROW(ProgramLauncher::RunSystemCommand("true"));
  // The number is the raw wait status, which carries the exit code in its second byte: 1 * 256 =
  // 256.
  expectFailure([] { ProgramLauncher::RunSystemCommand("exit 1"); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Executing command [exit 1] failed with return status [256].");
}

// The command went to the shell as Latin-1 bytes, "?" beyond them.
TEST(ProgramLauncher, ASystemCommandNamesFilesOutsideAsciiAsTheyAre) {
  TemporaryFolder folder;
  const QString name = folder.filePath(QString::fromUtf8("\xce\xa9mega caf\xc3\xa9"));
  ProgramLauncher::RunSystemCommand("touch '" + name + "'");
  EXPECT_TRUE(QFile::exists(name))
      << QDir(folder.path()).entryList(QDir::Files).join(",").toStdString();
}

TEST(ProgramLauncher, AStartedProgramGetsItsArgumentsAsTheyStandWithoutAShell) {
  TemporaryFolder folder;
  RecorderScript recorder(folder.filePath("recorder"));
  // A shell would split the first at its blank, expand and cut the second, and strip the third's
  // quotes.
  const QStringList arguments = {"a b.cub", "$HOME;x", "'quoted'"};
  ASSERT_TRUE(ProgramLauncher::StartProgram(recorder.path(), arguments));
  // StartProgram returns while the script may still be running, hence the wait, limited to ten
  // seconds.
  QElapsedTimer clock;
  clock.start();
  while (!recorder.wasRun() && clock.elapsed() < 10000) QThread::yieldCurrentThread();
  EXPECT_EQ(recorder.arguments(), arguments);
  EXPECT_FALSE(ProgramLauncher::StartProgram(folder.filePath("missing"), QStringList()));
}

TEST(ProgramLauncher, ErrorGroupsAreRebuiltInOrderWithEmptyDefaults) {
  // Code decides the type, not Class: the first group says USER ERROR but comes out as type 3. The
  // second has no message, file or line, so just its type is printed.
  const IException errors = ProgramLauncher::ProcessTaviMessageFromChild(
      "ERROR", "Group = Error\n  Class = \"USER ERROR\"\n  Code = 3\n  Message = \"First\"\n"
               "  File = a.cpp\n  Line = 12\nEnd_Group\n"
               "Group = Error\n  Code = 4\nEnd_Group\n");
  EXPECT_EQ("**PROGRAMMER ERROR** First in a.cpp at 12.\n**I/O ERROR**",
            errors.toString(true));
  EXPECT_EQ("", ProgramLauncher::ProcessTaviMessageFromChild("PROGRESS", "12").toString());
}
