/*
 * Drives a Directory with real dock widgets and checks the rows of its history and warning trees.
 * In the history tests a work order is handed to the project, held running until release() is
 * called and awaited with settle(); the row's text, font, colour and embedded bar are compared at
 * each stage. Undo, redo, deletion and opening a saved project then change the same tree. The
 * warning test moves its widget between two docks before sending text through the project.
 */
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QFile>
#include <QTest>

#include "Directory.h"
#include "GuiScreenshot.h"
#include "HistoryTreeWidget.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "QtPrinting.h"
#include "RenameProjectWorkOrder.h"
#include "TabBar.h"
#include "WarningTreeWidget.h"
#include "WorkOrderTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // SetUp has to hand the dock to the directory first, because tree(), and row() through it, cast
  // whatever widget the dock holds without checking it.
  class HistoryTreeWidgetTest : public ::testing::Test {
    protected:
      void SetUp() override {
        m_dock.resize(700, 240);
        m_directory.setHistoryContainer(&m_dock);
        m_dock.show();
      }

      HistoryTreeWidget *tree() { return static_cast<HistoryTreeWidget *>(m_dock.widget()); }
      Project *project() { return m_directory.project(); }
      QTreeWidgetItem *row(int i) { return tree()->topLevelItem(i); }

      SlowWorkOrder *add(const QString &text) {
        SlowWorkOrder *order = new SlowWorkOrder(project(), text);
        // The project takes the order from here on; the returned pointer is for steering it, and
        // the fixture deletes nothing.
        project()->addToProject(order);
        return order;
      }
      static bool settle(WorkOrder *order) {
        // Waiting this way keeps the event loop running, so queued signals from the order still
        // arrive. After ten seconds it gives up and returns false, which callers assert on.
        return QTest::qWaitFor([&] { return order->isInStableState(); }, 10000);
      }

      // Members are destroyed in reverse order: the dock first, then the directory, and m_temp
      // last, so it outlives both.
      PrivateTemp m_temp;
      Directory m_directory;
      QDockWidget m_dock;
  };
}

TEST_F(HistoryTreeWidgetTest, RowsFollowTheWorkOrdersAndTheirBars) {
  EXPECT_EQ("Operation", tree()->headerItem()->text(0));
  EXPECT_EQ("Progress", tree()->headerItem()->text(1));
  EXPECT_EQ("Time Executed", tree()->headerItem()->text(2));

  SlowWorkOrder *first = add("Import Things");
  ASSERT_EQ(1, tree()->topLevelItemCount());
  EXPECT_EQ("Import Things", row(0)->text(0));
  EXPECT_EQ(first->executionTime().toString(Qt::TextDate), row(0)->text(2));
  EXPECT_EQ(first->progressBar(), tree()->itemWidget(row(0), 1)) << "the live bar is embedded";
  EXPECT_TRUE(row(0)->font(1).italic());
  EXPECT_FALSE(row(0)->font(0).italic());
  GuiScreenshot::save(tree(), "running");

  first->release();
  ASSERT_TRUE(settle(first));
  // The finished bar goes after five seconds; its going shows the status text.
  QMetaObject::invokeMethod(first, "deleteProgress");
  EXPECT_EQ(nullptr, tree()->itemWidget(row(0), 1));
  EXPECT_TRUE(row(0)->text(1).startsWith("Completed (elapsed: ")) << row(0)->text(1).toStdString();

  SlowWorkOrder *saved = new SlowWorkOrder(project(), "Save project to [elsewhere]");
  // An order in the clean state gets a row of its own look: bold (75 is QFont::Bold), italic and
  // gray.
  saved->setCleanState(true);
  project()->addToProject(saved);
  ASSERT_EQ(2, tree()->topLevelItemCount());
  EXPECT_EQ(75, row(1)->font(0).weight());
  EXPECT_TRUE(row(1)->font(0).italic());
  EXPECT_EQ(QColor(Qt::gray), row(1)->foreground(0).color());

  SlowWorkOrder *third = add("Rename Things");
  // Two releases cover the first run and the undo that follows. The redo is a third run and needs
  // the further release() below, or settle() would time out.
  third->release(2);
  ASSERT_TRUE(settle(third));
  project()->undoStack()->undo();
  ASSERT_TRUE(settle(third));
  // The undone order turns gray while the untouched first row stays black; the redo brings black
  // back.
  EXPECT_EQ(QColor(Qt::gray), row(2)->foreground(0).color());
  EXPECT_EQ(QColor(Qt::black), row(0)->foreground(0).color());
  project()->undoStack()->redo();
  third->release();
  ASSERT_TRUE(settle(third));
  EXPECT_EQ(QColor(Qt::black), row(2)->foreground(0).color());
  GuiScreenshot::save(tree(), "after");

  // The rows are Import, Save and Rename, so removing the middle one moves Rename from index 2 to
  // 1.
  delete saved;
  ASSERT_EQ(2, tree()->topLevelItemCount()) << "exactly its row goes";
  EXPECT_EQ("Rename Things", row(1)->text(0));
}

