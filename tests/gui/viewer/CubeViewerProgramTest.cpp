/*
 * Runs the cube viewer's start-up inside the test process: first a window that opens a list of
 * cubes, then the hand-over by which a later start passes its cubes through a Unix socket to a
 * viewer already listening. Cubes open and load while the event loop runs, so most steps wait for
 * a condition with settleUntil before they look at the result. Both tests change state of the
 * whole process, the application name and in one case the user name, and put it back at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include "AutoRegPlugins.h"
#include "CameraPlugins.h"
#include "ChipCubes.h"
#include "CubeViewerProgram.h"
#include "DamagedCubes.h"
#include "EventLoopWait.h"
#include "FramerCube.h"
#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "MdiCubeViewport.h"
#include "ModalAnswerer.h"
#include "SocketThread.h"
#include "SpotTexture.h"
#include "ViewerTesting.h"
#include "ViewportBuffer.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // A buffer pointer can be null, and such a buffer is passed over. An empty list counts as
  // loaded, so callers wait for the expected number of viewports first.
  bool loaded(Workspace *workspace) {
    for (MdiCubeViewport *vp : *workspace->cubeViewportList()) {
      for (ViewportBuffer *buffer :
           {vp->grayBuffer(), vp->redBuffer(), vp->greenBuffer(), vp->blueBuffer()}) {
        if (buffer && buffer->working()) return false;
      }
    }
    return true;
  }

  // Gives null without recording a failure, so the caller has to check the result.
  QAction *actionOf(QMenu *menu, const QString &text) {
    for (QAction *action : menu->actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }
}


TEST(CubeViewerProgram, OpensItsCubesInOrderAndGoesOnPastADamagedOne) {
  installCameraPlugins();
  installAutoRegPlugins();
  TemporaryFolder folder;
  FramerCube framer(folder.path());
  const QStringList cubes = {
      framer.storedCube("first.cub", FramerFrame{64, 64, 16, 1, 1}),
      writeCube(folder.filePath("colour.cub"), 80, 60, 3) + "+3,2,1",
      DamagedCubes::unreadableLabel(folder),
      framer.storedCube("second.cub", FramerFrame{64, 64, 16, 1, 1}),
  };
  // Just the two stored cubes get the texture. The shift by i sets them apart: its origin falls on
  // sample 32 in the first and on sample 29 in the last.
  for (int i : {0, 3}) {
    fillCube(cubes[i], [i](int s, int l) { return spotTexture((s - 32 + i) / 4.0, (l - 32) / 4.0); });
  }
  const QString name = QCoreApplication::applicationName();
  // A settings file from an earlier run would make the check after closing pass by itself, and
  // could also shape this window.
  QFile::remove(QDir::homePath() + "/.Tavi/cubescope/MainWindow.config");

  ModalAnswerer answerer("viewer");
  // The damaged cube brings up a modal error box while the list is being opened, so its answer
  // must be waiting by then.
  answerer.answer("OK");
  GuiTestApplication::showErrorBoxes(true);
  std::unique_ptr<ViewportMainWindow> window(CubeViewerProgram::createWindow(cubes));
  EXPECT_EQ(QCoreApplication::applicationName(), "cubescope");
  EXPECT_EQ(window->windowTitle(), "cubescope");
  window->show();
  Workspace *workspace = window->workspace();
  // Four names but three viewports: the damaged cube gets none, and the one after it still opens.
  ASSERT_TRUE(settleUntil([&] { return workspace->cubeViewportList()->size() == 3; }));
  GuiTestApplication::showErrorBoxes(false);
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  EXPECT_TRUE(answerer.unanswered().isEmpty());

  // A copy of the list, in which the damaged cube leaves no gap: position 2 holds the cube named
  // fourth.
  QVector<MdiCubeViewport *> viewports = *workspace->cubeViewportList();
  EXPECT_EQ(viewports[0]->cube()->fileName(), cubes[0]);
  EXPECT_TRUE(viewports[1]->isColor());
  EXPECT_FALSE(viewports[0]->isColor());
  EXPECT_EQ(viewports[2]->cube()->fileName(), cubes[3]);

  // The file tool first, then the viewer's tool set: menus in the order first named.
  QStringList menus;
  for (QAction *menu : window->menuBar()->actions()) menus << menu->text();
  EXPECT_EQ(menus, QStringList({"&File", "&View", "&Options", "&Window", "&Help"}));
  EXPECT_TRUE(window->permanentToolBar()->actions().last()->isSeparator());

  // The window goes on: a zoom and a band change.
  ASSERT_TRUE(settleUntil([&] { return loaded(workspace); }));
  // The zoom action works on the active viewport, so the one whose scale is measured is activated
  // first.
  workspace->mdiArea()->setActiveSubWindow(
      qobject_cast<QMdiSubWindow *>(viewports[0]->parentWidget()->parentWidget()));
  const double scale = viewports[0]->scale();
  QAction *zoomIn = actionOf(window->getMenu("&View"), "Zoom In");
  ASSERT_TRUE(zoomIn) << "no zoom in";
  zoomIn->trigger();
  EXPECT_GT(viewports[0]->scale(), scale);
  viewports[1]->viewGray(2);
  EXPECT_FALSE(viewports[1]->isColor());
  EXPECT_EQ(viewports[1]->grayBand(), 2);
  // Back to three bands, which makes the buffers load again; the waits that follow keep the
  // screenshot from catching a half-drawn image.
  viewports[1]->viewRGB(1, 2, 3);
  ASSERT_TRUE(settleUntil([&] { return loaded(workspace); }));
  workspace->mdiArea()->tileSubWindows();
  QCoreApplication::processEvents();
  ASSERT_TRUE(settleUntil([&] { return loaded(workspace); }));
  GuiScreenshot::save(window.get(), "cubescope");

  // Its settings follow the main window's, under the program's name.
  window->close();
  EXPECT_TRUE(QFile::exists(QDir::homePath() + "/.Tavi/cubescope/MainWindow.config"));
  window.reset();
  // createWindow renamed the application, and tests that run later in this process expect the old
  // name.
  QCoreApplication::setApplicationName(name);
}


TEST(CubeViewerProgram, LaterStartsHandTheirCubesToTheListeningViewer) {
  // A user of the test's own, so that no other viewer's socket is touched.
  const QByteArray user = qgetenv("USER");
  // The socket's path depends on the user name, so this has to come before socketPath is asked
  // for. The process id keeps test runs going on at the same time apart.
  qputenv("USER", "viewer-test-" + QByteArray::number(QCoreApplication::applicationPid()));
  installAutoRegPlugins();
  TemporaryFolder folder;
  const QString cube = writeCube(folder.filePath("handed.cub"), 50, 40);
  const QString socket = SocketThread::socketPath();
  EXPECT_FALSE(CubeViewerProgram::passToRunningViewer({cube})) << "nothing listens yet";

  // A killed viewer's socket file, bound but listened on by nobody, is taken away.
  {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socket);
    // The extra byte copies the terminating zero that QByteArray keeps behind its data.
    std::memcpy(address.sun_path, path.constData(), path.size() + 1);
    // The leading colons are needed because the local string named socket hides the system call.
    // Binding creates the file, and closing the descriptor does not remove it, which is the state
    // a killed viewer leaves.
    const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(left, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(left);
  }
  ASSERT_TRUE(QFile::exists(socket));
  // Nobody accepts on the left-over file, so the cube is not handed over, and the attempt itself
  // removes the file.
  EXPECT_FALSE(CubeViewerProgram::passToRunningViewer({cube}));
  EXPECT_FALSE(QFile::exists(socket));

  const QString name = QCoreApplication::applicationName();
  std::unique_ptr<ViewportMainWindow> window(CubeViewerProgram::createWindow({}));
  window->show();
  SocketThread *listener = CubeViewerProgram::listen(window.get());
  // The listener works in its own thread, so the socket shows up some time after listen returns.
  ASSERT_TRUE(settleUntil([&] { return QFile::exists(socket); }));
  EXPECT_TRUE(listener->isRunning());
  // Minimised on purpose, so that the later check can see the hand-over bring the window back.
  window->showMinimized();

  // A relative name reaches the viewer as the absolute one, and the viewer comes to the front.
  const QString current = QDir::currentPath();
  QDir::setCurrent(folder.path());
  EXPECT_TRUE(CubeViewerProgram::passToRunningViewer({"handed.cub"}));
  // Restored before the event loop runs again, so the sender has to make the name absolute. It
  // would no longer resolve from the directory that is current when the viewer opens it.
  QDir::setCurrent(current);
  Workspace *workspace = window->workspace();
  ASSERT_TRUE(settleUntil([&] { return workspace->cubeViewportList()->size() == 1; }));
  EXPECT_EQ(workspace->cubeViewportList()->first()->cube()->fileName(), cube);
  EXPECT_TRUE(settleUntil([&] { return !window->isMinimized(); }));
  ASSERT_TRUE(settleUntil([&] { return loaded(workspace); }));

  // The bands a name asks for travel with it.
  const QString colour = writeCube(folder.filePath("colour.cub"), 30, 20, 3);
  EXPECT_TRUE(CubeViewerProgram::passToRunningViewer({colour + "+3,2,1"}));
  ASSERT_TRUE(settleUntil([&] { return workspace->cubeViewportList()->size() == 2; }));
  MdiCubeViewport *coloured = workspace->cubeViewportList()->last();
  EXPECT_TRUE(coloured->isColor());
  ASSERT_TRUE(settleUntil([&] { return loaded(workspace); }));

  // The window gone, its listener has ended and left no socket for the next viewer to trip on.
  window.reset();
  // Destroying the window has to end the listener first, as the file must be gone as soon as reset
  // returns. The next hand-over then finds no viewer and reports false, as it did at the start.
  EXPECT_FALSE(QFile::exists(socket));
  EXPECT_FALSE(CubeViewerProgram::passToRunningViewer({cube}));
  QCoreApplication::setApplicationName(name);
  qputenv("USER", user);
}
