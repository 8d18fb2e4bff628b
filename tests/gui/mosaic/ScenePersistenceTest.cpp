#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include <QScrollBar>
#include <QSignalSpy>

#include "FailureText.h"
#include "ModalAnswerer.h"
#include "IString.h"
#include "MosaicGraphicsView.h"
#include "MosaicGridTool.h"
#include "MosaicSceneItem.h"
#include "MosaicSceneWidget.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "PvlText.h"
#include "QtPrinting.h"
#include "SceneFixtures.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class ScenePersistenceTest : public ::testing::Test {
    protected:
      void SetUp() override { installCameraPlugins(); }

      std::unique_ptr<MosaicSceneWidget> scene() {
        auto made = std::make_unique<MosaicSceneWidget>(nullptr, true, true, nullptr);
        made->resize(600, 400);
        made->show();
        return made;
      }

      Image *image(const QString &name, double west) {
        return m_images.add(sceneCube(m_folder.filePath(name + ".cub"), squareFootprint(west, 10, 5)));
      }

      //! A scene given the state and then the image, and the state it saves.
      PvlObject restoredAndSaved(const PvlObject &state, Image *image) {
        auto restored = scene();
        restored->fromPvl(state);
        restored->addImages(ImageList(QList<Image *>{image}));
        settle();
        return restored->toPvl();
      }

      //! The state of a scene showing the image at four times its fit, and the transform a
      //! scene given only the image fits it with: what a damaged state must fall back to.
      struct ZoomedState {
        PvlObject written;
        QTransform refitted;
      };
      ZoomedState zoomedAndRefitted(Image *image) {
        auto saved = scene();
        saved->addImages(ImageList(QList<Image *>{image}));
        saved->getView()->scale(4, 4);
        auto fitted = scene();
        fitted->addImages(ImageList(QList<Image *>{image}));
        return {saved->toPvl(), fitted->getView()->transform()};
      }

      TemporaryFolder m_folder;
      SceneImages m_images;
  };

  //! Sets each keyword of the container to its value, or deletes it when the value is empty.
  void change(PvlContainer &container, const std::vector<std::pair<QString, QString>> &changes) {
    for (const auto &keyword : changes) {
      if (keyword.second.isEmpty()) {
        if (container.hasKeyword(keyword.first)) container.deleteKeyword(keyword.first);
      }
      else if (container.hasKeyword(keyword.first)) {
        container[keyword.first].setValue(keyword.second);
      }
      else {
        container += PvlKeyword(keyword.first, keyword.second);
      }
    }
  }
}

TEST_F(ScenePersistenceTest, TheSceneObjectHoldsMapViewToolsAndZValues) {
  auto saved = scene();
  EXPECT_TRUE(failureOf([&] { saved->toPvl(); }).contains("Cannot save a scene without a projection to a project file"));
  Image *a = image("a", 10);
  Image *b = image("b", 20);
  saved->addImages(ImageList(QList<Image *>{a, b}));
  saved->moveZ(a, 2.5, false);
  const PvlObject written = saved->toPvl();
  EXPECT_EQ("MosaicScene", written.name());
  EXPECT_TRUE(written.hasGroup("Mapping"));
  QStringList objects;
  for (int i = 0; i < written.objects(); i++) objects << written.object(i).name();
  EXPECT_EQ((QStringList{"SceneVisiblePosition", "MosaicControlNetTool", "MosaicAreaTool", "MosaicFindTool",
                         "MosaicGridTool", "ZOrdering"}),
            objects);
  const PvlObject &position = written.findObject("SceneVisiblePosition");
  EXPECT_EQ(144, position["ViewTransform"][0].size());
  EXPECT_EQ(2, position["ScrollPosition"].size());
  const PvlObject &zOrdering = written.findObject("ZOrdering");
  ASSERT_EQ(2, zOrdering.keywords());
  EXPECT_EQ(a->id(), zOrdering[0][0]);
  EXPECT_EQ("2.5", zOrdering[0][1]);
  EXPECT_EQ(b->id(), zOrdering[1][0]);
}

