#ifndef InstalledProgram_h
#define InstalledProgram_h

#include <functional>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "TemporaryFolder.h"

// For the tests that start an installed program on an X display: the test's
// build gives TAVI_CMAKE_COMMAND and TAVI_BUILD_DIR, the build to install.
namespace Tavi {
  namespace Testing {
    //! Installs this build under prefix; a fatal failure, with the install's output, where it fails.
    inline void installBuild(const QString &prefix) {
      QProcess install;
      install.setProcessChannelMode(QProcess::MergedChannels);
      install.start(TAVI_CMAKE_COMMAND, {"--install", TAVI_BUILD_DIR, "--prefix", prefix});
      ASSERT_TRUE(install.waitForFinished(180000));
      ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    }

    /**
     * An installed program's environment with nothing from the test's but the
     * display, PATH and the sanitizers' options: the installation as TAVIROOT,
     * and a home and a private runtime folder of the folder's own. A sanitizer
     * build's program needs the suppressions its test has, or it reports what
     * happens inside Qt's own threads and ends with the sanitizer's status.
     */
    inline QProcessEnvironment installedProgramEnvironment(const TemporaryFolder &folder,
                                                           const QString &prefix) {
      QProcessEnvironment environment;
      environment.insert("DISPLAY", qEnvironmentVariable("DISPLAY"));
      environment.insert("TAVIROOT", prefix);
      environment.insert("HOME", folder.filePath("home"));
      environment.insert("XDG_RUNTIME_DIR", folder.filePath("runtime"));
      environment.insert("PATH", qEnvironmentVariable("PATH"));
      for (const char *options : {"ASAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (qEnvironmentVariableIsSet(options)) {
          environment.insert(options, qEnvironmentVariable(options));
        }
      }
      QDir().mkpath(folder.filePath("home"));
      QDir().mkpath(folder.filePath("runtime"));
      QFile::setPermissions(folder.filePath("runtime"),
                            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      return environment;
    }

    //! Waits, while the program runs, until the condition holds; false after the time.
    inline bool waitWhileRunning(QProcess &program, const std::function<bool()> &condition,
                                 int milliseconds = 30000) {
      QElapsedTimer clock;
      clock.start();
      while (clock.elapsed() < milliseconds && program.state() == QProcess::Running) {
        if (condition()) return true;
        program.waitForFinished(100);
      }
      return condition();
    }
  }
}

#endif
