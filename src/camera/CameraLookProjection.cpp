#include "CameraLookProjection.h"

#include "Camera.h"
#include "CameraDistortionMap.h"
#include "CameraFocalPlaneMap.h"

namespace Tavi {
  void CameraLookProjection::undistorted(const Camera &camera, double &ux, double &uy) {
    double look[3];
    camera.Sensor::LookDirection(look);
    const double scale = camera.FocalLength() * camera.DistortionMap()->ZDirection() / look[2];
    ux = look[0] * scale;
    uy = look[1] * scale;
  }

  bool CameraLookProjection::toDetector(Camera &camera, double ux, double uy) {
    CameraDistortionMap *distortion = camera.DistortionMap();
    double dx = ux;
    double dy = uy;
    if (distortion->SetUndistortedFocalPlane(ux, uy)) {
      dx = distortion->FocalPlaneX();
      dy = distortion->FocalPlaneY();
    }
    return camera.FocalPlaneMap()->SetFocalPlane(dx, dy);
  }
}
