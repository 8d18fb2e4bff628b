/*
 * Builds real parameter windows from small XML descriptions and checks what a user would see in
 * them: menus, bars, sizes, grouped rows, the command line, exclusions and the status text. Most
 * tests create a ParameterWindow, which starts a program in GUI mode, then find widgets by text or
 * object name, change them as a user would and read the result back. The window, the application
 * object, the style, the preferences and the registered factory are process-wide, so a test that
 * changes one has to leave it fit for the next. The last test drives Gui::Create directly, because
 * there the window must fail to come up.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTest>
#include <QToolBar>

#include "GuiScreenshot.h"
#include "ModalAnswerer.h"
#include "ParameterTesting.h"
#include "ParameterWindowInterface.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Plain input for tests that need a window but do not care about its rows: one file name without
  // a default and one integer that defaults to 3.
  const QString TwoGroups =
      "<group name=\"Files\">\n"
      "  <parameter name=\"FROM\"><type>filename</type><fileMode>input</fileMode>"
      "<brief>Input file</brief></parameter>\n"
      "</group>\n"
      "<group name=\"Options\">\n"
      "  <parameter name=\"COUNT\"><type>integer</type><brief>A count</brief>"
      "<default><item>3</item></default></parameter>\n"
      "</group>\n";

  // Keeps the order of the actions and writes a separator as "|", so that a single list comparison
  // checks texts, order and grouping of a menu or bar.
  QStringList actionTexts(const QList<QAction *> &actions) {
    QStringList texts;
    for (QAction *action : actions) {
      texts << (action->isSeparator() ? QString("|") : action->text());
    }
    return texts;
  }

  // Compares the raw text, so the title must include its "&", as in "&File";
  // ParameterWindow::action() strips that character instead. Gives null when no title matches.
  QMenu *menu(Gui *gui, const QString &title) {
    for (QAction *action : gui->menuBar()->actions()) {
      if (action->text() == title) {
        return action->menu();
      }
    }
    return nullptr;
  }
}

// The first expectation holds only while nothing in the process has cleared the factory before.
// The closing registration also matters beyond this test, because it leaves a factory in place for
// the windows made later.
TEST(GuiWindow, LoadingTheLibraryRegistersTheWindowAndTheCallDoesToo) {
  EXPECT_TRUE(ParameterWindowInterface::hasFactory());
  ParameterWindowInterface::setFactory(ParameterWindowInterface::Factory());
  EXPECT_FALSE(ParameterWindowInterface::hasFactory());
  Gui::registerParameterWindow();
  EXPECT_TRUE(ParameterWindowInterface::hasFactory());
}

TEST(GuiWindow, ActionsCarryTheirTextsIconsShortcutsAndHelp) {
  ParameterWindow window(TwoGroups);
  struct Case {
    QString text;
    QString toolTip;
    QString shortcut;
    QString function;
  };
  // The function and shortcut strings serve twice: each is checked by itself or as part of the
  // What's This text, which is put together from both.
  const std::vector<Case> cases = {
      {"&Run", "Run", "Ctrl+R", "Runs the application with the current parameters"},
      {"&Stop", "Stop", "Ctrl+E", "Stops the application from running"},
      {"&Exit", "Exit", "Ctrl+Q", "Closes the program window"},
      {"&Previous", "Previous parameters", "F5",
       "Fills in parameter values using the previous history entry"},
      {"&Next", "Next parameters", "F6", "Fills in parameter values using the next history entry"},
      {"&Reset", "Reset parameters", "F3",
       "Resets the application parameters to their default values"},
      {"&Save Log...", "Save log", "Ctrl+S",
       "Saves the information currently in the log area to a file"},
      {"&Clear Log", "Clear log", "Ctrl+L",
       "Clears all information from the log area at the bottom of the application screen"},
      {"&What's This", "What's This", "Shift+F1",
       "Use this to get longer descriptions of button functions and parameter information"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // The lookup ignores "&", so finding the action does not prove where its mnemonic sits; the
    // comparison of the full text below does that.
    QAction *action = window.action(c.text);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), c.text);
    EXPECT_EQ(action->toolTip(), c.toolTip);
    // Comparing key sequences rather than strings makes the check independent of how the platform
    // would spell the shortcut.
    EXPECT_EQ(action->shortcut(), QKeySequence(c.shortcut));
    EXPECT_EQ(action->whatsThis(), "<p><b>Function: </b>" + c.function +
                                       "</p><p><b>Shortcut: </b>" + c.shortcut + "</p>");
    // Every action's picture ships in the base data area.
    EXPECT_FALSE(action->icon().isNull());
  }
  EXPECT_EQ(window.action("About this program")->shortcut(), QKeySequence("Ctrl+H"));
  EXPECT_EQ(window.action("About Tavi")->shortcut(), QKeySequence("Ctrl+I"));
}

TEST(GuiWindow, MenusToolBarsAndStatusAreLaidOutInOrder) {
  ParameterWindow window(TwoGroups);
  Gui *gui = window.gui();
  EXPECT_EQ(actionTexts(gui->menuBar()->actions()),
            QStringList({"&File", "&Options", "&View", "&Help"}));
  EXPECT_EQ(actionTexts(menu(gui, "&File")->actions()), QStringList({"&Run", "&Stop", "&Exit"}));
  EXPECT_EQ(actionTexts(menu(gui, "&Options")->actions()),
            QStringList({"&Reset", "&Previous", "&Next", "&Save Log...", "&Clear Log"}));
  EXPECT_EQ(actionTexts(menu(gui, "&View")->actions()), QStringList({"Controls", "Command Line"}));
  EXPECT_EQ(actionTexts(menu(gui, "&Help")->actions()),
            QStringList({"&What's This", "About this program", "About Tavi"}));

  // The bars are found by object name, the same names ParameterWindow::commandLine() relies on.
  auto *controls = gui->findChild<QToolBar *>("Controls");
  ASSERT_NE(controls, nullptr);
  EXPECT_EQ(gui->toolBarArea(controls), Qt::TopToolBarArea);
  EXPECT_EQ(controls->iconSize(), QSize(22, 22));
  EXPECT_EQ(actionTexts(controls->actions()),
            QStringList({"&Run", "&Stop", "&Exit", "|", "&Previous", "&Next", "&Reset", "|",
                         "&Save Log...", "&Clear Log", "|", "&What's This"}));

  auto *commandLine = gui->findChild<QToolBar *>("Command Line");
  ASSERT_NE(commandLine, nullptr);
  EXPECT_EQ(gui->toolBarArea(commandLine), Qt::BottomToolBarArea);
  EXPECT_EQ(commandLine->allowedAreas(), Qt::BottomToolBarArea);
  EXPECT_TRUE(commandLine->findChild<QLineEdit *>()->isReadOnly());

  auto *progress = gui->findChild<QProgressBar *>();
  EXPECT_EQ(progress->minimum(), 0);
  EXPECT_EQ(progress->maximum(), 100);
  EXPECT_EQ(progress->value(), 0);
  EXPECT_EQ(progress->minimumWidth(), 200);
  EXPECT_EQ(window.status(), "Ready");
  EXPECT_TRUE(gui->windowTitle().isEmpty());
  EXPECT_TRUE(gui->isVisible());

  // The View entries show and hide their bars.
  for (const QString &bar : {QString("Controls"), QString("Command Line")}) {
    QAction *toggle = window.action(bar);
    ASSERT_TRUE(toggle->isCheckable());
    EXPECT_TRUE(toggle->isChecked());
    // Triggering a checkable action flips it, as a click in the menu would. The second trigger
    // brings the bar back, so the next pass and the screenshot start from a complete window.
    toggle->trigger();
    EXPECT_FALSE(gui->findChild<QToolBar *>(bar)->isVisible());
    toggle->trigger();
    EXPECT_TRUE(gui->findChild<QToolBar *>(bar)->isVisible());
  }
  GuiScreenshot::save(gui, "window");
}

TEST(GuiWindow, IsSevenHundredTwentyWideAndHalfTheScreenPlusThreeHundredFiftyHigh) {
  ParameterWindow window(TwoGroups);
  // The division is an integer one: a screen 1023 high gives 511 + 350 = 861, and one 1080 high
  // gives 540 + 350 = 890.
  const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
  EXPECT_EQ(window.gui()->size(), QSize(720, screenHeight / 2 + 350));
}

// Three group elements must give two boxes: the second "Input" adds its row D to the box that
// already holds A and B, and "Output" keeps its place after it.
TEST(GuiWindow, GroupsFollowTheDescriptionAndSameNamedGroupsShareOneBox) {
  const QString groups =
      "<group name=\"Input\">\n"
      "  <parameter name=\"A\"><type>string</type></parameter>\n"
      "  <parameter name=\"B\"><type>string</type></parameter>\n"
      "</group>\n"
      "<group name=\"Output\">\n"
      "  <parameter name=\"C\"><type>string</type></parameter>\n"
      "</group>\n"
      "<group name=\"Input\">\n"
      "  <parameter name=\"D\"><type>boolean</type></parameter>\n"
      "</group>\n";
  ParameterWindow window(groups);
  // Qt lists children in the order they were added to their parent, so the titles also show the
  // order in which the boxes were made.
  QList<QGroupBox *> boxes = window.gui()->findChildren<QGroupBox *>();
  QStringList titles;
  for (QGroupBox *box : boxes) {
    titles << box->title();
    EXPECT_EQ(box->alignment(), Qt::AlignHCenter);
    EXPECT_EQ(box->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
  }
  EXPECT_EQ(titles, QStringList({"Input", "Output"}));

  // The second group's rows go below the first's, not over them.
  ASSERT_EQ(window.label("D")->parentWidget(), boxes[0]);
  // A widget's geometry is relative to its parent. The tops of A, B and D can be compared because
  // the three labels sit in the same box, which the assertion above makes sure of.
  const int a = window.label("A")->geometry().top();
  const int b = window.label("B")->geometry().top();
  const int d = window.label("D")->geometry().top();
  EXPECT_LT(a, b);
  EXPECT_LT(b, d);
  EXPECT_LT(boxes[0]->geometry().bottom(), boxes[1]->geometry().top());
  GuiScreenshot::save(window.gui(), "groups");
}

TEST(GuiWindow, AProgramWithoutParametersGetsAnEmptyArea) {
  ParameterWindow window("");
  EXPECT_TRUE(window.gui()->findChildren<QGroupBox *>().isEmpty());
  EXPECT_EQ(window.commandLine(), "");
  GuiScreenshot::save(window.gui(), "empty");
}

TEST(GuiWindow, CreateMakesOneWindowPerProcess) {
  ParameterWindow window(TwoGroups);
  QCoreApplication *application = QCoreApplication::instance();
  int argc = 1;
  // Kept as a writable array because argv takes pointers to non-const char; the list ends in a
  // null pointer, as main's does.
  char name[] = "paramwin";
  char *argv[] = {name, nullptr};
  // A second call hands back the window that already exists and leaves the application object
  // alone.
  EXPECT_EQ(Gui::Create(window.ui(), argc, argv), window.gui());
  EXPECT_EQ(QCoreApplication::instance(), application);
  // The destructor of ParameterWindow turns this setting off, so after an earlier test it can be
  // on here only if making a window turns it on again.
  EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
}

TEST(GuiWindow, AStyleQtDoesNotKnowLeavesTheDefault) {
  // Style is application-wide and outlives both windows, so its name is taken first and set again
  // at the end; putting the preference back does not by itself change the style.
  const QString defaultStyle = QApplication::style()->objectName();
  {
    // Declared before the window so that the preference is set when the window starts and is
    // restored only after the window is gone.
    ScopedPreference style("UserInterface", "GuiStyle", "plastique");
    ParameterWindow window(TwoGroups);
    EXPECT_EQ(QApplication::style()->objectName(), defaultStyle);
  }
  {
    ScopedPreference style("UserInterface", "GuiStyle", "Windows");
    ParameterWindow window(TwoGroups);
    EXPECT_EQ(QApplication::style()->objectName(), "windows");
    GuiScreenshot::save(window.gui(), "windows-style");
  }
  QApplication::setStyle(defaultStyle);
}

TEST(GuiWindow, TheCommandLineShowsModifiedRowsFromTheFirstChange) {
  const QString groups =
      "<group name=\"All\">\n"
      "  <parameter name=\"FROM\"><type>filename</type><fileMode>input</fileMode></parameter>\n"
      "  <parameter name=\"TITLE\"><type>string</type><default><item>x</item></default></parameter>\n"
      "  <parameter name=\"WORD\"><type>string</type></parameter>\n"
      "  <parameter name=\"COUNT\"><type>integer</type><default><item>3</item></default></parameter>\n"
      "  <parameter name=\"FLAG\"><type>boolean</type><default><item>NO</item></default>"
      "<exclusions><item>WORD</item></exclusions></parameter>\n"
      "  <parameter name=\"METHOD\"><type>string</type><default><item>A</item></default>"
      "<list><option value=\"A\"/><option value=\"Best\"/></list></parameter>\n"
      "</group>\n";
  ParameterWindow window(groups);
  // TITLE, COUNT, FLAG and METHOD have defaults, yet defaults alone put nothing on the command
  // line.
  EXPECT_EQ(window.commandLine(), "");

  window.edit("FROM")->setText("/Data/In.CUB");
  EXPECT_EQ(window.commandLine(), "paramwin from=/Data/In.CUB");
  window.edit("TITLE")->setText("Two  Words");
  window.edit("WORD")->setText("Single");
  window.edit("COUNT")->setText("7E1");
  // cell() returns only the first button of a list, so the step up to its parent reaches the
  // siblings; index 1 is the option "Best".
  qobject_cast<QRadioButton *>(window.cell("METHOD"))->parentWidget()
      ->findChildren<QRadioButton *>()[1]->click();
  // String and file values keep their case, while the number and the list choice come out in lower
  // case: 7E1 as 7e1, Best as best. Quotes appear around the title because it contains spaces, and
  // both spaces survive.
  EXPECT_EQ(window.commandLine(),
            "paramwin from=/Data/In.CUB title=\"Two  Words\" word=Single count=7e1 method=best");

  // A checked box excludes WORD, which leaves the command line.
  qobject_cast<QCheckBox *>(window.cell("FLAG"))->setChecked(true);
  // FLAG was changed after METHOD but stands before it below, so the order is that of the
  // description and not that of the edits.
  EXPECT_FALSE(window.label("WORD")->isEnabled());
  EXPECT_EQ(window.commandLine(),
            "paramwin from=/Data/In.CUB title=\"Two  Words\" count=7e1 flag=yes method=best");
}

TEST(GuiWindow, ExclusionsGreyOutOrHideRows) {
  const QString groups =
      "<group name=\"All\">\n"
      "  <parameter name=\"SHAPE\"><type>string</type><default><item>ROUND</item></default>"
      "<list><option value=\"ROUND\"/><option value=\"SQUARE\"><exclusions><item>RADIUS</item>"
      "</exclusions></option></list></parameter>\n"
      "  <parameter name=\"MODE\"><type>combo</type><default><item>ONE</item></default>"
      "<list><option value=\"ONE\"/><option value=\"TWO\"><exclusions><item>SIDE</item>"
      "<item>LEVEL</item></exclusions></option></list></parameter>\n"
      "  <parameter name=\"RADIUS\"><type>double</type></parameter>\n"
      "  <parameter name=\"SIDE\"><type>double</type></parameter>\n"
      "  <parameter name=\"LEVEL\"><type>combo</type><default><item>LOW</item></default>"
      "<list><option value=\"LOW\"/><option value=\"HIGH\"/></list></parameter>\n"
      "</group>\n";
  ParameterWindow window(groups);
  EXPECT_TRUE(window.label("RADIUS")->isEnabled());
  EXPECT_TRUE(window.label("SIDE")->isVisible());

  // SHAPE is the only row here made of radio buttons, since MODE and LEVEL are combo boxes; index
  // 1 is therefore SQUARE, which excludes RADIUS.
  window.gui()->findChildren<QRadioButton *>()[1]->click();
  EXPECT_FALSE(window.label("RADIUS")->isEnabled());
  EXPECT_TRUE(window.label("RADIUS")->isVisible());
  EXPECT_FALSE(window.cell("RADIUS")->isEnabled());

  auto *mode = qobject_cast<QComboBox *>(window.cell("MODE"));
  mode->setCurrentIndex(1);
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
  // sends the signal itself to stand in for the user.
  emit mode->activated(1);
  EXPECT_FALSE(window.label("SIDE")->isVisible());
  EXPECT_FALSE(window.cell("SIDE")->isVisible());
  // A combo box excluded by another is greyed, never hidden.
  EXPECT_TRUE(window.label("LEVEL")->isVisible());
  EXPECT_FALSE(window.cell("LEVEL")->isEnabled());
  GuiScreenshot::save(window.gui(), "excluded");

  // Going back to ONE lifts the exclusions of SIDE and LEVEL. RADIUS is not checked here, as it
  // depends on SHAPE, which still stands at SQUARE.
  mode->setCurrentIndex(0);
  emit mode->activated(0);
  EXPECT_TRUE(window.label("SIDE")->isVisible());
  EXPECT_TRUE(window.cell("LEVEL")->isEnabled());
}

TEST(GuiWindow, EnteringTheControlsBarBetweenRunsShowsReady) {
  ParameterWindow window(TwoGroups);
  // Label and bar are set by hand to look like a finished run; no program is run in this test.
  window.statusLabel()->setText("Done");
  window.gui()->findChild<QProgressBar *>()->setValue(100);
  // The event can live on the stack because sendEvent delivers it at once and does not take
  // ownership, unlike postEvent.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(window.gui()->findChild<QToolBar *>("Controls"), &enter);
  EXPECT_EQ(window.status(), "Ready");
  EXPECT_EQ(window.gui()->findChild<QProgressBar *>()->value(), 0);
}

namespace {
  //! The helper menus of cube rows are top-level widgets: one left over shows a row left over.
  int cubeMenus() {
    // Counts each top-level menu without asking whose it is, so the number means something only as
    // a difference between two moments.
    int menus = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMenu *>(widget)) menus++;
    }
    return menus;
  }
}

// A row that cannot be made, or made but not filled (rows are filled once
// all are made), ends the window with the error, and the rows made before
// it go with the window: a cube row's menu (a window of its own) is not
// left behind.
TEST(GuiWindow, ARowThatCannotBeMadeOrFilledTakesTheRowsMadeAlong) {
  // The first case fails while its second row is being made: MODE is a combo without the list that
  // the combo rows above have. In the second case both rows can be made, and the repeated name
  // FROM comes to light afterwards.
  const struct {
    const char *secondRow;
    const char *error;
  } cases[] = {
      {"<parameter name=\"MODE\"><type>combo</type></parameter>",
       "Invalid parameter type in XML [combo]"},
      {"<parameter name=\"FROM\"><type>cube</type><fileMode>input</fileMode></parameter>",
       "Parameter [FROM] is not unique"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.secondRow);
    // ParameterRows reads the description in command-line mode and makes no window, which leaves
    // the failing Create call to the try block below. No window of an earlier test may still
    // exist, or Create would return that one instead of building these rows.
    ParameterRows rows(QString("<group name=\"Files\">\n"
                               "  <parameter name=\"FROM\"><type>cube</type>"
                               "<fileMode>input</fileMode></parameter>\n  ") +
                       c.secondRow + "\n</group>\n");
    const int before = cubeMenus();
    int argc = 1;
    char name[] = "rows";
    char *argv[] = {name, nullptr};
    try {
      Gui::Create(rows.ui(), argc, argv);
      // Does not end the test, so the menus are still counted when Create unexpectedly succeeds.
      ADD_FAILURE() << "a window was made";
    }
    catch (IException &e) {
      EXPECT_TRUE(e.toString().contains(c.error)) << e.toString().toStdString();
    }
    // No event loop runs between the failure and this count, so a menu merely scheduled with
    // deleteLater would still be counted; the rows have to be destroyed while the exception
    // unwinds.
    EXPECT_EQ(cubeMenus(), before);
  }
}