TEST_F(HistoryTreeWidgetTest, ALoadedProjectReplacesTheRows) {
  SlowWorkOrder *order = add("Before");
  order->release();
  ASSERT_TRUE(settle(order));
  TemporaryFolder target;
  // The project is saved to get a complete folder, whose history.xml is then overwritten with one
  // hand-written order. Saving must add no row, as the count of 1 below confirms.
  project()->save(FileName(target.path() + "/saved"), true);
  QFile history(target.path() + "/saved/history.xml");
  ASSERT_TRUE(history.open(QFile::WriteOnly | QFile::Truncate));
  history.write("<history><workOrder actionText=\"&amp;Rename Project...\" undoText=\"Rename "
                "Project To [Loaded]\" type=\"Tavi::RenameProjectWorkOrder\" status=\"Completed\"/>"
                "</history>");
  history.close();
  ASSERT_EQ(1, tree()->topLevelItemCount());

  // What open() prints to standard error is captured and dropped; it is not part of the check.
  testing::internal::CaptureStderr();
  project()->open(target.path() + "/saved");
  testing::internal::GetCapturedStderr();
  // The rows are rebuilt from the history, which keeps what it held before the load.
  ASSERT_EQ(2, tree()->topLevelItemCount());
  EXPECT_EQ("Before", row(0)->text(0));
  EXPECT_EQ("Rename Project To [Loaded]", row(1)->text(0));
  EXPECT_EQ("", row(1)->text(1)) << "a restored order shows no status until it changes";

  // A narrow tree leaves every column to its header.
  tree()->resize(100, 100);
  // A hint of -1 means that the view asks for no width, so the size comes from the header section.
  for (int column = 0; column < 3; column++) {
    EXPECT_EQ(-1, tree()->sizeHintForColumn(column)) << column;
  }
}

TEST(WarningTreeWidgetTest, EveryWarningIsARowInCallOrder) {
  PrivateTemp temp;
  Directory directory;
  QDockWidget first;
  QDockWidget second;
  directory.setWarningContainer(&first);
  WarningTreeWidget *warnings = directory.warningWidget();
  // The widget must be handed over to the second dock with its identity kept, since callers may
  // hold the pointer.
  directory.setWarningContainer(&second);
  EXPECT_EQ(warnings, directory.warningWidget()) << "moved, not made again";
  EXPECT_EQ(warnings, second.widget());
  // One call is split at the line breaks into four rows: the duplicate is not merged and the empty
  // line keeps its row.
  directory.project()->warn("same\nsame\n\nlast");
  ASSERT_EQ(4, warnings->topLevelItemCount());
  EXPECT_EQ("same", warnings->topLevelItem(1)->text(0));
  EXPECT_EQ("", warnings->topLevelItem(2)->text(0));
  EXPECT_EQ("last", warnings->topLevelItem(3)->text(0));
  EXPECT_TRUE(warnings->isHeaderHidden());
  second.resize(300, 150);
  second.show();
  GuiScreenshot::save(&second, "warnings");
}
