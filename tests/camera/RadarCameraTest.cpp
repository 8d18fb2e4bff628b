/*
 * Checks a radar camera against RadarCube, which supplies the craft's position, the pulse times
 * and the slant ranges the results are compared with. An image line stands for a time and a sample
 * for a ground range; the range coefficients of that time turn ground range into slant range, and
 * the ground point lies at that distance from the craft, at zero Doppler, on the look side.
 * Parameterised tests run this chain both ways for left and right looks. The others take single
 * links of it: ground search, kernel pool keywords, slant range map, pulse map and sky map.
 */
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

#include "CameraFocalPlaneMap.h"
#include "Cube.h"
#include "IString.h"
#include "NaifToolkit.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "Radar.h"
#include "RadarCamera.h"
#include "RadarCube.h"
#include "RadarTestCamera.h"
#include "RadarGroundMap.h"
#include "RadarGroundRangeMap.h"
#include "RadarPulseMap.h"
#include "RadarSkyMap.h"
#include "RadarSlantRangeMap.h"
#include "SurfacePoint.h"
#include "TemporaryFolder.h"
#include "iTime.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  struct Look {
    // Also passed to the fixture's camera() to choose the look of the stored cube, and used as the
    // suffix of the test name.
    const char *name;
    Radar::LookDirection direction;
    //! The sign of (P - S) . (V x S) on that side.
    double side;
  };

  void PrintTo(const Look &look, std::ostream *os) {
    *os << look.name;
  }

  using Vector = std::vector<double>;

  double dot(const Vector &a, const Vector &b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  }

  Vector minus(const Vector &a, const Vector &b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  }

  double distance(const Vector &a, const Vector &b) {
    return std::sqrt(dot(minus(a, b), minus(a, b)));
  }

  Vector cross(const Vector &a, const Vector &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  }

  //! The craft's body-fixed velocity, km/s, from its closed-form position.
  Vector spacecraftVelocity(double et) {
    // A central difference over 1 ms to either side, whose error shrinks with the square of the
    // step. Positions are in km, which makes the result km/s.
    const double h = 1e-3;
    const Vector later = RadarCube::spacecraft(et + h);
    const Vector earlier = RadarCube::spacecraft(et - h);
    return {(later[0] - earlier[0]) / (2 * h), (later[1] - earlier[1]) / (2 * h),
            (later[2] - earlier[2]) / (2 * h)};
  }

  Vector pointOf(const Camera &camera) {
    // Sized beforehand because Coordinate writes three values through the bare pointer.
    Vector p(3);
    camera.Coordinate(p.data());
    return p;
  }

  // Not derived from ::testing::Test, so that it can be combined with either Test or
  // TestWithParam. Both would otherwise bring in a Test base of their own.
  class RadarFixture {
    protected:
      TestRadarCamera &camera(const QString &lookName) {
        // Numbered by the cubes opened so far, radar0.cub and then radar1.cub, so that a second
        // camera in one test does not overwrite the file of the first.
        const QString path = m_radar.storedCube<TestRadarCamera>(
            QString("radar%1.cub").arg(m_cubes.size()), lookName);
        m_cubes.push_back(std::make_unique<Cube>());
        m_cubes.back()->open(path, "r");
        m_cameras.push_back(std::make_unique<TestRadarCamera>(*m_cubes.back()));
        return *m_cameras.back();
      }

      // The member order matters: m_radar is initialised with the path of m_folder, and
      // destruction runs backwards, from the cameras through the cubes they use to the folder
      // holding the files.
      TemporaryFolder m_folder;
      RadarCube m_radar{m_folder.path()};
      std::vector<std::unique_ptr<Cube>> m_cubes;
      std::vector<std::unique_ptr<TestRadarCamera>> m_cameras;
  };

  class RadarCameraTest : public RadarFixture, public ::testing::Test {};
  class RadarLookTest : public RadarFixture, public ::testing::TestWithParam<Look> {};

  const Look Looks[] = {{"Left", Radar::Left, -1.0}, {"Right", Radar::Right, 1.0}};
}

