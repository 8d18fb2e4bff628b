/*
 * Converts linearly between parent-image and detector positions through a summing factor and an
 * adjusted start on each axis. Either direction stores both positions, so the getters describe the
 * last conversion whichever way it ran. The adjusted starts are derived values: the constructor
 * and the setters rerun Compute to keep them in step.
 */
#include "CameraDetectorMap.h"

#include "Camera.h"

namespace Tavi {
  CameraDetectorMap::CameraDetectorMap(Camera *parent) : p_camera(parent) {
    Compute();
    // Registration hands over ownership, so a map given a camera must come from new and not be
    // deleted by its creator.
    if (p_camera) {
      p_camera->SetDetectorMap(this);
    }
  }

  CameraDetectorMap::~CameraDetectorMap() = default;

  bool CameraDetectorMap::SetParent(double sample, double line) {
    m_parentSample = sample;
    m_parentLine = line;
    // With start 1 and summing 2 the adjusted start is 1.5, so sample 2 maps to 3.5, the mean of
    // detector samples 3 and 4.
    m_detectorSample = (sample - 1.0) * m_detectorSampleSumming + m_adjustedStartingSample;
    m_detectorLine = (line - 1.0) * m_detectorLineSumming + m_adjustedStartingLine;
    return true;
  }

  bool CameraDetectorMap::SetDetector(double sample, double line) {
    m_detectorSample = sample;
    m_detectorLine = line;
    // Inverts SetParent; the summing must not be zero.
    m_parentSample = (sample - m_adjustedStartingSample) / m_detectorSampleSumming + 1.0;
    m_parentLine = (line - m_adjustedStartingLine) / m_detectorLineSumming + 1.0;
    return true;
  }

  double CameraDetectorMap::SampleScaleFactor() const {
    return m_detectorSampleSumming;
  }

  double CameraDetectorMap::LineScaleFactor() const {
    return m_detectorLineSumming;
  }

  double CameraDetectorMap::LineRate() const {
    return 0.0;
  }

  void CameraDetectorMap::SetStartingDetectorSample(double sample) {
    m_startingDetectorSample = sample;
    Compute();
  }

  void CameraDetectorMap::SetStartingDetectorLine(double line) {
    m_startingDetectorLine = line;
    Compute();
  }

  void CameraDetectorMap::SetDetectorSampleSumming(double summing) {
    m_detectorSampleSumming = summing;
    Compute();
  }

  void CameraDetectorMap::SetDetectorLineSumming(double summing) {
    m_detectorLineSumming = summing;
    Compute();
  }

  void CameraDetectorMap::Compute() {
    // Parent pixel 1 covers detector pixels start .. start + summing - 1; its
    // centre is their mean.
    m_adjustedStartingSample =
        m_startingDetectorSample - 1.0 + (0.5 * m_detectorSampleSumming + 0.5);
    m_adjustedStartingLine = m_startingDetectorLine - 1.0 + (0.5 * m_detectorLineSumming + 0.5);
  }
}
