#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QAction>
#include <QDoubleSpinBox>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>

#include "FailureText.h"
#include "GuiScreenshot.h"
#include "MosaicAreaTool.h"
#include "MosaicFindTool.h"
#include "MosaicGraphicsScene.h"
#include "MosaicGraphicsView.h"
#include "MosaicPanTool.h"
#include "MosaicSceneWidget.h"
#include "MosaicSelectTool.h"
#include "MosaicTool.h"
#include "MosaicTrackTool.h"
#include "MosaicZoomTool.h"
#include "QtPrinting.h"
#include "SceneFixtures.h"
#include "ToolPad.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! A tool that records what the base does to it.
  class ProbeTool : public MosaicTool {
    public:
      ProbeTool(MosaicSceneWidget *scene, bool withAction, QString name = QString())
          : MosaicTool(scene), m_withAction(withAction), m_name(name) {}

      QString projectPvlObjectName() const override { return m_name; }
      void updateTool() override { updates++; }
      void mouseEnter() override { heard << "enter"; }
      void mouseMove(QPointF) override { heard << "move"; }
      void mouseLeave() override { heard << "leave"; }
      void mouseDoubleClick(QPointF) override { heard << "double"; }
      void mouseButtonPress(QPointF, Qt::MouseButton) override { heard << "press"; }
      void mouseButtonRelease(QPointF, Qt::MouseButton) override { heard << "release"; }
      void mouseWheel(QPointF, int) override { heard << "wheel"; }
      void rubberBandComplete(QRectF, Qt::MouseButton) override { heard << "band"; }

      using MosaicTool::getIcon;

      int updates = 0;
      QStringList heard;

    protected:
      QAction *getPrimaryAction() override { return m_withAction ? new QAction(this) : nullptr; }

    private:
      bool m_withAction;
      QString m_name;
  };

  class MosaicToolTest : public ::testing::Test {
    protected:
      void SetUp() override { installCameraPlugins(); }

      //! A project-window scene: tools, bars, pad and status bar inside the widget.
      std::unique_ptr<MosaicSceneWidget> framedScene() {
        auto scene = std::make_unique<MosaicSceneWidget>(nullptr, true, true, nullptr);
        scene->resize(1400, 500);
        scene->show();
        m_images.add(sceneCube(m_folder.filePath("a.cub"), squareFootprint(10, 10, 10)));
        m_images.add(sceneCube(m_folder.filePath("b.cub"), squareFootprint(14, 12, 10)));
        scene->addImages(m_images.list());
        settle();
        return scene;
      }

      template <typename Tool>
      static Tool *tool(MosaicSceneWidget &scene) {
        for (MosaicTool *each : scene.tools()) {
          if (Tool *found = dynamic_cast<Tool *>(each)) return found;
        }
        return nullptr;
      }

      static QAction *padAction(MosaicSceneWidget &scene, const QString &toolTip) {
        ToolPad *pad = scene.findChild<ToolPad *>("Tool Pad");
        for (QAction *action : pad->actions()) {
          if (action->toolTip() == toolTip) return action;
        }
        return nullptr;
      }

      //! A release with the band enabled and a band dragged: whether the band completed.
      static bool bandCompletes(MosaicSceneWidget &scene) {
        QSignalSpy band(&scene, SIGNAL(rubberBandComplete(QRectF, Qt::MouseButton)));
        MosaicGraphicsView *view = scene.getView();
        auto send = [&](QEvent::Type type, QPoint at) {
          QGraphicsSceneMouseEvent event(type);
          event.setScenePos(view->mapToScene(at));
          event.setButton(Qt::LeftButton);
          QApplication::sendEvent(scene.getScene(), &event);
        };
        send(QEvent::GraphicsSceneMousePress, QPoint(100, 100));
        send(QEvent::GraphicsSceneMouseMove, QPoint(160, 150));
        send(QEvent::GraphicsSceneMouseRelease, QPoint(160, 150));
        return band.count() == 1;
      }

      TemporaryFolder m_folder;
      SceneImages m_images;
  };
}

