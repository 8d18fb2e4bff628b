/*
 * Converts between cube pixels, detector, focal plane, and ground or sky, and derives resolutions,
 * azimuths, surface normals and coordinate ranges from that. SetImage goes from a pixel outwards,
 * through the chain of maps or through the cube's projection; SetGround and
 * SetRightAscensionDeclination come back the other way. The outcome stays in shared state: child
 * sample, line and band, the computed flag, and the shape's intersection. Methods that probe other
 * pixels move that state, so most of them save the position first and restore it after. The maps
 * must be registered before a position is set, since the conversions use them unchecked.
 */
#include "Camera.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "AlphaCube.h"
#include "Angle.h"
#include "CameraDetectorMap.h"
#include "CameraDistortionMap.h"
#include "CameraFocalPlaneMap.h"
#include "CameraGroundMap.h"
#include "CameraSkyMap.h"
#include "Cube.h"
#include "Distance.h"
#include "IException.h"
#include "IString.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlObject.h"
#include "RingPlaneProjection.h"
#include "ShapeModel.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"
#include "TProjection.h"
#include "Target.h"

namespace Tavi {
  namespace {
    constexpr double DegreesPerRadian = 57.29577951308232;

    Latitude pastPoleLatitude(double degrees) {
      return Latitude(degrees, Angle::Degrees, Latitude::PermitPastPole);
    }

    Longitude eastLongitude(double degrees) {
      return Longitude(degrees, Angle::Degrees, Longitude::PositiveEast, Longitude::Domain0To360);
    }

    //! Takes the map over; a map that registers itself again keeps its place.
    template <typename Map>
    void replaceMap(std::unique_ptr<Map> &owned, Map *map) {
      // Resetting a unique_ptr with the pointer it already holds would delete the map and leave
      // the pointer dangling.
      if (map != owned.get()) {
        owned.reset(map);
      }
    }

    bool isPowerOfTwo(int value) {
      // A power of two has one bit set, and subtracting 1 flips it and the bits below: 8 & 7 is 0,
      // while 12 & 11 is 8. The lower bound keeps out 1, 0 and negative values.
      return value >= 2 && (value & (value - 1)) == 0;
    }

    //! A quadrant's azimuth from the angle z between the meridian and the great circle.
    double azimuthInQuadrant(int quadrant, double z, bool northernGround) {
      const bool eastward = quadrant == 1 || quadrant == 4;
      if (northernGround) {
        // The angle z opens from the pole of the ground point's own hemisphere. With z = 30
        // towards the east, a northern point gets 30, but a southern one, measured from the south,
        // gets 180 - 30 = 150.
        return eastward ? z : 360.0 - z;
      }
      return eastward ? 180.0 - z : 180.0 + z;
    }
  }

  Camera::Camera(Cube &cube)
      : Sensor(cube),
        p_samples(cube.sampleCount()),
        p_lines(cube.lineCount()),
        p_bands(cube.bandCount()) {
    SetGeometricTilingHint(128, 8);
    p_alphaCube = std::make_unique<AlphaCube>(cube);

    Pvl &label = *cube.label();
    PvlObject &taviCube = label.findObject("TaviCube");
    // A cube without a Mapping group leaves p_projection null, so code that uses the projection
    // has to know that it exists.
    if (taviCube.hasGroup("Mapping")) {
      p_projection = ProjectionFactory::CreateFromCube(label);
    }
    PvlGroup &instrument = taviCube.findGroup("Instrument");
    if (instrument.hasKeyword("ReferenceBand")) {
      p_referenceBand = toInt(instrument["ReferenceBand"][0]);
    }
  }

  Camera::~Camera() {
    p_projection.reset();
    p_alphaCube.reset();
    m_distortionMap.reset();
    m_focalPlaneMap.reset();
    m_detectorMap.reset();
    m_groundMap.reset();
    m_skyMap.reset();
  }

  void Camera::SetDistortionMap(CameraDistortionMap *map) {
    replaceMap(m_distortionMap, map);
  }

  void Camera::SetFocalPlaneMap(CameraFocalPlaneMap *map) {
    replaceMap(m_focalPlaneMap, map);
  }

  void Camera::SetDetectorMap(CameraDetectorMap *map) {
    replaceMap(m_detectorMap, map);
  }

  void Camera::SetGroundMap(CameraGroundMap *map) {
    replaceMap(m_groundMap, map);
  }

  void Camera::SetSkyMap(CameraSkyMap *map) {
    replaceMap(m_skyMap, map);
  }

  // Lets a failing step drop the surface point and report failure in one return statement, so that
  // no intersection of an earlier position is left behind.
  bool Camera::clearAndFail() {
    shape()->clearSurfacePoint();
    return false;
  }

  bool Camera::isPlaneShape() const {
    return shape()->name() == "Plane";
  }

  // Each map reads the output of the one before, so the order is fixed, and the short-circuit
  // stops at the first map that refuses. The answer of the ground map is returned as it is,
  // because SetImage has already cleared the surface point.
  bool Camera::forwardChain(double parentSample, double parentLine) {
    if (!m_detectorMap->SetParent(parentSample, parentLine) ||
        !m_focalPlaneMap->SetDetector(m_detectorMap->DetectorSample(),
                                      m_detectorMap->DetectorLine()) ||
        !m_distortionMap->SetFocalPlane(m_focalPlaneMap->FocalPlaneX(),
                                        m_focalPlaneMap->FocalPlaneY())) {
      return clearAndFail();
    }
    return m_groundMap->SetFocalPlane(m_distortionMap->UndistortedFocalPlaneX(),
                                      m_distortionMap->UndistortedFocalPlaneY(),
                                      m_distortionMap->ZDirection() * p_focalLength);
  }

  // Runs the maps in the reverse order of forwardChain and stops at parent coordinates in the
  // detector map. It neither sets the child position nor clears the surface point on failure; both
  // are left to the callers.
  bool Camera::backwardChain(double ux, double uy) {
    return m_distortionMap->SetUndistortedFocalPlane(ux, uy) &&
           m_focalPlaneMap->SetFocalPlane(m_distortionMap->FocalPlaneX(),
                                          m_distortionMap->FocalPlaneY()) &&
           m_detectorMap->SetDetector(m_focalPlaneMap->DetectorSample(),
                                      m_focalPlaneMap->DetectorLine());
  }

