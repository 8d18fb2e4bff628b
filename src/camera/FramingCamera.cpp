/*
 * Supplies the framing type code and a default shutter interval; derived cameras must override the
 * latter but can call it by qualified name.
 */
#include "FramingCamera.h"

namespace Tavi {
  FramingCamera::FramingCamera(Cube &cube) : Camera(cube) {
  }

  int FramingCamera::GetCameraType() const {
    return Framing;
  }

  std::pair<iTime, iTime> FramingCamera::ShutterOpenCloseTimes(double time,
                                                               double exposureDuration) {
    iTime open;
    open = time;
    iTime close;
    close = time + exposureDuration;
    return {open, close};
  }
}
