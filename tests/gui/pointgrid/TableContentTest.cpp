#include <gtest/gtest.h>

#include <memory>

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>

#include "AbstractTreeItem.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "EditorNetworks.h"
#include "EditorWindows.h"
#include "FilterWidget.h"
#include "GuiTestApplication.h"
#include "ModalAnswerer.h"
#include "PointMeasureTreeModel.h"
#include "PointTableModel.h"
#include "RootItem.h"
#include "TableColumn.h"
#include "TableColumnList.h"
#include "TableModelFixtures.h"
#include "TableView.h"
#include "TableViewContent.h"
#include "TreeModelFixtures.h"
#include "TreeView.h"

using namespace Tavi;
using namespace Tavi::Testing;
using namespace Tavi::ZeruRir;

namespace {
  using Items = QList<AbstractTreeItem *>;

  /**
   * The point table of P01 ... P60 (measures on S1 and S2, choosers "c1",
   * "c2", ...; P02 and P04 edit-locked) in a window of 600 x 420 (at least 12 rows on screen), sorted
   * by id, so that row i shows point i.
   */
  class TableContent : public ::testing::Test {
    protected:
      void SetUp() override {
        useEnglishNumbers();
        m_network = editorNetwork(60, {"S1", "S2"}, QString(), 2);
        for (int i = 0; i < 60; i++) {
          m_network->GetPoint(i)->SetChooserName(QString("c%1").arg(i + 1));
        }
        m_network->GetPoint(1)->SetEditLock(true);
        m_network->GetPoint(3)->SetEditLock(true);
        m_tree.reset(new PointMeasureTreeModel(m_network.get(), &m_treeView));
        m_tree->setFilter(&m_filter);
        settlePool();
        m_model = new PointTableModel(m_tree.get());
        m_view.reset(new TableView(m_model, QString(), "m_pointTableView"));
        m_view->resize(600, 420);
        m_view->show();
        m_model->rebuildSort();
        settlePool();
        m_content = m_view->findChild<TableViewContent *>();
        m_driver.reset(new TableDriver(m_content, m_model->getColumns()));
        ASSERT_GE(m_content->viewport()->height() / m_driver->rowHeight(), 12);
      }

      void TearDown() override {
        m_view.reset();
        m_tree.reset();
      }

      //! A copy, then the filter pass that every edit starts.
      void copy(bool all = false) {
        if (all) {
          m_content->copyAll();
        }
        else {
          m_content->copySelection();
        }
        settlePool();
      }

      QString chooser(int i) { return m_network->GetPoint(i)->GetChooserName(); }
      AbstractTreeItem *point(int i) { return m_tree->getRootItem()->childAt(i); }

      std::unique_ptr<ControlNet> m_network;
      TreeView m_treeView;
      FilterWidget m_filter{"Points and Measures"};
      std::unique_ptr<PointMeasureTreeModel> m_tree;
      PointTableModel *m_model = nullptr;
      std::unique_ptr<TableView> m_view;
      TableViewContent *m_content = nullptr;
      std::unique_ptr<TableDriver> m_driver;
  };
}

// Typing opens the editor with the text; Return stores and moves down, Tab
// stores and moves right, Escape keeps the value.
TEST_F(TableContent, EditingByTypingAndByDoubleClick) {
  QSignalSpy changed(m_content, &TableViewContent::modelDataChanged);
  m_driver->click(0, "Chooser Name");
  m_driver->type("x");
  QLineEdit *editor = m_driver->editor<QLineEdit>();
  ASSERT_NE(nullptr, editor);
  EXPECT_EQ("x", editor->text());
  m_driver->type("yz");
  m_driver->key(Qt::Key_Return);
  EXPECT_EQ("xyz", chooser(0));
  EXPECT_EQ(1, changed.count());

  // The active cell moved down to P2, which is locked: typing opens nothing.
  m_driver->type("q");
  EXPECT_EQ(nullptr, m_driver->editor<QLineEdit>());
  m_driver->key(Qt::Key_Down);
  m_driver->type("w");
  m_driver->key(Qt::Key_Escape);
  EXPECT_EQ("c3", chooser(2));
  EXPECT_EQ(nullptr, m_driver->editor<QLineEdit>());

  // Tab stores and moves right, onto the read-only "Date Time".
  m_driver->type("v");
  m_driver->key(Qt::Key_Tab);
  EXPECT_EQ("v", chooser(2));
  m_driver->type("R");
  EXPECT_EQ(nullptr, m_driver->editor<QLineEdit>());
  m_driver->key(Qt::Key_Left);
  m_driver->type("R");
  ASSERT_NE(nullptr, m_driver->editor<QLineEdit>());
  m_driver->key(Qt::Key_Escape);

  m_driver->doubleClick(4, "Point Type");
  QComboBox *combo = m_driver->editor<QComboBox>();
  ASSERT_NE(nullptr, combo);
  EXPECT_EQ("Free", combo->currentText());
  combo->setCurrentIndex(0);
  m_driver->key(Qt::Key_Enter);
  EXPECT_EQ(ControlPoint::Fixed, m_network->GetPoint(4)->GetType());
}

