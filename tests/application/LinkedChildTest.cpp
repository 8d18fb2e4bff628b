/*
 * Launches installed test programs through ProgramLauncher from inside a calling application and
 * checks what comes back: relayed reports on standard output, the child's errors as chained
 * exceptions, and exit statuses. A LaunchFixture member keeps the caller's Application alive for
 * the length of each linked test. Deadlines are set by static calls and not on the fixture, so a
 * test that shortens one sets 30000 before it ends. The system command test needs no caller.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <signal.h>

#include <cerrno>

#include "ErrorExpectations.h"
#include "IException.h"
#include "LaunchFixture.h"
#include "ProgramLauncher.h"

using namespace Tavi;
using Tavi::Testing::expectError;
using Tavi::Testing::expectFailure;

namespace {
  const char *const callerParameters =
      "<parameter name=\"FROM\"><type>string</type></parameter>";

  class LinkedChildTest : public ::testing::Test {
    protected:
      Testing::LaunchFixture caller{callerParameters, "FROM=a.cub"};
  };

  // A file that cannot be opened gives an empty array, so a missing output shows up as a mismatch
  // with the expected text.
  QByteArray contents(const QString &name) {
    QFile file(name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }
}

TEST_F(LinkedChildTest, ChildReportsAreRelayedAsTheCallersOwn) {
  testing::internal::CaptureStdout();
  // The fixture installs stage under the installation's bin folder, not in /elsewhere, so this run
  // works only if the launcher goes by the program's name.
  ProgramLauncher::RunTaviProgram("/elsewhere/stage", QStringList({"ACTION=REPORT",
                                                                   "FROM=a b.cub"}));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("37% Processed\r"), std::string::npos) << out;
  EXPECT_NE(out.find("Working"), std::string::npos) << out;
  EXPECT_NE(out.find("Group = Result\n  From = \"a b.cub\"\nEnd_Group\n"), std::string::npos)
      << out;
}

TEST_F(LinkedChildTest, AFailingChildRaisesItsErrorsChained) {
  expectFailure([] { ProgramLauncher::RunTaviProgram("stage", QStringList("ACTION=FAIL")); },
                IException::UnclassifiedError,
                "**ERROR** Running Tavi program [stage] failed with return status [2].\n"
                "**USER ERROR** Second problem.\n"
                "**I/O ERROR** First problem.");
}

TEST_F(LinkedChildTest, ReportsAndErrorsPassThroughAChainOfPrograms) {
  testing::internal::CaptureStdout();
  ProgramLauncher::RunTaviProgram("relay", QStringList("ACTION=REPORT"));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("37% Processed\r"), std::string::npos) << out;
  EXPECT_NE(out.find("Group = Result\n  From = relayed\nEnd_Group\n"), std::string::npos)
      << out;

  // Each level adds one line: stage ends with 2, relay fails over that and ends with 1, and the
  // newest error stands first.
  expectFailure([] { ProgramLauncher::RunTaviProgram("relay", QStringList("ACTION=FAIL")); },
                IException::UnclassifiedError,
                "**ERROR** Running Tavi program [relay] failed with return status [1].\n"
                "**ERROR** Running Tavi program [stage] failed with return status [2].\n"
                "**USER ERROR** Second problem.\n"
                "**I/O ERROR** First problem.");
}

TEST_F(LinkedChildTest, ErrorsOfASucceedingChildAreDropped) {
  // The exit status decides here, not the arrival of an error message.
  EXPECT_NO_THROW(ProgramLauncher::RunTaviProgram("stage", QStringList("ACTION=SENDERROR")));
}

TEST_F(LinkedChildTest, ValuesWithQuotesAndBlanksReachTheChildWhole) {
  // The name holds double quotes, blanks and a piece that looks like the -pid option; splitting it
  // anywhere would open another file or change the child's options.
  const QString from = caller.folder() + "/in \"odd\" -pid=1.cub";
  QFile input(from);
  ASSERT_TRUE(input.open(QIODevice::WriteOnly));
  input.write("data\n");
  input.close();
  const QString to = caller.folder() + "/out it's.cub";

  ProgramLauncher::RunTaviProgram("stage", QStringList({"FROM=" + from, "TO=" + to,
                                                        "MARK=x -pid=1 y"}));
  EXPECT_EQ(contents(to), "data\nx -pid=1 y\n");

  // The text form splits at blanks outside double quotes.
  const QString second = caller.folder() + "/second copy.cub";
  // The first output is the input here, so the second file carries both marks. Its name has a
  // blank and an apostrophe but no double quote that could end the quoting.
  ProgramLauncher::RunTaviProgram("stage", "TO=\"" + second + "\" FROM=\"" + to + "\" MARK=b");
  EXPECT_EQ(contents(second), "data\nx -pid=1 y\nb\n");
}

// A child's reports and errors travelled as Latin-1 bytes: every letter
// beyond Latin-1 reached the caller as "?".
TEST_F(LinkedChildTest, TextOutsideAsciiTravelsBothWaysAsItIs) {
  // The four-byte character takes two 16-bit units in a QString, so a conversion working unit by
  // unit would break it.
  const QString from =
      QString::fromUtf8("\xce\xa9mega \xe5\x9c\xb0\xe5\x9b\xb3 smile\xf0\x9f\x99\x82.cub");
  testing::internal::CaptureStdout();
  ProgramLauncher::RunTaviProgram("stage", QStringList({"ACTION=REPORT", "FROM=" + from}));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(("Group = Result\n  From = \"" + from + "\"\nEnd_Group\n").toStdString()),
            std::string::npos)
      << out;

  const QString missing = caller.folder() + QString::fromUtf8("/caf\xc3\xa9 \xce\xa9.cub");
  expectFailure([&] { ProgramLauncher::RunTaviProgram("stage", QStringList("FROM=" + missing)); },
                IException::UnclassifiedError,
                "**ERROR** Running Tavi program [stage] failed with return status [2].\n"
                "**USER ERROR** Unable to read [" + missing + "].");
}

TEST_F(LinkedChildTest, AChildThatNeverConnectsIsStoppedAfterTheDeadline) {
  ProgramLauncher::SetConnectionDeadline(300);
  // The silent program sleeps for 20 seconds, so the 300 ms deadline passes long before it could
  // end by itself.
  expectFailure([] { ProgramLauncher::RunTaviProgram("silent", QString()); },
                IException::ProgrammerError,
                "**PROGRAMMER ERROR** Tavi child process failed to communicate with parent.\n"
                "**PROGRAMMER ERROR** Tavi child process [silent] did not connect within [300] "
                "ms and was stopped.");
  ProgramLauncher::SetConnectionDeadline(30000);
}

TEST_F(LinkedChildTest, TheStatusOfAChildIsTakenOnlyOnceItHasEnded) {
  // The connection closes before linger ends, so a status read at that moment would be too early;
  // the 3 below proves that the launcher waits.
  EXPECT_NO_THROW(ProgramLauncher::RunTaviProgram("linger", QStringList("0")));
  expectError([] { ProgramLauncher::RunTaviProgram("linger", QStringList("3")); },
              IException::UnclassifiedError,
              "Running Tavi program [linger] failed with return status [3]");
}

TEST_F(LinkedChildTest, AChildThatDoesNotEndAfterClosingItsConnectionIsStopped) {
  const QString pidFile = caller.folder() + "/linger.pid";
  ProgramLauncher::SetEndDeadline(300);
  expectError([&] { ProgramLauncher::RunTaviProgram("linger", QStringList({"HANG", pidFile})); },
              IException::UnclassifiedError,
              "Running Tavi program [linger] did not end within [300] ms after closing its "
              "connection and was stopped");
  ProgramLauncher::SetEndDeadline(30000);

  const pid_t child = contents(pidFile).toInt();
  // An unreadable file would give 0, and kill with 0 addresses the caller's own process group
  // instead of one child.
  ASSERT_GT(child, 0);
  // Signal 0 only asks whether the process exists. An ended child that nobody has waited for still
  // counts as existing, so ESRCH also shows that it was reaped.
  EXPECT_EQ(-1, kill(child, 0));
  EXPECT_EQ(ESRCH, errno);
}

TEST(RunSystemCommand, ProgramsWithArgumentsReportTheWaitStatus) {
  // The raw wait status is reported, which holds the exit code in its high byte: 3 * 256 = 768.
  expectError([] { ProgramLauncher::RunSystemCommand("/bin/sh", {"-c", "exit 3"}); },
              IException::ProgrammerError,
              "Executing command [/bin/sh -c exit 3] failed with return status [768]");
  expectError([] { ProgramLauncher::RunSystemCommand("/no/such/program", {}); },
              IException::ProgrammerError,
              "Executing command [/no/such/program] failed with return status [-1]");
}
