// A small program on the application framework, run by the tests as a child
// process. What its run does is chosen with ACTION; started without
// arguments it runs in a stand-in parameter window that reports on standard
// output what a real window would show.
#include <QCoreApplication>
#include <QFile>

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "Application.h"
#include "IException.h"
#include "IString.h"
#include "ParameterWindowInterface.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SessionLog.h"
#include "UserInterface.h"

using namespace Tavi;

namespace {
  void say(const QString &text) {
    std::cout << text.toLocal8Bit().constData() << std::endl;
  }

  /**
   * The stand-in window: each run of PROBE_GUI_RUNS (a comma-separated list
   * of ACTION values, "STOP" for a run the user stops) is started as the
   * Run button would start it; "REPORT" stands for a failing helper button.
   */
  class ProbeWindow : public ParameterWindowInterface {
    public:
      int Exec(std::function<void()> function) override {
        const QStringList runs = QString::fromLocal8Bit(std::getenv("PROBE_GUI_RUNS")).split(",");
        for (const QString &run : runs) {
          if (run == "REPORT") {
            // What a failing helper button reports.
            IException failure(IException::UserError, "Helper failed", "probe.cpp", 3);
            iApp->GuiReportError(failure);
            continue;
          }
          m_stopRequested = (run == "STOP");
          runOnce(function, m_stopRequested ? "PROGRESS" : run);
        }
        return 7;
      }

      void Log(const QString &text) override {
        say("window log: [" + text + "]");
      }

      void LoadMessage(const QString &text) override {
        say("window message: [" + text + "]");
      }

      int ShowWarning() override {
        say("window warning shown");
        return 0;
      }

      void Progress(int percent) override {
        say("window progress: " + QString::number(percent));
      }

      void ProgressText(const QString &text) override {
        say("window progress text: " + text);
      }

      bool ProcessEvents() override {
        return m_stopRequested;
      }

    private:
      void runOnce(const std::function<void()> &function, const QString &action) {
        UserInterface &ui = Application::GetUserInterface();
        try {
          ui.Clear("FROM");
          ui.PutAsString("FROM", "w.cub");
          ui.Clear("ACTION");
          ui.PutAsString("ACTION", action);
          ui.VerifyAll();
          ui.SaveHistory();
          SessionLog::TheLog(true);
          function();
          iApp->FunctionCleanup();
          Progress(100);
          ProgressText("Done");
        }
        catch (IException &e) {
          if (e.toString().isEmpty()) {
            ProgressText("Stopped");
            return;
          }
          iApp->FunctionError(e);
          ShowWarning();
        }
      }

      bool m_stopRequested = false;
  };

  void probe() {
    UserInterface &ui = Application::GetUserInterface();
    // PROBE_THROW ends the run by an exception that is not an IException.
    const QByteArray thrown = qgetenv("PROBE_THROW");
    if (thrown == "std") {
      throw std::runtime_error("Ran out of sky [" + ui.GetAsString("FROM").toStdString() + "]");
    }
    if (thrown == "other") {
      throw 42;
    }
    const QString action = ui.GetString("ACTION");
    if (action == "LOG") {
      PvlGroup results("Results");
      results += PvlKeyword("From", ui.GetAsString("FROM"));
      results += PvlKeyword("Count", toString(ui.GetInteger("COUNT")));
      if (ui.WasEntered("NAMES")) {
        std::vector<QString> names;
        ui.GetAsString("NAMES", names);
        PvlKeyword keyword("Names");
        for (const QString &name : names) {
          keyword.addValue(name);
        }
        results += keyword;
      }
      Application::Log(results);
      PvlGroup more("More");
      more += PvlKeyword("Done", "Yes");
      Application::Log(more);
    }
    else if (action == "FAIL") {
      const QString from = ui.GetAsString("FROM");
      const IException cause(IException::IoError, "Unable to read [" + from + "]", "probe.cpp", 7);
      throw IException(cause, IException::UserError, "Cannot process [" + from + "]", "probe.cpp",
                       9);
    }
    else if (action == "PROGRESS") {
      Application::UpdateProgress("Working", true);
      Application::UpdateProgress(37, true);
      Application::UpdateProgress(50, false);
      Application::UpdateProgress(100, true);
    }
    else if (action == "GUILOG") {
      Application::GuiLog(QString("plain text"));
      PvlGroup group("Shown");
      group += PvlKeyword("Value", "1");
      Application::GuiLog(group);
    }
    else if (action == "WRITE") {
      QFile out(ui.GetFileName("TO"));
      if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw IException(IException::IoError, "Unable to write [" + ui.GetAsString("TO") + "]",
                         "probe.cpp", 11);
      }
      const QByteArray text = (ui.GetAsString("FROM") + "\n").toLocal8Bit();
      if (out.write(text) != text.size() || !out.flush()) {
        throw IException(IException::IoError, "Unable to write [" + ui.GetAsString("TO") + "]",
                         "probe.cpp", 13);
      }
    }
  }
}

int main(int argc, char *argv[]) {
  ParameterWindowInterface::setFactory([](UserInterface &, int &count, char **arguments) {
    // A real window makes the widget application object; the stand-in needs only a core one.
    new QCoreApplication(count, arguments);
    return new ProbeWindow();
  });
  if (std::getenv("PROBE_FORCE_GUI_APP")) {
    Application::p_applicationForceGuiApp = true;
  }
  Application app(argc, argv);
  if (std::getenv("PROBE_FORCE_GUI_APP")) {
    say(QString("application object: ") + QCoreApplication::instance()->metaObject()->className());
  }
  return app.Run(probe);
}