  // Needs a successful backwardChain first, because it reads the parent position the detector map
  // holds. The alpha cube then turns parent coordinates into those of this cube, which may be a
  // cropped or scaled part of the parent.
  void Camera::setChildFromParent() {
    p_childSample = p_alphaCube->BetaSample(m_detectorMap->ParentSample());
    p_childLine = p_alphaCube->BetaLine(m_detectorMap->ParentLine());
  }

  bool Camera::SetImage(double sample, double line) {
    p_childSample = sample;
    p_childLine = line;
    // Set before the outcome is known: a pixel that misses the target is still a position, and
    // savePosition and restorePosition must be able to return to it.
    p_pointComputed = true;
    shape()->clearSurfacePoint();

    if (usesChain()) {
      // The maps work in parent coordinates, so the pixel is converted first. The projection
      // branches below take the cube's own sample and line instead.
      return forwardChain(p_alphaCube->AlphaSample(sample), p_alphaCube->AlphaLine(line));
    }
    if (p_projection->IsSky()) {
      return setImageThroughSkyProjection(sample, line);
    }
    return setImageThroughProjection(sample, line);
  }

  bool Camera::setImageThroughSkyProjection(double sample, double line) {
    if (!p_projection->SetWorld(sample, line)) {
      return clearAndFail();
    }
    // A cast to a reference throws std::bad_cast when the projection is of another kind, so a
    // mismatch cannot pass on as a null pointer.
    TProjection &sky = dynamic_cast<TProjection &>(*p_projection);
    if (!SetRightAscensionDeclination(sky.Longitude(), sky.UniversalLatitude())) {
      return clearAndFail();
    }
    // SetRightAscensionDeclination has overwritten the child position with the projection's world
    // coordinates, which can differ from the input by rounding. The caller's exact pixel is put
    // back.
    p_childSample = sample;
    p_childLine = line;
    // A sky pixel whose line of sight misses the target gives false here although its right
    // ascension and declination have been set.
    return HasSurfaceIntersection();
  }

  bool Camera::setImageThroughProjection(double sample, double line) {
    if (!p_projection->SetWorld(sample, line)) {
      return clearAndFail();
    }
    double latitude = 0.0;
    double longitude = 0.0;
    Distance radius;
    if (isPlaneShape()) {
      // For a plane the latitude stays 0 and the ring radius serves as the distance from the
      // centre; for other shapes the radius is looked up from latitude and longitude.
      RingPlaneProjection &rings = dynamic_cast<RingPlaneProjection &>(*p_projection);
      longitude = rings.UniversalRingLongitude();
      radius = Distance(rings.UniversalRingRadius(), Distance::Meters);
    }
    else {
      TProjection &triaxial = dynamic_cast<TProjection &>(*p_projection);
      latitude = triaxial.UniversalLatitude();
      longitude = triaxial.UniversalLongitude();
      radius = LocalRadius(pastPoleLatitude(latitude), eastLongitude(longitude));
    }
    if (!radius.isValid()) {
      shape()->setHasIntersection(false);
      return false;
    }
    // Going through SetGround brings the ground, distortion, focal plane and detector maps into
    // line with the projected point, so later queries such as the resolutions refer to this pixel.
    if (!SetGround(SurfacePoint(pastPoleLatitude(latitude), eastLongitude(longitude), radius))) {
      return clearAndFail();
    }
    p_childSample = sample;
    p_childLine = line;
    shape()->setHasIntersection(true);
    return true;
  }

  bool Camera::projectCurrentPoint() {
    bool projected = false;
    if (p_projection->IsSky()) {
      // A sky projection takes declination in the place of latitude and right ascension in the
      // place of longitude.
      projected = p_projection->SetGround(Declination(), RightAscension());
    }
    else if (p_projection->projectionType() == Projection::Triaxial) {
      projected = p_projection->SetUniversalGround(UniversalLatitude(), UniversalLongitude());
    }
    else {
      // Ring projections have no latitude; the first argument is the ring radius in metres.
      projected = p_projection->SetUniversalGround(LocalRadius().meters(), UniversalLongitude());
    }
    if (projected) {
      p_childSample = p_projection->WorldX();
      p_childLine = p_projection->WorldY();
    }
    return projected;
  }

  // Expects the ground map to have just accepted a point, since it starts from the focal plane
  // position held there. The computed flag is set only after the whole way back to a pixel has
  // succeeded.
  bool Camera::RawFocalPlanetoImage() {
    if (!backwardChain(m_groundMap->FocalPlaneX(), m_groundMap->FocalPlaneY())) {
      return clearAndFail();
    }
    if (usesChain()) {
      setChildFromParent();
    }
    else if (!projectCurrentPoint()) {
      return clearAndFail();
    }
    p_pointComputed = true;
    shape()->setHasIntersection(true);
    return true;
  }

  bool Camera::SetGround(const SurfacePoint &surfacePt) {
    if (surfacePt.Valid() && m_groundMap->SetGround(surfacePt)) {
      return RawFocalPlanetoImage();
    }
    return clearAndFail();
  }

  bool Camera::SetGround(Latitude latitude, Longitude longitude) {
    Distance radius;
    if (isPlaneShape()) {
      // Ring images pass the ring radius, in kilometres, as the latitude's value.
      radius = Distance(latitude.degrees(), Distance::Kilometers);
      latitude = Latitude(0.0, Angle::Degrees);
    }
    else {
      radius = LocalRadius(latitude, longitude);
    }
    if (!radius.isValid()) {
      return clearAndFail();
    }
    return SetGround(SurfacePoint(latitude, longitude, radius));
  }

  // Passes no radius on, unlike the overload below, which takes one in metres. Both permit
  // latitudes past the pole and bring the longitude into 0 to 360, positive east.
  bool Camera::SetUniversalGround(double latitude, double longitude) {
    if (m_groundMap->SetGround(pastPoleLatitude(latitude), eastLongitude(longitude))) {
      return RawFocalPlanetoImage();
    }
    return clearAndFail();
  }

  bool Camera::SetUniversalGround(double latitude, double longitude, double radius) {
    const SurfacePoint point(pastPoleLatitude(latitude), eastLongitude(longitude),
                             Distance(radius, Distance::Meters));
    if (m_groundMap->SetGround(point)) {
      return RawFocalPlanetoImage();
    }
    return clearAndFail();
  }

