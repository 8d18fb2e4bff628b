// A program description and a parameter history (a "%%" line between them)
// through the parameter window, as a program started without arguments
// meets them: the description builds the window's rows, and the history,
// written where the window looks for it, is stepped through with Previous
// and Next as far as it goes and back, then the window is reset. A history
// that does not read raises the window's warning, which is answered "Ok";
// after it the window must still step, reset and show its command line.
// One window at a time: each input's window goes with its user interface.
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QTimer>

#include "FuzzEnvironment.h"
#include "Gui.h"
#include "IException.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "UserInterface.h"
#include "XmlPlatform.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  // Rows cost the window most of its time; a description longer than any
  // program's shows nothing the first rows do not.
  const int MostParameters = 64;
  // Steps of Previous: entries past the end only beep.
  const int MostSteps = 6;

  /**
   * Clicks "Ok" in every message box the window shows, once the box's own
   * event loop runs; "Abort" would end the process.
   */
  class WarningAnswerer : public QObject {
    public:
      WarningAnswerer() {
        qApp->installEventFilter(this);
      }

      ~WarningAnswerer() override {
        qApp->removeEventFilter(this);
      }

      int shown() const {
        return m_shown;
      }

      bool eventFilter(QObject *watched, QEvent *event) override {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (box && event->type() == QEvent::Show && box->isWindow()) {
          m_shown++;
          QTimer::singleShot(0, box, [box] {
            for (QAbstractButton *button : box->buttons()) {
              if (button->text() == "Ok") {
                button->click();
                return;
              }
            }
            FuzzEnvironment::fail("a message box of the parameter window has no Ok",
                                  box->text().toStdString());
          });
        }
        return false;
      }

    private:
      int m_shown = 0;
  };

  //! Calls a slot of the window by name, as its action does.
  void act(Gui *window, const char *slot) {
    if (!QMetaObject::invokeMethod(window, slot, Qt::DirectConnection)) {
      FuzzEnvironment::fail("the parameter window has no slot", slot);
    }
  }

  //! The program's name, when its history file would be a plain file of the scratch folder.
  QString plainName(const QString &description, int &parameters) {
    std::vector<QByteArray> arguments = {"fuzzprog", "-NOGUI"};
    std::vector<char *> argv = {arguments[0].data(), arguments[1].data(), nullptr};
    int argc = 2;
    UserInterface ui(description, argc, argv.data());
    parameters = 0;
    for (int group = 0; group < ui.NumGroups(); group++) {
      parameters += ui.NumParams(group);
    }
    const QString name = ui.ProgramName();
    if (name.isEmpty() || name.contains('/') || name.contains('$') || name.contains('\\') ||
        name.startsWith('.')) {
      return QString();
    }
    return name;
  }
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  FuzzEnvironment::prepare();
  Fuzzing::keepXmlPlatformStarted();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication application(*argc, *argv);
  QApplication::setQuitOnLastWindowClosed(false);
  Gui::registerParameterWindow();
  Preference::Preferences().findGroup("UserInterface").addKeyword(
      PvlKeyword("HistoryPath", FuzzEnvironment::scratchFolder()), PvlContainer::Replace);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::vector<std::string> parts =
      FuzzEnvironment::parts(FuzzEnvironment::text(data, size), 2);
  const QString description = FuzzEnvironment::writeScratchFile("fuzzprog.xml", parts[0]);

  QString name;
  int parameters = 0;
  try {
    name = plainName(description, parameters);
  }
  catch (IException &) {
    return 0;
  }
  if (name.isEmpty() || parameters > MostParameters) {
    return 0;
  }
  FuzzEnvironment::writeScratchFile(name + ".par", parts[1]);

  WarningAnswerer answerer;
  // The program's path is not its name: a description that names itself
  // "unitTest" still gets its window.
  QByteArray program("fuzzprog");
  std::vector<char *> argv = {program.data(), nullptr};
  int argc = 1;
  try {
    UserInterface ui(description, argc, argv.data());
    auto *window = dynamic_cast<Gui *>(ui.ParameterWindow());
    if (!window) {
      FuzzEnvironment::fail("a program without arguments has no parameter window",
                            name.toStdString());
    }
    for (int step = 0; step < MostSteps; step++) {
      act(window, "PreviousHistory");
    }
    for (int step = 0; step < MostSteps + 1; step++) {
      act(window, "NextHistory");
    }
    // A warning leaves the window as it was: it steps, resets and shows its
    // command line as before.
    const int warnings = answerer.shown();
    if (warnings > 2 * MostSteps + 1) {
      FuzzEnvironment::fail("the parameter window warned more often than it was asked",
                            std::to_string(warnings));
    }
    act(window, "PreviousHistory");
    act(window, "ResetParameters");
    act(window, "UpdateCommandLine");
    QApplication::processEvents();
    bool commandLineShown = false;
    for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
      if (edit->isReadOnly() && edit->text().startsWith(name)) {
        commandLineShown = true;
      }
    }
    if (!commandLineShown) {
      FuzzEnvironment::fail("the parameter window shows no command line after its history",
                            name.toStdString());
    }
  }
  catch (IException &) {
    // A description that reads without the window may still fail with it:
    // a row refuses a default or a list that the store took.
  }
  return 0;
}
