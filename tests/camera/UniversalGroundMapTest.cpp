/*
 * Checks that one ground map interface gives consistent answers whether a camera or a map
 * projection is behind it. The fixture makes small camera images and builds equirectangular maps
 * to fit a given ground range, so both kinds can cover the same ground and be compared point by
 * point. Other tests follow the choice between the two geometries, the errors when neither exists,
 * and the sources of a ground range: stored footprint, camera, mapping group, and finally a walk
 * over the pixels. Cubes are written and closed first, then reopened for reading, because the
 * geometry and the footprint come from what is stored in them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QFile>

#include "Camera.h"
#include "CameraPlugins.h"
#include "Cube.h"
#include "CubeDataThread.h"
#include "FailureText.h"
#include "FileName.h"
#include "FootprintText.h"
#include "FramerCube.h"
#include "IException.h"
#include "IString.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MappingLabels.h"
#include "Projection.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"
#include "TemporaryFolder.h"
#include "UniversalGroundMap.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! A ground range in degrees; Null where GroundRange left an invalid angle.
  struct Range {
    double minLat, maxLat, minLon, maxLon;
  };

  // Keeps the return value beside the range, since GroundRange can fill in limits and still report
  // them unusable, as with the degenerate footprint below.
  struct Found {
    bool usable;
    Range range;
  };

  //! A map's Mapping group and the number of its lines.
  struct Map {
    PvlGroup mapping;
    int lines;
  };

  // Compares plain differences, so longitudes must already be in the same domain: 359 and -1 would
  // not match.
  void expectRange(const Range &expected, const Range &actual, double tolerance) {
    EXPECT_NEAR(expected.minLat, actual.minLat, tolerance);
    EXPECT_NEAR(expected.maxLat, actual.maxLat, tolerance);
    EXPECT_NEAR(expected.minLon, actual.minLon, tolerance);
    EXPECT_NEAR(expected.maxLon, actual.maxLon, tolerance);
  }

  //! GroundRange refuses at once, leaving what the outputs held.
  void expectNoRange(UniversalGroundMap &map, Cube &cube) {
    // Four different starting values show both that nothing was written and that no two outputs
    // were swapped. Estimation is allowed, so a refusal cannot be put down to that switch.
    Latitude minLat(5.0, Angle::Degrees);
    Latitude maxLat(6.0, Angle::Degrees);
    Longitude minLon(7.0, Angle::Degrees);
    Longitude maxLon(8.0, Angle::Degrees);
    EXPECT_FALSE(map.GroundRange(&cube, minLat, maxLat, minLon, maxLon, true));
    expectRange({5.0, 6.0, 7.0, 8.0},
                {minLat.degrees(), maxLat.degrees(), minLon.degrees(), maxLon.degrees()}, 1e-12);
  }

  Found rangeOf(UniversalGroundMap &map, Cube *cube, bool allowEstimation = true) {
    // The angles start out invalid, so a limit that GroundRange does not set comes back as Null. A
    // null cube is passed on as it is and takes away the sources that need one.
    Latitude minLat;
    Latitude maxLat;
    Longitude minLon;
    Longitude maxLon;
    const bool usable = map.GroundRange(cube, minLat, maxLat, minLon, maxLon, allowEstimation);
    return {usable, {minLat.degrees(), maxLat.degrees(), minLon.degrees(), maxLon.degrees()}};
  }

  /**
   * FRAMER images (16 x 16 pixels of 64 detector pixels) and equirectangular
   * maps of Mars over the same ground or any other.
   */
  class UniversalGroundMapTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
      }

      QString framerCube(const QString &name) const {
        return m_framer.storedCube(name, FramerFrame{16, 16, 64, 1, 1});
      }

      //! The camera's own range of a FRAMER image, universal.
      static Range cameraRange(const QString &path) {
        Cube cube;
        cube.open(path, "r");
        // The camera reports its range in the conventions of the label it is given, so this
        // mapping supplies them. That makes the numbers comparable with those of a ground map.
        Pvl conventions = labelOf(triaxialMapping("Equirectangular"));
        Range range{};
        cube.camera()->GroundRange(range.minLat, range.maxLat, range.minLon, range.maxLon,
                                   conventions);
        return range;
      }

      /**
       * An equirectangular map over the range whose samples span the
       * longitudes and whose lines span at least the latitudes.
       */
      static Map mapOver(const Range &range, int samples) {
        // The centre longitude is the middle of the range, so the map extends equally to both
        // sides of it. Fourteen digits keep the limits well within the 1e-9 degrees that the tests
        // allow.
        PvlGroup mapping = triaxialMapping(
            "Equirectangular", {{"CenterLongitude", toString((range.minLon + range.maxLon) / 2, 14)},
                                {"CenterLatitude", "0.0"},
                                {"MinimumLatitude", toString(range.minLat, 14)},
                                {"MaximumLatitude", toString(range.maxLat, 14)},
                                {"MinimumLongitude", toString(range.minLon, 14)},
                                {"MaximumLongitude", toString(range.maxLon, 14)}});
        // This projection serves only to measure the range in projection coordinates. It is made
        // before the resolution and corner keywords exist, because their values come from it.
        std::unique_ptr<Projection> projection = create(mapping);
        projection->SetUniversalGround(range.minLat, range.maxLon);
        const double right = projection->XCoord();
        const double bottom = projection->YCoord();
        projection->SetUniversalGround(range.maxLat, range.minLon);
        const double left = projection->XCoord();
        const double top = projection->YCoord();
        // Samples fix the pixel size, and lines follow from it, rounded up. A range 100 wide and
        // 81 high in 8 samples has pixels of 12.5 and 81 / 12.5 = 6.48, so 7 lines, the last
        // running past the minimum latitude.
        const double pixel = (right - left) / samples;
        const int lines = int(std::ceil((top - bottom) / pixel));
        change(mapping, {{"PixelResolution", toString(pixel, 14)},
                         {"UpperLeftCornerX", toString(left, 14)},
                         {"UpperLeftCornerY", toString(top, 14)}});
        return {mapping, lines};
      }

      QString plainCube(const QString &name, int samples = 4, int lines = 4) const {
        const QString path = m_folder.filePath(name);
        Cube cube;
        // Dimensions must be set before the cube is created. It is then closed so that it can be
        // opened again by path, to add a group or to read.
        cube.setDimensions(samples, lines, 1);
        cube.create(path);
        cube.close();
        return path;
      }

      // Changes the file in place and returns the same path so that calls can be nested. To keep
      // an unchanged cube as well, make a second one under another name.
      QString withGroup(const QString &path, const PvlGroup &group) const {
        Cube cube;
        cube.open(path, "rw");
        cube.putGroup(group);
        cube.close();
        return path;
      }

      QString mapCube(const QString &name, const Range &range, int samples = 32) const {
        // The cube takes its line count from mapOver(), so its size fits the resolution and corner
        // written in the label.
        const Map map = mapOver(range, samples);
        return withGroup(plainCube(name, samples, map.lines), map.mapping);
      }

      //! A FRAMER image, a map of the ground it sees, and the ground maps of both.
      struct SameGround {
        explicit SameGround(const UniversalGroundMapTest &test) {
          // The order matters: the image gives the range, and the map is then made to cover it.
          // File names are fixed, so a test should make only one of these.
          const QString framer = test.framerCube("framer.cub");
          ground = cameraRange(framer);
          image.open(framer, "r");
          map.open(test.mapCube("map.cub", ground), "r");
          overCamera = std::make_unique<UniversalGroundMap>(image);
          overMap = std::make_unique<UniversalGroundMap>(map);
        }

        Range ground{};
        // The cubes are declared before the ground maps made from them, so they are destroyed
        // after them.
        Cube image;
        Cube map;
        std::unique_ptr<UniversalGroundMap> overCamera;
        std::unique_ptr<UniversalGroundMap> overMap;
      };

      TemporaryFolder m_folder;
      FramerCube m_framer{m_folder.path()};
  };

  // A square of 20 by 20 degrees. Its longitudes do not overlap the 100 to 120 of the stored
  // footprints, so a range shows which source it came from.
  const Range Tharsis{10.0, 30.0, 240.0, 260.0};
}

