#ifndef LineScanCameraDetectorMap_h
#define LineScanCameraDetectorMap_h

#include "CameraDetectorMap.h"

namespace Tavi {
  /**
   * The detector map of a line-scan camera at a constant line rate. A parent
   * line becomes an exposure time, which it sets on the camera, and the
   * detector line is always the active line (the focal-plane map's detector
   * line offset). Backwards, the camera's current time (left there by the
   * ground search) decides the parent line.
   *
   * The start time is the time of the top edge of parent line 1, so line 1's
   * centre is exposed half a line after it.
   */
  class LineScanCameraDetectorMap : public CameraDetectorMap {
    public:
      //! The start time in ephemeris seconds and the seconds per parent line.
      LineScanCameraDetectorMap(Camera *parent, double etStart, double lineRate);

      bool SetParent(double sample, double line) override;
      //! False for a zero line rate, with which no time tells a line.
      bool SetDetector(double sample, double line) override;
      double LineRate() const override { return m_lineRate; }

      double StartTime() const { return m_etStart; }
      void SetStartTime(double etStart) { m_etStart = etStart; }
      void SetLineRate(double lineRate) { m_lineRate = lineRate; }

    protected:
      void setCameraTime(double et);
      double cameraTime() const;
      //! Pins the detector line to the active line.
      void setActiveDetectorLine();

      double m_etStart;
      double m_lineRate;
  };
}

#endif
