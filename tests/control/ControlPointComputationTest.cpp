/*
 * Checks ControlPoint's a priori positions, residuals and refusals against values worked out
 * independently of it. Framer tests share a fixture holding two stored cubes and compare with a
 * closed-form camera model. The radar test builds its own cube and turns slant ranges back into
 * ground ranges numerically. ComputeApriori fills the adjusted surface point that ComputeResiduals
 * then projects back into the cameras, so tests either call them in that order or set the adjusted
 * point by hand. The remaining tests pin down which points keep their position, which are refused,
 * and what ignored points and measures leave untouched.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include <QString>

#include "../camera/CameraPlugins.h"
#include "../camera/FramerGeometry.h"
#include "Camera.h"
#include "ControlMeasure.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "Displacement.h"
#include "Distance.h"
#include "ErrorExpectations.h"
#include "FramerCube.h"
#include "IException.h"
#include "NaifToolkit.h"
#include "NavigationKernels.h"
#include "QtPrinting.h"
#include "RadarCube.h"
#include "RadarTestCamera.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Vector = FramerGeometry::Vector;
  using SPSource = ControlPoint::SurfacePointSource;
  using RSource = ControlPoint::RadiusSource;

  const FramerFrame Frame{64, 64, 16, 1, 1};
  // Semi-axes in kilometres, so the ground points derived from them compare directly with the
  // kilometre values read from a SurfacePoint.
  const Vector MarsRadii = {3396.19, 3396.19, 3376.20};

  /**
   * FRAMER's geometry in closed form, both ways: the ground point of an
   * image position on Mars's ellipsoid, and the undistorted focal-plane
   * position and detector position of a ground point, from the kernels'
   * own motion and pointing.
   */
  class ClosedForm {
    public:
      // Everything is fixed at one ephemeris time, so an instance stands only for cameras exposed
      // at that time. The rotation is recovered by sending the three unit vectors through
      // j2000Look: the image of each axis is one column, hence the store to [row][axis].
      explicit ClosedForm(double et) : m_geometry(Frame, et) {
        NavigationKernels::marsMatrix(et, m_toMars);
        // The columns of the camera-to-J2000 rotation, from the looks along the camera's axes.
        for (int axis = 0; axis < 3; ++axis) {
          Vector unit = {0.0, 0.0, 0.0};
          unit[axis] = 1.0;
          const Vector column = m_geometry.j2000Look(unit);
          for (int row = 0; row < 3; ++row) m_fromCamera[row][axis] = column[row];
        }
      }

      // Uses EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a
      // value. If the look misses the ellipsoid the test is marked failed, but the caller still
      // goes on with the returned point.
      Vector ground(double sample, double line) const {
        Vector point;
        EXPECT_TRUE(m_geometry.groundPoint(sample, line, MarsRadii, point));
        return point;
      }

      double detector(double image) const { return m_geometry.detector(image, 1); }

      //! Millimetres in the focal plane, where the look at the ground point crosses it.
      std::array<double, 2> focalPlane(const Vector &ground) const {
        const Vector lookB = FramerGeometry::minus(ground, m_geometry.spacecraft());
        Vector lookJ, lookC;
        mtxv_c(m_toMars, lookB.data(), lookJ.data());
        mtxv_c(m_fromCamera, lookJ.data(), lookC.data());
        const double scale = FramerGeometry::ZDirection * FramerGeometry::FocalLength / lookC[2];
        return {lookC[0] * scale, lookC[1] * scale};
      }

      // Inverse of Pitch * (detector - Boresight), the form the measured coordinates are checked
      // with below.
      static double detectorOf(double focalPlane) {
        return focalPlane / FramerGeometry::Pitch + FramerGeometry::Boresight;
      }

    private:
      FramerGeometry m_geometry;
      double m_toMars[3][3];
      double m_fromCamera[3][3];
  };

  // Builds a measure on the heap for ControlPoint::Add; the tests never delete it themselves. The
  // camera is borrowed and may be null, which is how the missing-camera cases are set up.
  ControlMeasure *measure(const QString &serial, double sample, double line, Camera *camera,
                          bool ignored = false) {
    ControlMeasure *m = new ControlMeasure;
    m->SetCubeSerialNumber(serial);
    m->SetCoordinate(sample, line);
    m->SetCamera(camera);
    m->SetIgnored(ignored);
    return m;
  }

  SurfacePoint pointAt(const Vector &km) {
    return SurfacePoint(Displacement(km[0], Displacement::Kilometers),
                        Displacement(km[1], Displacement::Kilometers),
                        Displacement(km[2], Displacement::Kilometers));
  }

  Vector kilometres(const SurfacePoint &point) {
    return {point.GetX().kilometers(), point.GetY().kilometers(), point.GetZ().kilometers()};
  }

  // Member order matters. The framer is initialised from the folder's path, so the folder has to
  // come first, and destruction in reverse order lets go of the cubes before the folder they were
  // opened from.
  class ControlPointComputation : public ::testing::Test {
    protected:
      void SetUp() override {
        // Comes before the cameras are asked for, since the tests get them through the cubes.
        installCameraPlugins();
        // Both cubes are stored from the same Frame, which lets one ClosedForm serve the measures
        // of either camera.
        for (const char *name : {"a.cub", "b.cub"}) {
          m_cubes.push_back(std::make_unique<Cube>());
          m_cubes.back()->open(m_framer.storedCube(name, Frame), "r");
        }
      }

      Camera *camera(int i) { return m_cubes[i]->camera(); }

      TemporaryFolder m_folder;
      FramerCube m_framer{m_folder.path()};
      std::vector<std::unique_ptr<Cube>> m_cubes;
  };
}

