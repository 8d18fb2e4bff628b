/*
 * Compares the framing camera with a closed-form model of the same instrument. The camera goes
 * through cubes, labels and kernels, while FramerGeometry computes looks and ground points
 * directly for the same frame and time, so agreement ties the whole chain together. Tests run on
 * the Mars ellipsoid, on a sphere where normals and angles have simple formulas, and with radial
 * distortion added by a kernel. Positions are taken both ways, from image to ground and back.
 */
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <vector>

#include "Angle.h"
#include "Camera.h"
#include "CameraPlugins.h"
#include "Cube.h"
#include "Distance.h"
#include "FramerCube.h"
#include "FramerGeometry.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NavigationKernels.h"
#include "SurfacePoint.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Vector = FramerGeometry::Vector;

  // Radii in kilometres, as are the body-fixed points compared below, so a tolerance of 1e-6 is a
  // millimetre.
  const Vector MarsRadii = {3396.19, 3396.19, 3376.20};
  constexpr double SphereRadius = 3390.0;

  //! Mars's orientation with a spherical shape.
  const char *SphereConstants = "\\begindata\n"
                                "BODY499_POLE_RA = ( 317.68 0 0 )\n"
                                "BODY499_POLE_DEC = ( 52.88 0 0 )\n"
                                "BODY499_PM = ( 176.63 350.89198226 0 )\n"
                                "BODY499_RADII = ( 3390.0 3390.0 3390.0 )\n";

  struct Position {
    double sample;
    double line;
  };

  //! Images of the whole detector and of a part of it.
  struct FrameCase {
    // Printed with a failure, to tell which frame it came from.
    const char *name;
    FramerFrame frame;
  };
  const FrameCase Frames[] = {
      {"whole detector, 4 x 4", {4, 4, 256, 1, 1}},
      {"whole detector, 64 x 64", {64, 64, 16, 1, 1}},
      {"sub-frame, summed by 2", {40, 30, 2, 301, 201}},
  };

  //! Corners, edges, centre and a point off every axis, of a frame.
  std::vector<Position> positionsOf(const FramerFrame &frame) {
    // Taken as floating point so that the divisions keep their fractions: 40 / 3 would otherwise
    // be cut to 13.
    const double s = frame.samples;
    const double l = frame.lines;
    return {{0.5, 0.5},         {s + 0.5, 0.5},      {0.5, l + 0.5},   {s + 0.5, l + 0.5},
            {1.0, 1.0},         {s / 2 + 0.5, 1.0},  {s / 2, l / 2},   {s / 3 + 0.25, 2 * l / 3},
            {s, l / 2 + 0.75}};
  }

  Vector coordinateOf(Camera &camera) {
    // The camera must already have a ground point, so callers set an image position first.
    Vector point;
    camera.Coordinate(point.data());
    return point;
  }

  class FramerCameraTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
      }

      //! The camera of a new stored-mode cube of the frame.
      Camera &storedCamera(const FramerFrame &frame, const PvlGroup *kernels = nullptr) {
        // Numbered by the cubes already open, so that several cameras in one test have files of
        // their own.
        const QString name = QString("image%1.cub").arg(m_cubes.size());
        // Without kernels the framer's usual set is used.
        const QString path = kernels ? m_framer.storedCube(name, frame, *kernels)
                                     : m_framer.storedCube(name, frame);
        m_cubes.push_back(std::make_unique<Cube>());
        m_cubes.back()->open(path, "r");
        return *m_cubes.back()->camera();
      }

      Camera &sphereCamera(const FramerFrame &frame) {
        // The replacement constants keep an orientation and change the shape, because the closed
        // form uses the same rotation for sphere and ellipsoid and is told the radii separately.
        const std::string constants = NavigationKernels::writeText(
            m_folder.filePath("sphere.tpc").toStdString(), SphereConstants);
        const PvlGroup kernels = m_framer.navigation().kernelsGroup(
            {{"TargetAttitudeShape", QString::fromStdString(constants)}});
        // The address of the local group is good for this call, and storedCamera does not keep it.
        return storedCamera(frame, &kernels);
      }

      TemporaryFolder m_folder;
      FramerCube m_framer{m_folder.path()};
      // Held by pointer so that camera references stay good as the vector grows, and declared last
      // so that the cubes go before the folder.
      std::vector<std::unique_ptr<Cube>> m_cubes;
  };
}

