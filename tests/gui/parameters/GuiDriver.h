/*
 * Runs the driver program in a process of its own and gathers what it leaves behind. The
 * constructor fills a temporary home folder with preferences and a small cube and prepares the
 * environment; run() adds the scenario and the display, waits for the process and parses the
 * report. The child gets no arguments: settings reach it as environment variables, and its results
 * come back through the exit status, standard error and report.txt. Runs of one GuiDriver share
 * the home folder, so files left by an earlier run are still there for the next.
 */
#ifndef GuiDriver_h
#define GuiDriver_h

#include <QDeadlineTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include "Cube.h"
#include "GuiScreenshot.h"
#include "RecorderScript.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

namespace Tavi {
  namespace Testing {
    //! What a run of the driver program left.
    struct DriverRun {
      // Has a meaning when crashed is false; QProcess gives no valid exit code for a crashed
      // process.
      int status;
      bool crashed;
      QString err;
      //! The report's values by key, in the order they were noted.
      QMap<QString, QStringList> report;

      // The value noted last under the key. For an absent key the list is empty, the index becomes
      // -1, and QStringList::value answers with an empty string instead of failing.
      QString last(const QString &key) const {
        return report.value(key).value(report.value(key).size() - 1);
      }
    };

    /**
     * Runs the driver program (guidriver) as a user would: without
     * arguments, so in GUI mode, in a home folder of its own whose
     * preferences record the history and name a recorder script as the
     * help browser; the installation's bin/cubescope is a recorder too. The
     * scenario is what the driver plays on its window.
     */
    class GuiDriver {
      public:
        // Offscreen selects Qt's offscreen platform, X11 uses the inherited DISPLAY or the one
        // passed to run(), and None takes DISPLAY away.
        enum class Display { Offscreen, X11, None };

        GuiDriver() : m_environment(QProcessEnvironment::systemEnvironment()),
                      m_browser(m_home.filePath("browser")),
                      m_viewer(TestEnvironment::instance().taviRoot() + "/bin/cubescope") {
          // $HOME stands literally in the history path; the child's HOME is set to the temporary
          // folder further down. The browser path comes from m_browser, which is already built
          // when this body runs.
          m_home.writeFile(".Tavi/TaviPreferences",
                           "Group = ErrorFacility\n  FileLine = Off\nEnd_Group\n"
                           "Group = UserInterface\n"
                           "  HistoryRecording = On\n"
                           "  HistoryPath = $HOME/.Tavi/history\n"
                           "  HistoryLength = 10\n"
                           "  ProgressBar = On\n"
                           "  GuiHelpBrowser = \"" + m_browser.path().toUtf8() + "\"\n"
                           "  GuiHomePage = \"https://tavi.example.org/\"\n"
                           "End_Group\nEnd\n");
          // This file lies in the installation root and not in the temporary home, so it is
          // written when absent and an existing one is left as it is.
          QFile version(TestEnvironment::instance().taviRoot() + "/version");
          if (!version.exists() && version.open(QIODevice::WriteOnly)) {
            version.write("9.1.0\n2026-12-01\nTavi\nstable\n");
          }
          m_cube = m_home.filePath("input.cub");
          // The cube is closed before a child can start, so the child finds a finished file of 4
          // samples, 3 lines and 1 band.
          Cube cube;
          cube.setDimensions(4, 3, 1);
          cube.create(m_cube);
          cube.close();

          m_environment.insert("HOME", m_home.path());
          m_environment.insert("TAVIROOT", TestEnvironment::instance().taviRoot());
          m_environment.insert("TAVI3DATA", TAVI_SOURCE_DIR "/data");
          m_environment.insert("TAVI_GUI_SCREENSHOTS", GuiScreenshot::folder());
          m_environment.insert("GUIDRIVER_CUBE", m_cube);
          m_environment.insert("GUIDRIVER_REPORT", m_home.filePath("report.txt"));
          // current_test_info() is null outside a running test, and then no name is passed. Inside
          // one the name reads Suite.Test.
          if (const ::testing::TestInfo *info =
                  ::testing::UnitTest::GetInstance()->current_test_info()) {
            m_environment.insert("TAVI_GUI_SCREENSHOT_TEST",
                                 QString(info->test_suite_name()) + "." + info->name());
          }
        }

        DriverRun run(const QString &scenario, Display display,
                      const QString &xDisplay = QString()) {
          // Working on a copy keeps the scenario and display of one run out of the next.
          QProcessEnvironment environment = m_environment;
          environment.insert("GUIDRIVER_SCENARIO", scenario);
          // Either inherited variable could steer Qt to another platform than the one asked for,
          // so both go before the choice is made.
          environment.remove("QT_QPA_PLATFORM");
          environment.remove("WAYLAND_DISPLAY");
          if (display == Display::Offscreen) {
            environment.insert("QT_QPA_PLATFORM", "offscreen");
          }
          else if (display == Display::None) {
            environment.remove("DISPLAY");
          }
          else if (!xDisplay.isEmpty()) {
            environment.insert("DISPLAY", xDisplay);
          }
          QProcess process;
          process.setProcessEnvironment(environment);
          process.setWorkingDirectory(m_home.path());
          process.start(TAVI_GUI_DRIVER, QStringList());
          process.waitForFinished(60000);

          DriverRun result{process.exitCode(), process.exitStatus() == QProcess::CrashExit,
                           QString::fromLocal8Bit(process.readAllStandardError()), {}};
          // A report that cannot be opened leaves the map empty; the caller sees it as missing
          // keys.
          QFile report(m_home.filePath("report.txt"));
          if (report.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : report.readAll().split('\n')) {
              // The line is cut at its first ": ", so "title: a: b" gives the key "title" and the
              // value "a: b". Lines without a key are skipped, among them the empty piece after
              // the last line end.
              const int colon = line.indexOf(": ");
              if (colon > 0) {
                // A repeated key appends to its list. A value keeps its line breaks as a written
                // backslash and n, which lets it fit on one report line; they are turned back
                // here.
                result.report[QString::fromUtf8(line.left(colon))]
                    << QString::fromUtf8(line.mid(colon + 2)).replace("\\n", "\n");
              }
            }
          }
          return result;
        }

        /**
         * Whether the recorder has run within the time given: a detached
         * program starts on its own schedule, so its arguments are waited
         * for, not expected at once.
         */
        static bool waitForRun(const RecorderScript &recorder, int milliseconds = 20000) {
          QDeadlineTimer deadline(milliseconds);
          while (!recorder.wasRun() && !deadline.hasExpired()) {
            QThread::msleep(10);
          }
          // Asked once more after the loop, so a run that arrives just as the time expires still
          // counts.
          return recorder.wasRun();
        }

        const RecorderScript &browser() const {
          return m_browser;
        }

        const RecorderScript &viewer() const {
          return m_viewer;
        }

        QString cube() const {
          return m_cube;
        }

      private:
        // The declaration order matters: members are built in this order, and m_browser takes its
        // path from m_home.
        TemporaryFolder m_home;
        QProcessEnvironment m_environment;
        RecorderScript m_browser;
        RecorderScript m_viewer;
        QString m_cube;
    };
  }
}

#endif
