/*
 * Links the focal plane to the ground through the camera's sensor state, and differentiates that
 * link. SetFocalPlane and SetGround move the sensor, and SetGround also stores the resulting
 * focal-plane position. GetXY projects a point without storing that position, but it remembers the
 * point's J2000 look vector in p_lookJ. The three GetdXYd methods differentiate about that
 * remembered look, so a successful GetXY for the same point and time must come before them.
 */
#include "CameraGroundMap.h"

#include <cmath>

#include "Camera.h"
#include "CameraDistortionMap.h"
#include "Distance.h"
#include "FocalPlaneProjection.h"
#include "Latitude.h"
#include "Longitude.h"
#include "ShapeModel.h"
#include "SpacecraftPosition.h"
#include "SurfacePoint.h"
#include "Target.h"

namespace Tavi {
  CameraGroundMap::CameraGroundMap(Camera *parent) : p_camera(parent) {
    p_camera->SetGroundMap(this);
  }

  CameraGroundMap::~CameraGroundMap() = default;

  bool CameraGroundMap::SetFocalPlane(double ux, double uy, double uz) {
    return p_camera->SetLookDirectionAlong(ux, uy, uz);
  }

  // The point needs a radius before the sensor can use it. For a plane it comes from the latitude
  // argument, and a negative value is raised to 0; otherwise the camera supplies the local radius,
  // and an invalid one ends the call before the sensor is changed.
  bool CameraGroundMap::SetGround(const Latitude &lat, const Longitude &lon) {
    if (p_camera->target()->shape()->name() == "Plane") {
      // Ring images pass the ring radius, in metres, as the latitude's value.
      const double radius = std::max(lat.degrees(), 0.0);
      return SetGround(SurfacePoint(Latitude(0.0, Angle::Degrees), lon,
                                    Distance(radius, Distance::Meters)));
    }
    const Distance radius = p_camera->LocalRadius(lat, lon);
    if (!radius.isValid()) {
      return false;
    }
    return SetGround(SurfacePoint(lat, lon, radius));
  }

  // On failure the stored focal-plane position is still that of an earlier call, so test the
  // result before reading FocalPlaneX or FocalPlaneY. The qualified call runs Sensor's version
  // even if Camera overrides it.
  bool CameraGroundMap::SetGround(const SurfacePoint &surfacePoint) {
    if (!p_camera->Sensor::SetGround(surfacePoint, true)) {
      return false;
    }
    LookCtoFocalPlaneXY();
    return true;
  }

  double CameraGroundMap::signedFocalLength() const {
    return p_camera->FocalLength() * p_camera->DistortionMap()->ZDirection();
  }

  void CameraGroundMap::LookCtoFocalPlaneXY() {
    double lookC[3];
    p_camera->Sensor::LookDirection(lookC);
    // Stretches the look until its z equals the signed focal length. For a focal length of 100 and
    // a look of (0.1, 0, 2), the scale is 50 and x is 5; a z direction of -1 turns that into -5.
    // The look's z must not be zero.
    const double scale = signedFocalLength() / lookC[2];
    p_focalPlaneX = lookC[0] * scale;
    p_focalPlaneY = lookC[1] * scale;
  }

  bool CameraGroundMap::GetXY(const SurfacePoint &point, double *cudx, double *cudy) {
    if (p_camera->target()->isSky()) {
      return false;
    }
    const double pB[3] = {point.GetX().kilometers(), point.GetY().kilometers(),
                          point.GetZ().kilometers()};
    double lookJ[3];
    double lookC[3];
    if (!FocalPlaneProjection(*p_camera).project(pB, lookJ, lookC, cudx, cudy)) {
      return false;
    }
    // Saved only on success: after a failed call the derivatives would still refer to the previous
    // point.
    p_lookJ.assign(lookJ, lookJ + 3);
    return true;
  }

