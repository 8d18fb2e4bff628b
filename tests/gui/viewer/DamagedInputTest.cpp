#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "Cube.h"
#include "DamagedCubes.h"
#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "MdiCubeViewport.h"
#include "ModalAnswerer.h"
#include "TemporaryFolder.h"
#include "ViewerTesting.h"
#include "ViewportMainWindow.h"
#include "ViewportBuffer.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  struct Damage {
    const char *name;
    //! Makes the damaged file in the folder and returns the path to open.
    std::function<QString(TemporaryFolder &)> make;
    //! Whether its label opens, so that the view may stay (its pixels failing to read).
    bool labelOpens = false;
  };

  const Damage Damages[] = {
      {"label-unreadable", DamagedCubes::unreadableLabel},
      {"label-without-core",
       [](TemporaryFolder &folder) {
         return folder.writeFile("coreless.cub", "Object = TaviCube\nEnd_Object\nEnd\n");
       }},
      {"not-a-cube",
       [](TemporaryFolder &folder) {
         return folder.writeFile("picture.cub", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
       }},
      {"empty-file", [](TemporaryFolder &folder) { return folder.writeFile("empty.cub", ""); }},
      {"data-cut-short",
       [](TemporaryFolder &folder) {
         return DamagedCubes::cutShort(writeCube(folder.filePath("truncated.cub"), 40, 30, 3), 100);
       },
       true},
      {"detached-label-without-data",
       [](TemporaryFolder &folder) { return DamagedCubes::detachedWithoutData(folder, 10, 8); }},
      {"samples-not-a-number", DamagedCubes::samplesNotANumber},
  };

  class DamagedViewerInput : public ::testing::TestWithParam<Damage> {};

  //! Turns the event loop until the condition holds or a generous deadline passes.
  template <typename Condition>
  bool turnUntil(Condition condition) {
    QDeadlineTimer deadline(10000);
    while (!condition() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
  }
}

// The viewer opens a file as the cube names of its command line and its file
// tool open one: by a queued call of the workspace's slot, so that an error
// reaches the application object, which shows it and carries on.
TEST_P(DamagedViewerInput, ShowsOneErrorAndTheNextCubeOpens) {
  const Damage &damage = GetParam();
  TemporaryFolder folder;
  const QString good = writeCube(folder.filePath("good.cub"), 40, 30);
  const QString damaged = damage.make(folder);

  ViewportMainWindow window("viewer");
  window.resize(700, 500);
  window.show();
  Workspace *workspace = window.workspace();
  auto windows = [workspace] { return workspace->mdiArea()->subWindowList().size(); };

  ModalAnswerer answerer(QString("damaged-") + damage.name);
  answerer.answer("OK");
  GuiTestApplication::showErrorBoxes(true);
  QMetaObject::invokeMethod(workspace, "addCubeViewport", Qt::QueuedConnection,
                            Q_ARG(QString, damaged));
  const bool shown = turnUntil([&] { return !answerer.seen().empty(); });
  GuiTestApplication::showErrorBoxes(false);
  ASSERT_TRUE(shown) << damage.name << ": no error was shown";
  ASSERT_EQ(answerer.seen().size(), 1u) << damage.name;
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  EXPECT_TRUE(answerer.seen()[0].text.startsWith("**")) << answerer.seen()[0].text.toStdString();
  // The box names the file, whichever of its readers failed.
  EXPECT_TRUE(answerer.seen()[0].text.contains(QFileInfo(damaged).completeBaseName()))
      << answerer.seen()[0].text.toStdString();
  EXPECT_TRUE(answerer.unanswered().isEmpty());
  const int left = windows();
  if (!damage.labelOpens) {
    EXPECT_EQ(left, 0) << damage.name << ": a file that does not open left a view";
  }

  // The program goes on: the next cube opens, shows and paints.
  QMetaObject::invokeMethod(workspace, "addCubeViewport", Qt::QueuedConnection,
                            Q_ARG(QString, good));
  ASSERT_TRUE(turnUntil([&] { return windows() == left + 1; }));
  MdiCubeViewport *viewport = workspace->cubeViewportList()->value(left);
  ASSERT_NE(viewport, nullptr);
  EXPECT_EQ(viewport->cube()->fileName(), good);
  ASSERT_TRUE(turnUntil([&] {
    return viewport->grayBuffer() && !viewport->grayBuffer()->working() &&
           viewport->grayBuffer()->hasEntireCube();
  }));
  EXPECT_EQ(answerer.seen().size(), 1u);
  GuiScreenshot::save(&window, QString("damaged-") + damage.name + "-then-good");
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedViewerInput, ::testing::ValuesIn(Damages),
                         [](const ::testing::TestParamInfo<Damage> &info) {
                           return QString(info.param.name).replace('-', '_').toStdString();
                         });
