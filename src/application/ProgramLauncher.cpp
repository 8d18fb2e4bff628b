#include "ProgramLauncher.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>

#include "Application.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  namespace {
    const int startWait = 30000;
    const int endWait = 30000;
    const int readWait = 1000;
    const char messageSeparator = 0x1B;

    int connectionDeadline = 30000;

    //! Cuts the child's byte stream into messages: code, ESC, data, ESC, line feed.
    class MessageReader {
      public:
        //! Applies every message the chunk completes; a message may span chunks.
        void read(const QByteArray &chunk, std::vector<IException> &errors) {
          for (const char byte : chunk) {
            if (m_skipLineEnd) {
              m_skipLineEnd = false;
            }
            else if (byte != messageSeparator) {
              (m_inData ? m_data : m_code) += QChar::fromLatin1(byte);
            }
            else if (!m_inData) {
              m_inData = true;
            }
            else {
              const QString code = m_code;
              const QString data = m_data;
              m_code.clear();
              m_data.clear();
              m_inData = false;
              m_skipLineEnd = true;
              errors.push_back(ProgramLauncher::ProcessTaviMessageFromChild(code, data));
            }
          }
        }

      private:
        QString m_code;
        QString m_data;
        bool m_inData = false;
        bool m_skipLineEnd = false;
    };

    Pvl parsePvl(const QString &text) {
      std::istringstream stream(text.toStdString());
      Pvl pvl;
      stream >> pvl;
      return pvl;
    }

    QString keywordText(const PvlGroup &group, const QString &name) {
      return group.hasKeyword(name) ? QString(group[name][0]) : QString();
    }

    //! The child's error as its group describes it; missing keywords leave parts empty.
    IException rebuiltError(const PvlGroup &group) {
      const int code = group.hasKeyword("Code") ? toInt(group["Code"][0]) : 1;
      const int line = group.hasKeyword("Line") ? toInt(group["Line"][0]) : -1;
      const QByteArray file = keywordText(group, "File").toLatin1();
      return IException(static_cast<IException::ErrorType>(code), keywordText(group, "Message"),
                        file.isEmpty() ? nullptr : file.constData(), line);
    }

    QString serverName() {
      return "tavi_" + Application::UserName() + "_" +
             QString::number(QCoreApplication::applicationPid());
    }

    //! The program under "$TAVIROOT/bin/", whatever directory the name came with.
    QString installedProgram(const QString &programName) {
      const FileName program("$TAVIROOT/bin/" + FileName(programName).name());
      if (!program.fileExists()) {
        throw IException(IException::UnclassifiedError,
                         "Program [" + programName + "] does not appear to be a valid Tavi 3 program",
                         TAVI_FILEINFO);
      }
      return program.expanded();
    }

    //! Kills a child still running when the launcher leaves, whatever the reason.
    struct ChildStopper {
      QProcess &child;
      ~ChildStopper() {
        if (child.state() != QProcess::NotRunning) {
          child.kill();
          child.waitForFinished(endWait);
        }
      }
    };

    std::unique_ptr<QLocalSocket> waitForConnection(QLocalServer &server, QProcess &child,
                                                    const QString &programName) {
      QElapsedTimer waited;
      waited.start();
      while (!server.hasPendingConnections()) {
        if (child.state() == QProcess::NotRunning) {
          throw IException(IException::ProgrammerError,
                           "Tavi child process failed to communicate with parent", TAVI_FILEINFO);
        }
        const qint64 left = connectionDeadline - waited.elapsed();
        if (left <= 0) {
          // A child that never connects would otherwise hold its parent for ever.
          child.kill();
          child.waitForFinished(endWait);
          IException late(IException::ProgrammerError,
                          "Tavi child process [" + programName + "] did not connect within [" +
                              QString::number(connectionDeadline) + "] ms and was stopped",
                          TAVI_FILEINFO);
          throw IException(late, IException::ProgrammerError,
                           "Tavi child process failed to communicate with parent", TAVI_FILEINFO);
        }
        server.waitForNewConnection(static_cast<int>(qMin<qint64>(left, connectionDeadline)));
        child.waitForFinished(100);
      }
      return std::unique_ptr<QLocalSocket>(server.nextPendingConnection());
    }

    //! Applies the child's messages until it closes the link; the result holds its errors.
    IException receiveMessages(QLocalSocket &link) {
      MessageReader reader;
      std::vector<IException> received;
      while (link.state() != QLocalSocket::UnconnectedState) {
        if (link.bytesAvailable() == 0 && !link.waitForReadyRead(readWait)) {
          continue;
        }
        reader.read(link.readAll(), received);
      }
      reader.read(link.readAll(), received);

      // A child sends its errors newest first; the chain keeps the oldest first.
      IException errors;
      for (auto error = received.rbegin(); error != received.rend(); ++error) {
        errors.append(*error);
      }
      return errors;
    }
  }

  void ProgramLauncher::RunSystemCommand(const QString &fullCommand) {
    const int status = std::system(fullCommand.toLatin1().constData());
    if (status != 0) {
      throw IException(IException::ProgrammerError,
                       "Executing command [" + fullCommand + "] failed with return status [" +
                           QString::number(status) + "]",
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
    if (process.waitForStarted(startWait) && process.waitForFinished(-1) &&
        process.exitStatus() == QProcess::NormalExit) {
      status = process.exitCode() * 256;
    }
    if (status != 0) {
      throw IException(IException::ProgrammerError,
                       "Executing command [" + (QStringList(program) + arguments).join(" ") +
                           "] failed with return status [" + QString::number(status) + "]",
                       TAVI_FILEINFO);
    }
  }

  void ProgramLauncher::RunTaviProgram(const QString &programName, const QString &parameters) {
    RunTaviProgram(programName, QProcess::splitCommand(parameters));
  }

  void ProgramLauncher::RunTaviProgram(const QString &programName, const QStringList &arguments) {
    const QString program = installedProgram(programName);

    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left behind by an ended process of the same id would block the name.
    QLocalServer::removeServer(serverName());
    server.listen(serverName());

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    ChildStopper stopper{child};
    child.start(program, arguments + QStringList(
                             "-pid=" + QString::number(QCoreApplication::applicationPid())));
    child.waitForStarted(startWait);

    std::unique_ptr<QLocalSocket> link = waitForConnection(server, child, programName);
    const IException errors = receiveMessages(*link);

    child.waitForFinished(endWait);
    const int status = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    if (status != 0) {
      throw IException(errors, IException::UnclassifiedError,
                       "Running Tavi program [" + programName + "] failed with return status [" +
                           QString::number(status) + "]",
                       TAVI_FILEINFO);
    }
  }

  IException ProgramLauncher::ProcessTaviMessageFromChild(const QString &code,
                                                          const QString &msg) {
    IException errors;
    if (code == "ERROR") {
      // The groups stand newest first, as an error writes them.
      const Pvl pvl = parsePvl(msg);
      for (int g = pvl.groups() - 1; g >= 0; g--) {
        errors.append(rebuiltError(pvl.group(g)));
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
      // Only a single result group is passed on; a whole session log is dropped.
      const Pvl pvl = parsePvl(msg);
      if (pvl.groups() == 1 && pvl.keywords() == 0 && pvl.objects() == 0) {
        Application::Log(pvl.group(0));
      }
    }
    else if (code == "GUILOG") {
      Application::GuiLog(msg);
    }
    return errors;
  }

  void ProgramLauncher::SetConnectionDeadline(int milliseconds) {
    connectionDeadline = milliseconds;
  }

  int ProgramLauncher::ConnectionDeadline() {
    return connectionDeadline;
  }
}