// The a priori point lies along the mean of the measures' ground points at
// their root-mean-square radius, and the residuals are the detector
// distances between each measure and the point seen back through its camera.
TEST_F(ControlPointComputation, APrioriPointAndResidualsMatchTheClosedForms) {
  const ClosedForm closed(camera(0)->time().Et());
  const double positions[2][2] = {{10.25, 20.5}, {40.5, 30.25}};
  ControlPoint point("P1");
  point.Add(measure("A", positions[0][0], positions[0][1], camera(0)));
  point.Add(measure("B", positions[1][0], positions[1][1], camera(1)));
  // Ignored and without a camera. It must be skipped before cameras are checked, because the same
  // null camera on an active measure raises an error.
  point.Add(measure("C", 5.0, 5.0, nullptr, true));

  EXPECT_EQ(1, point.ComputeApriori());
  Vector sum = {0, 0, 0};
  double squares = 0.0;
  for (const auto &position : positions) {
    const Vector ground = closed.ground(position[0], position[1]);
    for (int i = 0; i < 3; ++i) {
      sum[i] += ground[i];
      squares += ground[i] * ground[i];
    }
  }
  const Vector mean = {sum[0] / 2, sum[1] / 2, sum[2] / 2};
  // Ratio of the root-mean-square radius to the length of the mean vector. The plain mean of two
  // surface points lies below the surface, and this lifts it back. For (3, 0, 0) and (0, 3, 0) the
  // mean is (1.5, 1.5, 0) with squared length 4.5, squares is 18, and sqrt(9 / 4.5) = 1.414
  // stretches the mean to length 3.
  const double scale = std::sqrt(squares / 2 / (mean[0] * mean[0] + mean[1] * mean[1] +
                                                mean[2] * mean[2]));
  const Vector apriori = kilometres(point.GetAprioriSurfacePoint());
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(mean[i] * scale, apriori[i], 1e-7);
  EXPECT_TRUE(point.GetAdjustedSurfacePoint() == point.GetAprioriSurfacePoint());
  EXPECT_EQ(SPSource::AverageOfMeasures, point.GetAprioriSurfacePointSource());
  EXPECT_EQ(RSource::AverageOfMeasures, point.GetAprioriRadiusSource());
  EXPECT_FALSE(point.IsConstrained());

  for (int m = 0; m < 2; ++m) {
    const ControlMeasure *measured = point.GetMeasure(m);
    // Read before ComputeResiduals runs, so this shows that ComputeApriori already fills in the
    // measured focal-plane position.
    EXPECT_NEAR(FramerGeometry::Pitch * (closed.detector(positions[m][0]) - FramerGeometry::Boresight),
                measured->GetFocalPlaneMeasuredX(), 1e-12);
    EXPECT_NEAR(FramerGeometry::Pitch * (closed.detector(positions[m][1]) - FramerGeometry::Boresight),
                measured->GetFocalPlaneMeasuredY(), 1e-12);
  }

  EXPECT_EQ(1, point.ComputeResiduals());
  for (int m = 0; m < 2; ++m) {
    SCOPED_TRACE(m);
    const ControlMeasure *measured = point.GetMeasure(m);
    // The a priori position can be used here because the adjusted point was just shown to equal
    // it. The result is the same for both measures; their residuals differ only through their own
    // image positions.
    const std::array<double, 2> focal = closed.focalPlane(apriori);
    EXPECT_NEAR(focal[0], measured->GetFocalPlaneComputedX(), 1e-9);
    EXPECT_NEAR(focal[1], measured->GetFocalPlaneComputedY(), 1e-9);
    // The sign convention is measured minus computed.
    const double sampleResidual = closed.detector(positions[m][0]) - ClosedForm::detectorOf(focal[0]);
    const double lineResidual = closed.detector(positions[m][1]) - ClosedForm::detectorOf(focal[1]);
    EXPECT_NEAR(sampleResidual, measured->GetSampleResidual(), 1e-6);
    EXPECT_NEAR(lineResidual, measured->GetLineResidual(), 1e-6);
    // The two measures see ground points kilometres apart.
    EXPECT_GT(measured->GetResidualMagnitude(), 10.0);
  }
  EXPECT_EQ(Null, point.GetMeasure("C")->GetSampleResidual());
}