TEST_F(FramerCameraTest, ImageToGroundToImageReturnsEverywhere) {
  const FramerFrame frame{64, 64, 16, 1, 1};
  Camera &camera = storedCamera(frame);
  EXPECT_FALSE(camera.HasProjection());
  // Keeping the largest error over 129 by 129 positions gives one figure to judge at the end.
  double worstUniversal = 0.0;
  double worstPoint = 0.0;
  // Half-pixel steps from 0 to 128 run from 0.5 to 64.5, which includes both outer edges.
  for (int line = 0; line <= 2 * frame.lines; line++) {
    for (int sample = 0; sample <= 2 * frame.samples; sample++) {
      // Every pixel centre and every pixel edge, the image's outer edges included.
      const double s = 0.5 + sample / 2.0;
      const double l = 0.5 + line / 2.0;
      ASSERT_TRUE(camera.SetImage(s, l)) << s << ", " << l;
      // All ground values are read before the first way back, since setting a ground point moves
      // the camera.
      const double lat = camera.UniversalLatitude();
      const double lon = camera.UniversalLongitude();
      const double radius = camera.LocalRadius().meters();
      const SurfacePoint point = camera.GetSurfacePoint();

      ASSERT_TRUE(camera.SetUniversalGround(lat, lon, radius));
      worstUniversal = std::max({worstUniversal, std::fabs(camera.Sample() - s),
                                 std::fabs(camera.Line() - l)});
      // The second way back uses the saved point, so it does not inherit rounding from the first.
      ASSERT_TRUE(camera.SetGround(point));
      worstPoint = std::max({worstPoint, std::fabs(camera.Sample() - s),
                             std::fabs(camera.Line() - l)});
    }
  }
  EXPECT_LT(worstUniversal, 1e-6);
  EXPECT_LT(worstPoint, 1e-6);
}

TEST_F(FramerCameraTest, GroundPointsMatchTheClosedForm) {
  for (const FrameCase &c : Frames) {
    Camera &camera = storedCamera(c.frame);
    // The closed form takes the camera's own time, so that both turn Mars by the same angle.
    const FramerGeometry geometry(c.frame, camera.time().Et());
    for (const Position &p : positionsOf(c.frame)) {
      Vector expected;
      ASSERT_TRUE(geometry.groundPoint(p.sample, p.line, MarsRadii, expected));
      ASSERT_TRUE(camera.SetImage(p.sample, p.line)) << c.name;
      const Vector found = coordinateOf(camera);
      for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(expected[i], found[i], 1e-6) << c.name << " at " << p.sample << ", " << p.line;
      }
      EXPECT_TRUE(camera.InCube());

      // The analytic point, given as latitude and longitude, finds its pixel.
      double radius = 0.0;
      double lon = 0.0;
      double lat = 0.0;
      reclat_c(expected.data(), &radius, &lon, &lat);
      // reclat_c gives longitudes from -180 to 180 degrees once converted; -90 becomes 270 here.
      const double lonDegrees = std::fmod(lon * 180.0 / M_PI + 360.0, 360.0);
      // No radius is given, so the camera has to find it from its own shape before it can reach
      // the pixel.
      ASSERT_TRUE(camera.SetUniversalGround(lat * 180.0 / M_PI, lonDegrees));
      EXPECT_NEAR(p.sample, camera.Sample(), 1e-6) << c.name;
      EXPECT_NEAR(p.line, camera.Line(), 1e-6) << c.name;
    }
  }
}

