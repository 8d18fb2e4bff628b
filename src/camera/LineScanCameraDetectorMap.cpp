/*
 * Converts between parent lines and exposure times through the camera's clock: SetParent sets the
 * time, SetDetector reads it, so the camera must be at the wanted time beforehand.
 */
#include "LineScanCameraDetectorMap.h"

#include "Camera.h"
#include "CameraFocalPlaneMap.h"
#include "iTime.h"

namespace Tavi {
  LineScanCameraDetectorMap::LineScanCameraDetectorMap(Camera *parent, double etStart,
                                                       double lineRate)
      : CameraDetectorMap(parent), m_etStart(etStart), m_lineRate(lineRate) {
  }

  bool LineScanCameraDetectorMap::SetParent(double sample, double line) {
    if (!CameraDetectorMap::SetParent(sample, line)) {
      return false;
    }
    // Follows the base call so that the active line replaces any detector line set there.
    setActiveDetectorLine();
    setCameraTime(m_etStart + (line - 0.5) * m_lineRate);
    return true;
  }

  bool LineScanCameraDetectorMap::SetDetector(double sample, double line) {
    if (m_lineRate == 0.0 || !CameraDetectorMap::SetDetector(sample, line)) {
      return false;
    }
    m_parentLine = (cameraTime() - m_etStart) / m_lineRate + 0.5;
    return true;
  }

  void LineScanCameraDetectorMap::setCameraTime(double et) {
    iTime time;
    time = et;
    p_camera->setTime(time);
  }

  double LineScanCameraDetectorMap::cameraTime() const {
    return p_camera->time().Et();
  }

  void LineScanCameraDetectorMap::setActiveDetectorLine() {
    m_detectorLine = p_camera->FocalPlaneMap()->DetectorLineOffset();
  }
}