// With a single measure the mean is the ground point itself and the radius scale is 1. Projecting
// it back must land on the starting position, so any residual would mean that the two directions
// of the camera model disagree.
TEST_F(ControlPointComputation, AOneMeasurePointSitsOnItsGroundPointWithoutResidual) {
  const ClosedForm closed(camera(0)->time().Et());
  ControlPoint point("P1");
  point.Add(measure("A", 32.0, 17.5, camera(0)));
  EXPECT_EQ(1, point.ComputeApriori());
  const Vector ground = closed.ground(32.0, 17.5);
  const Vector apriori = kilometres(point.GetAprioriSurfacePoint());
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ground[i], apriori[i], 1e-7);
  EXPECT_EQ(1, point.ComputeResiduals());
  EXPECT_NEAR(0.0, point.GetMeasure(0)->GetSampleResidual(), 1e-6);
  EXPECT_NEAR(0.0, point.GetMeasure(0)->GetLineResidual(), 1e-6);
  EXPECT_EQ(1, point.ComputeResiduals_Millimeters());
}

TEST_F(ControlPointComputation, HeldPointsKeepTheirAprioriPosition) {
  // About 3202 km from the centre, well inside the ellipsoid, so a position averaged from measures
  // could not be mistaken for it.
  const SurfacePoint held = pointAt({3000.0, 1000.0, 500.0});

  ControlPoint fixedWithout("F0");
  fixedWithout.SetType(ControlPoint::Fixed);
  // The measure has no camera, yet the expected error is about the missing position: a fixed point
  // is checked for that first.
  fixedWithout.Add(measure("A", 10.0, 10.0, nullptr));
  expectError([&] { fixedWithout.ComputeApriori(); }, IException::UserError,
              "ControlPoint [F0] is a fixed point and requires an apriori x/y/z");

  ControlPoint fixed("F1");
  fixed.SetType(ControlPoint::Fixed);
  fixed.SetAprioriSurfacePoint(held);
  // Succeeds with no measures at all, because a fixed point takes nothing from them.
  EXPECT_EQ(1, fixed.ComputeApriori());
  EXPECT_TRUE(fixed.GetAdjustedSurfacePoint() == held);
  EXPECT_EQ(SPSource::None, fixed.GetAprioriSurfacePointSource());

  // Only the radius constrained: held like a fixed point.
  ControlPointFileEntryV0002 entry;
  entry.set_id("C1");
  entry.set_type(ControlPointFileEntryV0002::Constrained);
  // The file entry holds metres, while the check below reads the same x back as 3000 kilometres.
  entry.set_apriorix(3.0e6);
  entry.set_aprioriy(1.0e6);
  entry.set_aprioriz(5.0e5);
  for (double value : {100.0, 0.0, 0.0, 100.0, 0.0, 100.0}) entry.add_aprioricovar(value);
  entry.set_radiusconstrained(true);
  const Distance none;
  ControlPoint radiusOnly(entry, none, none, none);
  ASSERT_TRUE(radiusOnly.IsRadiusConstrained());
  // The covariance alone constrains nothing; only the radius flag counts.
  ASSERT_EQ(1, radiusOnly.NumberOfConstrainedCoordinates());
  radiusOnly.Add(measure("A", 10.0, 10.0, camera(0)));
  EXPECT_EQ(1, radiusOnly.ComputeApriori());
  EXPECT_TRUE(radiusOnly.GetAdjustedSurfacePoint() == radiusOnly.GetAprioriSurfacePoint());
  EXPECT_NEAR(3000.0, radiusOnly.GetAdjustedSurfacePoint().GetX().kilometers(), 1e-12);
  // Holding the position does not skip the measures: their measured focal-plane coordinates are
  // still computed.
  EXPECT_NE(Null, radiusOnly.GetMeasure(0)->GetFocalPlaneMeasuredX());

  // Constrained without a constrained coordinate: averaged like a free point.
  ControlPoint unconstrained("C2");
  unconstrained.SetType(ControlPoint::Constrained);
  unconstrained.SetAprioriSurfacePoint(held);
  unconstrained.Add(measure("A", 32.0, 17.5, camera(0)));
  EXPECT_EQ(1, unconstrained.ComputeApriori());
  EXPECT_EQ(SPSource::AverageOfMeasures, unconstrained.GetAprioriSurfacePointSource());
  EXPECT_GT(std::fabs(unconstrained.GetAprioriSurfacePoint().GetX().kilometers() - 3000.0), 1.0);

  // A locked point gets its position but keeps its sources.
  ControlPoint locked("L1");
  locked.Add(measure("A", 32.0, 17.5, camera(0)));
  locked.SetEditLock(true);
  EXPECT_EQ(1, locked.ComputeApriori());
  EXPECT_TRUE(locked.GetAprioriSurfacePoint().Valid());
  EXPECT_EQ(SPSource::None, locked.GetAprioriSurfacePointSource());
}