TEST_F(FramerCameraTest, AnglesAndResolutionsMatchTheSphere) {
  const FramerFrame frame{64, 64, 16, 1, 1};
  Camera &camera = sphereCamera(frame);
  const FramerGeometry geometry(frame, camera.time().Et());
  const Vector spacecraft = geometry.spacecraft();
  Vector sun;
  // The sun comes from the camera itself, so the checks below test the angles and distances built
  // on it, not the sun's place.
  camera.sunPosition(sun.data());

  for (const Position &p : positionsOf(frame)) {
    Vector point;
    ASSERT_TRUE(geometry.groundPoint(p.sample, p.line, {SphereRadius, SphereRadius, SphereRadius},
                                     point));
    ASSERT_TRUE(camera.SetImage(p.sample, p.line));
    const Vector normal = FramerGeometry::unit(point);
    const Vector toSpacecraft = FramerGeometry::minus(spacecraft, point);
    const Vector toSun = FramerGeometry::minus(sun, point);
    const double emission = FramerGeometry::degreesBetween(normal, toSpacecraft);
    const double incidence = FramerGeometry::degreesBetween(normal, toSun);
    const double phase = FramerGeometry::degreesBetween(toSpacecraft, toSun);
    const double slant = vnorm_c(toSpacecraft.data());

    EXPECT_NEAR(emission, camera.EmissionAngle(), 1e-9);
    EXPECT_NEAR(incidence, camera.IncidenceAngle(), 1e-9);
    EXPECT_NEAR(phase, camera.PhaseAngle(), 1e-9);
    EXPECT_NEAR(slant, camera.SlantDistance(), 1e-7);
    // The divisor is the number of kilometres in an astronomical unit.
    EXPECT_NEAR(vnorm_c(toSun.data()) / 149597870.691, camera.SolarDistance(), 1e-12);

    // A detector pixel at the slant distance; the image pixel sums 16 of them.
    const double detectorResolution = slant * 1000.0 * FramerGeometry::Pitch / FramerGeometry::FocalLength;
    EXPECT_NEAR(detectorResolution, camera.DetectorResolution(), 1e-6);
    // At a slant of 300 km, for example, 0.01 mm behind 50 mm sees 60 m, and an image pixel 960 m.
    EXPECT_NEAR(16 * detectorResolution, camera.SampleResolution(), 1e-5);
    EXPECT_NEAR(16 * detectorResolution, camera.LineResolution(), 1e-5);
    EXPECT_NEAR(16 * detectorResolution, camera.PixelResolution(), 1e-5);
    EXPECT_NEAR(16 * detectorResolution, camera.resolution(), 1e-5);

    // The off-nadir angle is the emission angle less the angle at the body's centre.
    const double atCentre = FramerGeometry::degreesBetween(point, spacecraft);
    // In the triangle of body centre, point and spacecraft, the angle at the point is 180 less the
    // emission. With 30 degrees of emission and 3 at the centre, 27 remain at the spacecraft.
    EXPECT_NEAR(emission - atCentre, camera.OffNadirAngle(), 1e-9);

    // On a sphere the local normal is the radial one.
    double local[3];
    camera.GetLocalNormal(local);
    for (int i = 0; i < 3; i++) {
      EXPECT_NEAR(normal[i], local[i], 1e-12);
    }
    Angle localPhase;
    Angle localIncidence;
    Angle localEmission;
    // Starts as false, so the call itself has to report success.
    bool success = false;
    camera.LocalPhotometricAngles(localPhase, localIncidence, localEmission, success);
    EXPECT_TRUE(success);
    EXPECT_NEAR(phase, localPhase.degrees(), 1e-9);
    EXPECT_NEAR(incidence, localIncidence.degrees(), 1e-9);
    EXPECT_NEAR(emission, localEmission.degrees(), 1e-9);
  }
  // The altitude is measured straight below the spacecraft, so it does not depend on the pixel the
  // loop ended at. On a sphere it is the distance from the centre less the radius.
  EXPECT_NEAR(vnorm_c(spacecraft.data()) - SphereRadius, camera.SpacecraftAltitude(), 1e-7);
}

TEST_F(FramerCameraTest, RadialDistortionOfAnAddendumBendsTheLook) {
  const std::string addendum = NavigationKernels::writeText(
      m_folder.filePath("distortion.ti").toStdString(),
      "\\begindata\nINS-90001_RADIAL_K1 = 1.0E-4\n");
  const PvlGroup kernels = m_framer.navigation().kernelsGroup(
      {{"InstrumentAddendum", QString::fromStdString(addendum)}});
  const FramerFrame frame{64, 64, 16, 1, 1};
  Camera &camera = storedCamera(frame, &kernels);
  // The same coefficient goes to the closed form as to the kernel; the second geometry leaves it
  // out.
  const FramerGeometry distorted(frame, camera.time().Et(), 1.0e-4);
  const FramerGeometry straight(frame, camera.time().Et());

  for (const Position &p : positionsOf(frame)) {
    Vector expected;
    Vector undistorted;
    ASSERT_TRUE(distorted.groundPoint(p.sample, p.line, MarsRadii, expected));
    ASSERT_TRUE(straight.groundPoint(p.sample, p.line, MarsRadii, undistorted));
    ASSERT_TRUE(camera.SetImage(p.sample, p.line));
    const Vector found = coordinateOf(camera);
    for (int i = 0; i < 3; i++) {
      EXPECT_NEAR(expected[i], found[i], 1e-6) << p.sample << ", " << p.line;
    }
    // The way back settles within 1e-5 mm of the focal plane, 1e-3 detector pixels.
    ASSERT_TRUE(camera.SetGround(camera.GetSurfacePoint()));
    // In image pixels the tolerance shrinks by the summing: 1e-3 / 16 is about 6e-5.
    EXPECT_NEAR(p.sample, camera.Sample(), 1e-3 / frame.summing);
    EXPECT_NEAR(p.line, camera.Line(), 1e-3 / frame.summing);
  }
  // Off the axis the distortion moves the ground point (the corner by about a pixel).
  Vector corner;
  Vector straightCorner;
  distorted.groundPoint(0.5, 0.5, MarsRadii, corner);
  straight.groundPoint(0.5, 0.5, MarsRadii, straightCorner);
  // More than 10 metres of movement, far above the tolerance of the comparisons above, shows that
  // the agreement there could not have come from a coefficient without effect.
  EXPECT_GT(vnorm_c(FramerGeometry::minus(corner, straightCorner).data()), 0.01);
}
