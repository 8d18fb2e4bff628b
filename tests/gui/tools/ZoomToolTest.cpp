/*
 * Checks the scale and the position that zooming gives a viewport, whether it comes from a menu
 * action, a click, a dragged rectangle, a typed percentage or a fit button. Mouse input is emitted
 * as the viewport's own signals, which the rubber band tool turns into figures for the zoom tool;
 * the result is read back from the viewport's scale and the cube position at its middle. The tool
 * is activated before any mouse input. Several tests add linked viewports, which follow the active
 * one, and unlinked ones, which must stay as they are.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "../viewer/ViewerTesting.h"
#include "ToolWindowTesting.h"
#include "GuiScreenshot.h"
#include "MdiCubeViewport.h"
#include "ModalAnswerer.h"
#include "RubberBandTool.h"
#include "ToolPad.h"
#include "Workspace.h"
#include "ZoomTool.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Plain integers, so that a table can combine a button and its modifiers in one value, such as L
  // | Ctrl. The helpers cast the sum back to a mouse button, which is how the modifiers reach the
  // rubber band.
  const int L = Qt::LeftButton, R = Qt::RightButton, M = Qt::MiddleButton;
  const int Ctrl = Qt::ControlModifier, Shift = Qt::ShiftModifier;

  class ZoomWindow : public ToolWindowTest {
    protected:
      ZoomWindow() : ToolWindowTest(QSize(900, 600)) {
        band = addRubberBand();
        tool = addTool(new ZoomTool(workspace));
        tool->addTo(&menu);
        field = tool->toolBarWidget()->findChild<QLineEdit *>();
        path = writeCube(folder.filePath("zoom.cub"), 400, 300);
        window->show();
      }

      MdiCubeViewport *open() {
        workspace->addCubeViewport(path);
        MdiCubeViewport *vp = workspace->cubeViewportList()->last();
        vp->parentWidget()->resize(280, 250);
        // The sub-window's pending layout first: the zoom of a click serves pending events.
        QCoreApplication::processEvents();
        return vp;
      }

      // Searches everything under the workspace and not just the menu, because actions such as
      // "Zoom In 4X" have a shortcut but no menu entry.
      QAction *action(const QString &text) {
        for (QAction *a : workspace->findChildren<QAction *>()) {
          if (a->text() == text) return a;
        }
        ADD_FAILURE() << "no action " << text.toStdString();
        return nullptr;
      }

      //! A click the rubber band turns into a point figure.
      void click(MdiCubeViewport *vp, QPoint p, int button) {
        emit vp->mouseButtonPress(p, Qt::MouseButton(button));
        emit vp->mouseButtonRelease(p, Qt::MouseButton(button));
      }

      // The far corner is worked out from width and height, since QRect::bottomRight() lies one
      // pixel short: for QRect(20, 20, 100, 50) the drag ends at (120, 70), not (119, 69). The
      // zoom factors expected below count on the full 100 by 50.
      void drag(MdiCubeViewport *vp, QRect r, int button) {
        emit vp->mouseButtonPress(r.topLeft(), Qt::MouseButton(button));
        emit vp->mouseMove(r.topLeft() + QPoint(r.width(), r.height()), Qt::NoButton);
        emit vp->mouseButtonRelease(r.topLeft() + QPoint(r.width(), r.height()),
                                    Qt::MouseButton(button));
      }

      // The cube position, sample as x and line as y, under the middle of the view. The halves are
      // whole pixels, so an odd width or height puts it half a screen pixel off.
      QPointF centre(MdiCubeViewport *vp) {
        double s = 0, l = 0;
        vp->viewportToCube(vp->viewport()->width() / 2, vp->viewport()->height() / 2, s, l);
        return QPointF(s, l);
      }

      QString path;
      QMenu menu;
      RubberBandTool *band;
      ZoomTool *tool;
      QLineEdit *field;
  };
}

TEST_F(ZoomWindow, MenuPadAndShortcutsAreTheTablesAndAreLive) {
  QStringList texts;
  for (QAction *a : menu.actions()) texts << a->text();
  EXPECT_EQ(texts, (QStringList{"&Fit in Window", "&Actual Pixels", "Zoom In", "Zoom Out"}));
  EXPECT_EQ(tool->padAction()->toolTip(), "Zoom (Z)");
  EXPECT_EQ(tool->padAction()->shortcut(), QKeySequence(Qt::Key_Z));
  EXPECT_EQ(action("Zoom In 4X")->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_Plus));
  EXPECT_EQ(action("Zoom Out 8X")->shortcut(), QKeySequence(Qt::ALT + Qt::Key_Minus));
  EXPECT_TRUE(field->text().isEmpty());

  MdiCubeViewport *vp = open();
  vp->setScale(1.0);
  // Each step starts from the scale the one before left: 1 doubles to 2, times 4 is 8, an eighth
  // is 1, a quarter is 0.25, times 8 is 2, half is 1, doubled is 2, and actual pixels sets 1.
  // Moving a row changes what the later ones should give.
  struct Step {
    const char *action;
    double scale;
  } steps[] = {{"Zoom In", 2},       {"Zoom In 4X", 8},   {"Zoom Out 8X", 1},
               {"Zoom Out 4X", 0.25}, {"Zoom In 8X", 2},  {"Zoom Out", 1},
               {"Zoom In", 2},       {"&Actual Pixels", 1}};
  for (const Step &step : steps) {
    action(step.action)->trigger();
    EXPECT_DOUBLE_EQ(vp->scale(), step.scale) << step.action;
    // The field holds a percentage without trailing zeros: 0.25 reads "25" and 8 reads "800".
    EXPECT_EQ(field->text(), QString::number(step.scale * 100, 'g', 6));
  }
  action("&Fit in Window")->trigger();
  EXPECT_DOUBLE_EQ(vp->scale(), vp->fitScale());
  EXPECT_NEAR(centre(vp).x(), 200.0, 1.0);
}

TEST_F(ZoomWindow, ClicksZoomByTheirButtonAndModifiers) {
  MdiCubeViewport *vp = open();
  tool->activate(true);
  // The factor is relative to the starting scale. Shift outweighs Ctrl, so left with both zooms by
  // 8 and not by 4. The middle button keeps the scale and just centres, which is why its rows
  // start at 2: with Ctrl it ends at 1, and with Shift added it stays at 2.
  struct Row {
    int button;
    double start, factor;
    bool centred;
  } rows[] = {{L, 1, 2, true},          {L | Ctrl, 1, 4, true},  {L | Shift, 1, 8, true},
              {L | Ctrl | Shift, 1, 8, true}, {R, 1, 0.5, true}, {R | Ctrl, 1, 0.25, true},
              {R | Shift, 1, 0.125, true},   {M, 2, 1, true},     {M | Ctrl, 2, 0.5, true},
              {M | Ctrl | Shift, 2, 1, true}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.button);
    vp->setScale(row.start, 200.0, 150.0);
    // A pixel inside the cube, away from the middle, so that centring it moves the view.
    QPoint p;
    // cubeToViewport rounds to a whole pixel, so that pixel is mapped back and the result is
    // compared with the position really clicked, not with 170, 130.
    vp->cubeToViewport(170.0, 130.0, p.rx(), p.ry());
    double s = 0, l = 0;
    vp->viewportToCube(p.x(), p.y(), s, l);
    click(vp, p, row.button);
    EXPECT_DOUBLE_EQ(vp->scale(), row.start * row.factor);
    // Where the cube is larger than the view, the clicked pixel comes to its middle.
    if (vp->scale() >= 2.0) {
      // One screen pixel covers 1 / scale cube pixels, and half a cube pixel is allowed on top:
      // 1.0 at scale 2, 0.625 at scale 8.
      EXPECT_NEAR(centre(vp).x(), s, 1.0 / vp->scale() + 0.5) << s << "," << l;
      EXPECT_NEAR(centre(vp).y(), l, 1.0 / vp->scale() + 0.5);
    }
  }
}

TEST_F(ZoomWindow, RectanglesFillTheViewOrShrinkIntoIt) {
  MdiCubeViewport *vp = open();
  tool->activate(true);
  const double w = vp->viewport()->width(), h = vp->viewport()->height();
  // The smaller of the two ratios lets the whole rectangle fit. In a view of 300 by 200, a 100 by
  // 50 rectangle gives 3 and 4, so the left button zooms by 3 and the right one by 1/3. A
  // rectangle with a side of just 4 pixels leaves the scale alone, whichever side it is.
  struct Row {
    QRect rect;
    int button;
    double factor;
  } rows[] = {{QRect(20, 20, 100, 50), L, std::min(w / 100, h / 50)},
              {QRect(20, 20, 100, 50), R, 1.0 / std::min(w / 100, h / 50)},
              {QRect(20, 20, 4, 50), L, 1.0},
              {QRect(20, 20, 60, 4), L, 1.0}};
  for (const Row &row : rows) {
    vp->setScale(1.0, 200.0, 150.0);
    drag(vp, row.rect, row.button);
    EXPECT_NEAR(vp->scale(), row.factor, 1e-12) << row.rect.width() << "x" << row.rect.height();
  }

  // A linked viewport of another size fills itself with the same rectangle; a
  // click zooms it by the click's factor of its own scale.
  vp->setLinked(true);
  MdiCubeViewport *other = open();
  other->parentWidget()->resize(200, 320);
  QCoreApplication::processEvents();
  other->setLinked(true);
  // Opening the second viewport made it the active one, so the first is activated again and the
  // tool told of it before the drag.
  workspace->mdiArea()->setActiveSubWindow(
      qobject_cast<QMdiSubWindow *>(vp->parentWidget()->parentWidget()));
  tool->setCubeViewport(vp);
  // Measured after the resize has been processed; earlier the viewport could still have its old
  // size and the expected factor would be wrong.
  const double ow = other->viewport()->width(), oh = other->viewport()->height();
  vp->setScale(1.0, 200.0, 150.0);
  other->setScale(0.5, 200.0, 150.0);
  drag(vp, QRect(20, 20, 100, 50), L);
  EXPECT_NEAR(vp->scale(), std::min(w / 100, h / 50), 1e-12);
  // The second viewport multiplies its own scale of 0.5 by the factor from its own size; it does
  // not copy the first one's scale.
  EXPECT_NEAR(other->scale(), 0.5 * std::min(ow / 100, oh / 50), 1e-12);
  click(vp, QPoint(40, 40), R | Ctrl);
  EXPECT_NEAR(other->scale(), 0.5 * std::min(ow / 100, oh / 50) * 0.25, 1e-12);
}

TEST_F(ZoomWindow, LinkedViewportsFollowAndTypedScalesAreAbsolute) {
  // Opened last, vp is the active viewport and needs no activation call. The one named unlinked is
  // never linked and shows that zooms reach just the linked viewports.
  MdiCubeViewport *other = open();
  MdiCubeViewport *unlinked = open();
  MdiCubeViewport *vp = open();
  for (MdiCubeViewport *v : {other, unlinked, vp}) v->setScale(1.0);
  other->setScale(0.5);

  action("Zoom In")->trigger();
  EXPECT_DOUBLE_EQ(vp->scale(), 2.0);
  EXPECT_DOUBLE_EQ(other->scale(), 0.5) << "the active viewport is not linked";

  vp->setLinked(true);
  other->setLinked(true);
  // Relative zooms keep the ratio between linked viewports: 2 becomes 4 while 0.5 becomes 1.
  action("Zoom In")->trigger();
  EXPECT_DOUBLE_EQ(vp->scale(), 4.0);
  EXPECT_DOUBLE_EQ(other->scale(), 1.0);
  EXPECT_DOUBLE_EQ(unlinked->scale(), 1.0);

  // A typed 250 is a percentage, so both linked viewports land on 2.5 although they stood at 4 and
  // 1. setText does not emit returnPressed, hence the signal by hand.
  field->setText("250");
  emit field->returnPressed();
  EXPECT_DOUBLE_EQ(vp->scale(), 2.5);
  EXPECT_DOUBLE_EQ(other->scale(), 2.5);
  EXPECT_DOUBLE_EQ(unlinked->scale(), 1.0);
  EXPECT_EQ(field->text(), "250");

  action("&Actual Pixels")->trigger();
  EXPECT_DOUBLE_EQ(vp->scale(), 1.0);
  EXPECT_DOUBLE_EQ(other->scale(), 1.0);

  ModalAnswerer answerer("zoom-zero");
  // The answer is arranged first, because the warning is modal and holds up the signal below until
  // something closes it.
  answerer.answer("OK");
  field->setText("-50");
  emit field->returnPressed();
  ASSERT_GE(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Warning");
  EXPECT_TRUE(answerer.seen()[0].text.contains("Unable to rescale image to [-50.0]"))
      << answerer.seen()[0].text.toStdString();
  EXPECT_TRUE(answerer.seen()[0].text.contains("Scale value must be greater than 0"));
  EXPECT_DOUBLE_EQ(vp->scale(), 1.0);
  // A refused value leaves the scale at 1, and the field goes back to showing that scale.
  EXPECT_EQ(field->text(), "100");
  GuiScreenshot::save(window.get(), "zoom-linked");
}

TEST_F(ZoomWindow, FitsTakeEachLinkedViewportsOwnSizeAndCentreItsCube) {
  MdiCubeViewport *other = open();
  MdiCubeViewport *unlinked = open();
  MdiCubeViewport *vp = open();
  // Sizes apart, so that each fit is the viewport's own and width and height fits differ.
  other->parentWidget()->resize(200, 320);
  QCoreApplication::processEvents();
  vp->setLinked(true);
  other->setLinked(true);
  tool->activate(true);
  QToolButton *fit = ToolWindowTest::find<QToolButton>(tool->toolBarWidget(), "Fit in viewport");
  ASSERT_NE(fit, nullptr);
  ASSERT_NE(fit->menu(), nullptr);
  QStringList texts;
  for (QAction *a : fit->menu()->actions()) texts << a->text();
  EXPECT_EQ(texts, (QStringList{"Fit Width", "Fit Height"}));

  // The fit is a pointer to a member function, so each viewport can be asked for its own expected
  // scale. A null entry stands for a click on the button itself rather than on a line of its menu.
  struct Row {
    const char *entry;
    double (MdiCubeViewport::*fitted)() const;
  } rows[] = {{"Fit Width", &MdiCubeViewport::fitScaleWidth},
              {"Fit Height", &MdiCubeViewport::fitScaleHeight},
              {nullptr, &MdiCubeViewport::fitScale}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.entry ? row.entry : "the button");
    // Starts zoomed in near the cube's upper left corner, so that both the scale and the centre
    // have to change for a row to pass.
    for (MdiCubeViewport *v : {other, unlinked, vp}) v->setScale(3.0, 20.0, 20.0);
    if (row.entry) {
      for (QAction *a : fit->menu()->actions()) {
        if (a->text() == row.entry) a->trigger();
      }
    }
    else {
      fit->click();
    }
    for (MdiCubeViewport *v : {vp, other}) {
      EXPECT_DOUBLE_EQ(v->scale(), (v->*row.fitted)());
      // Within the viewport's rounding to whole screen pixels.
      EXPECT_NEAR(centre(v).x(), 200.0, 2.0 / v->scale());
      EXPECT_NEAR(centre(v).y(), 150.0, 2.0 / v->scale());
    }
    EXPECT_DOUBLE_EQ(unlinked->scale(), 3.0);
    EXPECT_EQ(field->text(), QString::number(vp->scale() * 100, 'g', 6));
  }
  // Guards the test itself: with equal fits, the rows above could not tell width from height, nor
  // one viewport's fit from another's.
  EXPECT_NE(vp->fitScaleWidth(), vp->fitScaleHeight());
  EXPECT_NE(other->fitScaleWidth(), vp->fitScaleWidth());
  // Waits for the image lines so that the screenshot shows them; the scale checks above do not
  // need them.
  settle([&]() { return loaded(vp) && loaded(other); });
  GuiScreenshot::save(window.get(), "zoom-fit");
}
