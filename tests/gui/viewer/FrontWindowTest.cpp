#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include "FrontWindow.h"

using namespace Tavi;

// A window asked for comes to the front whatever the user left it as: shown
// when hidden, restored when minimised to what it was before (maximised
// stays maximised), and active, so that the keyboard and its boxes are seen.
TEST(FrontWindow, AWindowComesBackInItsOwnStateAndTakesTheKeyboard) {
  struct Case {
    const char *name;
    bool shown;
    Qt::WindowStates before;
    Qt::WindowStates after;
  };
  const Case cases[] = {
      {"hidden", false, Qt::WindowNoState, Qt::WindowNoState},
      {"behind another", true, Qt::WindowNoState, Qt::WindowNoState},
      {"minimised", true, Qt::WindowMinimized, Qt::WindowNoState},
      {"maximised, then minimised", true, Qt::WindowMaximized | Qt::WindowMinimized,
       Qt::WindowMaximized},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QMainWindow other;
    other.show();
    QMainWindow window;
    window.resize(300, 200);
    if (c.shown) {
      window.show();
      other.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
      window.setWindowState(c.before);
    }
    FrontWindow::show(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowState() & ~Qt::WindowActive, c.after);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
}
