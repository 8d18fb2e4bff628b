/*
 * Keeps a body-fixed point as three rectangular displacements and works out latitude, longitude
 * and radius from them on request. Setters given latitudinal values convert them once and store
 * only x, y and z. Uncertainty is held twice, as a rectangular and a spherical covariance matrix;
 * whichever is set, the other is derived from it at the current coordinates, so the point has to
 * be set before its matrix. Setters that take a point and its uncertainty together work on a copy
 * and assign it at the end. The optional radii serve the conversions between angular sigmas and
 * ground distances.
 */
#include "SurfacePoint.h"

#include <algorithm>
#include <cmath>

#include "IException.h"
#include "IString.h"
#include "NaifToolkit.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    using CovarianceMatrix = SurfacePoint::CovarianceMatrix;
    using Jacobian = SpiceDouble[3][3];

    const double fullTurn = 2.0 * M_PI;

    /**
     * Runs a change of several steps on a copy and keeps it only when every
     * step succeeded, so that a setter whose later step fails (a covariance
     * that cannot be converted at the new point) leaves the point as it was.
     */
    template <typename Change> void changeAsAWhole(SurfacePoint &point, Change change) {
      SurfacePoint changed(point);
      change(changed);
      point = changed;
    }

    CovarianceMatrix diagonal(double first, double second, double third) {
      CovarianceMatrix matrix(3);
      // The off-diagonal entries are not assigned below and depend on this call to be zero, which
      // states that the three sigmas are uncorrelated.
      matrix.clear();
      matrix(0, 0) = first;
      matrix(1, 1) = second;
      matrix(2, 2) = third;
      return matrix;
    }

    // The matrix getters return this when no covariance is set, so a zero matrix from them can
    // mean either that none was given or that it was given as zero.
    CovarianceMatrix zeroMatrix() {
      return diagonal(0.0, 0.0, 0.0);
    }

    //! J · M · Jᵀ, of which only the upper triangle is kept.
    CovarianceMatrix propagated(const Jacobian jacobian, const CovarianceMatrix &covar) {
      SpiceDouble full[3][3];
      // The toolkit multiplies plain 3 by 3 arrays, so the matrix is first written out in full,
      // both triangles included.
      for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 3; column++) {
          full[row][column] = covar(row, column);
        }
      }
      SpiceDouble product[3][3];
      SpiceDouble result[3][3];
      mxm_c(jacobian, full, product);
      // mxmt_c multiplies by the transpose of its second argument, so the Jacobian is passed as it
      // is.
      mxmt_c(product, jacobian, result);

      CovarianceMatrix propagatedMatrix(3);
      // For a symmetric input the product is symmetric too, but rounding can make mirrored entries
      // differ slightly; taking one triangle settles on a single value for each pair.
      for (int row = 0; row < 3; row++) {
        for (int column = row; column < 3; column++) {
          propagatedMatrix(row, column) = result[row][column];
        }
      }
      return propagatedMatrix;
    }

    bool sameEntries(const std::optional<CovarianceMatrix> &first,
                     const std::optional<CovarianceMatrix> &second) {
      // Two absent matrices are equal; an absent one and a present one are not, even if the
      // present one is all zeros.
      if (!first || !second) {
        return !first && !second;
      }
      for (int row = 0; row < 3; row++) {
        for (int column = row; column < 3; column++) {
          if ((*first)(row, column) != (*second)(row, column)) {
            return false;
          }
        }
      }
      return true;
    }

    void requireThreeByThree(const CovarianceMatrix &covar) {
      if (covar.size1() != 3) {
        throw IException(IException::ProgrammerError,
                         "A variance/covariance matrix of a surface point must be 3 by 3, not [" +
                             toString(static_cast<int>(covar.size1())) + "] by [" +
                             toString(static_cast<int>(covar.size2())) + "].",
                         TAVI_FILEINFO);
      }
    }

    //! The square root of a diagonal entry; Null, which makes an invalid sigma, without a matrix.
    double rootOfDiagonal(const std::optional<CovarianceMatrix> &matrix, int index) {
      // The diagonal holds variances, so an entry of 25 square metres gives a sigma of 5 metres.
      return matrix ? std::sqrt((*matrix)(index, index)) : Null;
    }

    Angle angleOrInvalid(const Distance &groundDistance, double radiansPerMeter) {
      if (!groundDistance.isValid()) {
        return Angle();
      }
      return Angle(groundDistance.meters() * radiansPerMeter, Angle::Radians);
    }
  }


  SurfacePoint::SurfacePoint() {
  }


  SurfacePoint::SurfacePoint(const Latitude &lat, const Longitude &lon, const Distance &radius) {
    SetSphericalCoordinates(lat, lon, radius);
  }


  SurfacePoint::SurfacePoint(const Latitude &lat, const Longitude &lon, const Distance &radius,
                             const Angle &latSigma, const Angle &lonSigma,
                             const Distance &radiusSigma) {
    SetSpherical(lat, lon, radius, latSigma, lonSigma, radiusSigma);
  }


  SurfacePoint::SurfacePoint(const Latitude &lat, const Longitude &lon, const Distance &radius,
                             const CovarianceMatrix &covar) {
    SetSpherical(lat, lon, radius, covar);
  }


  SurfacePoint::SurfacePoint(const Displacement &x, const Displacement &y,
                             const Displacement &z) {
    SetRectangular(x, y, z);
  }


  SurfacePoint::SurfacePoint(const Displacement &x, const Displacement &y, const Displacement &z,
                             const Distance &xSigma, const Distance &ySigma,
                             const Distance &zSigma) {
    SetRectangular(x, y, z, xSigma, ySigma, zSigma);
  }


  SurfacePoint::SurfacePoint(const Displacement &x, const Displacement &y, const Displacement &z,
                             const CovarianceMatrix &covar) {
    SetRectangular(x, y, z, covar);
  }


  void SurfacePoint::SetRectangular(const Displacement &x, const Displacement &y,
                                    const Displacement &z, const Distance &xSigma,
                                    const Distance &ySigma, const Distance &zSigma) {
    changeAsAWhole(*this, [&](SurfacePoint &point) {
      point.setRectangularPoint(x, y, z);
      // The sigmas count as a group: if one is invalid, none is applied and no error is raised,
      // unlike a direct call to SetRectangularSigmas, which throws.
      if (xSigma.isValid() && ySigma.isValid() && zSigma.isValid()) {
        point.SetRectangularSigmas(xSigma, ySigma, zSigma);
      }
    });
  }


  void SurfacePoint::SetRectangular(const Displacement &x, const Displacement &y,
                                    const Displacement &z, const CovarianceMatrix &covar) {
    changeAsAWhole(*this, [&](SurfacePoint &point) {
      point.setRectangularPoint(x, y, z);
      // The coordinates must be in place first, because the conversion to a spherical matrix
      // depends on them. If it throws, as it does on the polar axis, the copy is discarded and the
      // original point is unchanged.
      point.SetRectangularMatrix(covar);
    });
  }


  void SurfacePoint::SetRectangularSigmas(const Distance &xSigma, const Distance &ySigma,
                                          const Distance &zSigma) {
    if (!xSigma.isValid() || !ySigma.isValid() || !zSigma.isValid()) {
      throw IException(IException::UserError,
                       "x sigma, y sigma , and z sigma must be set to valid distances.  One or "
                       "more sigmas have been set to an invalid distance.",
                       TAVI_FILEINFO);
    }
    // Sigmas become variances in square metres, which the sigma getters undo with a square root: 3
    // metres is stored as 9.
    SetRectangularMatrix(diagonal(xSigma.meters() * xSigma.meters(),
                                  ySigma.meters() * ySigma.meters(),
                                  zSigma.meters() * zSigma.meters()));
  }


  void SurfacePoint::SetRectangularMatrix(const CovarianceMatrix &covar) {
    requireValidPoint();
    requireThreeByThree(covar);

    // Coordinates in metres match matrix entries in square metres, so the derived matrix has
    // square radians for the two angles and square metres for the radius.
    const double x = meters(0);
    const double y = meters(1);
    const double z = meters(2);
    const double q = x * x + y * y;
    // On the polar axis the longitude is undefined and its derivatives
    // divide by zero; no spherical matrix exists there.
    if (q == 0.0) {
      throw IException(IException::UserError,
                       "The variance/covariance matrix of a point on the polar axis (x and y "
                       "both zero) cannot be given in latitude, longitude and radius, because "
                       "the longitude of such a point is undefined.",
                       TAVI_FILEINFO);
    }
    const double r = std::sqrt(q + z * z);
    // r³ · sqrt(1 − (z/r)²) and r² − z² written as r² · sqrt(q) and q: the
    // same values, but neither cancels to zero close to the polar axis.
    const double m = r * r * std::sqrt(q);
    // Rows are latitude, longitude and radius, columns are x, y and z, and each entry is a partial
    // derivative. At (3, 0, 4) metres q is 9, r is 5 and m is 75, so the latitude row is (-12/75,
    // 0, 9/75), the longitude row (0, 1/3, 0) and the radius row (0.6, 0, 0.8).
    const Jacobian jacobian = {{-x * z / m, -y * z / m, q / m},
                               {-y / q, x / q, 0.0},
                               {x / r, y / r, z / r}};

    CovarianceMatrix spherical = propagated(jacobian, covar);
    // Both matrices are assigned after the conversion is finished, so an exception before this
    // point leaves the old pair together.
    m_rectangularMatrix = covar;
    m_sphericalMatrix = spherical;
  }


  void SurfacePoint::SetSpherical(const Latitude &lat, const Longitude &lon,
                                  const Distance &radius, const Angle &latSigma,
                                  const Angle &lonSigma, const Distance &radiusSigma) {
    changeAsAWhole(*this, [&](SurfacePoint &point) {
      point.setSphericalPoint(lat, lon, radius);
      if (latSigma.isValid() && lonSigma.isValid() && radiusSigma.isValid()) {
        point.SetSphericalSigmas(latSigma, lonSigma, radiusSigma);
      }
    });
  }


  void SurfacePoint::SetSpherical(const Latitude &lat, const Longitude &lon,
                                  const Distance &radius, const CovarianceMatrix &covar) {
    changeAsAWhole(*this, [&](SurfacePoint &point) {
      point.setSphericalPoint(lat, lon, radius);
      point.SetSphericalMatrix(covar);
    });
  }


  void SurfacePoint::SetSphericalCoordinates(const Latitude &lat, const Longitude &lon,
                                             const Distance &radius) {
    setSphericalPoint(lat, lon, radius);
  }


  void SurfacePoint::SetSphericalSigmas(const Angle &latSigma, const Angle &lonSigma,
                                        const Distance &radiusSigma) {
    // Invalid sigmas remove the uncertainty here: both matrices are dropped and no error is
    // raised, whereas SetRectangularSigmas throws.
    if (!latSigma.isValid() || !lonSigma.isValid() || !radiusSigma.isValid()) {
      m_rectangularMatrix.reset();
      m_sphericalMatrix.reset();
      return;
    }
    // Angles go in as radians, so a latitude sigma of 0.001 radians is stored as a variance of
    // 0.000001.
    const double latRadians = latSigma.radians();
    const double lonRadians = lonSigma.radians();
    SetSphericalMatrix(diagonal(latRadians * latRadians, lonRadians * lonRadians,
                                radiusSigma.meters() * radiusSigma.meters()));
  }


  void SurfacePoint::SetSphericalSigmasDistance(const Distance &latSigma,
                                                const Distance &lonSigma,
                                                const Distance &radiusSigma) {
    if (!m_radii) {
      throw IException(IException::ProgrammerError,
                       "In order to use sigmas in meter units, the equitorial radius must be set "
                       "with a call to SetRadii or an appropriate constructor",
                       TAVI_FILEINFO);
    }
    if (!Valid()) {
      throw IException(IException::ProgrammerError,
                       "Cannot set spherical sigmas on an invalid surface point", TAVI_FILEINFO);
    }
    // An invalid ground distance stays an invalid sigma, rather than
    // becoming an angle computed from the no-value marker.
    const double radiansPerMeter = 1.0 / (*m_radii)[0].meters();
    SetSphericalSigmas(angleOrInvalid(latSigma, radiansPerMeter),
                       angleOrInvalid(lonSigma, radiansPerMeter * cosineOfLatitude()),
                       radiusSigma);
  }


  // No term of this conversion divides, so unlike SetRectangularMatrix it accepts a point on the
  // polar axis, where longitudeInRadians supplies 0.
  void SurfacePoint::SetSphericalMatrix(const CovarianceMatrix &covar) {
    requireValidPoint();
    requireThreeByThree(covar);

    const double latitude = latitudeInRadians();
    const double longitude = longitudeInRadians();
    const double r = GetLocalRadius().meters();
    const double sinLat = std::sin(latitude);
    const double cosLat = std::cos(latitude);
    const double sinLon = std::sin(longitude);
    const double cosLon = std::cos(longitude);
    // Rows are x, y and z, columns are latitude, longitude and radius: the derivatives of x = r
    // cos(lat) cos(lon), y = r cos(lat) sin(lon) and z = r sin(lat). At latitude 0, longitude 0
    // and radius 10 metres the rows are (0, 0, 1), (0, 10, 0) and (10, 0, 0), so a latitude sigma
    // of 0.1 radians gives a z sigma of 1 metre.
    const Jacobian jacobian = {{-r * sinLat * cosLon, -r * cosLat * sinLon, cosLat * cosLon},
                               {-r * sinLat * sinLon, r * cosLat * cosLon, cosLat * sinLon},
                               {r * cosLat, 0.0, sinLat}};

    CovarianceMatrix rectangular = propagated(jacobian, covar);
    m_sphericalMatrix = covar;
    m_rectangularMatrix = rectangular;
  }


  void SurfacePoint::SetRadii(const Distance &firstRadius, const Distance &secondRadius,
                              const Distance &thirdRadius) {
    if (!firstRadius.isValid() || !secondRadius.isValid() || !thirdRadius.isValid()) {
      throw IException(IException::ProgrammerError,
                       "Radii must be set to valid distances.  One or more radii have been set "
                       "to an invalid distance.",
                       TAVI_FILEINFO);
    }
    // Once radii are stored, the GetDistanceToPoint overload without a sphere radius throws for
    // this point.
    m_radii = Radii{firstRadius, secondRadius, thirdRadius};
  }


  void SurfacePoint::ResetLocalRadius(const Distance &radius) {
    if (!radius.isValid()) {
      throw IException(IException::ProgrammerError, "Radius value must be a valid Distance.",
                       TAVI_FILEINFO);
    }
    if (!hasValidCoordinates()) {
      throw IException(IException::ProgrammerError,
                       "In order to reset the local radius, a Surface Point must already be set.",
                       TAVI_FILEINFO);
    }
    // The direction is recomputed from the current coordinates and only the length changes: (3, 0,
    // 4) km with a new radius of 10 km becomes (6, 0, 8) km, up to rounding.
    setFromLatitudinal(latitudeInRadians(), longitudeInRadians(), radius);
  }


  Displacement SurfacePoint::GetX() const {
    return m_coordinates ? (*m_coordinates)[0] : Displacement();
  }


  Displacement SurfacePoint::GetY() const {
    return m_coordinates ? (*m_coordinates)[1] : Displacement();
  }


  Displacement SurfacePoint::GetZ() const {
    return m_coordinates ? (*m_coordinates)[2] : Displacement();
  }


  Distance SurfacePoint::GetXSigma() const {
    return Distance(rootOfDiagonal(m_rectangularMatrix, 0), Distance::Meters);
  }


  Distance SurfacePoint::GetYSigma() const {
    return Distance(rootOfDiagonal(m_rectangularMatrix, 1), Distance::Meters);
  }


  Distance SurfacePoint::GetZSigma() const {
    return Distance(rootOfDiagonal(m_rectangularMatrix, 2), Distance::Meters);
  }


  SurfacePoint::CovarianceMatrix SurfacePoint::GetRectangularMatrix() const {
    return m_rectangularMatrix ? *m_rectangularMatrix : zeroMatrix();
  }


  Latitude SurfacePoint::GetLatitude() const {
    if (!Valid()) {
      return Latitude();
    }
    return Latitude(latitudeInRadians(), Angle::Radians, Latitude::PermitPastPole);
  }


  Longitude SurfacePoint::GetLongitude() const {
    if (!Valid()) {
      return Longitude();
    }
    return Longitude(longitudeInRadians(), Angle::Radians);
  }


  Distance SurfacePoint::GetLocalRadius() const {
    if (!Valid()) {
      return Distance();
    }
    const double x = meters(0);
    const double y = meters(1);
    const double z = meters(2);
    return Distance(std::sqrt(x * x + y * y + z * z), Distance::Meters);
  }


  Angle SurfacePoint::GetLatSigma() const {
    return Angle(rootOfDiagonal(m_sphericalMatrix, 0), Angle::Radians);
  }


  Angle SurfacePoint::GetLonSigma() const {
    return Angle(rootOfDiagonal(m_sphericalMatrix, 1), Angle::Radians);
  }


  Distance SurfacePoint::GetLocalRadiusSigma() const {
    return Distance(rootOfDiagonal(m_sphericalMatrix, 2), Distance::Meters);
  }


  Distance SurfacePoint::GetLatSigmaDistance() const {
    const Angle latSigma = GetLatSigma();
    // These cases return before the radii are needed, so missing radii raise an error only when
    // there is a sigma to convert.
    if (!Valid() || !latSigma.isValid()) {
      return Distance();
    }
    // Arc length is radius times angle: 0.001 radians on a first radius of 1000 km gives 1 km.
    return Distance(firstRadiusForSigmas().meters() * latSigma.radians(), Distance::Meters);
  }


  Distance SurfacePoint::GetLonSigmaDistance() const {
    const Angle lonSigma = GetLonSigma();
    if (!Valid() || !lonSigma.isValid()) {
      return Distance();
    }
    const double radius = firstRadiusForSigmas().meters();
    // A parallel of no length has no ground distance along it.
    const double cosLat = cosineOfLatitude();
    if (cosLat == 0.0) {
      return Distance();
    }
    return Distance(radius * lonSigma.radians() / cosLat, Distance::Meters);
  }


  SurfacePoint::CovarianceMatrix SurfacePoint::GetSphericalMatrix() const {
    return m_sphericalMatrix ? *m_sphericalMatrix : zeroMatrix();
  }


  double SurfacePoint::GetLatWeight() const {
    // The sigma is taken in radians, so 0.01 radians gives a weight of 10000.
    return weight(GetLatSigma().radians(), "SurfacePoint::GetLatWeight(): Sigma <= 0.0");
  }


  double SurfacePoint::GetLonWeight() const {
    return weight(GetLonSigma().radians(), "SurfacePoint::GetLonWeight(): Sigma <= 0.0");
  }


  double SurfacePoint::GetLocalRadiusWeight() const {
    // Kilometres are used here, not metres as in the matrices: a radius sigma of 10 metres becomes
    // 0.01 and gives a weight of 10000, not 0.01.
    return weight(GetLocalRadiusSigma().kilometers(),
                  "SurfacePoint::GetRadWeight(): Sigma <= 0.0");
  }


  Distance SurfacePoint::GetDistanceToPoint(const SurfacePoint &other) const {
    // This test comes before the validity test, so a point with radii throws even if one of the
    // two has no coordinates.
    if (m_radii || other.m_radii) {
      throw IException(IException::ProgrammerError,
                       "SurfacePoint::GetDistanceToPoint not yet implemented for ellipsoids",
                       TAVI_FILEINFO);
    }
    if (!Valid() || !other.Valid()) {
      return Distance();
    }
    // The mean of the two local radii serves as the sphere: 10 km and 20 km give a sphere of 15
    // km.
    return GetDistanceToPoint(other, (other.GetLocalRadius() + GetLocalRadius()) / 2.0);
  }


  Distance SurfacePoint::GetDistanceToPoint(const SurfacePoint &other,
                                            const Distance &sphereRadius) const {
    if (!Valid() || !other.Valid()) {
      return Distance();
    }
    const double lat1 = latitudeInRadians();
    const double lon1 = longitudeInRadians();
    const double lat2 = other.latitudeInRadians();
    const double lon2 = other.longitudeInRadians();
    // This is the haversine form of the great-circle angle, which stays accurate for close points
    // where an arccosine would lose digits. Longitudes on either side of 0 need no special case:
    // 350 and 10 degrees have a half-difference of 170 degrees, whose squared sine equals that of
    // 10 degrees.
    const double sinHalfLat = std::sin((lat1 - lat2) / 2.0);
    const double sinHalfLon = std::sin((lon1 - lon2) / 2.0);
    // Rounding can take h just past 1 for points nearly opposite each
    // other, where the square root of 1 − h would not be a number.
    const double h = std::min(1.0, sinHalfLat * sinHalfLat +
                                       std::cos(lat1) * std::cos(lat2) * sinHalfLon * sinHalfLon);
    // For two points on the equator 90 degrees apart, h is 0.5 and both roots are equal, so atan2
    // gives 45 degrees and the central angle is 90 degrees.
    const double centralAngle = 2.0 * std::atan2(std::sqrt(h), std::sqrt(1.0 - h));
    return sphereRadius * centralAngle;
  }


  void SurfacePoint::FromNaifArray(const double naifValues[3]) {
    // The toolkit works in kilometres, so the unit has to be named here.
    m_coordinates = Coordinates{Displacement(naifValues[0], Displacement::Kilometers),
                                Displacement(naifValues[1], Displacement::Kilometers),
                                Displacement(naifValues[2], Displacement::Kilometers)};
  }


  void SurfacePoint::refuseInvalidNaifArray() {
    throw IException(IException::ProgrammerError,
                     "Cannot convert an invalid surface point to a naif array", TAVI_FILEINFO);
  }


  bool SurfacePoint::operator==(const SurfacePoint &other) const {
    // Two points without coordinates agree; if only one has them, the flag stays false and the
    // points differ.
    bool sameCoordinates = !m_coordinates && !other.m_coordinates;
    if (m_coordinates && other.m_coordinates) {
      // The comparison has no tolerance, so a point rebuilt from its own latitude, longitude and
      // radius may differ through rounding.
      sameCoordinates = meters(0) == other.meters(0) && meters(1) == other.meters(1) &&
                        meters(2) == other.meters(2);
    }
    return sameCoordinates && m_radii == other.m_radii &&
           sameEntries(m_rectangularMatrix, other.m_rectangularMatrix) &&
           sameEntries(m_sphericalMatrix, other.m_sphericalMatrix);
  }


  void SurfacePoint::setRectangularPoint(const Displacement &x, const Displacement &y,
                                         const Displacement &z) {
    if (!x.isValid() || !y.isValid() || !z.isValid()) {
      throw IException(IException::UserError,
                       "x, y, and z must be set to valid displacements.  One or more coordinates "
                       "have been set to an invalid displacement.",
                       TAVI_FILEINFO);
    }
    m_coordinates = Coordinates{x, y, z};
  }


  void SurfacePoint::setSphericalPoint(const Latitude &lat, const Longitude &lon,
                                       const Distance &radius) {
    if (!lat.isValid() || !lon.isValid() || !radius.isValid()) {
      throw IException(IException::UserError, "Latitude, longitude, or radius is an invalid value.",
                       TAVI_FILEINFO);
    }
    setFromLatitudinal(lat.radians(), lon.radians(), radius);
  }


  void SurfacePoint::setFromLatitudinal(double latitude, double longitude,
                                        const Distance &radius) {
    SpiceDouble rectangular[3];
    // latrec_c takes the longitude before the latitude, the reverse of this method's parameters,
    // and the radius in kilometres to suit FromNaifArray.
    latrec_c(radius.kilometers(), longitude, latitude, rectangular);
    FromNaifArray(rectangular);
  }


  void SurfacePoint::requireValidPoint() const {
    if (!Valid()) {
      throw IException(IException::ProgrammerError,
                       "A point must be set before a variance/covariance matrix can be set.",
                       TAVI_FILEINFO);
    }
  }


  double SurfacePoint::latitudeInRadians() const {
    // The second argument is a distance and so not negative, which keeps the result between -pi/2
    // and pi/2. On the polar axis, where z divided by that distance would fail, atan2 still
    // answers: (0, 0, 5) gives pi/2.
    return std::atan2(meters(2), std::hypot(meters(0), meters(1)));
  }


  double SurfacePoint::longitudeInRadians() const {
    // Longitude is undefined on the polar axis and 0 is used. Without this test atan2 would let
    // the signs of the zeros decide and could return pi.
    if (meters(0) == 0.0 && meters(1) == 0.0) {
      return 0.0;
    }
    double longitude = std::atan2(meters(1), meters(0));
    // atan2 answers from -pi to pi, while longitudes here run from 0 up to a full turn: x = 0 with
    // y = -1 gives -90 degrees and becomes 270.
    if (longitude < 0.0) {
      longitude += fullTurn;
    }
    // A negative angle too small to tell from zero rounds up to a full turn,
    // which is the same direction as 0 and outside the domain.
    return longitude < fullTurn ? longitude : 0.0;
  }


  // The cosine as the ratio of the distance from the polar axis to the
  // radius: exactly 0 on the axis, where the cosine of the computed
  // latitude, pi/2 rounded, is not.
  double SurfacePoint::cosineOfLatitude() const {
    // For (3, 0, 4) the distance from the axis is 3 and the radius 5, so the cosine is 0.6.
    const double fromAxis = std::hypot(meters(0), meters(1));
    return fromAxis / std::hypot(fromAxis, meters(2));
  }


  Distance SurfacePoint::firstRadiusForSigmas() const {
    if (!m_radii) {
      throw IException(IException::ProgrammerError,
                       "In order to calculate sigmas in meter units, the equitorial radius must "
                       "be set with a call to SetRadii.",
                       TAVI_FILEINFO);
    }
    return (*m_radii)[0];
  }


  double SurfacePoint::weight(double sigma, const char *notPositive) {
    // A sigma of 0 would make the weight infinite, so zero and negative values throw with the
    // caller's message.
    if (sigma <= 0.0) {
      throw IException(IException::ProgrammerError, notPositive, TAVI_FILEINFO);
    }
    return 1.0 / (sigma * sigma);
  }
}