TEST_P(RadarLookTest, ImageToGroundToImageOverTheImage) {
  // Both axes come back within a millionth of a pixel, which the ground-range
  // and radius tolerances of the search are set for.
  const double sampleTolerance = 1e-6;
  TestRadarCamera &radar = camera(GetParam().name);
  EXPECT_EQ(3, radar.GetCameraType());
  for (double line : {1.0, 13.25, 25.5, 49.0, 50.0}) {
    for (double sample : {0.5, 1.0, 7.75, 20.5, 33.0, 40.5}) {
      SCOPED_TRACE(QString("sample %1 line %2").arg(sample).arg(line).toStdString());
      ASSERT_TRUE(radar.SetImage(sample, line));
      // Read out before SetUniversalGround changes the camera. Only the two angles are handed
      // back, so the radius has to be found again on the way to the image.
      const double lat = radar.UniversalLatitude();
      const double lon = radar.UniversalLongitude();
      ASSERT_TRUE(radar.SetUniversalGround(lat, lon));
      EXPECT_NEAR(sample, radar.Sample(), sampleTolerance);
      EXPECT_NEAR(line, radar.Line(), 1e-6);
    }
  }
}

TEST_P(RadarLookTest, PixelsLieAtTheirSlantAndGroundRangeAtZeroDoppler) {
  TestRadarCamera &radar = camera(GetParam().name);
  for (double line : {1.0, 24.5, 50.0}) {
    for (double sample : {1.0, 11.0, 40.0}) {
      SCOPED_TRACE(QString("sample %1 line %2").arg(sample).arg(line).toStdString());
      ASSERT_TRUE(radar.SetImage(sample, line));
      const double et = RadarCube::pulseTime(line);
      EXPECT_NEAR(et, radar.time().Et(), 1e-9);
      // Sample 1 is at ground range 0, hence the - 1.0; at 75 m per sample, sample 11 is at 750 m.
      const double groundRange = (sample - 1.0) * RadarCube::Resolution;
      EXPECT_NEAR(groundRange, radar.FocalPlaneMap()->FocalPlaneX(), 1e-9);

      const Vector point = pointOf(radar);
      const Vector craft = RadarCube::spacecraft(et);
      const double slant = RadarCube::slantRange(et, groundRange);
      // Slant ranges are in metres and coordinates in km. The tolerance of 1e-4 km is 0.1 m.
      EXPECT_NEAR(slant / 1000.0, distance(point, craft), 1e-4);
      // The camera's focal length carries the slant range of the current pixel, so it changes with
      // sample and line.
      EXPECT_NEAR(slant, radar.FocalLength(), 1e-6);
      // Zero Doppler: the pulse sees the point at its closest approach.
      const double rangeRate = (distance(point, RadarCube::spacecraft(et + 0.01)) -
                                distance(point, RadarCube::spacecraft(et - 0.01))) /
                               0.02;
      // The limit is in km/s, that is 1 cm/s of range change across the 0.02 s around the pulse.
      EXPECT_NEAR(0.0, rangeRate, 1e-5);
      const Vector velocity = spacecraftVelocity(et);
      // With V along +x and S along +z, V x S points to -y, the right-hand side of the flight
      // path. A right look therefore needs a positive product and a left look a negative one,
      // which side turns positive.
      EXPECT_GT(GetParam().side * dot(minus(point, craft), cross(velocity, craft)), 0.0);
      EXPECT_NEAR(radar.LocalRadius().kilometers(), std::sqrt(dot(point, point)), 1e-4);
    }
  }
}

TEST_P(RadarLookTest, GroundPointsOnTheOtherSideAreRejected) {
  TestRadarCamera &radar = camera(GetParam().name);
  // Both looks share the craft's path, so a point seen by the opposite camera fits in range and
  // Doppler and differs in its side alone.
  TestRadarCamera &opposite = camera(GetParam().direction == Radar::Left ? "Right" : "Left");
  for (double line : {2.0, 25.0, 48.0}) {
    ASSERT_TRUE(opposite.SetImage(20.0, line));
    EXPECT_FALSE(radar.SetGround(opposite.GetSurfacePoint()));
  }
}

