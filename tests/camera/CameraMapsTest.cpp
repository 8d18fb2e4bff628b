/*
 * Tests the steps by which a camera turns an image position into a look and back: image pixel to
 * detector pixel, detector to distorted focal plane, distorted to undistorted focal plane, and
 * ground point to focal plane. Maps that can stand alone are built without a camera and given
 * their numbers by hand. The rest use the fixture, whose camera comes from a stored cube. Most
 * checks run a step forwards and then backwards, so the forward result is the input of the
 * inverse.
 */
#include <gtest/gtest.h>

#include <QVector>

#include <cmath>
#include <vector>

#include "Affine.h"
#include "Camera.h"
#include "CameraDetectorMap.h"
#include "CameraDistortionMap.h"
#include "CameraFocalPlaneMap.h"
#include "CameraGroundMap.h"
#include "CameraPlugins.h"
#include "Cube.h"
#include "FailureText.h"
#include "FramerCube.h"
#include "Latitude.h"
#include "Longitude.h"
#include "RadialDistortionMap.h"
#include "SurfacePoint.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! A distortion map whose polynomial a test gives.
  class GivenDistortionMap : public CameraDistortionMap {
    public:
      GivenDistortionMap(Camera *camera, const std::vector<double> &odk)
          : CameraDistortionMap(camera) {
        // Fills the inherited coefficient list directly, after the base constructor has run, so
        // each test can choose its own polynomial.
        p_odk = odk;
      }
  };

  class CameraMapsTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
        m_cube.open(m_framer.storedCube("maps.cub"), "r");
        m_camera = m_cube.camera();
      }

      TemporaryFolder m_folder;
      FramerCube m_framer{m_folder.path()};
      Cube m_cube;
      Camera *m_camera = nullptr;
  };
}

TEST(CameraDetectorMap, SummingAndStartMapPixelCentresToTheirDetectorPixels) {
  // The expected value is (parent - 1) * summing + start + (summing - 1) / 2, the last term being
  // the middle of the summed pixels. For summing 4, start 101 and parent 1 that is 0 + 101 + 1.5 =
  // 102.5.
  const struct {
    double summing;
    double start;
    double parent;
    double detector;
  } cases[] = {
      {1, 1, 10, 10}, {2, 1, 1, 1.5}, {2, 1, 2, 3.5}, {4, 101, 1, 102.5}, {1, 301, 0.5, 300.5},
  };
  for (const auto &c : cases) {
    CameraDetectorMap map;
    map.SetDetectorSampleSumming(c.summing);
    map.SetDetectorLineSumming(c.summing);
    map.SetStartingDetectorSample(c.start);
    map.SetStartingDetectorLine(c.start);
    // The line is set one pixel further than the sample, so the detector line must come out one
    // summing step further. Swapped axes would show.
    ASSERT_TRUE(map.SetParent(c.parent, c.parent + 1));
    EXPECT_DOUBLE_EQ(c.detector, map.DetectorSample());
    EXPECT_DOUBLE_EQ(c.detector + c.summing, map.DetectorLine());
    ASSERT_TRUE(map.SetDetector(c.detector, c.detector));
    EXPECT_DOUBLE_EQ(c.parent, map.ParentSample());
    EXPECT_DOUBLE_EQ(c.parent, map.ParentLine());
    EXPECT_EQ(c.summing, map.SampleScaleFactor());
    EXPECT_EQ(0.0, map.LineRate());
  }
}

TEST(CameraFocalPlaneMap, TransformsRunAboutTheDetectorOrigin) {
  CameraFocalPlaneMap map(-90001);
  map.SetDetectorOrigin(512.5, 512.5);
  map.SetTransX({0.0, 0.015, 0.0});
  map.SetTransY({0.0, 0.0, 0.015});
  // TransS and TransL are the inverses of TransX and TransY and are set separately, so the two
  // pairs must agree for the way back to work. Sample 612.5 is 100 from the origin and gives 100 *
  // 0.015 = 1.5; 1.5 / 0.015 gives the 100 again.
  map.SetTransS({0.0, 1 / 0.015, 0.0});
  map.SetTransL({0.0, 0.0, 1 / 0.015});
  ASSERT_TRUE(map.SetDetector(512.5, 512.5));
  EXPECT_EQ(0.0, map.FocalPlaneX());
  EXPECT_EQ(0.0, map.FocalPlaneY());
  ASSERT_TRUE(map.SetDetector(612.5, 312.5));
  EXPECT_DOUBLE_EQ(1.5, map.FocalPlaneX());
  EXPECT_DOUBLE_EQ(-3.0, map.FocalPlaneY());
  EXPECT_DOUBLE_EQ(100.0, map.CenteredDetectorSample());
  ASSERT_TRUE(map.SetFocalPlane(1.5, -3.0));
  EXPECT_DOUBLE_EQ(612.5, map.DetectorSample());
  EXPECT_DOUBLE_EQ(312.5, map.DetectorLine());

  EXPECT_EQ(programmerError("The focal-plane transform TransX needs three coefficients, but [2] "
                            "were given"),
            failureOf([&] { map.SetTransX({0.0, 1.0}); }));
}