TEST_F(ControlPointComputation, PointsWithoutUsableMeasuresAreRefused) {
  ControlPoint onlyIgnored("P1");
  onlyIgnored.Add(measure("A", 10.0, 10.0, camera(0), true));
  expectError([&] { onlyIgnored.ComputeApriori(); }, IException::UserError,
              "ControlPoint [P1] has no measures which project to lat/lon/radius (x/y/z)");

  ControlPoint offPlanet("P2");
  // Far outside the 64 by 64 image, so no ground point is found although the camera is present.
  offPlanet.Add(measure("A", 1.0e6, 1.0e6, camera(0)));
  expectError([&] { offPlanet.ComputeApriori(); }, IException::UserError,
              "ControlPoint [P2] has no measures which project to lat/lon/radius (x/y/z)");

  ControlPoint noCamera("P3");
  noCamera.Add(measure("A", 10.0, 10.0, nullptr));
  expectError([&] { noCamera.ComputeApriori(); }, IException::ProgrammerError,
              "The Camera must be set prior to calculating apriori");

  // Residuals need cameras as well, and nothing changes when one is missing.
  noCamera.SetAdjustedSurfacePoint(pointAt({3000.0, 1000.0, 500.0}));
  // A marker date. Finding it unchanged afterwards shows that the calls threw before modifying the
  // point.
  noCamera.SetDateTime("2020-01-02T03:04:05");
  for (auto compute : {&ControlPoint::ComputeResiduals, &ControlPoint::ComputeResiduals_Millimeters}) {
    expectError([&] { (noCamera.*compute)(); }, IException::ProgrammerError,
                "The Camera must be set prior to calculating residuals");
  }
  EXPECT_EQ("2020-01-02T03:04:05", noCamera.GetDateTime());
  EXPECT_EQ(Null, noCamera.GetMeasure(0)->GetFocalPlaneComputedX());
}

TEST_F(ControlPointComputation, IgnoredPointsAndMeasuresAreLeftAlone) {
  ControlPoint point("P1");
  point.Add(measure("A", 10.0, 10.0, camera(0)));
  ASSERT_EQ(1, point.ComputeApriori());
  point.SetIgnored(true);
  point.SetDateTime("2020-01-02T03:04:05");
  // An ignored point returns 0 and keeps its date, whereas below an active point with only an
  // ignored measure returns 1 and gets a new date.
  EXPECT_EQ(0, point.ComputeResiduals());
  EXPECT_EQ(0, point.ComputeResiduals_Millimeters());
  EXPECT_EQ(Null, point.GetMeasure(0)->GetSampleResidual());
  EXPECT_EQ("2020-01-02T03:04:05", point.GetDateTime());

  point.SetIgnored(false);
  point.GetMeasure(0)->SetIgnored(true);
  // Set again after the ignore flags change, so that a different date afterwards can only come
  // from ComputeResiduals.
  point.SetDateTime("2020-01-02T03:04:05");
  EXPECT_EQ(1, point.ComputeResiduals());
  EXPECT_NE("2020-01-02T03:04:05", point.GetDateTime());
  EXPECT_EQ(Null, point.GetMeasure(0)->GetSampleResidual());
}

