/*
 * Publishes the affine coefficients that tie samples to ground range.
 */
#include "RadarGroundRangeMap.h"

namespace Tavi {
  RadarGroundRangeMap::RadarGroundRangeMap(Camera *parent, int naifIkCode)
      : CameraFocalPlaneMap(parent, naifIkCode) {}

  void RadarGroundRangeMap::setTransform(int naifIkCode, double groundRangeResolution,
                                         int /*samples*/, Radar::LookDirection /*lookDirection*/) {
    // At 75 m, sample 3 gives -75 + 3 x 75 = 150 m, and 1 + 150 / 75 gives 3 again.
    const double transX[3] = {-groundRangeResolution, groundRangeResolution, 0.0};
    const double transY[3] = {0.0, 0.0, 0.0};
    const double transS[3] = {1.0, 1.0 / groundRangeResolution, 0.0};
    const double transL[3] = {0.0, 0.0, 0.0};
    PublishTransforms(naifIkCode, transX, transY, transS, transL);
  }
}