// An editor the delegate cannot fill raises its error and is not kept: the
// point without measures has no reference to select.
TEST_F(TableContent, AnEditorThatCannotBeFilledIsNotKept) {
  while (m_network->GetPoint(0)->GetNumMeasures() > 0) m_network->GetPoint(0)->Delete(0);
  {
    EventErrorCatcher catcher;
    m_driver->doubleClick(0, "Reference");
    ASSERT_EQ(1, catcher.errors().size());
    EXPECT_TRUE(catcher.errors().first().contains("There is no reference measure for point [P01]"));
  }
  m_content->viewport()->repaint();
  for (QWidget *widget : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(qobject_cast<QComboBox *>(widget) && widget->isVisible());
  }
  EventErrorCatcher catcher;
  m_driver->key(Qt::Key_Return);
  EXPECT_TRUE(catcher.errors().isEmpty());
}

// An open editor stays on its column while a column to its left is hidden,
// and goes with its own column.
TEST_F(TableContent, AnEditStaysOnItsColumnWhileColumnsAreHidden) {
  m_driver->click(0, "Chooser Name");
  m_driver->type("x");
  m_view->setColumnVisible("Point Type", false);
  m_driver->key(Qt::Key_Return);
  settlePool();
  EXPECT_EQ("x", chooser(0));
  EXPECT_NE("x", m_network->GetPoint(0)->GetDateTime());

  m_driver->click(4, "Chooser Name");
  m_driver->type("y");
  m_view->setColumnVisible("Chooser Name", false);
  EXPECT_EQ(nullptr, m_driver->editor<QLineEdit>());
  m_driver->key(Qt::Key_Return);
  settlePool();
  m_view->setColumnVisible("Chooser Name", true);
  m_view->setColumnVisible("Point Type", true);
  EXPECT_EQ("c5", chooser(4));

  // The last editable column's place lies past the shown ones once two
  // columns to its left are hidden: its edit is still stored on it.
  m_driver->click(0, "Point ID");
  for (int i = 0; i < 22; i++) m_driver->key(Qt::Key_Right);
  m_driver->type("z");
  ASSERT_NE(nullptr, m_driver->editor<QLineEdit>());
  m_view->setColumnVisible("Point Type", false);
  m_view->setColumnVisible("Date Time", false);
  m_driver->key(Qt::Key_Return);
  EXPECT_EQ("z", m_network->GetPoint(0)->GetAprioriRadiusSourceFile());
}

// Left never reaches the row-number column and Right stops at the last one.
TEST_F(TableContent, ArrowKeysStayInsideTheDataColumns) {
  m_driver->click(0, "Point ID");
  m_driver->key(Qt::Key_Left);
  m_driver->key(Qt::Key_Left);
  m_driver->key(Qt::Key_Right);
  m_driver->key(Qt::Key_Right);
  m_driver->type("t");
  m_driver->key(Qt::Key_Return);
  EXPECT_EQ("t", chooser(0));
  for (int i = 0; i < 30; i++) m_driver->key(Qt::Key_Right);
  m_driver->key(Qt::Key_Up);
  m_driver->type("Y");
  // "Trueup Rejected" is read-only: no editor.
  EXPECT_EQ(nullptr, m_driver->editor<QLineEdit>());
  EXPECT_EQ(nullptr, m_driver->editor<QComboBox>());
}

