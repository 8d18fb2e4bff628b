#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>

#include <cstdlib>

#include "GuiTestApplication.h"
#include "TestEnvironment.h"

// The main of every widget test binary (the tests under tests/gui/). Widgets
// draw on Qt's offscreen platform, so no display is needed and nothing shows
// on a developer's screen; QWidget::grab still renders every pixel, which
// the screenshots and pixel checks read. Programs that a test starts as
// children choose their own platform (tests labelled xvfb run them on X).
// The base data area is also TAVI3DATA's, the variable by which file
// buttons name their icon. A test file that asks for a real X display
// (useXDisplay) runs on the display DISPLAY names, when there is one.
// Errors that events raise fail the running test (GuiTestApplication).
int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const bool onX = Tavi::Testing::xDisplayWanted() && !qEnvironmentVariableIsEmpty("DISPLAY");
  setenv("QT_QPA_PLATFORM", onX ? "xcb" : "offscreen", 1);
  setenv("TAVI3DATA", TAVI_SOURCE_DIR "/data", 1);
  Tavi::Testing::TestEnvironment environment;
  Tavi::Testing::GuiTestApplication application(argc, argv);
  // A test that closes a box without a parent must not end a later test's event loop.
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
