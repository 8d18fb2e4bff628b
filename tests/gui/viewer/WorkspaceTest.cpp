/*
 * Opens small cubes in a workspace and checks the sub-windows, viewports and signals that follow.
 * The fixture is built anew for each test, so the workspace starts without viewports and the cube
 * file is fresh. Tests reach the frames through windows() and the pictures through
 * cubeViewportList(). Pictures load on the event loop, so a test that reads pixels or progress
 * must first let events run. A closed sub-window likewise stays allocated until its deferred
 * delete is delivered.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "ErrorExpectations.h"
#include "GuiScreenshot.h"
#include "IException.h"
#include "MdiCubeViewport.h"
#include "ModalAnswerer.h"
#include "ToolTesting.h"
#include "ViewerTesting.h"
#include "ViewportBuffer.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class WorkspaceTest : public ::testing::Test {
    protected:
      WorkspaceTest() : window(new QWidget), workspace(new Workspace(false, window.get())) {
        window->resize(600, 500);
        workspace->resize(600, 500);
        tool = new RecordingTool(workspace, "T");
        tool->addTo(workspace);
        cubePath = writeCube(folder.filePath("three.cub"), 40, 30, 3);
      }

      // Creation order keeps an index tied to the order of the add calls, whichever window is
      // active: windows()[0] is the oldest and last() the newest.
      QList<QMdiSubWindow *> windows() const {
        return workspace->mdiArea()->subWindowList(QMdiArea::CreationOrder);
      }

      // Members are destroyed in reverse order, so the window goes before the folder that holds
      // its cubes.
      TemporaryFolder folder;
      QString cubePath;
      // Must stay declared before workspace, whose initializer already uses window.get().
      std::unique_ptr<QWidget> window;
      Workspace *workspace;
      RecordingTool *tool;
  };
}

TEST_F(WorkspaceTest, EachCubeHasASubWindowWithAProgressBarBelowThePicture) {
  QList<MdiCubeViewport *> added;
  QObject::connect(workspace, &Workspace::cubeViewportAdded,
                   [&](MdiCubeViewport *viewport) { added << viewport; });
  window->show();
  workspace->addCubeViewport(cubePath);
  workspace->addCubeViewport(cubePath);
  ASSERT_EQ(windows().size(), 2);
  ASSERT_EQ(added.size(), 2);
  ViewportMdiSubWindow *sub = qobject_cast<ViewportMdiSubWindow *>(windows()[0]);
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_TRUE(sub->testOption(QMdiSubWindow::RubberBandMove));
  EXPECT_TRUE(sub->testOption(QMdiSubWindow::RubberBandResize));
  QProgressBar *progress = sub->widget()->findChild<QProgressBar *>();
  ASSERT_NE(progress, nullptr);
  // QRect::bottom() is the last row inside the rectangle, so a bar that starts on the next row
  // passes and one that shares a row fails.
  EXPECT_GT(progress->geometry().top(), sub->viewport()->geometry().bottom());
  ASSERT_TRUE(QTest::qWaitFor([&]() { return progress->value() == 100; }, 20000));
  QVector<MdiCubeViewport *> *list = workspace->cubeViewportList();
  ASSERT_EQ(list->size(), 2);
  EXPECT_EQ(added[0], list->at(0));
  EXPECT_EQ(list->at(1), tool->cubeViewportList()->at(1));
  GuiScreenshot::save(window.get(), "workspace-two-cubes");
}

// The bar reads 100 % as soon as the picture is loaded, not only at the
// progress timer's next tick, in gray and in colour.
TEST_F(WorkspaceTest, TheProgressBarIsFullOnceThePictureIsLoaded) {
  window->show();
  for (const QString &name : {cubePath, cubePath + "+3,2,1"}) {
    SCOPED_TRACE(name.toStdString());
    workspace->addCubeViewport(name);
    ViewportMdiSubWindow *sub = qobject_cast<ViewportMdiSubWindow *>(windows().last());
    ASSERT_NE(sub, nullptr);
    MdiCubeViewport *vp = sub->viewport();
    QProgressBar *progress = sub->widget()->findChild<QProgressBar *>();
    ASSERT_NE(progress, nullptr);
    const auto loaded = [vp]() {
      // Gray and colour views use different buffers; the ones a view lacks are null and are
      // skipped.
      for (ViewportBuffer *buffer :
           {vp->grayBuffer(), vp->redBuffer(), vp->greenBuffer(), vp->blueBuffer()}) {
        if (buffer && buffer->working()) return false;
      }
      // With no buffer at all the loop finds nothing working, so at least one must exist before
      // the picture counts as loaded.
      return vp->grayBuffer() || vp->redBuffer();
    };
    // Woken by each event rather than by a clock, so that the check follows the last reply.
    QTimer tick;
    // WaitForMoreEvents blocks while the queue is empty; this tick wakes it every 20 ms so that
    // the 20 second limit is still checked.
    tick.start(20);
    QElapsedTimer clock;
    clock.start();
    while (!loaded() && clock.elapsed() < 20000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    ASSERT_TRUE(loaded());
    // No event may run between loaded() and this read, or a later progress tick could fill the bar
    // and hide a late update.
    EXPECT_EQ(100, progress->value());
  }
  GuiScreenshot::save(window.get(), "loaded-progress");
}

TEST_F(WorkspaceTest, AttributeBandsChooseRgbOnlyWhenThreeAreListed) {
  struct Case {
    const char *suffix;
    bool color;
    // Bands count positions in the listed names, not in the file: "+3,2,1" gives red 1, green 2,
    // blue 3, and "+2" gives gray 1. A 0 marks a band that its case does not check.
    int red, green, blue, gray;
  } cases[] = {{"+3,2,1", true, 1, 2, 3, 0}, {"+2", false, 0, 0, 0, 1},
               {"+3,1", false, 0, 0, 0, 1}, {"", false, 0, 0, 0, 1}};
  for (const Case &c : cases) {
    workspace->addCubeViewport(cubePath + c.suffix);
    MdiCubeViewport *viewport = workspace->cubeViewportList()->last();
    EXPECT_EQ(viewport->isColor(), c.color) << c.suffix;
    if (c.color) {
      EXPECT_EQ(viewport->redBand(), c.red);
      EXPECT_EQ(viewport->greenBand(), c.green);
      EXPECT_EQ(viewport->blueBand(), c.blue);
    }
    else {
      EXPECT_EQ(viewport->grayBand(), c.gray) << c.suffix;
    }
  }
}

TEST_F(WorkspaceTest, ACubeThatCannotBeOpenedReachesTheCaller) {
  EXPECT_THROW(workspace->addCubeViewport(folder.filePath("missing.cub")), IException);
  EXPECT_TRUE(windows().isEmpty());
}

TEST_F(WorkspaceTest, BrowsingReplacesTheMostRecentView) {
  workspace->addBrowseView(cubePath);
  ASSERT_EQ(windows().size(), 1);
  workspace->addCubeViewport(cubePath + "+3,2,1");
  // The QPointer turns null when the sub-window is destroyed, where a raw pointer would dangle.
  QPointer<QMdiSubWindow> newest = windows().last();
  workspace->addBrowseView(cubePath);
  // Two windows remain: the first browse view, and the new one in place of the colour view.
  ASSERT_EQ(windows().size(), 2);
  EXPECT_TRUE(newest.isNull());
  EXPECT_FALSE(workspace->cubeViewportList()->last()->isColor());
}

TEST_F(WorkspaceTest, TheActiveWindowFollowsTheActivationHistory) {
  window->show();
  for (int i = 0; i < 3; i++) workspace->addCubeViewport(cubePath);
  QList<QMdiSubWindow *> subs = windows();
  // A copy, because closing subs[0] shrinks the workspace's own list to two, and index 2 is read
  // afterwards.
  QVector<MdiCubeViewport *> viewports = *workspace->cubeViewportList();
  workspace->mdiArea()->setActiveSubWindow(subs[0]);
  EXPECT_EQ(workspace->mdiArea()->activeSubWindow(), subs[0]);
  workspace->mdiArea()->setActiveSubWindow(subs[1]);
  // The history is now 0, 1, 0, so closing 0 must fall back to 1 and not to 2, the newest window.
  workspace->mdiArea()->setActiveSubWindow(subs[0]);
  subs[0]->close();
  // close() only posts the deletion, and processing ordinary events here would not deliver it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(workspace->mdiArea()->activeSubWindow(), subs[1]);
  EXPECT_EQ(workspace->cubeViewportList()->size(), 2);
  QList<MdiCubeViewport *> activated;
  // Connected only now, so the earlier activations are not counted.
  QObject::connect(workspace, &Workspace::cubeViewportActivated,
                   [&](MdiCubeViewport *viewport) { activated << viewport; });
  workspace->mdiArea()->setActiveSubWindow(subs[2]);
  ASSERT_EQ(activated.size(), 1);
  EXPECT_EQ(activated[0], viewports[2]);
}

TEST_F(WorkspaceTest, AViewportThatRefusesToCloseKeepsItsWindow) {
  window->show();
  workspace->addCubeViewport(cubePath);
  workspace->addCubeViewport(cubePath);
  MdiCubeViewport *viewport = workspace->cubeViewportList()->first();
  // Marks the viewport as changed, which makes closing it ask first.
  viewport->cubeChanged(true);
  QSignalSpy closed(viewport, &CubeViewport::viewportClosed);

  ModalAnswerer answerer;
  // Queued before close(), which does not return until its modal box is answered.
  answerer.answer("Cancel");
  EXPECT_FALSE(windows()[0]->close());
  EXPECT_EQ(windows().size(), 2);
  EXPECT_EQ(closed.size(), 0);
  answerer.answer("Cancel");
  EXPECT_FALSE(workspace->confirmClose());

  answerer.answer("Discard");
  QPointer<MdiCubeViewport> gone = viewport;
  EXPECT_TRUE(windows()[0]->close());
  EXPECT_EQ(closed.size(), 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
  EXPECT_EQ(windows().size(), 1);
  // The remaining viewport was never changed, so no box appears and no further answer is needed.
  EXPECT_TRUE(workspace->confirmClose());
  EXPECT_EQ(answerer.pending(), 0);
}

// The viewport sees the listed bands as bands 1 to 3 of the cube.
TEST_F(WorkspaceTest, ListedBandsShowTheCubeBandsTheNameListsInThatOrder) {
  window->show();
  ModalAnswerer answerer;
  const QString five = writeCube(folder.filePath("five.cub"), 40, 30, 5);
  workspace->addCubeViewport(five + "+5,4,2");
  MdiCubeViewport *viewport = workspace->cubeViewportList()->last();
  ASSERT_TRUE(viewport->isColor());
  ASSERT_TRUE(QTest::qWaitFor(
      [&]() {
        return !viewport->redBuffer()->working() && !viewport->greenBuffer()->working() &&
               !viewport->blueBuffer()->working();
      },
      20000));
  const QRect rect = viewport->redBuffer()->bufferXYRect();
  double sample = 0.0, line = 0.0;
  // Finds which cube pixel lies at the buffer's top left corner, the one that getLine(0)[0] holds.
  viewport->viewportToCube(rect.left(), rect.top(), sample, line);
  // Rounds to the nearest whole pixel, as 12.7 to 13; a plain cast would give 12.
  const int s = int(sample + 0.5), l = int(line + 0.5);
  EXPECT_EQ(viewport->redBuffer()->getLine(0)[0], defaultValue(s, l, 5));
  EXPECT_EQ(viewport->greenBuffer()->getLine(0)[0], defaultValue(s, l, 4));
  EXPECT_EQ(viewport->blueBuffer()->getLine(0)[0], defaultValue(s, l, 2));
  EXPECT_TRUE(answerer.seen().empty());
}