TEST_F(UniversalGroundMapTest, TheCameraIsPreferredUnlessThePriorityAsksForTheProjection) {
  const QString framer = framerCube("framer.cub");
  // A camera image with a Mapping group added has both geometries. It is the one file where the
  // priority changes the outcome; with a single geometry the other is used whatever was preferred.
  const QString both = withGroup(framerCube("both.cub"), mapOver(Tharsis, 8).mapping);
  const QString map = mapCube("map.cub", Tharsis);
  struct Case {
    QString path;
    UniversalGroundMap::CameraPriority priority;
    bool camera;
  };
  for (const Case &c : {Case{framer, UniversalGroundMap::PreferCamera, true},
                        Case{framer, UniversalGroundMap::PreferProjection, true},
                        Case{both, UniversalGroundMap::PreferCamera, true},
                        Case{both, UniversalGroundMap::PreferProjection, false},
                        Case{map, UniversalGroundMap::PreferCamera, false},
                        Case{map, UniversalGroundMap::PreferProjection, false}}) {
    SCOPED_TRACE(c.path.toStdString() + " priority " + std::to_string(c.priority));
    Cube cube;
    cube.open(c.path, "r");
    UniversalGroundMap groundMap(cube, c.priority);
    // Exactly one of the two pointers is set, never both, even for the cube that could supply
    // either.
    EXPECT_EQ(c.camera, groundMap.camera() != nullptr);
    EXPECT_EQ(!c.camera, groundMap.projection() != nullptr);
  }
}