TEST_F(ScenePersistenceTest, ZValuesAndTheViewWaitForTheirImagesAcrossBatches) {
  Image *a = image("a", 10);
  Image *b = image("b", 20);
  Image *c = image("c", 30);
  auto saved = scene();
  saved->addImages(ImageList(QList<Image *>{a, b, c}));
  saved->moveZ(a, 7, false);
  saved->moveZ(b, -3, false);
  saved->moveZ(c, 5, false);
  saved->getView()->scale(3, 3);
  PvlObject written = saved->toPvl();
  const QTransform transform = saved->getView()->transform();
  // A tool object whose name differs by case and underscores still reaches its tool.
  PvlObject grid = written.findObject("MosaicGridTool");
  written.deleteObject("MosaicGridTool");
  grid.setName("mosaic_grid_TOOL");
  grid["Density"].setValue("1234");
  written.addObject(grid);

  auto restored = scene();
  restored->fromPvl(written);
  MosaicGridTool *gridTool = nullptr;
  for (MosaicTool *tool : restored->tools()) {
    if (auto *found = dynamic_cast<MosaicGridTool *>(tool)) gridTool = found;
  }
  EXPECT_EQ(1234, gridTool->density());

  Image *d = image("d", 40);
  restored->addImages(ImageList(QList<Image *>{b}));
  EXPECT_EQ(-3.0, restored->cubeToMosaic(b)->zValue());
  EXPECT_EQ(transform, restored->getView()->transform()) << "applied after the first batch";
  restored->getView()->scale(0.5, 0.5);
  restored->addImages(ImageList(QList<Image *>{a, c}));
  EXPECT_EQ(7.0, restored->cubeToMosaic(a)->zValue());
  EXPECT_EQ(5.0, restored->cubeToMosaic(c)->zValue());
  EXPECT_EQ(transform, restored->getView()->transform()) << "and again until every image is back";
  restored->getView()->scale(0.5, 0.5);
  const QTransform moved = restored->getView()->transform();
  restored->addImages(ImageList(QList<Image *>{d}));
  EXPECT_NE(transform, restored->getView()->transform()) << "no longer pending: the view refits";
  EXPECT_NE(moved, restored->getView()->transform());
  EXPECT_EQ(restored->maximumZ(), restored->cubeToMosaic(d)->zValue());
}

TEST_F(ScenePersistenceTest, AGarbledTransformRefitsAndBadZValuesReachTheCaller) {
  Image *a = image("a", 10);
  const auto [written, refitted] = zoomedAndRefitted(a);

  // Too short, not hexadecimal, or singular (all zeros): the view is refitted, no error.
  // A zoom past what the scroll bars' ints hold (Qt's style then divided by zero), and a
  // perspective no view makes, are refitted too.
  for (const QString &garbled : {QString("abc"), QString("zz"), QString(144, '0'),
                                 MosaicSceneWidget::encodeTransform(QTransform::fromScale(1e70, 1e70)),
                                 MosaicSceneWidget::encodeTransform(QTransform(1, 0, 0, 0, 1, 0, 0, 0, 1e232))}) {
    SCOPED_TRACE(garbled.toStdString());
    PvlObject damaged = written;
    damaged.findObject("SceneVisiblePosition")["ViewTransform"].setValue(garbled);
    auto restored = scene();
    restored->fromPvl(damaged);
    restored->addImages(ImageList(QList<Image *>{a}));
    EXPECT_EQ(refitted, restored->getView()->transform());
  }

  // A ZValue without its value, or one that is no number: the error goes to the caller,
  // and the image that arrives later is stacked as one without a stored value.
  for (const QStringList &values : {QStringList{a->id()}, QStringList{a->id(), "high"}}) {
    PvlObject damaged = written;
    PvlKeyword zValue("ZValue");
    for (const QString &value : values) zValue += value;
    damaged.findObject("ZOrdering").clear();
    damaged.findObject("ZOrdering") += zValue;
    auto restored = scene();
    EXPECT_NE("no failure", failureOf([&] { restored->fromPvl(damaged); }));
    EXPECT_EQ("no failure", failureOf([&] { restored->addImages(ImageList(QList<Image *>{a})); }));
    ASSERT_TRUE(restored->cubeToMosaic(a));
    EXPECT_EQ(1.0, restored->cubeToMosaic(a)->zValue());
  }
  PvlObject noMap = written;
  noMap.deleteGroup("Mapping");
  auto restored = scene();
  EXPECT_TRUE(failureOf([&] { restored->fromPvl(noMap); }).contains("Mapping"));
}