  // Failure leaves the surface point as it is, so a caller that needs it gone clears it itself, as
  // setImageThroughSkyProjection does.
  bool Camera::SetRightAscensionDeclination(double ra, double dec) {
    if (!m_skyMap->SetSky(ra, dec) ||
        !backwardChain(m_skyMap->FocalPlaneX(), m_skyMap->FocalPlaneY())) {
      return false;
    }
    if (usesChain()) {
      setChildFromParent();
    }
    else {
      // A ground projection finds the pixel from latitude and longitude, so the direction must
      // also meet the surface; a sky projection needs no intersection.
      const bool projected =
          p_projection->IsSky()
              ? p_projection->SetGround(dec, ra)
              : shape()->hasIntersection() &&
                    p_projection->SetUniversalGround(UniversalLatitude(), UniversalLongitude());
      if (!projected) {
        return false;
      }
      p_childSample = p_projection->WorldX();
      p_childLine = p_projection->WorldY();
    }
    p_pointComputed = true;
    return true;
  }

  // Pixel centres lie on whole numbers, so a cube of 100 samples runs from 0.5 to 100.5, both
  // edges included.
  bool Camera::InCube() const {
    return p_childSample >= 0.5 && p_childSample <= p_samples + 0.5 && p_childLine >= 0.5 &&
           p_childLine <= p_lines + 0.5;
  }

  int Camera::ParentSamples() const {
    return p_alphaCube->AlphaSamples();
  }

  int Camera::ParentLines() const {
    return p_alphaCube->AlphaLines();
  }

  void Camera::SetFocalLength() {
    // The keyword carries the instrument code with its sign: a code of -12345 asks for
    // INS-12345_FOCAL_LENGTH.
    SetFocalLength(getDouble("INS" + QString::number(naifIkCode()) + "_FOCAL_LENGTH", 0));
  }

  void Camera::SetPixelPitch() {
    SetPixelPitch(getDouble("INS" + QString::number(naifIkCode()) + "_PIXEL_PITCH", 0));
  }

  Camera::SavedPosition Camera::savePosition() const {
    return {p_pointComputed, p_childSample, p_childLine, p_childBand};
  }

  // Runs SetImage again rather than copying numbers back, so that the maps and the shape follow
  // the position too. The band is not restored here: callers that changed it call SetBand with the
  // saved band first, so that SetImage runs in the right one. If no position was set before, only
  // the flag is reset and the maps stay at the last probe.
  void Camera::restorePosition(const SavedPosition &saved) {
    if (saved.positionSet) {
      SetImage(saved.sample, saved.line);
    }
    else {
      p_pointComputed = false;
    }
  }

  // Gives -1 without an intersection, and the methods built on it rely on that sign.
  double Camera::DetectorResolution() {
    if (!HasSurfaceIntersection()) {
      return -1.0;
    }
    double point[3];
    Coordinate(point);
    const std::vector<double> &spacecraft = bodyFixedSpacecraft();
    double difference[3];
    vsub_c(spacecraft.data(), point, difference);
    // The distance in kilometres becomes metres and is divided by the focal length counted in
    // pixels. At 100 km with a focal length of 500 and a pitch of 0.01, that is 100000 / 50000 = 2
    // metres per pixel. Focal length and pitch must share one unit.
    return vnorm_c(difference) * 1000.0 / (p_focalLength / p_pixelPitch);
  }

  double Camera::SampleResolution() {
    return DetectorResolution() * m_detectorMap->SampleScaleFactor();
  }

  double Camera::LineResolution() {
    return DetectorResolution() * m_detectorMap->LineScaleFactor();
  }

  double Camera::PixelResolution() {
    const double lineResolution = LineResolution();
    const double sampleResolution = SampleResolution();
    // A positive scale factor keeps the -1 of DetectorResolution negative, so the sign is tested
    // and not the exact value. Otherwise a miss would be averaged as if it were a resolution.
    if (lineResolution < 0.0 || sampleResolution < 0.0) {
      return -1.0;
    }
    return (lineResolution + sampleResolution) / 2.0;
  }

  double Camera::resolution() {
    return PixelResolution();
  }

  // Needs a current surface point, since the coordinate is read without a check.
  double Camera::OffNadirAngle() {
    NaifStatus::CheckErrors();
    double point[3];
    Coordinate(point);
    const std::vector<double> &spacecraft = bodyFixedSpacecraft();
    // Angle at the body's centre, in radians as vsep_c returns it, whereas the emission angle is
    // in degrees. The sum below reduces to e - b: an emission of 30 with 5 degrees at the centre
    // gives 25.
    const double b = vsep_c(point, spacecraft.data());
    const double e = EmissionAngle();
    NaifStatus::CheckErrors();
    // The third angle of the triangle of body centre, surface point and spacecraft.
    return 180.0 - (b * 180.0 / M_PI + (180.0 - e));
  }

