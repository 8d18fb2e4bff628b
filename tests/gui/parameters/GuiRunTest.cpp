/*
 * Runs programs from a parameter window and checks what surrounds the run: storing and verifying
 * the rows, the status line, the log, the warning box and the Stop box. ParameterWindow::run()
 * takes the program and a function that plays the user, who fills in fields and triggers actions.
 * Modal boxes would block a test, so their answers are queued with ModalAnswerer beforehand and
 * what it saw is checked afterwards.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <memory>

#include "Application.h"
#include "GuiScreenshot.h"
#include "IException.h"
#include "ModalAnswerer.h"
#include "ParameterTesting.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const QString Parameters =
      "<group name=\"Run\">\n"
      "  <parameter name=\"NAME\"><type>string</type><brief>A name</brief>"
      "<default><item>plain</item></default></parameter>\n"
      "  <parameter name=\"FROM\"><type>filename</type><fileMode>input</fileMode>"
      "<internalDefault>None</internalDefault></parameter>\n"
      "  <parameter name=\"COUNT\"><type>integer</type><default><item>3</item></default>"
      "<minimum inclusive=\"yes\">1</minimum></parameter>\n"
      "  <parameter name=\"FLAG\"><type>boolean</type><default><item>NO</item></default>"
      "<inclusions><item>NOTE</item></inclusions></parameter>\n"
      "  <parameter name=\"NOTE\"><type>string</type><internalDefault>None</internalDefault>"
      "</parameter>\n"
      "</group>\n";

  QProgressBar *progressBar(const ParameterWindow &window) {
    return window.gui()->findChild<QProgressBar *>();
  }

  //! A program that reports steps of progress and calls atStep at each.
  std::function<void()> steppingProgram(int steps, std::function<void(int)> atStep) {
    // Captures by value, because the returned function is called after this one has ended.
    return [steps, atStep] {
      Progress progress;
      progress.SetText("Stepping");
      progress.SetMaximumSteps(steps);
      // Runs steps + 1 times, from 0 up to and including steps: with 6 the last call is atStep(6).
      // CheckStatus() comes first, so a stop requested inside atStep(2) takes effect at the
      // CheckStatus() of step 3, before atStep(3) is called.
      for (int step = 0; step <= steps; step++) {
        progress.CheckStatus();
        atStep(step);
      }
    };
  }

  //! Whether the picture holds pixels of the pure red of marked names.
  int redPixels(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); y++) {
      for (int x = 0; x < image.width(); x++) {
        const QColor colour = image.pixelColor(x, y);
        // The limits let in shades close to pure red: (230, 40, 40) counts, (255, 120, 120) does
        // not.
        if (colour.red() > 200 && colour.green() < 60 && colour.blue() < 60) {
          count++;
        }
      }
    }
    return count;
  }
}

TEST(GuiRun, RunStoresTheRowsVerifiesRunsAndLogs) {
  ParameterWindow window(Parameters);
  QString seenName;
  // A starting value the program would never store, so a program that did not run cannot pass for
  // one that found NOTE not entered.
  QString seenNote = "unread";
  bool runDisabled = false;
  bool waitCursor = false;
  QString statusDuringRun;
  auto program = [&] {
    UserInterface &ui = Application::GetUserInterface();
    seenName = ui.GetString("NAME");
    seenNote = ui.WasEntered("NOTE") ? ui.GetString("NOTE") : QString();
    // These states hold only while the program runs, so they are recorded here and checked after
    // the run.
    runDisabled = !window.action("&Run")->isEnabled();
    // overrideCursor() is null when no cursor is set, so it is tested before its shape is read.
    waitCursor = QApplication::overrideCursor() &&
                 QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    statusDuringRun = window.status();
    PvlGroup results("Results");
    results += PvlKeyword("Name", seenName);
    Application::Log(results);
  };
  window.run(program, [&] {
    // Outer blanks are dropped and inner ones reduced to one, which gives "two words" both in the
    // store and in the field after the run.
    window.edit("NAME")->setText("  two    words ");
    // NOTE is excluded while FLAG is off: what it holds never reaches the store.
    window.edit("NOTE")->setText("ignored");
    window.action("&Run")->trigger();
  });

  EXPECT_EQ(seenName, "two words");
  EXPECT_EQ(seenNote, "");
  EXPECT_TRUE(runDisabled);
  EXPECT_TRUE(waitCursor);
  EXPECT_EQ(statusDuringRun, "Working");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(window.action("&Run")->isEnabled());
  EXPECT_EQ(window.status(), "Done");
  EXPECT_EQ(progressBar(window)->value(), 100);
  EXPECT_TRUE(window.log().contains("Group = Results\n  Name = \"two words\"\nEnd_Group"))
      << window.log().toStdString();
  // The rows show what the store holds after the run.
  EXPECT_EQ(window.edit("NAME")->text(), "two words");
  GuiScreenshot::save(window.gui(), "done");
}

TEST(GuiRun, ABlankFieldLeavesTheDefaultToVerification) {
  ParameterWindow window(Parameters);
  ModalAnswerer answerer("verify");
  answerer.answer("Ok");
  bool ran = false;
  window.run([&] { ran = true; }, [&] {
    // A field of blanks counts as not entered, so GetInteger() falls back to the default 3 and the
    // run goes through.
    window.edit("COUNT")->setText("   ");
    window.action("&Run")->trigger();
    EXPECT_TRUE(ran);
    EXPECT_EQ(Application::GetUserInterface().GetInteger("COUNT"), 3);

    ran = false;
    // Below the minimum of 1, so this run must fail; ran was set back first to show that the
    // program is not called.
    window.edit("COUNT")->setText("0");
    window.action("&Run")->trigger();
  });
  // Verification fails before the program is called.
  EXPECT_FALSE(ran);
  EXPECT_EQ(window.status(), "Error");
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "paramwin");
  EXPECT_TRUE(answerer.seen()[0].text.contains("<font color=#ff0000>COUNT</font>"))
      << answerer.seen()[0].text.toStdString();
  EXPECT_TRUE(answerer.unanswered().isEmpty());
  // The window keeps its values.
  EXPECT_EQ(window.edit("COUNT")->text(), "0");
}

TEST(GuiRun, AFailingProgramShowsItsErrorWithRedNamesAndTheWindowGoesOn) {
  ParameterWindow window(Parameters);
  ModalAnswerer answerer("failure");
  QImage box;
  // The picture has to be taken in the callback, while the box is still open.
  answerer.answer("Ok", [&box](QDialog *dialog) {
    box = GuiScreenshot::save(dialog, "warning");
  });
  auto failing = [] {
    IException cause(IException::IoError, "Unable to open [missing.cub]", TAVI_FILEINFO);
    // The error wraps its cause, and the box shows the outer message first and the cause on a line
    // of its own.
    throw IException(cause, IException::UserError, "Cannot read [FROM] or [TO]", TAVI_FILEINFO);
  };
  window.run(failing, [&] { window.action("&Run")->trigger(); });

  EXPECT_EQ(window.status(), "Error");
  EXPECT_TRUE(window.action("&Run")->isEnabled());
  ASSERT_EQ(answerer.seen().size(), 1u);
  const ModalAnswerer::Seen &warning = answerer.seen()[0];
  EXPECT_EQ(warning.className, "QMessageBox");
  EXPECT_EQ(warning.title, "paramwin");
  EXPECT_EQ(warning.buttons, QStringList({"Ok", "Abort"}));
  EXPECT_TRUE(warning.text.startsWith(
      "**USER ERROR** Cannot read [<font color=#ff0000>FROM</font>] or "
      "[<font color=#ff0000>TO</font>]"))
      << warning.text.toStdString();
  EXPECT_TRUE(warning.text.contains("<br>**I/O ERROR** Unable to open "
                                    "[<font color=#ff0000>missing.cub</font>]"));
  // Red pixels show that the box renders the font tags as colour; the text checks above would pass
  // even if the tags appeared as plain text.
  EXPECT_GT(redPixels(box), 20);
}

TEST(GuiRun, MessagesAreEscapedBrokenIntoLinesAndMarkedLikeThePart) {
  ParameterWindow window(Parameters);
  Gui *gui = window.gui();
  struct Case {
    QString message;
    QString shown;
  };
  const QString red = "<font color=#ff0000>";
  // The message's own "<", "&" and ">" become entities, while the inserted font tags stay live.
  // Escaping must therefore come before marking, or the tags would be escaped too.
  const std::vector<Case> cases = {
      {"Open [a.cub] and [b.cub]", "Open [" + red + "a.cub</font>] and [" + red + "b.cub</font>]"},
      {"late ] then [early", "late ] then [early"},
      {"[a] then [unclosed", "[" + red + "a</font>] then [" + red + "unclosed"},
      {"one\ntwo [x]", "one<br>two [" + red + "x</font>]"},
      {"value < 5 & [a>b]", "value &lt; 5 &amp; [" + red + "a&gt;b</font>]"},
      {"no brackets", "no brackets"},
  };
  ModalAnswerer answerer("messages");
  for (const Case &c : cases) {
    answerer.answer("Ok");
    gui->LoadMessage(c.message);
    // "Ok" returns 0. Showing the box also empties the loaded text, or the next case would begin
    // with this one.
    EXPECT_EQ(gui->ShowWarning(), 0);
    EXPECT_EQ(answerer.seen().back().text, c.shown) << c.message.toStdString();
  }

  // Texts loaded before one warning are shown together, and "Abort" is 1.
  answerer.answer("Abort");
  gui->LoadMessage("first ");
  gui->LoadMessage("second");
  EXPECT_EQ(gui->ShowWarning(), 1);
  EXPECT_EQ(answerer.seen().back().text, "first second");
  // Escape is "Abort" too.
  answerer.answer("", [](QDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  gui->LoadMessage("escaped");
  EXPECT_EQ(gui->ShowWarning(), 1);
  EXPECT_TRUE(answerer.unanswered().isEmpty());
}

// Stop asks while the program is suspended in a progress step; "Stop"
// unwinds it at its next step, "Continue" lets it finish.
TEST(GuiRun, TheStopBoxStopsOrContinuesTheRun) {
  struct Case {
    QString answer;
    // The last step the program reaches: 2 when it is stopped there, 6 when it runs to its end.
    int lastStep;
    QString status;
  };
  for (const Case &c : std::vector<Case>{{"Stop", 2, "Stopped"}, {"Continue", 6, "Done"}}) {
    SCOPED_TRACE(c.answer.toStdString());
    ParameterWindow window(Parameters);
    ModalAnswerer answerer("stop-" + c.answer);
    QString defaultButton;
    QString escapeButton;
    answerer.answer(c.answer, [&](QDialog *dialog) {
      auto *box = qobject_cast<QMessageBox *>(dialog);
      // The box's buttons are read here because the box need not outlive its answer.
      defaultButton = box->defaultButton()->text();
      escapeButton = box->escapeButton()->text();
    });
    int lastStep = -1;
    auto program = steppingProgram(6, [&](int step) {
      lastStep = step;
      if (step == 2) {
        // The user presses Stop while the program runs.
        window.action("&Stop")->trigger();
      }
    });
    window.run(program, [&] {
      // Between runs Stop asks nothing.
      window.action("&Stop")->trigger();
      EXPECT_TRUE(answerer.seen().empty());
      window.action("&Run")->trigger();
    });

    EXPECT_EQ(lastStep, c.lastStep);
    EXPECT_EQ(window.status(), c.status);
    EXPECT_TRUE(window.action("&Run")->isEnabled());
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, "paramwin");
    EXPECT_EQ(answerer.seen()[0].text,
              "Program suspended, choose to continue processing, stop processing or exit the "
              "program");
    EXPECT_EQ(answerer.seen()[0].buttons, QStringList({"Continue", "Stop", "Exit"}));
    EXPECT_EQ(defaultButton, "Continue");
    EXPECT_EQ(escapeButton, "Exit");
  }
}

TEST(GuiRun, ExitInTheStopBoxEndsTheLoopOnceTheRunHasUnwound) {
  ParameterWindow window(Parameters);
  ModalAnswerer answerer("exit");
  answerer.answer("Exit");
  int lastStep = -1;
  auto program = steppingProgram(5, [&](int step) {
    // Stays at 1, because the progress check of step 2 unwinds the program before this line is
    // reached again.
    lastStep = step;
    if (step == 1) {
      window.action("&Stop")->trigger();
    }
  });
  // Nothing but the window quits this loop; the guard only keeps a broken
  // window from hanging the test.
  bool guardFired = false;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&guardFired] {
    guardFired = true;
    QCoreApplication::quit();
  });
  // Twenty seconds, far longer than five steps should take.
  guard.start(20000);
  // Run() below does not return until the loop ends, so the action is posted and fires once the
  // loop is turning.
  QTimer::singleShot(0, [&] { window.action("&Run")->trigger(); });
  // Calls the application's loop directly, since the point here is that "Exit" ends it and that it
  // returns 0.
  EXPECT_EQ(iApp->Run(program), 0);
  EXPECT_FALSE(guardFired);
  EXPECT_EQ(lastStep, 1);
  // The status is the same as after "Stop"; what sets "Exit" apart is that the loop ends as well.
  EXPECT_EQ(window.status(), "Stopped");
}
