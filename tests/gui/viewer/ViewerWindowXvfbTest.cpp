/*
 * Drives shown viewer windows on a real X display, where the pointer and window positions can be
 * set and read back. The fixture skips each case without such a display, removes the stored main
 * window settings and writes a three-band cube. One case scrolls beneath a resting pointer and
 * reads the tracking label; the other closes a window and expects a second one to take up its
 * geometry from the stored settings. Both wait for the viewports' buffers, which fill while the
 * event loop runs.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTest>

#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "MdiCubeViewport.h"
#include "ToolPad.h"
#include "ToolTesting.h"
#include "TrackTool.h"
#include "ViewerTesting.h"
#include "ViewportBuffer.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

// The pointer and window positions are the X server's: these cases run on
// the display that scripts/with-xvfb gives the tests labelled xvfb.
static const bool onX = useXDisplay();

namespace {
  class ViewerOnX : public ::testing::Test {
    protected:
      void SetUp() override {
        // GTEST_SKIP returns from SetUp, so a skipped run leaves the settings alone and its test
        // body is not run.
        if (!onXDisplay()) {
          GTEST_SKIP() << "no X display: run the tests labelled xvfb through scripts/with-xvfb";
        }
        // The name is part of the settings path, so it must be set before settingsFileName() says
        // which file to remove.
        QCoreApplication::setApplicationName("xvfbviewer");
        QFile::remove(MainWindow::settingsFileName("MainWindow"));
        cubePath = writeCube(folder.filePath("big.cub"), 300, 200, 3);
      }

      // Runs the event loop until no buffer is working, and gives false after 20 s. The color mode
      // is asked again on each poll.
      static bool loaded(MdiCubeViewport *viewport) {
        return QTest::qWaitFor(
            [&]() {
              if (!viewport->isColor()) return !viewport->grayBuffer()->working();
              return !viewport->redBuffer()->working() && !viewport->greenBuffer()->working() &&
                     !viewport->blueBuffer()->working();
            },
            20000);
      }

      TemporaryFolder folder;
      QString cubePath;
  };
}

TEST_F(ViewerOnX, TheTrackLabelsFollowAScrollWhileThePointerStandsStill) {
  ViewportMainWindow window("viewer");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.workspace()->addCubeViewport(cubePath);
  MdiCubeViewport *viewport = window.workspace()->cubeViewportList()->first();
  viewport->parentWidget()->parentWidget()->resize(260, 220);
  viewport->setScale(1.0, 150.0, 100.0);
  ASSERT_TRUE(loaded(viewport));
  QCursor::setPos(viewport->viewport()->mapToGlobal(QPoint(20, 20)));
  QApplication::processEvents();
  emit viewport->mouseMove(QPoint(20, 20));
  const QString before = window.trackTool()->sampleLabel()->text();
  ASSERT_NE(before, "S N/A");

  viewport->scrollBy(30, 0);
  ASSERT_TRUE(loaded(viewport));
  ASSERT_TRUE(QTest::qWaitFor(
      [&]() { return window.trackTool()->sampleLabel()->text() != before; }, 5000));
  // At scale 1 thirty pixels are thirty samples, so "S 95" would have to become "S 125"; mid(2)
  // drops the leading "S ".
  EXPECT_EQ(window.trackTool()->sampleLabel()->text(),
            "S " + QString::number(before.mid(2).toInt() + 30));
  EXPECT_EQ(QCursor::pos(), viewport->viewport()->mapToGlobal(QPoint(20, 20)));
}

TEST_F(ViewerOnX, TheWindowComesBackWhereItWasWithTwoCubesAndThePad) {
  QPoint placed(140, 90);
  {
    ViewportMainWindow window("viewer");
    ToolList list;
    for (const char *name : {"Zoom", "Pan"}) {
      RecordingTool *tool = new RecordingTool(&window, name);
      tool->menu = "&View";
      list.append(tool);
      tool->addTo(&window);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.move(placed);
    window.resize(720, 560);
    QApplication::processEvents();
    window.workspace()->addCubeViewport(cubePath);
    window.workspace()->addCubeViewport(cubePath + "+3,2,1");
    window.workspace()->mdiArea()->tileSubWindows();
    for (MdiCubeViewport *viewport : *window.workspace()->cubeViewportList()) {
      ASSERT_TRUE(loaded(viewport));
    }
    list[0]->padAction()->trigger();
    MdiCubeViewport *first = window.workspace()->cubeViewportList()->first();
    emit first->mouseMove(QPoint(15, 15));
    GuiScreenshot::save(&window, "viewer-two-cubes");
    // A window manager may place the window elsewhere than asked, so the position to compare with
    // is read back here.
    placed = window.pos();
    for (MdiCubeViewport *viewport : *window.workspace()->cubeViewportList()) {
      viewport->cubeChanged(false);
    }
    window.close();
  }
  // This window is never shown, so the geometry checked below is what its constructor restored.
  ViewportMainWindow again("viewer");
  EXPECT_EQ(again.pos(), placed);
  EXPECT_EQ(again.size(), QSize(720, 560));
}