TEST(CameraFocalPlaneMap, MostSignificantTermsAndTheXDependency) {
  // The two answers rest on different comparisons. The sign is that of the term with the larger
  // magnitude, while the dependency is 1 if the sample term is greater as a signed number and 2
  // otherwise. So {0, 0.002, -0.01} takes its sign from the line term and yet depends on the
  // sample.
  const struct {
    QVector<double> trans;
    double sign;
    int dependency;
  } cases[] = {
      {{0, -0.01, 0.002}, -1.0, 2},
      {{0, -0.01, 0}, -1.0, 2},   // signed comparison: -0.01 is not greater than 0
      {{0, 0.01, 0}, 1.0, 1},
      {{0, 0.002, -0.01}, -1.0, 1},
      {{0, 0.01, -0.01}, -1.0, 1},  // a tie goes to the line term
  };
  for (const auto &c : cases) {
    CameraFocalPlaneMap map(0);
    map.SetTransX(c.trans);
    map.SetTransY(c.trans);
    EXPECT_EQ(c.sign, map.SignMostSigX());
    EXPECT_EQ(c.sign, map.SignMostSigY());
    EXPECT_EQ(c.dependency, map.FocalPlaneXDependency());
  }
}

TEST(CameraFocalPlaneMap, AnAffineGivesTheTransforms) {
  // x = 0.01 sample + 1, y = 0.02 line - 2.
  const double s[] = {0, 100, 0, 100};
  const double l[] = {0, 0, 100, 100};
  double x[4];
  double y[4];
  for (int i = 0; i < 4; i++) {
    x[i] = 0.01 * s[i] + 1;
    y[i] = 0.02 * l[i] - 2;
  }
  Affine affine;
  // Four corners of a square fix the affine. Its inverse follows by solving for sample and line: s
  // = (x - 1) / 0.01 = 100x - 100 and l = (y + 2) / 0.02 = 50y + 100, which are the constants and
  // factors expected below.
  affine.Solve(s, l, x, y, 4);
  CameraFocalPlaneMap map(nullptr, affine);
  const double expectedX[] = {1, 0.01, 0};
  const double expectedY[] = {-2, 0, 0.02};
  const double expectedS[] = {-100, 100, 0};
  const double expectedL[] = {100, 0, 50};
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR(expectedX[i], map.TransX()[i], 1e-12);
    EXPECT_NEAR(expectedY[i], map.TransY()[i], 1e-12);
    EXPECT_NEAR(expectedS[i], map.TransS()[i], 1e-9);
    EXPECT_NEAR(expectedL[i], map.TransL()[i], 1e-9);
  }
}

TEST_F(CameraMapsTest, TheInstrumentKernelGivesTheFocalPlaneTransforms) {
  const CameraFocalPlaneMap &map = *m_camera->FocalPlaneMap();
  // The forward factor equals the pixel pitch of 0.01 and the backward one is its reciprocal, 100.
  const double transX[] = {0, 0.01, 0};
  const double transL[] = {0, 0, 100};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(transX[i], map.TransX()[i]);
    EXPECT_EQ(transL[i], map.TransL()[i]);
  }
  EXPECT_EQ(512.5, map.DetectorSampleOrigin());
  EXPECT_EQ(50.0, m_camera->FocalLength());
  EXPECT_EQ(0.01, m_camera->PixelPitch());
  EXPECT_EQ(-1.0, m_camera->DistortionMap()->ZDirection());

  // The ideal focal plane of code 0 has keys of its own, which this kernel lacks.
  EXPECT_TRUE(failureOf([&] { CameraFocalPlaneMap(m_camera, 0); }).contains("IDEAL_TRANSX"));
}

