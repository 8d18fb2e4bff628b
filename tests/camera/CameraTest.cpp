/*
 * Checks the general camera behaviour through framing cameras: sky directions, image positions,
 * ground points, azimuths, tiling hints and projected images. The fixture writes cubes into a
 * temporary folder and keeps them open, so that a test can work with several cameras by reference.
 * Expected values come mostly from FramerGeometry, built for the same frame and time as the
 * camera, or from the camera's own answers at neighbouring places. A camera holds one current
 * position that its setters move, so the tests read what they need before the next setter, and
 * several check that a query puts the position back.
 */
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <memory>
#include <vector>

#include "Camera.h"
#include "CameraDetectorMap.h"
#include "CameraGroundMap.h"
#include "CameraPlugins.h"
#include "ElevationCube.h"
#include "Cube.h"
#include "FailureText.h"
#include "FramerCube.h"
#include "FramerGeometry.h"
#include "MappingLabels.h"
#include "PixelIfov.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "SpecialPixel.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"
#include "TProjection.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Vector = FramerGeometry::Vector;

  struct SkyDirection {
    double ra;
    double dec;
  };

  //! Right ascension and declination in degrees of a J2000 look.
  SkyDirection skyOf(const Vector &lookJ) {
    // recrad_c gives radians, with the right ascension already between 0 and a full turn, so a
    // change to degrees is all that is left. The length of the look is not used.
    double range = 0.0;
    SkyDirection sky;
    recrad_c(lookJ.data(), &range, &sky.ra, &sky.dec);
    return {sky.ra * 180.0 / M_PI, sky.dec * 180.0 / M_PI};
  }

  SkyDirection skyOf(const FramerGeometry &geometry, double sample, double line) {
    // The pixel's look starts in the camera frame and is turned into J2000, which is the frame
    // that right ascension and declination refer to.
    return skyOf(geometry.j2000Look(geometry.cameraLook(sample, line)));
  }

  double skySpan(const SkyDirection &a, const SkyDirection &b) {
    // Right ascension and declination count as flat coordinates here: the difference in right
    // ascension is not scaled by the cosine of the declination. Both directions must lie on the
    // same side of the 0/360 seam, or the span comes out near a full turn.
    return std::hypot(a.ra - b.ra, a.dec - b.dec);
  }

  //! A detector map that says when it goes.
  class WatchedDetectorMap : public CameraDetectorMap {
    public:
      WatchedDetectorMap(Camera *camera, bool &gone) : CameraDetectorMap(camera), m_gone(gone) {}
      // The flag turns true at the moment the map is destroyed, which lets a test see when a
      // replaced map goes.
      ~WatchedDetectorMap() override { m_gone = true; }

    private:
      bool &m_gone;
  };

  class CameraTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
      }

      Camera &cameraOf(const QString &path) {
        // The returned camera belongs to an open cube, so the cube is kept for the whole test.
        // Holding it by pointer means that it stays where it is when the vector grows, and earlier
        // camera references remain good.
        m_cubes.push_back(std::make_unique<Cube>());
        m_cubes.back()->open(path, "r");
        return *m_cubes.back()->camera();
      }

      Camera &storedCamera(const FramerFrame &frame = FramerFrame()) {
        // The number of cubes opened so far goes into the name, so a second camera in the same
        // test gets image1.cub and does not overwrite image0.cub.
        return cameraOf(m_framer.storedCube(QString("image%1.cub").arg(m_cubes.size()), frame));
      }

      TemporaryFolder m_folder;
      FramerCube m_framer{m_folder.path()};
      // Declared after the folder, so the cubes are destroyed before the folder that holds their
      // files.
      std::vector<std::unique_ptr<Cube>> m_cubes;
  };
}

