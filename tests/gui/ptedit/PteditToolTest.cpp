/*
 * Checks the point editor's window and the ways to reach it: the parents the tool accepts, the
 * widgets, menus and tool bar it builds, its shortcuts, and the window place it stores on disk.
 * Every test starts from a newly built viewer window with the tools joined by the fixture, finds
 * live widgets by class, object name or text, and compares them with literal expected values.
 * Tests that send keys first show and activate the target window, since shortcuts work only in an
 * active one. The settings file outlives a fixture, so the test that needs the default place
 * deletes it before it builds its own viewers.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>

#include "ChipViewport.h"
#include "ControlPointEdit.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "GuiScreenshot.h"
#include "IException.h"
#include "ModalAnswerer.h"
#include "MeasuringTesting.h"
#include "PteditTesting.h"
#include "SerialNumberList.h"
#include "ToolPad.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The base is built with its default argument, so navTool stays null and no navigator window
  // exists; requests for one can be seen only as signals of the tool.
  class PteditToolTest : public PteditWindow {
    protected:
      // Compares the whole text, mnemonic ampersand included: "&Close" finds the action, "Close"
      // does not. The first match in findChildren order wins. With no match the result is null, so
      // a caller must rule that out before using it.
      QAction *action(const QString &text) const {
        for (QAction *a : toolWindow()->findChildren<QAction *>()) {
          if (a->text() == text) return a;
        }
        return nullptr;
      }

      // Expanded to a plain path because QFile and QSettings are given the name directly and know
      // nothing of $HOME.
      static QString settingsFile() {
        return FileName("$HOME/.Tavi/ptedit/PteditTool.config").expanded();
      }
  };
}


TEST_F(PteditToolTest, ServesTheWorkspaceOfItsParentOrRefusesAnyOther) {
  // On the viewer window: the window's workspace, with an empty network and list.
  EXPECT_EQ(tool->workspace(), window->workspace());
  // Fatal on null, because the next line calls through the pointer.
  ASSERT_NE(tool->controlNet(), nullptr);
  EXPECT_EQ(tool->controlNet()->GetNumPoints(), 0);
  EXPECT_EQ(tool->serialNumberList()->size(), 0);
  ASSERT_NE(toolWindow(), nullptr);
  EXPECT_EQ(toolWindow()->windowTitle(), "Ptedit Tool");
  // The window is built hidden. A test that needs it on screen or needs its shortcuts has to show
  // it first.
  EXPECT_TRUE(toolWindow()->isHidden());

  // On a workspace itself: that workspace.
  Workspace workspace(false);
  // Declared after its workspace so that it is destroyed before it; the tool must not outlive the
  // workspace it serves.
  PteditTool onWorkspace(&workspace);
  EXPECT_EQ(onWorkspace.workspace(), &workspace);

  // Anything else: no tool, the programmer error.
  QWidget other;
  try {
    PteditTool refused(&other);
    // Reached only when the constructor does not throw; FAIL then leaves the test function at
    // once.
    FAIL() << "a plain widget was taken as the parent";
  }
  catch (IException &e) {
    EXPECT_EQ(e.errorType(), IException::ProgrammerError);
    EXPECT_EQ(withoutFileLines(e.toString()),
              "**PROGRAMMER ERROR** Could not find the workspace with the given parent, "
              "expected a Workspace or ViewportMainWindow.");
  }
  // A refused construction must leave nothing behind: findChild searches all descendants of the
  // widget, so a half-built tool window would be found here.
  EXPECT_EQ(other.findChild<MainWindow *>("PteditTool"), nullptr);
}


TEST_F(PteditToolTest, TheWindowHoldsTheLabelsTheSplitterTheEditorAndTheButtons) {
  EXPECT_EQ(labelText("Template File: "),
            "Template File: $base/templates/autoreg/pteditReg.def");
  // The whole text equals the prefix, which shows that no file name follows it before a source is
  // opened. A missing label would give the "(no label ...)" text and fail here without a crash.
  EXPECT_EQ(labelText("Ground Source File: "), "Ground Source File: ");
  EXPECT_EQ(labelText("Radius Source File: "), "Radius Source File: ");
  EXPECT_EQ(labelStarting("Template File: ")->toolTip(), "Sub-pixel registration template File.");
  EXPECT_EQ(labelStarting("Radius Source File: ")->whatsThis(), "");

  // The cast gives null for a central widget of another class, so the assertion below checks the
  // type as well as the presence.
  QScrollArea *scroll = qobject_cast<QScrollArea *>(toolWindow()->centralWidget());
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->objectName(), "PteditToolScroll");
  EXPECT_TRUE(scroll->widgetResizable());

  // The editor: the left chip does not move, geometric matching is offered.
  ControlPointEdit *editor = toolWindow()->findChild<ControlPointEdit *>();
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(editor->findChild<ChipViewport *>("leftViewport")->isEnabled());
  EXPECT_NE(widget<QRadioButton>("Geom"), nullptr);

  // The splitter: the edit area first, the hidden template pane second, 4 to 3.
  QSplitter *splitter = toolWindow()->findChild<QSplitter *>();
  ASSERT_NE(splitter, nullptr);
  ASSERT_EQ(splitter->count(), 2);
  // QSplitter keeps stretch factors in the size policies of its children, so they are read there.
  // With 4 and 3, 700 pixels shared by stretch alone would split into 400 and 300.
  EXPECT_EQ(splitter->widget(0)->sizePolicy().horizontalStretch(), 4);
  EXPECT_EQ(splitter->widget(1)->sizePolicy().horizontalStretch(), 3);
  // Asks for the pane's own hidden state. isVisible would be false for every child here, because
  // the tool window itself is not shown.
  EXPECT_TRUE(splitter->widget(1)->isHidden());
  EXPECT_NE(splitter->widget(1)->findChild<QToolBar *>(), nullptr);

  QPushButton *add = widget<QPushButton>("Add Measure(s) to Point");
  QPushButton *save = widget<QPushButton>("Save Point");
  ASSERT_TRUE(add && save);
  EXPECT_EQ(add->shortcut(), QKeySequence(Qt::Key_A));
  EXPECT_EQ(save->shortcut(), QKeySequence(Qt::Key_P));
  EXPECT_EQ(add->toolTip(), "Add a new measure to the edit control point. "
                            "<strong>Shortcut: A</strong>");
  EXPECT_EQ(save->toolTip(), "Save the edit control point to the control network. "
                             "<strong>Shortcut: P</strong>");
  // The origins of both buttons are mapped to the tool window, so the comparison holds even if the
  // buttons sit in different parent widgets. The smaller x is the button further left.
  EXPECT_LT(add->mapTo(toolWindow(), QPoint()).x(), save->mapTo(toolWindow(), QPoint()).x());
}


TEST_F(PteditToolTest, ElevenActionsInThreeMenusAndTheToolBar) {
  // One expected action. An empty icon means that the action has none, and an empty key sequence
  // that it has no shortcut.
  struct Row {
    const char *text;
    const char *icon;
    QKeySequence shortcut;
    const char *tip;
    const char *statusTip;
    const char *whatsThis;
  };
  // The strings are compared character by character, so a change of wording in the tool has to be
  // made here too. The two "&Save template" actions appear in none of the menu and tool bar lists
  // below; this table is their only check.
  const Row rows[] = {
      {"Open &Ground Source", "", QKeySequence(),
       "Open a ground source for choosing ground control points",
       "Open a ground source for choosing ground control points",
       "<b>Function:</b> Open and display a ground source for choosing ground control points, "
       "both Fixed and Constrained.This cube can be a level1, level2 or dem cube."},
      {"Open &Radius Source", "", QKeySequence(),
       "Open radius source file for ground control points",
       "Open radius source file for ground control points",
       "<b>Function:</b> Open a DEM for determining the radius when choosing ground control "
       "points.  This is not the file that will be displayed for visually picking points.  "
       "This is strictly used to determine the radius value for ground control points."},
      {"Save Control Network ...", "filesave.png", QKeySequence(Qt::CTRL + Qt::Key_S),
       "Save current control network", "Save current control network",
       "<b>Function:</b> Saves the current <i>control network</i>"},
      {"Save Control Network &As...", "filesaveas.png", QKeySequence(),
       "Save current control network to chosen file",
       "Save current control network to chosen file",
       "<b>Function:</b> Saves the current <i>control network</i> under chosen filename"},
      {"&Close", "fileclose.png", QKeySequence(Qt::ALT + Qt::Key_F4), "Close this window",
       "Close this window",
       "<b>Function:</b> Closes the Ptedit Tool window for this point <p><b>Shortcut:</b> "
       "Alt+F4 </p>"},
      {"&View/edit registration template", "view_text.png", QKeySequence(),
       "View and/or edit the registration template",
       "View and/or edit the registration template",
       "<b>Function:</b> Displays the curent registration template.  The user may edit and "
       "save changes under a chosen filename."},
      {"Save registration chips", "savechips.png", QKeySequence(), "Save registration chips",
       "Save registration chips",
       "<b>Function:</b> Save registration chips to file.  Each chip: pattern, search, fit will "
       "be saved to a separate file."},
      {"&Open registration template", "fileopen.png", QKeySequence(),
       "Set registration template", "Set registration template",
       "<b>Function:</b> Allows user to select a new file to set as the registration template"},
      {"&Save template file", "filesave.png", QKeySequence(), "Save the template file",
       "Save the template file", "Save the registration template file"},
      {"&Save template as...", "filesaveas.png", QKeySequence(), "Save the template file as",
       "Save the template file as", "Save the registration template file as"},
      {"&Whats's This", "contexthelp.png", QKeySequence(Qt::SHIFT + Qt::Key_F1),
       "Activate What's This and click on items on user interface to see more information.",
       "", ""},
  };
  for (const Row &row : rows) {
    // Names the row in each failure message, which would otherwise show only the differing values.
    SCOPED_TRACE(row.text);
    QAction *a = action(row.text);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->shortcut(), row.shortcut);
    EXPECT_EQ(a->toolTip(), row.tip);
    EXPECT_EQ(a->statusTip(), row.statusTip);
    EXPECT_EQ(a->whatsThis(), row.whatsThis);
    // Icons come from the icon folder, when it holds the file.
    const bool iconThere =
        QFile::exists(FileName(QString("$base/icons/") + row.icon).expanded()) && *row.icon;
    // A row with an empty icon name expands to the icon folder itself, which can exist. The test
    // of the first character keeps such a row from expecting an icon.
    EXPECT_EQ(!a->icon().isNull(), iconThere);
  }
  // The loop has already ended the test if this action is missing, so the result is used without a
  // null check.
  EXPECT_TRUE(action("&View/edit registration template")->isCheckable());

  QStringList menus;
  QList<QStringList> entries;
  for (QAction *menuAction : toolWindow()->menuBar()->actions()) {
    menus << menuAction->text();
    // A separator would add an empty string, so the comparisons below also show that the menus
    // have none. The lists run in step: entries[0] belongs to menus[0].
    QStringList texts;
    for (QAction *entry : menuAction->menu()->actions()) texts << entry->text();
    entries << texts;
  }
  EXPECT_EQ(menus, QStringList({"&File", "&Registration", "&Help"}));
  EXPECT_EQ(entries[0], QStringList({"Open &Ground Source", "Open &Radius Source",
                                     "Save Control Network ...", "Save Control Network &As...",
                                     "&Close"}));
  EXPECT_EQ(entries[1], QStringList({"&Open registration template",
                                     "&View/edit registration template",
                                     "Save registration chips"}));
  EXPECT_EQ(entries[2], QStringList({"&Whats's This"}));

  QToolBar *bar = toolWindow()->findChild<QToolBar *>("TemplateEditorToolBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isFloatable());
  EXPECT_EQ(toolWindow()->toolBarArea(bar), Qt::TopToolBarArea);
  QStringList onBar;
  // Separators have no text of their own, so a bar stands in for them and their position is
  // compared along with the actions.
  for (QAction *a : bar->actions()) onBar << (a->isSeparator() ? "|" : a->text());
  EXPECT_EQ(onBar, QStringList({"Save Control Network ...", "|",
                                "&View/edit registration template", "Save registration chips",
                                "&Whats's This"}));
}


// Each button of the window's tool bar shows its picture from the icon
// folder, not its text in place of a missing one.
TEST_F(PteditToolTest, TheToolBarShowsEachActionAsItsPicture) {
  toolWindow()->show();
  QToolBar *bar = toolWindow()->findChild<QToolBar *>("TemplateEditorToolBar");
  ASSERT_NE(bar, nullptr);
  for (QAction *a : bar->actions()) {
    if (a->isSeparator()) continue;
    SCOPED_TRACE(a->text().toStdString());
    // Stricter than the table of actions, which accepts a missing icon when the folder lacks the
    // file: here every button needs a picture.
    EXPECT_FALSE(a->icon().isNull());
  }
  GuiScreenshot::save(bar, "tool-bar");
}


TEST_F(PteditToolTest, ThePadButtonAndThePageAskForTheNavigator) {
  makeCubes();
  window->show();
  window->workspace()->addCubeViewport(files[0]);
  // A spy counts from its construction on, so it has to exist before the key press. The count is
  // never cleared: 1 after the key, 2 after the button.
  QSignalSpy navigator(tool, &PteditTool::showNavTool);
  QAction *pad = tool->padAction();
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->toolTip(), "Control Point Editor (T)");
  EXPECT_EQ(pad->shortcut(), QKeySequence(Qt::Key_T));
  EXPECT_EQ(!pad->icon().isNull(),
            QFile::exists(FileName("$base/icons/stock_draw-connector-with-arrows.png").expanded()));
  EXPECT_TRUE(pad->isCheckable());

  window->activateWindow();
  // A key sent before the window is active would not trigger the shortcut, so the test stops here
  // if activation fails.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window.get(), Qt::Key_T);
  EXPECT_TRUE(tool->isActive());
  EXPECT_EQ(navigator.count(), 1);
  EXPECT_TRUE(pad->isChecked());

  QWidget *page = tool->toolBarWidget();
  ASSERT_NE(page, nullptr);
  QToolButton *show = page->findChild<QToolButton *>();
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(show->text(), "Show Nav Tool");
  EXPECT_EQ(show->toolTip(), "Shows the Navigation Tool Window");
  EXPECT_EQ(page->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
  // The tool is already active at this point, so the second signal comes from the button and not
  // from another activation.
  show->click();
  EXPECT_EQ(navigator.count(), 2);
}


TEST_F(PteditToolTest, ShortcutsOfTheWindowSaveEnterWhatsThisAndClose) {
  toolWindow()->show();
  toolWindow()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(toolWindow()));

  ModalAnswerer answerer("ptedit-shortcuts");
  // Queued before the key press, because a modal message runs its own event loop and keyClick does
  // not return until it is closed.
  answerer.answer("OK");
  QTest::keyClick(toolWindow(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  // The network is still the empty one the tool starts with and has no file to be saved to, so the
  // shortcut ends in this message.
  EXPECT_EQ(answerer.seen()[0].text,
            "This is a new network, you must select \"Save As\" under the File Menu.");

  // The message box may have taken the activation, so the window has to win it back before the
  // next shortcut.
  toolWindow()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(toolWindow()));
  QTest::keyClick(toolWindow(), Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
  // What's This mode belongs to the whole application, not to one window. Left on, it could
  // swallow later input.
  QWhatsThis::leaveWhatsThisMode();

  toolWindow()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(toolWindow()));
  QTest::keyClick(toolWindow(), Qt::Key_F4, Qt::AltModifier);
  EXPECT_TRUE(toolWindow()->isHidden());
  // Closing hides the window only.
  EXPECT_NE(window->findChild<MainWindow *>("PteditTool"), nullptr);
}


TEST_F(PteditToolTest, TheWindowKeepsItsPlaceWhenItWasShownAtTheEnd) {
  // A file left by an earlier run would replace the default position and size expected below.
  QFile::remove(settingsFile());
  {
    ViewportMainWindow viewer("viewer");
    // Declared after the viewer, so the tool is destroyed first when the block ends. Each block is
    // thus one full session, and the file is looked at only after it.
    PteditTool fresh(&viewer);
    MainWindow *w = viewer.findChild<MainWindow *>("PteditTool");
    EXPECT_EQ(w->pos(), QPoint(300, 100));
    EXPECT_EQ(w->size(), QSize(900, 500));
    // Hidden at the end: nothing is written.
  }
  EXPECT_FALSE(QFile::exists(settingsFile()));

  {
    ViewportMainWindow viewer("viewer");
    PteditTool shown(&viewer);
    MainWindow *w = viewer.findChild<MainWindow *>("PteditTool");
    w->show();
    w->resize(820, 610);
    w->move(140, 90);
  }
  const QSettings written(settingsFile(), QSettings::NativeFormat);
  EXPECT_EQ(written.value("size").toSize(), QSize(820, 610));
  // Taken from the file and not compared with (140, 90), because a window manager may place a
  // window elsewhere than asked. The next session has to restore this value, whatever it is.
  const QPoint stored = written.value("pos").toPoint();

  {
    ViewportMainWindow viewer("viewer");
    PteditTool again(&viewer);
    MainWindow *w = viewer.findChild<MainWindow *>("PteditTool");
    // The size differs from the default of 900 x 500, so it can only have come from the stored
    // settings.
    EXPECT_EQ(w->size(), QSize(820, 610));
    EXPECT_EQ(w->pos(), stored);
    // Moved while hidden: the stored values stay.
    w->move(10, 10);
  }
  const QSettings kept(settingsFile(), QSettings::NativeFormat);
  // Had the hidden window been written at the end of its block, the position would now be the one
  // it was last moved to, (10, 10).
  EXPECT_EQ(kept.value("pos").toPoint(), stored);
}