TEST_P(RadarLookTest, FocalPlaneOfAGroundPointIsItsRangeAndDoppler) {
  TestRadarCamera &radar = camera(GetParam().name);
  ASSERT_TRUE(radar.SetImage(15.0, 30.0));
  const SurfacePoint point = radar.GetSurfacePoint();
  // Sample 15 is 14 steps from sample 1.
  const double slant = RadarCube::slantRange(radar.time().Et(), 14.0 * RadarCube::Resolution);
  RadarGroundMap &map = radar.groundMap();
  double x = 0.0;
  double y = 0.0;
  ASSERT_TRUE(map.GetXY(point, &x, &y));
  // GetXY gives the slant range in units of RangeSigma as x and the Doppler term as y, which is 0
  // for a point imaged by the current pulse.
  EXPECT_NEAR(slant / RadarCube::RangeSigma, x, 1e-3);
  EXPECT_NEAR(0.0, y, 1e-6);

  // The derivatives by the point against differences of GetXY.
  const double h = 1e-4;
  const Vector axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double p[3];
  point.ToNaifArray(p);
  for (const Vector &axis : axes) {
    // Repeated for each axis because GetdXYdPoint is given no point and works from the last GetXY,
    // which by then was called for the moved point.
    ASSERT_TRUE(map.GetXY(point, &x, &y));
    double dx = 0.0;
    double dy = 0.0;
    ASSERT_TRUE(map.GetdXYdPoint(axis, &dx, &dy));
    SurfacePoint moved;
    moved.FromNaifArray(std::vector<double>{p[0] + h * axis[0], p[1] + h * axis[1],
                                            p[2] + h * axis[2]}.data());
    double movedX = 0.0;
    double movedY = 0.0;
    ASSERT_TRUE(map.GetXY(moved, &movedX, &movedY));
    // One part in a thousand leaves room for the curvature a one-sided difference picks up; the
    // added 1e-6 covers derivatives close to zero.
    EXPECT_NEAR((movedX - x) / h, dx, 1e-3 * std::fabs(dx) + 1e-6);
    EXPECT_NEAR((movedY - y) / h, dy, 1e-3 * std::fabs(dy) + 1e-6);
  }
  // Starting from 1 shows that the zeros below were written by the call. Range and Doppler do not
  // depend on where the instrument points, so the derivatives by its angles vanish.
  double dx = 1.0;
  double dy = 1.0;
  EXPECT_TRUE(map.GetdXYdOrientation(SpiceRotation::PartialAngle1, 0, &dx, &dy));
  EXPECT_EQ(0.0, dx);
  EXPECT_EQ(0.0, dy);
}

INSTANTIATE_TEST_SUITE_P(Looks, RadarLookTest, ::testing::ValuesIn(Looks),
                         [](const ::testing::TestParamInfo<Look> &info) {
                           return std::string(info.param.name);
                         });

TEST_F(RadarCameraTest, GroundSearchToleranceComesFromTheLoadedCache) {
  // The ground map is made before the camera loads its cache, so a
  // tolerance fixed then would be 0 and the search could not settle.
  TestRadarCamera &radar = camera("Right");
  const double span = radar.cacheEndTime().Et() - radar.cacheStartTime().Et();
  EXPECT_NEAR(RadarCube::Lines * RadarCube::LineRate, span, 1e-9);
  // The tolerance is a twentieth of the time of one line.
  EXPECT_DOUBLE_EQ(span / RadarCube::Lines / 20.0, radar.groundMap().TimeTolerance());
  ASSERT_TRUE(radar.SetImage(3.0, 4.0));
  EXPECT_TRUE(radar.SetGround(radar.GetSurfacePoint()));
}