TEST_F(MosaicToolTest, TheBaseActivatesOnceAddsOnceAndKeepsItsContract) {
  MosaicSceneWidget scene(nullptr, true, false, nullptr);
  ProbeTool probe(&scene, true);
  QSignalSpy activated(&probe, SIGNAL(activated(bool)));
  probe.activate(true);
  probe.activate(true);
  EXPECT_EQ(1, activated.count()) << "no signal without a change";
  EXPECT_EQ(1, probe.updates);
  probe.activate(false);
  probe.activate(false);
  EXPECT_EQ(2, probe.updates);

  // A pad button checked to the state, joined afterwards; none without a primary action.
  ToolPad pad("Pad", nullptr);
  ProbeTool silent(&scene, false);
  silent.addTo(&pad);
  EXPECT_TRUE(pad.actions().isEmpty());
  probe.activate(true);
  probe.updates = 0;
  probe.addTo(&pad);
  ASSERT_EQ(1, pad.actions().count());
  EXPECT_TRUE(pad.actions()[0]->isChecked());
  EXPECT_EQ(0, probe.updates) << "setting the check state activates nothing";
  pad.actions()[0]->setChecked(false);
  EXPECT_FALSE(probe.isActive());

  // One tool-bar entry per tool, hidden until an activation; a deleted bar nulls it.
  auto bar = std::make_unique<QToolBar>();
  probe.addTo(bar.get());
  auto second = std::make_unique<QToolBar>();
  probe.addTo(second.get());
  ASSERT_EQ(1, bar->actions().count());
  EXPECT_TRUE(second->actions().isEmpty());
  EXPECT_FALSE(bar->actions()[0]->isVisible());
  probe.activate(true);
  EXPECT_TRUE(bar->actions()[0]->isVisible());
  bar.reset();
  probe.activate(false);
  probe.activate(true);

  // Every tool hears every mouse signal, active or not.
  ProbeTool idle(&scene, true);
  emit scene.mouseEnter();
  emit scene.mouseMove(QPointF(1, 1));
  emit scene.mouseLeave();
  emit scene.mouseDoubleClick(QPointF());
  emit scene.mouseButtonPress(QPointF(), Qt::LeftButton);
  emit scene.mouseButtonRelease(QPointF(), Qt::LeftButton);
  emit scene.mouseWheel(QPointF(), 120);
  emit scene.rubberBandComplete(QRectF(), Qt::LeftButton);
  EXPECT_EQ((QStringList{"enter", "move", "leave", "double", "press", "release", "wheel", "band"}), idle.heard);
  ProbeTool unattached(nullptr, true);
  EXPECT_TRUE(unattached.heard.isEmpty());

  EXPECT_FALSE(probe.getIcon("move.png").isNull());
  EXPECT_TRUE(probe.getIcon("no-such-icon.png").isNull());

  EXPECT_EQ("Invalid", probe.toPvl().name());
  EXPECT_EQ("no failure", failureOf([&] { probe.fromPvl(PvlObject("Anything")); }));
  ProbeTool named(&scene, true, "Named");
  EXPECT_EQ(programmerError("Please re-implement toPvl in your tool"), failureOf([&] { named.toPvl(); }));
  EXPECT_EQ(programmerError("Please re-implement fromPvl in your tool"),
            failureOf([&] { named.fromPvl(PvlObject("Named")); }));
}

