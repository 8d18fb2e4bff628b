#ifndef PushFrameCamera_h
#define PushFrameCamera_h

#include "Camera.h"

namespace Tavi {
  /**
   * The base of push-frame cameras, which expose a short frame of a few
   * detector lines (a framelet) at regular intervals as the spacecraft
   * moves; the image is the framelets stacked, each with its own time. The
   * instrument camera builds a push-frame detector map and ground map, a
   * focal-plane map, a distortion map and a sky map, and moves the detector
   * map's band first detector line when the band changes.
   */
  class PushFrameCamera : public Camera {
    public:
      explicit PushFrameCamera(Cube &cube);

      int GetCameraType() const override;
  };
}

#endif
