#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTabWidget>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include "AbstractTreeItem.h"
#include "AbstractTreeModel.h"
#include "CameraPlugins.h"
#include "ContextMenus.h"
#include "Control.h"
#include "ControlList.h"
#include "ControlNet.h"
#include "Directory.h"
#include "EventLoopWait.h"
#include "FileName.h"
#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "HistoryTreeWidget.h"
#include "ImageDisplayProperties.h"
#include "ImageFileListWidget.h"
#include "Image.h"
#include "ImageList.h"
#include "ModalAnswerer.h"
#include "MosaicSceneWidget.h"
#include "PointgridWidget.h"
#include "PointTableModel.h"
#include "Project.h"
#include "QtPrinting.h"
#include "RootItem.h"
#include "ProjectFixtures.h"
#include "ProjectTreeWidget.h"
#include "TabBar.h"
#include "TableView.h"
#include "TableModelFixtures.h"
#include "TableViewContent.h"
#include "TestEnvironment.h"
#include "TreeModelFixtures.h"
#include "TreeView.h"
#include "WarningTreeWidget.h"
#include "WorkOrder.h"
#include "WorkbenchMainWindow.h"
#include "WorkbenchProgram.h"

using namespace Tavi;
using namespace Tavi::Testing;
using namespace Tavi::ZeruRir;

