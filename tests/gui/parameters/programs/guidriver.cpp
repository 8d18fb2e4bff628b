// A program on the widget library with a parameter of every kind. Started
// without arguments it runs in GUI mode, like any program, and then plays
// the scenario that GUIDRIVER_SCENARIO names on its own window: typing,
// running, stopping, failing, stepping the history, a helper, both help
// entries and the cube viewer. What it saw goes to the file GUIDRIVER_REPORT
// as "key: value" lines (line feeds as "\n"), and its windows and boxes to
// screenshots.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>

#include "Application.h"
#include "Gui.h"
#include "GuiLog.h"
#include "GuiScreenshot.h"
#include "IException.h"
#include "ModalAnswerer.h"
#include "Progress.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "UserInterface.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Points at the QFile that lives in main. note writes through it without a check, so it has to
  // be set before the first note.
  QFile *report = nullptr;

  // Each value is kept to one line by escaping its line feeds, so "a", line feed, "b" is written
  // as a\nb. The flush after each line keeps what was noted so far even if the process ends
  // without closing the file.
  void note(const QString &key, QString value) {
    value.replace("\n", "\\n");
    report->write((key + ": " + value + "\n").toUtf8());
    report->flush();
  }

  // Gives null when no top-level widget is a Gui. main uses that to decide whether to play at all;
  // the other helpers use the result without a check, so they may run only while the window
  // exists.
  Gui *window() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
      if (auto *gui = qobject_cast<Gui *>(widget)) {
        return gui;
      }
    }
    return nullptr;
  }

  // Menu texts carry "&" marks for their shortcut keys; these are removed before the comparison,
  // so "&Run" is found as "Run". The first match wins, and a text that matches nothing gives null,
  // which the callers do not check for.
  QAction *action(const QString &text) {
    for (QAction *candidate : window()->findChildren<QAction *>()) {
      if (QString(candidate->text()).remove('&') == text) {
        return candidate;
      }
    }
    return nullptr;
  }

  //! The widget at a column of a parameter's row (the first of a box layout).
  QWidget *cell(const QString &parameter, int column = 2) {
    // Only a label directly inside a group box counts as a parameter's name, so a label elsewhere
    // with the same text is passed over. If the cell found is empty, the search goes on with the
    // next label.
    for (QLabel *label : window()->findChildren<QLabel *>()) {
      auto *box = qobject_cast<QGroupBox *>(label->parentWidget());
      if (!box || label->text() != parameter) {
        continue;
      }
      auto *grid = qobject_cast<QGridLayout *>(box->layout());
      int row, ignored;
      // Only the row is wanted. The column and both spans all go into the same throwaway variable.
      grid->getItemPosition(grid->indexOf(label), &row, &ignored, &ignored, &ignored);
      QLayoutItem *item = grid->itemAtPosition(row, column);
      if (item && item->widget()) {
        return item->widget();
      }
      // A cell can hold a layout in place of a widget, as a set of radio buttons does. Its first
      // widget is returned, and the callers reach the others through that widget's parent.
      if (item && item->layout()) {
        return item->layout()->itemAt(0)->widget();
      }
    }
    return nullptr;
  }

  QLineEdit *edit(const QString &parameter) {
    return qobject_cast<QLineEdit *>(cell(parameter));
  }

  // The option counts from 0 and has to exist, since the radio button looked up by it is clicked
  // without a check.
  void chooseOption(const QString &parameter, int option) {
    QWidget *first = cell(parameter);
    if (auto *combo = qobject_cast<QComboBox *>(first)) {
      combo->setCurrentIndex(option);
      // Qt sends activated only when a user picks an entry, not when code sets the index, so it is
      // sent here by hand.
      emit combo->activated(option);
      return;
    }
    first->parentWidget()->findChildren<QRadioButton *>().value(option)->click();
  }

  QString status() {
    return window()->statusBar()->findChild<QLabel *>()->text();
  }

  QString commandLine() {
    return window()->findChild<QToolBar *>("Command Line")->findChild<QLineEdit *>()->text();
  }

  QString log() {
    return window()->findChild<GuiLog *>()->findChild<QTextEdit *>()->toPlainText();
  }

  QString menuTexts() {
    QStringList texts;
    for (QAction *menu : window()->menuBar()->actions()) {
      QStringList entries;
      for (QAction *entry : menu->menu()->actions()) entries << entry->text();
      texts << menu->text() + "(" + entries.join(",") + ")";
    }
    return texts.join(" ");
  }

  // Registered in main under the name "fillTitle" and run by the button beside TITLE. With COUNT
  // at 4 the title becomes "filled from 4".
  void fillTitle() {
    UserInterface &ui = Application::GetUserInterface();
    ui.Clear("TITLE");
    ui.PutString("TITLE", "filled from " + ui.GetAsString("COUNT"));
  }

  // ACTION picks the path: FAIL throws, PROGRESS counts, and any other value logs the seven
  // parameters as a Results group.
  void program() {
    UserInterface &ui = Application::GetUserInterface();
    const QString what = ui.GetString("ACTION");
    if (what == "FAIL") {
      throw IException(IException::UserError,
                       "Cannot read [" + ui.GetAsString("FROM") + "] with [COUNT]",
                       TAVI_FILEINFO);
    }
    if (what == "PROGRESS") {
      Progress progress;
      progress.SetText("Counting");
      progress.SetMaximumSteps(20);
      // Left alone, the loop checks 21 times, for steps 0 to 20. The note comes after the check,
      // so a step whose check throws leaves no line: a stop requested at step 3 makes "step: 3"
      // the last one.
      for (int step = 0; step <= 20; step++) {
        progress.CheckStatus();
        note("step", QString::number(step));
        if (step == 3) {
          // The user presses Stop while the program runs; the next step unwinds it.
          action("Stop")->trigger();
        }
      }
      return;
    }
    PvlGroup results("Results");
    for (const char *name : {"FROM", "TO", "COUNT", "SCALE", "TITLE", "FLAG", "MODE"}) {
      results += PvlKeyword(name, ui.GetAsString(name));
    }
    Application::Log(results);
  }

  //! Everything a user does in one sitting, as the tests under X check it.
  void session(ModalAnswerer &answerer) {
    Gui *gui = window();
    edit("FROM")->setText(qEnvironmentVariable("GUIDRIVER_CUBE"));
    edit("TO")->setText("out.lis");
    edit("COUNT")->setText("4");
    edit("SCALE")->setText("2.5");
    edit("TITLE")->setText("two  words");
    qobject_cast<QCheckBox *>(cell("FLAG"))->setChecked(true);
    // Notes whether SCALE is enabled while the second MODE option is chosen, then goes back to the
    // first option before the run.
    chooseOption("MODE", 1);
    note("scale enabled", cell("SCALE")->isEnabled() ? "yes" : "no");
    chooseOption("MODE", 0);
    note("command line", commandLine());
    GuiScreenshot::save(gui, "typed");

    action("Run")->trigger();
    note("status", status());
    note("log", log());

    chooseOption("ACTION", 1);
    // The answer is queued before Run is triggered, because a modal box holds up the trigger call
    // until it is answered.
    answerer.answer("Stop");
    action("Run")->trigger();
    note("status", status());

    chooseOption("ACTION", 2);
    answerer.answer("Ok");
    action("Run")->trigger();
    note("status", status());
    note("warning", answerer.seen().back().text);

    action("Reset")->trigger();
    note("after reset", edit("TITLE")->text() + "," + edit("COUNT")->text());
    QStringList actions;
    // Goes back three entries in the history and collects the ACTION that is checked after each
    // press, so the noted list runs from the newest entry to older ones.
    for (int press = 0; press < 3; press++) {
      action("Previous")->trigger();
      for (QRadioButton *button :
           cell("ACTION")->parentWidget()->findChildren<QRadioButton *>()) {
        if (button->isChecked()) actions << button->text();
      }
    }
    note("history", actions.join(","));
    action("Reset")->trigger();

    qobject_cast<QToolButton *>(cell("TITLE", 3))->click();
    note("helper", edit("TITLE")->text());

    action("About this program")->trigger();
    action("About Tavi")->trigger();
    edit("FROM")->setText(qEnvironmentVariable("GUIDRIVER_CUBE"));
    qobject_cast<QToolButton *>(cell("FROM", 3))->menu()->actions()[2]->trigger();
    note("status", status());
    GuiScreenshot::save(gui, "session");
    note("unanswered", answerer.unanswered().join(","));
  }

  //! Runs then once every queued answer has been given, on the event loop.
  void afterAnswers(ModalAnswerer &answerer, std::function<void()> then) {
    // A zero timer hands control back to the event loop between two looks at the queue, so boxes
    // can open and be answered meanwhile. The answerer is held by reference and has to outlive the
    // wait.
    QTimer::singleShot(0, [&answerer, then] {
      if (answerer.pending() > 0) {
        afterAnswers(answerer, then);
      }
      else {
        then();
      }
    });
  }

  void play() {
    const QString scenario = qEnvironmentVariable("GUIDRIVER_SCENARIO");
    // Static because the "throw" scenario still uses it from timers that fire after this function
    // has returned.
    static ModalAnswerer answerer(scenario);
    Gui *gui = window();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    note("platform", QGuiApplication::platformName());
    note("screen", QString("%1x%2").arg(screen.width()).arg(screen.height()));
    note("window", QString("%1x%2").arg(gui->width()).arg(gui->height()));
    note("menus", menuTexts());
    note("status", status());
    note("command line", commandLine());
    GuiScreenshot::save(gui, scenario + "-start");
    if (scenario == "session") {
      session(answerer);
    }
    else if (scenario == "abort") {
      chooseOption("ACTION", 2);
      answerer.answer("Abort");
      action("Run")->trigger();
      // Reached only if the trigger returns, so this line in the report shows that the abort did
      // not end the process.
      note("after abort", "the process went on");
    }
    else if (scenario == "throw") {
      // An error that leaves an event handler reaches the warning box.
      answerer.answer("Ok");
      QTimer::singleShot(0, [] {
        throw IException(IException::UserError, "Thrown from a timer [tick]", TAVI_FILEINFO);
      });
      afterAnswers(answerer, [] {
        note("warning", answerer.seen().empty() ? QString() : answerer.seen().back().text);
        note("status", status());
        note("survived", "yes");
        action("Exit")->trigger();
      });
      // The callback above triggers Exit itself. Going on to the end of the function would ask for
      // the exit before the timers had run.
      return;
    }
    note("end", scenario);
    action("Exit")->trigger();
  }
}

int main(int argc, char *argv[]) {
  QFile file(qEnvironmentVariable("GUIDRIVER_REPORT"));
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  // Set before the Application is built, so that note can be used from then on.
  report = &file;
  Application application(argc, argv);
  application.AddHelperFunctions({{"fillTitle", &fillTitle}});
  // Without a Gui there is nothing to play. The zero timer defers play until an event loop runs,
  // by which time the program has been handed to Run.
  if (window()) {
    QTimer::singleShot(0, play);
  }
  return application.Run(program);
}