  double Camera::GroundAzimuth(double groundLat, double groundLon, double targetLat,
                               double targetLon) {
    const bool northernGround = groundLat >= 0.0;
    const double sign = northernGround ? -1.0 : 1.0;
    // Both colatitudes are counted from the pole of the ground point's hemisphere. For a ground
    // latitude of -30 the sign is 1, so colatG is 60, and a target at -10 gets 80.
    const double colatT = (90.0 + sign * targetLat) * M_PI / 180.0;
    const double colatG = (90.0 + sign * groundLat) * M_PI / 180.0;

    if (targetLon > groundLon) {
      // Brings the two longitudes within 180 degrees of each other, so that comparing them tells
      // east from west along the shorter way. A target at 350 seen from 10 becomes -10, which is
      // 20 degrees to the west.
      while (targetLon - groundLon > 180.0) {
        targetLon -= 360.0;
      }
    }
    if (groundLon > targetLon) {
      while (groundLon - targetLon > 180.0) {
        groundLon -= 360.0;
      }
    }

    // Quadrants count from north-east: 1 north-east, 2 north-west, 3 south-west, 4 south-east.
    // Points on one parallel use 1 or 2, points on one meridian count as east, and identical
    // points have no direction and give 0.
    int quadrant = 0;
    if (targetLat > groundLat) {
      quadrant = targetLon >= groundLon ? 1 : 2;
    }
    else if (groundLat > targetLat) {
      quadrant = targetLon >= groundLon ? 4 : 3;
    }
    else if (targetLon > groundLon) {
      quadrant = 1;
    }
    else if (groundLon > targetLon) {
      quadrant = 2;
    }
    else {
      return 0.0;
    }

    // Both cosines can round past 1 in magnitude (two points on one
    // meridian), where the arc cosine has no value.
    const auto arcCosine = [](double cosine) {
      return std::acos(std::min(1.0, std::max(-1.0, cosine)));
    };
    const double delta = std::fabs(groundLon - targetLon) * M_PI / 180.0;
    // Length of the great-circle arc between the points, by the spherical law of cosines from the
    // two colatitudes and the longitude difference.
    const double dist = arcCosine(std::cos(delta) * std::sin(colatG) * std::sin(colatT) +
                                  std::cos(colatT) * std::cos(colatG));
    // Both sines are divisors below. The first is exactly 0 with the ground point on a pole, where
    // each direction is along a meridian; the second is 0 when there is no arc to follow.
    if (std::sin(colatG) == 0.0 || std::sin(dist) == 0.0) {
      return 0.0;
    }
    // The same law solved for the angle at the ground point. An arc cosine covers 0 to 180 and
    // cannot tell east from west, which is why the quadrant was worked out first.
    const double z = arcCosine((std::cos(colatT) - std::cos(dist) * std::cos(colatG)) /
                               (std::sin(dist) * std::sin(colatG))) *
                     180.0 / M_PI;
    return azimuthInQuadrant(quadrant, z, northernGround);
  }

  // Takes a half-pixel step along the surface towards the given place, finds the pixel it lands
  // on, and measures the direction between the two pixels. The distance parameter is unnamed and
  // has no effect. Null is returned without an intersection, without a valid radius, or when the
  // step cannot be brought back into the image.
  double Camera::ComputeAzimuth(Distance, double lat, double lon) {
    if (!HasSurfaceIntersection()) {
      return Null;
    }
    const SavedPosition saved = savePosition();
    NaifStatus::CheckErrors();

    double surface[3];
    Coordinate(surface);
    const Distance radius = LocalRadius();
    if (!radius.isValid()) {
      return Null;
    }
    // Only the direction towards the place counts, so its distance does not.
    double place[3];
    latrec_c(radius.kilometers(), lon * M_PI / 180.0, lat * M_PI / 180.0, place);
    double toPlace[3];
    vsub_c(place, surface, toPlace);
    double tangent[3];
    // Removes the part of the vector that points along the surface point's own direction. What
    // remains is tangent to a sphere through the point and leads along the ground.
    vperp_c(toPlace, surface, tangent);
    double unitTangent[3];
    vhat_c(tangent, unitTangent);
    double step[3];
    // The resolution is in metres and the vectors are in kilometres, hence the division: at 10
    // metres per pixel the step is 0.005 km. This must be computed before SetUniversalGround moves
    // the current point.
    vscl_c(PixelResolution() / 1000.0 * 0.5, unitTangent, step);
    double halfPixelAway[3];
    vadd_c(surface, step, halfPixelAway);

    const double s0 = Sample();
    const double l0 = Line();
    double stepRadius = 0.0;
    double stepLon = 0.0;
    double stepLat = 0.0;
    reclat_c(halfPixelAway, &stepRadius, &stepLon, &stepLat);
    stepLat *= 180.0 / M_PI;
    stepLon *= 180.0 / M_PI;
    // reclat_c returns longitudes from -180 to 180; a longitude of -30 becomes 330.
    if (stepLon < 0.0) {
      stepLon += 360.0;
    }
    // The radius of the starting point is used again, so only the direction changes. The start
    // pixel has been copied to s0 and l0 because this call overwrites it.
    if (!SetUniversalGround(stepLat, stepLon, radius.meters())) {
      SetImage(s0, l0);
      return Null;
    }

    const double ds = Sample() - s0;
    const double dl = Line() - l0;
    double azimuth = 0.0;
    // A step that lands on the very same position has no direction, and the azimuth stays 0.
    if (ds != 0.0 || dl != 0.0) {
      // Measured from increasing sample towards increasing line.
      azimuth = std::atan2(dl, ds) * DegreesPerRadian;
      // atan2 ranges over -180 to 180, so a direction of -90 is reported as 270.
      if (azimuth < 0.0) {
        azimuth += 360.0;
      }
      if (azimuth > 360.0) {
        azimuth -= 360.0;
      }
    }
    NaifStatus::CheckErrors();
    restorePosition(saved);
    return azimuth;
  }

  double Camera::SpacecraftAzimuth() {
    double lat = 0.0;
    double lon = 0.0;
    subSpacecraftPoint(lat, lon);
    return ComputeAzimuth(LocalRadius(lat, lon), lat, lon);
  }

  double Camera::SunAzimuth() {
    double lat = 0.0;
    double lon = 0.0;
    subSolarPoint(lat, lon);
    return ComputeAzimuth(LocalRadius(lat, lon), lat, lon);
  }

  double Camera::NorthAzimuth() {
    if (isPlaneShape()) {
      throw IException(IException::ProgrammerError,
                       "North Azimuth is not available for plane target shapes.", TAVI_FILEINFO);
    }
    // Without a point there is no hemisphere to choose, and no azimuth.
    if (!HasSurfaceIntersection()) {
      return Null;
    }
    if (UniversalLatitude() >= 0.0) {
      return ComputeAzimuth(LocalRadius(90.0, 0.0), 90.0, 0.0);
    }
    // South of the equator the nearer pole is used and the result is turned by half a circle. An
    // azimuth of 300 towards the south pole gives 480, brought back to 120.
    const double southAzimuth = ComputeAzimuth(LocalRadius(-90.0, 0.0), -90.0, 0.0);
    // Null is a special pixel value; adding 180 to it would hide the failure from a caller that
    // tests for it.
    if (IsSpecial(southAzimuth)) {
      return southAzimuth;
    }
    const double azimuth = southAzimuth + 180.0;
    return azimuth > 360.0 ? azimuth - 360.0 : azimuth;
  }

