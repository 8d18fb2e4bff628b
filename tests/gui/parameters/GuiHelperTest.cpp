/*
 * Runs helper functions, the help entries and the cube viewing entries of a parameter window and
 * checks what comes back to the rows, the status, the log or a warning box. HelperWindow registers
 * three helpers with the application; they exchange values with the rows through the user
 * interface and report to the tests through variables of this namespace. Programs that the window
 * starts are replaced by scripts, named in a preference or placed where the viewer is looked up,
 * and the starts are recorded. Boxes are answered by a ModalAnswerer, whose answers are queued
 * before the action that opens the box.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QToolButton>

#include <map>

#include "Application.h"
#include "Cube.h"
#include "EventLoopWait.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "IException.h"
#include "ModalAnswerer.h"
#include "ParameterTesting.h"
#include "Progress.h"
#include "RecorderScript.h"
#include "TestEnvironment.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The order of the helpers of OTHER fixes the menu entries: 0 is the unregistered function, 1
  // the one that throws, 2 the one with progress steps. NAME has a single helper, which the tests
  // run by clicking the button.
  const QString Parameters =
      "<group name=\"Helpers\">\n"
      "  <parameter name=\"NAME\"><type>string</type><default><item>start</item></default>"
      "<helpers><helper name=\"Fill\"><function>fillName</function><brief>Fills</brief>"
      "</helper></helpers></parameter>\n"
      "  <parameter name=\"OTHER\"><type>string</type><internalDefault>None</internalDefault>"
      "<helpers><helper name=\"Missing\"><function>noSuchHelper</function></helper>"
      "<helper name=\"Fail\"><function>failingHelper</function></helper>"
      "<helper name=\"Slow\"><function>slowHelper</function></helper></helpers></parameter>\n"
      "  <parameter name=\"FROM\"><type>cube</type><fileMode>input</fileMode>"
      "<internalDefault>None</internalDefault></parameter>\n"
      "</group>\n";

  // Helpers are registered as plain functions without arguments, so what they observe can reach a
  // test only through variables such as these.
  QString helperSawName;
  QAction *runAction = nullptr;
  bool helperSawRunDisabled = false;

  // Reads NAME and writes OTHER through the user interface and never touches a widget, so the test
  // can tell whether the window carries the values both ways.
  void fillName() {
    helperSawRunDisabled = runAction && !runAction->isEnabled();
    UserInterface &ui = Application::GetUserInterface();
    helperSawName = ui.GetString("NAME");
    ui.Clear("OTHER");
    ui.PutString("OTHER", "filled by " + helperSawName);
  }

  void failingHelper() {
    throw IException(IException::UserError, "The helper cannot fill [OTHER]", TAVI_FILEINFO);
  }

  // The work is nothing but status checks, the points at which a pending stop can end a helper.
  void slowHelper() {
    Progress progress;
    progress.SetMaximumSteps(2);
    progress.CheckStatus();
    progress.CheckStatus();
  }

  // The action is fetched in the constructor body, when window is already built. The destructor
  // clears it before the members are destroyed, so the shared pointer does not outlive the window
  // it points into.
  struct HelperWindow {
    GuiServiceRecorder services;
    ParameterWindow window{Parameters};

    HelperWindow() {
      iApp->AddHelperFunctions({{"fillName", &fillName},
                                {"failingHelper", &failingHelper},
                                {"slowHelper", &slowHelper}});
      runAction = window.action("&Run");
    }

    ~HelperWindow() {
      runAction = nullptr;
    }

    // Column 3 is the helper button only for the string rows; in the cube row FROM the same column
    // holds the file button.
    QToolButton *helperButton(const QString &parameter) {
      return qobject_cast<QToolButton *>(window.cell(parameter, 3));
    }

    QAction *menuEntry(const QString &parameter, int entry) {
      return helperButton(parameter)->menu()->actions()[entry];
    }
  };

  // Writes 3 samples by 2 lines in 1 band, the numbers that the label test looks for in the log.
  void writeCube(const QString &path) {
    Cube cube;
    cube.setDimensions(3, 2, 1);
    cube.create(path);
    cube.close();
  }
}

TEST(GuiHelpers, AHelperSeesTheRowsAndItsValuesComeBackToThem) {
  HelperWindow w;
  // The helper must see the value as a program would, not the raw text of the edit: the outer
  // blanks go and the inner run shrinks to one, giving "typed name".
  w.window.edit("NAME")->setText("  typed   name ");
  w.helperButton("NAME")->click();
  EXPECT_EQ(helperSawName, "typed name");
  // Run is disabled while the helper works, as recorded from inside it, and has to be enabled
  // again once it has returned.
  EXPECT_TRUE(helperSawRunDisabled);
  EXPECT_EQ(w.window.edit("OTHER")->text(), "filled by typed name");
  EXPECT_TRUE(w.window.action("&Run")->isEnabled());
}

TEST(GuiHelpers, AMissingOrFailingHelperGoesToTheWarningBoxAndTheWindowStaysUsable) {
  HelperWindow w;
  ModalAnswerer answerer("helpers");
  // One answer for the box of each of the two helpers run below.
  answerer.answer("Ok").answer("Ok");
  w.menuEntry("OTHER", 0)->trigger();
  w.menuEntry("OTHER", 1)->trigger();
  ASSERT_EQ(answerer.seen().size(), 2u);
  // The warning box shows the bracketed name in red, so the expected text carries the markup.
  EXPECT_TRUE(answerer.seen()[0].text.contains(
      "The helper function [<font color=#ff0000>noSuchHelper</font>] is not part of this "
      "program"))
      << answerer.seen()[0].text.toStdString();
  EXPECT_TRUE(answerer.seen()[1].text.contains(
      "The helper cannot fill [<font color=#ff0000>OTHER</font>]"));
  EXPECT_EQ(w.window.status(), "Error");
  EXPECT_TRUE(w.window.action("&Run")->isEnabled());

  // A helper that works after two that failed shows that the errors left nothing behind that
  // blocks the rows.
  w.helperButton("NAME")->click();
  EXPECT_TRUE(w.window.edit("OTHER")->text().startsWith("filled by"));
}

TEST(GuiHelpers, AStopLeftFromARunEndsAHelperAtItsFirstStep) {
  HelperWindow w;
  ModalAnswerer answerer("stopped");
  // The stop box, then the warning of the application's report of a stop.
  answerer.answer("Stop").answer("Ok");
  // The stop is triggered from within the program, between two status checks, so it arrives at a
  // known step and not by timing.
  auto program = [&] {
    Progress progress;
    progress.SetMaximumSteps(3);
    progress.CheckStatus();
    w.window.action("&Stop")->trigger();
    progress.CheckStatus();
  };
  w.window.run(program, [&] {
    w.window.action("&Run")->trigger();
    EXPECT_EQ(w.window.status(), "Stopped");
    // The label is reset by hand so that the "Stopped" expected at the end can come only from the
    // helper and not from the run before it.
    w.window.statusLabel()->setText("Ready");
    w.menuEntry("OTHER", 2)->trigger();
  });
  EXPECT_EQ(w.window.status(), "Stopped");
  EXPECT_TRUE(w.window.action("&Run")->isEnabled());
}

namespace {
  //! The parameter window's help page of the test program.
  QString programPage() {
    return TestEnvironment::instance().taviRoot() +
           "/doc/Application/presentation/PrinterFriendly/paramwin/paramwin.html";
  }

  //! Whether the browsers the window started have ended and told their ends.
  bool browsersEnded(const HelperWindow &w) {
    // A process that is still a child of the window has not been cleaned up yet. Once none is
    // left, one more pass through the event loop delivers what is still waiting.
    if (!w.window.gui()->findChildren<QProcess *>().isEmpty()) return false;
    QCoreApplication::processEvents();
    return true;
  }
}

TEST(GuiHelp, BothHelpEntriesStartTheBrowserOnTheirPages) {
  TemporaryFolder folder;
  RecorderScript browser(folder.filePath("browser"));
  ScopedPreference setting("UserInterface", "GuiHelpBrowser", browser.path());
  ScopedPreference home("UserInterface", "GuiHomePage", "https://tavi.example.org/");
  HelperWindow w;
  ModalAnswerer answerer("help");

  w.window.action("About this program")->trigger();
  // The browser is a separate process, so its record appears some time after the entry was
  // triggered and has to be waited for.
  ASSERT_TRUE(settleUntil([&] { return browser.wasRun(); }));
  ASSERT_EQ(w.services.starts().size(), 1u);
  EXPECT_EQ(w.services.starts()[0].program, browser.path());
  EXPECT_EQ(browser.arguments(), QStringList("file:" + programPage()));
  // The first browser has to be finished before the second starts; a late failure box would
  // otherwise go unnoticed or mix with the next entry.
  ASSERT_TRUE(settleUntil([&] { return browsersEnded(w); }));

  // Removes the arguments recorded by the first run, so that the next wait is met by the second
  // run alone.
  QFile::remove(browser.argvFile());
  w.window.action("About Tavi")->trigger();
  ASSERT_TRUE(settleUntil([&] { return browser.wasRun(); }));
  ASSERT_EQ(w.services.starts().size(), 2u);
  EXPECT_EQ(browser.arguments(), QStringList("https://tavi.example.org/"));
  ASSERT_TRUE(settleUntil([&] { return browsersEnded(w); }));
  // A browser that opened the page is told of by nothing.
  EXPECT_TRUE(answerer.seen().empty());
}

// Both entries started the browser and looked no further: a launcher such as
// xdg-open that finds no browser ends with status 1, and the user saw nothing.
// Its status decides now, and a box names the page to open another way.
TEST(GuiHelp, AHelpEntryWhoseBrowserFailsNamesItsPageInABox) {
  TemporaryFolder folder;
  const QString failing = folder.writeFile("failing-browser",
                                           "#!/bin/sh\necho \"no browser for $1\" >&2\nexit 1\n");
  // The script has to be executable to be started at all; only then can it end with status 1 and
  // leave its line on stderr.
  QFile::setPermissions(failing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString missing = folder.filePath("no-such-browser");
  const QString home = "https://tavi.example.org/";
  ScopedPreference homePage("UserInterface", "GuiHomePage", home);
  HelperWindow w;
  // The reason is filled only for a browser that ran and ended badly. A path that does not exist
  // and an empty name give no exit status, so the text has nothing between the bracket and the
  // page.
  struct Case {
    const char *entry;
    QString browser;
    QString title;
    QString argument;
    QString page;
    QString reason;
  } cases[] = {
      {"About this program", failing, "About paramwin", "file:" + programPage(),
       "The help page of paramwin is " + programPage(), ": it ended with status 1"},
      {"About Tavi", failing, "About Tavi", home, "The home page of Tavi is " + home,
       ": it ended with status 1"},
      {"About this program", missing, "About paramwin", "file:" + programPage(),
       "The help page of paramwin is " + programPage(), ""},
      {"About Tavi", "", "About Tavi", home, "The home page of Tavi is " + home, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " with [" + c.browser.toStdString() + "]");
    ScopedPreference setting("UserInterface", "GuiHelpBrowser", c.browser);
    // The loop variable refers into the array, so the pointer difference is the index of the case,
    // 0 to 3, and each answerer gets its own name.
    ModalAnswerer answerer("help-failed-" + QString::number(&c - cases));
    QString details;
    // The detailed text is a property of the message box, so it is copied while the box is open.
    answerer.answer("OK", [&](QDialog *box) {
      details = qobject_cast<QMessageBox *>(box)->detailedText();
    });
    w.window.action(c.entry)->trigger();
    // The failure of a started process is known only after it has ended, so the box may open after
    // trigger() has returned.
    ASSERT_TRUE(settleUntil([&] { return !answerer.seen().empty(); }));
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].className, "QMessageBox");
    EXPECT_EQ(answerer.seen()[0].title, c.title);
    // Command and argument are joined by one blank even when the browser is empty, so the last
    // case has a bracket that begins with a blank.
    EXPECT_EQ(answerer.seen()[0].text,
              "Failed to execute [" + c.browser + " " + c.argument + "]" + c.reason + "\n\n" +
                  c.page + "; open it in a web browser, or name a browser in the preference "
                  "GuiHelpBrowser of the group UserInterface.");
    // What the script wrote to stderr becomes the details, newline included; the cases in which no
    // script ran have none.
    EXPECT_EQ(details, c.browser == failing ? "no browser for " + c.argument + "\n" : QString());
    // The window's own state is untouched: nothing of the program failed.
    EXPECT_EQ(w.window.status(), "Ready");
    EXPECT_TRUE(w.window.action("&Run")->isEnabled());
  }
}

TEST(GuiHelp, WithoutABrowserPreferenceTheLookupsErrorGoesToTheWarningBox) {
  HelperWindow w;
  ModalAnswerer answerer("help-no-preference");
  answerer.answer("Ok").answer("Ok");
  ScopedPreference none("UserInterface", "GuiHelpBrowser", QString());
  w.window.action("About this program")->trigger();
  w.window.action("About Tavi")->trigger();
  // Checked without waiting: the lookup fails before a process is started, so both boxes have been
  // answered when trigger() returns.
  ASSERT_EQ(answerer.seen().size(), 2u);
  for (const ModalAnswerer::Seen &seen : answerer.seen()) {
    EXPECT_TRUE(seen.text.contains("GuiHelpBrowser")) << seen.text.toStdString();
  }
  EXPECT_TRUE(w.services.starts().empty());
  EXPECT_TRUE(w.window.action("&Run")->isEnabled());
}

TEST(GuiCubeRow, ViewCubeStartsTheViewerOnTheValueWithoutAShell) {
  HelperWindow w;
  // The recorder takes the place of the viewer in the bin folder under the root, where the menu
  // entry finds it.
  RecorderScript viewer(TestEnvironment::instance().taviRoot() + "/bin/cubescope");
  // A shell would split this name at the blank and the semicolon and run the touch command in it.
  // The whole name has to arrive as one argument, and no file "pwned" may appear.
  const QString odd = w.window.folder().filePath("two words;$(touch pwned).cub");
  writeCube(odd);

  QMenu *menu = qobject_cast<QToolButton *>(w.window.cell("FROM", 3))->menu();
  QStringList entries;
  for (QAction *entry : menu->actions()) entries << entry->text();
  EXPECT_EQ(entries,
            QStringList({"Select Cube", "Change Attributes ...", "View cube", "View labels"}));

  w.window.edit("FROM")->setText(odd);
  menu->actions()[2]->trigger();
  ASSERT_EQ(w.services.starts().size(), 1u);
  EXPECT_EQ(w.services.starts()[0].program, viewer.path());
  EXPECT_EQ(viewer.arguments(), QStringList(odd));
  EXPECT_FALSE(QFile::exists("pwned"));

  // A value that reads as an option reaches the viewer as a path.
  QDir::setCurrent(w.window.folder().path());
  writeCube("-dash.cub");
  w.window.edit("FROM")->setText("-dash.cub");
  menu->actions()[2]->trigger();
  // The leading "./" keeps the name pointing at the same file while it no longer begins with a
  // dash.
  EXPECT_EQ(viewer.arguments(), QStringList("./-dash.cub"));
  // The current folder is shared by the whole process, so it is moved out of the test's folder
  // again.
  QDir::setCurrent(TAVI_SOURCE_DIR);
}

TEST(GuiCubeRow, ViewingNeedsAReadableCubeAndViewLabelsLogsItsLabel) {
  HelperWindow w;
  ModalAnswerer answerer("view");
  // Two answers are for the entries triggered while FROM has no cube name, the third is for a file
  // that exists but is not a cube.
  answerer.answer("Ok").answer("Ok").answer("Ok");
  QMenu *menu = qobject_cast<QToolButton *>(w.window.cell("FROM", 3))->menu();

  menu->actions()[2]->trigger();
  menu->actions()[3]->trigger();
  const QString notACube = w.window.folder().writeFile("text.cub", "not a cube\n");
  w.window.edit("FROM")->setText(notACube);
  menu->actions()[2]->trigger();
  ASSERT_EQ(answerer.seen().size(), 3u);
  EXPECT_TRUE(answerer.seen()[0].text.contains("You must enter a cube name to open"));
  EXPECT_TRUE(answerer.seen()[1].text.contains("You must enter a cube name to open"));
  EXPECT_TRUE(answerer.seen()[2].text.contains(notACube)) << answerer.seen()[2].text.toStdString();
  // The viewer is not started for any of the three, so the cube is checked before the process and
  // not left to the viewer.
  EXPECT_TRUE(w.services.starts().empty());

  const QString cube = w.window.folder().filePath("label.cub");
  writeCube(cube);
  w.window.edit("FROM")->setText(cube);
  // The label goes to the window's own log and needs no viewer; the value of the row stays as it
  // was entered.
  menu->actions()[3]->trigger();
  EXPECT_TRUE(w.window.log().contains("Samples = 3")) << w.window.log().toStdString();
  EXPECT_TRUE(w.window.log().contains("Lines   = 2"));
  EXPECT_EQ(w.window.edit("FROM")->text(), cube);
  GuiScreenshot::save(w.window.gui(), "label");
}
