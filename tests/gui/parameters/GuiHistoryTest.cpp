/*
 * Drives a parameter window's Previous, Next and Reset actions against a history file in a
 * temporary folder, and checks the fields shown, the beeps counted and the warning boxes raised.
 * Most tests build a HistoryWindow, put a paramwin.par into its folder and then trigger actions on
 * it. The file lists runs oldest first while Previous starts at the newest, so the expected names
 * come in the reverse of the order written. The last two tests run a program as well, so that the
 * entries they step through are saved by the runs themselves.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>

#include "Application.h"
#include "GuiServiceRecorder.h"
#include "ModalAnswerer.h"
#include "ParameterTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const QString Parameters =
      "<group name=\"History\">\n"
      "  <parameter name=\"NAME\"><type>string</type><default><item>default</item></default>"
      "</parameter>\n"
      "  <parameter name=\"COUNT\"><type>integer</type><default><item>1</item></default>"
      "</parameter>\n"
      "</group>\n";

  //! The history file of the window's program, with one group per saved run, oldest first.
  QString writeHistory(const TemporaryFolder &folder, const QStringList &names) {
    // The names go in without quotes, so callers pass single words. COUNT is left out, so these
    // entries say nothing about it.
    QByteArray text;
    for (const QString &name : names) {
      text += "Group = UserParameters\n  NAME = " + name.toUtf8() + "\nEnd_Group\n";
    }
    text += "End\n";
    return folder.writeFile("paramwin.par", text);
  }

  // The members are initialised in the order declared, and the order matters: the folder must
  // exist before its path is read, and the preference and the recorder are in place before the
  // window is built. Destruction runs the other way, so the window goes first and the folder last.
  struct HistoryWindow {
    TemporaryFolder history;
    ScopedPreference path{"UserInterface", "HistoryPath", history.path()};
    GuiServiceRecorder services;
    ParameterWindow window{Parameters};

    // Reads the text of the edit field, not the stored value; the two can differ, as after a step
    // that fails halfway.
    QString name() {
      return window.edit("NAME")->text();
    }

    void previous() {
      window.action("&Previous")->trigger();
    }

    void next() {
      window.action("&Next")->trigger();
    }
  };
}

TEST(GuiHistory, PreviousAndNextStepThroughSavedRunsAndBeepAtEitherEnd) {
  HistoryWindow w;
  // The window already exists when the file is written, so these tests rely on the file being read
  // when an action is triggered.
  writeHistory(w.history, {"oldest", "middle", "newest"});

  // A new window stands on the defaults, past the newest run, so Next has nowhere to go.
  w.next();
  EXPECT_EQ(w.services.beeps(), 1);
  EXPECT_EQ(w.name(), "default");

  // The fourth press finds nothing older: it beeps and keeps "oldest", which makes two beeps with
  // the one from Next above.
  const QStringList expected = {"newest", "middle", "oldest", "oldest"};
  for (int press = 0; press < 4; press++) {
    w.previous();
    EXPECT_EQ(w.name(), expected[press]) << "press " << press;
  }
  EXPECT_EQ(w.services.beeps(), 2);

  // Stuck at the oldest run (entry 2), Next goes back to the middle one.
  w.next();
  EXPECT_EQ(w.name(), "middle");
  // Two steps from "middle": first to "newest", then back to the defaults, both without a beep.
  // One more Next is past the end and gives the third beep.
  w.next();
  w.next();
  EXPECT_EQ(w.name(), "default");
  w.next();
  EXPECT_EQ(w.services.beeps(), 3);
  EXPECT_EQ(w.name(), "default");
}

TEST(GuiHistory, ResetShowsTheDefaultsWithoutMovingInTheHistory) {
  HistoryWindow w;
  writeHistory(w.history, {"oldest", "newest"});
  w.previous();
  // The history entries hold no COUNT, so the 1 expected below can only come from Reset.
  w.window.edit("COUNT")->setText("9");
  w.window.action("&Reset")->trigger();
  EXPECT_EQ(w.name(), "default");
  EXPECT_EQ(w.window.edit("COUNT")->text(), "1");
  EXPECT_FALSE(w.window.ui().WasEntered("NAME"));
  // The position is still at "newest", so Previous gives "oldest". Had Reset gone back to the
  // defaults' entry, "newest" would show again.
  w.previous();
  EXPECT_EQ(w.name(), "oldest");
}

TEST(GuiHistory, AMissingFileOnlyBeeps) {
  HistoryWindow w;
  // Typed text differs from the default, so the checks can tell an untouched row from one that was
  // reset.
  w.window.edit("NAME")->setText("typed");
  w.previous();
  EXPECT_EQ(w.services.beeps(), 1);
  EXPECT_EQ(w.name(), "typed");
  // Back on the defaults' entry, a further Next is past the end.
  w.next();
  EXPECT_EQ(w.services.beeps(), 2);
  EXPECT_EQ(w.name(), "typed");
}

TEST(GuiHistory, WithoutAHistoryFolderPreviousBeeps) {
  // HistoryWindow is not used here because it would point HistoryPath at a folder of its own.
  ScopedPreference noPath("UserInterface", "HistoryPath", QString());
  GuiServiceRecorder services;
  ParameterWindow window(Parameters);
  window.action("&Previous")->trigger();
  EXPECT_EQ(services.beeps(), 1);
}

TEST(GuiHistory, ACorruptFileIsNamedInTheWarningBox) {
  HistoryWindow w;
  // The parenthesis is never closed and the group never ends, so the file cannot be parsed.
  const QString file = w.history.writeFile("paramwin.par", "Group = UserParameters\n  NAME = (\n");
  ModalAnswerer answerer("corrupt");
  // The answer has to be queued before the action, because a modal box holds up trigger() until it
  // is closed.
  answerer.answer("Ok");
  w.window.edit("NAME")->setText("kept");
  w.previous();
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "paramwin");
  EXPECT_EQ(answerer.seen()[0].text,
            "A corrupt parameter history file [<font color=#ff0000>" + file +
                "</font>] has been detected. Please fix or remove this file");
  EXPECT_EQ(w.name(), "kept");
  EXPECT_EQ(w.services.beeps(), 0);
}

TEST(GuiHistory, AnUnknownParameterEndsTheStepAtTheOldestRun) {
  HistoryWindow w;
  // GONE is not among the window's parameters. It stands between NAME and COUNT in the newest run,
  // so NAME is stored before the step fails and COUNT is never reached.
  w.history.writeFile("paramwin.par",
                      "Group = UserParameters\n  NAME = old\nEnd_Group\n"
                      "Group = UserParameters\n  NAME = stored\n  GONE = 1\n  COUNT = 5\n"
                      "End_Group\nEnd\n");
  w.previous();
  EXPECT_EQ(w.services.beeps(), 1);
  // What was stored before the unknown name stays stored; the rows are not updated.
  EXPECT_EQ(w.window.ui().GetAsString("NAME"), "stored");
  EXPECT_FALSE(w.window.ui().WasEntered("COUNT"));
  EXPECT_EQ(w.name(), "default");
  // The entry is now the oldest run: Next steps to the newest.
  w.next();
  EXPECT_EQ(w.services.beeps(), 2);
}

TEST(GuiHistory, ARunSavesItsParametersForTheNextPrevious) {
  HistoryWindow w;
  ScopedPreference recording("UserInterface", "HistoryRecording", "On");
  ScopedPreference length("UserInterface", "HistoryLength", "5");
  w.window.run([] {}, [&] {
    w.window.edit("NAME")->setText("saved run");
    w.window.action("&Run")->trigger();
    // Reset clears the typed text from the row, so "saved run" can come back only through the
    // history.
    w.window.action("&Reset")->trigger();
    EXPECT_EQ(w.name(), "default");
    w.previous();
  });
  EXPECT_EQ(w.name(), "saved run");
  EXPECT_TRUE(QFile::exists(w.history.filePath("paramwin.par")));
}

// A history file that cannot be read fails no run: the first run says so
// once, keeps the file aside and starts the history again.
TEST(GuiHistory, ADamagedFileIsKeptAsideOnceAndTheRunsGoOn) {
  HistoryWindow w;
  ScopedPreference recording("UserInterface", "HistoryRecording", "On");
  ScopedPreference length("UserInterface", "HistoryLength", "5");
  const QByteArray damaged = "Group = UserParameters\n  NAME = (\n";
  const QString file = w.history.writeFile("paramwin.par", damaged);
  ModalAnswerer answerer("history-kept-aside");
  answerer.answer("Ok");
  int runs = 0;
  QString statusAfterFirst;
  w.window.run([&] { runs++; }, [&] {
    w.window.edit("NAME")->setText("first");
    w.window.action("&Run")->trigger();
    // Taken between the runs, since the second run sets the status anew.
    statusAfterFirst = w.window.status();
    w.window.edit("NAME")->setText("second");
    w.window.action("&Run")->trigger();
  });
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(statusAfterFirst, "Done");
  EXPECT_EQ(w.window.status(), "Done");
  // Two runs but one box: the first run moved the damaged file away, so the second finds a history
  // it can read.
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text,
            "The parameter history file [<font color=#ff0000>" + file +
                "</font>] cannot be read; it is kept as [<font color=#ff0000>" + file +
                ".bad</font>] and the history starts again with this run");
  EXPECT_EQ(contentsOf(file + ".bad"), damaged);
  w.previous();
  EXPECT_EQ(w.name(), "second");
  w.previous();
  EXPECT_EQ(w.name(), "first");
  EXPECT_EQ(w.services.beeps(), 0);
}
