#ifndef PushFrameCameraDetectorMap_h
#define PushFrameCameraDetectorMap_h

#include "CameraDetectorMap.h"

namespace Tavi {
  /**
   * The detector map of a push-frame camera. A parent line is split into a
   * framelet and a line within it; the framelet's time is set on the camera
   * and the framelet is placed on the detector lines of the current band,
   * running upwards when the framelets are geometrically flipped. Backwards
   * it works in the framelet set last, normally by the ground map's search,
   * and refuses a detector line outside that framelet.
   *
   * Framelets are numbered from 1 in image order; in reversed order the
   * last framelet was exposed first.
   */
  class PushFrameCameraDetectorMap : public CameraDetectorMap {
    public:
      //! The first framelet's start in ephemeris seconds, seconds between framelet starts, detector lines per framelet.
      PushFrameCameraDetectorMap(Camera *parent, double etStart, double frameletRate,
                                 int frameletHeight);

      bool SetParent(double sample, double line) override;
      bool SetDetector(double sample, double line) override;

      //! Sets the framelet and the camera's time to the middle of its exposure.
      void SetFramelet(int framelet);
      int Framelet() const { return m_framelet; }
      //! Framelets of the parent image.
      int TotalFramelets() const;

      void SetStartTime(double etStart) { m_etStart = etStart; }
      double StartEphemerisTime() const { return m_etStart; }
      void SetExposureDuration(double exposureDuration) { m_exposureDuration = exposureDuration; }
      void SetFrameletRate(double frameletRate) { m_frameletRate = frameletRate; }
      double FrameletRate() const { return m_frameletRate; }
      void SetFrameletOffset(int frameletOffset) { m_frameletOffset = frameletOffset; }
      int FrameletOffset() const { return m_frameletOffset; }
      void SetBandFirstDetectorLine(int firstLine) { m_bandStartDetector = firstLine; }
      int GetBandFirstDetectorLine() const { return m_bandStartDetector; }
      //! The number of framelets times a reversed order.
      void SetFrameletOrderReversed(bool reversed, int numFramelets);
      bool timeAscendingFramelets() const { return m_timeAscending; }
      void SetFrameletsGeometricallyFlipped(bool flipped) { m_flippedFramelets = flipped; }
      int frameletHeight() const { return m_frameletHeight; }
      double frameletSample() const { return m_frameletSample; }
      double frameletLine() const { return m_frameletLine; }

    private:
      //! Framelet height in parent lines.
      int parentFrameletHeight() const;

      double m_etStart;
      double m_exposureDuration = 0.0;
      double m_frameletRate;
      int m_frameletHeight;
      int m_bandStartDetector = 0;
      int m_frameletOffset = 0;
      int m_framelet = 1;
      int m_nframelets = 0;
      double m_frameletSample = 0.0;
      double m_frameletLine = 0.0;
      bool m_flippedFramelets = true;
      bool m_timeAscending = true;
  };
}

#endif