// A view position whose scroll values are not two integers, or that lacks either keyword, is
// left out as a garbled transform is: the images arrive and the view is refitted.
TEST_F(ScenePersistenceTest, ADamagedScrollPositionRefitsTheView) {
  Image *a = image("a", 10);
  const auto [written, refitted] = zoomedAndRefitted(a);

  const struct {
    const char *keyword;
    QStringList values;  // none: the keyword is left out
  } cases[] = {{"ScrollPosition", {"12"}}, {"ScrollPosition", {"a", "b"}},
               {"ScrollPosition", {"3", "4.5"}}, {"ScrollPosition", {}}, {"ViewTransform", {}}};
  for (const auto &damage : cases) {
    SCOPED_TRACE(QString("%1 (%2)").arg(damage.keyword, damage.values.join(", ")).toStdString());
    for (bool withZOrdering : {true, false}) {
      SCOPED_TRACE(withZOrdering);
      PvlObject damaged = written;
      if (!withZOrdering) damaged.deleteObject("ZOrdering");
      PvlObject &position = damaged.findObject("SceneVisiblePosition");
      position.deleteKeyword(damage.keyword);
      if (!damage.values.isEmpty()) {
        PvlKeyword keyword(damage.keyword);
        for (const QString &value : damage.values) keyword += value;
        position += keyword;
      }
      auto restored = scene();
      EXPECT_EQ("no failure", failureOf([&] { restored->fromPvl(damaged); }));
      QSignalSpy changed(restored.get(), SIGNAL(cubesChanged()));
      EXPECT_EQ("no failure",
                failureOf([&] { restored->addImages(ImageList(QList<Image *>{a})); }));
      EXPECT_EQ(1, changed.count());
      EXPECT_FALSE(restored->getProgress()->isVisible());
      EXPECT_EQ(refitted, restored->getView()->transform());
    }
  }
}

// The scene shows its progress bar below the view while images or a
// network overlay load: the bar keeps its place when hidden, so the view's
// size never changes with it; else the restored scroll position moved by
// half the bar's height, and on with every save and restore.
TEST_F(ScenePersistenceTest, TheRestoredScrollPositionIsTheSavedOne) {
  Image *a = image("a", 10);
  Image *b = image("b", 20);
  auto saved = scene();
  saved->addImages(ImageList(QList<Image *>{a, b}));
  saved->getView()->scale(3, 3);
  QScrollBar *horizontal = saved->getView()->horizontalScrollBar();
  QScrollBar *vertical = saved->getView()->verticalScrollBar();
  horizontal->setValue(horizontal->minimum() + (horizontal->maximum() - horizontal->minimum()) / 3);
  vertical->setValue(vertical->minimum() + (vertical->maximum() - vertical->minimum()) / 2);
  settle();
  const PvlObject written = saved->toPvl();
  const PvlKeyword &savedScroll = written.findObject("SceneVisiblePosition")["ScrollPosition"];

  PvlObject state = written;
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round);
    auto restored = scene();
    restored->fromPvl(state);
    restored->addImages(ImageList(QList<Image *>{a, b}));
    settle();
    EXPECT_EQ(saved->getView()->transform(), restored->getView()->transform());
    EXPECT_EQ(savedScroll[0].toInt(), restored->getView()->horizontalScrollBar()->value());
    EXPECT_EQ(savedScroll[1].toInt(), restored->getView()->verticalScrollBar()->value());
    const QSize viewSize = restored->getView()->size();
    restored->getProgress()->setVisible(true);
    settle();
    EXPECT_EQ(viewSize, restored->getView()->size()) << "while a load shows its progress";
    restored->getProgress()->setVisible(false);
    settle();
    state = restored->toPvl();
  }
}

