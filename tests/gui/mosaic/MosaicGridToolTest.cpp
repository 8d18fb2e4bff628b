/*
 * Checks the map grid tool of the mosaic scene inside a real, shown widget: how it picks
 * increments and extents, when it draws or refuses a grid, and how its state is stored and
 * restored. A shared fixture builds a scene from square footprints and remembers that scene's grid
 * tool. The tests then drive the tool directly and read the outcome from its getters, the graphics
 * items, grabbed pixels, message boxes or stderr. Increments follow from extents, so extents are
 * set before an increment is computed or checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <memory>

#include <QCheckBox>
#include <QGraphicsLineItem>
#include <QSettings>
#include <QSignalSpy>

#include "FailureText.h"
#include "FileName.h"
#include "GridAngles.h"
#include "GridGraphicsItem.h"
#include "GuiScreenshot.h"
#include "ModalAnswerer.h"
#include "MosaicGraphicsScene.h"
#include "MosaicGraphicsView.h"
#include "MosaicGridTool.h"
#include "MosaicSceneWidget.h"
#include "PvlKeyword.h"
#include "QtPrinting.h"
#include "SceneFixtures.h"
#include "ToolPad.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Members outlive the widgets, because a test holds its scene in a local that is destroyed
  // before the fixture is.
  class MosaicGridToolTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
        // The tool keeps choices such as autoGrid in this file, so a leftover from one test would
        // change the starting state of the next.
        QFile::remove(settingsFile());
      }

      // Must name the same file as the tool uses, since one test writes a setting here for the
      // tool to pick up. The path depends on the application name at the time of the call.
      static QString settingsFile() {
        return FileName("$HOME/.Tavi/" + QCoreApplication::applicationName() + "/mosaicSceneGridTool.config")
            .expanded();
      }

      //! A scene with its tools, bars and pad, showing footprints with the given squares.
      std::unique_ptr<MosaicSceneWidget> scene(const QList<QRectF> &squares = {QRectF(10, 10, 10, 10),
                                                                                QRectF(14, 12, 10, 10)},
                                               const PvlGroup &mapping = sceneMapping()) {
        // The widget is handed to the caller, while its images stay with the fixture. Calling this
        // twice in a test gives two independent scenes, but m_tool then refers to the newer one
        // only.
        auto made = std::make_unique<MosaicSceneWidget>(nullptr, true, true, nullptr);
        made->resize(900, 500);
        made->show();
        // The reference stays valid when a later scene adds its own entry, because a std::list
        // does not move its elements.
        SceneImages &images = m_images.emplace_back();
        for (const QRectF &square : squares) {
          // The counter runs on across scenes, so a second scene in the same test does not
          // overwrite the cube files of the first.
          images.add(sceneCube(m_folder.filePath(QString("c%1.cub").arg(m_cubes++)),
                                 squareFootprint(square.x(), square.y(), square.width()), mapping));
        }
        made->addImages(images.list());
        // Lets pending events run before the tool is looked up and used.
        settle();
        // Cleared first, so that a scene without a grid tool leaves null here and not the tool of
        // an earlier scene.
        m_tool = nullptr;
        for (MosaicTool *each : made->tools()) {
          if (auto *found = dynamic_cast<MosaicGridTool *>(each)) m_tool = found;
        }
        return made;
      }

      // Returns the first grid item found, or null if there is none, which is how the tests tell
      // whether a grid is drawn. The scene is searched afresh on each call, so the result follows
      // a redraw.
      GridGraphicsItem *gridItem(MosaicSceneWidget &scene) {
        for (QGraphicsItem *item : scene.getScene()->items()) {
          if (auto *grid = dynamic_cast<GridGraphicsItem *>(item)) return grid;
        }
        return nullptr;
      }

      // Declared before the images, hence destroyed after them: the folder with the cube files is
      // still there while the images go.
      TemporaryFolder m_folder;
      std::list<SceneImages> m_images;
      int m_cubes = 0;
      MosaicGridTool *m_tool = nullptr;
  };
}

TEST_F(MosaicGridToolTest, IncrementsAreChosenFromTheRanges) {
  auto shown = scene();
  struct Row {
    double range, increment;
  };
  // Each row pairs a range in degrees with the increment expected for it. The rows 15 and 14 sit
  // on either side of a step: 15 gives 2, while 14 gives 1.
  const Row rows[] = {{180, 20}, {360, 40}, {100, 10}, {250, 30}, {15, 2}, {14, 1}, {5, 0.5}, {0.5, 0.05}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.range);
    // Latitudes span 180 degrees at most, so the rows for 250 and 360 use -90 to 90 here.
    const double latRange = std::min(row.range, 180.0);
    m_tool->setLatExtents(MosaicGridTool::Manual, lat(-latRange / 2), lat(latRange / 2));
    m_tool->setLonExtents(MosaicGridTool::Manual, lon(0), lon(row.range));
    m_tool->autoGrid(true);
    EXPECT_NEAR(row.increment, m_tool->lonInc().degrees(), 1e-12);
    // With a wider row the latitude range was cut to 180, whose increment is 20, not the 30 or 40
    // of the row.
    if (row.range <= 180) {
      EXPECT_NEAR(row.increment, m_tool->latInc().degrees(), 1e-12);
    }
  }
  // A range of nothing leaves the increments as they were.
  m_tool->setLonExtents(MosaicGridTool::Manual, lon(30), lon(30));
  m_tool->autoGrid(true);
  // 0.05 is what the last row, a range of 0.5, left behind.
  EXPECT_NEAR(0.05, m_tool->lonInc().degrees(), 1e-12);

  // The setters' checks: a longitude increment wider than the range is the range; 0 changes nothing.
  m_tool->setLonExtents(MosaicGridTool::Manual, lon(10), lon(40));
  m_tool->setLonInc(Angle(90, Angle::Degrees));
  // The range from 10 to 40 is 30 degrees, so the 90 asked for is cut to 30.
  EXPECT_DOUBLE_EQ(30, m_tool->lonInc().degrees());
  m_tool->setLatInc(Angle(0, Angle::Degrees));
  m_tool->setLatInc(Angle(-5, Angle::Degrees));
  // Neither 0 nor -5 was taken; the value is still the one computed for the last row.
  EXPECT_NEAR(0.05, m_tool->latInc().degrees(), 1e-12);
}

TEST_F(MosaicGridToolTest, ExtentsComeFromTheMapTheImagesOrTheCaller) {
  auto shown = scene();
  // The footprints span longitudes 10 to 24 and latitudes 10 to 22.
  m_tool->setLatExtents(MosaicGridTool::ComputeFromImages, Latitude(), Latitude());
  // The default-constructed angles only fill the parameters; in this mode the extents come from
  // the footprints.
  m_tool->setLonExtents(MosaicGridTool::ComputeFromImages, Longitude(), Longitude());
  const QRectF bounds = shown->cubesBoundingRect();
  // Scene y grows downwards while latitude grows upwards, so the sign flips and the rectangle's
  // bottom edge gives the minimum latitude. Latitude 10, for example, lies at y = -10 *
  // metresPerDegree().
  EXPECT_NEAR(-bounds.bottom() / metresPerDegree(), m_tool->minLat().degrees(), 1e-9);
  EXPECT_NEAR(-bounds.top() / metresPerDegree(), m_tool->maxLat().degrees(), 1e-9);
  EXPECT_NEAR(bounds.left() / metresPerDegree(), m_tool->minLon().degrees(), 1e-9);
  EXPECT_NEAR(bounds.right() / metresPerDegree(), m_tool->maxLon().degrees(), 1e-9);

  m_tool->setLatExtents(MosaicGridTool::ReadMapFile, Latitude(), Latitude());
  m_tool->setLonExtents(MosaicGridTool::ReadMapFile, Longitude(), Longitude());
  EXPECT_DOUBLE_EQ(-90, m_tool->minLat().degrees());
  EXPECT_DOUBLE_EQ(360, m_tool->maxLon().degrees());
  // The values are beyond the poles and also in reverse order, minimum above maximum.
  m_tool->setLatExtents(MosaicGridTool::Manual, lat(95), lat(-95));
  EXPECT_DOUBLE_EQ(95, m_tool->minLat().degrees()) << "manual extents are taken unchecked";
  EXPECT_EQ("360", m_tool->lonDomain());
  EXPECT_EQ("Planetocentric", m_tool->latType());
}

TEST_F(MosaicGridToolTest, APoleInsideTheFootprintsWidensTheExtents) {
  // A footprint reaching the north pole: the pole is the top extent and every longitude is gridded.
  auto shown = scene({QRectF(10, 80, 10, 10)});
  // The square covers longitudes 10 to 20 and latitudes 80 to 90, so its upper edge lies on the
  // pole.
  m_tool->setLatExtents(MosaicGridTool::ComputeFromImages, Latitude(), Latitude());
  m_tool->setLonExtents(MosaicGridTool::ComputeFromImages, Longitude(), Longitude());
  EXPECT_DOUBLE_EQ(90, m_tool->maxLat().degrees());
  EXPECT_NEAR(80, m_tool->minLat().degrees(), 1e-9);
  // All meridians meet at the pole, so the footprint's own 10 to 20 gives way to the full circle.
  EXPECT_DOUBLE_EQ(0, m_tool->minLon().degrees());
  EXPECT_DOUBLE_EQ(360, m_tool->maxLon().degrees());
}

TEST_F(MosaicGridToolTest, CornersOffTheMapWarnOncePerProjection) {
  // Sinusoidal: a footprint across the far seam reaches past the map's edge.
  PvlGroup sinusoidal = sceneMapping();
  sinusoidal["ProjectionName"].setValue("Sinusoidal");
  auto shown = scene({QRectF(175, 30, 10, 10)}, sinusoidal);
  shown->setProjection(sinusoidal);
  // Has to exist before the extents are requested, because each failing request opens a box; the
  // boxes are read back from it below.
  ModalAnswerer answerer;
  m_tool->setLatExtents(MosaicGridTool::ComputeFromImages, Latitude(), Latitude());
  m_tool->setLonExtents(MosaicGridTool::ComputeFromImages, Longitude(), Longitude());
  // After a failure the tool does not stay in the requested mode: it switches to Manual and takes
  // the full range.
  EXPECT_EQ(MosaicGridTool::Manual, m_tool->latExtents());
  EXPECT_EQ(MosaicGridTool::Manual, m_tool->lonExtents());
  EXPECT_DOUBLE_EQ(-90, m_tool->minLat().degrees());
  EXPECT_DOUBLE_EQ(90, m_tool->maxLat().degrees());
  EXPECT_DOUBLE_EQ(360, m_tool->maxLon().degrees());
  ASSERT_EQ(2u, answerer.seen().size());
  EXPECT_EQ("Latitude Extent Failure", answerer.seen()[0].title);
  EXPECT_EQ("Longitude Extent Failure", answerer.seen()[1].title);
  EXPECT_TRUE(answerer.seen()[1].text.contains("a range of 0 to 360"));

  // The same projection again: no second warning.
  m_tool->setLatExtents(MosaicGridTool::ComputeFromImages, Latitude(), Latitude());
  m_tool->setLonExtents(MosaicGridTool::ComputeFromImages, Longitude(), Longitude());
  EXPECT_EQ(2u, answerer.seen().size());
}

TEST_F(MosaicGridToolTest, TheFirstOpeningDrawsTheGridAndTheBoxesFollow) {
  {
    // The inner scope matters: destroying the QSettings object writes the value to disk before the
    // scene and its tool are created.
    QSettings settings(settingsFile(), QSettings::NativeFormat);
    settings.setValue("autoGrid", false);
  }
  auto shown = scene();
  ToolPad *pad = shown->findChild<ToolPad *>("Tool Pad");
  QAction *gridAction = nullptr;
  for (QAction *action : pad->actions()) {
    if (action->toolTip() == "Grid (g)") gridAction = action;
  }
  ASSERT_NE(nullptr, gridAction);
  gridAction->trigger();
  settle();
  GuiScreenshot::save(shown.get(), "grid-page");
  // The first opening computes extents and increments although Auto Grid is off, and it leaves
  // that stored choice alone.
  EXPECT_FALSE(m_tool->autoGridCheckBox()) << "the stored choice stays";
  EXPECT_TRUE(m_tool->showGrid());
  ASSERT_NE(nullptr, gridItem(*shown));
  EXPECT_FALSE(QSettings(settingsFile(), QSettings::NativeFormat).value("autoGrid").toBool());
  // Extents from the images (10 to 24 degrees of longitude, 10 to 22 of latitude) and their increments.
  EXPECT_NEAR(1, m_tool->lonInc().degrees(), 1e-12);
  // The footprints span 14 degrees of longitude and 12 of latitude, and both ranges lead to an
  // increment of 1.
  EXPECT_NEAR(1, m_tool->latInc().degrees(), 1e-12);

  // One-pixel black lines at the projected longitudes, at two zooms.
  for (double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    // Scaling multiplies the current zoom: the first pass leaves it unchanged and the second
    // doubles it.
    shown->getView()->scale(zoom, zoom);
    settle();
    const QImage picture = shown->getView()->viewport()->grab().toImage();
    // Longitude 15 is on a grid line. Latitude 16.5 is midway between two parallels, so the pixel
    // row sampled below crosses the meridian without running along a parallel.
    const QPoint at = shown->getView()->mapFromScene(QPointF(15 * metresPerDegree(), -16.5 * metresPerDegree()));
    int black = 0;
    // Seven pixels are examined, three to each side, to allow for rounding in the mapping. Exactly
    // one dark pixel at both zooms shows that the line's width does not scale with the view.
    for (int dx = -3; dx <= 3; dx++) black += QColor(picture.pixel(at + QPoint(dx, 0))).value() < 60;
    EXPECT_EQ(1, black);
  }
  GuiScreenshot::save(shown.get(), "grid");

  // Unchecking Show Grid removes the item and disables Auto Grid; a new projection redraws.
  m_tool->setShowGrid(false);
  EXPECT_EQ(nullptr, gridItem(*shown));
  m_tool->setShowGrid(true);
  GridGraphicsItem *before = gridItem(*shown);
  ASSERT_NE(nullptr, before);
  PvlGroup shifted = sceneMapping();
  shifted["CenterLongitude"].setValue("20.0");
  shown->setProjection(shifted);
  // Looked up again instead of using the earlier pointer, which a redraw may have left behind.
  EXPECT_NE(nullptr, gridItem(*shown));
  GuiScreenshot::save(shown.get(), "grid-reprojected");

  // A change of the footprints recomputes when Auto Grid is on; an equal rectangle does nothing.
  QSignalSpy changed(m_tool, SIGNAL(boundingRectChanged()));
  m_tool->onCubesChanged();
  // Whether the first call signals is left open; its count is just the baseline. The second call
  // meets the same rectangle and must add nothing, even with Auto Grid on.
  const int afterFirst = changed.count();
  m_tool->setAutoGridCheckBox(true);
  m_tool->onCubesChanged();
  EXPECT_EQ(afterFirst, changed.count());
}

TEST_F(MosaicGridToolTest, DrawingWithoutAProjectionWarnsAndDrawsNothing) {
  // Built by hand, because the fixture's scene() adds images, and this test needs a scene that has
  // no projection yet.
  MosaicSceneWidget empty(nullptr, true, true, nullptr);
  MosaicGridTool *tool = nullptr;
  for (MosaicTool *each : empty.tools()) {
    if (auto *found = dynamic_cast<MosaicGridTool *>(each)) tool = found;
  }
  ASSERT_NE(nullptr, tool);
  ModalAnswerer answerer;
  tool->drawGrid();
  ASSERT_EQ(1u, answerer.seen().size());
  EXPECT_EQ("Grid Tool Requires Projection", answerer.seen()[0].title);
  // The request to show the grid is remembered even though no item could be made.
  EXPECT_TRUE(tool->showGrid());
  EXPECT_EQ(nullptr, gridItem(empty));
  EXPECT_FALSE(tool->domainMinLon().isValid());
  EXPECT_EQ("", tool->lonDomain());
}

TEST_F(MosaicGridToolTest, ATinyIncrementIsRefusedWithItsReason) {
  auto shown = scene();
  m_tool->setLatExtents(MosaicGridTool::Manual, lat(-90), lat(90));
  m_tool->setLonExtents(MosaicGridTool::Manual, lon(0), lon(360));
  // The setter accepts any increment above 0 that fits the range; the refusal comes from drawing.
  // 180 degrees in steps of 0.0001 would be 1,800,000 lines, far above the limit of 10000.
  m_tool->setLatInc(Angle(1e-4, Angle::Degrees));
  testing::internal::CaptureStderr();
  m_tool->drawGrid();
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, printed.find("more than 10000, and is not drawn")) << printed;
  ASSERT_NE(nullptr, gridItem(*shown));
  // The grid item itself is still added to the scene, but it holds no lines.
  EXPECT_TRUE(gridItem(*shown)->childItems().isEmpty());
}

TEST_F(MosaicGridToolTest, TheObjectRoundTripsAndRefusesWhatItCannotRead) {
  auto shown = scene();
  m_tool->setBaseLat(lat(12.5));
  m_tool->setBaseLon(lon(33.25));
  m_tool->setLatExtents(MosaicGridTool::Manual, lat(-30), lat(40));
  m_tool->setLonExtents(MosaicGridTool::ReadMapFile, Longitude(), Longitude());
  m_tool->setLatInc(Angle(7.5, Angle::Degrees));
  m_tool->setLonInc(Angle(12, Angle::Degrees));
  m_tool->setDensity(4321);
  m_tool->drawGrid();
  const PvlObject written = m_tool->toPvl();
  QStringList names;
  for (int i = 0; i < written.keywords(); i++) names << written[i].name();
  // The order of the keywords is compared too, so adding or moving one in toPvl() means updating
  // this list.
  EXPECT_EQ((QStringList{"ShouldCheckBoxes", "BaseLatitude", "BaseLongitude", "LatitudeIncrement",
                         "LongitudeIncrement", "LatitudeExtentType", "MaximumLatitude", "MinimumLongitude",
                         "LongitudeExtentType", "MinimumLatitude", "MaximumLongitude", "Density", "Visible"}),
            names);
  EXPECT_EQ("12.5", written["BaseLatitude"][0]);
  // The extent type is stored as the number of its enumerator, so reordering the enumeration would
  // change the meaning of saved projects.
  EXPECT_EQ("2", written["LatitudeExtentType"][0]);
  EXPECT_EQ("1", written["Visible"][0]);

  // From here on m_tool is the tool of this second scene. The first scene stays open but is no
  // longer addressed.
  auto other = scene();
  PvlObject read = written;
  read += PvlKeyword("CheckTheBoxes", "true");
  // The fraction is cut off, not rounded: 77.9 is read as 77.
  read["Density"].setValue("77.9");
  read["MinimumLatitude"].setValue("Null");
  m_tool->fromPvl(read);
  EXPECT_DOUBLE_EQ(12.5, m_tool->baseLat().degrees());
  EXPECT_DOUBLE_EQ(33.25, m_tool->baseLon().degrees());
  EXPECT_DOUBLE_EQ(7.5, m_tool->latInc().degrees());
  EXPECT_DOUBLE_EQ(40, m_tool->maxLat().degrees());
  EXPECT_DOUBLE_EQ(-50, m_tool->minLat().degrees()) << "a Null value leaves the field";
  EXPECT_EQ(MosaicGridTool::ReadMapFile, m_tool->lonExtents());
  EXPECT_EQ(77, m_tool->density());
  EXPECT_NE(nullptr, gridItem(*other));
  EXPECT_EQ("1", m_tool->toPvl()["ShouldCheckBoxes"][0]);
  read["CheckTheBoxes"].setValue("True");
  m_tool->fromPvl(read);
  EXPECT_EQ("0", m_tool->toPvl()["ShouldCheckBoxes"][0]) << "only exactly \"true\" sets the flag";

  // Visible 0 keeps a shown grid.
  read["Visible"].setValue("0");
  m_tool->fromPvl(read);
  EXPECT_NE(nullptr, gridItem(*other));

  // Errors reach the caller; what was read before stays.
  PvlObject missing = written;
  missing.deleteKeyword("LatitudeIncrement");
  missing["BaseLongitude"].setValue("99");
  // Reading is not all or nothing: the base longitude was taken before the missing increment
  // raised the error, so 99 remains.
  EXPECT_TRUE(failureOf([&] { m_tool->fromPvl(missing); }).contains("LatitudeIncrement"));
  EXPECT_DOUBLE_EQ(99, m_tool->baseLon().degrees());
  PvlObject pastPole = written;
  pastPole["MaximumLatitude"].setValue("95");
  // Unlike setLatExtents(), which took 95 as it came, reading a stored object rejects a latitude
  // beyond the pole.
  EXPECT_TRUE(failureOf([&] { m_tool->fromPvl(pastPole); }).contains("Latitudes past 90 degrees are not valid"));

  // Without a triaxial projection nothing is read.
  other->setProjection(ringMapping("Planar", {{"CenterRingLongitude", "0.0"}, {"CenterRingRadius", "0.0"}}));
  PvlObject changedObject = written;
  changedObject["Density"].setValue("5");
  m_tool->fromPvl(changedObject);
  // Still 77: the two failed reads did not get as far as taking the 4321 in their objects, and
  // under the ring projection the 5 is ignored without an error.
  EXPECT_EQ(77, m_tool->density());
}