namespace {
  //! The rows of the tree under the row of that text, or an empty list.
  QStringList rowsUnder(QTreeWidget *tree, const QString &text) {
    QStringList rows;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      if ((*it)->text(0) != text) continue;
      for (int i = 0; i < (*it)->childCount(); i++) rows << (*it)->child(i)->text(0);
    }
    return rows;
  }

  //! The File menu's entry of that text.
  QAction *fileEntry(WorkbenchMainWindow *window, const QString &text) {
    for (QAction *action : window->menuBar()->actions()[0]->menu()->actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }

  //! The entries of the context menu that a right click on the row of that text shows; choice is chosen.
  QStringList menuOfRow(QTreeWidget *tree, const QString &text, const QString &choice) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      (*it)->setSelected((*it)->text(0) == text);
    }
    QStringList entries;
    // Chosen while the menu is there, as a click chooses it: the menu's entries go with it.
    QTimer::singleShot(0, [&] {
      if (QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
          entries << action->text();
          if (action->text() == choice) chosen = action;
        }
        GuiScreenshot::save(menu, "workbench-example-menu");
        menu->close();
        if (chosen) chosen->trigger();
      }
    });
    QWidget *viewport = tree->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                            viewport->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(viewport, &event);
    return entries;
  }

  class WorkbenchProgramTest : public ::testing::Test {
    protected:
      WorkbenchProgramTest() : name(QCoreApplication::applicationName()) {}
      ~WorkbenchProgramTest() override {
        window.reset();
        removeOwnTemporaryFolders();
        QCoreApplication::setApplicationName(name);
      }

      //! An imported project of two images and a network, saved in the folder.
      QString savedProject() {
        const QString saved = folder.filePath("mission");
        Directory directory;
        testing::internal::CaptureStderr();
        fill(directory.project());
        EXPECT_TRUE(settleHistory(directory.project()));
        testing::internal::GetCapturedStderr();
        directory.project()->save(FileName(saved), true);
        return saved;
      }

      //! The window on a new project of two images and a network.
      void openFilledWindow() {
        window.reset(WorkbenchProgram::createWindow());
        window->show();
        fill(project());
        showColours();
      }

      //! The window on the saved project.
      void openWindowOn(const QString &saved) {
        window.reset(WorkbenchProgram::createWindow());
        window->show();
        project()->open(saved);
        showColours();
      }

      Project *project() const { return window->directory()->project(); }

      //! The images' colours are shown, as a footprint view shows them: their lists offer colour work.
      void showColours() {
        for (ImageList *list : project()->images()) {
          for (Image *image : *list) image->displayProperties()->addSupport(ImageDisplayProperties::Color);
        }
      }

      QStringList colours() const {
        QStringList all;
        for (ImageList *list : project()->images()) {
          for (Image *image : *list) {
            all << image->displayProperties()->getValue(ImageDisplayProperties::Color).value<QColor>().name(QColor::HexArgb);
          }
        }
        return all;
      }

      //! The entry of that text in the window's menu of that title.
      QAction *menuEntry(const QString &menu, const QString &entry) const {
        for (QAction *title : window->menuBar()->actions()) {
          if (title->text() != menu) continue;
          for (QAction *action : title->menu()->actions()) {
            if (action->text() == entry) return action;
          }
        }
        ADD_FAILURE() << "no entry " << entry.toStdString() << " in " << menu.toStdString();
        return nullptr;
      }

      //! Edit > Undo (0) or Edit > Redo (1), whose texts name the order.
      QAction *editEntry(int index) const {
        return window->menuBar()->actions()[1]->menu()->actions()[index];
      }

      //! Chooses the entry from the project tree's context menu over the row of that text.
      void chooseFor(const QString &row, const QString &entry) {
        ProjectTreeWidget *tree = window->directory()->projectTreeWidget();
        tree->clearSelection();
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
          if ((*it)->text(0) == row) {
            (*it)->setSelected(true);
            break;
          }
        }
        QCoreApplication::processEvents();
        choose(tree, entry, "workbench-menu");
      }

      //! Presses Ctrl+S in the window, as the user does.
      void pressSave() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
      }

      bool settle() { return settleHistory(project()); }

      /**
       * Opens the saved project in a new window, renames it from the menu and
       * saves it from the menu, which is refused: the text of the "Error" box
       * (empty when there was none). The window stays.
       */
      QString refusedSaveOf(const QString &saved, const QString &screenshot,
                            QStringList *openErrors = nullptr) {
        window.reset(WorkbenchProgram::createWindow());
        window->show();
        testing::internal::CaptureStderr();
        {
          std::optional<EventErrorCatcher> catcher;
          if (openErrors) catcher.emplace();
          QMetaObject::invokeMethod(project(), "open", Qt::QueuedConnection, Q_ARG(QString, saved));
          EXPECT_TRUE(settleUntil([&] { return project()->projectRoot() == saved; }));
          if (openErrors) *openErrors = catcher->errors();
        }
        testing::internal::GetCapturedStderr();
        {
          ModalAnswerer answerer;
          answerer.answer("OK", ModalAnswerer::typing("Survey"));
          menuEntry("&Project", "&Rename Project...")->trigger();
        }
        EXPECT_TRUE(settle());

        QAction *save = menuEntry("&File", "&Save Project");
        EXPECT_TRUE(save->isEnabled());
        ModalAnswerer answerer(screenshot);
        answerer.answer("OK");
        GuiTestApplication::showErrorBoxes(true);
        QTimer::singleShot(0, save, &QAction::trigger);
        const bool shown = settleUntil([&] { return answerer.seen().size() == 1u; });
        GuiTestApplication::showErrorBoxes(false);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(save->isEnabled()) << "nothing was saved";
        GuiScreenshot::save(window.get(), screenshot);
        if (!shown) return QString();
        EXPECT_EQ(answerer.seen()[0].title, "Error");
        return answerer.seen()[0].text;
      }

      //! The texts of the rows of the window's Warnings dock.
      QStringList shownWarnings() const {
        QStringList rows;
        QTreeWidget *warnings = window->directory()->warningWidget();
        for (int i = 0; i < warnings->topLevelItemCount(); i++) rows << warnings->topLevelItem(i)->text(0);
        return rows;
      }

      QString name;
      PrivateTemp temp;
      TemporaryFolder folder;
      std::unique_ptr<WorkbenchMainWindow> window;
  };

  //! Triggers the entry of that text among the actions and deletes them all.
  void triggerEntry(QList<QAction *> actions, const QString &entry) {
    bool found = false;
    for (QAction *action : actions) {
      if (action && action->text() == entry && !found) {
        found = true;
        action->trigger();
      }
    }
    qDeleteAll(actions);
    EXPECT_TRUE(found) << "no entry " << entry.toStdString();
  }

  //! Lets the network editor's models finish their work on the pool.
  void settleViews() {
    for (int round = 0; round < 3; round++) {
      QThreadPool::globalInstance()->waitForDone();
      QCoreApplication::processEvents();
    }
  }

  //! Deletes the first row of the editor's point table, answering its question Yes.
  void deleteFirstPoint(PointgridWidget *editor) {
    settleViews();
    editor->pointTableModel()->setGlobalSelection(false);
    editor->pointTableModel()->getItems(0, 1).first()->setSelected(true);
    ModalAnswerer answerer("delete-point");
    answerer.answer("Yes");
    editor->findChild<TableView *>("m_pointTableView")->findChild<TableViewContent *>()->deleteSelectedRows();
    settleViews();
  }
}


