/*
 * Converts between whole-image lines and detector lines by way of a framelet and a line within it.
 * SetParent picks the framelet from the line and so sets the camera's time; SetDetector picks none
 * and relies on the framelet left by an earlier SetFramelet. Both hand the base map lines counted
 * within the framelet and add the band and framelet offsets themselves.
 */
#include "PushFrameCameraDetectorMap.h"

#include "Camera.h"
#include "iTime.h"

namespace Tavi {
  PushFrameCameraDetectorMap::PushFrameCameraDetectorMap(Camera *parent, double etStart,
                                                         double frameletRate, int frameletHeight)
      : CameraDetectorMap(parent), m_etStart(etStart), m_frameletRate(frameletRate),
        m_frameletHeight(frameletHeight) {
  }

  void PushFrameCameraDetectorMap::SetFrameletOrderReversed(bool reversed, int numFramelets) {
    m_timeAscending = !reversed;
    m_nframelets = numFramelets;
  }

  int PushFrameCameraDetectorMap::parentFrameletHeight() const {
    // The result is cut to whole lines: 16 detector lines summed by 32 give 0, which SetParent
    // refuses.
    return static_cast<int>(m_frameletHeight / LineScaleFactor());
  }

  int PushFrameCameraDetectorMap::TotalFramelets() const {
    return static_cast<int>(p_camera->ParentLines() / (m_frameletHeight / LineScaleFactor()));
  }

  void PushFrameCameraDetectorMap::SetFramelet(int framelet) {
    m_framelet = framelet;
    const int k = framelet - m_frameletOffset;
    // In reversed order the last framelet has the earliest time: of 10 framelets, k = 10 starts at
    // m_etStart and k = 1 nine intervals later.
    const double frameletStart = m_timeAscending
                                     ? m_etStart + m_frameletRate * (k - 1)
                                     : m_etStart + m_frameletRate * (m_nframelets - k);
    iTime time;
    time = frameletStart + m_exposureDuration / 2.0;
    p_camera->setTime(time);
  }

  bool PushFrameCameraDetectorMap::SetParent(double sample, double line) {
    const int height = parentFrameletHeight();
    if (height < 1) {
      // Summing more lines than a framelet has leaves no parent line in it.
      return false;
    }
    const int k = static_cast<int>((line - 0.5) / height);
    SetFramelet(k + 1);
    m_frameletLine = line - height * k;
    m_frameletSample = sample;
    if (!CameraDetectorMap::SetParent(sample, m_frameletLine)) {
      return false;
    }
    m_detectorLine = m_flippedFramelets ? m_frameletHeight + m_bandStartDetector - m_detectorLine
                                        : m_detectorLine + m_bandStartDetector;
    m_parentSample = sample;
    m_parentLine = line;
    return true;
  }

  bool PushFrameCameraDetectorMap::SetDetector(double sample, double line) {
    const double frameletLine = m_flippedFramelets ? m_frameletHeight + m_bandStartDetector - line
                                                   : line - m_bandStartDetector;
    if (!CameraDetectorMap::SetDetector(sample, frameletLine)) {
      return false;
    }
    m_frameletSample = m_detectorSample;
    m_frameletLine = frameletLine;
    // The base map's parent line counts from the top of the framelet, so the framelets before it
    // are added.
    m_parentLine += parentFrameletHeight() * (m_framelet - 1);
    m_detectorSample = sample;
    m_detectorLine = line;
    // The framelet line is already stored when this is false, and the ground map's search reads it
    // for points outside the framelet.
    return m_frameletLine >= 0.5 && m_frameletLine <= m_frameletHeight + 0.5;
  }
}