// modifier x cell -> the cell selection, seen through what a copy changes.
TEST_F(TableContent, CellSelectionsAndCopies) {
  m_driver->click(0, "Chooser Name");
  m_driver->click(2, "Chooser Name", Qt::ControlModifier);
  m_driver->click(5, "Chooser Name", Qt::ControlModifier);
  m_driver->click(5, "Chooser Name", Qt::ControlModifier);
  // The active cell is the last one clicked; it is copied to the others.
  copy();
  EXPECT_EQ("c6", chooser(0));
  EXPECT_EQ("c6", chooser(2));
  EXPECT_EQ("c4", chooser(3));

  m_driver->click(4, "Chooser Name");
  m_driver->click(6, "Chooser Name", Qt::ShiftModifier);
  copy();
  EXPECT_EQ("c5", chooser(5));
  EXPECT_EQ("c5", chooser(6));
  EXPECT_EQ("c8", chooser(7));

  // Shift+Down grows the selection, Shift+Up shrinks it back.
  m_driver->click(10, "Chooser Name");
  m_driver->key(Qt::Key_Down, Qt::ShiftModifier);
  m_driver->key(Qt::Key_Down, Qt::ShiftModifier);
  m_driver->key(Qt::Key_Up, Qt::ShiftModifier);
  copy();
  EXPECT_EQ("c11", chooser(11));
  EXPECT_EQ("c13", chooser(12));

  // A read-only cell becomes active but selects no cell.
  m_driver->click(0, "Date Time");
  m_driver->click(1, "Date Time", Qt::ControlModifier);
  // A point without a stored time shows the clock's, so one is stored first.
  m_network->GetPoint(2)->SetDateTime("2020-01-01T00:00:00");
  copy();
  EXPECT_EQ("2020-01-01T00:00:00", m_network->GetPoint(2)->GetDateTime());

  // Shift+Down from a read-only cell grows the selection, but the copy
  // leaves the read-only cells of the range as they are.
  m_network->GetPoint(4)->SetDateTime("2021-02-03T04:05:06");
  m_network->GetPoint(5)->SetDateTime("2022-01-01T00:00:00");
  m_driver->click(4, "Date Time");
  m_driver->key(Qt::Key_Down, Qt::ShiftModifier);
  copy();
  EXPECT_EQ("2022-01-01T00:00:00", m_network->GetPoint(5)->GetDateTime());
}

// Copying to locked rows asks; No to All leaves them and every later row.
TEST_F(TableContent, CopyToAllCellsAsksForTheLockedRows) {
  m_driver->click(0, "Edit Lock");
  {
    ModalAnswerer answerer("changeCells");
    answerer.answer("No to All");
    copy(true);
    ASSERT_EQ(1u, answerer.seen().size());
    EXPECT_EQ("Change cells?", answerer.seen()[0].title);
    EXPECT_EQ("Are you sure you want to unlock control point [P02] for editing?",
              answerer.seen()[0].text);
  }
  EXPECT_TRUE(m_network->GetPoint(1)->IsEditLocked());
  EXPECT_TRUE(m_network->GetPoint(3)->IsEditLocked());
  {
    ModalAnswerer answerer;
    answerer.answer("No").answer("Yes");
    copy(true);
    EXPECT_EQ(2u, answerer.seen().size());
  }
  EXPECT_TRUE(m_network->GetPoint(1)->IsEditLocked());
  EXPECT_FALSE(m_network->GetPoint(3)->IsEditLocked());
  {
    ModalAnswerer answerer;
    answerer.answer("Yes to All");
    copy(true);
    EXPECT_EQ(1u, answerer.seen().size());
  }
  EXPECT_FALSE(m_network->GetPoint(1)->IsEditLocked());
}

TEST_F(TableContent, RowsSelectedThroughTheRowNumbersAndDeleted) {
  QSignalSpy announced(m_content, qOverload<QList<AbstractTreeItem *>>(
                                      &TableViewContent::tableSelectionChanged));
  QSignalSpy deletions(m_content, &TableViewContent::rebuildModels);
  {
    ModalAnswerer answerer;
    m_driver->key(Qt::Key_Delete);
    EXPECT_TRUE(answerer.seen().empty());
  }

  m_driver->click(1, "");
  ASSERT_EQ(1, announced.count());
  EXPECT_EQ(Items({point(1)}) + point(1)->getChildren(), announced.takeFirst()[0].value<Items>());
  m_driver->click(3, "", Qt::ShiftModifier);
  EXPECT_EQ((Items({point(1)}) + point(1)->getChildren() + Items({point(2)}) +
             point(2)->getChildren() + Items({point(3)}) + point(3)->getChildren()),
            announced.takeFirst()[0].value<Items>());
  EXPECT_EQ(Items({point(1), point(2), point(3)}), m_model->getSelectedItems());

  {
    ModalAnswerer answerer("deleteRows");
    answerer.answer("No");
    m_driver->key(Qt::Key_Delete);
    ASSERT_EQ(1u, answerer.seen().size());
    EXPECT_EQ("Delete row(s)?", answerer.seen()[0].title);
    EXPECT_EQ("Delete selected row(s)?", answerer.seen()[0].text);
  }
  EXPECT_EQ(0, deletions.count());
  {
    ModalAnswerer answerer;
    answerer.answer("Yes");
    m_driver->key(Qt::Key_Delete);
  }
  ASSERT_EQ(1, deletions.count());
  EXPECT_EQ(Items({point(1), point(2), point(3)}), deletions.first()[0].value<Items>());

  // A right-click below the last row opens nothing (an open menu would wait here).
  m_content->showContextMenu(QPoint(20, 5000));
}

