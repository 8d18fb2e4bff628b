#ifndef RadarCamera_h
#define RadarCamera_h

#include "Camera.h"

namespace Tavi {
  /**
   * The base of side-looking radar cameras. An image line is one pulse (a
   * time) and an image sample one ground-range bin, so the map chain carries
   * time, ground range and slant range instead of an optical focal plane:
   * RadarPulseMap, RadarGroundRangeMap, RadarSlantRangeMap, RadarGroundMap
   * and RadarSkyMap, which the instrument camera builds before LoadCache.
   */
  class RadarCamera : public Camera {
    public:
      explicit RadarCamera(Cube &cube);

      int GetCameraType() const override;
  };
}

#endif