TEST_F(RadarCameraTest, GroundSeenOutsideTheImageTimeHasNoPulse) {
  TestRadarCamera &radar = camera("Right");
  for (double et : {RadarCube::StartTime - 20.0, RadarCube::StartTime + 80.0}) {
    // The point below the craft at a time before or after the image.
    const Vector craft = RadarCube::spacecraft(et);
    double radius = 0.0;
    double lon = 0.0;
    double lat = 0.0;
    // Longitude comes back before latitude and both are in radians, whereas SetUniversalGround
    // takes latitude first and degrees.
    reclat_c(craft.data(), &radius, &lon, &lat);
    EXPECT_FALSE(radar.SetUniversalGround(lat * 180.0 / M_PI, lon * 180.0 / M_PI));
  }
}

TEST_F(RadarCameraTest, GroundRangeTransformIsPublishedInThePool) {
  TestRadarCamera &radar = camera("Left");
  // Terms are constant, sample, line. x = -75 + 75 * sample gives 0 at sample 1 and 750 at sample
  // 11, and sample = 1 + x / 75 leads back. The y and line terms are 0 because a pulse has no
  // extent along the track.
  const struct {
    const char *name;
    double values[3];
  } published[] = {{"INS-90001_TRANSX", {-75.0, 75.0, 0.0}},
                   {"INS-90001_TRANSY", {0.0, 0.0, 0.0}},
                   {"INS-90001_ITRANSS", {1.0, 1.0 / 75.0, 0.0}},
                   {"INS-90001_ITRANSL", {0.0, 0.0, 0.0}}};
  for (const auto &keyword : published) {
    // Filled with 9 so that an element left unwritten cannot pass for one of the expected zeros.
    double values[3] = {9, 9, 9};
    SpiceInt count = 0;
    SpiceBoolean found = SPICEFALSE;
    gdpool_c(keyword.name, 0, 3, &count, values, &found);
    ASSERT_TRUE(found) << keyword.name;
    for (int i = 0; i < 3; i++) {
      EXPECT_DOUBLE_EQ(keyword.values[i], values[i]) << keyword.name << " " << i;
    }
  }
  CameraFocalPlaneMap &map = *radar.FocalPlaneMap();
  for (const auto &pair : {std::pair<double, double>{1.0, 0.0}, {11.0, 750.0}}) {
    ASSERT_TRUE(map.SetDetector(pair.first, 0.0));
    EXPECT_DOUBLE_EQ(pair.second, map.FocalPlaneX());
    EXPECT_DOUBLE_EQ(0.0, map.FocalPlaneY());
    ASSERT_TRUE(map.SetFocalPlane(pair.second, 0.0));
    EXPECT_NEAR(pair.first, map.DetectorSample(), 1e-9);
  }
}

TEST_F(RadarCameraTest, RangeCoefficientsFollowTheCameraTime) {
  TestRadarCamera &radar = camera("Left");
  RadarSlantRangeMap &map = radar.slantMap();
  const std::vector<RadarCube::Row> rows = RadarCube::rows();
  const double first = RadarCube::etOf(rows[0].utc);
  const double last = RadarCube::etOf(rows[1].utc);
  const double groundRange = 1000.0;
  // Blends the coefficients of the first two rows, w being the weight of the second, and evaluates
  // the cubic by Horner's scheme from a[3] down to a[0]. Times outside the rows are expected to
  // use the nearer row unchanged, hence w = 0 before the first and w = 1 after the last.
  const auto rowSlant = [&](const RadarCube::Row &row, double w) {
    const RadarCube::Row &next = rows[1];
    double slant = 0.0;
    for (int k = 3; k >= 0; k--) {
      slant = slant * groundRange + (w * next.a[k] + (1.0 - w) * row.a[k]);
    }
    return slant;
  };
  const struct {
    const char *when;
    double et;
    double expected;
  } cases[] = {{"before the first row", first - 50.0, rowSlant(rows[0], 0.0)},
               {"at the first row", first, rowSlant(rows[0], 0.0)},
               {"halfway", (first + last) / 2.0, rowSlant(rows[0], 0.5)},
               {"a quarter", first + 0.25 * (last - first), rowSlant(rows[0], 0.25)},
               {"after the last row", last + 50.0, rowSlant(rows[0], 1.0)}};
  for (const auto &c : cases) {
    iTime time;
    time = c.et;
    // The time has to be set before SetFocalPlane, which takes its coefficients for the camera's
    // current time.
    radar.setTime(time);
    ASSERT_TRUE(map.SetFocalPlane(groundRange, 0.0));
    // The undistorted x is in units of RangeSigma, so multiplying by it gives metres again.
    EXPECT_NEAR(c.expected, map.UndistortedFocalPlaneX() * RadarCube::RangeSigma, 1e-6)
        << c.when;
    EXPECT_NEAR(c.expected, radar.FocalLength(), 1e-6) << c.when;
    EXPECT_EQ(0.0, map.UndistortedFocalPlaneY()) << c.when;
  }
}

