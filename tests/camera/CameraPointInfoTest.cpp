/*
 * Checks the group of values that CameraPointInfo reports for an image position, a ground position
 * or the image centre. A cube must be set first, which the fixture does. Each setter then returns
 * a new group, and two flags decide what happens to a position that cannot be used: the first
 * accepts positions outside the cube, the second puts the failure into the group instead of
 * raising it. Expected values are read from the camera of the same CameraPointInfo.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Camera.h"
#include "CameraPlugins.h"
#include "CameraPointInfo.h"
#include "ErrorExpectations.h"
#include "FramerCube.h"
#include "IException.h"
#include "IString.h"
#include "PvlGroup.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class CameraPointInfoTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
        m_path = m_framer.storedCube("image.cub", FramerFrame{8, 6, 128, 1, 1});
        m_info.SetCube(m_path);
      }

      TemporaryFolder m_folder;
      FramerCube m_framer{m_folder.path()};
      QString m_path;
      CameraPointInfo m_info;
  };

  // The order is part of what is tested. Error is left out because it is present only when
  // failures are to be reported in the group, and then comes last.
  const QStringList KeywordOrder{
      "Filename", "Sample", "Line", "PixelValue", "RightAscension", "Declination",
      "PlanetocentricLatitude", "PlanetographicLatitude", "PositiveEast360Longitude",
      "PositiveEast180Longitude", "PositiveWest360Longitude", "PositiveWest180Longitude",
      "BodyFixedCoordinate", "LocalRadius", "SampleResolution", "LineResolution",
      "SpacecraftPosition", "SpacecraftAzimuth", "SlantDistance", "TargetCenterDistance",
      "SubSpacecraftLatitude", "SubSpacecraftLongitude", "SpacecraftAltitude", "OffNadirAngle",
      "SubSpacecraftGroundAzimuth", "SunPosition", "SubSolarAzimuth", "SolarDistance",
      "SubSolarLatitude", "SubSolarLongitude", "SubSolarGroundAzimuth", "Phase", "Incidence",
      "Emission", "NorthAzimuth", "EphemerisTime", "UTC", "LocalSolarTime", "SolarLongitude"};

  QStringList namesOf(const PvlGroup &group) {
    QStringList names;
    for (int k = 0; k < group.keywords(); ++k) {
      names << group[k].name();
    }
    return names;
  }
}

TEST(CameraPointInfo, EverySetterNeedsACube) {
  CameraPointInfo info;
  EXPECT_EQ(nullptr, info.camera());
  EXPECT_EQ(nullptr, info.cube());
  const QString message = "Please set a cube before setting parameters";
  expectError([&] { info.SetCenter(); }, IException::ProgrammerError, message);
  expectError([&] { info.SetImage(1, 1); }, IException::ProgrammerError, message);
  expectError([&] { info.SetGround(0, 0); }, IException::ProgrammerError, message);
}

TEST_F(CameraPointInfoTest, TheCentreIsHalfTheCountsAndEveryValueIsTheCamerasOwn) {
  // The caller owns the returned group, hence the unique_ptr here and below.
  const std::unique_ptr<PvlGroup> point(m_info.SetCenter(false, true));
  EXPECT_EQ("GroundPoint", point->name());
  EXPECT_EQ(KeywordOrder + QStringList{"Error"}, namesOf(*point));
  EXPECT_EQ(m_path, (*point)["Filename"][0]);
  // Half of 8 samples and 6 lines is 4 and 3, which is half a pixel before the geometric middle at
  // 4.5 and 3.5.
  EXPECT_EQ(toString(4.0, 14), (*point)["Sample"][0]);
  EXPECT_EQ(toString(3.0, 14), (*point)["Line"][0]);
  EXPECT_EQ("Null", (*point)["PixelValue"][0]) << "a new cube's pixels are Null";
  EXPECT_EQ("NULL", (*point)["Error"][0]);

  Camera &camera = *m_info.camera();
  // The camera is set to the same position again, so that its values can be compared with the
  // group's as text of 14 digits.
  ASSERT_TRUE(camera.SetImage(4.0, 3.0));
  EXPECT_EQ(toString(camera.UniversalLatitude(), 14), (*point)["PlanetocentricLatitude"][0]);
  EXPECT_EQ(toString(camera.PhaseAngle(), 14), (*point)["Phase"][0]);
  EXPECT_EQ(toString(camera.LocalRadius().meters(), 14), (*point)["LocalRadius"][0]);
  EXPECT_EQ("meters", (*point)["LocalRadius"].unit());
  EXPECT_EQ(3, (*point)["SunPosition"].size());
  EXPECT_EQ("km", (*point)["SunPosition"].unit(2));
  const double east = toDouble((*point)["PositiveEast360Longitude"][0]);
  EXPECT_NEAR(360.0 - east, toDouble((*point)["PositiveWest360Longitude"][0]), 1e-9);
  // A positive product means that both latitudes lie in the same hemisphere, whatever their exact
  // difference.
  EXPECT_GT(toDouble((*point)["PlanetographicLatitude"][0]) *
                toDouble((*point)["PlanetocentricLatitude"][0]),
            0.0);

  const std::unique_ptr<PvlGroup> withoutErrors(m_info.SetImage(4.0, 3.0));
  EXPECT_EQ(KeywordOrder, namesOf(*withoutErrors));
}

TEST_F(CameraPointInfoTest, PointsOffTheImageOrTheBodyFailOrFillWithNull) {
  // A ground point on the body but far outside this small image.
  Camera &camera = *m_info.camera();
  ASSERT_TRUE(camera.SetImage(4.0, 3.0));
  const double latitude = camera.UniversalLatitude() + 10.0;
  const double longitude = camera.UniversalLongitude();
  const QString notInside = "Requested position does not project in camera model; not inside cube";
  expectError([&] { m_info.SetGround(latitude, longitude); }, IException::UnclassifiedError,
              notInside);
  // With the second flag the same request returns a full group: the message stands in Error and
  // the values that need a surface point are NULL.
  const std::unique_ptr<PvlGroup> failure(m_info.SetGround(latitude, longitude, false, true));
  EXPECT_EQ(notInside, (*failure)["Error"][0]);
  EXPECT_EQ("NULL", (*failure)["PlanetocentricLatitude"][0]);
  // A vector keeps its three elements on failure, so a reader may index them as usual.
  EXPECT_EQ((std::vector<QString>{"NULL", "NULL", "NULL"}),
            (std::vector<QString>{(*failure)["SpacecraftPosition"][0],
                                  (*failure)["SpacecraftPosition"][1],
                                  (*failure)["SpacecraftPosition"][2]}));
  // The time is filled even though the ground position failed.
  EXPECT_NE("NULL", (*failure)["EphemerisTime"][0]);
  EXPECT_EQ("seconds", (*failure)["EphemerisTime"].unit());
  const std::unique_ptr<PvlGroup> outside(m_info.SetGround(latitude, longitude, true, false));
  // Only the first eight characters are compared, which leaves room for small differences in the
  // later digits.
  EXPECT_EQ(toString(latitude, 14).left(8), (*outside)["PlanetocentricLatitude"][0].left(8));

  // A look far off the frame, on the side away from the body, misses it.
  double offSample = 0.0;
  double offLine = 0.0;
  // Which direction misses the body depends on the geometry of the image, so looks to all sides
  // are tried and the first miss is taken.
  for (const auto &[s, l] : std::vector<std::pair<double, double>>{
           {-1e6, 0}, {1e6, 0}, {0, -1e6}, {0, 1e6}, {-1e6, -1e6}, {1e6, 1e6}, {-1e6, 1e6},
           {1e6, -1e6}}) {
    camera.SetImage(s, l);
    if (!camera.HasSurfaceIntersection()) {
      offSample = s;
      offLine = l;
      break;
    }
  }
  ASSERT_NE(0.0, offSample + offLine) << "some look far off the frame misses the body";
  const QString noSurface =
      "Requested position does not project in camera model; no surface intersection";
  // Accepting positions outside the cube does not help here: without a surface point the request
  // still raises, unless the second flag is set as well.
  expectError([&] { m_info.SetImage(offSample, offLine, true, false); },
              IException::UnclassifiedError, noSurface);
  const std::unique_ptr<PvlGroup> missed(m_info.SetImage(offSample, offLine, true, true));
  EXPECT_EQ(noSurface, (*missed)["Error"][0]);
  EXPECT_EQ("NULL", (*missed)["Phase"][0]);
  // Values that do not depend on the look, such as the file name, remain in the group after a
  // miss.
  EXPECT_EQ(m_path, (*missed)["Filename"][0]);
}
