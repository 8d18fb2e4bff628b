/*
 * Runs whole scenarios by name through GuiDriver and checks how the process ended: its exit
 * status, its error output and the report the scenario wrote. This covers what a test cannot check
 * inside its own process, such as a missing display or an abort.
 */
#include <gtest/gtest.h>

#include "GuiDriver.h"
#include "GuiSession.h"

using namespace Tavi;
using namespace Tavi::Testing;

TEST(GuiProgram, WithoutADisplayTheCheckPrintsWhyAndEndsAtOnce) {
  GuiDriver driver;
  // The scenario is the one the last test plays; only the display differs.
  const DriverRun run = driver.run("session", GuiDriver::Display::None);
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.toStdString(),
            "cannot connect to X server...\n\n"
            "Do you have an X server running?\n\n"
            "If yes then...\n\n"
            "  If you are trying to run this program remotely using ssh, then did you enable "
            "X11 forwarding?\n\n"
            "If the possible causes cited above have been ruled out and this problem persists, "
            "then check your X settings or contact your system administrator.\n\n");
  // No window was built and nothing was played.
  EXPECT_TRUE(run.report.isEmpty());
}

TEST(GuiProgram, AbortInTheWarningBoxEndsTheProcessWithStatusZero) {
  GuiDriver driver;
  const DriverRun run = driver.run("abort", GuiDriver::Display::Offscreen);
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.last("status"), "Ready");
  // Neither mark may appear, because the process ends inside the warning box and nothing after it
  // is played.
  EXPECT_FALSE(run.report.contains("after abort"));
  EXPECT_FALSE(run.report.contains("end"));
}

TEST(GuiProgram, AnErrorLeavingAnEventHandlerGoesToTheWarningBox) {
  GuiDriver driver;
  const DriverRun run = driver.run("throw", GuiDriver::Display::Offscreen);
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.last("warning").contains(
      "Thrown from a timer [<font color=#ff0000>tick</font>]"))
      << run.last("warning").toStdString();
  EXPECT_EQ(run.last("status"), "Error");
  // The scenario got past the error, so an exception from a timer does not end the event loop.
  EXPECT_EQ(run.last("survived"), "yes");
}

TEST(GuiProgram, ASessionRunsTheProgramFromItsWindowOffscreen) {
  GuiDriver driver;
  const DriverRun run = driver.run("session", GuiDriver::Display::Offscreen);
  expectSession(driver, run);
}