TEST_F(WorkbenchProgramTest, TheWindowShowsTheProjectItOpensAndItsViews) {
  const QString project = savedProject();
  window.reset(WorkbenchProgram::createWindow());
  EXPECT_EQ(QCoreApplication::applicationName(), "workbench");
  window->show();
  QStringList menus;
  for (QAction *menu : window->menuBar()->actions()) menus << menu->text();
  EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&Project", "&View", "&Help"}));
  QStringList file;
  for (QAction *action : window->menuBar()->actions()[0]->menu()->actions()) {
    if (!action->isSeparator()) file << action->text();
  }
  EXPECT_EQ(file, QStringList({"Import &Control Networks...", "Import &Images...", "&Open Project",
                               "&Save Project", "Save Project &As", "&Export Control Network...",
                               "Export I&mages...", "&Quit"}));
  EXPECT_EQ(window->menuBar()->actions().last()->menu()->actions().last()->text(),
            "About workbench");

  // The docks hold the directory's tree, history and warnings.
  Directory *directory = window->directory();
  EXPECT_EQ(window->findChild<QDockWidget *>("ProjectDock")->widget(),
            directory->projectTreeWidget());
  EXPECT_TRUE(qobject_cast<HistoryTreeWidget *>(window->findChild<QDockWidget *>("HistoryDock")->widget()));
  EXPECT_EQ(window->findChild<QDockWidget *>("WarningsDock")->widget(), directory->warningWidget());

  // Opened as the program's one argument opens it: from the event loop.
  QMetaObject::invokeMethod(directory->project(), "open", Qt::QueuedConnection,
                            Q_ARG(QString, project));
  ASSERT_TRUE(settleUntil([&] { return directory->project()->projectRoot() == project; }));
  EXPECT_EQ(rowsUnder(directory->projectTreeWidget(), "Images"), QStringList({"import1"}));
  EXPECT_EQ(rowsUnder(directory->projectTreeWidget(), "Control Networks"),
            QStringList({"controlNetworks1"}));
  EXPECT_EQ(rowsUnder(directory->projectTreeWidget(), "controlNetworks1"), QStringList({"a.net"}));
  ASSERT_EQ(directory->project()->images().size(), 1);
  EXPECT_EQ(directory->project()->images().first()->count(), 2);
  EXPECT_EQ(window->windowTitle(), "workbench - " + directory->project()->name());

  // The views the directory announces become tabs of the centre; closing a tab ends its view.
  directory->addImageFileListView()->addImages(directory->project()->images().first());
  directory->addFootprint2DView();
  ASSERT_EQ(window->viewArea()->count(), 2);
  EXPECT_EQ(window->viewArea()->tabText(0), "File List 1");
  EXPECT_EQ(window->viewArea()->tabText(1), "Footprint View 1");
  window->viewArea()->setCurrentIndex(0);
  GuiScreenshot::save(window.get(), "workbench-program");
  emit window->viewArea()->tabCloseRequested(1);
  EXPECT_EQ(window->viewArea()->count(), 1);
  ASSERT_TRUE(settleUntil([&] { return directory->footprint2DViews().isEmpty(); }));

  // Closed with its views open, the window ends its directory before them.
  window->close();
  window.reset();
}


TEST_F(WorkbenchProgramTest, AFolderWithoutAProjectGivesItsBoxAndTheWindowStays) {
  window.reset(WorkbenchProgram::createWindow());
  window->show();
  const QString before = window->directory()->project()->projectRoot();
  ModalAnswerer answerer;
  answerer.answer("OK");
  GuiTestApplication::showErrorBoxes(true);
  QMetaObject::invokeMethod(window->directory()->project(), "open", Qt::QueuedConnection,
                            Q_ARG(QString, folder.path()));
  ASSERT_TRUE(settleUntil([&] { return answerer.seen().size() == 1u; }));
  GuiTestApplication::showErrorBoxes(false);
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->directory()->project()->projectRoot(), before);
}


