/*
 * Passes the cube to Camera and reports the line-scan type.
 */
#include "LineScanCamera.h"

namespace Tavi {
  LineScanCamera::LineScanCamera(Cube &cube) : Camera(cube) {
  }

  int LineScanCamera::GetCameraType() const {
    return LineScan;
  }
}
