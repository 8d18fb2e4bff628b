/*
 * Refuses both sky conversions by returning false, whatever the coordinates passed in.
 */
#include "RadarSkyMap.h"

namespace Tavi {
  RadarSkyMap::RadarSkyMap(Camera *parent) : CameraSkyMap(parent) {}

  bool RadarSkyMap::SetFocalPlane(double, double, double) {
    return false;
  }

  bool RadarSkyMap::SetSky(double, double) {
    return false;
  }
}