// A Mapping group without its ground range (hand-written or damaged) gives
// the projection no range of its own: the scene is its images' rectangle,
// and a restored state saves the same view again (the scene took the range
// from unset numbers, another in every scene).
TEST_F(ScenePersistenceTest, AMappingWithoutGroundRangeMakesTheSceneOfItsImages) {
  Image *a = image("a", 10);
  Image *b = image("b", 20);
  auto saved = scene();
  saved->addImages(ImageList(QList<Image *>{a, b}));
  PvlObject state = saved->toPvl();
  for (const char *name : {"MinimumLatitude", "MaximumLatitude", "MinimumLongitude", "MaximumLongitude"}) {
    state.findGroup("Mapping").deleteKeyword(name);
  }
  QList<PvlObject> saves;
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round);
    auto restored = scene();
    restored->fromPvl(state);
    restored->addImages(ImageList(QList<Image *>{a, b}));
    EXPECT_EQ(restored->cubesBoundingRect(), restored->getView()->sceneRect());
    state = restored->toPvl();
    saves << state.findObject("SceneVisiblePosition");
  }
  EXPECT_EQ(saves[0], saves[1]);
}

// A Mapping group with one radius (hand-written or damaged) takes both from
// its target: the grid, which reads both, draws, and the state saved from it
// restores again (before, the saved state named one radius and was refused).
TEST_F(ScenePersistenceTest, AMappingWithOneRadiusTakesBothFromItsTarget) {
  Image *a = image("a", 10);
  auto saved = scene();
  saved->addImages(ImageList(QList<Image *>{a}));
  PvlObject state = saved->toPvl();
  state.findGroup("Mapping").deleteKeyword("PolarRadius");
  state.findObject("MosaicGridTool")["Visible"].setValue("1");

  auto restored = scene();
  EXPECT_EQ("no failure", failureOf([&] {
    restored->fromPvl(state);
    restored->addImages(ImageList(QList<Image *>{a}));
  }));
  const PvlObject again = restored->toPvl();
  const PvlGroup &mapping = again.findGroup("Mapping");
  ASSERT_TRUE(mapping.hasKeyword("PolarRadius"));
  EXPECT_GT(toDouble(mapping["EquatorialRadius"][0]), toDouble(mapping["PolarRadius"][0]))
      << "both radii are the target's";
  auto third = scene();
  EXPECT_EQ("no failure", failureOf([&] {
    third->fromPvl(again);
    third->addImages(ImageList(QList<Image *>{a}));
  }));
}

// A state that orders no image (its project's images all gone) applies its
// view at once; it waited for images that never came, and the view saved
// next was the identity.
TEST_F(ScenePersistenceTest, AStateWithoutImagesAppliesItsViewAtOnce) {
  Image *a = image("a", 10);
  auto saved = scene();
  saved->addImages(ImageList(QList<Image *>{a}));
  saved->getView()->scale(3, 3);
  PvlObject state = saved->toPvl();
  state.findObject("ZOrdering").clear();
  auto restored = scene();
  restored->fromPvl(state);
  EXPECT_EQ(saved->getView()->transform(), restored->getView()->transform());
  EXPECT_EQ(state.findObject("SceneVisiblePosition")["ViewTransform"][0],
            restored->toPvl().findObject("SceneVisiblePosition")["ViewTransform"][0]);
}

