/*
 * Turns a slant range into a ground point, and a ground point into a pulse time and a slant range,
 * reading the spacecraft's body-fixed state at the camera's current time. SetFocalPlane solves for
 * the point at the time the camera already has, while SetGround searches by moving that time and
 * leaves the camera at the pulse it finds. ComputeXv keeps its slant range in a member that
 * SetGround reads after the search. GetXY stores the look vector, velocity, range and Doppler that
 * the derivatives by point and by position reuse, so it has to run before them at the same time.
 */
#include "RadarGroundMap.h"

#include <cmath>

#include "Camera.h"
#include "Distance.h"
#include "NaifToolkit.h"
#include "ShapeModel.h"
#include "SpacecraftPosition.h"
#include "SurfacePoint.h"
#include "Target.h"
#include "iTime.h"

namespace Tavi {
  namespace {
    // When a limit is used up the search returns false instead of its last estimate; the radius
    // limit holds separately for each run of Iterate.
    constexpr int MaximumTimeSteps = 30;
    constexpr int MaximumRadiusPasses = 100;
    constexpr double DegreesPerRadian = 180.0 / M_PI;

    // Moves the whole camera, so a spacecraft state read afterwards belongs to et.
    void setTime(Camera *camera, double et) {
      iTime time;
      time = et;
      camera->setTime(time);
    }
  }

  RadarGroundMap::RadarGroundMap(Camera *parent, Radar::LookDirection lookDirection,
                                 double waveLength)
      : CameraGroundMap(parent), m_lookDirection(lookDirection), m_waveLength(waveLength) {}

  double RadarGroundMap::TimeTolerance() const {
    const double span = p_camera->cacheEndTime().Et() - p_camera->cacheStartTime().Et();
    // A cache of 100 s over 1000 lines gives 0.1 s a line and a tolerance of 0.005 s.
    return span / p_camera->Lines() / 20.0;
  }

  void RadarGroundMap::spacecraftState(double position[3], double velocity[3]) const {
    const SpacecraftPosition &instrument = *p_camera->instrumentPosition();
    const std::vector<double> &p = instrument.Coordinate();
    const std::vector<double> &v = instrument.Velocity();
    // Position and velocity go through one call as a six-number state, which comes back with the
    // position in elements 0 to 2 and the velocity in 3 to 5.
    const std::vector<double> bodyFixed =
        p_camera->bodyRotation()->ReferenceVector({p[0], p[1], p[2], v[0], v[1], v[2]});
    for (int i = 0; i < 3; i++) {
      position[i] = bodyFixed[i];
      velocity[i] = bodyFixed[i + 3];
    }
  }

  double RadarGroundMap::ComputeXv(const double point[3]) {
    double position[3];
    double velocity[3];
    spacecraftState(position, velocity);
    double fromPoint[3];
    vsub_c(position, point, fromPoint);
    m_slantRange = vnorm_c(fromPoint);
    // Positive while the spacecraft approaches the point, negative once it recedes. With fromPoint
    // (-3, 0, 4) km, velocity (2, 0, 0) km/s and a wavelength of 0.0001 km, the range is 5 km and
    // the Doppler 12 / 0.0005 = 24000 Hz.
    return -2.0 * vdot_c(fromPoint, velocity) / (m_slantRange * m_waveLength);
  }

  bool RadarGroundMap::SetFocalPlane(double ux, double, double) {
    double position[3];
    double velocity[3];
    spacecraftState(position, velocity);

    // Up (the position across the velocity), along and across the track.
    double along[3];
    vhat_c(velocity, along);
    double up[3];
    // Taking away the along-track part puts up in the plane of zero Doppler, and side, square to
    // both, then points to the right of the track. The spacecraft's position has no part along
    // side, which the formula in Iterate relies on.
    vlcom_c(1.0, position, -vdot_c(position, along), along, up);
    vhat_c(up, up);
    double side[3];
    vcrss_c(along, up, side);

    Distance radii[3];
    p_camera->radii(radii);
    const double slantRange = ux * m_rangeSigma / 1000.0;
    const double rangeSquared = slantRange * slantRange;
    double radius = radii[0].kilometers();
    double point[3];
    double lat = 0.0;
    double lon = 0.0;
    // The first run takes each new local radius whole. The second starts again from the first body
    // radius, because Iterate has overwritten the variable.
    if (!Iterate(radius, rangeSquared, up, side, point, lat, lon, position, false, 0.0)) {
      // Rough ground can make the radius jump between passes; damp it.
      radius = radii[0].kilometers();
      if (!Iterate(radius, rangeSquared, up, side, point, lat, lon, position, true, 0.5)) {
        return false;
      }
    }
    lat *= DegreesPerRadian;
    lon *= DegreesPerRadian;
    // reclat_c gives longitudes between -180 and 180 degrees, so -90 becomes 270 here.
    while (lon < 0.0) {
      lon += 360.0;
    }
    return p_camera->Sensor::SetUniversalGround(lat, lon, true);
  }