TEST_F(MosaicToolTest, TheSceneAttachesItsToolsInOrderWithTheirButtons) {
  auto scene = framedScene();
  QStringList kinds;
  for (MosaicTool *each : scene->tools()) kinds << each->metaObject()->className();
  EXPECT_EQ((QStringList{"Tavi::MosaicSelectTool", "Tavi::MosaicZoomTool", "Tavi::MosaicPanTool",
                         "Tavi::MosaicControlNetTool", "Tavi::MosaicAreaTool", "Tavi::MosaicFindTool", "Tavi::MosaicGridTool",
                         "Tavi::MosaicTrackTool"}),
            kinds);
  EXPECT_TRUE(scene->tools().first()->isActive());
  MosaicSceneWidget bare(nullptr, true, false, nullptr);
  EXPECT_EQ(nullptr, tool<MosaicTrackTool>(bare)) << "no status bar, no tracking";

  ToolPad *pad = scene->findChild<ToolPad *>("Tool Pad");
  ASSERT_NE(nullptr, pad);
  struct Row {
    const char *toolTip;
    Qt::Key key;
    const char *whatsThisStart;
  };
  const Row rows[] = {{"Select (s)", Qt::Key_S, "<b>Function:</b>  Select cubes in a mosaic."},
                      {"Zoom (z)", Qt::Key_Z, "<b>Function:</b>  Zoom in or out of the current cube."},
                      {"Pan (p)", Qt::Key_P, "<b>Function:</b>  Pan around the current mosaic."},
                      {"Control Net (c)", Qt::Key_C, "<b>Function:</b>  Display and analyze a control network"},
                      {"Show Area (a)", Qt::Key_A, "<b>Function:</b>  Draw a box given a distance"},
                      {"Find (f)", Qt::Key_F, "<b>Function:</b>  Find a specific latitude/longitude"},
                      {"Grid (g)", Qt::Key_G, "<b>Function:</b>  Superimpose a map grid"}};
  ASSERT_EQ(7, pad->actions().count());
  for (int i = 0; i < 7; i++) {
    SCOPED_TRACE(rows[i].toolTip);
    QAction *action = pad->actions()[i];
    EXPECT_EQ(rows[i].toolTip, action->toolTip());
    EXPECT_EQ(QKeySequence(rows[i].key), action->shortcut());
    EXPECT_TRUE(action->whatsThis().startsWith(rows[i].whatsThisStart));
    EXPECT_TRUE(action->text().isEmpty());
    EXPECT_FALSE(action->icon().isNull());
  }
  EXPECT_TRUE(pad->actions()[0]->isChecked());

  // Every tool-bar widget starts hidden, the select tool's included.
  QToolBar *active = scene->findChild<QToolBar *>("Active Tool");
  ASSERT_NE(nullptr, active);
  for (QAction *entry : active->actions()) EXPECT_FALSE(entry->isVisible());
  padAction(*scene, "Zoom (z)")->trigger();
  int visible = 0;
  for (QAction *entry : active->actions()) visible += entry->isVisible();
  EXPECT_EQ(1, visible);
  EXPECT_EQ(3, scene->getViewActions().count());

  padAction(*scene, "Show Area (a)")->trigger();
  settle();
  GuiScreenshot::save(scene.get(), "area-page");
  padAction(*scene, "Find (f)")->trigger();
  settle();
  GuiScreenshot::save(scene.get(), "find-page");
  padAction(*scene, "Zoom (z)")->trigger();
  settle();
  GuiScreenshot::save(scene.get(), "zoom-page");
}

