/*
 * Checks page-key shortcuts and window placement on a real X display, and skips where there is
 * none. The display is chosen by a static initialiser, before any test runs. One case steps the
 * right selector while another widget has the focus; the other compares two tools made one after
 * the other.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTest>

#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "MatchToolTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

// Shortcuts and window placement are the X server's: these cases run on the
// display that scripts/with-xvfb gives the tests labelled xvfb.
static const bool onX = useXDisplay();

namespace {
  class MatchToolOnX : public MatchToolWindow {
    protected:
      // A skip here also skips the test body. Otherwise the settings file goes, so no placement
      // from an earlier run can reach the tools made in the test.
      void SetUp() override {
        if (!onXDisplay()) {
          GTEST_SKIP() << "no X display: run the tests labelled xvfb through scripts/with-xvfb";
        }
        QFile::remove(settingsFile());
      }

      static QString settingsFile() {
        return QDir::homePath() + "/.Tavi/cubescope/MatchTool.config";
      }
  };
}


TEST_F(MatchToolOnX, PageKeysStepTheRightMeasureFromAnywhereInTheWindow) {
  display();
  tool->modifyPoint(addPoint("K", {serialA(), serialB(), serialC()}));
  QMainWindow *w = tool->toolWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  // Without an explicit reference the second measure starts on the right.
  ASSERT_EQ(combo(false)->currentIndex(), 1);

  // The focus in the point box, far from the right selector.
  QCheckBox *lock = widget<QCheckBox>("Edit Lock Point");
  lock->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([lock] { return lock->hasFocus(); }, 5000));
  // The key goes to the check box, so only a window-wide shortcut can move the selector: 1 to 2,
  // held at 2, then back to 0.
  QTest::keyClick(lock, Qt::Key_PageDown);
  EXPECT_EQ(combo(false)->currentIndex(), 2);
  EXPECT_EQ(combo(false)->currentText(), "c.cub");
  QTest::keyClick(lock, Qt::Key_PageDown);
  EXPECT_EQ(combo(false)->currentIndex(), 2);
  QTest::keyClick(lock, Qt::Key_PageUp);
  QTest::keyClick(lock, Qt::Key_PageUp);
  EXPECT_EQ(combo(false)->currentIndex(), 0);
  EXPECT_EQ(combo(false)->currentText(), "a.cub");
  GuiScreenshot::save(w, "page-keys");
}


TEST_F(MatchToolOnX, TheWindowComesBackWhereItWasLeft) {
  {
    // The block ends this tool before the second is built, which must then find the placement
    // stored.
    MatchTool first(nullptr);
    first.toolWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first.toolWindow()));
    first.toolWindow()->resize(700, 420);
    first.toolWindow()->move(150, 90);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.toolWindow()->pos() == QPoint(150, 90); }, 5000));
  }
  MatchTool second(nullptr);
  second.toolWindow()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(second.toolWindow()));
  EXPECT_EQ(second.toolWindow()->size(), QSize(700, 420));
  EXPECT_TRUE(QTest::qWaitFor([&] { return second.toolWindow()->pos() == QPoint(150, 90); }, 5000))
      << second.toolWindow()->pos().x() << ", " << second.toolWindow()->pos().y();
}
