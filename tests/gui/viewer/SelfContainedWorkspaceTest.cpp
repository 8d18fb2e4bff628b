/*
 * Builds a workspace that brings its own menus, tool bars, tool pad, status bar and full set of
 * tools, and checks how they are arranged and work together. Tools are found by class name in the
 * workspace's list and bars by object name, and the tests then follow a shortcut, an opened cube
 * or a mouse move to the tool that should react. Viewports load their data in the background, so
 * tests with cubes wait for the buffers before they read or picture anything, and the fixture
 * waits once more before it destroys the window.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include "AutoRegPlugins.h"
#include "EventLoopWait.h"
#include "GuiScreenshot.h"
#include "MdiCubeViewport.h"
#include "QtPrinting.h"
#include "Tool.h"
#include "ToolPad.h"
#include "TrackTool.h"
#include "ViewerTesting.h"
#include "ViewportBuffer.h"
#include "Workspace.h"
#include "ZoomTool.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * A self-contained workspace in a window of its own; the match tool's
   * editor finds its registration template's algorithm in the installation.
   */
  class SelfContainedWorkspace : public ::testing::Test {
    protected:
      // Runs once, before the first fixture is constructed, so the plugins are in place when a
      // workspace creates its match tool.
      static void SetUpTestSuite() {
        installAutoRegPlugins();
      }

      SelfContainedWorkspace() : window(new QWidget) {
        workspace = new Workspace(true, window.get());
        QGridLayout *layout = new QGridLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(workspace);
        window->resize(1000, 720);
      }

      ~SelfContainedWorkspace() override {
        // This body runs before the members are destroyed, so no buffer is still working when the
        // window and its viewports go. EXPECT is used because the fatal ASSERT macros contain a
        // return that a destructor cannot have.
        EXPECT_TRUE(settleUntil([this] { return loaded(); }));
      }

      // A viewport without a gray buffer counts as loaded, and so does a workspace without
      // viewports; otherwise the wait could not end after all cubes are closed.
      bool loaded() {
        for (MdiCubeViewport *vp : *workspace->cubeViewportList()) {
          if (vp->grayBuffer() && vp->grayBuffer()->working()) return false;
        }
        return true;
      }

      QGridLayout *grid() const {
        return qobject_cast<QGridLayout *>(workspace->layout());
      }

      //! Where the widget sits in the workspace's grid: row, column, rows, columns.
      QList<int> cell(QWidget *widget) const {
        // A widget that is not in the grid has index -1, for which getItemPosition() leaves these
        // values alone. The result is then {-1, -1, 0, 0}, which matches no expected cell.
        int row = -1, column = -1, rows = 0, columns = 0;
        grid()->getItemPosition(grid()->indexOf(widget), &row, &column, &rows, &columns);
        return {row, column, rows, columns};
      }

      // Compares the full class name, with its namespace. The list holds null entries for
      // separators, which are skipped; a name that is not found gives null.
      Tool *tool(const char *className) const {
        ToolList *list = workspace->toolList();
        for (int i = 0; i < list->count(); i++) {
          if ((*list)[i] && QString((*list)[i]->metaObject()->className()) == className) {
            return (*list)[i];
          }
        }
        return nullptr;
      }

      // Declared before window, so the cubes' folder outlives the viewports that show them.
      TemporaryFolder folder;
      std::unique_ptr<QWidget> window;
      Workspace *workspace;
  };
}