TEST_F(MosaicToolTest, SwitchingToolsSetsTheViewAsTheTableSays) {
  auto scene = framedScene();
  MosaicGraphicsView *view = scene->getView();
  QStringList updated;
  for (MosaicTool *each : scene->tools()) {
    QObject::connect(each, &MosaicTool::activated, [&updated, each](bool on) {
      updated << QString(each->metaObject()->className()).remove("Tavi::Mosaic").remove("Tool") +
                     (on ? "+" : "-");
    });
  }
  struct Row {
    const char *toolTip;
    QStringList updates;
    QGraphicsView::DragMode dragMode;
    bool selectable;
    Qt::ContextMenuPolicy policy;
    bool band;
  };
  const Row rows[] = {
      {"Pan (p)", {"Select-", "Pan+"}, QGraphicsView::ScrollHandDrag, false, Qt::DefaultContextMenu, false},
      // The pan tool's deactivation leaves the band drag, which the zoom tool keeps.
      {"Zoom (z)", {"Pan-", "Zoom+"}, QGraphicsView::RubberBandDrag, false, Qt::NoContextMenu, true},
      {"Select (s)", {"Zoom-", "Select+"}, QGraphicsView::RubberBandDrag, true, Qt::DefaultContextMenu, false},
      {"Find (f)", {"Select-", "Find+"}, QGraphicsView::NoDrag, true, Qt::DefaultContextMenu, false},
      {"Zoom (z)", {"Find-", "Zoom+"}, QGraphicsView::NoDrag, false, Qt::NoContextMenu, true},
      {"Show Area (a)", {"Zoom-", "Area+"}, QGraphicsView::NoDrag, true, Qt::DefaultContextMenu, false}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.toolTip);
    updated.clear();
    padAction(*scene, row.toolTip)->trigger();
    EXPECT_EQ(row.updates, updated);
    EXPECT_EQ(row.dragMode, view->dragMode());
    EXPECT_EQ(row.selectable, scene->cubesSelectable());
    EXPECT_EQ(row.policy, view->contextMenuPolicy());
    EXPECT_EQ(row.band, bandCompletes(*scene));
  }
}