  // Starts with a zero vector, which is the answer for no normal; LocalPhotometricAngles
  // recognises it by its length. The position is moved while neighbours are probed, so each way
  // out has to leave it in order.
  void Camera::GetLocalNormal(double normal[3]) {
    std::fill(normal, normal + 3, 0.0);
    if (!shape()->hasIntersection()) {
      return;
    }
    const SavedPosition saved = savePosition();
    if (shape()->isDEM()) {
      const double s = Sample();
      const double l = Line();
      // Half a pixel up, down, left and right. Opposite neighbours must stay next to each other,
      // because the check below compares 0 with 1 and 2 with 3.
      const double around[4][2] = {{s, l - 0.5}, {s, l + 0.5}, {s - 0.5, l}, {s + 0.5, l}};
      double points[4][3];
      for (int i = 0; i < 4; i++) {
        double ns = around[i][0];
        double nl = around[i][1];
        // A neighbour that misses the surface is replaced by the centre, so a point at the limb
        // can still get a normal. If the centre misses as well, the zero vector stays.
        if (!SetImage(ns, nl)) {
          ns = s;
          nl = l;
          if (!SetImage(s, l)) {
            restorePosition(saved);
            return;
          }
        }
        const Latitude lat = GetLatitude();
        const Longitude lon = GetLongitude();
        const Distance radius = shape()->localRadius(lat, lon);
        latrec_c(radius.kilometers(), lon.radians(), lat.radians(), points[i]);
      }
      const auto same = [&](int a, int b) {
        return points[a][0] == points[b][0] && points[a][1] == points[b][1] &&
               points[a][2] == points[b][2];
      };
      // Neighbours that collapse onto one point span no plane.
      if (same(0, 1) || same(2, 3)) {
        restorePosition(saved);
        return;
      }
      // The last probe left the position on the right-hand neighbour; the shape's normal belongs
      // to the centre.
      SetImage(s, l);
      shape()->calculateLocalNormal({points[0], points[1], points[2], points[3]});
    }
    else {
      // Shapes that are not elevation models get four null pointers, since no neighbouring points
      // are worked out for them.
      shape()->calculateLocalNormal(QVector<double *>(4, nullptr));
    }

    if (shape()->hasNormal()) {
      // The probes set the flag as a side effect of SetImage. It is taken back if the caller had
      // no position to begin with.
      if (!saved.positionSet) {
        p_pointComputed = false;
      }
      const std::vector<double> found = shape()->normal();
      std::copy(found.begin(), found.begin() + 3, normal);
    }
    else {
      p_pointComputed = false;
    }
  }

  // Works in body-fixed coordinates with unit vectors from the surface point to the spacecraft and
  // the sun. Phase is the angle between these two; emission and incidence are their angles to the
  // normal. When success is false the three angles are left untouched.
  void Camera::LocalPhotometricAngles(Angle &phase, Angle &incidence, Angle &emission,
                                      bool &success) {
    double normal[3];
    GetLocalNormal(normal);
    success = true;
    double unitNormal[3];
    double length = 0.0;
    unorm_c(normal, unitNormal, &length);
    // unorm_c reports length 0 for the zero vector GetLocalNormal leaves when there is no normal.
    if (length == 0.0) {
      success = false;
      return;
    }
    double surface[3];
    Coordinate(surface);
    const std::vector<double> &spacecraft = bodyFixedSpacecraft();
    const std::vector<double> sun = bodyFixedSun();
    double toSpacecraft[3];
    double toSun[3];
    vsub_c(spacecraft.data(), surface, toSpacecraft);
    unorm_c(toSpacecraft, toSpacecraft, &length);
    vsub_c(sun.data(), surface, toSun);
    unorm_c(toSun, toSun, &length);
    phase.setAngle(vsep_c(toSpacecraft, toSun), Angle::Radians);
    emission.setAngle(vsep_c(toSpacecraft, unitNormal), Angle::Radians);
    incidence.setAngle(vsep_c(toSun, unitNormal), Angle::Radians);
  }

  // Leaves the position on the second pixel, so the caller has to save and restore. The span is
  // the straight-line distance in the two coordinates: (10, 20) and (13, 24) are 5 apart.
  double Camera::raDecSpan(double sample1, double line1, double sample2, double line2) {
    SetImage(sample1, line1);
    const double ra1 = RightAscension();
    const double dec1 = Declination();
    SetImage(sample2, line2);
    const double ra2 = RightAscension();
    const double dec2 = Declination();
    return std::sqrt((dec1 - dec2) * (dec1 - dec2) + (ra1 - ra2) * (ra1 - ra2));
  }

  void Camera::requireSkyOrNoProjection(const QString &what) const {
    // Lets through cubes without a projection as well as those projected to sky, and throws for
    // ground projections. The parameter is the middle of the error text.
    if (p_projection && !p_projection->IsSky()) {
      throw IException(IException::ProgrammerError,
                       "Camera::" + what + " for projected images which are not projected to sky",
                       TAVI_FILEINFO);
    }
  }

  double Camera::RaDecResolution() {
    requireSkyOrNoProjection(
        "RaDecResolution can not calculate a right ascension, declination resolution");
    const SavedPosition saved = savePosition();

    // An axis of one pixel has no second pixel centre to measure to: the
    // other axis gives the resolution, and a single pixel is measured across
    // itself, edge to edge.
    const double none = std::numeric_limits<double>::infinity();
    // Pixel centres are measured, so 101 lines have 100 steps between them: a span of 2 degrees
    // gives 0.02 per line.
    const double lineRes = p_lines > 1 ? raDecSpan(1, 1, 1, p_lines) / (p_lines - 1) : none;
    double sampleRes =
        p_samples > 1 ? raDecSpan(1, 1, p_samples, 1) / (p_samples - 1) : none;
    if (p_lines == 1 && p_samples == 1) {
      sampleRes = raDecSpan(0.5, 1, 1.5, 1);
    }

    // The band goes first, because restorePosition runs SetImage in whichever band is current.
    SetBand(saved.band);
    restorePosition(saved);
    // An axis of one pixel holds infinity and so loses to the other; for a single pixel sampleRes
    // has been replaced by a finite span.
    return std::min(sampleRes, lineRes);
  }

  // Moves the current position as it tests. The success of the conversion is checked first, since
  // Line and Sample would otherwise belong to an earlier point.
  bool Camera::landsInside(double ra, double dec) {
    return SetRightAscensionDeclination(ra, dec) && Line() >= 0.5 && Line() <= p_lines &&
           Sample() >= 0.5 && Sample() <= p_samples;
  }

