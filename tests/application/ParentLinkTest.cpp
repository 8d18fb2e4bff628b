/*
 * Stands in for a launching program and checks the exact bytes a child sends over the local
 * socket. The Parent fixture listens under a name built from this process's id, starts the probe
 * with that id as -PID, and gathers socket data, both output streams and the exit status into a
 * ChildRun. Messages have the form name, ESC, text, ESC, line feed. The last test starts the probe
 * with no parent listening and checks the fallback.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>

#include <unistd.h>

#include <memory>

#include "QtPrinting.h"

#include "ProgramRunner.h"

using namespace Tavi::Testing;

namespace {
  //! What a parent program sees of a child started with -PID.
  struct ChildRun {
    int status;
    std::string received;
    std::string out;
    std::string err;
  };

  /**
   * Plays the parent: listens on the socket a child of this process looks
   * for, starts the probe with -PID and collects every byte it sends.
   */
  class Parent : public testing::Test {
    protected:
      static void SetUpTestSuite() {
        // QCoreApplication keeps references to argc and argv, so both must live as long as the
        // application object, which is left in place for later suites.
        static int argc = 1;
        static char name[] = "parent";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
          new QCoreApplication(argc, argv);
        }
      }

      ChildRun runChild(QStringList arguments) {
        const QString server = "tavi_tester_" + QString::number(getpid());
        // A socket file left by an earlier process with the same id would make listen fail on
        // Unix.
        QLocalServer::removeServer(server);
        QLocalServer listener;
        listener.setSocketOptions(QLocalServer::UserAccessOption);
        EXPECT_TRUE(listener.listen(server));

        QProcess child;
        child.setProcessEnvironment(m_runner.environment());
        child.setWorkingDirectory(m_runner.path(""));
        // The server must be listening before this start, or the child finds no parent. The +
        // binds tighter than <<, so option and id form one argument.
        child.start(ProgramRunner::probe(), arguments << "-PID=" + QString::number(getpid()));

        std::string received;
        if (listener.waitForNewConnection(30000)) {
          QLocalSocket *link = listener.nextPendingConnection();
          // Bytes can still wait in the buffer after the child disconnects, so the loop ends only
          // when the link is closed and drained.
          while (link->state() == QLocalSocket::ConnectedState || link->bytesAvailable() > 0) {
            link->waitForReadyRead(1000);
            received += link->readAll().toStdString();
          }
        }
        // The exit code is valid only once the process has finished.
        child.waitForFinished(30000);
        return {child.exitCode(), received, child.readAllStandardOutput().toStdString(),
                child.readAllStandardError().toStdString()};
      }

      ProgramRunner m_runner;
  };
}

TEST_F(Parent, ProgressTravelsInTheMessageFraming) {
  const ChildRun run = runChild({"ACTION=PROGRESS"});
  EXPECT_EQ(0, run.status);
  // Progress 37 is the 13 bytes "PROGRESS", ESC, "37", ESC, line feed; unprinted progress is not sent.
  EXPECT_EQ("PROGRESSTEXT\x1bWorking\x1b\n"
            "PROGRESS\x1b" "37\x1b\n"
            "PROGRESS\x1b" "100\x1b\n",
            run.received);
  EXPECT_EQ("", run.out);
  EXPECT_EQ("", run.err);
}

TEST_F(Parent, ResultsAndWindowTextGoToTheParentAndAnEscapeCannotEndAMessage) {
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape.
  ChildRun run = runChild({"FROM=a\x1b" "b"});
  EXPECT_EQ(0, run.status);
  // The ESC inside the value arrives as a question mark, so it cannot be taken for the end of the
  // message.
  EXPECT_EQ("LOG\x1bGroup = Results\n  From  = a?b\n  Count = 3\nEnd_Group\n\x1b\n"
            "LOG\x1b\nGroup = More\n  Done = Yes\nEnd_Group\n\x1b\n",
            run.received);
  EXPECT_EQ("", run.out);

  run = runChild({"ACTION=GUILOG"});
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("GUILOG\x1bplain text\x1b\nGUILOG\x1bGroup = Shown\n  Value = 1\nEnd_Group\n\x1b\n",
            run.received);
}

TEST_F(Parent, ErrorsAreSentOneGroupPerMessage) {
  const ChildRun run = runChild({"ACTION=FAIL", "FROM=x.cub"});
  EXPECT_EQ(2, run.status);
  const std::string program = ProgramRunner::probeText();
  EXPECT_EQ("ERROR\x1bGroup = Error\n  Program = " + program +
                "\n  Class   = \"USER ERROR\"\n  Code    = 2\n  Message = \"Cannot process [x.cub]\"\n"
                "  File    = probe.cpp\n  Line    = 9\nEnd_Group\n\x1b\n"
                "ERROR\x1bGroup = Error\n  Program = " +
                program +
                "\n  Class   = \"I/O ERROR\"\n  Code    = 4\n  Message = \"Unable to read [x.cub]\"\n"
                "  File    = probe.cpp\n  Line    = 7\nEnd_Group\n\x1b\n",
            run.received);
  EXPECT_EQ("", run.err);
}

TEST(ParentLink, WithoutAParentListeningErrorsFallBackToStandardError) {
  ProgramRunner runner;
  // No server listens for process 1, so the error goes to standard error and the status is 1.
  const ProgramResult result = runner.run({"ACTION=PROGRESS", "-PID=1"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ("", result.out);
  EXPECT_EQ("**ERROR** This process (program) was executed by an existing Tavi 3 process. However, "
            "we failed to establish a communication channel with the parent (launcher) process. "
            "The parent process has a PID of [1].\n",
            result.err);
}
