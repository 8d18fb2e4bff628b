/*
 * Removes and reapplies radial distortion of focal-plane points. The forward way is direct,
 * scaling the point by 1 - q at its distorted radius. The way back knows only the undistorted
 * radius, so it finds q by iteration and divides by 1 - q. Both store the two points and return
 * true, even when the iteration does not settle.
 */
#include "CameraDistortionMap.h"

#include <cmath>

#include "Camera.h"

namespace Tavi {
  namespace {
    //! Points this close to the axis (r² in mm²) are taken as undistorted.
    constexpr double NearAxis = 1.0e-6;
    constexpr int MostFactorEvaluations = 15;
    constexpr double DivergedRadius = 1.0e9;
  }

  CameraDistortionMap::CameraDistortionMap(Camera *parent, double zDirection)
      : p_camera(parent), p_zDirection(zDirection) {
    if (p_camera) {
      p_camera->SetDistortionMap(this);
    }
  }

  CameraDistortionMap::~CameraDistortionMap() = default;

  void CameraDistortionMap::SetDistortion(int naifIkCode) {
    const std::vector<double> coefficients =
        p_camera->getDoubles("INS" + QString::number(naifIkCode) + "_OD_K", 3);
    p_odk.insert(p_odk.end(), coefficients.begin(), coefficients.end());
  }

  std::vector<double> CameraDistortionMap::OpticalDistortionCoefficients() const {
    return p_odk;
  }

  bool CameraDistortionMap::isUndistorted(double r2) const {
    // The negated test also sends a NaN radius down the unchanged path, and the empty test keeps
    // radialFactor from indexing a missing coefficient.
    return p_odk.empty() || !(r2 > NearAxis);
  }

  double CameraDistortionMap::radialFactor(double r2) const {
    return p_odk[0] + r2 * (p_odk[1] + r2 * p_odk[2]);
  }

  bool CameraDistortionMap::SetFocalPlane(double dx, double dy) {
    p_focalPlaneX = dx;
    p_focalPlaneY = dy;
    const double r2 = dx * dx + dy * dy;
    if (isUndistorted(r2)) {
      p_undistortedFocalPlaneX = dx;
      p_undistortedFocalPlaneY = dy;
      return true;
    }
    const double q = radialFactor(r2);
    p_undistortedFocalPlaneX = dx - q * dx;
    p_undistortedFocalPlaneY = dy - q * dy;
    return true;
  }

  double CameraDistortionMap::inverseRadialFactor(double undistortedRadius) const {
    const double tolerance = p_camera->PixelPitch() / 100.0;
    const double rp2 = undistortedRadius * undistortedRadius;
    // Solves r = undistortedRadius + r q(r²), the forward equation rearranged, by fixed-point
    // steps. With k0 = 0.1, k1 = k2 = 0 and an undistorted radius of 9, r runs 9.9, 9.99, 9.999
    // towards 10, which is 9 / (1 - 0.1).
    double r = undistortedRadius + undistortedRadius * radialFactor(rp2);
    for (int evaluation = 0; evaluation < MostFactorEvaluations; evaluation++) {
      if (r > DivergedRadius) {
        return 0.0;
      }
      const double q = radialFactor(r * r);
      const double next = undistortedRadius + r * q;
      // Settled means that a step moves the radius by at most a hundredth of the pixel pitch.
      if (std::fabs(next - r) <= tolerance) {
        return q;
      }
      r = next;
    }
    return 0.0;
  }

  bool CameraDistortionMap::SetUndistortedFocalPlane(double ux, double uy) {
    p_undistortedFocalPlaneX = ux;
    p_undistortedFocalPlaneY = uy;
    const double rp2 = ux * ux + uy * uy;
    if (isUndistorted(rp2)) {
      p_focalPlaneX = ux;
      p_focalPlaneY = uy;
      return true;
    }
    // A radius that does not settle leaves q at 0: the point stays where it is.
    const double q = inverseRadialFactor(std::sqrt(rp2));
    p_focalPlaneX = ux / (1.0 - q);
    p_focalPlaneY = uy / (1.0 - q);
    return true;
  }
}