  void Camera::widenRaDecRange() {
    p_minra = std::min(p_minra, RightAscension());
    p_maxra = std::max(p_maxra, RightAscension());
    p_mindec = std::min(p_mindec, Declination());
    p_maxdec = std::max(p_maxdec, Declination());
  }

  void Camera::computeRaDecRange() {
    p_raDecRangeComputed = true;
    p_minra = p_mindec = DBL_MAX;
    // The lowest double is -DBL_MAX; DBL_MIN is the smallest positive one and would beat negative
    // declinations as a starting maximum.
    p_maxra = p_maxdec = -DBL_MAX;

    // When the geometry is the same in each band, one pass is enough.
    const int lastBand = IsBandIndependent() ? 1 : p_bands;
    for (int band = 1; band <= lastBand; band++) {
      SetBand(band);
      for (int line = 1; line <= p_lines; line++) {
        const bool wholeLine = line == 1 || line == p_lines;
        // Visits the image's border: the first and last lines in full, the others at their two
        // ends. A cube of 100 samples by 50 lines takes 2 * 100 + 48 * 2 = 296 positions instead
        // of 5000. The lower bound of 1 keeps the loop moving when there is a single sample, where
        // the step would be 0.
        const int sampleStep = wholeLine ? 1 : std::max(p_samples - 1, 1);
        for (int sample = 1; sample <= p_samples; sample += sampleStep) {
          SetImage(sample, line);
          widenRaDecRange();
        }
      }
    }

    // A pole inside the image does not show on its border. All right ascensions meet there, so the
    // range becomes the full circle and the declination is extended to the pole.
    if (landsInside(0.0, 90.0)) {
      p_maxdec = 90.0;
      p_minra = 0.0;
      p_maxra = 360.0;
    }
    if (landsInside(0.0, -90.0)) {
      p_mindec = -90.0;
      p_minra = 0.0;
      p_maxra = 360.0;
    }

    // Eleven declinations from the minimum to the maximum; when the two are
    // equal the one declination is tried once.
    const double step = (p_maxdec - p_mindec) / 10.0;
    for (int i = 0; i <= 10; i++) {
      // An image across right ascension 0 has border values near both 0 and 360, which do not
      // bound it. One hit on that meridian is enough to take the full circle. With declinations
      // from 10 to 20 the tries are 10, 11, and so on up to 20.
      if (landsInside(0.0, p_mindec + i * step)) {
        p_minra = 0.0;
        p_maxra = 360.0;
        break;
      }
      if (step == 0.0) {
        break;
      }
    }
  }

  bool Camera::RaDecRange(double &minra, double &maxra, double &mindec, double &maxdec) {
    requireSkyOrNoProjection(
        "RaDecRange can not calculate a right ascension, declination range");
    const SavedPosition saved = savePosition();
    // The border walk is expensive, so its result is kept and later calls copy the stored limits.
    // The position is saved before it because the walk changes both band and pixel.
    if (!p_raDecRangeComputed) {
      computeRaDecRange();
    }
    minra = p_minra;
    maxra = p_maxra;
    mindec = p_mindec;
    maxdec = p_maxdec;
    SetBand(saved.band);
    restorePosition(saved);
    return true;
  }

  // Takes the times at two opposite outer corners in each band, so it assumes the extremes lie
  // there. It leaves the band and position at the last probe; LoadCache sets its own afterwards.
  std::pair<double, double> Camera::StartEndEphemerisTimes() {
    const double unset = -DBL_MAX;
    double start = unset;
    double end = unset;
    for (int band = 1; band <= p_bands; band++) {
      SetBand(band);
      // Half a pixel before the first centre is the outer edge of the image; the second probe adds
      // 0.5 to reach the far edge.
      SetImage(0.5, 0.5);
      const double t1 = time().Et();
      SetImage(p_alphaCube->BetaSamples() + 0.5, p_alphaCube->BetaLines() + 0.5);
      const double t2 = time().Et();
      // The unset value is the lowest double and would win each minimum, so the first band
      // replaces it outright. It survives only when there are no bands, which is the error below.
      if (band == 1) {
        start = std::min(t1, t2);
        end = std::max(t1, t2);
      }
      start = std::min({start, t1, t2});
      end = std::max({end, t1, t2});
    }
    if (start == unset || end == unset) {
      throw IException(IException::ProgrammerError,
                       "Unable to find time range for the spice kernels", TAVI_FILEINFO);
    }
    return {start, end};
  }

  int Camera::CacheSize(double startTime, double endTime) {
    // A single time needs one entry. Otherwise there is one for each line edge: 1000 lines have
    // 1001.
    return startTime == endTime ? 1 : p_alphaCube->BetaLines() + 1;
  }

  void Camera::LoadCache() {
    const bool ignoredProjection = p_ignoreProjection;
    // Set for the time and resolution probes, and put back to its earlier value before the cache
    // is built.
    p_ignoreProjection = true;
    const std::pair<double, double> times = StartEndEphemerisTimes();
    const int size = CacheSize(times.first, times.second);

    SetImage(p_alphaCube->BetaSamples() / 2, p_alphaCube->BetaLines() / 2);
    // A hundredth of a pixel: 2 metres per pixel gives a tolerance of 0.02 metres. PixelResolution
    // returns -1 on a miss, which the sign test below picks up.
    double tolerance = PixelResolution() / 100.0;
    if (tolerance < 0.0) {
      // No ground at the image centre: the resolution a pixel would have at
      // the spacecraft's altitude (or at unit distance, for the sky).
      const double distance = target()->isSky() ? 1.0 : SpacecraftAltitude() * 1000.0;
      // The formula of DetectorResolution rearranged, with the altitude for the distance: a pitch
      // of 0.01, a focal length of 500 and 100 km give 2 metres per pixel, hence 0.02.
      tolerance = p_pixelPitch * distance / p_focalLength / 100.0;
    }
    p_ignoreProjection = ignoredProjection;

    iTime start;
    start = times.first;
    iTime end;
    end = times.second;
    createCache(start, end, size, tolerance);
    // The qualified name calls the Sensor version directly, passing by an override in a derived
    // camera. Time and band then start from the beginning of the image instead of the last probe.
    Sensor::setTime(start);
    SetBand(1);
  }