namespace {
  //! Metres of ground range whose slant range at that time is the given one.
  double groundRangeOf(double et, double slant) {
    double ground = (slant - RadarCube::slantRange(et, 0.0)) / 20.0;
    for (int i = 0; i < 50; ++i) {
      const double derivative =
          (RadarCube::slantRange(et, ground + 1.0) - RadarCube::slantRange(et, ground - 1.0)) / 2.0;
      ground -= (RadarCube::slantRange(et, ground) - slant) / derivative;
    }
    return ground;
  }

  //! The ground range of a ground point (km) seen at a time, from the craft's closed-form position.
  double groundRangeAt(double et, const SurfacePoint &point) {
    const std::vector<double> craft = RadarCube::spacecraft(et);
    const double d[3] = {point.GetX().kilometers() - craft[0], point.GetY().kilometers() - craft[1],
                         point.GetZ().kilometers() - craft[2]};
    // Positions are in kilometres but groundRangeOf works in metres, hence the factor of 1000.
    return groundRangeOf(et, 1000.0 * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
  }
}

// A radar measure's sample comes from the range of the computed point at
// the measure's time, its line from the point's Doppler scaled by the
// Doppler's change over one line.
TEST(ControlPointRadarResiduals, RadarResidualsFollowTheGroundPointsRangeAndDoppler) {
  installCameraPlugins();
  TemporaryFolder folder;
  RadarCube radar(folder.path());
  Cube cube;
  cube.open(radar.storedCube<TestRadarCamera>("radar.cub", "Left"), "r");
  TestRadarCamera camera(cube);
  ASSERT_EQ(Camera::Radar, camera.GetCameraType());

  // The measured position, then the image position whose ground point serves as the adjusted
  // point. The cases cover no offset, two samples, two and a half lines, and both together.
  const struct {
    double sample, line, groundSample, groundLine;
  } cases[] = {{20.0, 25.0, 20.0, 25.0}, {20.0, 25.0, 22.0, 25.0}, {20.0, 25.0, 20.0, 27.5},
               {12.5, 30.0, 11.5, 29.0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.groundSample << ", " << c.groundLine);
    const double et = RadarCube::pulseTime(c.line);
    // Each SetImage moves the same camera, so the surface point is read before the next call. The
    // neighbouring sample gives the ground range covered by one pixel.
    ASSERT_TRUE(camera.SetImage(c.sample + 1.0, c.line));
    const double nextRange = groundRangeAt(et, camera.GetSurfacePoint());
    ASSERT_TRUE(camera.SetImage(c.sample, c.line));
    const double measuredRange = groundRangeAt(et, camera.GetSurfacePoint());
    ASSERT_TRUE(camera.SetImage(c.groundSample, c.groundLine));
    const SurfacePoint ground = camera.GetSurfacePoint();
    // All ranges are taken at the measure's own time, even when the ground point came from another
    // line. In the second case the point lies two samples farther on, giving about -2. A line
    // offset can also shift the range slightly, so the plain difference of samples would not be
    // exact.
    const double expectedSample =
        (measuredRange - groundRangeAt(et, ground)) / (nextRange - measuredRange);

    ControlPoint point("R1");
    point.Add(measure("R", c.sample, c.line, &camera));
    // Takes the place of ComputeApriori, which would put the point on the measure's own ground
    // position and leave no offset to test.
    point.SetAdjustedSurfacePoint(ground);
    EXPECT_EQ(1, point.ComputeResiduals());
    const ControlMeasure *m = point.GetMeasure(0);
    EXPECT_NEAR(expectedSample, m->GetSampleResidual(), 1e-3);
    // One Doppler step stands in for the change of time, which is good to a few hundredths here.
    EXPECT_NEAR(c.line - c.groundLine, m->GetLineResidual(), 2e-2);
  }
}
