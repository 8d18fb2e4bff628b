#include "ProgramLauncher.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStringList>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "Application.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  namespace {
    const char MessageSeparator = 0x1B;

    int connectionDeadline = 30000;
    int endDeadline = 30000;

    /**
     * Cuts the byte stream of a child into messages: code, ESC, data, ESC,
     * line feed. Its state lives across reads, so a message that arrives in
     * two pieces is applied whole.
     */
    class ChildMessageScanner {
      public:
        void scan(const QByteArray &bytes) {
          for (const char byte : bytes) {
            if (m_skipNext) {
              m_skipNext = false;
              continue;
            }
            if (byte != MessageSeparator) {
              (m_inData ? m_data : m_code).append(byte);
              continue;
            }
            if (!m_inData) {
              m_inData = true;
              continue;
            }
            const QString code = fromEightBit(m_code);
            const QString data = fromEightBit(m_data);
            m_code.clear();
            m_data.clear();
            m_inData = false;
            m_skipNext = true;
            m_errors.push_back(ProgramLauncher::ProcessTaviMessageFromChild(code, data));
          }
        }

        /**
         * The errors of every message as one chain. A child sends its chain
         * newest first, so the chain is built from the last error back, and
         * renders in the child's own order.
         */
        IException errors() const {
          IException chain;
          for (auto error = m_errors.rbegin(); error != m_errors.rend(); ++error) {
            chain.append(*error);
          }
          return chain;
        }

      private:
        QByteArray m_code;
        QByteArray m_data;
        bool m_inData = false;
        bool m_skipNext = false;
        std::vector<IException> m_errors;
    };

    //! Whether the process at the other end of the socket runs as this user.
    bool peerIsThisUser(QLocalSocket &link) {
      struct ucred credentials;
      socklen_t length = sizeof(credentials);
      return getsockopt(static_cast<int>(link.socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                        &credentials, &length) == 0 &&
             credentials.uid == geteuid();
    }

    Pvl parsedPvl(const QString &text) {
      Pvl pvl;
      std::istringstream stream(text.toStdString());
      stream >> pvl;
      return pvl;
    }

    QString valueOr(const PvlGroup &group, const QString &keyword, const QString &fallback) {
      return group.hasKeyword(keyword) && group[keyword].size() > 0 ? group[keyword][0] : fallback;
    }

    //! The error an "Error" group describes; what the group leaves out stays empty.
    IException rebuiltError(const PvlGroup &group) {
      int code = IException::UnclassifiedError;
      try {
        code = toInt(valueOr(group, "Code", "1"));
      }
      catch (IException &) {
      }
      if (code < IException::UnclassifiedError || code > IException::IoError) {
        code = IException::UnclassifiedError;
      }
      const QByteArray file = toEightBit(valueOr(group, "File", ""));
      int line = -1;
      try {
        line = toInt(valueOr(group, "Line", "-1"));
      }
      catch (IException &) {
      }
      return IException(static_cast<IException::ErrorType>(code), valueOr(group, "Message", ""),
                        file.isEmpty() ? nullptr : file.constData(), line);
    }

    //! Stops the child that still runs when the launcher leaves, whatever the reason.
    struct ChildStopper {
      QProcess &child;
      ~ChildStopper() {
        if (child.state() != QProcess::NotRunning) {
          child.kill();
          child.waitForFinished(30000);
        }
      }
    };

    /**
     * The connection of the child, once it has made one; a programmer error
     * when it ended first or did not connect before the deadline (it would
     * otherwise hold this program for ever).
     */
    std::unique_ptr<QLocalSocket> childConnection(QLocalServer &server, QProcess &child,
                                                  const QString &programName) {
      QElapsedTimer waited;
      waited.start();
      while (true) {
        if (child.state() == QProcess::NotRunning) {
          throw IException(IException::ProgrammerError,
                           "Tavi child process failed to communicate with parent", TAVI_FILEINFO);
        }
        const qint64 left = connectionDeadline - waited.elapsed();
        if (left <= 0) {
          child.kill();
          child.waitForFinished(30000);
          const IException late(IException::ProgrammerError,
                                "Tavi child process [" + programName + "] did not connect within [" +
                                    toString(connectionDeadline) + "] ms and was stopped",
                                TAVI_FILEINFO);
          throw IException(late, IException::ProgrammerError,
                           "Tavi child process failed to communicate with parent", TAVI_FILEINFO);
        }
        if (server.waitForNewConnection(static_cast<int>(left))) {
          std::unique_ptr<QLocalSocket> link(server.nextPendingConnection());
          link->setParent(nullptr);
          // Only a process of this user may report as the child.
          if (peerIsThisUser(*link)) {
            return link;
          }
        }
        child.waitForFinished(100);
      }
    }
  }


  void ProgramLauncher::RunTaviProgram(const QString &programName, const QString &parameters) {
    // Only the parameters are split; the program path stays whole, blanks and all.
    RunTaviProgram(programName, QProcess::splitCommand(parameters));
  }


  void ProgramLauncher::RunTaviProgram(const QString &programName, const QStringList &arguments) {
    const FileName program("$TAVIROOT/bin/" + FileName(programName).name());
    const QString pid = toString(static_cast<int>(getpid()));
    if (!program.fileExists()) {
      throw IException(IException::UnclassifiedError,
                       "Program [" + programName + "] does not appear to be a valid Tavi 3 program",
                       TAVI_FILEINFO);
    }

    const QString serverName = "tavi_" + Application::UserName() + "_" + pid;
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(serverName);
    server.listen(serverName);

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    const ChildStopper stopper{child};
    child.start(program.expanded(), arguments + QStringList("-pid=" + pid));
    child.waitForStarted(30000);

    std::unique_ptr<QLocalSocket> link = childConnection(server, child, programName);
    ChildMessageScanner scanner;
    while (link->state() == QLocalSocket::ConnectedState || link->bytesAvailable() > 0) {
      link->waitForReadyRead(1000);
      scanner.scan(link->readAll());
    }

    // A child may close its connection before it ends; its exit code means
    // nothing until it has ended. (A wait on a child already seen to end
    // reports failure, hence the look at its state first.)
    if (child.state() != QProcess::NotRunning && !child.waitForFinished(endDeadline)) {
      throw IException(scanner.errors(), IException::UnclassifiedError,
                       "Running Tavi program [" + programName + "] did not end within [" +
                           toString(endDeadline) + "] ms after closing its connection and was "
                           "stopped",
                       TAVI_FILEINFO);
    }
    if (child.exitCode() != 0) {
      throw IException(scanner.errors(), IException::UnclassifiedError,
                       "Running Tavi program [" + programName + "] failed with return status [" +
                           toString(child.exitCode()) + "]",
                       TAVI_FILEINFO);
    }
  }


  void ProgramLauncher::RunSystemCommand(const QString &fullCommand) {
    const int status = std::system(fullCommand.toLocal8Bit().constData());
    if (status != 0) {
      throw IException(IException::ProgrammerError,
                       "Executing command [" + fullCommand + "] failed with return status [" +
                           toString(status) + "]",
                       TAVI_FILEINFO);
    }
  }


  void ProgramLauncher::RunSystemCommand(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    // The status reads as the shell's wait status would: the exit code times
    // 256, or -1 when the program could not be started or did not end normally.
    int status = -1;
    if (process.waitForStarted(30000) && process.waitForFinished(-1) &&
        process.exitStatus() == QProcess::NormalExit) {
      status = process.exitCode() * 256;
    }
    if (status != 0) {
      throw IException(IException::ProgrammerError,
                       "Executing command [" + (QStringList(program) + arguments).join(" ") +
                           "] failed with return status [" + toString(status) + "]",
                       TAVI_FILEINFO);
    }
  }


  bool ProgramLauncher::StartProgram(const QString &program, const QStringList &arguments,
                                     bool discardOutput) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (discardOutput) {
      process.setStandardOutputFile(QProcess::nullDevice());
    }
    return process.startDetached();
  }


  void ProgramLauncher::SetConnectionDeadline(int milliseconds) {
    connectionDeadline = milliseconds;
  }


  int ProgramLauncher::ConnectionDeadline() {
    return connectionDeadline;
  }


  void ProgramLauncher::SetEndDeadline(int milliseconds) {
    endDeadline = milliseconds;
  }


  int ProgramLauncher::EndDeadline() {
    return endDeadline;
  }


  IException ProgramLauncher::ProcessTaviMessageFromChild(const QString &code, const QString &msg) {
    IException errors;
    if (code == "ERROR") {
      // The groups come newest first; the chain is built from the oldest.
      const Pvl groups = parsedPvl(msg);
      for (int g = groups.groups() - 1; g >= 0; g--) {
        errors.append(rebuiltError(groups.group(g)));
      }
      return errors;
    }
    if (!iApp) {
      return errors;
    }

    if (code == "PROGRESS") {
      Application::UpdateProgress(toInt(msg), true);
    }
    else if (code == "PROGRESSTEXT") {
      Application::UpdateProgress(msg, true);
    }
    else if (code == "LOG") {
      // A single result group is this program's own; a whole session log is dropped.
      const Pvl log = parsedPvl(msg);
      if (log.groups() == 1 && log.keywords() == 0 && log.objects() == 0) {
        Application::Log(log.group(0));
      }
    }
    else if (code == "GUILOG") {
      Application::GuiLog(msg);
    }
    return errors;
  }
}
