/*
 * Drives the pan tool through its menu actions, its tool bar page and the mouse signals of
 * viewports, and judges it mainly by how far the scroll bars move. The fixture writes one 400 x
 * 400 cube, which the tests open in viewports of known size, and compares scroll positions before
 * and after an action. The saved rate lives in a settings file that outlasts a test, so the
 * fixture deletes it before it builds the tool.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolBar>

#include "../viewer/ViewerTesting.h"
#include "ToolWindowTesting.h"
#include "FileName.h"
#include "GuiScreenshot.h"
#include "MdiCubeViewport.h"
#include "ModalAnswerer.h"
#include "PanTool.h"
#include "ToolPad.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  QString settingsFile() {
    return FileName("$HOME/.Tavi/cubescope/Pan Tool.config").expanded();
  }

  class PanWindow : public ToolWindowTest {
    protected:
      PanWindow() : ToolWindowTest(QSize(1000, 700)) {
        QFile::remove(settingsFile());
        tool = addTool(new PanTool(workspace));
        tool->addTo(&menu);
        rateBox = tool->toolBarWidget()->findChild<QComboBox *>();
        rate = tool->toolBarWidget()->findChild<QLineEdit *>();
        path = writeCube(folder.filePath("pan.cub"), 400, 400);
        window->show();
      }

      // Returns the newest viewport with its inner area made exactly the given size, on which the
      // expected steps depend.
      MdiCubeViewport *open(QSize area = QSize(800, 500)) {
        workspace->addCubeViewport(path);
        MdiCubeViewport *vp = workspace->cubeViewportList()->last();
        QWidget *sub = vp->parentWidget()->parentWidget();
        // The difference between the wanted and the present inner size is added to the outer
        // widget, so frame and scroll bar widths need not be known.
        sub->resize(sub->size() + area - vp->viewport()->size());
        // At scale 8 the 400 pixels span 3200 screen pixels, so a view centred on 200, 200 has
        // room to pan both ways.
        vp->setScale(8.0, 200.0, 200.0);
        return vp;
      }

      static QPoint scroll(MdiCubeViewport *vp) {
        return QPoint(vp->horizontalScrollBar()->value(), vp->verticalScrollBar()->value());
      }

      QAction *action(const QString &text) {
        for (QAction *a : menu.actions()) {
          if (a->text() == text) return a;
        }
        ADD_FAILURE() << "no action " << text.toStdString();
        return nullptr;
      }

      QString path;
      QMenu menu;
      PanTool *tool;
      QComboBox *rateBox;
      QLineEdit *rate;
  };
}

TEST_F(PanWindow, StepsAreTheRateOfTheViewportAndAnEmptyCustomRateMovesNothing) {
  QStringList texts;
  for (QAction *a : menu.actions()) texts << a->text();
  EXPECT_EQ(texts, (QStringList{"&Pan Left", "&Pan Right", "&Pan Up", "&Pan Down"}));
  EXPECT_EQ(action("&Pan Right")->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_Right));
  EXPECT_EQ(rate->text(), "75");
  EXPECT_EQ(rateBox->currentText(), "3/4 Screen");

  MdiCubeViewport *vp = open();
  ASSERT_EQ(vp->viewport()->size(), QSize(800, 500));
  // The expected scroll is the viewport's width or height times the rate: 75 % of 800 is 600 and
  // 75 % of 500 is 375, with left and up negative.
  struct Step {
    const char *action;
    const char *rate;
    QPoint moved;
  } steps[] = {{"&Pan Right", "75", {600, 0}}, {"&Pan Up", "75", {0, -375}},
               {"&Pan Down", "100", {0, 500}}, {"&Pan Left", "25", {-200, 0}},
               {"&Pan Right", "1", {8, 0}}};
  for (const Step &step : steps) {
    rate->setText(step.rate);
    const QPoint before = scroll(vp);
    action(step.action)->trigger();
    EXPECT_EQ(scroll(vp) - before, step.moved) << step.action << " at " << step.rate;
  }

  ModalAnswerer answerer("pan-empty");
  // Two answers are queued ahead because both pans below raise a message box that has to be closed
  // before trigger() returns.
  answerer.answer("OK").answer("OK");
  rateBox->setCurrentIndex(4);
  // Qt emits activated() for a user's choice and not for setCurrentIndex(), so the test emits it
  // itself.
  emit rateBox->activated(4);
  EXPECT_TRUE(rate->text().isEmpty());
  const QPoint before = scroll(vp);
  action("&Pan Left")->trigger();
  action("&Pan Down")->trigger();
  EXPECT_EQ(scroll(vp), before);
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[0].title, "Invalid Value");
  EXPECT_EQ(answerer.seen()[0].text,
            "You must enter a value in the text box \n to use the Custom pan percentage option");
}

TEST_F(PanWindow, TheRateIsKeptOnlyOnReturn) {
  rateBox->setCurrentIndex(1);
  emit rateBox->activated(1);
  EXPECT_EQ(rate->text(), "50");
  EXPECT_FALSE(QFile::exists(settingsFile()));
  rate->setText("30");
  emit rate->returnPressed();
  EXPECT_EQ(QSettings(settingsFile(), QSettings::NativeFormat).value("rate").toString(), "30");

  // A second tool on the same workspace must pick up the saved 30, which matches no preset, so its
  // box shows Custom.
  PanTool again(workspace);
  ToolList other;
  other.append(&again);
  QToolBar bar;
  again.addToActive(&bar);
  EXPECT_EQ(again.toolBarWidget()->findChild<QLineEdit *>()->text(), "30");
  EXPECT_EQ(again.toolBarWidget()->findChild<QComboBox *>()->currentText(), "Custom");
}

TEST_F(PanWindow, DragsFollowThePointerAndRightClicksCentreLinkedViewports) {
  MdiCubeViewport *other = open(QSize(300, 200));
  MdiCubeViewport *vp = open(QSize(400, 300));
  tool->activate(true);
  QPoint before = scroll(vp);
  emit vp->mouseButtonPress(QPoint(100, 100), Qt::LeftButton);
  emit vp->mouseMove(QPoint(101, 100));
  emit vp->mouseMove(QPoint(101, 101));
  // The three moves scroll by (-1, 0), (0, -1) and (10, 5), which add up to (9, 4): the press
  // point minus the release point, since the image follows the pointer.
  emit vp->mouseMove(QPoint(91, 96));
  emit vp->mouseButtonRelease(QPoint(91, 96), Qt::LeftButton);
  EXPECT_EQ(scroll(vp) - before, QPoint(9, 4));
  emit vp->mouseMove(QPoint(50, 50));
  EXPECT_EQ(scroll(vp) - before, QPoint(9, 4)) << "released, the drag is over";

  before = scroll(vp);
  emit vp->mouseButtonPress(QPoint(100, 100), Qt::MouseButton(int(Qt::LeftButton) | int(Qt::ControlModifier)));
  emit vp->mouseMove(QPoint(80, 80));
  emit vp->mouseButtonRelease(QPoint(80, 80), Qt::MouseButton(int(Qt::LeftButton) | int(Qt::ControlModifier)));
  EXPECT_EQ(scroll(vp), before) << "Ctrl + left drag does not pan";

  vp->setLinked(true);
  other->setLinked(true);
  const QPoint click(30, 40);
  double s = 0, l = 0, os = 0, ol = 0;
  // The cube positions under the click are read first, because centring changes the mapping from
  // screen to cube.
  vp->viewportToCube(click.x(), click.y(), s, l);
  other->viewportToCube(click.x(), click.y(), os, ol);
  emit vp->mouseButtonRelease(click, Qt::MouseButton(int(Qt::RightButton) | int(Qt::ShiftModifier)));
  double cs = 0, cl = 0;
  vp->viewportToCube(vp->viewport()->width() / 2, vp->viewport()->height() / 2, cs, cl);
  // Without scrolling, the centre at x 200 lies 170 screen pixels from the click, or 21.25 samples
  // at scale 8, well above the limit of 1.
  EXPECT_GT(std::abs(cs - s), 1.0) << "Shift + right click does not centre";
  emit vp->mouseButtonRelease(click, Qt::RightButton);
  for (auto [viewport, sample, line] : {std::make_tuple(vp, s, l), std::make_tuple(other, os, ol)}) {
    viewport->viewportToCube(viewport->viewport()->width() / 2, viewport->viewport()->height() / 2,
                             cs, cl);
    // One screen pixel is 0.125 samples at scale 8, so 0.2 leaves room for rounding to a whole
    // pixel.
    EXPECT_NEAR(cs, sample, 0.2);
    EXPECT_NEAR(cl, line, 0.2);
  }
  GuiScreenshot::save(window.get(), "pan-linked");
}

TEST_F(PanWindow, StepsOfALinkedViewportMoveTheOtherLinkedOnesByTheSameAmount) {
  MdiCubeViewport *other = open(QSize(300, 200));
  MdiCubeViewport *unlinked = open(QSize(300, 200));
  // Opened last, this is the viewport that the menu actions pan. Its 400 x 300 area gives steps of
  // 200 and 150 at 50 %, where a 300 x 200 one would give 150 and 100.
  MdiCubeViewport *vp = open(QSize(400, 300));
  rate->setText("50");
  struct Row {
    bool linked;
    const char *action;
    QPoint moved, followed;
  } rows[] = {{false, "&Pan Right", {200, 0}, {0, 0}},
              {true, "&Pan Right", {200, 0}, {200, 0}},
              {true, "&Pan Up", {0, -150}, {0, -150}},
              {true, "&Pan Left", {-200, 0}, {-200, 0}}};
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(row.action) + (row.linked ? " linked" : " unlinked"));
    vp->setLinked(row.linked);
    other->setLinked(true);
    const QPoint vpBefore = scroll(vp), otherBefore = scroll(other), alone = scroll(unlinked);
    action(row.action)->trigger();
    EXPECT_EQ(scroll(vp) - vpBefore, row.moved);
    EXPECT_EQ(scroll(other) - otherBefore, row.followed) << "the active viewport's step, not its own";
    EXPECT_EQ(scroll(unlinked), alone);
  }
}