TEST_F(CameraMapsTest, PolynomialDistortionInvertsWithinAHundredthOfAPixel) {
  const struct {
    const char *name;
    // The second case has a non-zero coefficient but lies only about 0.001 from the axis, where
    // the position is expected to stay exactly as it was.
    std::vector<double> odk;
    double ux;
    double uy;
    bool moves;
  } cases[] = {
      {"no coefficients", {}, 3.0, -4.0, false},
      {"near the axis", {0.0, 1e-3, 0.0}, 0.0007, 0.0007, false},
      {"a radial term", {0.0, 1e-3, 0.0}, 3.0, -4.0, true},
      {"three terms", {1e-4, 1e-4, 1e-6}, -2.0, 1.0, true},
  };
  for (const auto &c : cases) {
    // The camera owns the map and drops the one it held.
    GivenDistortionMap &map = *new GivenDistortionMap(m_camera, c.odk);
    // Building the map is enough to make it the camera's current one; no separate call installs
    // it.
    ASSERT_EQ(&map, m_camera->DistortionMap());
    ASSERT_TRUE(map.SetUndistortedFocalPlane(c.ux, c.uy));
    EXPECT_EQ(c.moves, map.FocalPlaneX() != c.ux) << c.name;
    // The distorted position just found is fed back through the other direction. The inversion
    // settles by steps, so the result is held to a hundredth of the pitch, 0.01 / 100 = 0.0001 mm,
    // and not to equality.
    ASSERT_TRUE(map.SetFocalPlane(map.FocalPlaneX(), map.FocalPlaneY()));
    EXPECT_NEAR(c.ux, map.UndistortedFocalPlaneX(), m_camera->PixelPitch() / 100) << c.name;
    EXPECT_NEAR(c.uy, map.UndistortedFocalPlaneY(), m_camera->PixelPitch() / 100) << c.name;
    EXPECT_EQ(c.odk, map.OpticalDistortionCoefficients());
  }
}

TEST_F(CameraMapsTest, UnsettledPolynomialInversionKeepsTheUndistortedPosition) {
  // Diverging past 1e9 mm, and oscillating beyond 15 steps.
  for (const std::vector<double> &odk : {std::vector<double>{0.0, 10.0, 10.0},
                                         std::vector<double>{-3.0, 0.0, 0.0}}) {
    GivenDistortionMap &map = *new GivenDistortionMap(m_camera, odk);
    // Success is reported although no solution was found, and the distorted position is simply the
    // undistorted one. RadialDistortionMap answers the same trouble with false.
    EXPECT_TRUE(map.SetUndistortedFocalPlane(3.0, 4.0));
    EXPECT_EQ(3.0, map.FocalPlaneX());
    EXPECT_EQ(4.0, map.FocalPlaneY());
  }
}

TEST(RadialDistortionMap, OneCoefficientScalesByTheDistortedRadius) {
  RadialDistortionMap identity(nullptr, 0.0);
  ASSERT_TRUE(identity.SetUndistortedFocalPlane(3.0, -4.0));
  EXPECT_EQ(3.0, identity.FocalPlaneX());
  ASSERT_TRUE(identity.SetFocalPlane(3.0, -4.0));
  EXPECT_EQ(-4.0, identity.UndistortedFocalPlaneY());

  RadialDistortionMap map(nullptr, 1e-3, -1.0);
  EXPECT_EQ(-1.0, map.ZDirection());
  EXPECT_TRUE(map.OpticalDistortionCoefficients().empty());
  ASSERT_TRUE(map.SetFocalPlane(3.0, -4.0));
  // The factor is 1 + k1 * r^2 with r taken from the distorted position: 3 and -4 give r^2 = 25,
  // hence 1 + 0.001 * 25 = 1.025.
  EXPECT_DOUBLE_EQ(3.0 * 1.025, map.UndistortedFocalPlaneX());
  EXPECT_DOUBLE_EQ(-4.0 * 1.025, map.UndistortedFocalPlaneY());
  ASSERT_TRUE(map.SetUndistortedFocalPlane(3.0 * 1.025, -4.0 * 1.025));
  EXPECT_NEAR(3.0, map.FocalPlaneX(), 1e-5);
  EXPECT_NEAR(-4.0, map.FocalPlaneY(), 1e-5);
}

