/*
 * Places one observed point on the target and answers questions about it. There are two ways in: a
 * look direction is rotated into the body-fixed frame and intersected with the shape, while a
 * ground point is stored in the shape first and the look derived from it. Both leave the look in
 * m_lookB and the point in the shape model, where the angle, distance and solar time queries find
 * it. The time has to be set before the point, because setTime clears the point. Queries about the
 * point need a set that succeeded.
 */
#include "Sensor.h"

#include <cmath>
#include <vector>

#include "Angle.h"
#include "Distance.h"
#include "IException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "ShapeModel.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SpacecraftPosition.h"
#include "SurfacePoint.h"
#include "Target.h"

namespace Tavi {
  namespace {
    constexpr double KilometersPerAu = 149597870.691;
    constexpr double DegreesPerRadian = 57.29577951308232;

    // Lets a latitude beyond 90 degrees through instead of holding callers to the poles.
    Latitude pastPoleLatitude(double degrees) {
      return Latitude(degrees, Angle::Degrees, Latitude::PermitPastPole);
    }

    Longitude eastLongitude(double degrees) {
      return Longitude(degrees, Angle::Degrees, Longitude::PositiveEast, Longitude::Domain0To360);
    }

    // One NaN or infinite component is enough to reject the vector.
    bool isFinite(const double v[3]) {
      return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
    }

    double distanceBetween(const double a[3], const double b[3]) {
      double difference[3];
      vsub_c(a, b, difference);
      return vnorm_c(difference);
    }
  }

  Sensor::Sensor(Cube &cube) : Spice(cube) {
  }

  Sensor::~Sensor() = default;

  // The target is asked on each call because IgnoreElevationModel can swap its shape; a pointer
  // kept across that swap could refer to the shape no longer in use.
  ShapeModel *Sensor::shape() const {
    return target()->shape();
  }

  // Returns the cached rotations and spacecraft position, refilling them first when the time or
  // one of the three change counts differs. An empty et compares unequal to every time, so the
  // first call, and the first after setTime, always refills. The cache is mutable so that const
  // queries can do this.
  const Sensor::TimeGeometry &Sensor::timeGeometry() const {
    const double et = time().Et();
    SpiceRotation &bodyTurn = *bodyRotation();
    SpiceRotation &cameraTurn = *instrumentRotation();
    const SpicePosition &position = *instrumentPosition();
    if (m_timeGeometry.et != et ||
        m_timeGeometry.bodyRotationChanges != bodyTurn.changeCount() ||
        m_timeGeometry.instrumentRotationChanges != cameraTurn.changeCount() ||
        m_timeGeometry.instrumentPositionChanges != position.changeCount()) {
      const std::vector<double> body = bodyTurn.Matrix();
      const std::vector<double> camera = cameraTurn.Matrix();
      std::copy(body.begin(), body.begin() + 9, &m_timeGeometry.j2000ToBody[0][0]);
      std::copy(camera.begin(), camera.begin() + 9, &m_timeGeometry.j2000ToCamera[0][0]);
      // Multiplies j2000ToBody by the transpose of j2000ToCamera. A rotation's transpose is its
      // inverse, so the product goes camera to J2000 to body in one step.
      mxmt_c(m_timeGeometry.j2000ToBody, m_timeGeometry.j2000ToCamera,
             m_timeGeometry.cameraToBody);
      m_timeGeometry.spacecraft.assign(3, 0.0);
      instrumentPosition(m_timeGeometry.spacecraft.data());
      // The keys are stored last, once the matrices and the position they describe are in place.
      m_timeGeometry.et = et;
      m_timeGeometry.bodyRotationChanges = bodyTurn.changeCount();
      m_timeGeometry.instrumentRotationChanges = cameraTurn.changeCount();
      m_timeGeometry.instrumentPositionChanges = position.changeCount();
    }
    return m_timeGeometry;
  }

  // The reference points into the cache, so a later refill changes the values a caller sees
  // through it.
  const std::vector<double> &Sensor::bodyFixedSpacecraft() const {
    return timeGeometry().spacecraft;
  }

  std::vector<double> Sensor::bodyFixedSun() const {
    std::vector<double> sun(3);
    sunPosition(sun.data());
    return sun;
  }

  // Dropping the cached time forces a refill even if the same time is set again, and the old
  // surface point goes because it was found from another geometry.
  void Sensor::setTime(const iTime &time) {
    Spice::setTime(time);
    m_timeGeometry.et.reset();
    shape()->clearSurfacePoint();
  }

