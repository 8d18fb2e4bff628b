/*
 * Turns a trial time into a signed line offset for the root searches, using the camera itself as
 * working state: each call leaves it at the last time tried.
 */
#include "LineOffsetFunctor.h"

#include "Camera.h"
#include "CameraFocalPlaneMap.h"
#include "CameraLookProjection.h"
#include "IException.h"
#include "LineScanCameraGroundMap.h"

namespace Tavi {
  LineOffsetFunctor::LineOffsetFunctor(Camera *camera, const SurfacePoint &surfacePoint)
      : m_camera(camera), m_surfacePoint(surfacePoint) {
  }

  double LineOffsetFunctor::operator()(double et) const {
    // Must come first, as the steps below read the camera at this time; both ends of the cache
    // span are accepted.
    LineScanCameraGroundMap::placeAt(
        *m_camera, m_surfacePoint, et,
        "Ephemeris time passed to LineOffsetFunctor is not within the image cache bounds",
        "Sensor::SetGround failed for surface point in LineScanCameraGroundMap "
        "LineOffsetFunctor");
    double ux = 0.0;
    double uy = 0.0;
    CameraLookProjection::undistorted(*m_camera, ux, uy);
    if (!CameraLookProjection::toDetector(*m_camera, ux, uy)) {
      throw IException(IException::ProgrammerError,
                       "FocalPlaneMap::SetFocalPlane failed for surface point in "
                       "LineScanCameraGroundMap LineOffsetFunctor",
                       TAVI_FILEINFO);
    }
    const CameraFocalPlaneMap *focalPlane = m_camera->FocalPlaneMap();
    return focalPlane->DetectorLineOffset() - focalPlane->DetectorLine();
  }
}
