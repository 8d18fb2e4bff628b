/*
 * Tests the directory: the actions it puts into menus, the views it creates and numbers, the
 * orders that open and close them, and how they are saved and restored. The fixture's tests run
 * orders one at a time through run, which waits for the history to settle before results are
 * checked. The window tests wrap a directory in a small main window, which places the announced
 * views and so takes them over. Much of the care is about lifetimes: views, windows, the project
 * tree and the undo stack's orders end at different times, and several tests vary that order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include "AutoRegPlugins.h"
#include "Control.h"
#include "CubeViewportViewWorkOrder.h"
#include "Directory.h"
#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "HistoryTreeWidget.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageFileListViewWorkOrder.h"
#include "Footprint2DViewWorkOrder.h"
#include "ImageFileListWidget.h"
#include "ImageList.h"
#include "ImageTreeWidget.h"
#include "ImageTreeWidgetItem.h"
#include "MdiCubeViewport.h"
#include "ModalAnswerer.h"
#include "OpenProjectWorkOrder.h"
#include "PointgridViewWorkOrder.h"
#include "PointgridWidget.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "ProjectTreeWidget.h"
#include "QtPrinting.h"
#include "RenameProjectWorkOrder.h"
#include "WarningTreeWidget.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Null pointers become "--", while a separator action has no text and shows as an empty string,
  // so expected lists can tell the two apart.
  QStringList texts(const QList<QAction *> &actions) {
    QStringList result;
    for (QAction *action : actions) result << (action ? action->text() : QString("--"));
    return result;
  }

  //! The window program's part: a main window with the two menus, two docks and the views placed.
  class TestWindow : public QMainWindow {
    public:
      explicit TestWindow(Directory &directory) : m_tree(directory.projectTreeWidget()) {
        QMenu *file = menuBar()->addMenu("&File");
        // The object names are set before the menus are filled, as the menus are looked up by name
        // and not by their titles.
        file->setObjectName("fileMenu");
        QMenu *projectMenu = menuBar()->addMenu("&Project");
        projectMenu->setObjectName("projectMenu");
        directory.populateMainMenu(menuBar());
        QDockWidget *warnings = new QDockWidget("Warnings", this);
        QDockWidget *history = new QDockWidget("History", this);
        directory.setWarningContainer(warnings);
        directory.setHistoryContainer(history);
        addDockWidget(Qt::BottomDockWidgetArea, warnings);
        addDockWidget(Qt::BottomDockWidgetArea, history);
        QDockWidget *tree = new QDockWidget("Project", this);
        tree->setWidget(directory.projectTreeWidget());
        addDockWidget(Qt::LeftDockWidgetArea, tree);
        m_mdi = new QMdiArea;
        setCentralWidget(m_mdi);
        // Connected while no view exists yet, so the views made later are placed. addSubWindow
        // puts the view into a sub-window, which the window then deletes with its other children.
        // The suggested area and orientation are ignored.
        QObject::connect(&directory, &Directory::newWidgetAvailable,
                         [this](QWidget *widget, Qt::DockWidgetArea, Qt::Orientation) {
                           m_mdi->addSubWindow(widget)->show();
                         });
      }
      ~TestWindow() override {
        // The project tree belongs to the directory, which may have gone first.
        if (m_tree) {
          // The dock has become the tree's parent and would delete it along with the window.
          // Detaching it leaves the tree to the directory, which can outlive this window.
          m_tree->setParent(nullptr);
        }
      }

    private:
      // Turns null by itself when the directory deletes its tree, which makes the check in the
      // destructor valid in either order.
      QPointer<ProjectTreeWidget> m_tree;
      QMdiArea *m_mdi;
  };

  class DirectoryTest : public ::testing::Test {
    protected:
      //! A cube DN view holds the match tool, whose editor makes its registrar from the registry.
      static void SetUpTestSuite() {
        // Runs once, ahead of the fixture's tests. The window tests do not use this fixture and
        // call it themselves.
        installAutoRegPlugins();
      }

      //! Views have no parent; the window program would own them.
      void TearDown() override {
        // TearDown comes before the fixture's members are destroyed, so the directory can still be
        // asked for the views left open by a test.
        qDeleteAll(m_directory.cubeDnViews());
        qDeleteAll(m_directory.imageFileListViews());
      }

      Project *project() { return m_directory.project(); }

      //! Images in import1 as an import files them.
      ImageList *images(int count) {
        // Writes i0, i1 and so on with their labels, then returns the list the project made of
        // them. The project owns that list; the local batch is just the carrier.
        const QString folder = project()->imageDataRoot() + "/import1";
        ImageList batch;
        for (int i = 0; i < count; i++) {
          const QString name = folder + QString("/i%1").arg(i);
          writeImageCube(name + ".cub", true, true);
          batch.append(new Image(writeExternalLabel(name + ".ecub", name + ".cub")));
        }
        project()->addImages(batch);
        return project()->images().last();
      }

      bool settle() { return settleHistory(project()); }

      template <typename Order>
      Order *run(ImageList *list) {
        // Adding the order runs it and hands it to the project, which keeps it in its history. The
        // returned pointer is therefore for looking at, not for deleting. A null list or one the
        // order cannot run on is not handled here.
        Order *order = new Order(project());
        order->setData(list);
        project()->addToProject(order);
        EXPECT_TRUE(settle());
        return order;
      }

      PrivateTemp m_temp;
      Directory m_directory;
  };
}

TEST(DirectoryActionsTest, RestructuringMergesTheActionsOfSeveralViews) {
  QAction zoomOne("Zoom Fit", nullptr), zoomTwo("Zoom Fit", nullptr), front("Bring to Front", nullptr);
  // Null entries stand for separators. They are put first, twice in a row and last, the places
  // where a merge must drop them.
  QList<QAction *> first{nullptr, &front, nullptr, nullptr, &zoomOne, nullptr};
  QList<QAction *> second{&zoomTwo};
  // "Bring to Front" comes from one view, so it gets that view's name added. "Zoom Fit" comes from
  // two and becomes a single entry with a submenu.
  const QList<QAction *> merged = Directory::restructureActions(
      {qMakePair(QString("Footprint View 2"), first), qMakePair(QString("Footprint View 1"), second)});
  EXPECT_EQ((QStringList{"Bring to Front on Footprint View 2", "--", "Zoom Fit"}), texts(merged))
      << "no separator first, last or twice";
  ASSERT_NE(nullptr, merged[2]->menu());
  // The submenu is sorted by view name, although view 2 was passed first. After a separator comes
  // "All", which must trigger the action of both views.
  const QList<QAction *> submenu = merged[2]->menu()->actions();
  EXPECT_EQ((QStringList{"Footprint View 1", "Footprint View 2", "", "All"}), texts(submenu));
  QSignalSpy one(&zoomOne, SIGNAL(triggered()));
  QSignalSpy two(&zoomTwo, SIGNAL(triggered()));
  submenu.last()->trigger();
  EXPECT_EQ(1, one.count());
  EXPECT_EQ(1, two.count());
  // The caller owns what the merge made: the submenu, its action and "All".
  delete submenu.last();
  delete merged[2]->menu();
  delete merged[2];
  EXPECT_TRUE(Directory::restructureActions({}).isEmpty());
}

TEST_F(DirectoryTest, MenusGetClonesAndSaveFollowsTheCleanState) {
  // The bar has a file menu and no project menu, so filling it must cope with a menu that is
  // missing.
  QMenuBar bar;
  QMenu *file = bar.addMenu("File");
  file->setObjectName("fileMenu");
  m_directory.populateMainMenu(&bar);
  EXPECT_EQ((QStringList{"Import &Control Networks...", "Import &Images...", "", "&Open Project",
                         "", "&Save Project", "Save Project &As", "", "&Export Control Network...",
                         "Export I&mages...", ""}),
            texts(file->actions()));
  // Separators count as actions, so the save entry sits at index 5, after three other entries and
  // two separators.
  QAction *save = file->actions()[5];
  EXPECT_EQ(QKeySequence(Qt::CTRL + Qt::Key_S), save->shortcut());
  EXPECT_FALSE(save->isEnabled()) << "nothing to save";
  // A rename puts an order on the undo stack, which makes the project differ from its clean state
  // and so enables saving.
  project()->addToProject(new RenameProjectWorkOrder("Changed", project()));
  ASSERT_TRUE(settle());
  EXPECT_TRUE(save->isEnabled());
  m_directory.populateMainMenu(&bar);
  // The menu holds 11 actions including separators, so filling it twice gives 22.
  EXPECT_EQ(22, file->actions().count()) << "a second call adds every entry again";

  EXPECT_EQ("Undo Rename Project To [Changed]", m_directory.undoAction()->text())
      << "an empty prefix gives Qt 5's own";
  EXPECT_TRUE(m_directory.progressBars().isEmpty());
}

TEST_F(DirectoryTest, ContextActionsAreClonesInPrototypeOrder) {
  ImageList *list = images(2);
  const QList<QAction *> forImages = m_directory.supportedActions(list);
  EXPECT_EQ((QStringList{"View Raw &Cubes...", "View &Footprints...", "View File &Names...", "Export I&mages..."}),
            texts(forImages));
  // The clones belong to the caller, so they are deleted as soon as their texts have been
  // compared.
  qDeleteAll(forImages);
  const QList<QAction *> forProject = m_directory.supportedActions(WorkOrder::ProjectContext);
  EXPECT_EQ(QStringList{"&Rename Project..."}, texts(forProject));
  qDeleteAll(forProject);
  // An empty selection of controls offers nothing, rather than entries that would have nothing to
  // work on.
  EXPECT_TRUE(m_directory.supportedActions(QList<Control *>()).isEmpty());
}

TEST_F(DirectoryTest, ViewsAreNumberedByTheLivingViewsAndAnnounced) {
  // The spy stores signal arguments as QVariants, which needs these enum types registered before
  // it is made.
  qRegisterMetaType<Qt::DockWidgetArea>();
  qRegisterMetaType<Qt::Orientation>();
  QSignalSpy announced(&m_directory,
                       SIGNAL(newWidgetAvailable(QWidget *, Qt::DockWidgetArea, Qt::Orientation)));
  Workspace *first = m_directory.addCubeDnView();
  Workspace *second = m_directory.addCubeDnView();
  EXPECT_EQ("Cube DN View 1", first->windowTitle());
  EXPECT_EQ("Cube DN View 2", second->objectName());
  // A new view's number is the count of living views plus one. With one of two deleted, the next
  // is 1 + 1 = 2, so it repeats a title already in use: titles do not identify a view.
  delete first;
  Workspace *third = m_directory.addCubeDnView();
  EXPECT_EQ("Cube DN View 2", third->windowTitle()) << "two views live";
  EXPECT_EQ((QList<Workspace *>{second, third}), m_directory.cubeDnViews());
  ImageFileListWidget *list = m_directory.addImageFileListView();
  EXPECT_EQ("File List 1", list->windowTitle());
  // Three cube views and one file list were announced, so index 3 is the file list and index 0 the
  // first cube view.
  ASSERT_EQ(4, announced.count());
  EXPECT_EQ(Qt::LeftDockWidgetArea, announced[3][1].value<Qt::DockWidgetArea>());
  EXPECT_EQ(Qt::RightDockWidgetArea, announced[0][1].value<Qt::DockWidgetArea>());
}

TEST_F(DirectoryTest, CubeViewOrdersOpenAndCloseExactlyTheirSubWindows) {
  ImageList *list = images(3);
  CubeViewportViewWorkOrder prototype(project());
  QList<Image *> many;
  // Repeating one image is enough, as the limit counts entries: 49 are accepted, and the append
  // below makes 50, which are refused. The name fortyNine no longer fits after that.
  for (int i = 0; i < 49; i++) many << list->first();
  ImageList fortyNine(many);
  EXPECT_TRUE(prototype.isExecutable(&fortyNine));
  fortyNine.append(list->first());
  EXPECT_FALSE(prototype.isExecutable(&fortyNine));

  // No cube view is open yet, so the order makes a new one without asking which view to use.
  auto *order = run<CubeViewportViewWorkOrder>(list);
  EXPECT_EQ("View image DN data of list [import1] in new cube DN view", order->bestText());
  ASSERT_EQ(1, m_directory.cubeDnViews().count());
  Workspace *view = m_directory.cubeDnViews().first();
  ASSERT_EQ(3, view->cubeViewportList()->count());
  EXPECT_EQ((*list)[1]->cube(), (*view->cubeViewportList())[1]->cube()) << "in list order";

  // A sub-window closed since the viewport list was built is skipped, not touched.
  QMdiSubWindow *closed = view->mdiArea()->subWindowList()[0];
  // Deleting the sub-window directly stands for a user closing it, without the order or the image
  // taking part.
  delete closed;
  EXPECT_EQ(nullptr, view->imageToMdiWidget((*list)[0]));
  ASSERT_NE(nullptr, view->imageToMdiWidget((*list)[2]));

  // An image whose cube goes takes its sub-window with it first.
  (*list)[1]->closeCube();
  // Of three sub-windows, one was deleted and one went with its cube, which leaves the third
  // image's.
  EXPECT_EQ(1, view->mdiArea()->subWindowList().count());

  // A second order into the existing view, then its undo closes only its own sub-windows.
  ImageList two(QList<Image *>{(*list)[0], (*list)[1]});
  {
    // With a view already open the order asks where to show the images. Index 0 is the existing
    // view; the file list test picks index 1 to get a new one.
    ModalAnswerer answerer("cube-view");
    answerer.answer("OK", [](QDialog *dialog) {
      dialog->findChild<QComboBox *>()->setCurrentIndex(0);
    });
    auto *existing = run<CubeViewportViewWorkOrder>(&two);
    EXPECT_EQ("View [2] image DN data in cube DN view [Cube DN View 1]", existing->bestText());
  }
  // The one that was left plus the two just opened make three. The undo must return to one, so the
  // order has to know which sub-windows it opened itself.
  EXPECT_EQ(3, view->mdiArea()->subWindowList().count());
  project()->undoStack()->undo();
  ASSERT_TRUE(settle());
  EXPECT_EQ(1, view->mdiArea()->subWindowList().count());
  project()->undoStack()->undo();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(m_directory.cubeDnViews().isEmpty()) << "the new view goes with its order";
  // The first order made its view, so redoing it has to build another, as the undo deleted the
  // earlier one.
  project()->undoStack()->redo();
  ASSERT_TRUE(settle());
  EXPECT_EQ(1, m_directory.cubeDnViews().count());
}

TEST_F(DirectoryTest, TheSlowOperationQuestionComesAboveTenCubes) {
  ImageList *list = images(1);
  // The two counts lie on either side of the limit: 10 opens without a question, and 11 asks
  // first. The answer "No" makes execute return false, so the order is not carried out.
  for (int count : {10, 11}) {
    SCOPED_TRACE(count);
    QList<Image *> repeated;
    for (int i = 0; i < count; i++) repeated << list->first();
    ImageList many(repeated);
    CubeViewportViewWorkOrder order(project());
    order.setData(&many);
    ModalAnswerer answerer("slow-cubes");
    answerer.answer("No");
    EXPECT_EQ(count == 10, order.execute());
    // With 10 images the prepared answer stays unused, and the empty record proves that no box
    // appeared.
    ASSERT_EQ(count == 10 ? 0u : 1u, answerer.seen().size());
    if (count == 11) {
      EXPECT_TRUE(answerer.seen()[0].text.startsWith("You are asking to open 11 images' DN data"));
      EXPECT_TRUE(answerer.seen()[0].text.contains("more than 10 cubes"));
    }
  }
}

TEST_F(DirectoryTest, FileListViewsAreSavedInTheDirectoryFileAndRestored) {
  ImageList *list = images(2);
  TemporaryFolder target;
  const QString saved = target.path() + "/saved";
  // Saved once with no views open, to show that the file is still written, with an empty root
  // element.
  project()->save(FileName(saved + "0"), true);
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<directory/>\n",
            contentsOf(saved + "0/directory.xml"));

  run<ImageFileListViewWorkOrder>(list);
  {
    ModalAnswerer answerer;
    answerer.answer("OK", [](QDialog *dialog) {
      // One file list is already open at index 0, so index 1 stands for a new view. That gives the
      // two views expected below.
      dialog->findChild<QComboBox *>()->setCurrentIndex(1);
    });
    run<ImageFileListViewWorkOrder>(list);
  }
  ASSERT_EQ(2, m_directory.imageFileListViews().count());
  project()->save(FileName(saved), true);
  const QByteArray xml = contentsOf(saved + "/directory.xml");
  // One element is written for each open view, although both show the same image list.
  EXPECT_EQ(2, xml.count("<imageFileList>"));

  // The last view's order undoes by deleting that view.
  project()->undoStack()->undo();
  ASSERT_TRUE(settle());
  EXPECT_EQ(1, m_directory.imageFileListViews().count());
}


TEST(DirectoryWindowTest, AProjectRunsEndToEndInATestWindow) {
  installAutoRegPlugins();
  PrivateTemp temp;
  TemporaryFolder target;
  const QString saved = target.path() + "/saved";
  {
    // The block ends the first directory and window before the saved project is opened again. The
    // window is declared second, so it goes first and must leave the project tree to the
    // directory.
    Directory directory;
    TestWindow window(directory);
    window.resize(1400, 900);
    window.show();
    Project *project = directory.project();
    const QString folder = project->imageDataRoot() + "/import1";
    ImageList batch;
    for (const char *name : {"a", "b"}) {
      writeImageCube(folder + "/" + name + ".cub", true, true);
      batch.append(new Image(writeExternalLabel(folder + "/" + name + ".ecub", folder + "/" + name + ".cub")));
    }
    project->addImages(batch);
    ImageList *list = project->images().first();
    // Three orders are queued without waiting in between; they work on different views, and the
    // wait below covers them together.
    ImageFileListViewWorkOrder *files = new ImageFileListViewWorkOrder(project);
    files->setData(list);
    project->addToProject(files);
    CubeViewportViewWorkOrder *cubes = new CubeViewportViewWorkOrder(project);
    cubes->setData(list);
    project->addToProject(cubes);
    Control *network =
        new Control(writeNetwork(project->cnetRoot() + "/controlNetworks1/a.net"));
    // The control is added before the grid order is given it, as the order works on a network the
    // project already holds.
    project->addControl(network);
    PointgridViewWorkOrder *grid = new PointgridViewWorkOrder(project);
    grid->setData(QList<Control *>{network});
    project->addToProject(grid);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cubes->isRedone() && files->isRedone() && grid->isRedone(); }, 10000));
    ASSERT_EQ(1, directory.pointgridViews().count());
    // Watches the frame around the grid view, so that the save further down can be shown to remove
    // the frame as well as the view inside it.
    QPointer<QWidget> gridFrame = directory.pointgridViews().first()->parentWidget();
    // The editor's trees rebuild and filter on the pool; its notifications come as events.
    for (int round = 0; round < 3; round++) {
      // Work finished on the pool can post events, and handling those can start more work, so
      // waiting and processing alternate for a few rounds.
      QThreadPool::globalInstance()->waitForDone();
      QCoreApplication::processEvents();
    }
    project->warn("A warning in its tree");
    QTest::qWait(50);
    GuiScreenshot::save(&window, "window");
    EXPECT_EQ(1, directory.warningWidget()->topLevelItemCount());

    // Closing a cube from the file list while its DN view is open takes its sub-window first.
    Workspace *cubeView = directory.cubeDnViews().first();
    ASSERT_EQ(2, cubeView->mdiArea()->subWindowList().count());
    ImageTreeWidget *fileTree =
        directory.imageFileListViews().first()->findChild<ImageTreeWidget *>("Tree");
    fileTree->clearSelection();
    fileTree->treeItem(list->last())->setSelected(true);
    fileTree->requestCloseSelected();
    // Objects passed to deleteLater wait for the event loop. Sending the DeferredDelete events by
    // hand ends them now, before the counts are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(1, cubeView->mdiArea()->subWindowList().count());
    // The image leaves the project's list as well, so what is saved later holds one image.
    EXPECT_EQ(1, list->count());
    // Saving a temporary project with its views open moves it; the views let go of its cubes,
    // and the pointgrid view closes before the network it shows is deleted.
    ModalAnswerer where("save-temporary");
    where.answer("Save", [&](QDialog *dialog) {
      static_cast<QFileDialog *>(dialog)->selectFile(saved);
    });
    project->save();
    ASSERT_EQ(1u, where.seen().size());
    EXPECT_TRUE(gridFrame.isNull());
    EXPECT_TRUE(directory.pointgridViews().isEmpty());
  }
  // The closed image's files stay in the temporary folder (the project no longer knows them).
  removeOwnTemporaryFolders();

  Directory reopened;
  TestWindow window(reopened);
  // Messages printed while opening are collected and dropped. The capture has to be ended again,
  // since a second one must not start while it runs.
  testing::internal::CaptureStderr();
  reopened.project()->open(saved);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(1, reopened.imageFileListViews().count()) << "the file list view comes back";
  EXPECT_EQ("File List 1", reopened.imageFileListViews().first()->windowTitle());

  // A damaged directory.xml opened from the menu shows the "Error" box; the window goes on.
  TemporaryFolder damaged;
  for (const char *file : {"project.xml", "history.xml", "warnings.xml"}) {
    // Makes an empty root element from the file name: "history.xml" gives "<history/>".
    damaged.writeFile(file, QString("<%1/>").arg(QString(file).section('.', 0, 0)).toUtf8());
  }
  // Replaces the project file from the loop with one that has a name. The folder gets no
  // directory.xml, and that is the file the error text must mention.
  damaged.writeFile("project.xml", "<project name=\"Damaged\"/>");
  // The opened project left this process's temporary folder behind; the next project needs it.
  removeOwnTemporaryFolders();
  Directory fresh;
  // The switch is shared by the whole application, so it is turned off again once the box has been
  // answered; other tests expect no boxes.
  GuiTestApplication::showErrorBoxes(true);
  ModalAnswerer answerer("damaged-directory");
  // The answers are used in the order given: first the file dialog, then the error box, which is
  // why the box is at index 1 of what was seen.
  answerer.answer("Choose", [&](QDialog *dialog) {
    static_cast<QFileDialog *>(dialog)->selectFile(damaged.path());
  }).answer("OK");
  OpenProjectWorkOrder prototype(fresh.project());
  std::unique_ptr<WorkOrder> entry(prototype.clone());
  // The timer triggers the clone from inside the event loop, as a click on a menu entry would,
  // rather than from the test's own call. The test owns the clone and keeps it until after the
  // loop has run.
  QTimer::singleShot(0, entry.get(), SLOT(trigger()));
  QTest::qWait(0);
  QCoreApplication::sendPostedEvents();
  GuiTestApplication::showErrorBoxes(false);
  ASSERT_EQ(2u, answerer.seen().size());
  EXPECT_EQ("Error", answerer.seen()[1].title);
  EXPECT_TRUE(answerer.seen()[1].text.contains("directory.xml"));
}

namespace {
  //! The entry of that text in the window's menu of that object name.
  QAction *menuEntry(QMainWindow &window, const QString &menu, const QString &text) {
    // The menu must exist under that object name, as the result of the search is used directly. A
    // missing entry is recorded as a failure before null is returned.
    for (QAction *action : window.menuBar()->findChild<QMenu *>(menu)->actions()) {
      if (action->text() == text) return action;
    }
    ADD_FAILURE() << "no entry " << text.toStdString();
    return nullptr;
  }
}

// A menu's entries are the menu's own, and so was the copy of an entry that
// the project put on its undo stack: closing the window deleted it under the
// stack, which deleted it again when the directory went. The workbench ends
// its directory first and its window then; either order must hold, with the
// project's views open in the window.
TEST(DirectoryWindowTest, OrdersFromTheMenusOutliveTheWindowClosedInEitherOrder) {
  installAutoRegPlugins();
  for (bool windowFirst : {true, false}) {
    SCOPED_TRACE(windowFirst ? "window first" : "directory first");
    // Made afresh in each pass and declared before the directory and window, so both passes start
    // with an unused temporary area that outlasts them.
    PrivateTemp temp;
    TemporaryFolder sources;
    // The cube lies outside the project, so the import from the menu has a real source to bring
    // in.
    const QString cube = writeImageCube(sources.filePath("a.cub"), true, true);
    auto directory = std::make_unique<Directory>();
    // The window needs the directory when it is made, so the order of creation is fixed. Holding
    // both by pointer lets the end of the loop choose which goes first.
    auto window = std::make_unique<TestWindow>(*directory);
    window->show();
    {
      ModalAnswerer answerer("menu-order");
      // Three boxes are expected in this order: the file dialog of the import, a question during
      // the import, and the rename dialog. The check on pending proves that each one came.
      answerer.answer("Open", [&](QDialog *dialog) { static_cast<QFileDialog *>(dialog)->selectFile(cube); })
          .answer("No")
          .answer("OK", [](QDialog *dialog) { dialog->findChild<QLineEdit *>()->setText("Renamed"); });
      menuEntry(*window, "fileMenu", "Import &Images...")->trigger();
      menuEntry(*window, "projectMenu", "&Rename Project...")->trigger();
      EXPECT_EQ(0, answerer.pending());
    }
    Project *project = directory->project();
    // The import may still be running after its trigger returns, and the view orders need its
    // list, so the test waits until the project holds it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return project->images().count() == 1; }, 10000));
    ImageList *list = project->images().first();
    // The fixture cube has no camera, which the views say on standard error.
    testing::internal::CaptureStderr();
    for (WorkOrder *view : QList<WorkOrder *>{new ImageFileListViewWorkOrder(project),
                                              new CubeViewportViewWorkOrder(project),
                                              new Footprint2DViewWorkOrder(project)}) {
      view->setData(list);
      project->addToProject(view);
    }
    // The import, the rename and three view orders make five. QPointers let the test notice an
    // order that is deleted, without touching it.
    QList<QPointer<WorkOrder>> orders;
    for (WorkOrder *order : project->workOrderHistory()) orders << order;
    ASSERT_EQ(5, orders.count());
    ASSERT_TRUE(QTest::qWaitFor([&] {
      return std::all_of(orders.begin(), orders.end(), [](WorkOrder *order) { return order->isRedone(); });
    }, 10000));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ("Renamed", project->name());
    window->resize(1200, 800);
    GuiScreenshot::save(window.get(), windowFirst ? "menu-order-window" : "menu-order-window-2");
    if (windowFirst) {
      // The menus go with the window and take their entries along. The orders must still be there,
      // and the stack must still count five, before the directory is ended.
      window.reset();
      for (const QPointer<WorkOrder> &order : orders) {
        ASSERT_FALSE(order.isNull()) << "the project keeps its orders";
      }
      EXPECT_EQ(5, project->undoStack()->count());
      directory.reset();
    }
    else {
      // Here the directory deletes the project tree and the orders while the window still stands.
      // The window's destructor then finds its tree pointer null and leaves it alone.
      directory.reset();
      window.reset();
    }
  }
}
