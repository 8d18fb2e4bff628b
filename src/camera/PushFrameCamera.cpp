/*
 * Passes the cube to Camera and reports the push-frame type.
 */
#include "PushFrameCamera.h"

namespace Tavi {
  PushFrameCamera::PushFrameCamera(Cube &cube) : Camera(cube) {
  }

  int PushFrameCamera::GetCameraType() const {
    return PushFrame;
  }
}