TEST_F(UniversalGroundMapTest, WithNeitherGeometryBothCausesFollowInTheOrderTheyWereTried) {
  const QString path = plainCube("plain.cub");
  Cube cube;
  cube.open(path, "r");
  // Each factory is made to fail on its own first, so the expected text uses its actual message
  // and does not depend on its wording.
  const QString cameraCause = failureOf([&] { CameraFactory::Create(cube); });
  const QString projectionCause = failureOf([&] { ProjectionFactory::CreateFromCube(*cube.label()); });
  const QString first = "**ERROR** Could not create camera or projection for [" + path + "].";
  // The chain is rendered newest first: the cause appended last, that of the
  // kind tried second, comes first.
  EXPECT_EQ(first + "\n" + projectionCause + "\n" + cameraCause,
            failureOf([&] { UniversalGroundMap map(cube); }));
  EXPECT_EQ(first + "\n" + cameraCause + "\n" + projectionCause,
            failureOf([&] { UniversalGroundMap map(cube, UniversalGroundMap::PreferProjection); }));
}

TEST_F(UniversalGroundMapTest, ACameraAndAMapOfTheSameGroundGiveTheSameAnswers) {
  const SameGround same(*this);
  UniversalGroundMap &overCamera = *same.overCamera;
  UniversalGroundMap &overMap = *same.overMap;
  const Range &ground = same.ground;
  ASSERT_NE(nullptr, overCamera.camera());
  ASSERT_NE(nullptr, overMap.projection());

  // The grid takes in pixel centres at the corners and fractional positions between them.
  for (double line : {1.0, 4.5, 8.0, 12.25, 16.0}) {
    for (double sample : {1.0, 5.5, 9.0, 15.75}) {
      SCOPED_TRACE(std::to_string(sample) + ", " + std::to_string(line));
      ASSERT_TRUE(overCamera.SetImage(sample, line));
      // Latitude and longitude are saved at once, because later calls on the same ground map
      // replace its current point.
      const double latitude = overCamera.UniversalLatitude();
      const double longitude = overCamera.UniversalLongitude();
      // The map finds the point where the image saw it and reads it back.
      ASSERT_TRUE(overMap.SetUniversalGround(latitude, longitude));
      ASSERT_TRUE(overMap.SetImage(overMap.Sample(), overMap.Line()));
      EXPECT_NEAR(latitude, overMap.UniversalLatitude(), 1e-9);
      EXPECT_NEAR(longitude, overMap.UniversalLongitude(), 1e-9);
      // And the image finds its own pixel from the ground point.
      ASSERT_TRUE(overCamera.SetGround(Latitude(latitude, Angle::Degrees),
                                       Longitude(longitude, Angle::Degrees)));
      EXPECT_NEAR(sample, overCamera.Sample(), 1e-6);
      EXPECT_NEAR(line, overCamera.Line(), 1e-6);
      // The surface point is the camera's current one, set by the SetGround call just before.
      // Passing it on checks the third way of giving a ground position.
      ASSERT_TRUE(overMap.SetGround(overCamera.camera()->GetSurfacePoint()));
      EXPECT_NEAR(latitude, overMap.UniversalLatitude(), 1e-9);
    }
  }

  // No cube is passed, so a footprint cannot answer. One range comes from the camera and the other
  // from the Mapping group, and both must match the range the map was built on.
  const Found fromCamera = rangeOf(overCamera, nullptr);
  const Found fromMapping = rangeOf(overMap, nullptr);
  EXPECT_TRUE(fromCamera.usable);
  EXPECT_TRUE(fromMapping.usable);
  expectRange(ground, fromCamera.range, 1e-9);
  expectRange(ground, fromMapping.range, 1e-9);
  EXPECT_NEAR(overCamera.camera()->PixelResolution(), overCamera.Resolution(), 1e-9);
  EXPECT_EQ(overMap.projection()->Resolution(), overMap.Resolution());
}

