#ifndef LineScanCamera_h
#define LineScanCamera_h

#include "Camera.h"

namespace Tavi {
  /**
   * The base of push-broom cameras, whose detector has one active line and
   * whose image grows a line at a time as the spacecraft moves, so that every
   * image line has its own exposure time. The instrument camera builds a
   * line-scan detector map (constant or variable line rate), a focal-plane
   * map whose detector line offset is the active line, a distortion map, a
   * line-scan ground map and a line-scan sky map.
   */
  class LineScanCamera : public Camera {
    public:
      explicit LineScanCamera(Cube &cube);

      int GetCameraType() const override;
  };
}

#endif
