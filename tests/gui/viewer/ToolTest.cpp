/*
 * Checks when a viewer tool is active, which viewport signals reach it, and how pages, overlays,
 * link icons and stretch requests follow. The fixture adds three recording tools to one workspace,
 * pad, tool list and pair of bars. Tests toggle pad actions or emit viewport signals by hand, then
 * read what the tools wrote down. Those logs keep growing across steps, so a test clears them
 * before the step it measures. The last two tests also build a viewport on a fake data thread,
 * which answers when replyAll is called.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QMdiArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include "GuiScreenshot.h"
#include "MdiCubeViewport.h"
#include "Tool.h"
#include "ToolPad.h"
#include "ToolTesting.h"
#include "ViewerTesting.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! A workspace with a pad, two bars and three tools: A and B on the pad, C without a button.
  class ToolWindow : public ::testing::Test {
    protected:
      // The window is the parent of every widget made here, so it has to be initialised first; the
      // declaration order of the members below ensures that, not the order of this list.
      ToolWindow()
          : window(new QWidget), workspace(new Workspace(false, window.get())),
            permanent(new QToolBar("perm", window.get())),
            active(new QToolBar("active", window.get())),
            pad(new ToolPad("Tool Pad", window.get())) {
        window->resize(500, 400);
        workspace->resize(400, 400);
        for (const char *name : {"A", "B", "C"}) {
          // Only C gets false for the button flag, so its padAction() stays null and tests must
          // call activate() on it directly.
          RecordingTool *tool = new RecordingTool(workspace, name, QString(name) != "C");
          // Joining the list comes before addToActive, because a tool that is in no list gets no
          // page.
          list.append(tool);
          tool->addTo(workspace);
          tool->addToPermanent(permanent);
          tool->addToActive(active);
          tool->addTo(pad);
          tools.push_back(tool);
        }
        // 40 samples, 30 lines and 3 bands; the three bands are what viewRGB(3, 2, 1) needs.
        cubePath = writeCube(folder.filePath("plain.cub"), 40, 30, 3);
      }

      // Returns the newest viewport, or null if the workspace holds none, so callers assert on the
      // result before they use it.
      MdiCubeViewport *open(const QString &suffix = QString()) {
        workspace->addCubeViewport(cubePath + suffix);
        return workspace->cubeViewportList()->isEmpty() ? nullptr
                                                        : workspace->cubeViewportList()->last();
      }

      // Declared first and therefore destroyed last, after the window has deleted the viewports
      // that read the cube in this folder.
      TemporaryFolder folder;
      QString cubePath;
      std::unique_ptr<QWidget> window;
      // The raw pointers to widgets and tools are owned through their Qt parents and go when the
      // window does.
      Workspace *workspace;
      QToolBar *permanent;
      QToolBar *active;
      ToolPad *pad;
      ToolList list;
      std::vector<RecordingTool *> tools;
  };
}

TEST_F(ToolWindow, PadButtonsAreExclusiveAndDecideWhichToolIsActive) {
  // Expected letters are the active tools in order. Turning B on switches A off, since pad buttons
  // exclude each other. C has no button and stands outside that group, so turning B on last leaves
  // both active: "BC".
  struct Step {
    const char *press;
    bool on;
    const char *active;
  } steps[] = {{"A", true, "A"}, {"B", true, "B"}, {"A", true, "A"},
               {"A", false, ""},  {"C", true, "C"}, {"B", true, "BC"}};
  for (const Step &step : steps) {
    // The letter gives the index: 'B' - 'A' is 1, so tools must stay in alphabetical order from A.
    RecordingTool *tool = tools[step.press[0] - 'A'];
    if (tool->padAction()) tool->padAction()->setChecked(step.on);
    else tool->activate(step.on);
    QString shown;
    for (RecordingTool *t : tools) {
      if (t->isActive()) shown += t->name;
    }
    EXPECT_EQ(shown, step.active) << "after " << step.press << (step.on ? " on" : " off");
  }
  // C adds no action to the pad but is still in the list, hence two against three.
  EXPECT_EQ(pad->actions().size(), 2);
  EXPECT_EQ(list.count(), 3);
}

TEST_F(ToolWindow, ActivatingTwiceOnlyClearsTheWarningAndConnectsOnce) {
  MdiCubeViewport *viewport = open();
  ASSERT_NE(viewport, nullptr);
  RecordingTool *a = tools[0];
  // Both spies start before the first call, so each count covers the pair: a repeated activation
  // must not announce itself again.
  QSignalSpy activated(a, &Tool::toolActivated);
  QSignalSpy cleared(a, &Tool::clearWarningSignal);
  a->activate(true);
  a->activate(true);
  EXPECT_EQ(activated.size(), 1);
  EXPECT_EQ(cleared.size(), 1);
  a->heard.clear();
  emit viewport->mouseMove(QPoint(3, 4));
  // Comparing the whole list catches a double connection, which would give "move" twice.
  EXPECT_EQ(a->heard, QStringList{"move"});
}

TEST_F(ToolWindow, OnlyTheActiveToolHearsTheCurrentViewport) {
  MdiCubeViewport *viewport = open();
  ASSERT_NE(viewport, nullptr);
  tools[0]->padAction()->setChecked(true);
  // Checking B unchecks A through the pad, so A must lose its connections to the viewport here.
  tools[1]->padAction()->setChecked(true);
  for (RecordingTool *t : tools) t->heard.clear();

  emit viewport->mouseEnter();
  emit viewport->mouseMove(QPoint(3, 4));
  emit viewport->scaleChanged();
  emit viewport->mouseButtonPress(QPoint(1, 1), Qt::LeftButton);
  emit viewport->mouseLeave();
  EXPECT_TRUE(tools[0]->heard.isEmpty());
  // The order counts as well as the content, because the lists are compared element by element.
  EXPECT_EQ(tools[1]->heard, (QStringList{"enter", "move", "scale", "press", "leave"}));
  EXPECT_TRUE(tools[2]->heard.isEmpty());

  // The press also clears a warning, from the base behaviour.
  QSignalSpy cleared(tools[1], &Tool::clearWarningSignal);
  // RecordingTool passes the press on to Tool, which sends the signal; without that forwarding the
  // count would be 0.
  emit viewport->mouseButtonPress(QPoint(1, 1), Qt::LeftButton);
  EXPECT_EQ(cleared.size(), 1);
}

TEST_F(ToolWindow, APageIsEnabledOnlyWhileAViewportExists) {
  RecordingTool *a = tools[0];
  ASSERT_NE(a->toolBarWidget(), nullptr);
  a->padAction()->setChecked(true);
  // Being active is not enough: with no viewport open the page stays disabled, and opening one
  // enables it without a new activation.
  EXPECT_FALSE(a->toolBarWidget()->isEnabled());
  MdiCubeViewport *viewport = open();
  ASSERT_NE(viewport, nullptr);
  EXPECT_TRUE(a->toolBarWidget()->isEnabled());
  EXPECT_EQ(list.toolBarStack()->currentWidget(), a->toolBarWidget());
  tools[1]->padAction()->setChecked(true);
  // The viewport is still open, so this page goes dark purely because its tool lost its turn.
  EXPECT_FALSE(a->toolBarWidget()->isEnabled());
  EXPECT_EQ(list.toolBarStack()->currentWidget(), tools[1]->toolBarWidget());
  // A tool never appended to a list gets no page.
  RecordingTool loose(workspace, "D");
  // This tool is a local although the workspace is its parent. It is destroyed at the end of the
  // test, before the window, and so leaves its parent's child list in time to avoid a second
  // delete.
  loose.addTo(workspace);
  loose.addToActive(active);
  EXPECT_EQ(loose.toolBarWidget(), nullptr);
}

TEST_F(ToolWindow, ANewViewportIsCurrentBeforeTheToolRegistersAndItsStretchRequestsArrive) {
  RecordingTool *c = tools[2];
  QSignalSpy changed(c, &Tool::viewportChanged);
  window->show();
  MdiCubeViewport *viewport = open();
  ASSERT_NE(viewport, nullptr);
  // C was never activated, so registration with the workspace alone is enough to be given the
  // viewport.
  EXPECT_EQ(changed.size(), 1);
  // The loading viewport asks for its gray stretch; every tool hears it.
  ASSERT_TRUE(QTest::qWaitFor([&]() { return !c->channels.isEmpty(); }, 20000));
  EXPECT_EQ(c->channels.first(), 0);
  c->channels.clear();
  // A channel other than 0 shows that the number is passed through, and the single entry shows
  // that the request arrives once.
  emit viewport->requestRestretch(viewport, 2);
  EXPECT_EQ(c->channels, QList<int>{2});

  // The same viewport again only refreshes the tool.
  c->heard.clear();
  c->setCubeViewport(viewport);
  EXPECT_EQ(changed.size(), 1);
  EXPECT_EQ(c->heard, QStringList{"update"});
}

TEST_F(ToolWindow, ToolOverlaysArePaintedAfterThePictureInRegistrationOrder) {
  tools[0]->overlay = Qt::red;
  tools[0]->overlayRect = QRect(0, 0, 10, 10);
  tools[1]->overlay = Qt::blue;
  tools[1]->overlayRect = QRect(5, 5, 10, 10);
  MdiCubeViewport *viewport = open();
  ASSERT_NE(viewport, nullptr);
  window->show();
  QSignalSpy updated(viewport, &CubeViewport::viewportUpdated);
  // Grabbing paints synchronously, so no wait is needed. Red covers pixels 0 to 9 and blue 5 to 14
  // on both axes: (2, 2) is red alone, (7, 7) lies in both and shows the later blue, (12, 12) is
  // blue alone and (20, 20) is outside both.
  const QImage image = viewport->viewport()->grab().toImage();
  EXPECT_GE(updated.size(), 1);
  EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(Qt::red));
  EXPECT_EQ(QColor(image.pixel(7, 7)), QColor(Qt::blue));
  EXPECT_EQ(QColor(image.pixel(12, 12)), QColor(Qt::blue));
  EXPECT_NE(QColor(image.pixel(20, 20)), QColor(Qt::blue));
  GuiScreenshot::save(window.get(), "tool-overlays");
}

TEST_F(ToolWindow, BandChangesReachEveryRegisteredToolEvenWithoutAChange) {
  MdiCubeViewport *viewport = open();
  ASSERT_NE(viewport, nullptr);
  for (RecordingTool *t : tools) t->heard.clear();
  viewport->viewGray(1);
  viewport->viewRGB(3, 2, 1);
  for (RecordingTool *t : tools) {
    // Two band calls must give two updates in each tool, though none of them is active.
    EXPECT_EQ(t->heard.count("update"), 2) << t->name.toStdString();
  }
}

TEST_F(ToolWindow, LinkingChangesTheIconAndSignalsOncePerChange) {
  MdiCubeViewport *viewport = open();
  ASSERT_NE(viewport, nullptr);
  QSignalSpy linking(viewport, &MdiCubeViewport::linkChanging);
  // The icon belongs to the viewport's parent, the MDI sub-window; cacheKey tells icons apart
  // without comparing pixels.
  const qint64 unlinkedIcon = viewport->parentWidget()->windowIcon().cacheKey();
  viewport->setLinked(true);
  const qint64 linkedIcon = viewport->parentWidget()->windowIcon().cacheKey();
  viewport->setLinked(true);
  viewport->setLinked(false);
  EXPECT_TRUE(!viewport->isLinked());
  // Three calls but two signals, since the second setLinked(true) changes nothing; the arguments
  // are true, then false.
  ASSERT_EQ(linking.size(), 2);
  EXPECT_TRUE(linking[0][0].toBool());
  EXPECT_FALSE(linking[1][0].toBool());
  EXPECT_NE(unlinkedIcon, linkedIcon);
  EXPECT_FALSE(viewport->parentWidget()->windowIcon().isNull());

  // Outside a sub-window nothing changes.
  Cube cube;
  cube.open(cubePath, "r");
  FakeCubeDataThread thread;
  thread.AddCube(&cube);
  QWidget host;
  // Declared after the cube, thread and host it uses, so it is destroyed before them and the host
  // does not delete it.
  MdiCubeViewport alone(&cube, &thread, &host);
  QSignalSpy aloneLinking(&alone, &MdiCubeViewport::linkChanging);
  alone.setLinked(true);
  EXPECT_FALSE(alone.isLinked());
  EXPECT_EQ(aloneLinking.size(), 0);
  thread.replyAll();
}

TEST_F(ToolWindow, RestretchNamesTheChannelOfTheBuffer) {
  Cube cube;
  cube.open(cubePath, "r");
  FakeCubeDataThread thread;
  thread.AddCube(&cube);
  QWidget host;
  host.resize(60, 60);
  MdiCubeViewport viewport(&cube, &thread, &host);
  viewport.resize(60, 60);
  QSignalSpy requests(&viewport, &MdiCubeViewport::requestRestretch);
  host.show();
  // This reply completes the gray load, which asks for channel 0; the one after viewRGB completes
  // the colour buffers, which ask for 1 to 3.
  thread.replyAll();
  viewport.viewRGB(3, 2, 1);
  thread.replyAll();
  QList<int> channels;
  for (const QList<QVariant> &request : requests) {
    EXPECT_EQ(request[0].value<MdiCubeViewport *>(), &viewport);
    channels << request[1].toInt();
  }
  // Testing with contains leaves the order and any repeated requests open.
  EXPECT_TRUE(channels.contains(0));
  EXPECT_TRUE(channels.contains(1));
  EXPECT_TRUE(channels.contains(2));
  EXPECT_TRUE(channels.contains(3));
}