TEST_F(RadarCameraTest, SlantRangeBackToGroundRangeOnlyWithinTheSearchRange) {
  TestRadarCamera &radar = camera("Left");
  RadarSlantRangeMap &map = radar.slantMap();
  iTime time;
  time = RadarCube::StartTime;
  radar.setTime(time);
  // The search spans a quarter of the image width beyond either edge.
  const double minimum = (-0.25 * RadarCube::Samples - 1.0) * RadarCube::Resolution;
  // Sample 1.25 * Samples turned into ground range, where the - 1.0 again accounts for sample 1
  // being at 0. The cases below lie 1 m inside and 500 m outside the two limits.
  const double maximum = (1.25 * RadarCube::Samples - 1.0) * RadarCube::Resolution;
  const struct {
    double groundRange;
    bool found;
  } cases[] = {{0.0, true},           {1234.5, true},   {minimum + 1.0, true},
               {maximum - 1.0, true}, {minimum - 500.0, false}, {maximum + 500.0, false}};
  for (const auto &c : cases) {
    const double slant = RadarCube::slantRange(RadarCube::StartTime, c.groundRange);
    ASSERT_EQ(c.found, map.SetUndistortedFocalPlane(slant / RadarCube::RangeSigma, 0.0))
        << c.groundRange;
    // A refused slant range leaves no ground range to compare.
    if (c.found) {
      // The search stops within a micrometre and the slant range's rounding.
      EXPECT_NEAR(c.groundRange, map.FocalPlaneX(), 1e-4) << c.groundRange;
      EXPECT_EQ(0.0, map.FocalPlaneY());
    }
  }
}

TEST_F(RadarCameraTest, PulsesAreLinesOfTime) {
  TestRadarCamera &radar = camera("Left");
  // Casting to a reference throws if the camera has another kind of detector map, which fails the
  // test at once.
  RadarPulseMap &map = dynamic_cast<RadarPulseMap &>(*radar.DetectorMap());
  EXPECT_EQ(RadarCube::LineRate, map.LineRate());
  // Besides whole and fractional lines, the outer edges 0.5 and 50.5 of the image are covered.
  for (double line : {1.0, 0.5, 17.25, 50.5}) {
    ASSERT_TRUE(map.SetParent(3.0, line));
    EXPECT_EQ(0.0, map.DetectorLine());
    EXPECT_NEAR(RadarCube::pulseTime(line), radar.time().Et(), 1e-9);
    // The arguments are the same for each line, so the parent line can only come from the camera
    // time that SetParent left behind.
    ASSERT_TRUE(map.SetDetector(3.0, 0.0));
    EXPECT_NEAR(line, map.ParentLine(), 1e-9);
  }
}

TEST_F(RadarCameraTest, RadarImagesNeverMapToTheSky) {
  TestRadarCamera &radar = camera("Right");
  // Directions spread over the sky are refused by the sky map itself and through the camera, and
  // the focal-plane direction below is refused as well.
  for (const auto &sky : {std::pair<double, double>{0.0, 0.0}, {123.0, -45.0}, {359.0, 89.0}}) {
    EXPECT_FALSE(radar.SkyMap()->SetSky(sky.first, sky.second));
    EXPECT_FALSE(radar.SetRightAscensionDeclination(sky.first, sky.second));
  }
  EXPECT_FALSE(radar.SkyMap()->SetFocalPlane(1.0, 2.0, 3.0));
}
