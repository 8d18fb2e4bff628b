#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "GuiScreenshot.h"
#include "ModalAnswerer.h"
#include "ParameterTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const QString TwoGroups =
      "<group name=\"Files\">\n"
      "  <parameter name=\"FROM\"><type>filename</type><fileMode>input</fileMode>"
      "<brief>Input file</brief></parameter>\n"
      "</group>\n"
      "<group name=\"Options\">\n"
      "  <parameter name=\"COUNT\"><type>integer</type><brief>A count</brief>"
      "<default><item>3</item></default></parameter>\n"
      "</group>\n";
}

TEST(GuiWindow, SmokeBuildsAndShows) {
  ParameterWindow window(TwoGroups);
  ASSERT_NE(window.gui(), nullptr);
  EXPECT_EQ(window.status(), "Ready");
  GuiScreenshot::save(window.gui(), "window");
}