// The example of make run stores its camera cube's footprint, so that the cube,
// imported through File > Import Images as a user of the README imports it,
// offers its footprint view and shows the footprint without computing it. The
// example's cube held none, and the project window offered no footprint view.
TEST_F(WorkbenchProgramTest, TheExamplesCubeImportedFromTheFileMenuShowsItsStoredFootprint) {
  installCameraPlugins();
  // The example's session log names the installation's version.
  QFile version(TestEnvironment::instance().taviRoot() + "/version");
  ASSERT_TRUE(version.open(QIODevice::WriteOnly));
  version.write("9.1.0 | 2026-12-01\n");
  version.close();
  const QString run = folder.filePath("example");
  QDir().mkpath(run);
  QProcess example;
  example.setWorkingDirectory(run);
  example.setProcessChannelMode(QProcess::MergedChannels);
  example.start(TAVI_EXAMPLE_PROGRAM, {"RESOLUTION=1000"});
  ASSERT_TRUE(example.waitForFinished(120000));
  ASSERT_EQ(example.exitCode(), 0) << example.readAll().toStdString();

  window.reset(WorkbenchProgram::createWindow());
  window->show();
  Project *project = window->directory()->project();
  ModalAnswerer answerer("workbench-example");
  answerer.answer("Open", [&](QDialog *dialog) {
    dialog->findChild<QLineEdit *>("fileNameEdit")->setText(run + "/framer.cub");
  });
  answerer.answer("No");
  testing::internal::CaptureStderr();
  fileEntry(window.get(), "Import &Images...")->trigger();
  ASSERT_TRUE(settleUntil([&] { return project->images().size() == 1; }));
  ASSERT_TRUE(settleHistory(project));
  EXPECT_TRUE(answerer.unanswered().isEmpty()) << answerer.unanswered().join(", ").toStdString();

  const QStringList entries =
      menuOfRow(window->directory()->projectTreeWidget(), "import1", "View &Footprints...");
  EXPECT_TRUE(entries.contains("View &Footprints...")) << entries.join(", ").toStdString();
  ASSERT_TRUE(settleHistory(project));
  ASSERT_EQ(window->directory()->footprint2DViews().size(), 1);
  MosaicSceneWidget *view = window->directory()->footprint2DViews().first();
  EXPECT_TRUE(view->cubeToMosaic(project->images().first()->first()));
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed.find("re-calculated"), std::string::npos) << printed;
  EXPECT_TRUE(project->warnings().isEmpty()) << project->warnings().join("\n").toStdString();
  GuiScreenshot::save(window.get(), "workbench-example-footprint");
}


// Undo of View Network deleted the editor and left its frame: an empty tab.
TEST_F(WorkbenchProgramTest, UndoOfViewNetworkRemovesItsTab) {
  openFilledWindow();
  chooseFor("a.net", "View &Network...");
  ASSERT_TRUE(settle());
  ASSERT_EQ(window->viewArea()->count(), 1);
  EXPECT_EQ(window->viewArea()->tabText(0), "Pointgrid View a.net");
  settleViews();
  GuiScreenshot::save(window.get(), "network-view");

  editEntry(0)->trigger();
  ASSERT_TRUE(settle());
  EXPECT_EQ(window->viewArea()->count(), 0) << "no empty tab is left";
  GuiScreenshot::save(window.get(), "network-view-undone");
  editEntry(1)->trigger();
  ASSERT_TRUE(settle());
  EXPECT_EQ(window->viewArea()->count(), 1);
  settleViews();
}


