/*
 * Finds the framelet of one band that sees a ground point best, then lets the base ground map
 * finish there. SetGround first narrows down the framelet nearest the spacecraft, then walks from
 * it over every second framelet until the point is closest to the framelet's middle. Each trial
 * sets the detector map's framelet and the camera's time, so the chosen framelet must be set again
 * at the end. Framelets that cannot be used count as DBL_MAX away, which lets the comparisons
 * steer away from them.
 */
#include "PushFrameCameraGroundMap.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>

#include "Camera.h"
#include "CameraFocalPlaneMap.h"
#include "CameraLookProjection.h"
#include "Distance.h"
#include "Latitude.h"
#include "Longitude.h"
#include "PushFrameCameraDetectorMap.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace {
    // Bounds both searches: closestFramelet fails on reaching it, while bestFramelet accepts the
    // framelet it has come to.
    constexpr int MaximumSteps = 30;
  }

  PushFrameCameraGroundMap::PushFrameCameraGroundMap(Camera *parent, bool evenFramelets)
      : CameraGroundMap(parent), m_evenFramelets(evenFramelets) {
  }

  PushFrameCameraDetectorMap *PushFrameCameraGroundMap::detectorMap() const {
    // The cast is unchecked, so the camera must hold a push-frame detector map before this map is
    // used.
    return static_cast<PushFrameCameraDetectorMap *>(p_camera->DetectorMap());
  }

  bool PushFrameCameraGroundMap::SetGround(const SurfacePoint &surfacePoint) {
    // The point's own radius is dropped; the other overload takes the camera's local radius
    // instead.
    return SetGround(surfacePoint.GetLatitude(), surfacePoint.GetLongitude());
  }

  bool PushFrameCameraGroundMap::inImage(int framelet) const {
    return framelet >= 1 && framelet <= detectorMap()->TotalFramelets();
  }

  double PushFrameCameraGroundMap::FindSpacecraftDistance(int framelet,
                                                          const SurfacePoint &surfacePoint) {
    // A framelet beyond the image has no time in the camera's cache.
    if (!inImage(framelet)) {
      return DBL_MAX;
    }
    detectorMap()->SetFramelet(framelet);
    if (!p_camera->Sensor::SetGround(surfacePoint, false)) {
      return DBL_MAX;
    }
    return p_camera->SlantDistance();
  }

  double PushFrameCameraGroundMap::FindDistance(int framelet, const SurfacePoint &surfacePoint) {
    if (!inImage(framelet)) {
      return DBL_MAX;
    }
    PushFrameCameraDetectorMap *detector = detectorMap();
    detector->SetFramelet(framelet);
    if (!p_camera->Sensor::SetGround(surfacePoint, false)) {
      return DBL_MAX;
    }
    double ux = 0.0;
    double uy = 0.0;
    CameraLookProjection::undistorted(*p_camera, ux, uy);
    if (!CameraLookProjection::toDetector(*p_camera, ux, uy)) {
      return DBL_MAX;
    }
    const CameraFocalPlaneMap *focalPlane = p_camera->FocalPlaneMap();
    // The result is ignored on purpose, as a line outside the framelet is still a usable distance.
    detector->SetDetector(focalPlane->DetectorSample(), focalPlane->DetectorLine());
    const double fromMiddle =
        detector->frameletLine() - (detector->frameletHeight() / detector->LineScaleFactor()) * 0.5;
    return fromMiddle * fromMiddle;
  }

  bool PushFrameCameraGroundMap::closestFramelet(const SurfacePoint &surfacePoint,
                                                 int &framelet) {
    int start = 1;
    int end = detectorMap()->TotalFramelets();
    double startDistance = FindSpacecraftDistance(start, surfacePoint);
    double endDistance = FindSpacecraftDistance(end, surfacePoint);
    for (int pass = 0; pass < MaximumSteps; pass++) {
      // Lean towards the nearer end: the closest approach is likelier there.
      const double ratio = startDistance / endDistance;
      // The bias applies only when one end is less than half as far as the other, and stays within
      // half of the half-width. From 1 to 101, a ratio of 0.25 gives -0.25 and middle 38; a ratio
      // of 4 gives 0.25 and middle 63.
      const double bias = ratio < 1.0 ? std::min(ratio - 0.5, 0.0) : std::max(0.5 - 1.0 / ratio, 0.0);
      const int half = std::abs(start - end) / 2;
      const int middle = start + static_cast<int>(half + half * bias);
      const double middleDistance = FindSpacecraftDistance(middle, surfacePoint);
      if (startDistance > endDistance) {
        startDistance = middleDistance;
        // With neighbouring ends the middle falls on start, so without the extra 1 the range would
        // stop shrinking.
        start = middle == start ? start + 1 : middle;
      }
      else {
        endDistance = middleDistance;
        end = middle;
      }
      if (start == end) {
        framelet = start;
        return true;
      }
    }
    return false;
  }

  bool PushFrameCameraGroundMap::bestFramelet(const SurfacePoint &surfacePoint, int &framelet) {
    int f = framelet;
    const bool even = f % 2 == 0;
    // In ascending order an even band is searched on even framelets, in reversed order on odd
    // ones. A framelet of the wrong parity is moved by one, such as 7 to 8 for an even band in
    // ascending order.
    if (detectorMap()->timeAscendingFramelets() ? m_evenFramelets != even
                                                : m_evenFramelets == even) {
      // The band's framelet before the last one, when there is none after
      // it: the walk could not start from beyond the image.
      f = f < detectorMap()->TotalFramelets() ? f + 1 : f - 1;
    }
    const double d0 = FindDistance(f, surfacePoint);
    // Steps of 2 keep the parity, and with it the band. The walk goes backwards when the framelet
    // ahead is farther off or beyond the image.
    int step = 2;
    int n = f + step;
    double dn = FindDistance(n, surfacePoint);
    if (dn > d0) {
      step = -2;
      n = f + step;
      dn = FindDistance(n, surfacePoint);
    }
    if (d0 < dn) {
      framelet = f;
      return true;
    }
    for (int steps = 1;; steps++) {
      const int next = n + step;
      const double dnext = FindDistance(next, surfacePoint);
      if (!inImage(n)) {
        return false;
      }
      // The walk stops before the first rise: distances of 900, 100, 49 and 400 at framelets 8,
      // 10, 12 and 14 give framelet 12.
      if (dn < dnext || steps == MaximumSteps) {
        framelet = n;
        return true;
      }
      dn = dnext;
      n = next;
    }
  }

  bool PushFrameCameraGroundMap::SetGround(const Latitude &lat, const Longitude &lon) {
    const Distance radius = p_camera->LocalRadius(lat, lon);
    if (!radius.isValid()) {
      return false;
    }
    const SurfacePoint surfacePoint(lat, lon, radius);
    int framelet = 0;
    if (!closestFramelet(surfacePoint, framelet) || !bestFramelet(surfacePoint, framelet)) {
      return false;
    }
    // The search ends on a trial framelet that is usually not the chosen one, and the detector map
    // works in whichever was set last.
    detectorMap()->SetFramelet(framelet);
    return CameraGroundMap::SetGround(surfacePoint);
  }
}
