/*
 * Drives the navigator window through its own widgets and checks the lists, the filter runs, the
 * buttons, the stored geometry and the signals it exchanges with the point editor. Tests act
 * through chooseMode, showTab, pressFilter and showAll, then read the outcome from rowTexts,
 * countText and rows. The list returned by filteredPoints is shared state: several tests write it
 * directly, then switch mode or refresh to see whether the navigator keeps it or builds it anew.
 * Most expected figures rest on the network the base fixture loads, with 13 points on three cubes.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "FileName.h"
#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "ModalAnswerer.h"
#include "PteditNavTesting.h"
#include "PteditSetAprioriDialog.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class PteditNavToolTest : public PteditNavWindow {
    protected:
      // The path includes the application name, so it must be asked for once the application
      // exists. Tests that need a known start remove this file first, because a size or place left
      // by an earlier navigator would be used again.
      static QString settingsFile() {
        return FileName("$HOME/.Tavi/" + QCoreApplication::applicationName() + "/NavTool.config")
            .expanded();
      }

      //! The cell of the grid that holds the widget, as (column, row).
      QPoint cell(QWidget *w) const {
        // The window's layout must be a QGridLayout. For a widget that is not placed directly in
        // the grid, indexOf gives -1 and getItemPosition leaves its arguments alone, so the result
        // is (-1, -1) and matches no expected cell.
        QGridLayout *grid = qobject_cast<QGridLayout *>(navWindow()->layout());
        int row = -1, column = -1, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(w), &row, &column, &rows, &columns);
        // QPoint takes x first, so column goes before row: a widget in row 0, column 1 gives
        // QPoint(1, 0).
        return QPoint(column, row);
      }
  };
}


TEST_F(PteditNavToolTest, TheWindowHoldsTheModeTheListTheFiltersAndTheButtons) {
  ASSERT_NE(navWindow(), nullptr);
  EXPECT_TRUE(navWindow()->isVisible());
  QComboBox *mode = navWidget<QComboBox>();
  EXPECT_EQ(cell(mode), QPoint(0, 0));
  EXPECT_EQ(mode->itemText(0), "Points");
  EXPECT_EQ(mode->itemText(1), "Cubes");
  EXPECT_EQ(cell(navWidget<QLabel>("Filters")), QPoint(1, 0));
  EXPECT_EQ(cell(rows()), QPoint(0, 1));
  EXPECT_EQ(rows()->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(cell(navWidget<QStackedWidget>()), QPoint(1, 1));

  struct Button {
    const char *text;
    const char *tip;
  };
  const Button buttons[] = {
      {"&View Cube(s)", "Open Selected Images"},
      {"&Modify Point", "Modify Selected Point"},
      {"&Ignore Points", "Set selected points to Ignore"},
      {"&Delete Points", "Set selected points to Delete"},
      {"&Set Apriori/Sigmas", "Set selected points apriori/sigmas"},
      {"&Filter", "Filter Current List"},
      {"&Show All", "Reset the Current List to show all the values in the list"},
  };
  // Starting at -1 lets the first button stand at the window's left edge, x 0, and still pass the
  // strict comparison.
  int x = -1;
  for (const Button &b : buttons) {
    SCOPED_TRACE(b.text);
    QPushButton *button = navWidget<QPushButton>(b.text);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), b.tip);
    EXPECT_TRUE(button->whatsThis().startsWith("<b>Function: </b> "));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter may press such a
    // button. Only Filter may keep this, so Enter in a filter's field cannot delete or ignore
    // points.
    EXPECT_EQ(button->autoDefault(), QString(b.text) == "&Filter");
    // Positions are mapped to the window because a button's own pos() is relative to its parent.
    // As x must grow each time, the order of the table is also the order from left to right.
    EXPECT_GT(button->mapTo(navWindow(), QPoint()).x(), x);
    x = button->mapTo(navWindow(), QPoint()).x();
  }
  // The runs of spaces belong to the expected text and are compared character by character, so
  // they must stay as they are.
  EXPECT_EQ(navWidget<QPushButton>("&Modify Point")->whatsThis(),
            "<b>Function: </b> Opens the tie tool to modify the                          "
            "selected point from the list.  This option is only                          "
            "available when the nav tool is in point mode");

  // Both lists run on from the points page into the cubes page, so an index counts across the two:
  // with ten tabs on page 0, tips[9] is its last tab and tips[12] the third tab of page 1.
  QStringList titles, tips;
  for (int page : {0, 1}) {
    for (int i = 0; i < tabs(page)->count(); i++) {
      titles << tabs(page)->tabText(i);
      tips << tabs(page)->tabToolTip(i);
    }
  }
  EXPECT_EQ(titles, QStringList({"&Trueup Errors", "&Registration Errors", "&Point ID",
                                 "&Number of Measures", "Point Properties", "&Range",
                                 "Dist&ance", "Measure Properties", "&Goodness of Fit",
                                 "&Cube Name(s)", "&Cube Name", "&Number of Points",
                                 "Dist&ance"}));
  EXPECT_EQ(tips[9], "Filter Points by Cube FileName(s)");
  EXPECT_EQ(tips[12], "Filter Images by Distance between Points");
  EXPECT_EQ(tabs(0)->tabWhatsThis(2), "");
  EXPECT_EQ(tabs(0)->tabWhatsThis(8),
            "<b>Function: </b> Filter points list by                                      the "
            "goodness of fit.");
  EXPECT_EQ(tabs(1)->tabWhatsThis(0), "");
}


TEST_F(PteditNavToolTest, TheListsShowPointsOrCubesWithTheirCounts) {
  // Only the first three ids are compared. The count text covers the rest: listed rows before the
  // slash, points in the whole network after it.
  EXPECT_EQ(rowTexts().mid(0, 3), QStringList({"AP10", "P1", "P2"}));
  EXPECT_EQ(countText(), "Filter Count: 13 / 13");
  EXPECT_EQ(rows()->item(1)->toolTip(), "3 image(s) in point");

  chooseMode(1);
  EXPECT_EQ(rowTexts(), QStringList({"a.cub", "b.cub", "c.cub"}));
  EXPECT_EQ(rows()->item(0)->toolTip(), "");
  EXPECT_EQ(countText(), "Filter Count: 3 / 3");
  // The four buttons that change points are disabled while cubes are listed; View Cube(s) stays
  // enabled in this mode.
  for (const char *text : {"&Modify Point", "&Ignore Points", "&Delete Points",
                           "&Set Apriori/Sigmas"}) {
    EXPECT_FALSE(navWidget<QPushButton>(text)->isEnabled()) << text;
  }
  EXPECT_TRUE(navWidget<QPushButton>("&View Cube(s)")->isEnabled());
  EXPECT_EQ(navWidget<QStackedWidget>()->currentIndex(), 1);
  navWindow()->resize(900, 420);
  GuiScreenshot::save(navWindow(), "navigator-cubes");

  // Back to points: the narrowed list as the filters left it.
  navTool->filteredPoints() = {2, 5};
  chooseMode(0);
  // The filtered list holds indices into the network, not ids: index 2 is P2, the third row of the
  // full list above. Changing the mode must not reset that list, hence 2 / 13 and not 13 / 13.
  EXPECT_EQ(rowTexts(), QStringList({"P2", "LOCK"}));
  EXPECT_EQ(countText(), "Filter Count: 2 / 13");
  EXPECT_TRUE(navWidget<QPushButton>("&Modify Point")->isEnabled());
  GuiScreenshot::save(navWindow(), "navigator-points");

  // A new network: no points to list.
  openFiles(cubeList, "");
  showAll();
  EXPECT_TRUE(rowTexts().isEmpty());
  EXPECT_EQ(countText(), "Filter Count: 0 / 0");
}


TEST_F(PteditNavToolTest, RunsNarrowTogetherShowAllRestoresAndRefreshRunsTheShownTab) {
  QLineEdit *id = tabs(0)->widget(2)->findChild<QLineEdit *>();
  id->setText("*P*");
  tabs(0)->setCurrentIndex(2);
  pressFilter();
  // The first run narrows the 13 points to three, and those three are what the next run starts
  // from.
  EXPECT_EQ(rowTexts(), QStringList({"AP10", "P1", "P2"}));
  id->setText("*1*");
  pressFilter();
  // P2 has no 1 in its id, so it drops out of the three left by the first run.
  EXPECT_EQ(rowTexts(), QStringList({"AP10", "P1"}));
  EXPECT_EQ(countText(), "Filter Count: 2 / 13");

  // A refresh after a run: the tab shown now runs again on what is left.
  id->setText("AP");
  navTool->refreshList();
  // The pattern has no wildcards, yet AP10 stays, so part of an id is enough to match. P1 does not
  // contain AP and goes.
  EXPECT_EQ(rowTexts(), QStringList({"AP10"}));

  // Show All also forgets that a filter has run. The id field still says AP, so a refresh that ran
  // the tab again would leave one row where 13 are expected below.
  showAll();
  EXPECT_EQ(rows()->count(), 13);
  // Without a run, a refresh lists everything again.
  navTool->filteredPoints() = {0};
  navTool->refreshList();
  EXPECT_EQ(rows()->count(), 13);
}


// The distance filter fails on a point without measures, which has no
// ground position and no reference measure to find one from, whether the
// Filter button runs it or a save's refresh runs the tab shown after an
// earlier run. Either way the list is left whole and unfiltered, and the
// saved point still marks the network changed, so that File > Exit asks.
TEST_F(PteditNavToolTest, AFailedFilterLeavesTheListWholeAndTheSaveIsStillAnnounced) {
  struct Case {
    const char *name;
    // False runs the failing filter by its button; true first makes a harmless run, so that the
    // save's refresh is what runs the failing filter.
    bool filterFirst;
  };
  for (const Case &c : {Case{"the Filter button fails", false},
                        Case{"a refresh runs the distance tab shown after a run", true}}) {
    SCOPED_TRACE(c.name);
    // A new catcher for each case starts its error list empty, which the count of exactly one
    // error depends on.
    EventErrorCatcher catcher;
    tool->controlNet()->AddPoint(new ControlPoint("EMPTY"));
    chooseMode(0);
    // Relisting brings in EMPTY as the fourteenth row and drops any earlier run, so both cases
    // start unfiltered.
    showAll();
    if (c.filterFirst) {
      // The pattern matches every id, so all 14 rows remain, but the navigator now counts as
      // filtered and a refresh will run the tab shown.
      showTab<QWidget>(0, 2)->findChild<QLineEdit *>()->setText("*");
      pressFilter();
      ASSERT_EQ(rows()->count(), 14);
    }
    showTab<QWidget>(0, 6)->findChild<QLineEdit *>()->setText("1");
    if (!c.filterFirst) {
      // The click is queued so that the filter fails inside the event loop and not within a call
      // made by this test. The wait then lasts until the catcher holds the error.
      QMetaObject::invokeMethod(navWidget<QPushButton>("&Filter"), "click", Qt::QueuedConnection);
      ASSERT_TRUE(settle([&] { return !catcher.errors().isEmpty(); }));
    }

    tool->modifyPoint(tool->controlNet()->GetPoint("P1"));
    // Toggling the lock gives the save a change to store. P1 must read as locked in the network
    // afterwards, which shows that the save went through in spite of the failed filter.
    QTest::mouseClick(checkBox("Edit Lock Point"), Qt::LeftButton);
    QTest::mouseClick(widget<QPushButton>("Save Point"), Qt::LeftButton);
    // An error the save's refresh reports comes after it.
    QCoreApplication::processEvents();
    // One error in either case. In the first it comes from the button and the save's refresh must
    // add none; in the second it comes from that refresh alone.
    ASSERT_EQ(catcher.errors().size(), 1);
    EXPECT_TRUE(catcher.errors()[0].contains("Control point [EMPTY] has no reference measure!"))
        << catcher.errors()[0].toStdString();
    EXPECT_TRUE(tool->controlNet()->GetPoint("P1")->IsEditLocked());
    EXPECT_EQ(countText(), "Filter Count: 14 / 14");
    GuiScreenshot::save(navWindow(), c.filterFirst ? "after-refresh" : "after-filter");
    // Unfiltered: a refresh lists every point again, rather than running the
    // distance filter, which would fail again.
    navTool->filteredPoints() = {2};
    navTool->refreshList();
    EXPECT_EQ(rows()->count(), 14);

    // The answer is prepared before Exit is triggered, because a modal box holds that call until
    // it is closed. Cancel keeps the program running for the next case.
    ModalAnswerer answerer("ptedit-exit-after-filter");
    answerer.answer("Cancel");
    fileTool->exitAct()->trigger();
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, "PteditTool");
    EXPECT_EQ(answerer.seen()[0].text,
              "The control network files has been modified.\nDo you want to save your changes?");
    // The next case starts from the file again.
    ModalAnswerer discard;
    // The network still counts as changed when the files are opened again. No drops the changes,
    // and EMPTY with them.
    discard.answer("No");
    openFiles(cubeList, netFile);
  }
}


// The tool window, the navigator and the a priori dialog each come back
// from the minimised state, and take the keyboard, when they are asked for
// again: left minimised, the message boxes they open would be unseen.
TEST_F(PteditNavToolTest, AMinimisedWindowComesBackWhenItIsAskedForAgain) {
  struct Case {
    const char *name;
    // A function and not a pointer, because the a priori dialog need not exist until it has been
    // asked for.
    std::function<QWidget *()> window;
    std::function<void()> ask;
  };
  auto apriori = [] {
    for (QWidget *w : QApplication::topLevelWidgets()) {
      if (qobject_cast<PteditSetAprioriDialog *>(w)) return w;
    }
    return static_cast<QWidget *>(nullptr);
  };
  auto pressApriori = [this] {
    // The button works on the selected points, so a row has to be selected before each press.
    select({"P2"});
    navWidget<QPushButton>("&Set Apriori/Sigmas")->click();
  };
  const Case cases[] = {
      {"the tool window, for a point to edit", [this] { return toolWindow(); },
       [this] { tool->modifyPoint(tool->controlNet()->GetPoint("P2")); }},
      {"the navigator, from the point editor", [this] { return navWindow(); },
       [this] { emit tool->showNavTool(); }},
      {"the a priori dialog", apriori, pressApriori},
  };
  window->show();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.ask();
    QWidget *shown = c.window();
    ASSERT_NE(shown, nullptr);
    shown->setWindowState(Qt::WindowMinimized);
    // The main window is made active first; otherwise the last check could pass without the second
    // request having moved the focus.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The checks below use the widget found after the first request, so a second window opened in
    // place of the minimised one would not pass.
    c.ask();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(shown->isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(shown));
  }
  GuiScreenshot::save(toolWindow(), "tool-window-restored");
}


TEST_F(PteditNavToolTest, TheEditPointsRowIsSelectedWhileItIsListed) {
  tool->modifyPoint(tool->controlNet()->GetPoint("P2"));
  ASSERT_NE(rows()->currentItem(), nullptr);
  EXPECT_EQ(rows()->currentItem()->text(), "P2");
  EXPECT_EQ(rows()->selectedItems().size(), 1);
  // An id that is not listed clears the selection, so no row of another point stays marked as the
  // edit point.
  navTool->updateEditPoint("NOSUCH");
  EXPECT_TRUE(rows()->selectedItems().isEmpty());
  tool->modifyPoint(tool->controlNet()->GetPoint("P1"));
  // An empty id leaves the present selection alone, but it is stored and takes effect when the
  // rows are next made.
  navTool->updateEditPoint("");
  EXPECT_EQ(rows()->selectedItems().size(), 1);
  // The stored id is empty now: a new list selects nothing.
  showAll();
  EXPECT_TRUE(rows()->selectedItems().isEmpty());
}


TEST_F(PteditNavToolTest, ADoubleClickModifiesAPointOrLoadsACubeOnceHoweverOftenRowsAreMade) {
  QStringList modified;
  QObject::connect(navTool, &PteditNavTool::modifyPoint,
                   [&](ControlPoint *point) { modified << point->GetId(); });
  QSignalSpy loaded(navTool, &PteditNavTool::loadImage);
  // A viewport fills its buffers only while it can be shown.
  window->show();
  // Every pass makes the rows several times. If each rebuild connected the double click again, the
  // connections would add up and one double click would be reported more than once.
  for (int i = 0; i < 3; i++) {
    showAll();
    chooseMode(1);
    chooseMode(0);
  }
  rows()->setCurrentRow(1);
  emit rows()->itemDoubleClicked(rows()->item(1));
  EXPECT_EQ(modified, QStringList({"P1"}));
  EXPECT_EQ(loaded.count(), 0);

  chooseMode(1);
  // Choosing the mode already shown is repeated on purpose, as it too must not lead to a second
  // loadImage.
  chooseMode(1);
  rows()->setCurrentRow(2);
  emit rows()->itemDoubleClicked(rows()->item(2));
  EXPECT_EQ(modified.size(), 1);
  ASSERT_EQ(loaded.count(), 1);
  // The signal carries the cube's serial number, not the name shown in the row: row 2 reads c.cub
  // and sends serial[2].
  EXPECT_EQ(loaded[0][0].toString(), serial[2]);
}


TEST_F(PteditNavToolTest, TheWindowOpensCentredAtItsSmallestSizeOrWhereItWasLeft) {
  QFile::remove(settingsFile());
  QWidget parent;
  parent.setGeometry(100, 80, 800, 600);
  QSize smallest;
  {
    PteditNavTool navigator(tool, &parent);
    QDialog *dialog = parent.findChild<QDialog *>();
    smallest = dialog->minimumSizeHint();
    EXPECT_EQ(dialog->size(), smallest);
    // The parent's centre is (500, 380) on the screen, from (100, 80) plus half of 800 by 600. A
    // dialog of 300 by 200 would thus open at (350, 280).
    EXPECT_EQ(dialog->pos(), parent.mapToGlobal(QPoint(400, 300)) -
                                 QPoint(dialog->width() / 2, dialog->height() / 2));
    dialog->resize(smallest + QSize(100, 50));
    dialog->move(60, 70);
  }
  // Read only after the scope above has ended the navigator. The dialog is a child of parent and
  // outlives it.
  const QSettings written(settingsFile(), QSettings::NativeFormat);
  EXPECT_EQ(written.value("size").toSize(), smallest + QSize(100, 50));
  {
    // The first dialog is still a child of parent, and findChild could return it in place of the
    // new one.
    delete parent.findChild<QDialog *>();
    PteditNavTool again(tool, &parent);
    QDialog *dialog = parent.findChild<QDialog *>();
    EXPECT_EQ(dialog->size(), smallest + QSize(100, 50));
    // Compared with the stored place and not with (60, 70), so the check holds whatever the window
    // system made of the move.
    EXPECT_EQ(dialog->pos(), written.value("pos").toPoint());
  }
}


TEST_F(PteditNavToolTest, AWindowLeftPartlyOffTheScreenOpensWhereItWasLeftEveryTime) {
  QWidget parent;
  parent.setGeometry(100, 80, 800, 600);
  for (const QPoint &left : {QPoint(-500, 70), QPoint(60, -40), QPoint(-24928, -3)}) {
    QFile::remove(settingsFile());
    {
      // The scope ends the QSettings object, which writes the place to the file before a navigator
      // reads it.
      QSettings stored(settingsFile(), QSettings::NativeFormat);
      stored.setValue("pos", left);
    }
    // Each navigator leaves its place for the next, so a small shift at one opening, such as a
    // frame's width, would carry over and grow. Three openings and the stored value afterwards
    // must all give the same point.
    for (int opening = 0; opening < 3; opening++) {
      delete parent.findChild<QDialog *>();
      PteditNavTool navigator(tool, &parent);
      // The window system answers a move with the place it gave, as an event.
      QCoreApplication::processEvents();
      EXPECT_EQ(parent.findChild<QDialog *>()->pos(), left) << "opening " << opening;
    }
    EXPECT_EQ(QSettings(settingsFile(), QSettings::NativeFormat).value("pos").toPoint(), left);
  }
  // Centred over a parent narrower than itself, it opens at that place again too.
  QFile::remove(settingsFile());
  {
    QSettings stored(settingsFile(), QSettings::NativeFormat);
    // Only a size is stored, so the dialog is centred. At 5000 wide its left edge lies at 500 -
    // 2500 = -2000, off the screen to the left.
    stored.setValue("size", QSize(5000, 400));
  }
  QPoint centred;
  for (int opening = 0; opening < 2; opening++) {
    delete parent.findChild<QDialog *>();
    PteditNavTool navigator(tool, &parent);
    QCoreApplication::processEvents();
    const QDialog *dialog = parent.findChild<QDialog *>();
    const QPoint place = dialog->pos();
    // The first opening computes the centred place; the second has a stored place to use and must
    // arrive at the same point.
    if (opening == 0) {
      centred = place;
      EXPECT_EQ(dialog->width(), 5000);
      EXPECT_EQ(centred, parent.mapToGlobal(QPoint(400, 300)) -
                             QPoint(dialog->width() / 2, dialog->height() / 2));
    }
    EXPECT_EQ(place, centred) << "opening " << opening;
  }
}


TEST_F(PteditNavToolTest, ThePointEditorsSignalsReachTheNavigator) {
  // Hidden first, so that its being visible afterwards can only come from the signal.
  navWindow()->hide();
  emit tool->showNavTool();
  EXPECT_TRUE(navWindow()->isVisible());
  // A point saved by the editor is listed again.
  tool->modifyPoint(tool->controlNet()->GetPoint("P1"));
  tool->controlNet()->DeletePoint("P1");
  tool->refresh();
  emit tool->refreshNavList();
  // One of the 13 points is gone from the network, so 12 rows show that the signal made the
  // navigator list it afresh.
  EXPECT_EQ(rows()->count(), 12);
}
