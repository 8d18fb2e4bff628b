/*
 * Checks that the viewport places, finds and moves the real pointer of an X display in its own
 * pixel coordinates. The display is chosen by a namespace-scope initialiser, which runs before
 * main; the fixture then skips a case if there is none.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "FakeCubeDataThread.h"
#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "ViewerTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

// The pointer is the X server's: these cases run on the display that
// scripts/with-xvfb gives the tests labelled xvfb, and skip without one.
static const bool onX = useXDisplay();

namespace {
  class CubeViewportPointer : public ::testing::Test {
    protected:
      void SetUp() override {
        if (!onXDisplay()) {
          GTEST_SKIP() << "no X display: run the tests labelled xvfb through scripts/with-xvfb";
        }
        // The host is made here and not as a plain member, so that a skipped case creates no
        // window. After a skip it stays null.
        host.reset(new ViewerHost(writeCube(folder.filePath("pointer.cub"), 100, 80), 40, 30,
                                  &thread));
        // Away from the screen's corner, pixels just outside the drawing area, such as (5, -1),
        // are still places where the pointer can go.
        host->window->move(100, 100);
        host->show();
        // Placing the pointer needs a window that is really on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host->window.get()));
        thread.replyAll();
      }

      CubeViewport &viewport() {
        return *host->viewport;
      }

      TemporaryFolder folder;
      FakeCubeDataThread thread;
      std::unique_ptr<ViewerHost> host;
  };
}

TEST_F(CubeViewportPointer, ThePointerIsPlacedAndFoundInViewportPixels) {
  viewport().setCursorPosition(10, 12);
  EXPECT_EQ(viewport().cursorPosition(), QPoint(10, 12));
  EXPECT_TRUE(viewport().cursorInside());
  // The last pixel of a 40 by 30 area is (39, 29); column 40 is already outside.
  viewport().setCursorPosition(39, 29);
  EXPECT_TRUE(viewport().cursorInside());
  viewport().setCursorPosition(40, 5);
  EXPECT_FALSE(viewport().cursorInside());
  viewport().setCursorPosition(5, -1);
  EXPECT_FALSE(viewport().cursorInside());
  GuiScreenshot::save(host->window.get(), "pointer");
}

TEST_F(CubeViewportPointer, MovesStayInsideTheDrawingArea) {
  viewport().setCursorPosition(10, 12);
  viewport().moveCursor(3, -2);
  EXPECT_EQ(viewport().cursorPosition(), QPoint(13, 10));
  viewport().setCursorPosition(38, 0);
  // The move would end at column 40, so it is dropped as a whole and not shortened to 39.
  viewport().moveCursor(2, 0);
  EXPECT_EQ(viewport().cursorPosition(), QPoint(38, 0));
  viewport().moveCursor(0, -1);
  EXPECT_EQ(viewport().cursorPosition(), QPoint(38, 0));
  viewport().moveCursor(1, 0);
  EXPECT_EQ(viewport().cursorPosition(), QPoint(39, 0));
}

TEST_F(CubeViewportPointer, ArrowKeysMoveThePointerOnePixel) {
  viewport().setCursorPosition(20, 15);
  const struct {
    Qt::Key key;
    QPoint after;
  } steps[] = {{Qt::Key_Right, {21, 15}}, {Qt::Key_Down, {21, 16}}, {Qt::Key_Left, {20, 16}},
               {Qt::Key_Up, {20, 15}}};
  // The four keys walk round a square and end where they began.
  for (const auto &step : steps) {
    QTest::keyClick(&viewport(), step.key);
    EXPECT_EQ(viewport().cursorPosition(), step.after);
  }
  viewport().setCursorPosition(0, 0);
  QTest::keyClick(&viewport(), Qt::Key_Left);
  QTest::keyClick(&viewport(), Qt::Key_Up);
  EXPECT_EQ(viewport().cursorPosition(), QPoint(0, 0));
}
