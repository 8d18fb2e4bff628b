/*
 * Checks that a plot curve survives the trip between two programs through the X clipboard. A
 * helper process puts a curve on the clipboard and prints its bytes as one line of hex; the test
 * pastes through the window's own menu action and compares the result with those bytes. The helper
 * must keep running until the paste is done, because an X selection is served by the program that
 * owns it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>

#include "CubePlotCurve.h"
#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "PlotWindow.h"

using namespace Tavi;
using namespace Tavi::Testing;

// The clipboard is the X server's: this case runs on the display that
// scripts/with-xvfb gives the tests labelled xvfb.
static const bool onX = useXDisplay();

TEST(PlotCurveOnX, ACurveCopiedInOneProgramIsPastedInAnother) {
  if (!onXDisplay()) {
    GTEST_SKIP() << "no X display: run the tests labelled xvfb through scripts/with-xvfb";
  }
  QProcess copier;
  copier.start(TAVI_CURVE_COPIER, QStringList());
  ASSERT_TRUE(copier.waitForStarted(10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return copier.canReadLine(); }, 20000));
  const QByteArray copied = QByteArray::fromHex(copier.readLine().trimmed());
  ASSERT_FALSE(copied.isEmpty());

  QWidget parent;
  PlotWindow window("Pasted", PlotCurve::Band, PlotCurve::PixelValue, &parent);
  QAction *paste = nullptr;
  for (QAction *menu : window.menuBar()->actions()) {
    if (menu->text() == "&Edit") paste = menu->menu()->actions().first();
  }
  ASSERT_NE(paste, nullptr);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // The slot is called by name on each poll, so the wait does not depend on a clipboard
        // signal arriving.
        QMetaObject::invokeMethod(&window, "onClipboardChanged");
        return paste->isEnabled();
      },
      10000));
  paste->trigger();
  ASSERT_EQ(window.plotCurves().size(), 1);
  EXPECT_EQ(window.plotCurves()[0]->toByteArray(), copied);
  EXPECT_EQ(window.plotCurves()[0]->title().text(), QString::fromUtf8("Copied – Δ"));
  window.resize(500, 300);
  window.show();
  GuiScreenshot::save(&window, "pasted-from-another-program");

  copier.closeWriteChannel();
  EXPECT_TRUE(copier.waitForFinished(10000));
}
