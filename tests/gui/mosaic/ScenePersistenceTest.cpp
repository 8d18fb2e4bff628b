#include <gtest/gtest.h>

#include <memory>

#include <QScrollBar>

#include "FailureText.h"
#include "IString.h"
#include "MosaicGraphicsView.h"
#include "MosaicGridTool.h"
#include "MosaicSceneItem.h"
#include "MosaicSceneWidget.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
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

      TemporaryFolder m_folder;
      SceneImages m_images;
  };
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
  auto saved = scene();
  saved->addImages(ImageList(QList<Image *>{a}));
  saved->getView()->scale(4, 4);
  const PvlObject written = saved->toPvl();
  auto fitted = scene();
  fitted->addImages(ImageList(QList<Image *>{a}));
  const QTransform refitted = fitted->getView()->transform();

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
