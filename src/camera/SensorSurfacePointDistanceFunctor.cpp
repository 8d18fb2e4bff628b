/*
 * Evaluates the distance by first having the ground map place the camera at the time and point,
 * then reading both positions back from the camera.
 */
#include "SensorSurfacePointDistanceFunctor.h"

#include <cmath>

#include "Camera.h"
#include "LineScanCameraGroundMap.h"

namespace Tavi {
  SensorSurfacePointDistanceFunctor::SensorSurfacePointDistanceFunctor(
      Camera *camera, const SurfacePoint &surfacePoint)
      : m_camera(camera), m_surfacePoint(surfacePoint) {
  }

  double SensorSurfacePointDistanceFunctor::operator()(double et) const {
    LineScanCameraGroundMap::placeAt(
        *m_camera, m_surfacePoint, et,
        "Ephemeris time passed to SensorSurfacePointDistanceFunctor is not within the image "
        "cache bounds",
        "Sensor::SetGround failed for surface point in "
        "LineScanCameraGroundMapSensorSurfacePointDistanceFunctor");
    // Both positions are read only after placeAt, so they belong to the same time; a failed
    // placement raises before reaching here.
    double spacecraft[3];
    m_camera->instrumentPosition(spacecraft);
    double point[3];
    m_camera->Coordinate(point);
    return std::sqrt(std::pow(spacecraft[0] - point[0], 2) + std::pow(spacecraft[1] - point[1], 2) +
                     std::pow(spacecraft[2] - point[2], 2));
  }
}