  // Rotation keeps the length of v, so m_lookB is only as long as the vector passed in. The look
  // is stored before the sky test, which lets right ascension and declination be answered for a
  // sky target although false is returned.
  bool Sensor::SetLookDirection(const double v[3]) {
    const TimeGeometry &geometry = timeGeometry();
    mxv_c(geometry.cameraToBody, v, m_lookB);
    m_newLookB = true;

    if (target()->isSky()) {
      shape()->setHasIntersection(false);
      return false;
    }
    return shape()->intersectRay(geometry.spacecraft.data(), m_lookB);
  }

  bool Sensor::SetLookDirectionAlong(double x, double y, double z) {
    NaifStatus::CheckErrors();
    const double direction[3] = {x, y, z};
    double unit[3];
    // The unit vector cannot fail; the intersection checks the error state after it.
    vhat_c(direction, unit);
    return SetLookDirection(unit);
  }

  // The J2000 direction is taken into the camera frame only so that SetLookDirection can serve as
  // the common path; it rotates the vector on into the body frame.
  bool Sensor::SetRightAscensionDeclination(double ra, double dec) {
    double lookJ[3];
    radrec_c(1.0, ra * M_PI / 180.0, dec * M_PI / 180.0, lookJ);
    double lookC[3];
    mxv_c(timeGeometry().j2000ToCamera, lookJ, lookC);
    return SetLookDirection(lookC);
  }

  // The old point is cleared before the sky test, so a refused call does not leave the previous
  // point behind.
  bool Sensor::SetGround(const SurfacePoint &surfacePt, bool backCheck) {
    shape()->clearSurfacePoint();
    if (target()->isSky()) {
      return false;
    }
    shape()->setSurfacePoint(surfacePt);
    return SetGroundLocal(backCheck);
  }

  // Callers have already cleared the old point and turned away sky targets; neither is checked
  // here.
  bool Sensor::setUniversalPoint(double latitude, double longitude, const Distance &radius,
                                 bool backCheck) {
    SurfacePoint point;
    point.SetSpherical(pastPoleLatitude(latitude), eastLongitude(longitude), radius);
    shape()->setSurfacePoint(point);
    return SetGroundLocal(backCheck);
  }

  bool Sensor::SetUniversalGround(double latitude, double longitude, bool backCheck) {
    shape()->clearSurfacePoint();
    if (target()->isSky()) {
      return false;
    }
    // The shape supplies the radius, so the point lies on the surface model in use at this moment.
    const Distance radius = LocalRadius(pastPoleLatitude(latitude), eastLongitude(longitude));
    // An elevation model without data there has no point to give.
    if (!radius.isValid()) {
      return false;
    }
    return setUniversalPoint(latitude, longitude, radius, backCheck);
  }

  bool Sensor::SetUniversalGround(double latitude, double longitude, double radius,
                                  bool backCheck) {
    shape()->clearSurfacePoint();
    if (target()->isSky()) {
      return false;
    }
    return setUniversalPoint(latitude, longitude, Distance(radius, Distance::Meters), backCheck);
  }

  // Finishes every ground route: derives the look from the point already stored in the shape and,
  // with backCheck, rejects a point facing away from the spacecraft. An emission angle of exactly
  // 90 degrees still passes. Without backCheck a point on the far side is accepted.
  bool Sensor::SetGroundLocal(bool backCheck) {
    ShapeModel &surface = *shape();
    const SurfacePoint *point = surface.surfaceIntersection();
    if (!point || !point->Valid()) {
      return false;
    }
    const std::vector<double> &spacecraft = bodyFixedSpacecraft();
    // Point minus spacecraft, in kilometres: a point at (1700, 0, 0) seen from (1800, 0, 0) gives
    // (-100, 0, 0), whose length is the slant distance.
    m_lookB[0] = point->GetX().kilometers() - spacecraft[0];
    m_lookB[1] = point->GetY().kilometers() - spacecraft[1];
    m_lookB[2] = point->GetZ().kilometers() - spacecraft[2];
    m_newLookB = true;

    surface.setHasIntersection(true);
    // A look of no number, from a spacecraft position of no number, has an
    // emission angle of 90 degrees through its zero unit vector, yet sees nothing.
    if (backCheck && (!isFinite(m_lookB) || std::fabs(surface.emissionAngle(spacecraft)) > 90.0)) {
      surface.clearSurfacePoint();
      surface.setHasIntersection(false);
      return false;
    }
    return true;
  }

  void Sensor::IgnoreElevationModel(bool ignore) {
    if (ignore) {
      target()->setShapeEllipsoid();
    }
    else {
      target()->restoreShape();
    }
  }

  bool Sensor::HasSurfaceIntersection() const {
    return shape()->hasIntersection();
  }

