#ifndef RadarPulseMap_h
#define RadarPulseMap_h

#include "CameraDetectorMap.h"

namespace Tavi {
  /**
   * The detector map of a radar camera: each image line is one pulse, sent
   * a line rate after the one before, and the detector has no line of its
   * own (its detector line is always 0). Setting an image line moves the
   * camera to the pulse's time; the way back reads the camera's time.
   */
  class RadarPulseMap : public CameraDetectorMap {
    public:
      //! The start time (ephemeris seconds) is the time of image line 1; the rate in seconds per line.
      RadarPulseMap(Camera *parent, double startTime, double lineRate);

      bool SetParent(double sample, double line) override;
      bool SetDetector(double sample, double line) override;
      double LineRate() const override;

    private:
      double m_startTime;
      double m_lineRate;
  };
}

#endif