  void Camera::SetGeometricTilingHint(int startSize, int endSize) {
    // The pair 2 and 2 is accepted ahead of the checks, which it would fail because a start size
    // must be at least 4.
    if (startSize == 2 && endSize == 2) {
      m_geometricTilingStartSize = startSize;
      m_geometricTilingEndSize = endSize;
      return;
    }
    const QString prefix = "Camera::SetGeometricTilingHint ";
    if (startSize < endSize) {
      throw IException(IException::ProgrammerError,
                       prefix + "End size must be smaller than the start size", TAVI_FILEINFO);
    }
    if (startSize < 4) {
      throw IException(IException::ProgrammerError, prefix + "Start size must be at least 4",
                       TAVI_FILEINFO);
    }
    if (!isPowerOfTwo(startSize)) {
      throw IException(IException::ProgrammerError, prefix + "Start size must be a power of 2",
                       TAVI_FILEINFO);
    }
    // The end size may be at most half the start size: with 128 it can go up to 64. The members
    // are assigned after the last check, so a refused pair leaves the old hint in force.
    if (!isPowerOfTwo(endSize) || endSize > startSize / 2) {
      throw IException(IException::ProgrammerError,
                       prefix + "End size must be a power of 2 less than the start size, but "
                                "greater than 2",
                       TAVI_FILEINFO);
    }
    m_geometricTilingStartSize = startSize;
    m_geometricTilingEndSize = endSize;
  }

  void Camera::GetGeometricTilingHint(int &startSize, int &endSize) const {
    startSize = m_geometricTilingStartSize;
    endSize = m_geometricTilingEndSize;
  }

  // Lists the corners around the pixel in turn, so they can be joined as a polygon. Offsets are
  // from the pixel's centre in the unit of the pitch: a pitch of 0.01 with a scale factor of 2
  // gives -0.01 and 0.01.
  QList<QPointF> Camera::PixelIfovOffsets() {
    const double halfWidth = p_pixelPitch * m_detectorMap->SampleScaleFactor() / 2.0;
    const double halfHeight = p_pixelPitch * m_detectorMap->LineScaleFactor() / 2.0;
    return {QPointF(-halfWidth, -halfHeight), QPointF(halfWidth, -halfHeight),
            QPointF(halfWidth, halfHeight), QPointF(-halfWidth, halfHeight)};
  }

  bool Camera::IsBandIndependent() {
    return true;
  }

  void Camera::SetBand(int band) {
    // Only records the band; the current point is not recomputed, so a position for the new band
    // needs another SetImage.
    p_childBand = band;
  }

  int Camera::SpkTargetId() const {
    return naifSpkCode();
  }

  int Camera::SpkCenterId() const {
    return naifBodyCode();
  }

  namespace {
    //! Brings a longitude pair into its domain, moving both ends alike.
    void intoDomain(double &minimum, double &maximum, int domain) {
      const double low = domain == 360 ? 0.0 : -180.0;
      const double high = domain == 360 ? 360.0 : 180.0;
      // Only the minimum is tested, and both ends move together to keep the width. In the 360
      // domain, -20 to 10 becomes 340 to 370, so the maximum may lie beyond the domain's end.
      while (minimum < low) {
        minimum += 360.0;
        maximum += 360.0;
      }
      while (minimum > high) {
        minimum -= 360.0;
        maximum -= 360.0;
      }
    }

    /*
     * A cached longitude pair in a Mapping group's conventions: the pair of
     * its domain, reversed and negated for the other direction, brought into
     * the domain. True when it spans the domain.
     */
    bool longitudesIn(bool domain180, bool reversed, std::pair<double, double> in360,
                      std::pair<double, double> in180, double &minimum, double &maximum) {
      minimum = domain180 ? in180.first : in360.first;
      maximum = domain180 ? in180.second : in360.second;
      // Negating swaps the order of the ends, so the minimum comes from the old maximum. East
      // longitudes 10 to 40 become -40 to -10, which the 360 domain turns into 320 to 350.
      if (reversed) {
        const double first = minimum;
        minimum = -maximum;
        maximum = -first;
      }
      intoDomain(minimum, maximum, domain180 ? 180 : 360);
      // The one-degree margin accepts ranges taken from pixels that stop just short of a full
      // turn: 0.2 to 359.6 counts as the whole domain.
      return maximum - minimum > 359.0;
    }

    QString upperValue(const PvlGroup &mapping, const char *keyword) {
      // A missing keyword yields an empty text that equals none of the values compared with. The
      // callers then fall to the 360 domain, the unreversed direction and planetocentric latitude.
      return mapping.hasKeyword(keyword) ? mapping[keyword][0].toUpper() : QString();
    }
  }

  void Camera::GroundRangeResolution() {
    if (target()->shape()->name() == "Plane") {
      throw IException(IException::ProgrammerError,
                       QString("Images with plane targets should use Camera method "
                               "RingRangeResolution ") +
                           "instead of GroundRangeResolution",
                       TAVI_FILEINFO);
    }
    if (m_groundRange.groundComputed) {
      return;
    }
    // The search over the image moves band and position. Both are restored before the check for a
    // miss, so the caller's position is back in place even when the exception is thrown.
    const SavedPosition saved = savePosition();
    m_groundRange.computeGround(*this);
    SetBand(saved.band);
    restorePosition(saved);
    if (m_groundRange.groundMissed()) {
      throw IException(IException::UnclassifiedError, "Camera missed planet or SPICE data off.",
                       TAVI_FILEINFO);
    }
  }

  void Camera::ringRangeResolution() {
    if (m_groundRange.ringComputed) {
      return;
    }
    const SavedPosition saved = savePosition();
    m_groundRange.computeRing(*this);
    SetBand(saved.band);
    restorePosition(saved);
    if (m_groundRange.ringMissed()) {
      throw IException(IException::UnclassifiedError,
                       "RingPlane ShapeModel - Camera missed plane or SPICE data off.",
                       TAVI_FILEINFO);
    }
  }

