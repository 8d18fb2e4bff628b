/*
 * A surface point is checked as a value that holds coordinates, optional body radii and a
 * covariance matrix in two forms, rectangular and spherical. The small functions at the top build
 * quantities in fixed units and provide a second, independent way to convert coordinates and
 * propagate a covariance, against which the class is measured. The tests then go through
 * coordinates, failures, covariances, sigmas, distances and equality. Order matters in the class:
 * a point has to be set before a matrix, and radii before sigmas are given or read as ground
 * distances. Matrix entries run x, y, z in one form and latitude, longitude, radius in the other,
 * in metres and radians.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "ErrorExpectations.h"
#include "FailureText.h"
#include "IException.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Matrix = SurfacePoint::CovarianceMatrix;
  using Vector3 = std::array<double, 3>;

  // Coordinates are Displacements because they carry a sign; radii and sigmas go through distance
  // below.
  Displacement meters(double value) {
    return Displacement(value, Displacement::Meters);
  }

  Distance distance(double value) {
    return Distance(value, Distance::Meters);
  }

  Latitude degreesNorth(double value) {
    return Latitude(value, Angle::Degrees);
  }

  Longitude degreesEast(double value) {
    return Longitude(value, Angle::Degrees);
  }

  Angle radians(double value) {
    return Angle(value, Angle::Radians);
  }

  SurfacePoint rectangular(double x, double y, double z) {
    return SurfacePoint(meters(x), meters(y), meters(z));
  }

  // Six values fill the upper triangle row by row. The propagation below reads all nine entries,
  // so it relies on the matrix type giving (1,0) the value stored at (0,1).
  Matrix symmetric(double a00, double a01, double a02, double a11, double a12, double a22) {
    Matrix matrix(3);
    matrix(0, 0) = a00;
    matrix(0, 1) = a01;
    matrix(0, 2) = a02;
    matrix(1, 1) = a11;
    matrix(1, 2) = a12;
    matrix(2, 2) = a22;
    return matrix;
  }

  // A full, positive definite matrix, so that every entry of a propagation counts.
  Matrix rectangularCovariance() {
    // In square metres: the diagonal of 4 and 9 stands for sigmas of 2 m in x and 3 m in y, which
    // a later test reads back.
    return symmetric(4.0, 0.5, -0.3, 9.0, 0.7, 2.5);
  }

  // The units are mixed: square radians for the two angles, radian metres where an angle meets the
  // radius, and square metres last. The sigmas are 1e-5 and 2e-5 radians and 4 m.
  Matrix sphericalCovariance() {
    return symmetric(1e-10, 2e-11, -3e-8, 4e-10, 5e-8, 16.0);
  }

  // The result is latitude, longitude and radius in radians and metres. Longitude runs from minus
  // pi to pi here and not from 0 to a full turn, which does no harm as only differences are taken.
  // A test point on the negative x axis with y = 0 would break that, since a step across it makes
  // the longitude jump by 2 pi.
  Vector3 latitudinalOf(const Vector3 &xyz) {
    const double rho = std::hypot(xyz[0], xyz[1]);
    return {std::atan2(xyz[2], rho), std::atan2(xyz[1], xyz[0]),
            std::sqrt(rho * rho + xyz[2] * xyz[2])};
  }

  // The inverse of latitudinalOf, with the input in the same order and the angles in radians, not
  // degrees.
  Vector3 rectangularOf(const Vector3 &latLonRadius) {
    const double lat = latLonRadius[0], lon = latLonRadius[1], r = latLonRadius[2];
    return {r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon),
            r * std::sin(lat)};
  }

  // The Jacobian of a map by central differences, one step per input.
  std::array<Vector3, 3> numericalJacobian(const std::function<Vector3(const Vector3 &)> &map,
                                           const Vector3 &at, const Vector3 &steps) {
    // Rows are outputs and columns are inputs. Stepping both ways cancels the error that is linear
    // in the step, so the remaining error shrinks with its square; too small a step would lose
    // digits in the subtraction instead.
    std::array<Vector3, 3> jacobian{};
    for (int column = 0; column < 3; column++) {
      Vector3 ahead = at, behind = at;
      ahead[column] += steps[column];
      behind[column] -= steps[column];
      const Vector3 high = map(ahead), low = map(behind);
      for (int row = 0; row < 3; row++) {
        // The division is by twice the step because ahead and behind lie two steps apart.
        jacobian[row][column] = (high[row] - low[row]) / (2.0 * steps[column]);
      }
    }
    return jacobian;
  }

  Matrix propagate(const std::array<Vector3, 3> &jacobian, const Matrix &covariance) {
    // This is J C J-transposed written out. The product is symmetric, so the columns start at the
    // diagonal and only the upper triangle is stored.
    Matrix result(3);
    for (int row = 0; row < 3; row++) {
      for (int column = row; column < 3; column++) {
        double sum = 0.0;
        for (int i = 0; i < 3; i++) {
          for (int j = 0; j < 3; j++) {
            sum += jacobian[row][i] * covariance(i, j) * jacobian[column][j];
          }
        }
        result(row, column) = sum;
      }
    }
    return result;
  }

  // Entries compared relative to the sigmas of their row and column, or within an absolute bound.
  void expectMatrixNear(const Matrix &expected, const Matrix &actual, double relative,
                        double absolute = 0.0) {
    for (int row = 0; row < 3; row++) {
      for (int column = row; column < 3; column++) {
        // The two diagonal entries give the product of the sigmas. For entry (0,1) of the
        // rectangular covariance that is root(4 * 9) = 6, so a relative bound of 1e-6 allows 6e-6.
        // This also works for entries that are zero themselves. With both bounds zero the matrices
        // must match exactly.
        const double scale = std::sqrt(std::fabs(expected(row, row) * expected(column, column)));
        EXPECT_NEAR(expected(row, column), actual(row, column), relative * scale + absolute)
            << "entry (" << row << ", " << column << ")";
      }
    }
  }

  bool isZero(const Matrix &matrix) {
    for (int row = 0; row < 3; row++) {
      for (int column = row; column < 3; column++) {
        if (matrix(row, column) != 0.0) return false;
      }
    }
    return matrix.size1() == 3;
  }
}

TEST(SurfacePointCoordinates, LatitudinalAndRectangularFormsAgree) {
  struct Case {
    double lat, lon, radius;   // degrees, degrees, meters as given
    // Differs from lon where the input lies outside 0 to 360: -90 comes back as 270, and 720 - 30
    // = 690 as 330.
    double expectedLon;        // degrees, as the point gives it back
  };
  const std::vector<Case> cases = {
      {0, 0, 1000, 0},     {0, 90, 1000, 90},        {45, 45, 2000, 45},
      {-30, 200, 500, 200}, {0, -90, 1000, 270},     {-89.5, 359.5, 3e6, 359.5},
      {60, -180, 7e5, 180}, {12.25, 720.0 - 30, 1, 330},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.lat << ", " << c.lon << ", " << c.radius);
    const SurfacePoint point(degreesNorth(c.lat), degreesEast(c.lon), distance(c.radius));
    // The expected coordinates come from the angles as given, before any reduction to one turn, so
    // a wrong reduction inside the class would show up here.
    const Vector3 xyz = rectangularOf({c.lat * M_PI / 180, c.lon * M_PI / 180, c.radius});
    // The bound grows with the radius, because the rounding error of a product does: 1e-9 m at
    // 1000 m, 3e-6 m at 3e6 m.
    EXPECT_NEAR(point.GetX().meters(), xyz[0], 1e-12 * c.radius);
    EXPECT_NEAR(point.GetY().meters(), xyz[1], 1e-12 * c.radius);
    EXPECT_NEAR(point.GetZ().meters(), xyz[2], 1e-12 * c.radius);
    EXPECT_NEAR(point.GetLatitude().degrees(), c.lat, 1e-10);
    EXPECT_NEAR(point.GetLongitude().degrees(), c.expectedLon, 1e-10);
    EXPECT_NEAR(point.GetLocalRadius().meters(), c.radius, 1e-12 * c.radius);

    double naif[3];
    point.ToNaifArray(naif);
    // The point is rebuilt from the array alone and compared with ==, so a loss in either
    // direction of the conversion fails here.
    SurfacePoint fromNaif;
    fromNaif.FromNaifArray(naif);
    EXPECT_TRUE(fromNaif == point);
  }
}

// Longitudes are never negative and never a full turn, and the polar axis
// has longitude 0 and latitude exactly plus or minus 90 degrees.
TEST(SurfacePointCoordinates, LongitudeAndLatitudeAtTheEdgesOfTheirDomains) {
  struct Case {
    double x, y, z;
    double lon, lat;   // radians
  };
  // Several rows are traps for a bare atan2. It gives minus pi for (-0.0, -0.0), where 0 is
  // wanted, and minus pi again for y = -0.0 with x = -1, where pi is wanted. For y = -1e-20 the
  // angle is so small that adding 2 pi rounds to 2 pi itself, which the range excludes, so 0 is
  // expected.
  const std::vector<Case> cases = {
      {0, 0, 5, 0, M_PI / 2},
      {0, 0, -5, 0, -M_PI / 2},
      {-0.0, -0.0, 5, 0, M_PI / 2},
      {0, -1, 0, 3 * M_PI / 2, 0},
      {-1, -0.0, 0, M_PI, 0},
      {1, -1e-20, 0, 0, 0},
      {1, -1, 0, 7 * M_PI / 4, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
    const SurfacePoint point = rectangular(c.x, c.y, c.z);
    const double lon = point.GetLongitude().radians();
    EXPECT_GE(lon, 0.0);
    // The bound is strict: a full turn has to come back as 0, or one direction would have two
    // longitudes.
    EXPECT_LT(lon, 2 * M_PI);
    EXPECT_NEAR(lon, c.lon, 1e-15);
    EXPECT_DOUBLE_EQ(point.GetLatitude().radians(), c.lat);
  }
}

TEST(SurfacePointCoordinates, EmptyPointAndOriginAreNotValid) {
  const SurfacePoint empty;
  const SurfacePoint origin = rectangular(0, 0, 0);
  // The origin has coordinates but no direction, so whatever depends on latitude or longitude
  // behaves as for an empty point. Reading gives invalid quantities and zero matrices without an
  // error; only the conversion to an array throws.
  for (const SurfacePoint &point : {empty, origin}) {
    EXPECT_FALSE(point.Valid());
    EXPECT_FALSE(point.GetLatitude().isValid());
    EXPECT_FALSE(point.GetLongitude().isValid());
    EXPECT_FALSE(point.GetLocalRadius().isValid());
    EXPECT_FALSE(point.GetLatSigma().isValid());
    EXPECT_FALSE(point.GetLonSigma().isValid());
    EXPECT_FALSE(point.GetLocalRadiusSigma().isValid());
    EXPECT_FALSE(point.GetXSigma().isValid());
    EXPECT_FALSE(point.GetLatSigmaDistance().isValid());
    EXPECT_FALSE(point.GetLonSigmaDistance().isValid());
    EXPECT_TRUE(isZero(point.GetRectangularMatrix()));
    EXPECT_TRUE(isZero(point.GetSphericalMatrix()));
    double naif[3];
    expectError([&] { point.ToNaifArray(naif); }, IException::ProgrammerError,
                "Cannot convert an invalid surface point to a naif array");
  }
  EXPECT_FALSE(empty.GetX().isValid());
  // This is what separates the two: the origin still gives back its x of 0, while an empty point
  // has no x at all.
  EXPECT_TRUE(origin.GetX().isValid());
}

TEST(SurfacePointCoordinates, ResetLocalRadiusKeepsTheDirectionAndTheMatrices) {
  SurfacePoint point(degreesNorth(20), degreesEast(300), distance(1000), radians(1e-4),
                     radians(2e-4), distance(3));
  const Matrix spherical = point.GetSphericalMatrix();
  const Matrix rect = point.GetRectangularMatrix();
  // The point moves along its own direction from 1000 m to 2500 m.
  point.ResetLocalRadius(distance(2500));
  EXPECT_NEAR(point.GetLatitude().degrees(), 20, 1e-12);
  EXPECT_NEAR(point.GetLongitude().degrees(), 300, 1e-12);
  EXPECT_NEAR(point.GetLocalRadius().meters(), 2500, 1e-9);
  // A bound of zero asks for identical entries: neither matrix is propagated anew for the new
  // radius.
  expectMatrixNear(spherical, point.GetSphericalMatrix(), 0.0);
  expectMatrixNear(rect, point.GetRectangularMatrix(), 0.0);
}

TEST(SurfacePointFailures, ExactMessagesAndTypes) {
  // One call that must throw, with the error type and the full text it must carry; what only
  // labels the case in the test output.
  struct Case {
    const char *what;
    std::function<void()> action;
    IException::ErrorType type;
    QString message;
  };
  // It has coordinates but neither radii nor sigmas, so the cases below can ask for what is
  // absent. Setters are tried on temporary copies, which keeps this point the same for the cases
  // that follow.
  const SurfacePoint valid = rectangular(1000, 0, 0);
  // A default Distance holds no value, which is not the same as a distance of zero.
  const Distance none;
  const std::vector<Case> cases = {
      {"radii", [&] { SurfacePoint(valid).SetRadii(distance(1), none, distance(1)); },
       IException::ProgrammerError,
       "Radii must be set to valid distances.  One or more radii have been set to an invalid "
       "distance."},
      {"rectangular point", [&] { SurfacePoint(meters(1), Displacement(), meters(1)); },
       IException::UserError,
       "x, y, and z must be set to valid displacements.  One or more coordinates have been set "
       "to an invalid displacement."},
      {"spherical point", [&] { SurfacePoint(Latitude(), degreesEast(1), distance(1)); },
       IException::UserError, "Latitude, longitude, or radius is an invalid value."},
      {"spherical radius", [&] { SurfacePoint(degreesNorth(1), degreesEast(1), none); },
       IException::UserError, "Latitude, longitude, or radius is an invalid value."},
      {"rectangular sigmas",
       [&] { SurfacePoint(valid).SetRectangularSigmas(distance(1), none, distance(1)); },
       IException::UserError,
       "x sigma, y sigma , and z sigma must be set to valid distances.  One or more sigmas have "
       "been set to an invalid distance."},
      {"rectangular matrix", [&] { SurfacePoint().SetRectangularMatrix(rectangularCovariance()); },
       IException::ProgrammerError,
       "A point must be set before a variance/covariance matrix can be set."},
      {"spherical matrix",
       [&] { rectangular(0, 0, 0).SetSphericalMatrix(sphericalCovariance()); },
       IException::ProgrammerError,
       "A point must be set before a variance/covariance matrix can be set."},
      {"sigma distances without radii",
       [&] { SurfacePoint(valid).SetSphericalSigmasDistance(distance(1), distance(1), distance(1)); },
       IException::ProgrammerError,
       "In order to use sigmas in meter units, the equitorial radius must be set with a call to "
       "SetRadii or an appropriate constructor"},
      {"sigma distances on no point",
       [&] {
         // Radii are supplied so that their absence cannot be the reason for the refusal; what is
         // missing here is the point itself.
         SurfacePoint point;
         point.SetRadii(distance(1), distance(1), distance(1));
         point.SetSphericalSigmasDistance(distance(1), distance(1), distance(1));
       },
       IException::ProgrammerError, "Cannot set spherical sigmas on an invalid surface point"},
      {"latitude sigma distance without radii",
       [&] {
         // The opposite arrangement: sigmas are present, and only the radius needed to turn
         // radians into metres is missing.
         SurfacePoint(degreesNorth(1), degreesEast(1), distance(1), radians(1), radians(1),
                      distance(1)).GetLatSigmaDistance();
       },
       IException::ProgrammerError,
       "In order to calculate sigmas in meter units, the equitorial radius must be set with a "
       "call to SetRadii."},
      {"longitude sigma distance without radii",
       [&] {
         SurfacePoint(degreesNorth(1), degreesEast(1), distance(1), radians(1), radians(1),
                      distance(1)).GetLonSigmaDistance();
       },
       IException::ProgrammerError,
       "In order to calculate sigmas in meter units, the equitorial radius must be set with a "
       "call to SetRadii."},
      {"latitude weight", [&] { valid.GetLatWeight(); }, IException::ProgrammerError,
       "SurfacePoint::GetLatWeight(): Sigma <= 0.0"},
      {"longitude weight", [&] { valid.GetLonWeight(); }, IException::ProgrammerError,
       "SurfacePoint::GetLonWeight(): Sigma <= 0.0"},
      {"radius weight", [&] { valid.GetLocalRadiusWeight(); }, IException::ProgrammerError,
       "SurfacePoint::GetRadWeight(): Sigma <= 0.0"},
      {"zero radius weight",
       [&] {
         // A weight is one over the square of the sigma, so a zero sigma would divide by zero. It
         // is refused with the same message as an absent one.
         SurfacePoint(degreesNorth(1), degreesEast(1), distance(1), radians(1), radians(1),
                      distance(0)).GetLocalRadiusWeight();
       },
       IException::ProgrammerError, "SurfacePoint::GetRadWeight(): Sigma <= 0.0"},
      {"reset radius, radius checked first", [&] { SurfacePoint().ResetLocalRadius(none); },
       IException::ProgrammerError, "Radius value must be a valid Distance."},
      {"reset radius of no point", [&] { SurfacePoint().ResetLocalRadius(distance(1)); },
       IException::ProgrammerError,
       "In order to reset the local radius, a Surface Point must already be set."},
      {"reset radius of an unchecked point",
       [&] {
         // The middle coordinate is the no-value marker. FromNaifArray takes the array without
         // complaint, so the point counts as not set only when a later call looks at it.
         const double unset[3] = {1.0, Null, 1.0};
         SurfacePoint point;
         point.FromNaifArray(unset);
         point.ResetLocalRadius(distance(1));
       },
       IException::ProgrammerError,
       "In order to reset the local radius, a Surface Point must already be set."},
      {"distance on an ellipsoid",
       [&] {
         // Radii on the other point are enough for the refusal: the first has none, and the
         // distance is still not worked out once three different axes are involved.
         SurfacePoint withRadii(valid);
         withRadii.SetRadii(distance(3), distance(2), distance(1));
         valid.GetDistanceToPoint(withRadii);
       },
       IException::ProgrammerError,
       "SurfacePoint::GetDistanceToPoint not yet implemented for ellipsoids"},
      {"matrix of the wrong size", [&] { SurfacePoint(valid).SetRectangularMatrix(Matrix(2)); },
       IException::ProgrammerError,
       "A variance/covariance matrix of a surface point must be 3 by 3, not [2] by [2]."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Both the type and the whole text are compared, so a change of wording in the class has to be
    // repeated in the table above.
    expectError(c.action, c.type, c.message);
  }
}

// Each covariance matrix is the other propagated through the Jacobian of
// the change of coordinates at the point; central differences of the plain
// conversions give those Jacobians independently.
TEST(SurfacePointCovariance, RectangularToSphericalFollowsTheJacobian) {
  // The points cover the equator, several quadrants and one close to the polar axis. None has x
  // and y both zero, because the longitude cannot be differentiated there.
  const std::vector<Vector3> points = {
      {1000, 0, 0}, {300, -400, 1200}, {-2e6, 1e6, -5e5}, {1, 1, 1e3}, {-7e5, -7e5, 2e4}};
  for (const Vector3 &xyz : points) {
    SCOPED_TRACE(testing::Message() << xyz[0] << ", " << xyz[1] << ", " << xyz[2]);
    const SurfacePoint point(meters(xyz[0]), meters(xyz[1]), meters(xyz[2]),
                             rectangularCovariance());
    // Latitude and longitude change on the scale of the distance from the polar axis.
    const double step = 1e-6 * std::hypot(xyz[0], xyz[1]);
    // The expected matrix uses none of the class's own formulas: the plain conversion is
    // differentiated numerically and applied to the same covariance.
    const Matrix expected =
        propagate(numericalJacobian(latitudinalOf, xyz, {step, step, step}),
                  rectangularCovariance());
    // Near the axis the differences lose digits to rounding; a wrong term is off by far more.
    expectMatrixNear(expected, point.GetSphericalMatrix(), 1e-6);
    // The matrix that was put in comes back bit for bit; only the other form is computed.
    expectMatrixNear(rectangularCovariance(), point.GetRectangularMatrix(), 0.0);
    // The sigmas are the square roots of the diagonal, 4 and 9.
    EXPECT_DOUBLE_EQ(point.GetXSigma().meters(), 2.0);
    EXPECT_DOUBLE_EQ(point.GetYSigma().meters(), 3.0);
  }
}

TEST(SurfacePointCovariance, SphericalToRectangularFollowsTheJacobian) {
  // Latitude and longitude in degrees, radius in metres. The pole itself may appear in this
  // direction, since going to x, y, z divides by nothing that vanishes there.
  const std::vector<Vector3> points = {
      {0, 0, 1000}, {35, 110, 3.4e6}, {-80, 250, 2e5}, {89.9, 10, 1e3}, {90, 45, 1e3}};
  for (const Vector3 &latLonRadius : points) {
    SCOPED_TRACE(testing::Message() << latLonRadius[0] << ", " << latLonRadius[1]);
    const SurfacePoint point(degreesNorth(latLonRadius[0]), degreesEast(latLonRadius[1]),
                             distance(latLonRadius[2]), sphericalCovariance());
    // The position is read back in radians because the covariance is in radians; differentiating
    // by degrees would scale the angle columns by pi/180.
    const Vector3 at = {point.GetLatitude().radians(), point.GetLongitude().radians(),
                        point.GetLocalRadius().meters()};
    // The angles take a fixed step, while the radius step is scaled by the radius so that it stays
    // a similar fraction of 1000 m and of 3.4e6 m.
    const Matrix expected =
        propagate(numericalJacobian(rectangularOf, at, {1e-6, 1e-6, 1e-6 * at[2]}),
                  sphericalCovariance());
    expectMatrixNear(expected, point.GetRectangularMatrix(), 1e-8);
    expectMatrixNear(sphericalCovariance(), point.GetSphericalMatrix(), 0.0);
  }
}

TEST(SurfacePointCovariance, SphericalSigmasSurviveARoundTripThroughTheRectangularForm) {
  const SurfacePoint point(degreesNorth(-41), degreesEast(77), distance(2.44e6), radians(3e-6),
                           radians(5e-6), distance(40));
  // The squares of the given sigmas: 3e-6, 5e-6 and 40. Separate sigmas say nothing about
  // correlation, so the other entries are zero.
  const Matrix diagonal = symmetric(9e-12, 0, 0, 25e-12, 0, 1600);
  expectMatrixNear(diagonal, point.GetSphericalMatrix(), 1e-15);

  // The new point knows only x, y, z and the rectangular matrix, so its spherical form has to be
  // derived again. The two propagations must cancel.
  SurfacePoint back(point.GetX(), point.GetY(), point.GetZ(), point.GetRectangularMatrix());
  // Entries that started as zero are judged by their sigmas. For latitude with radius the scale is
  // root(9e-12 * 1600) = 1.2e-4, which allows an error of 1.2e-13.
  expectMatrixNear(diagonal, back.GetSphericalMatrix(), 1e-9);
  EXPECT_NEAR(back.GetLatSigma().radians(), 3e-6, 1e-15);
  EXPECT_NEAR(back.GetLonSigma().radians(), 5e-6, 1e-15);
  EXPECT_NEAR(back.GetLocalRadiusSigma().meters(), 40, 1e-7);
}

// On the polar axis the longitude has no derivative; the conversion says so
// instead of filling the spherical matrix with infinities, and a point next
// to the axis still converts to finite numbers.
TEST(SurfacePointCovariance, PolarAxisGivesAClearErrorAndItsNeighbourhoodStaysFinite) {
  const QString polar =
      "The variance/covariance matrix of a point on the polar axis (x and y both zero) cannot "
      "be given in latitude, longitude and radius, because the longitude of such a point is "
      "undefined.";
  // The error comes up when the rectangular matrix is set, not later when the spherical one is
  // read. The same holds for the constructor that takes sigmas, here on the southern half of the
  // axis.
  expectError([] { rectangular(0, 0, 1e6).SetRectangularMatrix(rectangularCovariance()); },
              IException::UserError, polar);
  expectError([] { SurfacePoint(meters(0), meters(0), meters(-3), distance(1), distance(1),
                                distance(1)); },
              IException::UserError, polar);

  SurfacePoint point = rectangular(1000, 0, 0);
  point.SetRectangularSigmas(distance(1), distance(2), distance(3));
  // The copy includes the matrices made from the sigmas, so the comparison after the failed call
  // covers them as well as the coordinates. A setter that stored the new position before
  // converting the matrix would fail it.
  const SurfacePoint before(point);
  expectError([&] { point.SetRectangular(meters(0), meters(0), meters(5), rectangularCovariance()); },
              IException::UserError, polar);
  EXPECT_TRUE(point == before) << "a failed setter leaves the point as it was";

  // Longitude changes with y by 1/x, so its variance is about 9 divided by x squared. At x = 1e-9
  // that is 9e18, huge but still well within the range of a double.
  for (double x : {1e-5, 1e-9, -1e-3}) {
    const SurfacePoint near(meters(x), meters(0), meters(1e6), rectangularCovariance());
    const Matrix spherical = near.GetSphericalMatrix();
    for (int row = 0; row < 3; row++) {
      for (int column = row; column < 3; column++) {
        EXPECT_TRUE(std::isfinite(spherical(row, column))) << x << " (" << row << ", " << column << ")";
      }
    }
    EXPECT_GT(spherical(1, 1), 0.0) << x;
  }

  // The other direction has no division; a spherical matrix at the pole
  // gives its rectangular form, and the parallel there has no ground length.
  SurfacePoint pole = rectangular(0, 0, 1000);
  pole.SetRadii(distance(1000), distance(1000), distance(1000));
  // A latitude sigma of 1e-3 radians at a radius of 1000 m is 1 m on the ground. The longitude of
  // the pole is 0, so this falls along x, and the radius variance of 4 along z.
  pole.SetSphericalMatrix(symmetric(1e-6, 0, 0, 1e-6, 0, 4));
  // An absolute bound is needed because the y variance is expected to be 0, which makes the
  // relative scale of its row and column zero too. The cosine of 90 degrees is not exactly zero in
  // doubles.
  expectMatrixNear(symmetric(1.0, 0, 0, 0, 0, 4), pole.GetRectangularMatrix(), 0.0, 1e-12);
  EXPECT_NEAR(pole.GetLatSigmaDistance().meters(), 1.0, 1e-12);
  EXPECT_FALSE(pole.GetLonSigmaDistance().isValid());
}

TEST(SurfacePointCovariance, InvalidSigmasRemoveOrKeepTheMatrices) {
  SurfacePoint point(degreesNorth(10), degreesEast(20), distance(1000), radians(1e-3),
                     radians(1e-3), distance(1));
  // The state to compare with below; point itself is changed step by step, so the order of the
  // calls counts.
  const SurfacePoint withSigmas(point);

  // An invalid sigma given with new coordinates keeps the earlier matrices.
  point.SetSpherical(degreesNorth(11), degreesEast(21), distance(1001), radians(1e-3), Angle(),
                     distance(1));
  // The new position is taken although one of its sigmas is invalid, so after this call the
  // coordinates are new and the matrices old.
  EXPECT_NEAR(point.GetLatitude().degrees(), 11, 1e-12);
  expectMatrixNear(withSigmas.GetSphericalMatrix(), point.GetSphericalMatrix(), 0.0);
  point.SetRectangular(meters(5), meters(6), meters(7), distance(1), distance(1), Distance());
  expectMatrixNear(withSigmas.GetRectangularMatrix(), point.GetRectangularMatrix(), 0.0);

  // Setting spherical sigmas with an invalid one removes both matrices.
  point.SetSphericalSigmas(radians(1e-3), radians(1e-3), Distance());
  // The rectangular matrix goes together with the spherical one, since the two are forms of the
  // same covariance; the sigmas read from either are then invalid.
  EXPECT_TRUE(isZero(point.GetSphericalMatrix()));
  EXPECT_TRUE(isZero(point.GetRectangularMatrix()));
  EXPECT_FALSE(point.GetLatSigma().isValid());
  EXPECT_FALSE(point.GetXSigma().isValid());
}

TEST(SurfacePointSigmas, GroundDistancesAndWeights) {
  SurfacePoint point(degreesNorth(60), degreesEast(45), distance(1000));
  // Three different radii show which one is used. The latitude sigma of 10 m is divided by the
  // first, 2000, giving 0.005 radians, and not by the local radius of 1000 or by the other two
  // axes.
  point.SetRadii(distance(2000), distance(1900), distance(1800));
  point.SetSphericalSigmasDistance(distance(10), distance(20), distance(10));
  // 10 m along the meridian of a 2000 m body; 20 m along the parallel at 60 degrees.
  EXPECT_NEAR(point.GetLatSigma().radians(), 10.0 / 2000, 1e-15);
  EXPECT_NEAR(point.GetLonSigma().radians(), 20.0 * 0.5 / 2000, 1e-15);
  EXPECT_NEAR(point.GetLatSigmaDistance().meters(), 10, 1e-12);
  EXPECT_NEAR(point.GetLonSigmaDistance().meters(), 20, 1e-12);
  // One over the square of 0.005 is 40000 per square radian.
  EXPECT_NEAR(point.GetLatWeight(), 1.0 / (0.005 * 0.005), 1e-6);
  EXPECT_NEAR(point.GetLonWeight(), 1.0 / (0.005 * 0.005), 1e-6);
  // The radius weight is per square kilometre: 10 m is 0.01 km.
  EXPECT_NEAR(point.GetLocalRadiusWeight(), 10000, 1e-9);

  // A ground sigma without a value is an invalid sigma, never an angle
  // computed from the no-value marker.
  point.SetSphericalSigmasDistance(Distance(), distance(20), distance(10));
  // One missing sigma is enough to leave the point without a covariance, including the one set
  // successfully above.
  EXPECT_FALSE(point.GetLatSigma().isValid());
  EXPECT_TRUE(isZero(point.GetSphericalMatrix()));
}

TEST(SurfacePointDistance, GreatCircles) {
  const SurfacePoint east(degreesNorth(0), degreesEast(0), distance(1000));
  const SurfacePoint north(degreesNorth(0), degreesEast(90), distance(1000));
  // A quarter turn at the points' own radius: 1000 * pi / 2, about 1570.8 m.
  EXPECT_NEAR(east.GetDistanceToPoint(north).meters(), 1000 * M_PI / 2, 1e-9);
  // A radius passed in takes the place of the points' own, so the same angle now measures about
  // 15.7 m.
  EXPECT_NEAR(east.GetDistanceToPoint(north, distance(10)).meters(), 10 * M_PI / 2, 1e-12);
  // An empty point on either side gives a distance without a value, not an error.
  EXPECT_FALSE(east.GetDistanceToPoint(SurfacePoint()).isValid());
  EXPECT_FALSE(SurfacePoint().GetDistanceToPoint(east, distance(10)).isValid());

  const SurfacePoint low(degreesNorth(0), degreesEast(0), distance(1000));
  // The radii differ, and the arc is taken at their mean: (1000 + 3000) / 2 = 2000 m over half a
  // turn.
  const SurfacePoint high(degreesNorth(0), degreesEast(180), distance(3000));
  EXPECT_NEAR(low.GetDistanceToPoint(high).meters(), 2000 * M_PI, 1e-9);

  // Points opposite each other are half a circumference apart; rounding
  // must not make the distance of any pair not a number.
  for (int k = 0; k < 400; k++) {
    // The half in 200.5 keeps z away from zero for each whole k, so no point falls on the origin,
    // where the direction would be undefined. The sine and cosine spread x and y over all signs.
    const double x = std::sin(k * 0.37) * 1e3, y = std::cos(k * 1.13) * 1e3, z = k - 200.5;
    const SurfacePoint here = rectangular(x, y, z), there = rectangular(-x, -y, -z);
    const double result = here.GetDistanceToPoint(there, distance(1)).meters();
    // The bound is wider than elsewhere because an angle near pi is very sensitive to its cosine:
    // an error of 1e-16 there moves the angle by about 1.4e-8. A result that is not a number fails
    // as well.
    ASSERT_NEAR(result, M_PI, 1e-7) << k;
  }
}

TEST(SurfacePointValue, EqualityCopiesAndAssignment) {
  const SurfacePoint plain = rectangular(1, 2, 3);
  SurfacePoint withRadii = plain;
  withRadii.SetRadii(distance(5), distance(5), distance(4));
  SurfacePoint withMatrix = plain;
  withMatrix.SetSphericalMatrix(sphericalCovariance());
  SurfacePoint withOtherMatrix = plain;
  // Only the radius variance differs, 17 against 16, so equality has to look at the matrix entries
  // and not just at whether a matrix is present.
  withOtherMatrix.SetSphericalMatrix(symmetric(1e-10, 2e-11, -3e-8, 4e-10, 5e-8, 17.0));

  struct Case {
    const char *what;
    SurfacePoint first, second;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"two empty points", SurfacePoint(), SurfacePoint(), true},
      {"a point and its copy", withMatrix, SurfacePoint(withMatrix), true},
      {"empty and set", SurfacePoint(), plain, false},
      {"other coordinates", plain, rectangular(1, 2, 3.0000000001), false},
      {"only one with radii", plain, withRadii, false},
      {"only one with a matrix", plain, withMatrix, false},
      {"matrices that differ", withMatrix, withOtherMatrix, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.first == c.second, c.equal) << c.what;
    // Both orders are tried because radii and matrices are optional: a comparison that examined
    // only what the left side holds would call a plain point equal to one with radii.
    EXPECT_EQ(c.second == c.first, c.equal) << c.what;
  }

  // The target starts with a matrix that the source lacks, so copying only what is present would
  // leave the old matrix behind.
  SurfacePoint assigned = withMatrix;
  assigned = plain;
  EXPECT_TRUE(assigned == plain) << "assignment drops what the source lacks";
  // The opposite step: the point now gains radii that it did not have.
  assigned = withRadii;
  EXPECT_TRUE(assigned == withRadii);
  SurfacePoint &self = assigned;
  // Assigning a point to itself must keep its radii. An assignment that cleared its own parts
  // before copying would read back what it had just cleared.
  assigned = self;
  EXPECT_TRUE(assigned == withRadii);
}