// Closing a network's view waited while its trees were freed (seconds at
// 10^6 points), since the control keeps the network past the view and the
// trees' items listen to it until they are freed. No close waits for them
// now: the view leaves them to the control, and the network, when it goes
// with the project, goes on the pool after them. The pool is held, so that
// what is freed there is still there until it is let go.
TEST_F(WorkbenchProgramTest, NoCloseOfANetworksViewOrOfItsProjectWaitsForTheTrees) {
  const struct {
    const char *close;
    bool projectGoes;
    std::function<void()> take;
  } rows[] = {
      {"the view's tab", false, [&] { emit window->viewArea()->tabCloseRequested(0); }},
      {"undo of View Network", false, [&] { editEntry(0)->trigger(); }},
      {"the view's tab, then the window", true,
       [&] {
         emit window->viewArea()->tabCloseRequested(0);
         window.reset();
       }},
      {"the window with the view open", true, [&] { window.reset(); }}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.close);
    openFilledWindow();
    chooseFor("a.net", "View &Network...");
    ASSERT_TRUE(settle());
    settleViews();
    GuiScreenshot::save(window.get(), "network-view-to-close");
    PointgridWidget *editor = window->directory()->pointgridViews().first();
    QList<QPointer<AbstractTreeItem>> items;
    for (TreeView *view : {editor->pointTreeView(), editor->serialTreeView(),
                           editor->connectionTreeView()}) {
      items << view->getModel()->getRootItem()->childAt(0);
    }
    ControlNet *network = project()->controls().first()->first()->controlNet();
    const QPointer<ControlNet> shown = network;
    // Run on the thread that frees the network, as its first point goes.
    bool itemsWentFirst = false;
    if (row.projectGoes) {
      QObject::connect(network->GetPoint(0), &QObject::destroyed, [&] {
        itemsWentFirst = std::all_of(items.begin(), items.end(),
                                     [](const QPointer<AbstractTreeItem> &item) { return item.isNull(); });
      });
    }
    {
      PoolBlocker blocker;
      row.take();
      for (const QPointer<AbstractTreeItem> &item : items) EXPECT_FALSE(item.isNull());
      EXPECT_FALSE(shown.isNull()) << "the network goes after its trees";
      if (window) {
        EXPECT_EQ(window->viewArea()->count(), 0);
      }
    }
    settlePool();
    for (const QPointer<AbstractTreeItem> &item : items) EXPECT_TRUE(item.isNull());
    EXPECT_EQ(row.projectGoes, shown.isNull());
    EXPECT_EQ(row.projectGoes, itemsWentFirst);
    if (window) {
      ASSERT_TRUE(settle());
    }
    window.reset();
    removeOwnTemporaryFolders();
  }
}


// After View Network, two undos, Randomize Color and its undo, View File Names
// waited for the randomize, which its push dropped: "Wait for [Rando...]" for
// good. The randomize is undone before its redo has ended, as happens while the
// pool is busy; the menus' entries are triggered at once for that. The push
// then deleted the randomize under its running redo, so that its queued undo
// never ran and the colours stayed randomized.
TEST_F(WorkbenchProgramTest, ViewFileNamesRunsAfterARandomizeUndoneWhileItRan) {
  openFilledWindow();
  chooseFor("a.net", "View &Network...");
  ASSERT_TRUE(settle());
  editEntry(0)->trigger();
  editEntry(0)->trigger();
  ASSERT_TRUE(settle());

  const QStringList before = colours();
  ImageList *list = project()->images().first();
  triggerEntry(list->supportedActions(project()), "Randomize Color");
  WorkOrder *randomize = project()->workOrderHistory().last();
  ASSERT_TRUE(randomize->isRedoing());
  editEntry(0)->trigger();
  triggerEntry(window->directory()->supportedActions(list), "View File &Names...");
  WorkOrder *fileNames = project()->workOrderHistory().last();
  EXPECT_TRUE(settleUntil([&] { return fileNames->isRedone(); }, 5000))
      << fileNames->progressBar()->text().toStdString();
  ASSERT_EQ(window->viewArea()->count(), 1);
  EXPECT_EQ(window->viewArea()->tabText(0), "File List 1");
  EXPECT_EQ(colours(), before) << "the randomize was undone";
  GuiScreenshot::save(window.get(), "file-names-view");
}


// Colours came from the C library's generator, which starts from the same seed
// in every process: the first randomize after opening a saved project gave each
// image the colour it was saved with. std::srand(1) sets that generator where a
// new process has it, for the images' first colours and again for the randomize.
TEST_F(WorkbenchProgramTest, TheFirstRandomizeAfterReopeningAProjectChangesItsColours) {
  std::srand(1);
  const QString saved = savedProject();
  removeOwnTemporaryFolders();
  openWindowOn(saved);
  const QStringList before = colours();
  ASSERT_EQ(before.size(), 2);
  std::srand(1);
  chooseFor("import1", "Randomize Color");
  ASSERT_TRUE(settle());
  const QStringList after = colours();
  for (int i = 0; i < before.size(); i++) EXPECT_NE(after[i], before[i]) << i;
  GuiScreenshot::save(window.get(), "randomized");
}


