/*
 * Checks how two viewing rays are combined into a surface point, and how a quadratic surface is
 * fitted and its stationary point found. The ray tests build rays from a point and a direction,
 * pass them through the elevation helper to Stereo::elevation and compare the outcome with
 * geometry worked out by hand; one test takes its positions from a camera instead. Positions go in
 * as kilometres, while the radius and miss distance come out in metres, hence the factors of 1000.
 * The surface tests add samples, solve, then query, and the last one shows that this order is
 * enforced.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Camera.h"
#include "CameraPlugins.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "FramerCube.h"
#include "IException.h"
#include "SpecialPixel.h"
#include "Stereo.h"
#include "SurfaceModel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const double R = 3390.0;

  // The outputs of one elevation call: radius and error in metres, the angles in degrees.
  struct Result {
    bool found;
    double radius, latitude, longitude, sepang, error;
  };

  //! The elevation of two rays given as instrument position and surface point.
  Result elevation(const double p1[3], const double t1[3], const double p2[3],
                   const double t2[3]) {
    // The separation angle and error start at -1, which neither can be when computed, so a test
    // can tell an output that was written from one left alone.
    Result r{false, 0, 0, 0, -1.0, -1.0};
    r.found = Stereo::elevation(p1, t1, p2, t2, r.radius, r.latitude, r.longitude, r.sepang,
                                r.error);
    return r;
  }

  //! A point and the instrument 500 km from it along a direction.
  struct Ray {
    double surface[3];
    double spacecraft[3];
    // The direction points from the surface to the instrument and may have any length but zero,
    // because it is normalised before the 500 km are applied.
    Ray(double x, double y, double z, double dx, double dy, double dz) {
      const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
      surface[0] = x;
      surface[1] = y;
      surface[2] = z;
      spacecraft[0] = x + 500.0 * dx / length;
      spacecraft[1] = y + 500.0 * dy / length;
      spacecraft[2] = z + 500.0 * dz / length;
    }
  };
}

TEST(StereoTest, IntersectingRaysMeetAtTheFeature) {
  // Both rays pass through (R, 0, 0); seen from different sides.
  const Ray first(R, 0, 0, 1, 0.3, 0.1);
  // This surface point lies 100 times the direction vector, about 110 km, up the second ray from
  // (R, 0, 0). The meeting point is therefore beyond the given surface point as the instrument
  // sees it, so the rays have to be treated as lines that go on past their end points.
  const Ray second(R + 100 * 1, 100 * -0.4, 100 * 0.2, 1, -0.4, 0.2);
  for (bool swapped : {false, true}) {
    const Ray &a = swapped ? second : first;
    const Ray &b = swapped ? first : second;
    const Result r = elevation(a.spacecraft, a.surface, b.spacecraft, b.surface);
    ASSERT_TRUE(r.found);
    EXPECT_NEAR(r.radius, R * 1000.0, 1e-6);
    EXPECT_NEAR(r.latitude, 0.0, 1e-9);
    // A longitude a rounding error below zero comes back just under 360. The shift folds it:
    // 359.9999999999 becomes -0.0000000001 and passes, where a plain comparison with 0 would fail.
    EXPECT_NEAR(std::fmod(r.longitude + 180.0, 360.0) - 180.0, 0.0, 1e-9);
    EXPECT_NEAR(r.error, 0.0, 1e-6);
    // The angle follows from the dot product of the two directions: 0.9 / (sqrt(1.1) * sqrt(1.2))
    // is about 0.783, or some 38.4 degrees.
    const double cosine = (1 * 1 + 0.3 * -0.4 + 0.1 * 0.2) /
                          (std::sqrt(1 + 0.09 + 0.01) * std::sqrt(1 + 0.16 + 0.04));
    EXPECT_NEAR(r.sepang, std::acos(cosine) * 180.0 / M_PI, 1e-9);
  }
}

TEST(StereoTest, SkewRaysGiveTheMidpointAndTheirMissDistanceInEitherOrder) {
  // Rays 2h apart along z, crossing at 45 degrees over (R, 0, 0); the
  // mirrored pair puts the first ray below the second.
  const double h = 0.004;
  for (double side : {1.0, -1.0}) {
    const Ray first(R, 0, side * h, 1, 0, 0);
    const Ray second(R, 0, -side * h, 1, 1, 0);
    for (bool swapped : {false, true}) {
      const Ray &a = swapped ? second : first;
      const Ray &b = swapped ? first : second;
      const Result r = elevation(a.spacecraft, a.surface, b.spacecraft, b.surface);
      ASSERT_TRUE(r.found);
      // The rays pass 2 * 0.004 km apart, which is 8 m, and the distance stays positive whichever
      // ray is on top or comes first.
      EXPECT_NEAR(r.error, 2 * h * 1000.0, 1e-6) << side << swapped;
      EXPECT_NEAR(r.sepang, 45.0, 1e-9);
      EXPECT_NEAR(r.radius, R * 1000.0, 1e-6) << side << swapped;
      // This is what pins the result to the midpoint: a point on either ray, 4 m off the equator,
      // would have a latitude of about 7e-5 degrees, far outside the tolerance.
      EXPECT_NEAR(r.latitude, 0.0, 1e-9) << side << swapped;
    }
  }
}

TEST(StereoTest, ParallelRaysHaveNoElevation) {
  const Ray first(R, 0, 0, 1, 0.2, 0.0);
  const double near = 1e-12;
  // The second ray runs the same way, the opposite way, and tilted by about 1e-12 radians, which
  // has to count as parallel too. The 5 km offset keeps the lines apart.
  const Ray cases[] = {Ray(R, 5, 0, 1, 0.2, 0.0), Ray(R, 5, 0, -1, -0.2, 0.0),
                       Ray(R, 5, 0, 1, 0.2, near)};
  for (const Ray &second : cases) {
    const Result r = elevation(first.spacecraft, first.surface, second.spacecraft,
                               second.surface);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.radius, Null);
    EXPECT_EQ(r.latitude, Null);
    EXPECT_EQ(r.longitude, Null);
    EXPECT_EQ(r.error, -1.0);  // left as it was
    // For parallel or opposite rays rounding can push the cosine just past 1 or -1, where acos
    // returns NaN; the angle must still be a number.
    EXPECT_FALSE(std::isnan(r.sepang));
  }
}

TEST(StereoTest, CoordinatesConvertBothWays) {
  double latitude, longitude, radius;
  Stereo::rectangular(0, -1, 0, latitude, longitude, radius);
  EXPECT_NEAR(latitude, 0.0, 1e-12);
  // Longitudes run from 0 to 360, so the negative y axis is at 270 and not at -90.
  EXPECT_NEAR(longitude, 270.0, 1e-12);
  EXPECT_NEAR(radius, 1.0, 1e-15);

  double x, y, z;
  // The units differ by direction: spherical takes the radius in metres and gives kilometres,
  // while rectangular gives its radius in kilometres. A round trip thus turns 3396190.0 into
  // 3396.19.
  Stereo::spherical(0, 90, 1000, x, y, z);
  EXPECT_NEAR(x, 0.0, 1e-15);
  EXPECT_NEAR(y, 1.0, 1e-15);
  EXPECT_NEAR(z, 0.0, 1e-15);

  Stereo::spherical(-33.5, 301.25, 3396190.0, x, y, z);
  Stereo::rectangular(x, y, z, latitude, longitude, radius);
  EXPECT_NEAR(latitude, -33.5, 1e-10);
  EXPECT_NEAR(longitude, 301.25, 1e-10);
  EXPECT_NEAR(radius, 3396.19, 1e-9);

  // Without a destination the array is newly allocated and the caller must free it with delete[],
  // even for an empty vector. With a destination, as below, that same pointer is returned and
  // there is nothing to free.
  std::unique_ptr<double[]> empty(Stereo::stdVec2Array(std::vector<double>()));
  EXPECT_NE(empty.get(), nullptr);
  double into[3] = {0, 0, 0};
  EXPECT_EQ(Stereo::stdVec2Array({1.5, 2.5, 3.5}, into), into);
  EXPECT_EQ(into[2], 3.5);
  EXPECT_EQ(Stereo::array2StdVec(into), (std::vector<double>{1.5, 2.5, 3.5}));
}

TEST(StereoTest, TwoViewsOfOneCameraAreParallel) {
  installCameraPlugins();
  TemporaryFolder folder;
  FramerCube framer(folder.path());
  Cube cube;
  cube.open(framer.storedCube("framer.cub", FramerFrame{32, 32, 32, 1, 1}), "r");
  Camera &camera = *cube.camera();
  // The positions read below belong to the point set here, so this has to succeed first.
  ASSERT_TRUE(camera.SetImage(16, 16));

  double spacecraft[3], surface[3];
  Stereo::targetToSpacecraft(camera, spacecraft);
  Stereo::targetToSurface(camera, surface);
  double expected[3];
  camera.instrumentPosition(expected);
  EXPECT_EQ(Stereo::array2StdVec(spacecraft), Stereo::array2StdVec(expected));
  camera.Coordinate(expected);
  EXPECT_EQ(Stereo::array2StdVec(surface), Stereo::array2StdVec(expected));

  double radius = 0, latitude = 0, longitude = 0, sepang = -1, error = -1;
  EXPECT_FALSE(Stereo::elevation(camera, camera, radius, latitude, longitude, sepang, error));
  EXPECT_EQ(radius, Null);
  EXPECT_EQ(latitude, Null);
  // The angle started at -1, so 0 shows that it is written even when no point is found.
  EXPECT_EQ(sepang, 0.0);
}

TEST(SurfaceModelTest, AParaboloidHasItsStationaryPointAtItsCentre) {
  SurfaceModel model;
  std::vector<double> x, y, z;
  for (int i = -1; i <= 1; i++) {
    for (int j = -1; j <= 1; j++) {
      x.push_back(i);
      y.push_back(j);
      // The centre (1, -2) lies outside the sampled square in y, so the fit has to carry the exact
      // quadratic beyond its samples.
      z.push_back((i - 1.0) * (i - 1.0) + (j + 2.0) * (j + 2.0) + 3.0);
    }
  }
  model.AddTriplets(x, y, z);
  model.Solve();
  double px = 0, py = 0;
  EXPECT_EQ(model.MinMax(px, py), 0);
  EXPECT_NEAR(px, 1.0, 1e-10);
  EXPECT_NEAR(py, -2.0, 1e-10);
  EXPECT_NEAR(model.Evaluate(px, py), 3.0, 1e-10);
  EXPECT_NEAR(model.Evaluate(2.0, 0.5), 1.0 + 6.25 + 3.0, 1e-10);

  // A saddle is found as well.
  SurfaceModel saddle;
  // Seven samples for the six coefficients of a quadratic in x and y, one more than needed.
  const double xs[] = {0, 1, -1, 0, 0, 1, -1};
  const double ys[] = {0, 0, 0, 1, -1, 1, -1};
  double zs[7];
  for (int i = 0; i < 7; i++) zs[i] = (xs[i] - 0.5) * (xs[i] - 0.5) - ys[i] * ys[i];
  saddle.AddTriplets(xs, ys, zs, 7);
  saddle.Solve();
  EXPECT_EQ(saddle.MinMax(px, py), 0);
  EXPECT_NEAR(px, 0.5, 1e-10);
  EXPECT_NEAR(py, 0.0, 1e-10);
}

TEST(SurfaceModelTest, APlaneHasNoStationaryPointAndMisuseIsRefused) {
  SurfaceModel plane;
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) plane.AddTriplet(i, j, 2.0 + 0.5 * i - 0.25 * j);
  }
  plane.Solve();
  double px = 7.0, py = 8.0;
  // Coefficients that are zero up to rounding would make a tiny determinant.
  const int found = plane.MinMax(px, py);
  // Either return value is accepted for these samples, but when no point is reported px and py
  // must keep their values. The all-zero samples below make that outcome certain.
  if (found == 1) {
    EXPECT_EQ(px, 7.0);
    EXPECT_EQ(py, 8.0);
  }
  EXPECT_NEAR(plane.Evaluate(1.0, 1.0), 2.25, 1e-12);

  // No conic passes through all six of these points, so they determine the six coefficients
  // uniquely, here all zero, and the determinant vanishes.
  SurfaceModel exact;
  exact.AddTriplet(0, 0, 0);
  exact.AddTriplet(1, 0, 0);
  exact.AddTriplet(0, 1, 0);
  exact.AddTriplet(1, 1, 0);
  exact.AddTriplet(2, 1, 0);
  exact.AddTriplet(1, 2, 0);
  exact.Solve();
  px = 7.0;
  py = 8.0;
  EXPECT_EQ(exact.MinMax(px, py), 1);
  EXPECT_EQ(px, 7.0);
  EXPECT_EQ(py, 8.0);

  SurfaceModel empty;
  expectError([&] { empty.Solve(); }, IException::UnclassifiedError,
              "No solution available because no input data was provided");
  SurfaceModel unsolved;
  unsolved.AddTriplet(0, 0, 1);
  expectError([&] { unsolved.Evaluate(0, 0); }, IException::ProgrammerError,
              "Unable to evaluate until a solution has been computed");
  expectError([&] { unsolved.MinMax(px, py); }, IException::ProgrammerError,
              "Unable to find the stationary point until a solution has been computed");
}