TEST_F(UniversalGroundMapTest, OnlyTheCameraRefusesAGroundPointOutsideTheImage) {
  const SameGround same(*this);
  UniversalGroundMap &overCamera = *same.overCamera;
  UniversalGroundMap &overMap = *same.overMap;
  const Range &ground = same.ground;
  // Within sight of the camera but beyond the image's edge, and beyond the map's.
  const double latitude = ground.maxLat + (ground.maxLat - ground.minLat);
  const double longitude = (ground.minLon + ground.maxLon) / 2;
  // The camera itself can place the point and merely reports that it is outside the cube. The
  // refusal is therefore the ground map's own rule, not a failed projection.
  ASSERT_TRUE(overCamera.camera()->SetUniversalGround(latitude, longitude));
  EXPECT_FALSE(overCamera.camera()->InCube());
  EXPECT_FALSE(overCamera.SetUniversalGround(latitude, longitude));
  EXPECT_FALSE(overCamera.SetGround(Latitude(latitude, Angle::Degrees),
                                    Longitude(longitude, Angle::Degrees)));
  EXPECT_TRUE(overMap.SetUniversalGround(latitude, longitude));
  EXPECT_LT(overMap.Line(), 0.5);

  // The band is the camera's affair; the map has none to select.
  overCamera.SetBand(1);
  // The map cube has one band, yet asking for the third must pass without an error.
  overMap.SetBand(3);
  EXPECT_EQ(1, overCamera.camera()->Band());
}