// A grid extent source the tool does not have (a damaged file) is the
// caller's error, not a value the tool holds.
TEST_F(ScenePersistenceTest, AGridExtentSourceOutsideTheThreeIsRefused) {
  Image *a = image("a", 10);
  auto saved = scene();
  saved->addImages(ImageList(QList<Image *>{a}));
  for (const char *keyword : {"LatitudeExtentType", "LongitudeExtentType"}) {
    for (const char *value : {"4", "-1"}) {
      SCOPED_TRACE(std::string(keyword) + " " + value);
      PvlObject state = saved->toPvl();
      state.findObject("MosaicGridTool")[keyword].setValue(value);
      auto restored = scene();
      EXPECT_TRUE(failureOf([&] { restored->fromPvl(state); }).contains("names no extent source"));
    }
  }
}

// A grid tool that was never used holds no longitude extents, its scene
// having had no projection when the tool was made; their keywords are left
// out, where the Null number's -1.79769313486231e+308 was written. States
// saved so still restore, and the states saved from them leave the extents
// out too.
TEST_F(ScenePersistenceTest, AGridNeverUsedSavesNoLongitudeExtents) {
  Image *a = image("a", 10);
  auto saved = scene();
  saved->addImages(ImageList(QList<Image *>{a}));
  const PvlObject state = saved->toPvl();
  const PvlObject &grid = state.findObject("MosaicGridTool");
  QStringList names;
  for (int i = 0; i < grid.keywords(); i++) names << grid[i].name();
  EXPECT_EQ(QStringList({"ShouldCheckBoxes", "BaseLatitude", "BaseLongitude", "LatitudeIncrement",
                         "LongitudeIncrement", "LatitudeExtentType", "MaximumLatitude",
                         "LongitudeExtentType", "MinimumLatitude", "Density", "Visible"}),
            names);

  PvlObject older = state;
  change(older.findObject("MosaicGridTool"), {{"MinimumLongitude", "-1.79769313486231e+308"},
                                             {"MaximumLongitude", "-1.79769313486231e+308"}});
  PvlObject again;
  EXPECT_EQ("no failure", failureOf([&] { again = restoredAndSaved(older, a); }));
  const PvlObject &restoredGrid = again.findObject("MosaicGridTool");
  EXPECT_FALSE(restoredGrid.hasKeyword("MinimumLongitude"));
  EXPECT_FALSE(restoredGrid.hasKeyword("MaximumLongitude"));
  EXPECT_EQ("0", restoredGrid["Visible"][0]);
}