TEST_F(SelfContainedWorkspace, TheToolsComeInTheOrderOfTheTableAroundTheArea) {
  const QStringList expected = {
      "Tavi::RubberBandTool", "Tavi::PteditFileTool", "",  // the separator of row 3
      "Tavi::BandTool",       "Tavi::ZoomTool",         "Tavi::PanTool",
      "Tavi::StretchTool",    "Tavi::FindTool",         "Tavi::BlinkTool",
      "Tavi::AdvancedTrackTool", "Tavi::EditTool",      "Tavi::WindowTool",
      "Tavi::MeasureTool",    "Tavi::SunShadowTool",    "Tavi::FeatureNomenclatureTool",
      "Tavi::SpecialPixelTool", "Tavi::SpatialPlotTool", "Tavi::SpectralPlotTool",
      "Tavi::ScatterPlotTool",
      "Tavi::HistogramTool",  "Tavi::StatisticsTool",   "Tavi::StereoTool",
      "Tavi::MatchTool",
      "Tavi::HelpTool",       "Tavi::TrackTool",        "Tavi::PteditNavTool",
      "Tavi::PteditTool"};
  QStringList listed;
  ToolList *list = workspace->toolList();
  for (int i = 0; i < list->count(); i++) {
    // A null entry is listed as an empty string, which keeps the separator's place in the
    // comparison.
    listed << ((*list)[i] ? QString((*list)[i]->metaObject()->className()) : QString());
  }
  EXPECT_EQ(listed, expected);

  QMenuBar *menuBar = workspace->findChild<QMenuBar *>();
  ASSERT_TRUE(menuBar);
  EXPECT_EQ(cell(menuBar), QList<int>({0, 0, 1, 2}));
  QStringList menus;
  for (QAction *menu : menuBar->actions()) menus << menu->text();
  EXPECT_EQ(menus, QStringList({"&File", "&View", "&Options", "&Window", "&Help"}));

  QToolBar *permanent = workspace->findChild<QToolBar *>("permToolBar");
  QToolBar *active = workspace->findChild<QToolBar *>("activeToolBar");
  ASSERT_TRUE(permanent && active);
  EXPECT_EQ(permanent->windowTitle(), "Standard Tools");
  EXPECT_EQ(active->windowTitle(), "Active Tool");
  EXPECT_EQ(permanent->iconSize(), QSize(22, 22));
  EXPECT_EQ(active->iconSize(), QSize(22, 22));
  // The two tool bars share a layout of their own in this cell. It is a layout and not a widget,
  // so its position is read below without cell().
  QLayout *bars = grid()->itemAtPosition(1, 0)->layout();
  ASSERT_TRUE(bars);
  EXPECT_EQ(bars->itemAt(0)->widget(), permanent);
  EXPECT_EQ(bars->itemAt(1)->widget(), active);
  int row = -1, column = -1, rows = 0, columns = 0;
  grid()->getItemPosition(grid()->indexOf(bars), &row, &column, &rows, &columns);
  EXPECT_EQ(QList<int>({row, column, rows, columns}), QList<int>({1, 0, 1, 2}));
  EXPECT_EQ(cell(workspace->mdiArea()), QList<int>({2, 0, 1, 1}));
  ToolPad *pad = workspace->findChild<ToolPad *>("toolPad");
  ASSERT_TRUE(pad);
  EXPECT_EQ(pad->windowTitle(), "Tool Pad");
  EXPECT_EQ(pad->orientation(), Qt::Vertical);
  EXPECT_EQ(cell(pad), QList<int>({2, 1, 1, 1}));
  QStatusBar *status = workspace->findChild<QStatusBar *>();
  EXPECT_EQ(cell(status), QList<int>({3, 0, 1, 2}));
  EXPECT_EQ(tool("Tavi::TrackTool")->parent(), status);

  // The separator of row 3 and the final one on the permanent bar.
  const QList<QAction *> permanentActions = permanent->actions();
  // Guards last() against an empty list, on which it must not be called.
  ASSERT_GE(permanentActions.size(), 2);
  EXPECT_TRUE(permanentActions.last()->isSeparator());
  int separators = 0;
  for (QAction *a : permanentActions) separators += a->isSeparator() ? 1 : 0;
  EXPECT_EQ(separators, 2);

  // The zoom tool is active, its pad button the one checked.
  Tool *zoom = tool("Tavi::ZoomTool");
  EXPECT_TRUE(zoom->isActive());
  QStringList checked;
  for (QAction *a : pad->actions()) {
    if (a->isChecked()) checked << a->toolTip();
  }
  // Comparing whole lists also shows that no second button is checked.
  EXPECT_EQ(checked, QStringList(zoom->padAction()->toolTip()));
}


