/*
 * Solves for the exposure time at which a sky direction crosses the active detector line. SetSky
 * samples the direction at both ends of the camera's cached span, then narrows the bracket between
 * a negative and a positive offset. Each sample moves the camera itself, so the last one taken
 * decides the time it is left at, on failure too.
 */
#include "LineScanCameraSkyMap.h"

#include <cmath>

#include "Camera.h"
#include "CameraDetectorMap.h"
#include "CameraFocalPlaneMap.h"
#include "CameraLookProjection.h"
#include "iTime.h"

namespace Tavi {
  namespace {
    constexpr int MaximumEvaluations = 30;
  }

  LineScanCameraSkyMap::LineScanCameraSkyMap(Camera *parent) : CameraSkyMap(parent) {
  }

  std::optional<LineScanCameraSkyMap::Sample> LineScanCameraSkyMap::sampleAt(double et, double ra,
                                                                             double dec) {
    iTime time;
    time = et;
    p_camera->setTime(time);
    p_camera->Sensor::SetRightAscensionDeclination(ra, dec);
    Sample sample{et, 0.0, 0.0, 0.0};
    CameraLookProjection::undistorted(*p_camera, sample.ux, sample.uy);
    if (!CameraLookProjection::toDetector(*p_camera, sample.ux, sample.uy)) {
      return std::nullopt;
    }
    const CameraFocalPlaneMap *focalPlane = p_camera->FocalPlaneMap();
    sample.offset = focalPlane->DetectorLineOffset() - focalPlane->DetectorLine();
    return sample;
  }

  bool LineScanCameraSkyMap::SetSky(double ra, double dec) {
    const std::optional<Sample> start = sampleAt(p_camera->cacheStartTime().Et(), ra, dec);
    const std::optional<Sample> end = sampleAt(p_camera->cacheEndTime().Et(), ra, dec);
    if (!start || !end) {
      return false;
    }
    if ((start->offset < 0.0 && end->offset < 0.0) || (start->offset > 0.0 && end->offset > 0.0)) {
      return false;
    }
    // The bracket is ordered by offset and not by time, so negative may hold the later sample.
    Sample negative = end->offset > start->offset ? *start : *end;
    Sample positive = end->offset > start->offset ? *end : *start;
    const double tolerance = p_camera->DetectorMap()->LineRate() / 10.0;
    for (int evaluation = 0; evaluation < MaximumEvaluations; evaluation++) {
      // The straight line between the two samples is cut at zero offset: with -100 at 0 s and 300
      // at 40 s, the next time is 0 + 40 * -100 / -400 = 10 s.
      const double et = negative.et + (positive.et - negative.et) * negative.offset /
                                          (negative.offset - positive.offset);
      const std::optional<Sample> found = sampleAt(et, ra, dec);
      if (!found) {
        return false;
      }
      Sample &replaced = found->offset < 0.0 ? negative : positive;
      // The step is measured from the end being replaced, so it has to be taken before the
      // overwrite.
      const double step = std::fabs(et - replaced.et);
      replaced = *found;
      if (step < tolerance || found->offset == 0.0) {
        p_focalPlaneX = found->ux;
        p_focalPlaneY = found->uy;
        return true;
      }
    }
    return false;
  }
}
