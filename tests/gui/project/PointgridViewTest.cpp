/*
 * Tests the pointgrid views of a control network: the menus and tabs in a view's frame, opening
 * and undoing a view through its work order, closing views with their network, and saving what was
 * deleted in one. A Control goes into the project, the Directory makes an editor for it, and the
 * editor's parent widget is the frame that the tests show, watch or delete. Deleting the frame
 * deletes the editor with it. Work orders, pool work and posted events finish later than the calls
 * that start them, so the tests settle these before they read the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QThreadPool>

#include "AbstractTreeItem.h"
#include "AbstractTreeModel.h"
#include "Control.h"
#include "ControlList.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Directory.h"
#include "FileName.h"
#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "ModalAnswerer.h"
#include "PointgridViewWorkOrder.h"
#include "PointgridWidget.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "PointTableModel.h"
#include "RootItem.h"
#include "TableView.h"
#include "TableModelFixtures.h"
#include "TableViewContent.h"
#include "TreeModelFixtures.h"
#include "TreeView.h"
#include "WorkOrderFactory.h"

using namespace Tavi;
using namespace Tavi::Testing;
using namespace Tavi::ZeruRir;

namespace {
  // An action that opens a submenu is listed by the menu's title, another by its own text, so that
  // one list can hold both, as {"More", "Sort"} does below.
  QStringList titles(const QList<QAction *> &actions) {
    QStringList result;
    for (QAction *action : actions) result << (action->menu() ? action->menu()->title() : action->text());
    return result;
  }

  QStringList tabTitles(QTabWidget *tabs) {
    QStringList result;
    for (int i = 0; i < tabs->count(); i++) result << tabs->tabText(i);
    return result;
  }

  //! The menu at the end of the path below the bar, or null.
  QMenu *menuAt(QMenuBar *bar, const QList<QString> &path) {
    // Starts from the bar's actions and goes down one level per title: {"&Tables", "Options"}
    // looks for "&Tables" on the bar, then for "Options" among the actions of that menu. An empty
    // path never enters the loop and gives null.
    QList<QAction *> actions = bar->actions();
    QMenu *current = nullptr;
    for (const QString &title : path) {
      // Reset at each level, or a title that is not found would be answered with the menu of the
      // level above.
      current = nullptr;
      for (QAction *action : actions) {
        if (action->menu() && action->menu()->title() == title) {
          current = action->menu();
          break;
        }
      }
      if (!current) return nullptr;
      actions = current->actions();
    }
    return current;
  }

  // A project with one network, a.net. TearDown runs before the members are destroyed, so the
  // views are deleted while the directory and the network still exist.
  class PointgridViewTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // The file's name reappears in the expected window title, settings file and work order
        // text, so they change together with it.
        m_control = new Control(writeNetwork(project()->cnetRoot() + "/controlNetworks1/a.net"));
        project()->addControl(m_control);
      }

      //! The frames have no parent; the window program would own them.
      void TearDown() override {
        for (PointgridWidget *editor : m_directory.pointgridViews()) delete editor->parentWidget();
      }

      Project *project() { return m_directory.project(); }

      bool settle() { return settleHistory(project()); }

      // Declared before the directory, so it is made first and destroyed last, and covers the
      // whole life of the directory's project.
      PrivateTemp m_temp;
      Directory m_directory;
      Control *m_control = nullptr;
  };
}

// Actions that share a path share its menus, submenus are found by their
// exact title, and an action without a path stays out of the menus.
TEST(PointgridFrameMenus, PathsBecomeMenusAndSubmenus) {
  // The actions have no parent and are declared before the bar, so the bar and its menus are
  // destroyed while the actions still exist.
  QAction freeze("Freeze", nullptr), sort("Sort", nullptr), help("What's This", nullptr),
      deep("Deep", nullptr), nowhere("Nowhere", nullptr);
  // A QMap keyed by pointers runs in the order of the addresses, which differs between runs. The
  // checks below therefore count, search or sort, and don't rely on the order of insertion.
  QMap<QAction *, QList<QString>> paths;
  paths[&freeze] = {"&Tables"};
  paths[&sort] = {"&Tables", "Options"};
  paths[&deep] = {"&Tables", "Options", "More"};
  paths[&help] = {"&Help"};
  paths[&nowhere] = {};
  QMenuBar bar;
  Directory::addMenuActions(&bar, paths);

  ASSERT_EQ(2, bar.actions().count()) << "one menu per first title";
  QMenu *tables = menuAt(&bar, {"&Tables"});
  ASSERT_NE(nullptr, tables);
  EXPECT_TRUE(tables->actions().contains(&freeze));
  // The two entries are Freeze itself and the Options submenu, which the paths of Sort and Deep
  // share.
  ASSERT_EQ(2, tables->actions().count()) << "one Options submenu for two paths";
  QStringList options = titles(menuAt(&bar, {"&Tables", "Options"})->actions());
  std::sort(options.begin(), options.end());
  EXPECT_EQ((QStringList{"More", "Sort"}), options) << "the action and the deeper submenu";
  EXPECT_EQ((QList<QAction *>{&deep}), menuAt(&bar, {"&Tables", "Options", "More"})->actions());
  EXPECT_EQ((QList<QAction *>{&help}), menuAt(&bar, {"&Help"})->actions());
  EXPECT_EQ(nullptr, menuAt(&bar, {"&tables"})) << "titles match exactly";
  for (QMenu *menu : bar.findChildren<QMenu *>()) {
    EXPECT_FALSE(menu->actions().contains(&nowhere));
  }
}

TEST_F(PointgridViewTest, TheFrameHoldsTheEditorItsMenusAndItsTabs) {
  // The spy keeps the signal's arguments as QVariants, so both enum types must be registered
  // before it is made for the values to be read back.
  qRegisterMetaType<Qt::DockWidgetArea>();
  qRegisterMetaType<Qt::Orientation>();
  // Connected before the view is added, since the announcement is counted right after that call.
  QSignalSpy announced(&m_directory,
                       SIGNAL(newWidgetAvailable(QWidget *, Qt::DockWidgetArea, Qt::Orientation)));
  PointgridWidget *editor = m_directory.addPointgridView(m_control);
  ASSERT_NE(nullptr, editor);
  QWidget *frame = editor->parentWidget();
  ASSERT_EQ(1, announced.count());
  EXPECT_EQ(frame, announced[0][0].value<QWidget *>());
  EXPECT_EQ(Qt::RightDockWidgetArea, announced[0][1].value<Qt::DockWidgetArea>());
  EXPECT_EQ(Qt::Horizontal, announced[0][2].value<Qt::Orientation>());
  EXPECT_EQ("Pointgrid View a.net", frame->windowTitle());
  EXPECT_EQ("Pointgrid View a.net", frame->objectName());

  QGridLayout *grid = qobject_cast<QGridLayout *>(frame->layout());
  ASSERT_NE(nullptr, grid);
  QMenuBar *bar = qobject_cast<QMenuBar *>(grid->itemAtPosition(0, 0)->widget());
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(editor, grid->itemAtPosition(1, 1)->widget()) << "the editor spans two columns";
  QTabWidget *trees = qobject_cast<QTabWidget *>(grid->itemAtPosition(2, 0)->widget());
  QTabWidget *filters = qobject_cast<QTabWidget *>(grid->itemAtPosition(2, 1)->widget());
  ASSERT_TRUE(trees && filters);
  EXPECT_EQ((QStringList{"Point View", "Serial View", "Connection View"}), tabTitles(trees));
  EXPECT_EQ(editor->pointTreeView(), trees->widget(0));
  EXPECT_EQ(editor->connectionTreeView(), trees->widget(2));
  EXPECT_EQ((QStringList{"Filter Points and Measures", "Filter Images and Points",
                         "Filter Connections"}),
            tabTitles(filters));
  EXPECT_EQ(editor->serialFilterWidget(), filters->widget(1));

  // Every action of the editor sits in the menu its path names; the order of the
  // top-level menus follows the map, so only their contents are checked.
  const QMap<QAction *, QList<QString>> paths = editor->menuActions();
  ASSERT_FALSE(paths.isEmpty());
  for (auto it = paths.constBegin(); it != paths.constEnd(); ++it) {
    SCOPED_TRACE(it.key()->text().toStdString());
    // An action with an empty path would get null here and fail the next check, so this also
    // requires the editor to give each of its actions a menu.
    QMenu *menu = menuAt(bar, it.value());
    ASSERT_NE(nullptr, menu);
    EXPECT_TRUE(menu->actions().contains(it.key()));
  }
  QStringList top = titles(bar->actions());
  std::sort(top.begin(), top.end());
  EXPECT_EQ((QStringList{"&Help", "&Tables"}), top);

  // Two views of one network share the title and the settings file, which the editor writes.
  PointgridWidget *second = m_directory.addPointgridView(m_control);
  EXPECT_EQ(frame->windowTitle(), second->parentWidget()->windowTitle());
  EXPECT_EQ((QList<PointgridWidget *>{editor, second}), m_directory.pointgridViews());
  // The editor is a child of the frame and goes with it. The second view stays open, and TearDown
  // deletes it.
  delete frame;
  const QString settings = FileName("$HOME/.Tavi/" + QCoreApplication::applicationName() +
                                    "/Pointgrid View a.net.config").expanded();
  EXPECT_TRUE(QFileInfo(settings).isFile()) << settings.toStdString();
  // Delivers what the deletion posted, without running an event loop, before the directory's list
  // is read.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(QList<PointgridWidget *>{second}, m_directory.pointgridViews());
}

TEST_F(PointgridViewTest, TheOrderOpensOneNetworkAndItsUndoDeletesTheView) {
  PointgridViewWorkOrder prototype(project());
  EXPECT_EQ("View &Network...", prototype.QAction::text());
  TemporaryFolder elsewhere;
  Control other(writeNetwork(elsewhere.path() + "/b.net"));
  EXPECT_FALSE(prototype.isExecutable(QList<Control *>()));
  EXPECT_TRUE(prototype.isExecutable(QList<Control *>{m_control}));
  EXPECT_FALSE(prototype.isExecutable((QList<Control *>{m_control, &other})));
  EXPECT_FALSE(prototype.dependsOn(nullptr));
  EXPECT_TRUE(prototype.dependsOn(&prototype));
  // This order is never added to the project, so the test frees it.
  std::unique_ptr<WorkOrder> factoryMade(
      WorkOrderFactory::create(project(), "Tavi::PointgridViewWorkOrder"));
  EXPECT_NE(nullptr, qobject_cast<PointgridViewWorkOrder *>(factoryMade.get()));

  const QList<QAction *> offered = m_directory.supportedActions(QList<Control *>{m_control});
  ASSERT_FALSE(offered.isEmpty());
  EXPECT_EQ("View &Network...", offered.first()->text()) << "the first prototype";
  // The actions offered were made for this call and belong to the caller.
  qDeleteAll(offered);

  // The project gets this order and the test never deletes it; it is still read after the order
  // has run.
  PointgridViewWorkOrder *order = new PointgridViewWorkOrder(project());
  order->setData(QList<Control *>{m_control});
  project()->addToProject(order);
  ASSERT_TRUE(settle());
  EXPECT_EQ("View control network [a.net] in new pointgrid view", order->bestText());
  ASSERT_EQ(1, m_directory.pointgridViews().count());
  // A QPointer turns null when its widget is deleted, so the check after the undo doesn't touch
  // freed memory.
  QPointer<QWidget> frame = m_directory.pointgridViews().first()->parentWidget();

  project()->undoStack()->undo();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(m_directory.pointgridViews().isEmpty());
  EXPECT_TRUE(frame.isNull()) << "the frame goes with its editor";
  // Redo has to make a new view, as the undo deleted the first one with its frame.
  project()->undoStack()->redo();
  ASSERT_TRUE(settle());
  EXPECT_EQ(1, m_directory.pointgridViews().count());
}

// A network about to be deleted takes its views first, so that no editor
// reads a freed network.
TEST_F(PointgridViewTest, AClosingNetworkClosesItsViews) {
  QPointer<PointgridWidget> editor = m_directory.addPointgridView(m_control);
  QPointer<QWidget> frame = editor->parentWidget();
  // The pointers are checked before any posted event is delivered: the views must be gone when
  // this call returns, not at some later deletion.
  m_control->closeControlNet();
  EXPECT_TRUE(frame.isNull());
  EXPECT_TRUE(editor.isNull());
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(m_directory.pointgridViews().isEmpty());

  // Moving the file closes the network the same way.
  editor = m_directory.addPointgridView(m_control);
  frame = editor->parentWidget();
  m_control->updateFileName(project());
  EXPECT_TRUE(frame.isNull());
}

// The trees a closed view leaves to the control listen to the network until
// they are freed: a point deleted in another view of the network waits for
// them, so that no source goes under an item still being freed.
TEST_F(PointgridViewTest, ADeletionInAViewWaitsForTheTreesAClosedOneLeft) {
  // Both views show the same network: one is closed and leaves its trees, the other deletes a
  // point.
  PointgridWidget *closing = m_directory.addPointgridView(m_control);
  PointgridWidget *editing = m_directory.addPointgridView(m_control);
  QWidget *frame = editing->parentWidget();
  frame->resize(900, 600);
  frame->show();
  settlePool();
  QList<QPointer<AbstractTreeItem>> items;
  for (TreeView *view : {closing->pointTreeView(), closing->serialTreeView(),
                         closing->connectionTreeView()}) {
    // Takes the first item of each of the three trees as a witness of when that tree is freed.
    items << view->getModel()->getRootItem()->childAt(0);
  }
  {
    // Lives until the end of this block, through the close and the deletion. The items must
    // outlast the close, and be gone once the deletion returns.
    PoolBlocker blocker;
    m_directory.closePointgridView(closing);
    for (const QPointer<AbstractTreeItem> &item : items) EXPECT_FALSE(item.isNull());
    // Clears the selection so that the next line leaves exactly one point selected. One of the
    // network's two points is deleted, which gives the count of 1 at the end.
    editing->pointTableModel()->setGlobalSelection(false);
    editing->pointTableModel()->getItems(0, 1).first()->setSelected(true);
    // Must be set up before the rows are deleted, since the question is asked inside that call.
    ModalAnswerer answerer("delete-point-beside-closed-view");
    answerer.answer("Yes");
    editing->findChild<TableView *>("m_pointTableView")->findChild<TableViewContent *>()->deleteSelectedRows();
    for (const QPointer<AbstractTreeItem> &item : items) EXPECT_TRUE(item.isNull());
  }
  settlePool();
  GuiScreenshot::save(frame, "point-deleted-beside-closed-view");
  EXPECT_EQ(1, m_control->controlNet()->GetNumPoints());
}

// A save in place wrote the project's files but not its networks: the points
// deleted in a pointgrid view were back once the project was opened again.
TEST(PointgridViewSaveTest, ASaveInPlaceWritesTheNetworksEditedInAView) {
  // Uses three directories in turn, one to make the project, one to edit it and one to read it
  // again, so that the last count comes from the files and not from a network in memory.
  PrivateTemp temp;
  TemporaryFolder target;
  const QString saved = target.filePath("saved");
  {
    Directory first;
    const QString file = writeNetwork(first.project()->cnetRoot() + "/controlNetworks1/a.net");
    // The network tells of no change when an ignored point goes: only the view does.
    ControlNet ignored(file);
    // Written back to the same file before the Control is made from it, so that the project starts
    // with ignored points.
    for (int i = 0; i < ignored.GetNumPoints(); i++) ignored.GetPoint(i)->SetIgnored(true);
    ignored.Write(file);
    first.project()->addControl(new Control(file));
    first.project()->save(FileName(saved), true);
  }
  // Finished pool work can post events, and handling these can start more pool work, so one wait
  // followed by one pass over the events may not be enough.
  auto settleViews = [] {
    for (int round = 0; round < 3; round++) {
      QThreadPool::globalInstance()->waitForDone();
      QCoreApplication::processEvents();
    }
  };
  {
    Directory directory;
    Project *project = directory.project();
    project->open(saved);
    Control *control = project->controls().first()->first();
    PointgridWidget *editor = directory.addPointgridView(control);
    // There is no fixture to delete the frame here. Declared after the directory, it is destroyed
    // first, and the editor with it.
    std::unique_ptr<QWidget> frame(editor->parentWidget());
    frame->resize(900, 600);
    frame->show();
    settleViews();
    editor->pointTableModel()->setGlobalSelection(true);
    {
      ModalAnswerer answerer("delete-points");
      answerer.answer("Yes");
      editor->findChild<TableView *>("m_pointTableView")->findChild<TableViewContent *>()->deleteSelectedRows();
    }
    settleViews();
    GuiScreenshot::save(frame.get(), "points-deleted");
    // The network in memory must be empty before the save, or the count after reopening would say
    // nothing about what the save wrote.
    ASSERT_EQ(0, control->controlNet()->GetNumPoints());
    project->save();
  }
  // An opened project leaves its temporary folder behind, and the next directory of this process
  // would make its own in the same place.
  removeOwnTemporaryFolders();
  Directory reopened;
  reopened.project()->open(saved);
  EXPECT_EQ(0, reopened.project()->controls().first()->first()->controlNet()->GetNumPoints());
  const QStringList left = QDir(saved + "/cnets/controlNetworks1").entryList(QDir::Files);
  EXPECT_EQ((QStringList{"a.net", "controlNetworks.xml"}), left) << "no new file left beside them";
}