TEST_F(CameraTest, ALookThatMissesStillHasItsSkyDirection) {
  Camera &camera = storedCamera();
  const FramerGeometry geometry(FramerFrame(), camera.time().Et());
  // The camera frame's +z looks away from Mars.
  const double away[3] = {0.1, -0.2, 1.0};
  // The qualified call runs Sensor's own version, whatever Camera declares under the same name.
  EXPECT_FALSE(camera.Sensor::SetLookDirection(away));
  EXPECT_FALSE(camera.HasSurfaceIntersection());
  const SkyDirection expected = skyOf(geometry.j2000Look({0.1, -0.2, 1.0}));
  EXPECT_NEAR(expected.ra, camera.RightAscension(), 1e-9);
  EXPECT_NEAR(expected.dec, camera.Declination(), 1e-9);
  // Without a ground point the resolution answers -1, while the azimuths answer a special pixel
  // value. Callers have to test for each in its own way.
  EXPECT_EQ(-1.0, camera.PixelResolution());
  EXPECT_TRUE(IsSpecial(camera.SpacecraftAzimuth()));
  EXPECT_TRUE(IsSpecial(camera.SunAzimuth()));
  EXPECT_TRUE(IsSpecial(camera.NorthAzimuth()));
  // Starting from ones shows that the call itself writes the zeros. The sum of squares is zero
  // only if all three parts are.
  double normal[3] = {1, 1, 1};
  camera.GetLocalNormal(normal);
  EXPECT_EQ(0.0, normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
}

TEST_F(CameraTest, SkyDirectionsOfPixelsAndBack) {
  const FramerFrame frame{64, 64, 16, 1, 1};
  Camera &camera = storedCamera(frame);
  const FramerGeometry geometry(frame, camera.time().Et());
  // Two corners, a fractional position off the axis, and 32.5, which is the middle of 64 pixels
  // whose centres run from 1 to 64.
  for (const auto &p : {std::pair<double, double>{1, 1}, {64, 1}, {10.25, 50.5}, {32.5, 32.5}}) {
    ASSERT_TRUE(camera.SetImage(p.first, p.second));
    const SkyDirection expected = skyOf(geometry, p.first, p.second);
    // Both are read before the camera is set from them, since that call moves the position they
    // are computed from.
    const double ra = camera.RightAscension();
    const double dec = camera.Declination();
    EXPECT_NEAR(expected.ra, ra, 1e-9);
    EXPECT_NEAR(expected.dec, dec, 1e-9);
    // Back to the same pixel, though the focal plane faces -z.
    ASSERT_TRUE(camera.SetRightAscensionDeclination(ra, dec));
    EXPECT_NEAR(p.first, camera.Sample(), 1e-6);
    EXPECT_NEAR(p.second, camera.Line(), 1e-6);
  }
}

TEST_F(CameraTest, SkyResolutionOfImagesOfOneLineOrOneSample) {
  const struct {
    // The two flags tell which sides have more than one pixel. A side of one pixel has no span
    // between first and last pixel, and dividing by its size less one would divide by zero.
    FramerFrame frame;
    bool lineAxis;
    bool sampleAxis;
  } cases[] = {
      {{64, 64, 16, 1, 1}, true, true},
      {{64, 1, 16, 1, 505}, false, true},
      {{1, 64, 16, 505, 1}, true, false},
      {{1, 1, 16, 505, 505}, false, false},
  };
  for (const auto &c : cases) {
    Camera &camera = storedCamera(c.frame);
    const FramerGeometry geometry(c.frame, camera.time().Et());
    const int samples = c.frame.samples;
    const int lines = c.frame.lines;
    const SkyDirection first = skyOf(geometry, 1, 1);
    std::vector<double> resolutions;
    // The span runs from centre to centre, so 64 lines make 63 steps.
    if (c.lineAxis) {
      resolutions.push_back(skySpan(first, skyOf(geometry, 1, lines)) / (lines - 1));
    }
    if (c.sampleAxis) {
      resolutions.push_back(skySpan(first, skyOf(geometry, samples, 1)) / (samples - 1));
    }
    if (resolutions.empty()) {
      // A single pixel is measured across itself.
      resolutions.push_back(skySpan(skyOf(geometry, 0.5, 1), skyOf(geometry, 1.5, 1)));
    }
    // With both axes present the finer one is expected, so the smaller value wins.
    const double expected = *std::min_element(resolutions.begin(), resolutions.end());
    const double found = camera.RaDecResolution();
    // Checked on its own so that a division by zero for a single line or sample is named plainly.
    EXPECT_TRUE(std::isfinite(found)) << samples << " x " << lines;
    EXPECT_NEAR(expected, found, 1e-9) << samples << " x " << lines;
    // A pixel sums 16 detector pixels of 0.01 mm behind 50 mm: about 0.18 degrees.
    EXPECT_NEAR(0.18, found, 0.05) << samples << " x " << lines;
  }
}

TEST_F(CameraTest, SkyRangeHoldsTheImageEdgeAndEndsForASinglePixel) {
  const FramerFrame frame{16, 16, 64, 1, 1};
  Camera &camera = storedCamera(frame);
  const FramerGeometry geometry(frame, camera.time().Et());
  // This position differs from the 8, 8 a new 16 by 16 camera starts at, so the check below can
  // tell a restored position from a reset one.
  ASSERT_TRUE(camera.SetImage(3, 5));
  double minRa = 0;
  double maxRa = 0;
  double minDec = 0;
  double maxDec = 0;
  ASSERT_TRUE(camera.RaDecRange(minRa, maxRa, minDec, maxDec));
  EXPECT_LT(minRa, maxRa);
  EXPECT_LT(minDec, maxDec);
  // The four corners and a point on the top edge have to lie inside the range. The range may be
  // wider, and 1e-9 degrees allows for rounding.
  for (const auto &p : {std::pair<double, double>{1, 1}, {16, 1}, {1, 16}, {16, 16}, {8, 1}}) {
    const SkyDirection edge = skyOf(geometry, p.first, p.second);
    EXPECT_LE(minRa, edge.ra + 1e-9);
    EXPECT_GE(maxRa, edge.ra - 1e-9);
    EXPECT_LE(minDec, edge.dec + 1e-9);
    EXPECT_GE(maxDec, edge.dec - 1e-9);
  }
  // The position is put back.
  EXPECT_EQ(3.0, camera.Sample());
  EXPECT_EQ(5.0, camera.Line());

  // One pixel: minimum and maximum declination are equal, and the scan ends.
  Camera &single = storedCamera({1, 1, 64, 505, 505});
  ASSERT_TRUE(single.RaDecRange(minRa, maxRa, minDec, maxDec));
  EXPECT_EQ(minDec, maxDec);
  EXPECT_EQ(minRa, maxRa);
}

TEST_F(CameraTest, PositionsOnAndJustOffTheImage) {
  Camera &camera = storedCamera();
  // Pixel centres are at whole numbers, so 4 by 4 pixels cover 0.5 to 4.5 on each axis. Both ends
  // count as inside; 4.5001 and 0.4999 are already out.
  const struct {
    double sample;
    double line;
    bool inCube;
  } cases[] = {
      {0.5, 0.5, true}, {4.5, 4.5, true}, {4.5, 0.5, true}, {4.5001, 2, false},
      {2, 0.4999, false}, {-1, -1, false},
  };
  for (const auto &c : cases) {
    // Just off the image the ground is still there.
    EXPECT_TRUE(camera.SetImage(c.sample, c.line));
    EXPECT_EQ(c.inCube, camera.InCube()) << c.sample << ", " << c.line;
  }
  EXPECT_EQ(4, camera.ParentSamples());
  EXPECT_EQ(4, camera.Samples());
  EXPECT_EQ(1, camera.Bands());
  EXPECT_FALSE(camera.HasReferenceBand());
}

TEST_F(CameraTest, ConstructionCachesTheFrameTimeAndLeavesTheCentre) {
  // An odd size tells the two ways of halving apart: 5 / 2 is 2 in whole numbers and 2.5
  // otherwise.
  Camera &camera = storedCamera({5, 5, 128, 200, 200});
  EXPECT_NEAR(FramerCube::ImageTime, camera.time().Et(), 1e-3);
  EXPECT_EQ(camera.time().Et(), camera.cacheStartTime().Et());
  EXPECT_EQ(camera.time().Et(), camera.cacheEndTime().Et());
  // The centre by whole-number halves of the size.
  EXPECT_EQ(2.0, camera.Sample());
  EXPECT_EQ(2.0, camera.Line());
  EXPECT_EQ(1, camera.Band());

  // A framing image is taken at one moment, so start and end are the same time and one cache entry
  // is enough. A real span, such as 0 to 1, asks for 6 entries on this 5 by 5 image.
  const std::pair<double, double> times = camera.StartEndEphemerisTimes();
  EXPECT_EQ(times.first, times.second);
  EXPECT_EQ(1, camera.CacheSize(times.first, times.second));
  EXPECT_EQ(6, camera.CacheSize(0.0, 1.0));
}

TEST_F(CameraTest, TilingHintsArePowersOfTwoFromLargeToSmall) {
  Camera &camera = storedCamera();
  int start = 0;
  int end = 0;
  camera.GetGeometricTilingHint(start, end);
  EXPECT_EQ(128, start);
  EXPECT_EQ(8, end);

  const QString prefix = "Camera::SetGeometricTilingHint ";
  const QString endTooLarge = programmerError(prefix + "End size must be smaller than the start size");
  const QString startTooSmall = programmerError(prefix + "Start size must be at least 4");
  const QString startNotPower = programmerError(prefix + "Start size must be a power of 2");
  const QString endNotPower = programmerError(
      prefix + "End size must be a power of 2 less than the start size, but greater than 2");
  // The order of the checks shows in the messages: 3, 2 is refused for being below 4, not for
  // failing to be a power of two. The pair 2, 2 is accepted although 8, 8 is refused for its equal
  // sizes. An end of 1 is refused even though 1 is a power of two.
  const struct {
    int start;
    int end;
    QString failure;
  } cases[] = {
      {4, 2, ""},           {128, 8, ""},           {2, 2, ""},           {1024, 512, ""},
      {8, 16, endTooLarge}, {2, 1, startTooSmall},  {3, 2, startTooSmall}, {6, 2, startNotPower},
      {8, 8, endNotPower},  {8, 3, endNotPower},    {1024, 1, endNotPower},
  };
  for (const auto &c : cases) {
    // Starting each case from 64, 4, a pair that no case uses, shows whether a refused call left
    // the old hint whole. A setter that stored the start before checking the end would be caught
    // by 8, 3.
    camera.SetGeometricTilingHint(64, 4);
    EXPECT_EQ(c.failure.isEmpty() ? "no failure" : c.failure,
              failureOf([&] { camera.SetGeometricTilingHint(c.start, c.end); }))
        << c.start << ", " << c.end;
    camera.GetGeometricTilingHint(start, end);
    EXPECT_EQ(c.failure.isEmpty() ? c.start : 64, start);
    EXPECT_EQ(c.failure.isEmpty() ? c.end : 4, end);
  }
}

TEST_F(CameraTest, PixelCornersLieAroundThePixel) {
  const FramerFrame frame{64, 64, 16, 1, 1};
  Camera &camera = storedCamera(frame);
  const QList<QPointF> offsets = camera.PixelIfovOffsets();
  // Offsets are in millimetres on the focal plane. A pixel of 16 detector pixels of 0.01 mm is
  // 0.16 mm wide, so its corners lie 0.08 mm from its centre.
  const QList<QPointF> expected = {{-0.08, -0.08}, {0.08, -0.08}, {0.08, 0.08}, {-0.08, 0.08}};
  ASSERT_EQ(4, offsets.size());
  for (int i = 0; i < 4; i++) {
    EXPECT_NEAR(expected[i].x(), offsets[i].x(), 1e-15);
    EXPECT_NEAR(expected[i].y(), offsets[i].y(), 1e-15);
  }

  // The corners of an off-axis pixel, in the offsets' order; the camera stays put.
  const double corners[4][2] = {{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}};
  ASSERT_TRUE(camera.SetImage(1, 1));
  // Noted before the vertices are computed, to be compared straight afterwards and before the loop
  // below moves the camera itself.
  const double lat = camera.UniversalLatitude();
  const double lon = camera.UniversalLongitude();
  const QList<QPointF> vertices = PixelIfov().latLonVertices(camera);
  EXPECT_NEAR(lat, camera.UniversalLatitude(), 1e-12);
  EXPECT_NEAR(lon, camera.UniversalLongitude(), 1e-12);
  ASSERT_EQ(4, vertices.size());
  for (int i = 0; i < 4; i++) {
    ASSERT_TRUE(camera.SetImage(corners[i][0], corners[i][1]));
    // A vertex holds latitude in x and longitude in y, the reverse of the usual map order.
    EXPECT_NEAR(camera.UniversalLatitude(), vertices[i].x(), 1e-9) << i;
    EXPECT_NEAR(camera.UniversalLongitude(), vertices[i].y(), 1e-9) << i;
  }
}

TEST(CameraAzimuth, GroundAzimuthsByQuadrant) {
  // Azimuths run clockwise from north, from 0 up to 360. At the pole and for two equal places a
  // bearing has no natural meaning, and 0 is the agreed answer.
  const struct {
    double groundLat;
    double groundLon;
    double targetLat;
    double targetLon;
    double azimuth;
  } cases[] = {
      {10, 20, 10, 20, 0},     // the same place
      {90, 0, 10, 20, 0},      // from the pole
      {0, 359, 0, 1, 90},      // two degrees east, across the meridian
      {0, 1, 0, 359, 270},     // two degrees west
      {0, 0, 10, 0, 0},        // north
      {0, 0, -10, 0, 180},     // south
      {-10, 0, -20, 0, 180},   // south, from the southern hemisphere
      {-10, 0, 0, 0, 0},       // north, from the southern hemisphere
  };
  for (const auto &c : cases) {
    // The arc cosine near 1 keeps a few microdegrees.
    EXPECT_NEAR(c.azimuth,
                Camera::GroundAzimuth(c.groundLat, c.groundLon, c.targetLat, c.targetLon), 1e-5)
        << c.groundLat << ", " << c.groundLon << " to " << c.targetLat << ", " << c.targetLon;
  }
}

// Two points on one meridian: the cosine of the bearing rounds past 1 in
// magnitude for about half of such pairs, which must not make it NaN.
TEST(CameraAzimuth, AlongAMeridianNorthIsZeroAndSouthIsHalfATurn) {
  // Counts the pairs that passed, so that a loop that ran short cannot look like success.
  int pairs = 0;
  for (double lon : {0.0, 17.3, 123.4, 359.9}) {
    // The largest step takes the targets to -89.25 and 87.75 degrees, so no pair crosses a pole,
    // where north would turn into south.
    for (double lat = -79.5; lat <= 79.5; lat += 2.25) {
      for (double step : {0.05, 0.37, 5.0, 9.75}) {
        const double north = Camera::GroundAzimuth(lat, lon, lat + step, lon);
        const double south = Camera::GroundAzimuth(lat, lon, lat - step, lon);
        // Short arcs keep less of the arc cosine near 1.
        ASSERT_NEAR(0.0, north, 0.01) << lat << " to " << lat + step << " at " << lon;
        ASSERT_NEAR(180.0, south, 0.01) << lat << " to " << lat - step << " at " << lon;
        pairs++;
      }
    }
  }
  // Four longitudes, 71 latitudes from -79.5 to 78 in steps of 2.25, and four steps make 1136
  // pairs.
  EXPECT_EQ(4 * 71 * 4, pairs);
}

TEST_F(CameraTest, AzimuthsPointTowardsTheirPlacesInTheImage) {
  const FramerFrame frame{64, 64, 16, 1, 1};
  Camera &camera = storedCamera(frame);
  ASSERT_TRUE(camera.SetImage(20.0, 40.0));
  const double lat = camera.UniversalLatitude();
  const double lon = camera.UniversalLongitude();

  // The image steps of a hundredth of a degree north and east, per kilometre.
  const double step = 0.01;
  // The length of the arc for the step, about 0.59 km. It scales the north and east steps alike
  // and drops out of the angle below, so a rounded radius is good enough.
  const double kilometres = 3390.0 * step * M_PI / 180.0;
  ASSERT_TRUE(camera.SetUniversalGround(lat + step, lon));
  const double northSample = (camera.Sample() - 20.0) / kilometres;
  const double northLine = (camera.Line() - 40.0) / kilometres;
  ASSERT_TRUE(camera.SetUniversalGround(lat, lon + step));
  // A degree of longitude shrinks with the cosine of the latitude. Leaving this out would skew the
  // directions between north and east.
  const double eastKilometres = kilometres * std::cos(lat * M_PI / 180.0);
  const double eastSample = (camera.Sample() - 20.0) / eastKilometres;
  const double eastLine = (camera.Line() - 40.0) / eastKilometres;
  //! The image azimuth of a ground bearing, from increasing sample towards increasing line.
  const auto imageAzimuth = [&](double bearing) {
    // A bearing has a northward part cos b and an eastward part sin b. Bearing 0 gives the north
    // step alone and 90 the east step alone.
    const double b = bearing * M_PI / 180.0;
    const double ds = std::cos(b) * northSample + std::sin(b) * eastSample;
    const double dl = std::cos(b) * northLine + std::sin(b) * eastLine;
    // atan2 gives -180 to 180. Adding 360 before the remainder brings that to 0 to 360, so -90
    // becomes 270.
    return std::fmod(std::atan2(dl, ds) * 180.0 / M_PI + 360.0, 360.0);
  };

  // The two ground calls above moved the camera off the pixel, so it is put back before any
  // azimuth is asked for.
  ASSERT_TRUE(camera.SetImage(20.0, 40.0));
  EXPECT_NEAR(imageAzimuth(0.0), camera.NorthAzimuth(), 0.5);
  // The position has to be exactly the one set, not merely close, after the azimuth was worked
  // out.
  EXPECT_EQ(20.0, camera.Sample());
  EXPECT_EQ(40.0, camera.Line());
  EXPECT_TRUE(camera.HasSurfaceIntersection());

  double subLat = 0.0;
  double subLon = 0.0;
  camera.subSpacecraftPoint(subLat, subLon);
  EXPECT_NEAR(imageAzimuth(Camera::GroundAzimuth(lat, lon, subLat, subLon)),
              camera.SpacecraftAzimuth(), 0.5);
  camera.subSolarPoint(subLat, subLon);
  EXPECT_NEAR(imageAzimuth(Camera::GroundAzimuth(lat, lon, subLat, subLon)), camera.SunAzimuth(),
              0.5);
  EXPECT_EQ(20.0, camera.Sample());
}

TEST_F(CameraTest, SensorGroundPointsAndTheFarSide) {
  Camera &camera = storedCamera();
  double lat = 0.0;
  double lon = 0.0;
  camera.subSpacecraftPoint(lat, lon);
  // The last argument turns on the check that the place faces the spacecraft. Straight below it
  // the place is visible, and the line of sight is vertical.
  EXPECT_TRUE(camera.Sensor::SetUniversalGround(lat, lon, true));
  EXPECT_NEAR(0.0, camera.EmissionAngle(), 1e-6);
  EXPECT_NEAR(0.0, camera.OffNadirAngle(), 1e-6);

  // The opposite place has the latitude negated and the longitude half a turn on, kept below 360.
  const double farLon = std::fmod(lon + 180.0, 360.0);
  EXPECT_FALSE(camera.Sensor::SetUniversalGround(-lat, farLon, true));
  EXPECT_FALSE(camera.HasSurfaceIntersection());
  // With the check off the hidden place is accepted as a ground point. Camera's own form in the
  // next line still refuses it, as it has to find a pixel too.
  EXPECT_TRUE(camera.Sensor::SetUniversalGround(-lat, farLon, false));
  EXPECT_FALSE(camera.SetUniversalGround(-lat, farLon));

  // The radius of the four-number form is in metres: kilometres put the point near the centre.
  EXPECT_TRUE(camera.Sensor::SetUniversalGround(lat, lon, 3396.19, false));
  // 3396.19 metres are 3.39619 kilometres.
  EXPECT_NEAR(3.39619, camera.LocalRadius().kilometers(), 1e-12);

  // Noon under the sun, six hours later a quarter turn east.
  double sunLat = 0.0;
  double sunLon = 0.0;
  camera.subSolarPoint(sunLat, sunLon);
  ASSERT_TRUE(camera.Sensor::SetUniversalGround(sunLat, sunLon, false));
  EXPECT_NEAR(12.0, camera.LocalSolarTime(), 1e-9);
  // The sun moves 15 degrees an hour, so 90 degrees east of noon is six hours later.
  ASSERT_TRUE(camera.Sensor::SetUniversalGround(sunLat, std::fmod(sunLon + 90.0, 360.0), false));
  EXPECT_NEAR(18.0, camera.LocalSolarTime(), 1e-9);

  // A new time leaves no point.
  camera.setTime(camera.time());
  EXPECT_FALSE(camera.HasSurfaceIntersection());
}

// What a bundle adjustment does every iteration: new pointing or position
// coefficients at the time the camera already holds. The next point must
// see them, as a camera set to that time afresh does.
TEST_F(CameraTest, PointingOrPositionChangedInPlaceMovesTheGroundPoint) {
  const FramerFrame frame{64, 64, 16, 1, 1};
  Camera &camera = storedCamera(frame);
  // With afresh the time is set again first, which clears what the camera held. Without it the
  // answer shows whether the camera noticed the change by itself.
  const auto groundOf = [&](bool afresh) {
    if (afresh) {
      camera.setTime(camera.time());
    }
    EXPECT_TRUE(camera.SetImage(20.0, 40.0));
    Vector point;
    camera.Coordinate(point.data());
    return point;
  };
  const auto kilometresBetween = [](const Vector &a, const Vector &b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
  };

  // This first point also makes the camera work at its time before anything is changed, so there
  // is an older state that could wrongly be kept.
  Vector before = groundOf(false);
  //! Fits the state's polynomials, shifts the constant term of one axis and checks the next point.
  const auto expectMoved = [&](auto &state, int axis, double shift) {
    // The call without arguments fits polynomials to the present state. They are then read,
    // shifted in the constant term and set again, all without touching the time.
    state.SetPolynomial();
    std::vector<double> coefficients[3];
    state.GetPolynomial(coefficients[0], coefficients[1], coefficients[2]);
    coefficients[axis][0] += shift;
    state.SetPolynomial(coefficients[0], coefficients[1], coefficients[2]);
    const Vector after = groundOf(false);
    // The shift has to move the point by more than a kilometre, or the comparison that follows
    // would prove little.
    EXPECT_GT(kilometresBetween(after, before), 1.0);
    // The order matters: after was taken before the time is set again here. The other way round,
    // the reset would hide a camera that had missed the change.
    EXPECT_EQ(groundOf(true), after);
    // The next state is changed on top of this one, so its movement is measured from here.
    before = after;
  };
  expectMoved(*camera.instrumentRotation(), 1, 0.01);
  expectMoved(*camera.instrumentPosition(), 0, 20.0);
}

// A spacecraft position that is no number, as a damaged position table
// holds, sees no ground point and puts none in the image.
TEST_F(CameraTest, ASpacecraftPositionOfNoNumberSeesNothing) {
  Camera &camera = storedCamera(FramerFrame{64, 64, 16, 1, 1});
  ASSERT_TRUE(camera.SetImage(20.0, 40.0));
  // Taken while the position is still good, so that the calls below fail for the spacecraft's sake
  // and not for a bad ground point.
  const SurfacePoint point = camera.GetSurfacePoint();
  SpicePosition &position = *camera.instrumentPosition();
  position.SetPolynomial();
  std::vector<double> coefficients[3];
  position.GetPolynomial(coefficients[0], coefficients[1], coefficients[2]);
  // One axis is enough, since a NaN in one coordinate carries into the distances and products
  // computed from it.
  coefficients[0][0] = NAN;
  position.SetPolynomial(coefficients[0], coefficients[1], coefficients[2]);

  EXPECT_FALSE(camera.SetImage(20.0, 40.0));
  EXPECT_FALSE(camera.SetGround(point));
  EXPECT_FALSE(camera.Sensor::SetGround(point, true));
  // The values 7 show that a refused GetXY leaves its outputs as they were.
  double x = 7.0;
  double y = 7.0;
  EXPECT_FALSE(camera.GroundMap()->GetXY(point, &x, &y));
  EXPECT_EQ(7.0, x);
  EXPECT_EQ(7.0, y);
}

// An elevation model without data at a place gives no ground point there,
// in the sensor's form as in the camera's.
TEST_F(CameraTest, NoGroundPointWhereTheElevationModelHasNoData) {
  // The model covers 30 degrees either side of the equator. Up to latitude 10 it has a radius of
  // 3390000 metres, north of that no data, so 20 north is inside the model and still without a
  // radius.
  const QString dem = ElevationCube("Sinusoidal", 1.0)
                          .range(-30.0, 30.0, 0.0, 60.0)
                          .write(m_folder.filePath("dem.cub"), [](double lat, double) {
                            return lat > 10.0 ? Null : 3390000.0;
                          });
  const PvlGroup kernels = m_framer.navigation().kernelsGroup({{"ShapeModel", dem}});
  Camera &camera = cameraOf(m_framer.storedCube("over-dem.cub", FramerFrame(), kernels));
  EXPECT_TRUE(camera.Sensor::SetUniversalGround(0.0, 30.0, false));
  EXPECT_NEAR(3390.0, camera.LocalRadius().kilometers(), 1e-9);
  EXPECT_FALSE(camera.Sensor::SetUniversalGround(20.0, 30.0, false));
  // The point found at the equator a moment ago must not survive the failed call.
  EXPECT_FALSE(camera.HasSurfaceIntersection());
  EXPECT_FALSE(camera.Sensor::SetUniversalGround(20.0, 30.0, true));
  EXPECT_FALSE(camera.SetUniversalGround(20.0, 30.0));
}

TEST_F(CameraTest, ReplacingAMapDropsTheOldOne) {
  Camera &camera = storedCamera();
  bool firstGone = false;
  bool secondGone = false;
  // The map is not handed over by a separate call: constructing it with the camera installs it,
  // and the camera then destroys the one it held.
  new WatchedDetectorMap(&camera, firstGone);
  EXPECT_FALSE(firstGone);
  WatchedDetectorMap *second = new WatchedDetectorMap(&camera, secondGone);
  EXPECT_TRUE(firstGone);
  EXPECT_EQ(second, camera.DetectorMap());
  EXPECT_FALSE(secondGone);
}

TEST_F(CameraTest, ProjectedCubesGoThroughTheirProjection) {
  const QString path = m_framer.storedCube("projected.cub");
  double lat = 0.0;
  double lon = 0.0;
  {
    // The ground position of the image centre is noted before the cube gets a mapping, as the map
    // is laid around it.
    Camera &plain = cameraOf(path);
    ASSERT_TRUE(plain.SetImage(2.5, 2.5));
    lat = plain.UniversalLatitude();
    lon = plain.UniversalLongitude();
  }
  {
    Cube cube;
    cube.open(path, "rw");
    // With centre latitude 0, y is the radius times the latitude in radians. Two pixels of 1000
    // metres are added, and x starts at -2000, so the 4 by 4 map is centred on the noted place.
    const double top = 3396190.0 * lat * M_PI / 180.0 + 2000.0;
    cube.putGroup(triaxialMapping("Equirectangular",
                                  {{"CenterLongitude", QString::number(lon, 'g', 17)},
                                   {"CenterLatitude", "0.0"},
                                   {"PixelResolution", "1000.0"},
                                   {"UpperLeftCornerX", "-2000.0"},
                                   {"UpperLeftCornerY", QString::number(top, 'g', 17)}}));
    // Closed before the cube is opened again, so that the next camera is built from the label with
    // the mapping.
    cube.close();
  }
  Camera &camera = cameraOf(path);
  ASSERT_TRUE(camera.HasProjection());
  // The last cube is the one just opened by cameraOf. Its label gives a second projection,
  // independent of the camera's, to compare with.
  std::unique_ptr<Projection> projection = ProjectionFactory::CreateFromCube(*m_cubes.back()->label());
  // A cast to a reference throws if the projection is of another kind, so map is usable from here
  // on.
  TProjection &map = dynamic_cast<TProjection &>(*projection);

  ASSERT_TRUE(camera.SetImage(1.25, 3.5));
  ASSERT_TRUE(map.SetWorld(1.25, 3.5));
  EXPECT_NEAR(map.UniversalLatitude(), camera.UniversalLatitude(), 1e-9);
  EXPECT_NEAR(map.UniversalLongitude(), camera.UniversalLongitude(), 1e-9);
  EXPECT_EQ(1.25, camera.Sample());
  EXPECT_EQ(3.5, camera.Line());

  // The way back: the projection's latitude and longitude have to lead to the map pixel, not to
  // the camera's own.
  ASSERT_TRUE(camera.SetUniversalGround(map.UniversalLatitude(), map.UniversalLongitude()));
  EXPECT_NEAR(1.25, camera.Sample(), 1e-6);
  EXPECT_NEAR(3.5, camera.Line(), 1e-6);

  // Ignoring the projection, positions are the camera's own pixels again.
  camera.IgnoreProjection(true);
  // The same position now gives the place noted before the mapping was added.
  ASSERT_TRUE(camera.SetImage(2.5, 2.5));
  EXPECT_NEAR(lat, camera.UniversalLatitude(), 1e-9);
  EXPECT_NEAR(lon, camera.UniversalLongitude(), 1e-9);
  // The refusals below are for projected images, so the projection has to be in force again.
  camera.IgnoreProjection(false);

  // Sky measures are not for images mapped onto the ground.
  EXPECT_EQ(programmerError("Camera::RaDecResolution can not calculate a right ascension, "
                            "declination resolution for projected images which are not "
                            "projected to sky"),
            failureOf([&] { camera.RaDecResolution(); }));
  double value = 0.0;
  EXPECT_EQ(programmerError("Camera::RaDecRange can not calculate a right ascension, declination "
                            "range for projected images which are not projected to sky"),
            failureOf([&] { camera.RaDecRange(value, value, value, value); }));
}