TEST_F(MosaicToolTest, ZoomsByFactorsWithinTheirLimits) {
  auto scene = framedScene();
  MosaicGraphicsView *view = scene->getView();
  MosaicZoomTool *zoom = tool<MosaicZoomTool>(*scene);
  QDoubleSpinBox *box = scene->findChild<QDoubleSpinBox *>();
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(8, box->decimals());
  // Qt 5 rounds the range to the box's decimals: the smallest normal double shows as 0.
  EXPECT_EQ(0.0, box->minimum());
  EXPECT_EQ(1.7976931348623157e308, box->maximum());
  auto scale = [&] { return view->transform().m11(); };

  // The view actions, the zoom-out help naming "+" as it always has.
  const QList<QAction *> viewActions = scene->getViewActions();
  ASSERT_EQ(3, viewActions.count());
  EXPECT_EQ((QStringList{"Zoom In", "Zoom Out", "Fit in View"}),
            (QStringList{viewActions[0]->text(), viewActions[1]->text(), viewActions[2]->text()}));
  EXPECT_EQ(QKeySequence(Qt::Key_Plus), viewActions[0]->shortcut());
  EXPECT_EQ(QKeySequence(Qt::Key_Minus), viewActions[1]->shortcut());
  EXPECT_EQ(QKeySequence(Qt::Key_Asterisk), viewActions[2]->shortcut());
  EXPECT_TRUE(viewActions[1]->whatsThis().contains("<p><b>Shortcut:</b>  +</p>"));

  // Inactive: the mouse does nothing, the view actions still zoom.
  double before = scale();
  zoom->mouseButtonRelease(QPointF(1, 1), Qt::LeftButton);
  zoom->mouseWheel(QPointF(1, 1), 120);
  zoom->rubberBandComplete(QRectF(0, 0, 1e5, 1e5), Qt::LeftButton);
  EXPECT_EQ(before, scale());
  scene->getViewActions()[0]->trigger();
  EXPECT_DOUBLE_EQ(2 * before, scale());
  scene->getViewActions()[1]->trigger();
  EXPECT_DOUBLE_EQ(before, scale());

  padAction(*scene, "Zoom (z)")->trigger();
  const QPointF footprint(15 * metresPerDegree(), -15 * metresPerDegree());
  struct Row {
    const char *name;
    std::function<void()> act;
    double factor;
  };
  const Row rows[] = {
      {"left click", [&] { zoom->mouseButtonRelease(footprint, Qt::LeftButton); }, 2},
      {"right click", [&] { zoom->mouseButtonRelease(footprint, Qt::RightButton); }, 0.5},
      {"middle click", [&] { zoom->mouseButtonRelease(footprint, Qt::MiddleButton); }, 1},
      // A notch of 120 doubles; the finer deltas of touchpads zoom by as much of a notch.
      {"one notch", [&] { zoom->mouseWheel(footprint, 120); }, 2},
      {"two notches", [&] { zoom->mouseWheel(footprint, 240); }, 4},
      {"half a notch", [&] { zoom->mouseWheel(footprint, 60); }, std::sqrt(2.0)},
      {"a quarter notch", [&] { zoom->mouseWheel(footprint, 30); }, std::pow(2.0, 0.25)},
      {"the finest step", [&] { zoom->mouseWheel(footprint, 1); }, std::pow(2.0, 1 / 120.0)},
      {"the finest step back", [&] { zoom->mouseWheel(footprint, -1); }, std::pow(2.0, -1 / 120.0)},
      {"back", [&] { zoom->mouseWheel(footprint, -120); }, 0.5},
      {"back twice", [&] { zoom->mouseWheel(footprint, -240); }, 0.25},
      {"no delta", [&] { zoom->mouseWheel(footprint, 0); }, 1},
      {"a tenth", [&] { zoom->zoomActual(); }, 1.1}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const double start = scale();
    row.act();
    EXPECT_NEAR(row.factor, scale() / start, 1e-9);
  }

  // The wheel keeps the point under the pointer; a click centres on it; (0, 0) centres nowhere.
  const QPoint under = view->mapFromScene(footprint + QPointF(metresPerDegree(), 0));
  zoom->mouseWheel(footprint + QPointF(metresPerDegree(), 0), 120);
  EXPECT_LE((view->mapFromScene(footprint + QPointF(metresPerDegree(), 0)) - under).manhattanLength(), 2);
  zoom->mouseButtonRelease(footprint, Qt::LeftButton);
  EXPECT_LE((view->mapFromScene(footprint) - view->viewport()->rect().center()).manhattanLength(), 2);
  const QPointF centre = view->mapToScene(view->viewport()->rect().center());
  zoom->mouseButtonRelease(QPointF(0, 0), Qt::RightButton);
  EXPECT_LE((view->mapFromScene(centre) - view->viewport()->rect().center()).manhattanLength(), 2);

  // The box shows metres per pixel; a typed scale is zoomed to, an unchanged one changes nothing.
  const double metres = box->value();
  EXPECT_NEAR(metres, (view->mapToScene(view->viewport()->width(), 0).x() - view->mapToScene(0, 0).x()) /
                          view->viewport()->width(), metres * 1e-9);
  EXPECT_NEAR(0.05 * metres, box->singleStep(), metres * 1e-9);
  before = scale();
  emit box->editingFinished();
  EXPECT_EQ(before, scale());
  box->setValue(0);
  emit box->editingFinished();
  EXPECT_EQ(before, scale());
  box->setValue(metres / 3);
  emit box->editingFinished();
  EXPECT_NEAR(3, scale() / before, 1e-6);
  EXPECT_NEAR(metres / 3, box->value(), metres * 1e-6);

  // A band is fitted into the view; a right band zooms out by as much.
  const QRectF band(footprint, QSizeF(4 * metresPerDegree(), 2 * metresPerDegree()));
  zoom->rubberBandComplete(band, Qt::LeftButton);
  EXPECT_NEAR(band.width(), view->mapToScene(view->viewport()->width(), 0).x() - view->mapToScene(0, 0).x(),
              band.width() * 1e-6);
  before = scale();
  zoom->rubberBandComplete(QRectF(band.topLeft(), band.size() / 2), Qt::RightButton);
  EXPECT_NEAR(0.5, scale() / before, 1e-6);

  // Fit in view, then the limits: 1e10 metres across the larger side; on this planet-wide
  // scene the deepest zoom is the one the scroll bars hold (1 metre across the smaller side
  // is tested on a smaller scene in NoZoomTakesTheScrollBarsPastAnInt).
  scene->getViewActions()[2]->trigger();
  for (int i = 0; i < 40; i++) zoom->zoomIn2X();
  EXPECT_NEAR(view->largestScale(), scale(), view->largestScale() * 1e-9);
  for (int i = 0; i < 80; i++) zoom->zoomOut2X();
  const int larger = std::max(view->width(), view->height());
  EXPECT_NEAR(1e10, larger / scale(), 1e10 * 1e-9);
  EXPECT_DOUBLE_EQ(1.0, zoom->limitZoomBy(0.5)) << "no further out";

  // A typed scale far past the limit stops there too: the transform it asks for has no
  // inverse Qt will compute, so the limit is found from the scales themselves.
  for (double typed : {1e12, 1e15, 1e300}) {
    SCOPED_TRACE(typed);
    scene->getViewActions()[2]->trigger();
    box->setValue(typed);
    emit box->editingFinished();
    EXPECT_NEAR(1e10, larger / scale(), 1e10 * 1e-9);
    EXPECT_NEAR(1 / scale(), box->value(), box->value() * 1e-6) << "the box shows the scale reached";
  }
}