  // The shape's point is used without a null test, here and in the getters below, so a point must
  // have been set first.
  void Sensor::Coordinate(double p[3]) const {
    const SurfacePoint *point = shape()->surfaceIntersection();
    p[0] = point->GetX().kilometers();
    p[1] = point->GetY().kilometers();
    p[2] = point->GetZ().kilometers();
  }

  SurfacePoint Sensor::GetSurfacePoint() const {
    return *shape()->surfaceIntersection();
  }

  Latitude Sensor::GetLatitude() const {
    return shape()->surfaceIntersection()->GetLatitude();
  }

  Longitude Sensor::GetLongitude() const {
    return shape()->surfaceIntersection()->GetLongitude();
  }

  double Sensor::UniversalLatitude() const {
    return GetLatitude().degrees();
  }

  double Sensor::UniversalLongitude() const {
    return GetLongitude().degrees();
  }

  Distance Sensor::LocalRadius() const {
    return shape()->surfaceIntersection()->GetLocalRadius();
  }

  Distance Sensor::LocalRadius(const Latitude &lat, const Longitude &lon) {
    return shape()->localRadius(lat, lon);
  }

  Distance Sensor::LocalRadius(double lat, double lon) {
    return LocalRadius(pastPoleLatitude(lat), eastLongitude(lon));
  }

  double Sensor::EmissionAngle() const {
    return shape()->emissionAngle(bodyFixedSpacecraft());
  }

  double Sensor::IncidenceAngle() const {
    return shape()->incidenceAngle(bodyFixedSun());
  }

  double Sensor::PhaseAngle() const {
    return shape()->phaseAngle(bodyFixedSpacecraft(), bodyFixedSun());
  }

  // Multiplying by the transpose undoes the rotation made in SetLookDirection.
  void Sensor::LookDirection(double v[3]) const {
    mtxv_c(timeGeometry().cameraToBody, m_lookB, v);
  }

  // Clears the flag so that both angles are computed once per look. The length of m_lookB does not
  // matter, as the range is discarded.
  void Sensor::computeRaDec() {
    m_newLookB = false;
    double lookJ[3];
    mtxv_c(timeGeometry().j2000ToBody, m_lookB, lookJ);
    double range = 0.0;
    recrad_c(lookJ, &range, &m_ra, &m_dec);
    m_ra *= DegreesPerRadian;
    m_dec *= DegreesPerRadian;
  }

  double Sensor::RightAscension() {
    if (m_newLookB) {
      computeRaDec();
    }
    return m_ra;
  }

  double Sensor::Declination() {
    if (m_newLookB) {
      computeRaDec();
    }
    return m_dec;
  }

  void Sensor::SpacecraftSurfaceVector(double scSurfaceVector[3]) const {
    std::copy(m_lookB, m_lookB + 3, scSurfaceVector);
  }

  double Sensor::SlantDistance() const {
    double point[3];
    Coordinate(point);
    return distanceBetween(point, bodyFixedSpacecraft().data());
  }

  // Measures to the surface at the sub-spacecraft point, not to the observed point, so no
  // intersection is needed. Note that latrec_c takes longitude before latitude.
  double Sensor::SpacecraftAltitude() {
    const std::vector<double> &spacecraft = bodyFixedSpacecraft();
    double lat = 0.0;
    double lon = 0.0;
    subSpacecraftPoint(lat, lon);
    const double radius = LocalRadius(lat, lon).kilometers();
    double below[3];
    latrec_c(radius, lon * M_PI / 180.0, lat * M_PI / 180.0, below);
    return distanceBetween(spacecraft.data(), below);
  }

  double Sensor::SolarDistance() const {
    double point[3];
    Coordinate(point);
    // The temporary sun vector lives until the end of this expression, which keeps its data
    // pointer valid during the call.
    return distanceBetween(bodyFixedSun().data(), point) / KilometersPerAu;
  }

  double Sensor::LocalSolarTime() {
    double lat = 0.0;
    double lon = 0.0;
    subSolarPoint(lat, lon);
    // Fifteen degrees make an hour, and the 180 puts noon under the sun. With the point at 10 and
    // the sun at 350 degrees this gives -10.67, which wraps to 13.33 hours, 20 degrees past noon.
    double hours = (UniversalLongitude() - lon + 180.0) / 15.0;
    if (hours < 0.0) {
      hours += 24.0;
    }
    // Only values past 24 wrap: the point 180 degrees east of the sun is at 24.
    if (hours > 24.0) {
      hours -= 24.0;
    }
    return hours;
  }

  double Sensor::resolution() {
    return 1.0;
  }

  // A camera that does not override this raises a programmer error when asked for its offsets.
  QList<QPointF> Sensor::PixelIfovOffsets() {
    throw IException(IException::ProgrammerError,
                     "Pixel Ifov offsets not implemented for this camera.", TAVI_FILEINFO);
  }
}