  // Meets the range sphere with a body sphere of the current radius, looks up the shape's radius
  // below that point, and repeats with it until the radius stops changing. It fails when the
  // spheres do not meet, the shape has no radius there or the passes run out. The latitude and
  // longitude it hands back are in radians.
  bool RadarGroundMap::Iterate(double &radius, double rangeSquared, const double up[3],
                               const double side[3], double point[3], double &lat, double &lon,
                               const double spacecraft[3], bool useSlope, double slope) {
    const double spacecraftSquared = vdot_c(spacecraft, spacecraft);
    const double spacecraftUp = vdot_c(spacecraft, up);
    for (int pass = 0; pass < MaximumRadiusPasses; pass++) {
      // The point lies a above the spacecraft and b to its side on the
      // range sphere, and at the radius from the body's centre.
      const double a = (radius * radius - rangeSquared - spacecraftSquared) / (2.0 * spacecraftUp);
      // With the spacecraft 10 up, a radius of 8 and a range of 5, a is (64 - 25 - 100) / 20 =
      // -3.05 and b squared is 25 - 9.3025 = 15.6975. A range of 1 gives a = -1.85 and a negative
      // b squared: the range is too short to reach the body.
      const double bSquared = rangeSquared - a * a;
      if (bSquared < 0.0) {
        return false;
      }
      const double b = m_lookDirection == Radar::Left ? -std::sqrt(bSquared) : std::sqrt(bSquared);
      vlcom3_c(1.0, spacecraft, a, up, b, side, point);
      double pointRadius = 0.0;
      reclat_c(point, &pointRadius, &lon, &lat);
      const Distance local =
          p_camera->Sensor::LocalRadius(lat * DegreesPerRadian, lon * DegreesPerRadian);
      if (!local.isValid()) {
        return false;
      }
      double newRadius = local.kilometers();
      if (useSlope) {
        // At a slope of 0.5, a radius of 1737 km and a local radius of 1739 km give 1738 km.
        newRadius = radius + slope * (newRadius - radius);
      }
      const bool settled = std::fabs(newRadius - radius) <= m_radiusTolerance;
      radius = newRadius;
      if (settled) {
        return true;
      }
    }
    return false;
  }

  bool RadarGroundMap::SetGround(const Latitude &lat, const Longitude &lon) {
    const Distance radius = p_camera->Sensor::LocalRadius(lat, lon);
    if (!radius.isValid()) {
      return false;
    }
    return SetGround(SurfacePoint(lat, lon, radius));
  }

  bool RadarGroundMap::SetGround(const SurfacePoint &surfacePoint) {
    if (!surfacePoint.Valid()) {
      return false;
    }
    double point[3];
    surfacePoint.ToNaifArray(point);
    // The time search has to come first, since onLookSide reads the spacecraft at the time it
    // leaves behind. On failure the focal-plane members keep their old values, but the camera's
    // time may have moved.
    if (!findZeroDopplerTime(point) || !onLookSide(point)) {
      return false;
    }
    const double slantMetres = 1000.0 * m_slantRange;
    p_camera->SetFocalLength(slantMetres);
    p_focalPlaneX = slantMetres / m_rangeSigma;
    p_focalPlaneY = 0.0;
    p_camera->target()->shape()->setSurfacePoint(surfacePoint);
    return true;
  }

