#include <gtest/gtest.h>

#include "GuiDisplay.h"
#include "GuiDriver.h"
#include "GuiSession.h"
#include "XvfbServer.h"

using namespace Tavi;
using namespace Tavi::Testing;

// These tests run the driver on X: the first on the display scripts/with-xvfb
// gives the labelled tests, the others on servers of their own.

TEST(GuiOnX11, ASessionRunsTheProgramFromItsWindow) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") || !GuiDisplay::open()) {
    GTEST_SKIP() << "no X display: run the tests labelled xvfb through scripts/with-xvfb";
  }
  GuiDriver driver;
  const DriverRun run = driver.run("session", GuiDriver::Display::X11);
  EXPECT_EQ(run.last("platform"), "xcb");
  // The display check let the window open.
  EXPECT_TRUE(run.err.indexOf("cannot connect to X server") < 0) << run.err.toStdString();
  expectSession(driver, run);
  const QStringList screen = run.last("screen").split('x');
  ASSERT_EQ(screen.size(), 2);
  EXPECT_EQ(run.last("window"), QString("720x%1").arg(screen[1].toInt() / 2 + 350));
}

TEST(GuiOnX11, TheWindowIsHalfTheScreenHighPlusThreeHundredFifty) {
  struct Case {
    int width;
    int height;
    QString window;
  };
  for (const Case &c : std::vector<Case>{{1600, 1200, "720x950"}, {1280, 1023, "720x861"}}) {
    XvfbServer server(c.width, c.height);
    if (!server.available()) {
      GTEST_SKIP() << "no Xvfb program";
    }
    GuiDriver driver;
    const DriverRun run = driver.run("show", GuiDriver::Display::X11, server.display());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.last("screen"), QString("%1x%2").arg(c.width).arg(c.height));
    EXPECT_EQ(run.last("window"), c.window);
    EXPECT_EQ(run.last("end"), "show");
  }
}