  bool Camera::GroundRange(double &minlat, double &maxlat, double &minlon, double &maxlon,
                           Pvl &pvl) {
    GroundRangeResolution();
    Distance radii[3];
    this->radii(radii);
    double equatorial = radii[0].meters();
    double polar = radii[2].meters();
    const PvlGroup &mapping = pvl.findGroup("Mapping", Pvl::Traverse);
    // Radii given in the map take precedence over the camera's own, one by one, so that a
    // planetographic latitude fits the map's ellipsoid.
    if (mapping.hasKeyword("EquatorialRadius")) {
      equatorial = toDouble(mapping["EquatorialRadius"][0]);
    }
    if (mapping.hasKeyword("PolarRadius")) {
      polar = toDouble(mapping["PolarRadius"][0]);
    }

    minlat = m_groundRange.minimumLatitude;
    maxlat = m_groundRange.maximumLatitude;
    if (upperValue(mapping, "LatitudeType") == "PLANETOGRAPHIC") {
      // The tangent of a planetographic latitude is that of the planetocentric one times the
      // squared ratio of the radii. With a ratio of 1.1 the factor is 1.21, and 45 degrees becomes
      // about 50.4.
      const double ratio = (equatorial / polar) * (equatorial / polar);
      for (double *latitude : {&minlat, &maxlat}) {
        // At the poles both kinds of latitude agree and the tangent has no usable value, so 90 and
        // -90 pass unchanged.
        if (std::fabs(*latitude) < 90.0) {
          *latitude = std::atan(std::tan(*latitude * M_PI / 180.0) * ratio) * 180.0 / M_PI;
        }
      }
    }

    return longitudesIn(upperValue(mapping, "LongitudeDomain") == "180",
                        upperValue(mapping, "LongitudeDirection") == "POSITIVEWEST",
                        {m_groundRange.minimumLongitude, m_groundRange.maximumLongitude},
                        {m_groundRange.minimumLongitude180, m_groundRange.maximumLongitude180},
                        minlon, maxlon);
  }

  bool Camera::ringRange(double &minRingRadius, double &maxRingRadius, double &minRingLongitude,
                         double &maxRingLongitude, Pvl &pvl) {
    ringRangeResolution();
    const PvlGroup &mapping = pvl.findGroup("Mapping", Pvl::Traverse);
    minRingRadius = m_groundRange.minimumRingRadius;
    maxRingRadius = m_groundRange.maximumRingRadius;
    // Rings follow the same steps as ground longitudes, with CLOCKWISE as the reversed direction.
    // The radii are handed on as cached, without conversion.
    return longitudesIn(upperValue(mapping, "RingLongitudeDomain") == "180",
                        upperValue(mapping, "RingLongitudeDirection") == "CLOCKWISE",
                        {m_groundRange.minimumRingLongitude, m_groundRange.maximumRingLongitude},
                        {m_groundRange.minimumRingLongitude180,
                         m_groundRange.maximumRingLongitude180},
                        minRingLongitude, maxRingLongitude);
  }

  bool Camera::IntersectsLongitudeDomain(Pvl &pvl) {
    double minlat = 0.0;
    double maxlat = 0.0;
    double minlon = 0.0;
    double maxlon = 0.0;
    // The limits are thrown away; what counts is whether the longitudes span the domain set in the
    // map.
    return GroundRange(minlat, maxlat, minlon, maxlon, pvl);
  }

  void Camera::BasicMapping(Pvl &map) {
    // Runs first so that a camera that misses the target throws before the caller's map is
    // touched. The cached limits are written without conversion, which is why the latitude type,
    // direction and domain below are fixed to the matching conventions.
    GroundRangeResolution();
    const std::vector<Distance> radii = target()->radii();
    PvlGroup mapping("Mapping");
    mapping += PvlKeyword("TargetName", target()->name());
    mapping += PvlKeyword("EquatorialRadius", toString(radii[0].meters(), 14), "meters");
    mapping += PvlKeyword("PolarRadius", toString(radii[2].meters(), 14), "meters");
    mapping += PvlKeyword("LatitudeType", "Planetocentric");
    mapping += PvlKeyword("LongitudeDirection", "PositiveEast");
    mapping += PvlKeyword("LongitudeDomain", "360");
    mapping += PvlKeyword("MinimumLatitude", toString(m_groundRange.minimumLatitude, 14));
    mapping += PvlKeyword("MaximumLatitude", toString(m_groundRange.maximumLatitude, 14));
    mapping += PvlKeyword("MinimumLongitude", toString(m_groundRange.minimumLongitude, 14));
    mapping += PvlKeyword("MaximumLongitude", toString(m_groundRange.maximumLongitude, 14));
    mapping += PvlKeyword("PixelResolution", toString(m_groundRange.minimumResolution, 14));
    mapping += PvlKeyword("ProjectionName", "Sinusoidal");
    map.addGroup(mapping);
  }

  void Camera::basicRingMapping(Pvl &map) {
    // Checked before the ring search, so that another shape gets an error telling the user how to
    // attach the right one.
    if (target()->shape()->name() != "Plane") {
      throw IException(IException::UserError,
                       QString("A ring plane projection has been requested on an image whose "
                               "shape is not a ring plane.  ") +
                           "Rerun attachnav with shape=RINGPLANE.  ",
                       TAVI_FILEINFO);
    }
    PvlGroup mapping("Mapping");
    mapping += PvlKeyword("TargetName", target()->name());
    mapping += PvlKeyword("RingLongitudeDirection", "CounterClockwise");
    mapping += PvlKeyword("RingLongitudeDomain", "360");
    ringRangeResolution();
    mapping += PvlKeyword("MinimumRingRadius", toString(m_groundRange.minimumRingRadius, 14));
    mapping += PvlKeyword("MaximumRingRadius", toString(m_groundRange.maximumRingRadius, 14));
    mapping +=
        PvlKeyword("MinimumRingLongitude", toString(m_groundRange.minimumRingLongitude, 14));
    mapping +=
        PvlKeyword("MaximumRingLongitude", toString(m_groundRange.maximumRingLongitude, 14));
    mapping += PvlKeyword("PixelResolution", toString(m_groundRange.minimumResolution, 14));
    mapping += PvlKeyword("ProjectionName", "Planar");
    map.addGroup(mapping);
  }

  double Camera::HighestImageResolution() {
    GroundRangeResolution();
    // The highest resolution is the smallest ground size per pixel, hence the minimum here and the
    // maximum in LowestImageResolution.
    return m_groundRange.minimumResolution;
  }

  double Camera::LowestImageResolution() {
    GroundRangeResolution();
    return m_groundRange.maximumResolution;
  }
}
