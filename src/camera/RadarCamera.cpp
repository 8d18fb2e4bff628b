/*
 * Reports the radar camera type and leaves the rest to Camera.
 */
#include "RadarCamera.h"

namespace Tavi {
  RadarCamera::RadarCamera(Cube &cube) : Camera(cube) {}

  int RadarCamera::GetCameraType() const {
    return Radar;
  }
}