// Closing asked nothing whatever the project held: an import, a rename or a
// colour change went, and a temporary project's folder with them.
TEST_F(WorkbenchProgramTest, ClosingAProjectWithUnsavedChangesAsksAndCancelKeepsIt) {
  const QString cube = writeImageCube(folder.filePath("sources/c.cub"), true, true);
  const struct {
    const char *name;
    std::function<void()> change;
  } cases[] = {
      {"import",
       [&] {
         ModalAnswerer answerer("import");
         answerer.answer("Open", ModalAnswerer::typing(cube)).answer("No");
         menuEntry("&File", "Import &Images...")->trigger();
       }},
      {"rename",
       [&] {
         ModalAnswerer answerer("rename");
         answerer.answer("OK", ModalAnswerer::typing("Survey"));
         menuEntry("&Project", "&Rename Project...")->trigger();
       }},
      {"colour", [&] { chooseFor("import1", "Randomize Color"); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    openFilledWindow();
    const QString root = project()->projectRoot();
    QAction *save = menuEntry("&File", "&Save Project");
    EXPECT_FALSE(save->isEnabled());
    c.change();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(save->isEnabled());
    {
      ModalAnswerer answerer("close");
      answerer.answer("Cancel");
      EXPECT_FALSE(window->close());
      ASSERT_EQ(answerer.seen().size(), 1u);
      EXPECT_EQ(answerer.seen()[0].title, "workbench");
      EXPECT_EQ(answerer.seen()[0].text, "The project [" + project()->name() +
                                             "] has changes that are not saved.\nSave them first?");
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(QFileInfo::exists(root + "/images"));
    GuiScreenshot::save(window.get(), QString("kept-") + c.name);
    {
      ModalAnswerer answerer;
      answerer.answer("Discard");
      menuEntry("&File", "&Quit")->trigger();
      EXPECT_EQ(answerer.seen().size(), 1u);
    }
    EXPECT_FALSE(window->isVisible());
    window.reset();
    EXPECT_FALSE(QFileInfo::exists(root)) << "discarded with its folder";
  }
}


// Save in the question saves as File > Save Project does and closes only once
// the project is saved: a temporary project whose folder dialog was cancelled
// stays, where the cancelled save had marked it saved and the window closed.
TEST_F(WorkbenchProgramTest, SaveOnClosingSavesTheProjectThenCloses) {
  openFilledWindow();
  {
    ModalAnswerer answerer;
    answerer.answer("OK", ModalAnswerer::typing("Survey"));
    menuEntry("&Project", "&Rename Project...")->trigger();
  }
  ASSERT_TRUE(settle());
  const QString target = folder.filePath("survey");
  {
    ModalAnswerer answerer("close-save");
    answerer.answer("Save").answer("Cancel");
    EXPECT_FALSE(window->close());
    ASSERT_EQ(answerer.seen().size(), 2u);
    EXPECT_EQ(answerer.seen()[1].title, "Project Location");
  }
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(project()->isTemporaryProject());
  EXPECT_TRUE(menuEntry("&File", "&Save Project")->isEnabled()) << "nothing was saved";
  {
    ModalAnswerer answerer;
    answerer.answer("Save").answer("Save", ModalAnswerer::typing(target));
    EXPECT_TRUE(window->close());
  }
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(project()->projectRoot(), target);
  window.reset();
  EXPECT_TRUE(contentsOf(target + "/project.xml").contains("name=\"Survey\""));
}


// A network edit in a view pushes nothing onto the undo stack: after a save,
// a second point deletion left Save greyed out, Ctrl+S did nothing, Quit asked
// nothing, and the deletion was gone.
TEST_F(WorkbenchProgramTest, ASecondPointDeletionAfterASaveIsSavedToo) {
  const QString saved = savedProject();
  removeOwnTemporaryFolders();
  openWindowOn(saved);
  chooseFor("a.net", "View &Network...");
  ASSERT_TRUE(settle());
  ASSERT_EQ(window->directory()->pointgridViews().size(), 1);
  PointgridWidget *editor = window->directory()->pointgridViews().first();
  QAction *save = menuEntry("&File", "&Save Project");

  deleteFirstPoint(editor);
  pressSave();
  EXPECT_FALSE(save->isEnabled()) << "saved";
  deleteFirstPoint(editor);
  EXPECT_TRUE(save->isEnabled());
  GuiScreenshot::save(window.get(), "second-deletion");
  {
    ModalAnswerer answerer;
    answerer.answer("Cancel");
    EXPECT_FALSE(window->close());
    EXPECT_EQ(answerer.seen().size(), 1u);
  }
  pressSave();
  EXPECT_FALSE(save->isEnabled()) << "saved";
  {
    ModalAnswerer answerer;
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(answerer.seen().empty()) << "nothing is left to ask about";
  }
  window.reset();
  removeOwnTemporaryFolders();
  Directory reopened;
  reopened.project()->open(saved);
  EXPECT_EQ(reopened.project()->controls().first()->first()->controlNet()->GetNumPoints(), 0);
}


// A project.xml that does not read to its end hands over none of its image
// lists (they are handed over as the project element ends), and File > Save
// Project wrote project.xml anew without them: the user's lists were gone
// from the project. The save is refused with a box naming the file and
// leaves it as it was, so that the lists open again once it is mended.
TEST_F(WorkbenchProgramTest, SavingAProjectWhoseFileDidNotReadToItsEndIsRefusedWithABox) {
  const QString saved = savedProject();
  removeOwnTemporaryFolders();
  const QString file = saved + "/project.xml";
  const QByteArray whole = contentsOf(file);
  const QByteArray lists = "</imageLists>";
  const QByteArray cut = whole.left(whole.indexOf(lists) + lists.size());
  {
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QFile::WriteOnly | QFile::Truncate));
    damaged.write(cut);
  }
  const QString refusal = refusedSaveOf(saved, "refused-save");
  EXPECT_TRUE(rowsUnder(window->directory()->projectTreeWidget(), "Images").isEmpty());
  EXPECT_TRUE(refusal.contains("Unable to save project at [" + saved + "] because the files [" + file +
                               "] could not be read to their end"))
      << refusal.toStdString();
  EXPECT_EQ(contentsOf(file), cut);
  window.reset();
  removeOwnTemporaryFolders();

  // Mended, the project opens with its lists.
  QFile mended(file);
  ASSERT_TRUE(mended.open(QFile::WriteOnly | QFile::Truncate));
  mended.write(whole);
  mended.close();
  Directory reopened;
  reopened.project()->open(saved);
  ASSERT_EQ(reopened.project()->images().size(), 1);
  EXPECT_EQ(reopened.project()->images().first()->count(), 2);
}

// A directory.xml that is no regular file is refused by the open, which says so; the save in
// place refused after it said the file had not been read to its end, and would have lost what
// it held past that point, of a file that was never read at all.
TEST_F(WorkbenchProgramTest, SavingAProjectWhoseFileIsNoRegularFileSaysSo) {
  const QString saved = savedProject();
  removeOwnTemporaryFolders();
  const QString fifo = saved + "/directory.xml";
  ASSERT_TRUE(QFile::remove(fifo));
  ASSERT_EQ(0, ::mkfifo(QFile::encodeName(fifo).constData(), 0600));

  const QString notRegular = "**I/O ERROR** The file [" + fifo + "] is not a regular file (a FIFO, "
                             "a device or a folder) and cannot be read as one";
  QStringList openErrors;
  const QString refusal = refusedSaveOf(saved, "refused-save-fifo", &openErrors);
  ASSERT_EQ(1, openErrors.count());
  EXPECT_TRUE(openErrors[0].contains(notRegular)) << openErrors[0].toStdString();
  EXPECT_TRUE(refusal.startsWith("**I/O ERROR** Unable to save project at [" + saved +
                                 "] because the files [" + fifo +
                                 "] could not be read when the project was opened, and a save in "
                                 "place would write them without what they hold; every file is "
                                 "left as it is"))
      << refusal.toStdString();
  EXPECT_TRUE(refusal.contains("\n" + notRegular)) << refusal.toStdString();
  EXPECT_FALSE(refusal.contains("to their end")) << refusal.toStdString();
  struct stat status;
  ASSERT_EQ(0, ::lstat(QFile::encodeName(fifo).constData(), &status));
  EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "left as it is";
  window.reset();
  removeOwnTemporaryFolders();
}

// A network that cannot be read became a warning naming the file alone; why went to the
// terminal. The warning holds the reason beneath, as the project's other warnings do.
TEST_F(WorkbenchProgramTest, ANetworkThatCannotBeImportedShowsWhyInTheWarnings) {
  const QString network = writeNetwork(folder.filePath("pvl.net"), true);
  folder.writeFile("pvl.net", contentsOf(network).replace("P02", "P01"));
  window.reset(WorkbenchProgram::createWindow());
  window->show();
  ModalAnswerer answerer("import-unreadable-network");
  answerer.answer("Open", ModalAnswerer::typing(network));
  testing::internal::CaptureStderr();
  menuEntry("&File", "Import &Control Networks...")->trigger();
  ASSERT_TRUE(settle());
  const QString printed = QString::fromStdString(testing::internal::GetCapturedStderr());
  EXPECT_TRUE(answerer.unanswered().isEmpty());
  const QStringList rows = shownWarnings();
  ASSERT_EQ(2, rows.count()) << rows.join("\n").toStdString();
  EXPECT_EQ("Could not import the control networks [" + network + "]", rows[0]);
  EXPECT_TRUE(rows[1].startsWith("**USER ERROR** The control network [" + network + "] holds two "
                                 "control points with the id [P01]; control point ids must be unique"))
      << rows[1].toStdString();
  EXPECT_FALSE(printed.contains("two control points")) << printed.toStdString();
  window->resize(1200, 700);
  GuiScreenshot::save(window.get(), "workbench-network-import-warning");
}

// An images.xml cut short was named in the open's error alone; where and why the parser stopped
// reached only the terminal.
TEST_F(WorkbenchProgramTest, AnImageListCutShortSaysWhereAndWhyInTheOpensError) {
  const QString saved = savedProject();
  removeOwnTemporaryFolders();
  const QString images = saved + "/images/import1/images.xml";
  const QByteArray whole = contentsOf(images);
  const QByteArray cut = whole.left(whole.indexOf("<image ") + 7);
  {
    QFile damaged(images);
    ASSERT_TRUE(damaged.open(QFile::WriteOnly | QFile::Truncate));
    damaged.write(cut);
  }
  const int line = cut.count('\n') + 1;
  const int column = cut.size() - cut.lastIndexOf('\n');

  window.reset(WorkbenchProgram::createWindow());
  window->show();
  ModalAnswerer answerer("open-cut-image-list");
  answerer.answer("Choose", ModalAnswerer::typing(saved)).answer("OK");
  GuiTestApplication::showErrorBoxes(true);
  testing::internal::CaptureStderr();
  QTimer::singleShot(0, menuEntry("&File", "&Open Project"), &QAction::trigger);
  const bool shown = settleUntil([&] { return answerer.seen().size() == 2u; });
  const QString printed = QString::fromStdString(testing::internal::GetCapturedStderr());
  GuiTestApplication::showErrorBoxes(false);
  ASSERT_TRUE(shown);
  EXPECT_EQ("Error", answerer.seen()[1].title);
  const QString error = answerer.seen()[1].text;
  const QStringList lines = error.split("\n");
  ASSERT_EQ(3, lines.count()) << error.toStdString();
  EXPECT_TRUE(lines[0].startsWith("**I/O ERROR** The project [" + saved + "] opened without the lists [import1]"));
  EXPECT_TRUE(lines[1].startsWith("**I/O ERROR** Failed to open image list XML [" + images + "]"));
  EXPECT_TRUE(lines[2].startsWith("**I/O ERROR** The XML document [" + images + "] could not be "
                                  "parsed at line " + QString::number(line) + ", column " +
                                  QString::number(column) + ": unexpected end of file"))
      << lines[2].toStdString();
  EXPECT_FALSE(printed.contains("unexpected end of file")) << printed.toStdString();
  GuiScreenshot::save(window.get(), "workbench-cut-image-list");
  window.reset();
  removeOwnTemporaryFolders();
}