// The view's scroll bars count the scene's pixels in ints, and Qt's style
// divided by zero placing a handle whose range spanned 2^31 (it misplaced
// the handle past that, and the scene past an int could not be scrolled to).
// A planet-wide scene at the zoom tool's deepest zoom, or fitted to a
// footprint a metre across, reached such spans. Every zoom and
// fit now stops where the scene is 2^30 pixels across; a scene its
// footprints make still zooms to 1 metre across the view.
TEST_F(MosaicToolTest, NoZoomTakesTheScrollBarsPastAnInt) {
  // About 1.2 metres across: fitted into the view, the planet is billions of pixels wide.
  const QString small = "MULTIPOLYGON (((20 15, 20.00002 15, 20.00002 15.00002, 20 15.00002, 20 15)))";
  const PvlGroup footprintsOnly = sceneMapping(10, 20, {{"MinimumLatitude", QString()},
                                                        {"MaximumLatitude", QString()},
                                                        {"MinimumLongitude", QString()},
                                                        {"MaximumLongitude", QString()}});
  auto sceneOf = [&](const QString &name, const QString &footprint, const PvlGroup &mapping,
                     bool shownFirst) {
    auto made = std::make_unique<MosaicSceneWidget>(nullptr, true, true, nullptr);
    made->resize(1400, 500);
    if (shownFirst) made->show();
    m_images.add(sceneCube(m_folder.filePath(name + ".cub"), footprint, mapping));
    made->addImages(ImageList(QList<Image *>{m_images[m_images.list().count() - 1]}));
    if (!shownFirst) made->show();
    settle();
    return made;
  };
  auto deepest = [](MosaicSceneWidget &scene) {
    for (int i = 0; i < 40; i++) tool<MosaicZoomTool>(scene)->zoomIn2X();
  };
  struct Row {
    const char *what;
    std::function<std::unique_ptr<MosaicSceneWidget>()> make;
    //! Whether the zoom stops at 1 metre across the view rather than at the scroll bars' limit.
    bool oneMetre;
  };
  const Row rows[] = {
      {"the deepest zoom on a planet-wide scene",
       [&] {
         auto scene = framedScene();
         deepest(*scene);
         return scene;
       },
       false},
      {"a fit to a footprint a metre across in a planet-wide scene",
       [&] { return sceneOf("fit", small, sceneMapping(), true); }, false},
      {"the zoom tool's fit", [&] {
         auto scene = sceneOf("tool", small, sceneMapping(), true);
         scene->getView()->scale(0.5, 0.5);
         tool<MosaicZoomTool>(*scene)->zoomFit();
         return scene;
       },
       false},
      {"the fit when the view first gets its size",
       [&] { return sceneOf("first", small, sceneMapping(), false); }, false},
      {"the deepest zoom on a scene its footprints make", [&] {
         auto scene = sceneOf("own", squareFootprint(10, 10, 10), footprintsOnly, true);
         deepest(*scene);
         return scene;
       },
       true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    auto scene = row.make();
    MosaicGraphicsView *view = scene->getView();
    const double scale = view->transform().m11();
    if (row.oneMetre) {
      EXPECT_NEAR(std::min(view->width(), view->height()), scale, scale * 1e-9);
      EXPECT_LT(scale, view->largestScale());
    }
    else {
      EXPECT_NEAR(view->largestScale(), scale, scale * 1e-9);
    }
    EXPECT_NEAR(1.0, tool<MosaicZoomTool>(*scene)->limitZoomBy(2), 1e-9) << "no deeper";
    // Each bar's span is an int the style can divide by, and reaches both ends of the scene.
    const QRectF sceneRect = view->sceneRect();
    const double pixel = 1 / scale;
    struct Bar {
      QScrollBar *bar;
      std::function<double(QPointF)> along;
      QPoint farCorner;
    };
    const Bar bars[] = {
        {view->horizontalScrollBar(), [](QPointF p) { return p.x(); }, QPoint(view->viewport()->width(), 0)},
        {view->verticalScrollBar(), [](QPointF p) { return p.y(); }, QPoint(0, view->viewport()->height())}};
    for (const Bar &each : bars) {
      EXPECT_LT(qint64(each.bar->maximum()) - each.bar->minimum(), qint64(1) << 31);
      each.bar->setValue(each.bar->minimum());
      EXPECT_NEAR(each.along(sceneRect.topLeft()), each.along(view->mapToScene(0, 0)), 2 * pixel);
      each.bar->setValue(each.bar->maximum());
      EXPECT_NEAR(each.along(sceneRect.bottomRight()), each.along(view->mapToScene(each.farCorner)),
                  2 * pixel);
    }
    EXPECT_FALSE(scene->grab().isNull());
  }
}

TEST_F(MosaicToolTest, TheTrackToolReportsThePointerInTheProjectionsTerms) {
  auto scene = framedScene();
  MosaicTrackTool *track = tool<MosaicTrackTool>(*scene);
  ASSERT_NE(nullptr, track);
  QStatusBar *status = scene->findChild<QStatusBar *>();
  auto labels = [&] {
    QStringList shown;
    for (QLabel *label : status->findChildren<QLabel *>()) {
      if (label->isVisibleTo(status)) shown << label->text();
    }
    return shown;
  };
  EXPECT_TRUE(labels().isEmpty());
  track->mouseMove(QPointF(15.5 * metresPerDegree(), -12.25 * metresPerDegree()));
  EXPECT_EQ((QStringList{"LAT 12.25", "LON 15.5", "X " + QString::number(15.5 * metresPerDegree()),
                         "Y " + QString::number(12.25 * metresPerDegree())}),
            labels());
  // Off the body: no latitude and longitude, still x and y.
  track->mouseMove(QPointF(0, -100 * metresPerDegree()));
  EXPECT_EQ(2, labels().count());
  EXPECT_TRUE(labels()[0].startsWith("X "));
  track->mouseLeave();
  EXPECT_TRUE(labels().isEmpty());

  // A ring-plane projection shows nothing.
  scene->setProjection(ringMapping("Planar", {{"CenterRingLongitude", "0.0"}, {"CenterRingRadius", "0.0"}}));
  track->mouseMove(QPointF(1e8, 0));
  EXPECT_TRUE(labels().isEmpty());

  // The labels live in the status bar; once it is gone the tool only forgets them.
  scene->setProjection(sceneMapping());
  delete status;
  track->mouseMove(QPointF(15.5 * metresPerDegree(), -12.25 * metresPerDegree()));
  track->mouseLeave();
}
