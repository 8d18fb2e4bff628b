/*
 * Builds a temporary root and home, writes the same preference text to two places under the root,
 * then points the process's environment variables at them. The constructor registers the object in
 * a file-level pointer through which instance() hands it out, so the object must be made first and
 * must outlive every use of that reference.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <stdexcept>

namespace Tavi {
  namespace Testing {
    namespace {
      const TestEnvironment *theEnvironment = nullptr;
    }

    TestEnvironment::TestEnvironment() : m_folder(QDir::tempPath() + "/tavi-test-XXXXXX") {
      if (!m_folder.isValid()) {
        throw std::runtime_error("cannot create the temporary test environment");
      }
      QDir().mkpath(taviRoot());
      // mkpath makes missing parents, so this one call creates both the home and the folder inside
      // it.
      QDir().mkpath(home() + "/.Tavi");
      writeFile(taviRoot() + "/TaviPreferences", systemPreferences());
      writeFile(taviRoot() + "/src/base/objs/Preference/TestPreferences", systemPreferences());

      // The last argument, 1, replaces a value inherited from the shell. setenv copies the text,
      // so the temporary byte arrays may go after each call.
      setenv("TAVIROOT", taviRoot().toLocal8Bit().constData(), 1);
      setenv("HOME", home().toLocal8Bit().constData(), 1);
      setenv("LANG", "en_US", 1);
      // Set last, so a constructor that throws leaves the pointer as it was and never publishes a
      // half-made environment.
      theEnvironment = this;
    }

    const TestEnvironment &TestEnvironment::instance() {
      if (!theEnvironment) {
        throw std::logic_error("the test environment is made by the test main before any test runs");
      }
      return *theEnvironment;
    }

    QString TestEnvironment::path() const {
      return m_folder.path();
    }

    QString TestEnvironment::taviRoot() const {
      return path() + "/root";
    }

    QString TestEnvironment::home() const {
      return path() + "/home";
    }

    // The macro must expand to a string literal: QStringLiteral needs one here, and
    // systemPreferences() joins it to the literals beside it.
    QString TestEnvironment::baseDataDirectory() const {
      return QStringLiteral(TAVI_BASE_DATA_DIR);
    }

    QByteArray TestEnvironment::systemPreferences() {
      QByteArray text;
      text += "Group = ErrorFacility\n"
              "  FileLine = On\n"
              "  Format = Standard\n"
              "End_Group\n\n";
      text += "Group = DataDirectory\n"
              "  Base = \"" TAVI_BASE_DATA_DIR "\"\n"
              "  Temporary = .\n"
              "End_Group\n\n";
      text += "Group = Performance\n"
              "  GlobalThreads = Optimized\n"
              "  CubeWriteThread = Optimized\n"
              "End_Group\n\n";
      text += "Group = UserInterface\n"
              "  ProgressBar = Off\n"
              "  ProgressBarPercent = 10\n"
              "  HistoryRecording = Off\n"
              "End_Group\n\n";
      text += "Group = SessionLog\n"
              "  TerminalOutput = Off\n"
              "  FileOutput = Off\n"
              "  FileName = print.prt\n"
              "  FileAccess = Append\n"
              "End_Group\n";
      text += "End\n";
      return text;
    }

    // Makes the parent folders itself, which the deeper of the constructor's two preference paths
    // relies on.
    void TestEnvironment::writeFile(const QString &path, const QByteArray &contents) const {
      QDir().mkpath(QFileInfo(path).absolutePath());
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
          file.write(contents) != contents.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
      }
    }
  }
}