TEST_F(UniversalGroundMapTest, TheRangeComesFromTheFootprintThenTheCameraThenTheMappingGroup) {
  const QString framer = framerCube("framer.cub");
  const Range camera = cameraRange(framer);
  const QString mapPath = mapCube("map.cub", Tharsis);
  // Polygon points are written longitude first, so 100 to 120 are the longitudes here and 10 to 30
  // the latitudes.
  const Range footprint{10.0, 30.0, 100.0, 120.0};
  const QByteArray square = "POLYGON ((100 10, 120 10, 120 30, 100 30, 100 10))";
  // A sliver a ten-thousandth of a nanodegree wide: it has area, but its
  // longitudes are equal within the tolerance of angle comparisons.
  const QByteArray sliver = "POLYGON ((100 10, 100.0000000000001 10, 100.0000000000001 30, "
                            "100 30, 100 10))";
  struct Case {
    const char *name;
    QString path;
    QByteArray stored;
    bool passCube;
    Found expected;
  };
  // A footprint that cannot be read or has no area is passed over and the camera answers. The
  // sliver is different: it is accepted as a footprint, its limits are returned, and the range is
  // reported unusable with no fallback to the camera.
  const std::vector<Case> cases{
      {"camera", framer, "", true, {true, camera}},
      {"footprint before camera", framer, square, true, {true, footprint}},
      {"footprint needs the cube", framer, square, false, {true, camera}},
      {"damaged footprint", framer, "POLYGON ((100 10, 1", true, {true, camera}},
      {"footprint without area", framer, "LINESTRING (100 10, 120 30)", true, {true, camera}},
      {"degenerate footprint", framer, sliver, true, {false, {10.0, 30.0, 100.0, 100.0}}},
      {"footprint before mapping", mapPath, square, true, {true, footprint}},
      {"mapping", mapPath, "", true, {true, Tharsis}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = m_folder.filePath(QString(c.name).replace(' ', '_') + ".cub");
    // Each case works on its own copy, since storing a footprint changes the file and would carry
    // over to later cases that share the source. Copying and storing both come before the cube is
    // opened for reading.
    QFile::copy(c.path, path);
    if (!c.stored.isEmpty()) {
      storeFootprint(path, c.stored);
    }
    Cube cube;
    cube.open(path, "r");
    UniversalGroundMap groundMap(cube);
    const Found found = rangeOf(groundMap, c.passCube ? &cube : nullptr);
    EXPECT_EQ(c.expected.usable, found.usable);
    expectRange(c.expected.range, found.range, 1e-9);
  }
}

TEST_F(UniversalGroundMapTest, AMapWithoutItsRangeIsWalkedWhenAllowed) {
  Map map = mapOver(Tharsis, 40);
  // The other three limits stay in the group, but one missing limit is enough for it to give no
  // range.
  change(map.mapping, {{"MinimumLatitude", QString()}});
  const QString path = withGroup(plainCube("walked.cub", 40, map.lines), map.mapping);
  Cube cube;
  cube.open(path, "r");
  UniversalGroundMap groundMap(cube);
  // Estimation is allowed here, but without a cube there are no pixels to walk. The call after it
  // has the cube but not the permission, so both are needed.
  const Found withoutCube = rangeOf(groundMap, nullptr);
  EXPECT_FALSE(withoutCube.usable);
  EXPECT_EQ(Null, withoutCube.range.minLat);
  EXPECT_FALSE(rangeOf(groundMap, &cube, false).usable);

  // The walk visits pixel corners from the first to within a pixel of the last.
  const Found walked = rangeOf(groundMap, &cube);
  EXPECT_TRUE(walked.usable);
  // Degrees per pixel, 20 / 40 = 0.5. The largest longitude may thus be anywhere from 259.5 to
  // 260, and the smallest latitude must be below 10.75.
  const double pixel = (Tharsis.maxLon - Tharsis.minLon) / 40;
  EXPECT_NEAR(Tharsis.minLon, walked.range.minLon, 1e-9);
  EXPECT_NEAR(Tharsis.maxLon - pixel / 2, walked.range.maxLon, pixel / 2 + 1e-9);
  EXPECT_NEAR(Tharsis.maxLat, walked.range.maxLat, 1e-9);
  EXPECT_LT(walked.range.minLat, Tharsis.minLat + 1.5 * pixel);
}

TEST_F(UniversalGroundMapTest, TheWalkOfMapsUnderTwentyPixelsEnds) {
  struct Case {
    int samples, lines;
    bool usable;
  };
  // Sizes on both sides of twenty, including two where only one dimension exceeds it. A single
  // pixel offers one corner, so its minimum and maximum coincide and the range is unusable; two by
  // two is already enough.
  for (const Case &c : {Case{1, 1, false}, Case{2, 2, true}, Case{5, 3, true},
                        Case{19, 19, true}, Case{3, 19, true}, Case{19, 2, true},
                        Case{3, 25, true}, Case{25, 3, true}}) {
    SCOPED_TRACE(std::to_string(c.samples) + " x " + std::to_string(c.lines));
    Map map = mapOver(Tharsis, c.samples);
    change(map.mapping, {{"MinimumLongitude", QString()}});
    // The cube gets the line count of the case, not that of the map, so it may cover less or more
    // latitude than the range. For this reason the minimum latitude is not checked.
    const QString path = withGroup(
        plainCube(QString("small%1x%2.cub").arg(c.samples).arg(c.lines), c.samples, c.lines),
        map.mapping);
    Cube cube;
    cube.open(path, "r");
    UniversalGroundMap groundMap(cube);
    const Found walked = rangeOf(groundMap, &cube);
    EXPECT_EQ(c.usable, walked.usable);
    const double pixel = (Tharsis.maxLon - Tharsis.minLon) / c.samples;
    // The first corner is visited whatever the size, so these two limits hold even for the
    // unusable single pixel.
    EXPECT_NEAR(Tharsis.minLon, walked.range.minLon, 1e-9);
    EXPECT_NEAR(Tharsis.maxLat, walked.range.maxLat, 1e-9);
    if (c.usable) {
      // The walk may stop up to a pixel short of the right edge. With 5 samples a pixel is 4
      // degrees, so the largest longitude must reach at least 256.
      EXPECT_GE(walked.range.maxLon, Tharsis.maxLon - pixel - 1e-9);
    }
  }
}

TEST_F(UniversalGroundMapTest, APlaneTargetHasNoGroundRange) {
  PvlGroup kernels = m_framer.navigation().kernelsGroup();
  kernels += PvlKeyword("ShapeModel", "RingPlane");
  const QString path = m_framer.kernelCube("plane.cub", FramerFrame{16, 16, 64, 1, 1}, kernels);
  // The footprint would give a valid range on an ordinary target. Storing it shows that the plane
  // target is refused before any source is consulted.
  storeFootprint(path, "POLYGON ((100 10, 120 10, 120 30, 100 30, 100 10))");
  Cube cube;
  cube.open(path, "r");
  UniversalGroundMap groundMap(cube);
  ASSERT_NE(nullptr, groundMap.camera());
  expectNoRange(groundMap, cube);
}

TEST_F(UniversalGroundMapTest, ARingPlaneMapHasNoGroundRangeAndAnswersInRadius) {
  PvlGroup mapping = ringMapping("RingDefaults", {{"PixelResolution", "1000000.0"},
                                                   {"UpperLeftCornerX", "0.0"},
                                                   {"UpperLeftCornerY", "0.0"}});
  Cube cube;
  cube.open(withGroup(plainCube("ring.cub"), mapping), "r");
  UniversalGroundMap groundMap(cube);
  ASSERT_NE(nullptr, groundMap.projection());
  // On a ring plane the first argument is a radius, not a latitude, so a value far beyond 90 is
  // valid. UniversalLatitude then returns that radius unchanged.
  ASSERT_TRUE(groundMap.SetUniversalGround(90000000.0, 45.0));
  EXPECT_EQ(90000000.0, groundMap.UniversalLatitude());
  EXPECT_EQ(45.0, groundMap.UniversalLongitude());

  expectNoRange(groundMap, cube);
}

// Viewers take the ground map of a cube from the data thread that serves it.
TEST_F(UniversalGroundMapTest, TheCubeDataThreadGivesTheGroundMapOfACubeItServes) {
  // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these are
  // static like the application itself. They are declared first and therefore outlive it.
  static int argc = 1;
  static char name[] = "UniversalGroundMapTest";
  static char *argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  // Declared before the ground maps, so these are destroyed while the thread still holds the cubes
  // they were made from.
  CubeDataThread thread;
  const int framer = thread.AddCube(FileName(framerCube("framer.cub")), false);
  const int map = thread.AddCube(FileName(mapCube("map.cub", Tharsis)), false);

  // The caller owns the ground map it receives, hence the smart pointers here and the delete in
  // the last check.
  std::unique_ptr<UniversalGroundMap> overCamera(thread.GetUniversalGroundMap(framer));
  EXPECT_NE(overCamera->camera(), nullptr);
  std::unique_ptr<UniversalGroundMap> overMap(thread.GetUniversalGroundMap(map));
  EXPECT_EQ(overMap->camera(), nullptr);
  ASSERT_NE(overMap->projection(), nullptr);
  // Latitude 20 and longitude 250 are the middle of the mapped square.
  EXPECT_TRUE(overMap->SetUniversalGround(20.0, 250.0));
  // Only two cubes were added, so this number belongs to none of them. The call must throw, which
  // means the delete has nothing to act on.
  EXPECT_EQ(programmerError("Invalid Cube ID [3]"),
            failureOf([&] { delete thread.GetUniversalGroundMap(3); }));
}