  bool CameraGroundMap::GetXY(double lat, double lon, double radius, double *cudx,
                              double *cudy) {
    const SurfacePoint point(Latitude(lat, Angle::Degrees),
                             Longitude(lon, Angle::Degrees, Longitude::PositiveEast,
                                       Longitude::Domain0To360),
                             Distance(radius, Distance::Meters));
    return GetXY(point, cudx, cudy);
  }

  void CameraGroundMap::focalPlaneDerivative(const std::vector<double> &dlookC, double *cudx,
                                             double *cudy) const {
    // Rotates the remembered look into the camera frame with the current pointing, the same frame
    // as dlookC. Since x is f times look x over look z, its derivative is f times the quotient's
    // derivative; y works alike.
    const std::vector<double> lookC = p_camera->instrumentRotation()->ReferenceVector(p_lookJ);
    const double f = signedFocalLength();
    *cudx = f * DQuotient(lookC, dlookC, 0);
    *cudy = f * DQuotient(lookC, dlookC, 1);
  }

  bool CameraGroundMap::GetdXYdPosition(SpicePosition::PartialType varType, int coefIndex,
                                        double *cudx, double *cudy) {
    // The look vector is the point minus the spacecraft.
    std::vector<double> dlookJ =
        p_camera->instrumentPosition()->CoordinatePartial(varType, coefIndex);
    for (double &component : dlookJ) {
      component = -component;
    }
    // The spacecraft partial is in J2000, so it needs the same rotation as the look itself before
    // the two can be combined.
    focalPlaneDerivative(p_camera->instrumentRotation()->ReferenceVector(dlookJ), cudx, cudy);
    return true;
  }

  bool CameraGroundMap::GetdXYdOrientation(SpiceRotation::PartialType varType, int coefIndex,
                                           double *cudx, double *cudy) {
    // Here the look stays fixed and the rotation varies, so the partial of the rotation is applied
    // to p_lookJ and already yields a camera-frame vector.
    focalPlaneDerivative(
        p_camera->instrumentRotation()->ToReferencePartial(p_lookJ, varType, coefIndex), cudx,
        cudy);
    return true;
  }

  bool CameraGroundMap::GetdXYdPoint(std::vector<double> d_pB, double *cudx, double *cudy) {
    // d_pB is a body-fixed derivative, such as PointPartial returns. It goes through J2000 to the
    // camera frame; the spacecraft does not move with the point, so no sign changes.
    const std::vector<double> dlookJ = p_camera->bodyRotation()->J2000Vector(d_pB);
    focalPlaneDerivative(p_camera->instrumentRotation()->ReferenceVector(dlookJ), cudx, cudy);
    return true;
  }

  std::vector<double> CameraGroundMap::PointPartial(const SurfacePoint &point, PartialType wrt) {
    return PointPartial(point.GetLatitude().radians(), point.GetLongitude().radians(),
                        point.GetLocalRadius().kilometers(), wrt);
  }

  // Differentiates x = r·cos(lat)·cos(lon), y = r·cos(lat)·sin(lon), z = r·sin(lat). At latitude
  // 0, longitude 0 and radius 1000 the results are (0, 0, 1000) for latitude, (0, 1000, 0) for
  // longitude and (1, 0, 0) for radius.
  std::vector<double> CameraGroundMap::PointPartial(double lat, double lon, double r,
                                                    PartialType wrt) {
    switch (wrt) {
      case PartialLatitude:
        return {-r * std::sin(lat) * std::cos(lon), -r * std::sin(lat) * std::sin(lon),
                r * std::cos(lat)};
      case PartialLongitude:
        return {-r * std::cos(lat) * std::sin(lon), r * std::cos(lat) * std::cos(lon), 0.0};
      default:
        return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
    }
  }

  double CameraGroundMap::DQuotient(const std::vector<double> &look,
                                    const std::vector<double> &dlook, int index) {
    // The quotient rule: with look (1, 0, 2), dlook (3, 0, 1) and index 0 it gives (2·3 - 1·1) / 4
    // = 1.25.
    return (look[2] * dlook[index] - look[index] * dlook[2]) / (look[2] * look[2]);
  }
}