TEST(RadialDistortionMap, AnUnsettledInversionFailsAndKeepsTheLastDistortedPosition) {
  RadialDistortionMap map(nullptr, 1.0);
  ASSERT_TRUE(map.SetUndistortedFocalPlane(0.5, 0.0));
  const double settled = map.FocalPlaneX();
  // At k1 = 1 and 10 mm the passes swing between 0.1 and 9.9 mm and never settle.
  EXPECT_FALSE(map.SetUndistortedFocalPlane(10.0, 0.0));
  // After a failure the two positions no longer belong together: the undistorted one is the new
  // request, the distorted one is still from the earlier call. The return value has to be checked
  // before FocalPlaneX is used.
  EXPECT_EQ(settled, map.FocalPlaneX());
  EXPECT_EQ(10.0, map.UndistortedFocalPlaneX());
}

TEST(CameraGroundMap, PartialsOfPointsAndQuotients) {
  // The quotient rule for x / z: (0 * 4 - 1 * 1) / 4^2 = -1/16.
  EXPECT_DOUBLE_EQ(-1.0 / 16.0, CameraGroundMap::DQuotient({1, 2, 4}, {0, 0, 1}, 0));
  const SurfacePoint point(Latitude(30, Angle::Degrees), Longitude(60, Angle::Degrees),
                           Distance(2, Distance::Kilometers));
  const std::vector<double> radial = CameraGroundMap::PointPartial(point, CameraGroundMap::PartialRadius);
  EXPECT_NEAR(1.0, std::sqrt(radial[0] * radial[0] + radial[1] * radial[1] + radial[2] * radial[2]), 1e-15);
  EXPECT_EQ(0.0, CameraGroundMap::PointPartial(point, CameraGroundMap::PartialLongitude)[2]);
  const std::vector<double> latitude = CameraGroundMap::PointPartial(point, CameraGroundMap::PartialLatitude);
  // The z coordinate is r * sin(latitude), so its partial is r * cos(latitude) per radian: 2 *
  // cos(30 degrees), about 1.732 km.
  EXPECT_NEAR(2 * std::cos(M_PI / 6), latitude[2], 1e-15);
}

TEST_F(CameraMapsTest, GroundToFocalPlaneLeavesTheCameraAlone) {
  ASSERT_TRUE(m_camera->SetImage(1.2, 3.7));
  const SurfacePoint point = m_camera->GetSurfacePoint();
  CameraGroundMap &ground = *m_camera->GroundMap();
  double x = 0.0;
  double y = 0.0;
  // The camera is moved away from the point first, so an answer taken from its current position
  // would not match.
  ASSERT_TRUE(m_camera->SetImage(3.0, 2.0));
  ASSERT_TRUE(ground.GetXY(point, &x, &y));
  // The focal-plane position of the first point, with the focal plane facing -z.
  EXPECT_NEAR(0.01 * ((1.2 - 1) * 256 + 128.5 - 512.5), x, 1e-9);
  EXPECT_NEAR(0.01 * ((3.7 - 1) * 256 + 128.5 - 512.5), y, 1e-9);
  EXPECT_EQ(3.0, m_camera->Sample());
  EXPECT_TRUE(m_camera->HasSurfaceIntersection());

  // The same by latitude, longitude and radius in metres.
  double x2 = 0.0;
  double y2 = 0.0;
  ASSERT_TRUE(ground.GetXY(point.GetLatitude().degrees(), point.GetLongitude().degrees(),
                           point.GetLocalRadius().meters(), &x2, &y2));
  EXPECT_NEAR(x, x2, 1e-9);

  // The point opposite it, through the body, lies behind the limb.
  const SurfacePoint opposite(Latitude(-point.GetLatitude().degrees(), Angle::Degrees),
                              Longitude(point.GetLongitude().degrees() + 180, Angle::Degrees),
                              point.GetLocalRadius());
  // One variable serves as both outputs, so a write to either of them on failure would change the
  // 99.
  double unchanged = 99.0;
  EXPECT_FALSE(ground.GetXY(opposite, &unchanged, &unchanged));
  EXPECT_EQ(99.0, unchanged);
}