  bool RadarGroundMap::findZeroDopplerTime(const double point[3]) {
    // False position on the Doppler over the image time; the camera is left
    // at the last time tried, whose slant range is the member.
    const double startTime = p_camera->cacheStartTime().Et();
    const double endTime = p_camera->cacheEndTime().Et();
    setTime(p_camera, startTime);
    const double startDoppler = ComputeXv(point);
    setTime(p_camera, endTime);
    const double endDoppler = ComputeXv(point);
    // Equal signs at both ends bracket no zero. An end whose Doppler is exactly 0 passes, and the
    // first step then lands on it.
    if ((startDoppler < 0.0 && endDoppler < 0.0) || (startDoppler > 0.0 && endDoppler > 0.0)) {
      return false;
    }
    // Both 0: the point has no single pulse.
    if (startDoppler == endDoppler) {
      return false;
    }
    // The ends are kept by sign and not by time, so the search works whether the Doppler rises or
    // falls.
    const bool endIsPositive = endDoppler > startDoppler;
    double negativeTime = endIsPositive ? startTime : endTime;
    double negativeDoppler = endIsPositive ? startDoppler : endDoppler;
    double positiveTime = endIsPositive ? endTime : startTime;
    double positiveDoppler = endIsPositive ? endDoppler : startDoppler;

    const double tolerance = TimeTolerance();
    for (int step = 0; step < MaximumTimeSteps; step++) {
      // The line through both ends is cut at 0: with -300 Hz at 10 s and 100 Hz at 0 s, t is 10 -
      // 10 x 0.75 = 2.5 s.
      const double t = negativeTime + (positiveTime - negativeTime) * negativeDoppler /
                                          (negativeDoppler - positiveDoppler);
      setTime(p_camera, t);
      const double doppler = ComputeXv(point);
      double moved = 0.0;
      if (doppler < 0.0) {
        moved = std::fabs(negativeTime - t);
        negativeTime = t;
        negativeDoppler = doppler;
      }
      else {
        moved = std::fabs(positiveTime - t);
        positiveTime = t;
        positiveDoppler = doppler;
      }
      // The move is measured from the end that t replaces, the one with the same sign.
      if (tolerance >= moved || doppler == 0.0) {
        return true;
      }
    }
    return false;
  }

  bool RadarGroundMap::onLookSide(const double point[3]) const {
    double position[3];
    double velocity[3];
    spacecraftState(position, velocity);
    double look[3];
    vsub_c(point, position, look);
    double normal[3];
    vcrss_c(velocity, position, normal);
    // Positive on the right of the track, negative on the left.
    const double side = vdot_c(look, normal);
    // A point exactly below the track gives 0 and is refused for both directions.
    return m_lookDirection == Radar::Left ? side < 0.0 : side > 0.0;
  }

  bool RadarGroundMap::GetXY(const SurfacePoint &point, double *cudx, double *cudy) {
    double pB[3];
    point.ToNaifArray(pB);
    spacecraftState(m_spacecraftPosition, m_spacecraftVelocity);
    vsub_c(pB, m_spacecraftPosition, m_lookB);
    m_range = vnorm_c(m_lookB);
    // The look vector runs from spacecraft to point, opposite to the one in ComputeXv, so the
    // factor is +2 here and the sign of the Doppler agrees.
    m_doppler = 2.0 / (m_waveLength * m_range) * vdot_c(m_lookB, m_spacecraftVelocity);
    *cudx = 1000.0 * m_range / m_rangeSigma;
    *cudy = m_doppler / m_dopplerSigma;
    return true;
  }

  bool RadarGroundMap::GetdXYdPoint(std::vector<double> d_pB, double *cudx, double *cudy) {
    // The range changes by the part of the point's change along the look direction. The Doppler is
    // a quotient by the range, which gives its derivative the second term, minus Doppler x dRange
    // / range.
    const double dRange = vdot_c(m_lookB, d_pB.data()) / m_range;
    *cudx = 1000.0 * dRange / m_rangeSigma;
    *cudy = (vdot_c(d_pB.data(), m_spacecraftVelocity) * 2.0 / (m_waveLength * m_range) -
             m_doppler * dRange / m_range) /
            m_dopplerSigma;
    return true;
  }

  bool RadarGroundMap::GetdXYdPosition(SpicePosition::PartialType varType, int coefIndex,
                                       double *cudx, double *cudy) {
    const SpacecraftPosition &instrument = *p_camera->instrumentPosition();
    const std::vector<double> dp = instrument.CoordinatePartial(varType, coefIndex);
    const std::vector<double> dv = instrument.VelocityPartial(varType, coefIndex);
    const std::vector<double> dState =
        p_camera->bodyRotation()->ReferenceVector({dp[0], dp[1], dp[2], dv[0], dv[1], dv[2]});
    const double *dS = dState.data();
    const double *dV = dState.data() + 3;
    const double scale = 2.0 / (m_waveLength * m_range);
    // The look vector is point minus spacecraft, so the terms in dS carry the opposite sign to
    // those in GetdXYdPoint; the change of the velocity itself adds the term in dV.
    const double dRange = -vdot_c(m_lookB, dS) / m_range;
    *cudx = 1000.0 * dRange / m_rangeSigma;
    *cudy = (-vdot_c(dS, m_spacecraftVelocity) * scale - m_doppler * dRange / m_range +
             vdot_c(m_lookB, dV) * scale) /
            m_dopplerSigma;
    return true;
  }

  bool RadarGroundMap::GetdXYdOrientation(SpiceRotation::PartialType, int, double *cudx,
                                          double *cudy) {
    *cudx = 0.0;
    *cudy = 0.0;
    return true;
  }
}
