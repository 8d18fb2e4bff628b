#include <gtest/gtest.h>

#include <memory>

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
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include "CameraPlugins.h"
#include "Directory.h"
#include "EventLoopWait.h"
#include "FileName.h"
#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "HistoryTreeWidget.h"
#include "ImageFileListWidget.h"
#include "Image.h"
#include "ImageList.h"
#include "ModalAnswerer.h"
#include "MosaicSceneWidget.h"
#include "Project.h"
#include "QtPrinting.h"
#include "ProjectFixtures.h"
#include "ProjectTreeWidget.h"
#include "TestEnvironment.h"
#include "WarningTreeWidget.h"
#include "WorkOrder.h"
#include "WorkbenchMainWindow.h"
#include "WorkbenchProgram.h"

using namespace Tavi;
using namespace Tavi::Testing;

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

      QString name;
      PrivateTemp temp;
      TemporaryFolder folder;
      std::unique_ptr<WorkbenchMainWindow> window;
  };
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