// The screen rows follow the scroll bar; a tree selection brings its last
// item into view: above the screen it becomes the top row, below it the
// bottom one, and a measure brings its point.
TEST_F(TableContent, ScrollingFollowsTheTreeSelection) {
  QScrollBar *bar = m_content->verticalScrollBar();
  EXPECT_EQ(59, bar->maximum());
  bar->setValue(41);
  m_driver->click(0, "");
  EXPECT_TRUE(point(41)->isSelected());

  emit m_tree->treeSelectionChanged({point(5)});
  EXPECT_EQ(5, bar->value());
  emit m_tree->treeSelectionChanged({point(9)});
  EXPECT_EQ(5, bar->value());
  const int whole = m_content->viewport()->height() / m_driver->rowHeight();
  emit m_tree->treeSelectionChanged({point(50)});
  EXPECT_EQ(50 - whole + 1, bar->value());
  emit m_tree->treeSelectionChanged({point(2)->childAt(0)});
  EXPECT_EQ(2, bar->value());
}

// Return on the last screen row scrolls one row, also after an edit (whose
// filter pass starts after the move); while a pass runs the rows'
// positions are unknown: the arrows move on screen but scroll nothing.
TEST_F(TableContent, ReturnOnTheLastScreenRowScrollsOneRow) {
  QScrollBar *bar = m_content->verticalScrollBar();
  bar->setValue(10);
  const int fetched = (m_content->viewport()->height() + m_driver->rowHeight() - 1) /
                      m_driver->rowHeight();
  m_driver->click(fetched - 2, "Chooser Name");
  m_driver->key(Qt::Key_Down);
  m_driver->type("e");
  m_driver->key(Qt::Key_Return);
  EXPECT_EQ(11, bar->value());
  EXPECT_EQ("e", chooser(10 + fetched - 1));
  settlePool();
  m_driver->type("f");
  m_driver->key(Qt::Key_Return);
  EXPECT_EQ("f", chooser(10 + fetched));
  EXPECT_EQ(12, bar->value());
  settlePool();

  {
    // The active cell is on the last screen row: Down would scroll and does
    // nothing; Up moves on screen.
    PoolBlocker blocker;
    m_tree->applyFilter();
    ASSERT_TRUE(m_model->isFiltering());
    m_driver->key(Qt::Key_Down);
    m_driver->key(Qt::Key_Down);
    EXPECT_EQ(12, bar->value());
    m_driver->key(Qt::Key_Up);
  }
  settlePool();
  m_driver->type("g");
  m_driver->key(Qt::Key_Return);
  EXPECT_EQ("g", chooser(10 + fetched));
}

// An edit the item refuses: a click elsewhere shows "Failed to Set Data" and
// goes on; Return leaves the error to the application and the editor open.
TEST_F(TableContent, RefusedEdits) {
  m_driver->click(0, "A Priori SP Lat");
  m_driver->type("null");
  {
    ModalAnswerer answerer("failedToSetData");
    answerer.answer("OK");
    m_driver->click(3, "Chooser Name");
    ASSERT_EQ(1u, answerer.seen().size());
    EXPECT_EQ("Failed to Set Data", answerer.seen()[0].title);
    EXPECT_TRUE(answerer.seen()[0].text.contains(
        "Latitude, longitude, or radius is an invalid value"));
  }
  EXPECT_EQ(nullptr, m_driver->editor<QLineEdit>());

  m_driver->click(0, "A Priori SP Lat");
  m_driver->type("null");
  {
    EventErrorCatcher catcher;
    m_driver->key(Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(1, catcher.errors().size());
    EXPECT_TRUE(catcher.errors().first().contains("invalid value"));
  }
  EXPECT_NE(nullptr, m_driver->editor<QLineEdit>());
  m_driver->key(Qt::Key_Escape);
}

// A rebuild frees every item the content remembered: copying and typing
// after it reach no freed item.
TEST_F(TableContent, RememberedCellsDoNotOutliveARebuild) {
  m_driver->click(0, "Chooser Name");
  m_driver->click(2, "Chooser Name", Qt::ShiftModifier);
  m_tree->rebuildItems();
  settlePool();
  m_content->copySelection();
  m_content->copyAll();
  m_driver->type("k");
  m_driver->key(Qt::Key_Return);
  m_driver->key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ("c1", chooser(0));
  EXPECT_EQ("c3", chooser(2));
}
