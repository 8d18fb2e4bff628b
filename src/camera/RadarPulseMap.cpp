/*
 * Converts between image lines and camera time by a linear relation.
 */
#include "RadarPulseMap.h"

#include "Camera.h"
#include "iTime.h"

namespace Tavi {
  RadarPulseMap::RadarPulseMap(Camera *parent, double startTime, double lineRate)
      : CameraDetectorMap(parent), m_startTime(startTime), m_lineRate(lineRate) {}

  bool RadarPulseMap::SetParent(double sample, double line) {
    if (!CameraDetectorMap::SetParent(sample, line)) {
      return false;
    }
    m_detectorLine = 0.0;
    iTime pulse;
    pulse = m_startTime + (line - 1.0) * m_lineRate;
    p_camera->setTime(pulse);
    return true;
  }

  bool RadarPulseMap::SetDetector(double sample, double line) {
    if (!CameraDetectorMap::SetDetector(sample, line)) {
      return false;
    }
    // The camera must already be at the pulse's time, as the line argument does not enter here.
    m_parentLine = (p_camera->time().Et() - m_startTime) / m_lineRate + 1.0;
    return true;
  }

  double RadarPulseMap::LineRate() const {
    return m_lineRate;
  }
}