// A restored grid is drawn when its extents are ordered, and the state
// saves the extents to 14 digits. A tool made before its scene had a
// projection holds no longitude extents, whose degrees are the Null number:
// compared as a longitude, a state naming only a maximum above it drew the
// grid, saved the Null as a number equal to that maximum, and the state
// restored from that drew none. Extents that differ only past the saved
// digits did the same. Unset extents now draw no grid, extents are read as
// they are saved, and extents that are no finite number are refused.
TEST_F(ScenePersistenceTest, ARestoredGridIsDrawnAgainFromTheStateItSaves) {
  Image *a = image("a", 10);
  auto saved = scene();
  saved->addImages(ImageList(QList<Image *>{a}));
  PvlObject written = saved->toPvl();
  written.findObject("MosaicGridTool")["Visible"].setValue("1");
  struct Row {
    const char *what;
    std::vector<std::pair<QString, QString>> changes;
    const char *visible;
  };
  const QString nearLargest = "-1.79769313486231e+308";
  const std::vector<Row> rows = {
      {"no minimum longitude, a maximum near the largest double",
       {{"MinimumLongitude", ""}, {"MaximumLongitude", nearLargest}}, "0"},
      {"longitudes near the largest double, apart past the saved digits",
       {{"MinimumLongitude", "-1.797693134862314e+308"}, {"MaximumLongitude", "-1.797693134862312e+308"}}, "0"},
      {"longitudes apart past the saved digits",
       {{"MinimumLongitude", "10"}, {"MaximumLongitude", "10.000000000000001"}}, "0"},
      {"latitudes apart past the saved digits",
       {{"MinimumLongitude", "0"}, {"MaximumLongitude", "360"}, {"MinimumLatitude", "-20"},
        {"MaximumLatitude", "-19.99999999999999"}}, "0"},
      {"ordered extents", {{"MinimumLongitude", "0"}, {"MaximumLongitude", "360"}}, "1"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    PvlObject state = written;
    change(state.findObject("MosaicGridTool"), row.changes);
    const PvlObject first = restoredAndSaved(state, a);
    const PvlObject second = restoredAndSaved(first, a);
    EXPECT_EQ(textOf(first), textOf(second));
    EXPECT_EQ(row.visible, first.findObject("MosaicGridTool")["Visible"][0]);
  }

  for (const char *keyword : {"MinimumLongitude", "MaximumLongitude", "MinimumLatitude", "MaximumLatitude"}) {
    for (const char *value : {"inf", "-inf", "nan"}) {
      SCOPED_TRACE(std::string(keyword) + " " + value);
      PvlObject state = written;
      change(state.findObject("MosaicGridTool"), {{keyword, value}});
      auto restored = scene();
      EXPECT_TRUE(failureOf([&] { restored->fromPvl(state); }).contains("is not a finite number of degrees"));
    }
  }
}

// A damaged Mapping group can put its ground range or the footprints past
// any finite plane: a longitude near the largest double, a centre longitude
// or radii of 1e300. The scene took such a range for its rectangle
// (infinite, or wider than the scroll bars' ints hold), and as the find
// tool's warning about its spot without a point showed over the view, Qt's
// style divided by zero placing a scroll bar's handle. Such a range is left
// out, as a mapping without one is, and footprints placed past the largest
// scene are not drawn: the scene stays finite, and the saved state restores
// to itself.
TEST_F(ScenePersistenceTest, AMappingPastEveryFinitePlaneLeavesASceneTheScrollBarsHold) {
  Image *a = image("a", 10);
  auto saved = scene();
  saved->addImages(ImageList(QList<Image *>{a}));
  PvlObject written = saved->toPvl();
  PvlObject &find = written.findObject("MosaicFindTool");
  change(find, {{"Latitude", "Null"}, {"Longitude", "Null"}, {"Visible", "1"}});
  struct Row {
    const char *what;
    std::vector<std::pair<QString, QString>> changes;
    bool footprintsDrawn;
  };
  const std::vector<Row> rows = {
      {"a minimum longitude near the largest double", {{"MinimumLongitude", "-1.79769313486231e+308"}}, true},
      {"a minimum longitude of 1e300", {{"MinimumLongitude", "-1e300"}}, true},
      {"a centre longitude of 1e300", {{"CenterLongitude", "1e300"}}, false},
      {"radii of 1e300", {{"EquatorialRadius", "1e300"}, {"PolarRadius", "1e300"}}, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    PvlObject state = written;
    change(state.findGroup("Mapping"), row.changes);
    ModalAnswerer answerer;
    auto restored = scene();
    restored->fromPvl(state);
    restored->addImages(ImageList(QList<Image *>{a}));
    settle();
    ASSERT_EQ(1u, answerer.seen().size());
    EXPECT_EQ("Latitude value must be in the range -90 to 90", answerer.seen()[0].text);

    const QRectF sceneRect = restored->getView()->sceneRect();
    for (double edge : {sceneRect.left(), sceneRect.right(), sceneRect.top(), sceneRect.bottom()}) {
      EXPECT_TRUE(std::isfinite(edge));
    }
    for (QScrollBar *bar : {restored->getView()->horizontalScrollBar(), restored->getView()->verticalScrollBar()}) {
      EXPECT_LE(qint64(bar->maximum()) - bar->minimum(), qint64(INT_MAX));
    }
    if (row.footprintsDrawn) {
      EXPECT_FALSE(restored->cubesBoundingRect().isEmpty());
      EXPECT_EQ(restored->cubesBoundingRect(), sceneRect);
    }
    else {
      EXPECT_TRUE(restored->cubesBoundingRect().isEmpty());
    }
    const PvlObject first = restored->toPvl();
    EXPECT_EQ(textOf(first), textOf(restoredAndSaved(first, a)));
  }
}