// The point editor and the match tool both ask for T; in one tool set the
// point editor keeps it, so that T chooses it rather than being ambiguous.
TEST_F(SelfContainedWorkspace, EachPadShortcutChoosesOneToolAndTIsThePointEditors) {
  ToolPad *pad = workspace->findChild<ToolPad *>("toolPad");
  ASSERT_TRUE(pad);
  // Maps each shortcut to the tool tips of the actions that ask for it; a list longer than one
  // means a clash. Actions without a shortcut are left out, as they would all share the empty key.
  QMap<QString, QStringList> owners;
  for (QAction *a : pad->actions()) {
    if (!a->shortcut().isEmpty()) owners[a->shortcut().toString()] << a->toolTip();
  }
  for (auto owner = owners.begin(); owner != owners.end(); ++owner) {
    EXPECT_EQ(owner.value().size(), 1) << owner.key().toStdString();
  }
  EXPECT_EQ(owners.value("T"), QStringList({"Control Point Editor (T)"}));
  QAction *match = tool("Tavi::MatchTool")->padAction();
  EXPECT_TRUE(match->shortcut().isEmpty());
  EXPECT_EQ(match->toolTip(), "Match Tool - Control Point Editor");

  window->show();
  QApplication::setActiveWindow(window.get());
  // Qt delivers shortcuts only in an active window, so the key press below needs this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // Were T given to two actions, Qt would treat it as ambiguous and trigger neither, and the point
  // editor would stay inactive.
  QTest::keyClick(window.get(), Qt::Key_T);
  EXPECT_TRUE(tool("Tavi::PteditTool")->isActive());
  EXPECT_FALSE(tool("Tavi::MatchTool")->isActive());
}


// The point editor's and the match tool's pad buttons showed the same
// picture side by side; each has one of its own.
TEST_F(SelfContainedWorkspace, ThePointEditorAndTheMatchToolShowPicturesOfTheirOwn) {
  window->show();
  QImage pictures[2];
  int i = 0;
  for (const char *name : {"Tavi::PteditTool", "Tavi::MatchTool"}) {
    SCOPED_TRACE(name);
    QAction *button = tool(name)->padAction();
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->icon().isNull());
    // Both icons are rendered at the same size, so the images can differ only in their content,
    // which is what QImage compares.
    pictures[i++] = button->icon().pixmap(22, 22).toImage();
  }
  EXPECT_NE(pictures[0], pictures[1]);
  GuiScreenshot::save(workspace->findChild<ToolPad *>("toolPad"), "tool-pad");
}


TEST_F(SelfContainedWorkspace, CubesReachTheActiveToolsPageAndTheTrackLabels) {
  window->show();
  Tool *zoom = tool("Tavi::ZoomTool");
  // The zoom tool is active already, but without a cube its page stays disabled.
  EXPECT_FALSE(zoom->toolBarWidget()->isEnabled());
  for (const char *name : {"left.cub", "right.cub"}) {
    workspace->addCubeViewport(writeCube(folder.filePath(name), 120, 90));
  }
  ASSERT_EQ(workspace->cubeViewportList()->size(), 2);
  EXPECT_TRUE(zoom->toolBarWidget()->isEnabled());

  MdiCubeViewport *vp = workspace->cubeViewportList()->last();
  ASSERT_TRUE(settleUntil([this] { return loaded(); }));
  int x = 0, y = 0;
  vp->cubeToViewport(7.0, 4.0, x, y);
  emit vp->mouseMove(QPoint(x, y));
  TrackTool *track = qobject_cast<TrackTool *>(tool("Tavi::TrackTool"));
  ASSERT_TRUE(track);
  EXPECT_TRUE(track->sampleLabel()->text().contains("7")) << track->sampleLabel()->text().toStdString();
  EXPECT_TRUE(track->lineLabel()->text().contains("4")) << track->lineLabel()->text().toStdString();
  workspace->mdiArea()->tileSubWindows();
  QCoreApplication::processEvents();
  // Tiling resizes the viewports, which can start their buffers again, so the picture waits for
  // them a second time.
  ASSERT_TRUE(settleUntil([this] { return loaded(); }));
  GuiScreenshot::save(window.get(), "two-cubes");

  // Every sub-window closed: the pages are off.
  workspace->mdiArea()->closeAllSubWindows();
  // Lets whatever the closing has queued run before the list is read.
  QCoreApplication::processEvents();
  EXPECT_TRUE(workspace->cubeViewportList()->isEmpty());
  EXPECT_FALSE(zoom->toolBarWidget()->isEnabled());
}
