/*
 * Drives a match tool through the signals and widgets a user would reach, over the small cubes of
 * the MatchToolWindow fixture, and checks what its window then shows. Two cases read the window
 * and the help dialog as built; the others call display() first, since a release needs a viewport
 * and a point loads only when its cubes are open. Points come from addPoint(), which puts them
 * straight in the network, or from the new-point dialog, whose point joins the network only
 * through the Save Point button. Where a modal box is due, its answer is queued in a ModalAnswerer
 * before the step that raises it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include "Application.h"
#include "ChipViewport.h"
#include "ControlMeasureLogData.h"
#include "ControlPointEdit.h"
#include "GuiScreenshot.h"
#include "MatchToolNewPointDialog.h"
#include "MatchToolTesting.h"
#include "MeasuringTesting.h"
#include "ModalAnswerer.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Separators become "|", so one list comparison covers the order of the actions and their
  // grouping.
  QStringList texts(const QList<QAction *> &actions) {
    QStringList list;
    for (QAction *action : actions) list << (action->isSeparator() ? "|" : action->text());
    return list;
  }

  // Null when the tool window has no such dialog, which the tests read as "none open". A closed
  // dialog that waits for its deferred deletion is still a child and would still be found.
  MatchToolNewPointDialog *newPointDialog(MatchTool *tool) {
    return tool->toolWindow()->findChild<MatchToolNewPointDialog *>();
  }

  // Sorted because selectedItems() promises no order; the expected lists must therefore be written
  // in alphabetical order. The dialog must not be null.
  QStringList highlighted(MatchToolNewPointDialog *dialog) {
    QStringList names;
    for (QListWidgetItem *item : dialog->findChild<QListWidget *>()->selectedItems()) {
      names << item->text();
    }
    names.sort();
    return names;
  }
}


// Pins the texts, order and grouping of the window's parts. Most checks run before the window is
// shown, so they can't rely on isVisible(), which is false for a child of a window not yet on
// screen.
TEST_F(MatchToolWindow, TheWindowHasItsActionsMenusBarsAndPanes) {
  QMainWindow *w = tool->toolWindow();
  EXPECT_EQ(w->windowTitle(), "Match Tool");
  EXPECT_EQ(w->objectName(), "MatchTool");
  EXPECT_TRUE(w->isWindow());
  EXPECT_EQ(w->parentWidget(), window.get());
  EXPECT_EQ(w->centralWidget()->objectName(), "MatchToolScroll");
  EXPECT_TRUE(qobject_cast<QScrollArea *>(w->centralWidget())->widgetResizable());
  // No network file has been opened, so the label is its bare prefix, trailing space included.
  EXPECT_EQ(labelStarting("Control Network: ")->text(), "Control Network: ");
  EXPECT_EQ(labelStarting("Template File: ")->text(),
            "Template File: $base/templates/autoreg/pteditReg.def");
  EXPECT_EQ(labelStarting("Template File: ")->whatsThis(),
            "FileName of the sub-pixel registration template.  Refer to "
            "$TAVIROOT/doc/documents/PatternMatch/PatternMatch.html for a description of the "
            "contents of this file.");

  // What one action must carry. When statusTip is true the status tip has to repeat the tool tip;
  // when it is false the status tip has to be empty.
  struct ActionText {
    const char *text;
    QKeySequence shortcut;
    const char *tip;
    const char *whatsThis;
    bool statusTip;
  };
  // The order matters: row i is compared with the window's i-th own action, and the code below
  // uses index 4, the view/edit action, by position. A new action placed among these shifts each
  // later row.
  const ActionText actions[] = {
      {"Save Control Network ...", QKeySequence("Ctrl+S"), "Save current control network",
       "<b>Function:</b> Saves the current <i>control network</i>", true},
      {"Save Control Network &As...", QKeySequence(), "Save current control network to chosen file",
       "<b>Function:</b> Saves the current <i>control network</i> under chosen filename", true},
      {"&Close", QKeySequence("Alt+F4"), "Close this window",
       "<b>Function:</b> Closes the Match Tool window for this point <p><b>Shortcut:</b> Alt+F4 "
       "</p>",
       true},
      {"Save registration chips", QKeySequence(), "Save registration chips",
       "<b>Function:</b> Save registration chips to file.  Each chip: pattern, search, fit will be "
       "saved to a separate file.",
       true},
      {"&View/edit registration template", QKeySequence(),
       "View and/or edit the registration template",
       "<b>Function:</b> Displays the curent registration template.  The user may edit and save "
       "changes under a chosen filename.",
       true},
      {"&Open registration template", QKeySequence(), "Set registration template",
       "<b>Function:</b> Allows user to select a new file to set as the registration template",
       true},
      {"&Save template file", QKeySequence(), "Save the template file",
       "Save the registration template file", true},
      {"&Save template as...", QKeySequence(), "Save the template file as",
       "Save the registration template file as", true},
      {"&Whats's This", QKeySequence("Shift+F1"),
       "Activate What's This and click on items on user interface to see more information.", "",
       false},
      {"Help", QKeySequence(), "Help", "", false},
  };
  QList<QAction *> own;
  // Keeps the actions that are direct children of the window and have a text. Actions that belong
  // to the menus, the bars or deeper widgets are left out, as they would upset the pairing by
  // index.
  for (QAction *a : w->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!a->text().isEmpty() && a->parent() == w) own << a;
  }
  // An assertion that stops the test, because the loop below reads own[0] to own[9]. Further
  // actions after the tenth are tolerated.
  ASSERT_GE(own.size(), 10);
  for (int i = 0; i < 10; i++) {
    SCOPED_TRACE(actions[i].text);
    EXPECT_EQ(own[i]->text(), actions[i].text);
    EXPECT_EQ(own[i]->shortcut(), actions[i].shortcut);
    EXPECT_EQ(own[i]->toolTip(), actions[i].tip);
    EXPECT_EQ(own[i]->whatsThis(), actions[i].whatsThis);
    EXPECT_EQ(own[i]->statusTip(), actions[i].statusTip ? actions[i].tip : "");
    EXPECT_FALSE(own[i]->icon().isNull());
  }
  EXPECT_TRUE(own[4]->isCheckable());

  QStringList menus;
  // Flattens each menu into one string, "title: first, second", so a single comparison covers the
  // order of the menus and of their entries. An entry of the menu bar without a menu would be a
  // null dereference here.
  for (QAction *menu : w->menuBar()->actions()) {
    menus << menu->text() + ": " + texts(menu->menu()->actions()).join(", ");
  }
  EXPECT_EQ(menus, QStringList({"&File: Save Control Network ..., Save Control Network &As..., &Close",
                                "&Registration: &Open registration template, &View/edit "
                                "registration template, Save registration chips",
                                "&Help: &Whats's This"}));
  QToolBar *bar = w->findChild<QToolBar *>("TemplateEditorToolBar");
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->isFloatable());
  EXPECT_EQ(w->toolBarArea(bar), Qt::TopToolBarArea);
  // These are the same texts as in the table above, with "|" marking the one separator, after the
  // save action.
  EXPECT_EQ(texts(bar->actions()),
            QStringList({"Save Control Network ...", "|", "&View/edit registration template",
                         "Save registration chips", "Help", "&Whats's This"}));

  QPushButton *save = widget<QPushButton>("Save Point");
  EXPECT_EQ(save->shortcut(), QKeySequence(Qt::Key_P));
  EXPECT_EQ(save->toolTip(),
            "Save the edit control point to the control network. <strong>Shortcut: P</strong>");
  // The editor is the match tool's kind: the left measure moves, no geometry.
  ControlPointEdit *editor = w->findChild<ControlPointEdit *>();
  ASSERT_TRUE(editor);
  EXPECT_TRUE(editor->findChild<ChipViewport *>("leftViewport")->isEnabled());
  EXPECT_EQ(editor->findChildren<QPushButton *>().size(), 2);

  // The measure panels.
  QStringList groups;
  for (QGroupBox *group : w->findChildren<QGroupBox *>()) groups << group->title();
  EXPECT_EQ(groups, QStringList({"Control Point", "Left Measure", "Right Measure"}));
  EXPECT_EQ(combo(true)->whatsThis(), "Choose left control measure identified by cube filename.");
  EXPECT_EQ(combo(false)->whatsThis(),
            "Choose right control measure identified by cube filename. Note: PageUp selects "
            "previous measure; PageDown selects next measure.");
  // Both measure panels use the same tool tips, so widget() tells them apart by index: 0 is the
  // first match among the window's children and 1 the second. The two must explain themselves in
  // the same words.
  for (const char *tip : {"Sample shift between apriori and current",
                          "Line shift between apriori and current",
                          "Goodness of Fit result from sub-pixel registration."}) {
    EXPECT_EQ(widget<QLabel>(tip, 1)->whatsThis(), widget<QLabel>(tip, 0)->whatsThis()) << tip;
  }
  EXPECT_EQ(widget<QCheckBox>("Edit Lock Measure", 1)->text(), "Edit Lock Measure");

  // The template pane starts hidden and its action toggles it.
  QSplitter *splitter = w->findChild<QSplitter *>();
  ASSERT_EQ(splitter->count(), 2);
  QTextEdit *templateText = w->findChild<QTextEdit *>();
  // isHidden() tells whether the pane itself was hidden, so it gives a true answer although the
  // window has not been shown yet.
  EXPECT_TRUE(splitter->widget(1)->isHidden());
  EXPECT_TRUE(splitter->widget(1)->isAncestorOf(templateText));
  QToolBar *templateBar = splitter->widget(1)->findChild<QToolBar *>();
  EXPECT_EQ(templateBar->windowTitle(), "Template Editor ToolBar");
  EXPECT_EQ(texts(templateBar->actions()),
            QStringList({"&Open registration template", "|", "&Save template file",
                         "&Save template as..."}));
  // The window has to be shown and its events handled before the picture, or the layout and
  // painting would not be done.
  w->show();
  QCoreApplication::processEvents();
  GuiScreenshot::save(w, "tool-window");
  // Triggered twice, so the action must both open the pane and close it again; a one-way action
  // would fail at the last check.
  own[4]->trigger();
  EXPECT_FALSE(splitter->widget(1)->isHidden());
  QCoreApplication::processEvents();
  GuiScreenshot::save(w, "tool-window-template");
  own[4]->trigger();
  EXPECT_TRUE(splitter->widget(1)->isHidden());

  // The pad button and the active tool's page.
  QAction *pad = tool->padAction();
  EXPECT_EQ(pad->toolTip(), "Match Tool - Control Point Editor (T)");
  EXPECT_EQ(pad->shortcut(), QKeySequence(Qt::Key_T));
  EXPECT_FALSE(pad->icon().isNull());
  EXPECT_EQ(pad->parent(), window->toolPad());
  QStringList page;
  // The tips are gathered in child order, so the comparison fixes which buttons the page has and
  // also their sequence.
  for (QToolButton *b : tool->toolBarWidget()->findChildren<QToolButton *>()) {
    page << b->toolTip();
    EXPECT_EQ(b->iconSize(), QSize(22, 22));
  }
  EXPECT_EQ(page, QStringList({"Open control network", "Save current control network to chosen file",
                               "Save current control network", "Help"}));
}


// Opens the help through the tool and walks its pages. The dialog is found as the first QDialog
// under the tool window, so no other dialog may be open there.
TEST_F(MatchToolWindow, TheHelpDialogHasItsTabsAndHeadings) {
  tool->showHelp();
  QDialog *help = tool->toolWindow()->findChild<QDialog *>();
  ASSERT_TRUE(help);
  EXPECT_EQ(help->windowTitle(), "Match Tool Help");
  EXPECT_FALSE(help->isModal());
  EXPECT_TRUE(help->isVisible());
  QTabWidget *tabs = help->findChild<QTabWidget *>();
  ASSERT_TRUE(tabs);
  EXPECT_TRUE(tabs->documentMode());
  QStringList titles;
  for (int i = 0; i < tabs->count(); i++) titles << tabs->tabText(i);
  EXPECT_EQ(titles, QStringList({"&Overview", "&Quick Start", "&Control Point Editing",
                                 "&Pairmatch Guidance"}));
  // One list for each tab, in tab order; the loop below pairs headings[i] with tab i.
  const QStringList headings[] = {
      {"<h2>Purpose</h2>"},
      {"<h2>Quick Start</h2>", "<h3>Preparation:</h3>", "<h3>Cube Viewport Functions:</h3>"},
      {"<h2>Control Point Editing</h2>", "<h4>Changing Control Measure Locations</h4>",
       "<h4>Other Point Editor Functions</h4>"},
      {"<h2>Pairmatch Guidance</h2>"}};
  for (int i = 0; i < 4; i++) {
    QStringList found;
    // Every label has to wrap, but only those whose text starts with "<h" count as headings, so
    // body text can change without touching this test.
    for (QLabel *label : tabs->widget(i)->findChildren<QLabel *>()) {
      EXPECT_TRUE(label->wordWrap());
      if (label->text().startsWith("<h")) found << label->text();
    }
    EXPECT_EQ(found, headings[i]);
  }
  // The first label is the dialog's own title. It appears in none of the heading lists, so it must
  // lie outside the tab pages.
  EXPECT_EQ(help->findChildren<QLabel *>()[0]->text(), "<h2>Match Tool</h2>");
  QPushButton *close = nullptr;
  for (QPushButton *b : help->findChildren<QPushButton *>()) {
    if (b->text() == "&Close") close = b;
  }
  ASSERT_TRUE(close);
  EXPECT_TRUE(close->isDefault());
  help->resize(620, 520);
  GuiScreenshot::save(help, "help");
  // The dialog is read again straight after the click, with no events handled between, so it only
  // has to be hidden by then.
  close->click();
  EXPECT_FALSE(help->isVisible());
}


// One run through an empty network, then a network without the clicked cube, then a cube that has
// a point. The order counts, since seen() keeps growing and is read by index.
TEST_F(MatchToolWindow, ReleasesActByTheirPlainButtonOnly) {
  display();
  ModalAnswerer answerer("dispatch");
  const QString noEdit = "No points exist for editing.  Create points using the right mouse button.";
  const QString noDelete = "No points exist for deleting.  Create points using the right mouse button.";

  // An empty network: warnings for left and middle.
  answerer.answer("OK").answer("OK");
  // The release is emitted directly and the box opens inside that call, so both answers had to be
  // queued beforehand. The boxes arrive in the order of the releases: editing first, deleting
  // second.
  release(0, 50, 50, Qt::LeftButton);
  release(0, 50, 50, Qt::MiddleButton);
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[0].title, "Warning");
  EXPECT_EQ(answerer.seen()[0].text, noEdit);
  EXPECT_EQ(answerer.seen()[1].text, noDelete);

  // A modifier held: nothing at all.
  for (int button : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton}) {
    // The modifier is merged into the button's value, which then equals no plain button:
    // LeftButton is 1, and with ShiftModifier it is 0x02000001. The tool has to compare the whole
    // value and not test single bits, or these releases would act.
    release(0, 50, 50, button | Qt::ShiftModifier);
  }
  EXPECT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(newPointDialog(tool), nullptr);

  // A network whose points are on other cubes: the closest-point search says why.
  addPoint("P1", {serialB(), serialC()});
  answerer.answer("OK");
  release(0, 50, 50, Qt::LeftButton);
  ASSERT_EQ(answerer.seen().size(), 3u);
  // Only the start of the message is compared, so whatever follows the serial number may vary.
  EXPECT_TRUE(withoutFileLines(answerer.seen()[2].text)
                  .startsWith("Cannot find point for editing.**PROGRAMMER ERROR** serialNumber "
                              "[a.cub] not found in ControlNet"))
      << answerer.seen()[2].text.toStdString();

  // A left release on a cube of the point loads it.
  release(1, 51, 51, Qt::LeftButton);
  // P1 lies at (50, 50) on b.cub, one pixel from the release in each direction.
  ASSERT_TRUE(tool->editPoint());
  EXPECT_EQ(tool->editPoint()->GetId(), "P1");
  // The tool edits a copy: the pointer differs from the network's point, so changes stay out of
  // the network until they are saved.
  EXPECT_NE(tool->editPoint(), tool->controlNet()->GetPoint("P1"));
  EXPECT_TRUE(tool->toolWindow()->isVisible());

  // A right release starts a new point.
  release(2, 20, 30, Qt::RightButton);
  ASSERT_TRUE(newPointDialog(tool));
  // Every queued answer was used, so no expected box failed to appear.
  EXPECT_TRUE(answerer.unanswered().isEmpty());
}


// Follows one new point from the first click through Done and Save, then a second one that is
// cancelled.
TEST_F(MatchToolWindow, ANewPointTakesOneMeasurePerClickedCube) {
  display();
  release(2, 20, 30, Qt::RightButton);
  MatchToolNewPointDialog *dialog = newPointDialog(tool);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->windowTitle(), "Create New ControlPoint");
  EXPECT_FALSE(dialog->isModal());
  EXPECT_TRUE(dialog->isVisible());
  QListWidget *files = dialog->findChild<QListWidget *>();
  QStringList listed;
  for (int i = 0; i < files->count(); i++) listed << files->item(i)->text();
  EXPECT_EQ(listed, QStringList({"a.cub", "b.cub", "c.cub"}));
  // The cube of the opening click is already selected, so that click counts as the first measure.
  EXPECT_EQ(highlighted(dialog), QStringList("c.cub"));
  QPushButton *done = nullptr;
  for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
    if (b->text() == "Done selecting measures") done = b;
  }
  ASSERT_TRUE(done);
  EXPECT_EQ(done->toolTip(), "All measures have been selected.  Load the new point into the "
                             "control point editor for refinement.");
  // The id box has not been filled in yet.
  EXPECT_FALSE(done->isEnabled());

  // The same cube twice: one measure, at the second position.
  release(0, 40, 40, Qt::RightButton);
  release(0, 42, 44, Qt::RightButton);
  EXPECT_EQ(highlighted(dialog), QStringList({"a.cub", "c.cub"}));
  dialog->findChild<QLineEdit *>()->setText("N1");
  EXPECT_TRUE(done->isEnabled());
  GuiScreenshot::save(dialog, "new-point");
  done->click();
  // The dialog is removed by a deferred delete, which would otherwise wait for the event loop.
  // Sending it here lets the later check find no dialog. From this line on, dialog, files and done
  // point to deleted objects and must be set again before use.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  ControlPoint *point = tool->editPoint();
  ASSERT_TRUE(point);
  EXPECT_EQ(point->GetId(), "N1");
  EXPECT_EQ(point->GetType(), ControlPoint::Free);
  // Three clicks on two cubes give two measures.
  ASSERT_EQ(point->GetNumMeasures(), 2);
  // The clicks on a.cub were at (40, 40) and then (42, 44). A tolerance of 1.0 still tells them
  // apart, as the first is 2 samples and 4 lines away from the expected place.
  const ControlMeasure *onA = point->GetMeasure(serialA());
  // Through the viewport's pixels: within a pixel of the click.
  EXPECT_NEAR(onA->GetSample(), 42, 1.0);
  EXPECT_NEAR(onA->GetLine(), 44, 1.0);
  EXPECT_EQ(onA->GetType(), ControlMeasure::Manual);
  EXPECT_EQ(onA->GetChooserName(), Application::UserName());
  // Done only loads the point into the editor. Until it is saved the network lacks it, and the
  // button's red text says so.
  EXPECT_FALSE(tool->controlNet()->ContainsPoint("N1"));
  EXPECT_TRUE(savePointIsRed());
  EXPECT_EQ(newPointDialog(tool), nullptr);
  // The cube first clicked shows on the left.
  EXPECT_EQ(combo(true)->currentText(), "c.cub");
  EXPECT_EQ(combo(false)->currentText(), "a.cub");
  EXPECT_EQ(labelStarting("Point ID:")->text(), "Point ID:  N1");
  EXPECT_EQ(labelStarting("Number of Measures:")->text(), "Number of Measures:  2");

  // Saving adds a copy; saving again replaces its content.
  widget<QPushButton>("Save Point")->click();
  ASSERT_TRUE(tool->controlNet()->ContainsPoint("N1"));
  EXPECT_NE(tool->controlNet()->GetPoint("N1"), tool->editPoint());
  EXPECT_FALSE(savePointIsRed());
  // Changed on the edited copy only. The second save has to carry it over while the network still
  // counts one point, which shows a replacement and not an addition.
  tool->editPoint()->SetIgnored(true);
  widget<QPushButton>("Save Point")->click();
  EXPECT_EQ(tool->controlNet()->GetNumPoints(), 1);
  EXPECT_TRUE(tool->controlNet()->GetPoint("N1")->IsIgnored());

  // The next dialog offers the last id, so Done starts disabled; any id enables it.
  release(1, 10, 10, Qt::RightButton);
  dialog = newPointDialog(tool);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->pointId(), "N1");
  // The button is looked up again because the earlier one went with its dialog.
  for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
    if (b->text() == "Done selecting measures") done = b;
  }
  EXPECT_FALSE(done->isEnabled());
  // Setting "N1" over "N1" would change nothing, and QLineEdit reports only real changes. Going
  // through "N" makes the last call a change, so the dialog looks at the id again.
  dialog->findChild<QLineEdit *>()->setText("N");
  dialog->findChild<QLineEdit *>()->setText("N1");
  EXPECT_TRUE(done->isEnabled());

  // Cancel drops the point.
  for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
    if (b->text() == "Cancel") b->click();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(newPointDialog(tool), nullptr);
  // The cancelled point never became the edited one; the point saved before is still loaded.
  EXPECT_EQ(tool->editPoint()->GetId(), "N1");
}


// Opens only a.cub and b.cub, so that a point with a measure on c.cub can't be loaded. The
// refusals come first, while editPoint() is still null.
TEST_F(MatchToolWindow, LoadingAPointFollowsItsReferenceAndItsCubes) {
  display(2);
  ModalAnswerer answerer("load");

  // Cubes not displayed: refused with their serial numbers.
  ControlPoint *far = addPoint("far", {serialA(), serialC()});
  answerer.answer("OK");
  tool->modifyPoint(far);
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Missing Cubes");
  EXPECT_EQ(answerer.seen()[0].text,
            "This point is missing cubes and cannot be loaded into the editor. Open the cubes "
            "for the following measures before selecting this point.\n\n" +
                serialC() + "\n");
  EXPECT_EQ(tool->editPoint(), nullptr);

  // A local point outside the network: modifyPoint() takes any point, and one without measures is
  // refused by a box of its own.
  ControlPoint empty("empty");
  answerer.answer("OK");
  tool->modifyPoint(&empty);
  EXPECT_EQ(answerer.seen().back().text, "This point has no measures.");

  // An explicit reference shows on the left, in bold in both selectors.
  ControlPoint *p = addPoint("P", {serialA(), serialB()});
  p->SetRefMeasure(serialB());
  tool->modifyPoint(p);
  EXPECT_EQ(entries(combo(true)), QStringList({"a.cub", "b.cub"}));
  // The selectors keep the order of the measures; only the chosen index follows the reference.
  // With b.cub as reference the left shows index 1, and the right takes the other measure, index
  // 0.
  EXPECT_EQ(combo(true)->currentIndex(), 1);
  EXPECT_EQ(combo(false)->currentIndex(), 0);
  for (bool side : {true, false}) {
    const QFont font = combo(side)->itemData(1, Qt::FontRole).value<QFont>();
    EXPECT_EQ(font.family(), "DejaVu Sans");
    EXPECT_EQ(font.pointSize(), 12);
    EXPECT_EQ(font.weight(), 75);
    // An invalid value means that no font was set, so the plain entry keeps the selector's own.
    EXPECT_FALSE(combo(side)->itemData(0, Qt::FontRole).isValid());
  }
  EXPECT_EQ(widget<QLabel>("Sample shift between apriori and current", 0)->text(),
            "Sample Shift: Null");
  EXPECT_EQ(labelStarting("Reference: ")->text(), "Reference: True");
  EXPECT_EQ(labelStarting("Measure Type: ")->text(), "Measure Type: Candidate");
  EXPECT_EQ(widget<QLabel>("Goodness of Fit result from sub-pixel registration.", 0)->text(),
            "Goodness of Fit: Null");

  // Without one: the first measure left, the second right; one measure on both sides.
  ControlPoint *single = addPoint("single", {serialB()});
  // The shift is the current position less the apriori one: 50.0 - 48.75 = 1.25. The fit
  // 0.123456789 is shown rounded, as 0.123457.
  single->GetMeasure(0)->SetAprioriSample(48.75);
  single->GetMeasure(0)->SetCoordinate(50.0, 50.0);
  single->GetMeasure(0)->SetLogData(ControlMeasureLogData(ControlMeasureLogData::GoodnessOfFit, 0.123456789));
  tool->modifyPoint(single);
  EXPECT_EQ(combo(true)->currentIndex(), 0);
  EXPECT_EQ(combo(false)->currentIndex(), 0);
  EXPECT_EQ(widget<QLabel>("Sample shift between apriori and current", 1)->text(),
            "Sample Shift: 1.25");
  EXPECT_EQ(widget<QLabel>("Goodness of Fit result from sub-pixel registration.", 1)->text(),
            "Goodness of Fit: 0.123457");
  EXPECT_EQ(labelStarting("Reference: ")->text(), "Reference: False");

  // PageDown and PageUp step the right selector and stop at its ends.
  tool->modifyPoint(p);
  tool->nextRightMeasure();
  EXPECT_EQ(combo(false)->currentIndex(), 1);
  tool->nextRightMeasure();
  EXPECT_EQ(combo(false)->currentIndex(), 1);
  tool->previousRightMeasure();
  tool->previousRightMeasure();
  EXPECT_EQ(combo(false)->currentIndex(), 0);
  EXPECT_TRUE(answerer.unanswered().isEmpty());
  GuiScreenshot::save(tool->toolWindow(), "loaded");
}


// A minimised window comes back, and takes the keyboard, for the next point
// to edit: left minimised, its boxes would be unseen.
TEST_F(MatchToolWindow, AMinimisedWindowComesBackForThePointToEdit) {
  display(2);
  ControlPoint *point = addPoint("near", {serialA(), serialB()});
  // The first load brings the window up, so the state set below really minimises a visible window.
  tool->modifyPoint(point);
  ASSERT_TRUE(tool->toolWindow()->isVisible());
  tool->toolWindow()->setWindowState(Qt::WindowMinimized);
  // The same point again: even a load that changes nothing has to restore the window.
  tool->modifyPoint(point);
  EXPECT_TRUE(tool->toolWindow()->isVisible());
  EXPECT_FALSE(tool->toolWindow()->isMinimized());
  // Activation is granted by the window system some time after the request, so it is waited for
  // and not read at once.
  EXPECT_TRUE(QTest::qWaitForWindowActive(tool->toolWindow()));
  GuiScreenshot::save(tool->toolWindow(), "match-window-restored");
}
