/*
 * Scales a point by its radial factor in one direction, and in the other divides by a factor it
 * re-estimates until the forward formula reproduces the input.
 */
#include "RadialDistortionMap.h"

#include <cmath>

namespace Tavi {
  namespace {
    //! Millimetres by which the redistorted point may miss the undistorted one.
    constexpr double Tolerance = 1.0e-5;
    //! The pass that ends the search unanswered, settled or not.
    constexpr int LastPass = 20;
  }

  RadialDistortionMap::RadialDistortionMap(Camera *parent, double k1, double zDirection)
      : CameraDistortionMap(parent, zDirection), p_k1(k1) {
  }

  bool RadialDistortionMap::SetFocalPlane(double dx, double dy) {
    p_focalPlaneX = dx;
    p_focalPlaneY = dy;
    // With k1 = 0.01, the point (3, 4) has r² = 25 and a scale of 1.25, giving (3.75, 5).
    const double scale = 1.0 + p_k1 * (dx * dx + dy * dy);
    p_undistortedFocalPlaneX = dx * scale;
    p_undistortedFocalPlaneY = dy * scale;
    return true;
  }

  bool RadialDistortionMap::SetUndistortedFocalPlane(double ux, double uy) {
    p_undistortedFocalPlaneX = ux;
    p_undistortedFocalPlaneY = uy;
    double r2 = ux * ux + uy * uy;
    // The first guess takes the undistorted radius for the distorted one. At most 19 passes run,
    // and a failure leaves the old distorted position in place.
    for (int pass = 1; pass < LastPass; pass++) {
      const double dx = ux / (1.0 + p_k1 * r2);
      const double dy = uy / (1.0 + p_k1 * r2);
      r2 = dx * dx + dy * dy;
      const double scale = 1.0 + p_k1 * r2;
      if (std::fabs(scale * dx - ux) <= Tolerance && std::fabs(scale * dy - uy) <= Tolerance) {
        p_focalPlaneX = dx;
        p_focalPlaneY = dy;
        return true;
      }
    }
    return false;
  }
}
