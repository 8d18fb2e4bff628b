/*
 * Exercises MosaicSceneWidget as a whole: its construction, event filter, projections, stacking
 * order, selection, menus and exports. Several tests run a table of rows against one scene, where
 * each row starts from the state the row before it left, so rows cannot be reordered or removed
 * alone. The fixture supplies image files and primary scenes, while the tests create a second
 * scene where a world view must follow the first through signals. Much of the work is queued, so
 * settle() stands between a change and the check of its effect. WatchedProjection reports its own
 * deletion, which makes the ownership rules testable.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGraphicsSceneHelpEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGridLayout>
#include <QImageReader>
#include <QMenu>
#include <QRubberBand>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>

#include "Camera.h"
#include "FailureText.h"
#include "FileName.h"
#include "IException.h"
#include "FramerCube.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "GuiTestApplication.h"
#include "ModalAnswerer.h"
#include "MosaicGraphicsScene.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneItem.h"
#include "MosaicSceneWidget.h"
#include "MosaicTesting.h"
#include "Preference.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "QtPrinting.h"
#include "SceneFixtures.h"
#include "TabBar.h"
#include "TextFile.h"

using namespace Tavi;
using namespace Tavi::Testing;

// Lets a mouse button be stored in and read from the QVariant arguments that a signal spy records.
// It has to stand outside every namespace.
Q_DECLARE_METATYPE(Qt::MouseButton)

namespace {
  //! The scene with its event filter in reach, to see which events it consumes.
  class FilteredScene : public MosaicSceneWidget {
    public:
      using MosaicSceneWidget::MosaicSceneWidget;
      using MosaicSceneWidget::eventFilter;
  };

  //! A projection of its own kind, so that a test sees when it is deleted.
  class WatchedProjection : public KilometreProjection {
    public:
      //! Refuses, with an error, every longitude beyond refuseBeyond.
      explicit WatchedProjection(bool *deleted, double refuseBeyond = 1e9)
          : KilometreProjection("Watched"), m_deleted(deleted), m_refuseBeyond(refuseBeyond) {
        *m_deleted = false;
      }
      // The flag belongs to the test and must outlive the projection, since this destructor still
      // writes to it.
      ~WatchedProjection() override { *m_deleted = true; }

      // Throws where an ordinary projection would return false, to send a failure through the
      // scene's reprojection. The default limit of 1e9 lets every real longitude pass.
      bool SetGround(double lat, double lon) override {
        if (lon > m_refuseBeyond) {
          throw IException(IException::UnclassifiedError, "No such longitude here", TAVI_FILEINFO);
        }
        return KilometreProjection::SetGround(lat, lon);
      }

    private:
      bool *m_deleted;
      double m_refuseBeyond;
  };

  // Holds no scene of its own. Scenes are locals of the tests and so are destroyed before the
  // images and the folder kept here.
  class MosaicSceneWidgetTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
        // Registers the type at run time as well, so that signals carrying a button can be
        // recorded by a spy that names them as text.
        qRegisterMetaType<Qt::MouseButton>();
      }

      //! A primary scene without bars, shown at 400 x 300.
      std::unique_ptr<MosaicSceneWidget> primary(bool show = true) {
        auto scene = std::make_unique<MosaicSceneWidget>(nullptr, true, false, nullptr);
        scene->resize(400, 300);
        // Tests that look only at items and numbers pass false and skip showing the window and
        // waiting for it.
        if (show) {
          scene->show();
          settle();
        }
        return scene;
      }

      // West and south give the lower left corner and size the side length, all in degrees. The
      // file name becomes the text that tool tips and menus show.
      Image *squareImage(const QString &name, double west, double south, double size) {
        return m_images.add(sceneCube(m_folder.filePath(name + ".cub"),
                                      squareFootprint(west, south, size)));
      }

      TemporaryFolder m_folder;
      SceneImages m_images;
  };

  QStringList keywordNames(const PvlGroup &group) {
    QStringList names;
    for (const PvlKeyword &keyword : group) names << keyword.name();
    return names;
  }
}

TEST_F(MosaicSceneWidgetTest, ConstructionVariantsPlaceViewBarsAndStatus) {
  struct Row {
    // The constructor's choices; the four flags after them are the results expected from each
    // combination.
    bool withStatus, withTools, internalBars;
    bool userHasTools, scrollBarsOn, statusInWidget, progressInWidget;
  };
  // Bars inside the widget need both tools and the internal flag: the second row has them, the
  // last one asks for internal bars without tools and gets none.
  const Row rows[] = {{false, true, false, true, true, false, false},
                      {false, true, true, true, true, true, true},
                      {true, true, false, true, true, false, false},
                      {false, false, false, false, false, false, false},
                      {false, false, true, false, false, false, false}};
  for (const Row &row : rows) {
    SCOPED_TRACE(testing::Message() << row.withStatus << row.withTools << row.internalBars);
    // Declared before the scene, so the status bar still exists when the scene that was given it
    // is destroyed.
    QStatusBar outside;
    MosaicSceneWidget scene(row.withStatus ? &outside : nullptr, row.withTools, row.internalBars,
                            nullptr);
    EXPECT_EQ(row.userHasTools, scene.userHasTools());
    EXPECT_EQ(row.scrollBarsOn ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff,
              scene.getView()->horizontalScrollBarPolicy());
    EXPECT_EQ(row.statusInWidget, !scene.findChildren<QStatusBar *>().isEmpty());
    // A progress bar that the widget did not place has no parent; whoever uses the scene can place
    // it.
    EXPECT_EQ(row.progressInWidget, scene.getProgress()->parent() != nullptr);
    EXPECT_TRUE(scene.getProgress()->isHidden());
    EXPECT_EQ(row.withTools, scene.whatsThis().startsWith("This is the mosaic scene."));
    EXPECT_EQ(nullptr, scene.getProjection());
    EXPECT_TRUE(scene.cubesSelectable());
  }
}

TEST_F(MosaicSceneWidgetTest, TheEventFilterEmitsAndConsumesAsItsTableSays) {
  // The filter is called directly in this test, since its return value, which tells whether an
  // event is consumed, cannot be seen through sendEvent().
  FilteredScene scene(nullptr, true, false, nullptr);
  scene.resize(400, 300);
  scene.show();
  squareImage("a", 10, 10, 10);
  scene.addImages(m_images.list());
  settle();

  QSignalSpy enter(&scene, SIGNAL(mouseEnter()));
  QSignalSpy leave(&scene, SIGNAL(mouseLeave()));
  QSignalSpy press(&scene, SIGNAL(mouseButtonPress(QPointF, Qt::MouseButton)));
  QSignalSpy move(&scene, SIGNAL(mouseMove(QPointF)));
  QSignalSpy release(&scene, SIGNAL(mouseButtonRelease(QPointF, Qt::MouseButton)));
  QSignalSpy band(&scene, SIGNAL(rubberBandComplete(QRectF, Qt::MouseButton)));
  QSignalSpy doubleClick(&scene, SIGNAL(mouseDoubleClick(QPointF)));
  QSignalSpy wheel(&scene, SIGNAL(mouseWheel(QPointF, int)));
  // The order fixes the meaning of the columns in each row's list of emitted signals.
  const QList<QSignalSpy *> spies = {&enter, &leave, &press, &move, &release, &band, &doubleClick, &wheel};
  auto counts = [&] {
    QList<int> result;
    for (QSignalSpy *spy : spies) result << spy->count();
    return result;
  };

  // Scene points a few view pixels apart around the footprint's middle.
  MosaicGraphicsView *view = scene.getView();
  // The centre of the footprint in view pixels. The mouse positions are computed from it once,
  // when the table is built, so the view must not move while the rows run.
  const QPoint middle = view->mapFromScene(15 * metresPerDegree(), -15 * metresPerDegree());
  auto at = [&](int dx, int dy) { return view->mapToScene(middle + QPoint(dx, dy)); };
  auto mouse = [&](QEvent::Type type, QPointF position, Qt::MouseButton button = Qt::LeftButton) {
    // The parameters are captured by value because the returned function runs after this call has
    // ended; the scene cannot be copied and is captured by reference.
    return [=, &scene] {
      QGraphicsSceneMouseEvent event(type);
      event.setScenePos(position);
      event.setButton(button);
      return scene.eventFilter(scene.getScene(), &event);
    };
  };
  struct Row {
    const char *name;
    // Whether the rubber band is enabled while the row's event is sent.
    bool rubberBand;
    std::function<bool()> send;
    QList<int> emitted;  // enter, leave, press, move, release, band, double, wheel
    bool consumed;
  };
  // The rows form a story. A press with the band enabled starts one, a move stretches it and is
  // consumed, and the release ends it. The first band of 5 + 5 pixels counts as a click, the
  // second of 7 + 6 as a real band, and only the latter reports itself instead of the release.
  const Row rows[] = {
      {"enter", false, [&] { QEvent e(QEvent::Enter); return scene.eventFilter(scene.getScene(), &e); },
       {1, 0, 0, 0, 0, 0, 0, 0}, false},
      {"leave", false,
       [&] { QEvent e(QEvent::Leave); return scene.eventFilter(scene.getScene(), &e); },
       {0, 1, 0, 0, 0, 0, 0, 0}, false},
      {"press", false, mouse(QEvent::GraphicsSceneMousePress, at(0, 0)), {0, 0, 1, 0, 0, 0, 0, 0}, false},
      {"move", false, mouse(QEvent::GraphicsSceneMouseMove, at(3, 3)), {0, 0, 0, 1, 0, 0, 0, 0}, false},
      {"release", false, mouse(QEvent::GraphicsSceneMouseRelease, at(3, 3)), {0, 0, 0, 0, 1, 0, 0, 0}, false},
      {"double click", false, mouse(QEvent::GraphicsSceneMouseDoubleClick, at(0, 0)),
       {0, 0, 0, 0, 0, 0, 1, 0}, false},
      {"wheel", false,
       [&] {
         QGraphicsSceneWheelEvent e(QEvent::GraphicsSceneWheel);
         e.setScenePos(at(0, 0));
         e.setDelta(120);
         return scene.eventFilter(scene.getScene(), &e);
       },
       {0, 0, 0, 0, 0, 0, 0, 1}, true},
      {"band press", true, mouse(QEvent::GraphicsSceneMousePress, at(0, 0)), {0, 0, 1, 0, 0, 0, 0, 0}, false},
      {"band move", true, mouse(QEvent::GraphicsSceneMouseMove, at(4, 4)), {0, 0, 0, 1, 0, 0, 0, 0}, true},
      // A band of 5 + 5 pixels is a click: the release reaches the tools.
      {"small band release", true, mouse(QEvent::GraphicsSceneMouseRelease, at(4, 4)),
       {0, 0, 0, 0, 1, 0, 0, 0}, false},
      {"move without band", true, mouse(QEvent::GraphicsSceneMouseMove, at(6, 6)), {0, 0, 0, 1, 0, 0, 0, 0}, false},
      {"second band press", true, mouse(QEvent::GraphicsSceneMousePress, at(0, 0)), {0, 0, 1, 0, 0, 0, 0, 0}, false},
      {"second band move", true, mouse(QEvent::GraphicsSceneMouseMove, at(6, 5)), {0, 0, 0, 1, 0, 0, 0, 0}, true},
      {"large band release", true, mouse(QEvent::GraphicsSceneMouseRelease, at(6, 5), Qt::RightButton),
       {0, 0, 0, 0, 0, 1, 0, 0}, true},
      {"other", false, [&] { QEvent e(QEvent::FocusIn); return scene.eventFilter(scene.getScene(), &e); },
       {0, 0, 0, 0, 0, 0, 0, 0}, false}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // Set again for each row, also between the press, move and release of one band, so repeating
    // the same setting must not end a band in progress.
    scene.enableRubberBand(row.rubberBand);
    // The spies keep counting over the whole table; the difference to this snapshot is what the
    // row itself emitted.
    const QList<int> before = counts();
    EXPECT_EQ(row.consumed, row.send());
    QList<int> emitted = counts();
    for (int i = 0; i < emitted.count(); i++) emitted[i] -= before[i];
    EXPECT_EQ(row.emitted, emitted);
  }
  ASSERT_EQ(1, band.count());
  const QRectF bandRect = band.first()[0].toRectF();
  // A move by 6 pixels covers pixels 0 to 6 and makes a band 7 wide, so the right edge lies at 7.
  // One pixel of rounding is allowed for the way through scene coordinates.
  EXPECT_NEAR(7, view->mapFromScene(bandRect.bottomRight()).x() - middle.x(), 1);
  EXPECT_EQ(Qt::RightButton, band.first()[1].value<Qt::MouseButton>());
  EXPECT_EQ(nullptr, scene.findChild<QRubberBand *>()) << "the band goes with the release";

  // Help: the topmost item with a tool tip at that point; always consumed.
  QGraphicsSceneHelpEvent help(QEvent::GraphicsSceneHelp);
  help.setScenePos(at(0, 0));
  EXPECT_TRUE(scene.eventFilter(scene.getScene(), &help));
  EXPECT_EQ("a.cub", scene.toolTip());
  // Two pixels from the view's corner is within the margin around the footprint, where no item
  // lies. The old tip must be cleared there, not kept.
  help.setScenePos(view->mapToScene(2, 2));
  EXPECT_TRUE(scene.eventFilter(scene.getScene(), &help));
  EXPECT_EQ("", scene.toolTip()) << "nothing with a tip lies there";
}

TEST_F(MosaicSceneWidgetTest, ARightPressReachesTheToolsButLeavesTheSelection) {
  auto scene = primary();
  squareImage("a", 10, 10, 10);
  scene->addImages(m_images.list());
  MosaicSceneItem *item = scene->cubeToMosaic(m_images[0]);
  QSignalSpy press(scene.get(), SIGNAL(mouseButtonPress(QPointF, Qt::MouseButton)));
  // The right button comes first, while nothing is selected. After a left press the item would be
  // selected already and the right press could prove nothing.
  for (Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton}) {
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
    event.setScenePos(QPointF(15 * metresPerDegree(), -15 * metresPerDegree()));
    event.setButton(button);
    event.setButtons(button);
    // Goes through the scene with its installed filter, so both the emitted signal and the normal
    // selection by the scene are exercised.
    QApplication::sendEvent(scene->getScene(), &event);
    EXPECT_EQ(button == Qt::LeftButton, item->isSelected()) << button;
  }
  ASSERT_EQ(2, press.count());
  EXPECT_EQ(Qt::RightButton, press.first()[1].value<Qt::MouseButton>());
}

TEST_F(MosaicSceneWidgetTest, AddImagesSkipsBadImagesAndStacksTheRest) {
  auto scene = primary();
  QSignalSpy changed(scene.get(), SIGNAL(cubesChanged()));
  // Neither a map, nor a camera, nor an Instrument group: no projection can be made from it.
  m_images.add(sceneCube(m_folder.filePath("nomap.cub"), squareFootprint(0, 0, 1), PvlGroup("Mapping")));
  // An empty footprint text makes a cube that has a map but nothing to display, the second kind of
  // bad image.
  m_images.add(sceneCube(m_folder.filePath("nofootprint.cub"), ""));
  squareImage("a", 10, 10, 10);
  squareImage("b", 15, 15, 10);

  // The capture covers just the one call, so the messages searched for below come from adding
  // these images.
  testing::internal::CaptureStderr();
  scene->addImages(m_images.list());
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, printed.find("Unable to find PVL group [Instrument]")) << printed;
  EXPECT_NE(std::string::npos,
            printed.find("Cannot display footprints of images which have no footprints. Tried to "
                         "display [nofootprint.cub]"))
      << printed;

  // One signal for the whole batch, neither one per image nor one less for the images that failed.
  EXPECT_EQ(1, changed.count());
  EXPECT_TRUE(static_cast<ProgressBar *>(scene->getProgress())->text().startsWith("Loading primary scene"));
  EXPECT_EQ(3, static_cast<ProgressBar *>(scene->getProgress())->maximum());
  EXPECT_TRUE(scene->getProgress()->isHidden());
  ASSERT_NE(nullptr, scene->getProjection()) << "the first good image gave the projection";
  // Indices 2 and 3 are the two good images; their order in the scene is the order in which they
  // were given.
  EXPECT_EQ(QStringList({m_images[2]->fileName(), m_images[3]->fileName()}), scene->cubeFileNames());
  // Stacking numbers start at 1 and grow with each footprint added, so the image added last lies
  // on top. The skipped images use up no number.
  EXPECT_EQ(1.0, scene->cubeToMosaic(m_images[2])->zValue());
  EXPECT_EQ(2.0, scene->cubeToMosaic(m_images[3])->zValue());

  // A second add of a shown image changes nothing.
  EXPECT_EQ(nullptr, scene->addImage(m_images[2]));
  EXPECT_EQ(2, scene->images().count());
  EXPECT_EQ(2.0, scene->maximumZ());

  // The view fits the footprints with 10 % margins.
  const QRectF bounds = scene->cubesBoundingRect();
  // The squares reach from 10 to 20 and from 15 to 25 degrees, 15 degrees together.
  EXPECT_NEAR(15 * metresPerDegree(), bounds.width(), 1);
  const QRectF shown = scene->getView()->mapToScene(scene->getView()->viewport()->rect()).boundingRect();
  // Checked with 9 % on each side, slightly less than the margin itself, to leave room for
  // rounding to whole pixels.
  EXPECT_TRUE(shown.contains(bounds.adjusted(-0.09 * bounds.width(), -0.09 * bounds.height(),
                                             0.09 * bounds.width(), 0.09 * bounds.height())));
  // Margins of 10 % on both sides make a factor of 1.2 in the direction that limits the zoom. The
  // other direction may show more, hence the smaller of the two ratios.
  EXPECT_LT(std::min(shown.width() / bounds.width(), shown.height() / bounds.height()), 1.25);

  // An empty batch still reports.
  scene->addImages(ImageList());
  EXPECT_EQ(2, changed.count());

  // Null fits both overloads, so the cast selects one. Cutting at "** " drops the leading error
  // class and leaves the message alone.
  EXPECT_EQ("Can not find a NULL image in the mosaic.",
            failureOf([&] { scene->cubeToMosaic(static_cast<Image *>(nullptr)); }).section("** ", 1));
  EXPECT_EQ("Can not find a NULL Display Properties in the mosaic.",
            failureOf([&] { scene->cubeToMosaic(static_cast<DisplayProperties *>(nullptr)); }).section("** ", 1));

  // An image that goes takes its footprint with it.
  std::unique_ptr<Image> gone = m_images.release(2);
  // The image is deleted directly, without telling the scene, which has to notice the deletion
  // itself. Index 3 still names the last image after the release.
  gone.reset();
  settle();
  EXPECT_EQ(QStringList({m_images[3]->fileName()}), scene->cubeFileNames());
  // Counts the first batch, the empty batch and this removal.
  EXPECT_EQ(3, changed.count());
}

// Three sources of a mapping are compared: a map-projected cube, a cube with a camera, and a cube
// that has just a target name in its label.
TEST_F(MosaicSceneWidgetTest, TheInitialMappingComesFromTheFirstImage) {
  FramerCube framer(m_folder.path());
  const QString camera = framer.storedCube("framer.cub", FramerFrame{16, 16, 64, 1, 1});
  const QString onlyTarget = sceneCube(m_folder.filePath("target.cub"), squareFootprint(0, 0, 1),
                                       PvlGroup("Mapping"));
  {
    // The block closes the cube, and so finishes writing the label, before an image opens the same
    // file.
    Cube cube(onlyTarget, "rw");
    PvlGroup instrument("Instrument");
    instrument += PvlKeyword("TargetName", "Mars");
    cube.putGroup(instrument);
  }
  MosaicSceneWidget scene(nullptr, true, false, nullptr);
  // The default keywords in the order in which they are added; the comparisons below depend on
  // that order.
  const QStringList appended = {"ProjectionName", "LatitudeType", "LongitudeDirection",
                                "LongitudeDomain", "CenterLatitude", "CenterLongitude",
                                "MinimumLatitude", "MaximumLatitude", "MinimumLongitude",
                                "MaximumLongitude"};

  // A map-projected image gives its own projection, without the defaults.
  Image mapped(sceneCube(m_folder.filePath("mapped.cub"), squareFootprint(10, 10, 1)));
  // The centre longitude of 0.0 tells the cube's own map from the defaults, which would give 180.
  PvlGroup fromMap = scene.createInitialProjection(&mapped);
  EXPECT_EQ("0.0", fromMap["CenterLongitude"][0]);
  EXPECT_EQ(SceneRadius, toDouble(fromMap["PolarRadius"][0]));

  // A camera image: the equirectangular defaults and the camera's target and radii.
  Image framerImage(camera);
  Distance radii[3];
  // Filled with three radii, of which the first is expected as the equatorial and the third as the
  // polar radius.
  framerImage.cube()->camera()->radii(radii);
  PvlGroup fromCamera = scene.createInitialProjection(&framerImage);
  EXPECT_EQ(appended + QStringList({"TargetName", "EquatorialRadius", "PolarRadius"}),
            keywordNames(fromCamera));
  EXPECT_EQ("Mars", fromCamera["TargetName"][0]);
  // The comparison is between texts, so the number has to be written with the same 14 digits as in
  // the group.
  EXPECT_EQ(toString(radii[0].meters(), 14), fromCamera["EquatorialRadius"][0]);
  EXPECT_EQ("meters", fromCamera["EquatorialRadius"].unit());
  EXPECT_EQ(toString(radii[2].meters(), 14), fromCamera["PolarRadius"][0]);
  EXPECT_EQ("180", fromCamera["CenterLongitude"][0]);

  // Without a camera the label's Instrument target; the radii come when it is installed.
  Image targetImage(onlyTarget);
  PvlGroup fromTarget = scene.createInitialProjection(&targetImage);
  // No radii yet: at this stage the group names the target and nothing about its size.
  EXPECT_EQ(appended + QStringList({"TargetName"}), keywordNames(fromTarget));
  scene.setProjection(fromTarget);
  ASSERT_NE(nullptr, scene.getProjection());
  EXPECT_EQ("3396190.0", scene.getProjection()->Mapping()["EquatorialRadius"][0]);

  // A group with its radii is used as it stands: no lookup of an unknown target.
  PvlGroup withRadii = sceneMapping();
  // The target name is made up, so any lookup of it would fail; the call can succeed only by using
  // the radii already in the group.
  withRadii["TargetName"].setValue("Nowhere");
  // failureOf() gives this text when nothing was thrown.
  EXPECT_EQ("no failure", failureOf([&] { scene.setProjection(withRadii); }));
  PvlGroup unknownTarget = fromTarget;
  // The same made-up name, now in a group without radii, where the lookup cannot be avoided.
  unknownTarget["TargetName"].setValue("Nowhere");
  // Comparing the pointer shows that the old projection object itself stays in place, not an equal
  // one made again.
  Projection *before = scene.getProjection();
  EXPECT_NE("no failure", failureOf([&] { scene.setProjection(unknownTarget); }));
  EXPECT_EQ(before, scene.getProjection()) << "a failed installation keeps the projection";

  // Kept as it is: a keyword the map file already has is appended a second time.
  TemporaryFolder dataArea;
  dataArea.writeFile("templates/maps/equirectangular.map",
                     "Group = Mapping\n  ProjectionName = Equirectangular\n  CenterLongitude = 90\n"
                     "End_Group\nEnd\n");
  // A reference into the preferences shared by the whole process, not a copy, so the old value is
  // saved and put back right after the call under test.
  PvlKeyword &base = Preference::Preferences().findGroup("DataDirectory")["Base"];
  const QString oldBase = base[0];
  base.setValue(dataArea.path());
  PvlGroup twice = scene.createInitialProjection(&targetImage);
  base.setValue(oldBase);
  // One comes from the map file with 90 and one from the appended defaults.
  EXPECT_EQ(2, keywordNames(twice).count("CenterLongitude"));
}

// Two scenes show the same projection, linked by a signal. The deletion flags show at which step
// each projection goes and that one handed in without sharing is never deleted by a scene.
TEST_F(MosaicSceneWidgetTest, ProjectionsAreOwnedSharedAndReleasedInTurn) {
  auto scene = primary();
  MosaicSceneWidget world(nullptr, false, false, nullptr);
  // Connected before the function below it. Qt calls receivers in the order of connection, so the
  // world view has already switched when that function compares the two scenes.
  QObject::connect(scene.get(), SIGNAL(projectionChanged(Projection *)), &world,
                   SLOT(setProjection(Projection *)));
  // Every receiver runs while the projection being replaced still exists.
  Projection *previous = nullptr;
  QStringList seenBeforeRelease;
  QObject::connect(scene.get(), &MosaicSceneWidget::projectionChanged, [&](Projection *now) {
    // Reads from the old projection while the signal is being delivered, which is valid only as
    // long as the scene deletes it after all receivers have run.
    if (previous) seenBeforeRelease << previous->Mapping()["ProjectionName"][0];
    EXPECT_EQ(now, world.getProjection());
  });
  // Accepts a projection pointer as well as a mapping group, and notes the projection about to be
  // replaced before the scene lets go of it.
  auto install = [&](auto projection) {
    previous = scene->getProjection();
    scene->setProjection(projection);
  };

  // A projection handed in without sharing stays its maker's.
  bool firstDeleted = false;
  auto first = std::make_unique<WatchedProjection>(&firstDeleted);
  install(first.get());
  // The scene makes a projection of its own from the group, replacing one that it must leave
  // alone.
  install(sceneMapping());
  EXPECT_FALSE(firstDeleted);
  EXPECT_EQ(scene->getProjection(), world.getProjection());

  // The scene's own projection goes once the world view has switched; a shared
  // one goes with the last scene that shows it.
  bool sharedDeleted = false;
  WatchedProjection *shared = new WatchedProjection(&sharedDeleted);
  // Called before the projection is installed, so the scenes that show it take part in owning it
  // from the start.
  MosaicSceneWidget::shareProjection(shared);
  install(shared);
  EXPECT_EQ(shared, world.getProjection());
  // Takes the shared projection out of both scenes at once, as the world view follows the signal;
  // nobody shows it any more and it is deleted.
  install(first.get());
  EXPECT_TRUE(sharedDeleted);
  // Nothing is noted for the first installation, when there was no projection to replace. The
  // other entries are the test's own projection, the one made from the group and the shared one.
  EXPECT_EQ(QStringList({"Watched", "Equirectangular", "Watched"}), seenBeforeRelease);

  bool laterDeleted = false;
  WatchedProjection *later = new WatchedProjection(&laterDeleted);
  MosaicSceneWidget::shareProjection(later);
  install(later);
  // Destroying one of the two scenes removes one holder only; the last one is the world view,
  // which lets go two lines further on.
  scene.reset();
  EXPECT_FALSE(laterDeleted) << "the world view still shows it";
  world.setProjection(first.get());
  EXPECT_TRUE(laterDeleted);
  EXPECT_FALSE(firstDeleted);
}

TEST_F(MosaicSceneWidgetTest, ReprojectionAdvancesInStepsAndRemovesWhatCannotBeDrawn) {
  // Ten images advance the bar one by one. For 45 the bar ends at 23, which is half of 45 rounded
  // up, so a step there covers more than one image.
  for (int count : {10, 45}) {
    SCOPED_TRACE(count);
    auto scene = primary(false);
    SceneImages images;
    for (int i = 0; i < count; i++) {
      images.add(sceneCube(m_folder.filePath(QString("r%1_%2.cub").arg(count).arg(i)),
                           squareFootprint(i % 20, i / 20, 1)));
    }
    scene->addImages(images.list());
    QList<int> values;
    ProgressBar *progress = static_cast<ProgressBar *>(scene->getProgress());
    // Connected after the images were added, so the list holds the values of the reprojection
    // alone.
    QObject::connect(progress, &QProgressBar::valueChanged, [&](int value) { values << value; });
    scene->setProjection(sceneMapping(10, 20, {{"CenterLongitude", "30.0"}}));
    EXPECT_EQ(count == 10 ? 10 : 23, progress->maximum());
    // The bar must finish at its end even when the last step covers fewer images than the others.
    EXPECT_EQ(progress->maximum(), values.last());
    EXPECT_EQ(count, scene->images().count());
    EXPECT_TRUE(progress->text().startsWith("Reprojecting primary scene"));
  }

  // An image that the new projection cannot draw is reported and removed.
  auto scene = primary(false);
  SceneImages images;
  // This square spans 10 to 30 degrees and the next one 150 to 170. A projection that refuses
  // everything beyond 100 can draw the first and fails on the second.
  images.add(sceneCube(m_folder.filePath("near.cub"), squareFootprint(10, 0, 20)));
  images.add(sceneCube(m_folder.filePath("far.cub"), squareFootprint(150, 0, 20)));
  scene->addImages(images.list());
  ASSERT_EQ(2, scene->images().count());
  bool deleted = false;
  WatchedProjection refusing(&deleted, 100);
  // The failure of one image is expected on the error output and must not escape from
  // setProjection().
  testing::internal::CaptureStderr();
  scene->setProjection(&refusing);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos,
            printed.find("The file [far.cub] is being removed due to not being able to project "
                         "onto the scene"))
      << printed;
  // Ownership is handed over without deleting, so the scheduled deletion is the only one; the
  // guard turns null when it has happened.
  QPointer<Image> far(images.release(1).release());  // the scene scheduled its deletion
  settle();
  EXPECT_TRUE(far.isNull());
  EXPECT_EQ(1, scene->images().count());
}

// Each row names an operation, the value it returns, which is where the item stood before, and the
// state afterwards. The expected numbers follow from the row before.
TEST_F(MosaicSceneWidgetTest, ZOperationsFollowTheirSequences) {
  // A, B, C overlap; D lies apart.
  auto scene = primary(false);
  // Squares of 5 degrees, each shifted by one, so every pair of the three overlaps. Neighbours for
  // a step up or down are looked for among overlapping footprints only.
  for (int i = 0; i < 3; i++) squareImage(QString("z%1").arg(i), 10 + i, 10 + i, 5);
  squareImage("apart", 40, 40, 2);
  scene->addImages(m_images.list());
  auto item = [&](int i) { return scene->cubeToMosaic(m_images[i]); };
  auto zValues = [&] {
    QList<double> z;
    for (int i = 0; i < 4; i++) z << item(i)->zValue();
    return z;
  };
  struct Row {
    const char *name;
    std::function<double()> operation;
    double returned;
    QList<double> z;
    // The scene's own bookkeeping, not the lowest and highest item: the minimum is 0 in the first
    // row although the lowest item is at 1, and it stays at -1 after B has left the bottom.
    double minimum, maximum;
  };
  // Moving down mirrors moving up: B at 5 finds A at 4 and goes to 3, while D at 3 and A at 4 each
  // rise by one. Without a shift, nothing but the moved item changes, so two items may share a
  // value.
  const Row rows[] = {
      {"top of the top", [&] { return scene->moveToTop(item(3)); }, 4, {1, 2, 3, 4}, 0, 4},
      {"bottom", [&] { return scene->moveToBottom(item(1)); }, 2, {1, -1, 3, 4}, -1, 4},
      {"bottom of the bottom", [&] { return scene->moveToBottom(item(1)); }, -1, {1, -1, 3, 4}, -1, 4},
      {"top", [&] { return scene->moveToTop(item(1)); }, -1, {1, 5, 3, 4}, -1, 5},
      // A at 1 finds C at 3 (B at 5 is higher): A goes to 4, C and D shift down.
      {"up one", [&] { return scene->moveUpOne(item(0)); }, 1, {4, 5, 2, 3}, 0, 5},
      // D overlaps nothing: no neighbour above.
      {"up one alone", [&] { return scene->moveUpOne(item(3)); }, 3, {4, 5, 2, 3}, 0, 5},
      {"down one", [&] { return scene->moveDownOne(item(1)); }, 5, {5, 3, 2, 4}, 0, 5},
      {"set without shift", [&] { return scene->moveZ(item(0), 2.5, false); }, 5, {2.5, 3, 2, 4}, 0, 4},
      // A restored fractional maximum: rounded for the item, exact for the bookkeeping.
      {"set the maximum", [&] { return scene->moveZ(item(3), 2.5, false); }, 4, {2.5, 3, 2, 2.5}, 0, 3},
      // Between the old 2 and the new 3 everything moves one down; the bookkeeping forgets 3.
      {"set with shift", [&] { return scene->moveZ(item(2), 3, true); }, 2, {1.5, 2, 3, 1.5}, 0, 2}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // Runs the operation as part of the comparison; the checks after it read the state it left.
    EXPECT_EQ(row.returned, row.operation());
    EXPECT_EQ(row.z, zValues());
    EXPECT_EQ(row.minimum, scene->minimumZ());
    EXPECT_EQ(row.maximum, scene->maximumZ());
  }

  // The list variants answer in list order; an image without an item is left alone, with a warning.
  SceneImages others;
  Image *elsewhere = others.add(sceneCube(m_folder.filePath("elsewhere.cub"), squareFootprint(0, 0, 1)));
  // The image in the middle is not in the scene. The answer keeps a 0 in its place, so answers and
  // images still match by position.
  ImageList list(QList<Image *>{m_images[3], elsewhere, m_images[0]});
  const QList<double> before = {item(3)->zValue(), 0, item(0)->zValue()};
  EXPECT_EQ(before, scene->moveToTop(&list));
  EXPECT_GT(item(0)->zValue(), item(3)->zValue()) << "the last image of the list ends topmost";
  EXPECT_EQ(item(0)->zValue(), scene->maximumZ());

  // The display properties' requests move the image's own item.
  const double bottom = scene->minimumZ();
  // The signal is emitted as a menu entry of the image would do it, which tests the connection and
  // not just the scene's function.
  emit m_images[2]->displayProperties()->moveToBottom();
  EXPECT_EQ(bottom - 1, item(2)->zValue());
  QList<MosaicSceneItem *> sorted = {item(0), item(1), item(2), item(3)};
  // Greater first, so the sorted list starts with the topmost item and ends with the one just sent
  // to the bottom.
  std::sort(sorted.begin(), sorted.end(), MosaicSceneWidget::zOrderGreaterThan);
  EXPECT_EQ(item(0), sorted.first());
  EXPECT_EQ(item(2), sorted.last());
}

// Selection travels both ways between scene items and display properties. The scene collects its
// own changes into one queued pass, while changes from an image arrive at once.
TEST_F(MosaicSceneWidgetTest, SelectionReachesTheImagesOncePerQueuedPass) {
  auto scene = primary(false);
  for (int i = 0; i < 3; i++) squareImage(QString("s%1").arg(i), 10 + 10 * i, 10, 5);
  scene->addImages(m_images.list());
  int reads = 0;
  for (int i = 0; i < 3; i++) {
    // Set before the connection is made, so this change is not counted among the reads.
    m_images[i]->displayProperties()->setSelected(false);
    QObject::connect(m_images[i]->displayProperties(), &DisplayProperties::propertyChanged, [&] { reads++; });
  }
  // A burst of changes: one pass after they stopped.
  for (int i = 0; i < 3; i++) scene->cubeToMosaic(m_images[i])->setSelected(true);
  scene->cubeToMosaic(m_images[1])->setSelected(false);
  // Still zero, because the event loop has not run since the items changed.
  EXPECT_EQ(0, reads);
  settle();
  EXPECT_TRUE(m_images[0]->displayProperties()->getValue(ImageDisplayProperties::Selected).toBool());
  EXPECT_FALSE(m_images[1]->displayProperties()->getValue(ImageDisplayProperties::Selected).toBool());
  // The image in the middle was selected and unselected again before the pass, so its stored value
  // never changed and it reports nothing.
  EXPECT_EQ(2, reads) << "the two selected images, once each";
  EXPECT_EQ(2, scene->getSelectedCubes().count());

  // Blocked changes travel nowhere; the images' own selection comes into the scene.
  reads = 0;
  // Returns the previous state, which lets a caller restore it afterwards: first false, then true.
  EXPECT_FALSE(scene->blockSelectionChange(true));
  // The item is now unselected while its image still counts as selected; the block keeps that
  // difference from being passed on later, after it is lifted.
  scene->cubeToMosaic(m_images[2])->setSelected(false);
  EXPECT_TRUE(scene->blockSelectionChange(false));
  settle();
  EXPECT_EQ(0, reads);
  m_images[1]->displayProperties()->setSelected(true);
  // Checked without settle(), as this direction is not queued.
  EXPECT_TRUE(scene->cubeToMosaic(m_images[1])->isSelected());
  // The queued pass that follows must not undo the selection that the image itself asked for.
  settle();
  EXPECT_TRUE(m_images[1]->displayProperties()->getValue(ImageDisplayProperties::Selected).toBool());
}

// The world view is tied to the primary scene by two signals, one for the projection and one for
// the visible rectangle. The frame is found by looking for black pixels in the world view's
// picture.
TEST_F(MosaicSceneWidgetTest, TheWorldViewShowsThePrimarySceneFrame) {
  auto scene = primary();
  MosaicSceneWidget world(nullptr, false, false, nullptr);
  world.resize(300, 200);
  world.show();
  QObject::connect(scene.get(), SIGNAL(projectionChanged(Projection *)), &world,
                   SLOT(setProjection(Projection *)));
  // Both connections exist before any image is added, so the world view receives the first
  // projection and the first rectangle too.
  QObject::connect(scene.get(), SIGNAL(visibleRectChanged(QRectF)), &world, SLOT(setOutlineRect(QRectF)));
  squareImage("w1", 10, 10, 10);
  squareImage("w2", 40, 5, 10);
  world.addImages(m_images.list());
  scene->addImages(m_images.list());
  settle();
  // Zoom the primary scene onto the first footprint: its visible area is the world view's frame.
  MosaicSceneItem *first = scene->cubeToMosaic(m_images[0]);
  // Changing the zoom moves the visible area, which makes the scene announce a new rectangle;
  // settle() lets the world view draw it.
  scene->getView()->fitInView(first->boundingRect(), Qt::KeepAspectRatio);
  settle();

  const QImage picture = world.getView()->grab().toImage();
  GuiScreenshot::save(&world, "world");
  GuiScreenshot::save(scene.get(), "primary");
  const QRectF visible = scene->getView()->mapToScene(scene->getView()->rect()).boundingRect();
  // Half way up the left side, well away from the frame's corners. The point is carried from the
  // scene into the world view's pixels, which works because both share one projection.
  const QPoint frameLeft = world.getView()->mapFromScene(visible.left(), visible.center().y());
  int black = 0;
  // The rounding of the frame's position may put the line one pixel to either side.
  for (int dx = -1; dx <= 1; dx++) {
    black += QColor(picture.pixel(frameLeft + QPoint(dx, 0))) == QColor(Qt::black);
  }
  EXPECT_GE(black, 1) << "a one-pixel black frame at the visible area's left edge";

  // Across a projection change the world view follows, frame included.
  scene->setProjection(sceneMapping(10, 20, {{"CenterLongitude", "30.0"}}));
  settle();
  EXPECT_EQ(scene->getProjection(), world.getProjection());
  // Both footprints could be drawn in the new projection, so none was removed on the way.
  EXPECT_EQ(2, world.images().count());

  // A world view ignores zoom-fit requests and refits on every outline change.
  QObject::disconnect(scene.get(), SIGNAL(visibleRectChanged(QRectF)), &world, SLOT(setOutlineRect(QRectF)));
  // Taken after the outline signal is cut off, so nothing from the primary scene can change the
  // transform between the two readings.
  const QTransform fitted = world.getView()->transform();
  emit m_images[0]->displayProperties()->zoomFit();
  EXPECT_EQ(fitted, world.getView()->transform());
  world.setOutlineRect(QRectF(1e12, 1e12, 10, 10));
  EXPECT_TRUE(world.cubesBoundingRect() == world.cubesBoundingRect().united(QRectF()))
      << "an outline outside the scene is the null rectangle";
}

TEST_F(MosaicSceneWidgetTest, MenusActionsAndExportsServeTheImages) {
  auto scene = primary();
  squareImage("m1", 10, 10, 10);
  squareImage("m2", 15, 12, 10);
  scene->addImages(m_images.list());
  SceneImages others;
  Image *elsewhere = others.add(sceneCube(m_folder.filePath("x.cub"), squareFootprint(0, 0, 1)));

  ImageList both(QList<Image *>{m_images[0], m_images[1]});
  // A single image that the scene does not show is enough to withhold all actions from the whole
  // list.
  ImageList withStranger(QList<Image *>{m_images[0], elsewhere});
  ImageList empty;
  EXPECT_TRUE(scene->supportedActions(&withStranger).isEmpty());
  EXPECT_TRUE(scene->supportedActions(&empty).isEmpty());
  ImageList firstOnly(QList<Image *>{m_images[0]});
  QList<QAction *> actions = scene->supportedActions(&firstOnly);
  ASSERT_EQ(1, actions.count());
  EXPECT_EQ("Zoom Fit", actions[0]->text());
  actions[0]->trigger();
  const QRectF shown = scene->getView()->mapToScene(scene->getView()->viewport()->rect()).boundingRect();
  // A fit must show the whole footprint, and the next check keeps it from passing with a view
  // zoomed far out: at most half the footprint's height may be left over.
  EXPECT_TRUE(shown.contains(scene->cubeToMosaic(m_images[0])->boundingRect()));
  EXPECT_LT(shown.height(), 1.5 * scene->cubeToMosaic(m_images[0])->boundingRect().height());

  // Two selected footprints: the scene's menu; one: the footprint's own.
  scene->cubeToMosaic(m_images[0])->setSelected(true);
  scene->cubeToMosaic(m_images[1])->setSelected(true);
  QStringList shownMenu;
  auto readMenu = [&](const QString &screenshot) {
    // The name is captured by value because this parameter is gone when the timer fires.
    // Everything else captured belongs to the test and outlives the menu.
    QTimer::singleShot(0, [&, screenshot] {
      QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
      ASSERT_NE(nullptr, menu);
      for (QAction *action : menu->actions()) shownMenu << (action->isSeparator() ? "-" : action->text());
      GuiScreenshot::save(menu, screenshot);
      // Ends the menu's own event loop, so that sendEvent() can return to the test.
      menu->close();
    });
  };
  readMenu("scene-menu");
  QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
  // Both footprints cover this point: the first spans 10 to 20 degrees, the second 15 to 25 east
  // and 12 to 22 north. The same event is sent twice, with two selected images and then with one.
  event.setScenePos(QPointF(17 * metresPerDegree(), -17 * metresPerDegree()));
  event.setScreenPos(QPoint(100, 100));
  QApplication::sendEvent(scene->getScene(), &event);
  ASSERT_FALSE(shownMenu.isEmpty());
  EXPECT_EQ("2 Selected Images", shownMenu[0]);
  EXPECT_TRUE(shownMenu.contains("Bring to Front"));

  shownMenu.clear();
  // The first image stays selected, yet the menu expected below is that of the second: the
  // footprint under the pointer decides, not the selection.
  scene->cubeToMosaic(m_images[1])->setSelected(false);
  readMenu("footprint-menu");
  QApplication::sendEvent(scene->getScene(), &event);
  ASSERT_FALSE(shownMenu.isEmpty());
  EXPECT_EQ("m2.cub", shownMenu[0]) << "the topmost footprint under the pointer shows its menu";
  EXPECT_EQ("Close Cube", shownMenu.last());

  // Export: a name without suffix becomes PNG; jpg writes JPEG; an unwritable folder shows "Error".
  QList<QAction *> exports = scene->getExportActions();
  ASSERT_EQ(2, exports.count());
  EXPECT_EQ("&Export View...", exports[0]->text());
  EXPECT_EQ("Save Entire Cube List (ordered by &view)...", exports[1]->text());
  // Answers the file dialogs of the export actions with the names given to it, one for each dialog
  // and in the same order.
  GuiServiceRecorder services;
  services.choose(m_folder.filePath("view"));
  services.choose(m_folder.filePath("view.jpg"));
  // No folder can be created below /proc, so this save fails whatever rights the test runs with.
  services.choose("/proc/no/such/folder/view.png");
  ModalAnswerer answerer("export");
  // Only the third export is expected to open a box, so a single answer is enough.
  answerer.answer("OK");
  for (int i = 0; i < 3; i++) exports[0]->trigger();
  // The format is read from the file's content, so a file with the right suffix but another
  // encoding would be noticed.
  EXPECT_EQ("png", QImageReader(m_folder.filePath("view.png")).format());
  EXPECT_EQ("jpeg", QImageReader(m_folder.filePath("view.jpg")).format());
  ASSERT_EQ(1u, answerer.seen().size());
  EXPECT_EQ("Error", answerer.seen()[0].title);
  EXPECT_EQ("Unable to save [/proc/no/such/folder/view.png]", answerer.seen()[0].text);

  // The list: topmost first. A list in a missing folder reaches the application's box.
  scene->moveToTop(m_images[0]);
  // The first image was moved to the top just before, so a list in the order of adding would have
  // come out the same here; the order is that of the stack.
  services.choose(m_folder.filePath("files.lis"));
  exports[1]->trigger();
  TextFile written(m_folder.filePath("files.lis"));
  QString line;
  QStringList lines;
  while (written.GetLine(line)) lines << line;
  EXPECT_EQ(QStringList({m_images[0]->fileName(), m_images[1]->fileName()}), lines);

  // So does a list the disk does not take (a file that takes no byte, as on a full disk).
  const QString full = m_folder.filePath("full.lis");
  // Opening this link works but every write to it fails, which tests an error that appears only
  // after the file has been opened.
  ASSERT_TRUE(QFile::link("/dev/full", full));
  const struct {
    QString chosen;
    QString said;
  } failures[] = {{m_folder.filePath("missing/files.lis"), "missing/files.lis"},
                  {full, "Error writing text file: [" + full + "]"}};
  for (const auto &failure : failures) {
    SCOPED_TRACE(failure.chosen.toStdString());
    services.choose(failure.chosen);
    // Switched on for this step alone and off again below, so that other failures in the tests do
    // not open boxes.
    GuiTestApplication::showErrorBoxes(true);
    answerer.answer("OK");
    // Boxes from earlier steps stay in the record, so one more than before is expected.
    const size_t seen = answerer.seen().size();
    // Queued, so that the action runs from the event loop within settle() and its failure travels
    // to the application, not into the test's own call.
    QMetaObject::invokeMethod(exports[1], "trigger", Qt::QueuedConnection);
    settle();
    GuiTestApplication::showErrorBoxes(false);
    ASSERT_EQ(seen + 1, answerer.seen().size());
    EXPECT_EQ("Error", answerer.seen().back().title);
    EXPECT_TRUE(answerer.seen().back().text.contains(failure.said))
        << answerer.seen().back().text.toStdString();
  }
}

// A footprint of two polygons has both selected: the scene's menu listed its
// image twice, and "Bring Forward" moved it past two neighbours, not one.
TEST_F(MosaicSceneWidgetTest, AFootprintOfSeveralPolygonsIsOneSelectedImage) {
  auto scene = primary();
  // The two parts reach from 10 to 15 and from 20 to 25 degrees. Each of them overlaps the three
  // squares made next, which span 12 to 22.
  Image *split = m_images.add(sceneCube(m_folder.filePath("split.cub"),
                                        "MULTIPOLYGON (((10 10, 15 10, 15 15, 10 15, 10 10)), "
                                        "((20 10, 25 10, 25 15, 20 15, 20 10)))"));
  // In the order of adding, the split footprint stands at 1 and b, c and d stand at 2, 3 and 4.
  for (const char *name : {"b", "c", "d"}) squareImage(name, 12, 12, 10);
  scene->addImages(m_images.list());
  MosaicSceneItem *item = scene->cubeToMosaic(split);
  ASSERT_EQ(2, item->childItems().count());
  // Both parts are selected by hand, which gives the scene two selected items that belong to one
  // image.
  for (QGraphicsItem *polygon : item->childItems()) polygon->setSelected(true);
  ASSERT_EQ(2, scene->getScene()->selectedItems().count());

  QStringList shownMenu;
  QTimer::singleShot(0, [&] {
    QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(nullptr, menu);
    for (QAction *action : menu->actions()) shownMenu << (action->isSeparator() ? "-" : action->text());
    // A second loop, so the texts are complete before any action is triggered.
    for (QAction *action : menu->actions()) {
      if (action->text() == "Bring Forward") action->trigger();
    }
    menu->close();
  });
  // No scene position is set, so it stays at 0, 0, where no footprint lies, and the menu shown is
  // the scene's own.
  QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
  event.setScreenPos(QPoint(100, 100));
  QApplication::sendEvent(scene->getScene(), &event);
  ASSERT_FALSE(shownMenu.isEmpty());
  EXPECT_EQ("1 Selected Images", shownMenu[0]);
  ASSERT_TRUE(shownMenu.contains("Bring Forward"));
  // From 1 past the next one up (b, at 2) to 3: b and c shift down, d stays above.
  EXPECT_EQ(3, item->zValue());
  // A second move would have carried the footprint past d as well and shifted d down, so d still
  // being at 4 shows that the action ran once.
  EXPECT_EQ(4, scene->cubeToMosaic(m_images[3])->zValue());
}
