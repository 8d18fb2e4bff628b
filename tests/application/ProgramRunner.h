#ifndef ProgramRunner_h
#define ProgramRunner_h

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>

#include "FileSizeLimitedProcess.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

namespace Tavi {
  namespace Testing {
    inline bool startsWith(const std::string &text, const std::string &start) {
      return text.compare(0, start.size(), start) == 0;
    }

    inline bool contains(const std::string &text, const std::string &part) {
      return text.find(part) != std::string::npos;
    }

    //! What a finished child program left: its exit and its output streams.
    struct ProgramResult {
      int status;
      bool crashed;
      std::string out;
      std::string err;
    };

    //! The user preferences a child program runs with.
    struct RunPreferences {
      QByteArray historyRecording = "Off";
      QByteArray historyLength = "10";
      QByteArray terminalOutput = "Off";
      QByteArray fileOutput = "Off";
      QByteArray fileAccess = "Append";
    };

    /**
     * Runs the test programs as child processes, each in a folder of its own
     * that is both the working folder and HOME, with user preferences written
     * there. The installation root is the test environment's, with a
     * version file.
     */
    class ProgramRunner {
      public:
        explicit ProgramRunner(const RunPreferences &preferences = RunPreferences())
            : m_environment(QProcessEnvironment::systemEnvironment()) {
          const QString root = TestEnvironment::instance().taviRoot();
          QFile version(root + "/version");
          if (!version.exists() && version.open(QIODevice::WriteOnly)) {
            version.write("7.1.0\nstable\nnotes\n2024-05-06\n");
          }
          write(".Tavi/TaviPreferences",
                "Group = ErrorFacility\n  FileLine = Off\nEnd_Group\n"
                "Group = UserInterface\n  HistoryRecording = " + preferences.historyRecording +
                    "\n  HistoryPath = $HOME/.Tavi/history\n  HistoryLength = " +
                    preferences.historyLength +
                    "\n  GuiHelpBrowser = false\nEnd_Group\n"
                    "Group = SessionLog\n  TerminalOutput = " + preferences.terminalOutput +
                    "\n  FileOutput = " + preferences.fileOutput +
                    "\n  FileName = print.prt\n  FileAccess = " + preferences.fileAccess +
                    "\nEnd_Group\nEnd\n");
          m_environment.insert("HOME", m_folder.path());
          // The run-time report needs every variable it lists, and a CI job
          // may start without a login shell's SHELL or PWD.
          m_environment.insert("SHELL", "/bin/sh");
          m_environment.insert("PWD", m_folder.path());
          m_environment.insert("TAVIROOT", root);
          m_environment.insert("USER", "tester");
          m_environment.insert("HOST", "testhost");
          m_environment.remove("TAVI3DATA");
          m_environment.remove("QT_QPA_PLATFORM");
        }

        ProgramResult run(const QStringList &arguments) const {
          return runProgram(probe(), arguments);
        }

        ProgramResult runProgram(const QString &program, const QStringList &arguments) const {
          QProcess process;
          return runIn(process, program, arguments);
        }

        //! The probe started and left running, for a test that watches it as it goes.
        std::unique_ptr<QProcess> start(const QStringList &arguments) const {
          std::unique_ptr<QProcess> process(new QProcess);
          process->setProcessEnvironment(m_environment);
          process->setWorkingDirectory(m_folder.path());
          process->start(probe(), arguments);
          return process;
        }

        //! The probe run with a file size limit, as under "ulimit -f".
        ProgramResult runWithFileSizeLimit(std::int64_t bytes, const QStringList &arguments) const {
          FileSizeLimitedProcess process(bytes);
          return runIn(process, probe(), arguments);
        }

        QProcessEnvironment &environment() {
          return m_environment;
        }

        QString path(const QString &name) const {
          return m_folder.filePath(name);
        }

        std::string read(const QString &name) const {
          QFile file(path(name));
          return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "(no file)";
        }

        QString write(const QString &name, const QByteArray &contents) const {
          QDir().mkpath(QFileInfo(path(name)).absolutePath());
          return m_folder.writeFile(name, contents);
        }

        static QString probe() {
          return TAVI_TEST_PROGRAM_DIR "/probe";
        }

        static std::string probeText() {
          return TAVI_TEST_PROGRAM_DIR "/probe";
        }

        //! The text with the values that change from run to run replaced by "*".
        static std::string masked(const std::string &text) {
          QString result = QString::fromStdString(text);
          result.replace(QRegularExpression("(ExecutionDateTime|ConnectTime|CpuTime)( *)= [^\\n]*"),
                         "\\1\\2= *");
          result.replace(TAVI_TEST_PROGRAM_DIR, "<programs>");
          return result.toStdString();
        }

      private:
        ProgramResult runIn(QProcess &process, const QString &program,
                            const QStringList &arguments) const {
          process.setProcessEnvironment(m_environment);
          process.setWorkingDirectory(m_folder.path());
          process.start(program, arguments);
          process.waitForFinished(60000);
          return {process.exitCode(), process.exitStatus() == QProcess::CrashExit,
                  process.readAllStandardOutput().toStdString(),
                  process.readAllStandardError().toStdString()};
        }

        TemporaryFolder m_folder;
        QProcessEnvironment m_environment;
    };
  }
}

#endif
