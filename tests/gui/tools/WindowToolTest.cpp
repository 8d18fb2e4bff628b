/*
 * Drives the window tool through its menu actions on a real workspace and reads the outcome from
 * the sub-windows, the viewports' link state and their cursors. The fixture puts one tool on a
 * workspace, a menu and a tool bar; a test then opens viewports on the same small cube, finds
 * actions by their text and triggers them. Which viewport is active decides what the link, resize
 * and close actions work on, and a newly opened viewport is expected to be the active one. Steps
 * within a test build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include "../viewer/ViewerTesting.h"
#include "GuiScreenshot.h"
#include "MdiCubeViewport.h"
#include "WindowTool.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The folder is declared before the window, so it is destroyed after it and the cube file
  // outlives the viewports that show it. The menu and the tool bar are declared later and go
  // before the window does.
  class WindowToolWindow : public ::testing::Test {
    protected:
      WindowToolWindow() : window(new QWidget), workspace(new Workspace(false, window.get())) {
        window->resize(900, 600);
        workspace->resize(900, 600);
        tool = new WindowTool(workspace);
        list.append(tool);
        tool->addTo(workspace);
        tool->addTo(&menu);
        tool->addToPermanent(&permanent);
        path = writeCube(folder.filePath("window.cub"), 50, 40);
        window->show();
      }

      // The new viewport is taken from the end of the workspace's list. Repeated calls open the
      // same file again, so viewports in a test differ by identity and not by content.
      MdiCubeViewport *open() {
        workspace->addCubeViewport(path);
        return workspace->cubeViewportList()->last();
      }

      // Compares the whole text, with the "&" of the shortcut letter. A miss records a failure
      // without stopping the test and gives null, so callers that dereference the result must name
      // an entry the menu has at that moment.
      QAction *action(const QString &text) {
        for (QAction *a : menu.actions()) {
          if (a->text() == text) return a;
        }
        ADD_FAILURE() << "no action " << text.toStdString();
        return nullptr;
      }

      // Separators are actions too, and would otherwise add empty names to the list.
      QStringList enabled() {
        QStringList names;
        for (QAction *a : menu.actions()) {
          if (!a->isSeparator() && a->isEnabled()) names << a->text();
        }
        return names;
      }

      // A viewport sits in a container inside its sub-window, hence the two steps up. The tool is
      // told directly as well, so that its current viewport does not hinge on the area reporting
      // the change.
      void activateViewport(MdiCubeViewport *vp) {
        workspace->mdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow *>(vp->parentWidget()->parentWidget()));
        tool->setCubeViewport(vp);
      }

      TemporaryFolder folder;
      QString path;
      std::unique_ptr<QWidget> window;
      Workspace *workspace;
      QMenu menu;
      QToolBar permanent;
      ToolList list;
      WindowTool *tool;
  };
}

TEST_F(WindowToolWindow, TheMenuIsInOrderAndEnabledByTheNumberOfViewports) {
  QStringList texts;
  for (QAction *a : menu.actions()) texts << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(texts, (QStringList{"&Cascade", "&Tile", "Resize", "-", "Change cursor to arrow.",
                                "-", "&Next", "&Prev", "Close", "Close All", "-", "&Link",
                                "&Link All", "&Unlink All"}));
  EXPECT_EQ(tool->menuName(), "&Window");
  EXPECT_TRUE(tool->isActive());
  EXPECT_TRUE(enabled().isEmpty());
  EXPECT_FALSE(action("&Link")->isChecked());
  // Compares pointers: the tool bar has to hold the very action of the menu, so that both show one
  // check mark.
  EXPECT_EQ(permanent.actions(), QList<QAction *>{action("&Link")});
  EXPECT_EQ(action("Close All")->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_F3));
  EXPECT_EQ(action("&Unlink All")->shortcut(), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_U));

  open();
  EXPECT_EQ(enabled(), (QStringList{"&Cascade", "&Tile", "Resize", "Change cursor to arrow.",
                                    "Close", "Close All"}));
  open();
  // The menu's 14 entries less its 3 separators. The second viewport brings in the five that one
  // viewport left disabled: next, previous and the three link actions.
  EXPECT_EQ(enabled().size(), 11);
}

TEST_F(WindowToolWindow, LinkFollowsTheActiveViewportAndLinkAllLinksEveryOne) {
  MdiCubeViewport *a = open();
  MdiCubeViewport *b = open();
  MdiCubeViewport *c = open();
  action("&Link All")->trigger();
  EXPECT_TRUE(a->isLinked() && b->isLinked() && c->isLinked());
  EXPECT_TRUE(action("&Link")->isChecked());
  // setChecked emits toggled but not triggered, while trigger() further down gives both, so
  // linking has to follow the check mark itself. The last opened viewport, c, is the active one it
  // applies to.
  action("&Link")->setChecked(false);
  EXPECT_FALSE(c->isLinked());
  EXPECT_TRUE(a->isLinked() && b->isLinked());

  activateViewport(a);
  // The check mark shows the active viewport's own state: a is still linked, so it comes on, and c
  // was unlinked above, so it goes off again.
  EXPECT_TRUE(action("&Link")->isChecked());
  activateViewport(c);
  EXPECT_FALSE(action("&Link")->isChecked());
  action("&Link")->trigger();
  EXPECT_TRUE(c->isLinked());

  // Resize: every linked sub-window takes the active viewport's content size.
  workspace->mdiArea()->tileSubWindows();
  activateViewport(c);
  // Unlinked, b is the control: its sub-window has to keep its size.
  b->setLinked(false);
  // Taken before the action, since c is resized too. The sub-window's outer size becomes what its
  // content measured, frame left out, so reading the content afterwards would give a smaller size.
  const QSize content = c->parentWidget()->size();
  const QSize bBefore = b->parentWidget()->parentWidget()->size();
  action("Resize")->trigger();
  EXPECT_EQ(a->parentWidget()->parentWidget()->size(), content);
  EXPECT_EQ(c->parentWidget()->parentWidget()->size(), content);
  EXPECT_EQ(b->parentWidget()->parentWidget()->size(), bBefore);
  GuiScreenshot::save(window.get(), "window-tool-resized");

  action("&Unlink All")->trigger();
  EXPECT_FALSE(a->isLinked() || b->isLinked() || c->isLinked());
  EXPECT_FALSE(action("&Link")->isChecked());
}

TEST_F(WindowToolWindow, TheCursorActionNamesTheShapeItSwitchesTo) {
  MdiCubeViewport *a = open();
  MdiCubeViewport *b = open();
  EXPECT_EQ(a->viewport()->cursor().shape(), Qt::CrossCursor);
  // Kept as a pointer because the action's text changes with every trigger, and a second lookup by
  // the old text would miss it.
  QAction *cursor = action("Change cursor to arrow.");
  cursor->trigger();
  EXPECT_EQ(cursor->text(), "Change cursor to crosshair.");
  EXPECT_EQ(a->viewport()->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(b->viewport()->cursor().shape(), Qt::ArrowCursor);
  MdiCubeViewport *c = open();
  // The chosen shape also applies to a viewport opened after the switch.
  EXPECT_EQ(c->viewport()->cursor().shape(), Qt::ArrowCursor);
  cursor->trigger();
  EXPECT_EQ(cursor->text(), "Change cursor to arrow.");
  for (MdiCubeViewport *vp : {a, b, c}) EXPECT_EQ(vp->viewport()->cursor().shape(), Qt::CrossCursor);

  // Cycling and closing go to the area.
  QMdiSubWindow *before = workspace->mdiArea()->activeSubWindow();
  action("&Next")->trigger();
  EXPECT_NE(workspace->mdiArea()->activeSubWindow(), before);
  action("Close All")->trigger();
  // The list need not be empty when trigger returns, so the event loop runs until it is, for at
  // most five seconds.
  EXPECT_TRUE(QTest::qWaitFor([&]() { return workspace->mdiArea()->subWindowList().isEmpty(); },
                              5000));
}

TEST_F(WindowToolWindow, ArrangingCyclingAndClosingGoToTheArea) {
  EXPECT_EQ(action("Close")->shortcut(), QKeySequence(Qt::Key_F3));
  EXPECT_EQ(action("&Next")->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(action("&Prev")->shortcut(), QKeySequence(Qt::Key_F6));
  EXPECT_EQ(action("&Link")->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_L));
  EXPECT_EQ(action("&Link All")->shortcut(), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_L));
  MdiCubeViewport *a = open();
  MdiCubeViewport *b = open();
  MdiCubeViewport *c = open();
  QMdiArea *area = workspace->mdiArea();
  auto frame = [](MdiCubeViewport *vp) { return vp->parentWidget()->parentWidget(); };
  // All three start on the same spot, so that any separation seen below comes from the action and
  // not from where the area first placed them.
  for (MdiCubeViewport *vp : {a, b, c}) frame(vp)->setGeometry(0, 0, 120, 100);

  // Tiled, the three sub-windows share the area without overlapping.
  action("&Tile")->trigger();
  EXPECT_FALSE(frame(a)->geometry().intersects(frame(b)->geometry()));
  EXPECT_FALSE(frame(b)->geometry().intersects(frame(c)->geometry()));
  GuiScreenshot::save(window.get(), "window-tool-tiled");
  // Cascaded, each one is set off from the one before.
  action("&Cascade")->trigger();
  EXPECT_NE(frame(a)->pos(), frame(b)->pos());
  EXPECT_NE(frame(b)->pos(), frame(c)->pos());
  GuiScreenshot::save(window.get(), "window-tool-cascaded");

  QMdiSubWindow *start = area->activeSubWindow();
  action("&Next")->trigger();
  EXPECT_NE(area->activeSubWindow(), start);
  action("&Prev")->trigger();
  // Previous undoes next, which also makes the starting sub-window the one that Close acts on
  // below.
  EXPECT_EQ(area->activeSubWindow(), start);

  action("Close")->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&]() { return area->subWindowList().size() == 2; }, 5000));
  // Compares the pointer without following it, as the closed sub-window may be deleted by now.
  EXPECT_FALSE(area->subWindowList().contains(start));
}
