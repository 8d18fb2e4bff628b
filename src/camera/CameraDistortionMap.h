#ifndef CameraDistortionMap_h
#define CameraDistortionMap_h

#include <vector>

namespace Tavi {
  class Camera;

  /**
   * Distorted focal-plane x and y to undistorted x and y and back, in
   * millimetres, by the optical distortion polynomial k0 + k1 r² + k2 r⁴ of
   * the instrument kernel (INS<code>_OD_K); without coefficients the two are
   * the same. It also carries the sign of the focal-plane z axis, which
   * multiplies the focal length wherever a look vector is formed.
   *
   * Registers itself with the camera it is given, which then owns it.
   */
  class CameraDistortionMap {
    public:
      CameraDistortionMap(Camera *parent, double zDirection = 1.0);
      virtual ~CameraDistortionMap();

      CameraDistortionMap(const CameraDistortionMap &) = delete;
      CameraDistortionMap &operator=(const CameraDistortionMap &) = delete;

      //! Appends k0, k1 and k2 of the instrument's INS<code>_OD_K.
      void SetDistortion(int naifIkCode);

      virtual bool SetFocalPlane(double dx, double dy);
      virtual bool SetUndistortedFocalPlane(double ux, double uy);

      std::vector<double> OpticalDistortionCoefficients() const;
      double ZDirection() const { return p_zDirection; }

      double FocalPlaneX() const { return p_focalPlaneX; }
      double FocalPlaneY() const { return p_focalPlaneY; }
      double UndistortedFocalPlaneX() const { return p_undistortedFocalPlaneX; }
      double UndistortedFocalPlaneY() const { return p_undistortedFocalPlaneY; }

    protected:
      Camera *p_camera;
      double p_focalPlaneX = 0.0;
      double p_focalPlaneY = 0.0;
      double p_undistortedFocalPlaneX = 0.0;
      double p_undistortedFocalPlaneY = 0.0;
      double p_zDirection;
      std::vector<double> p_odk;

    private:
      //! The radial factor q(r²) = k0 + r²(k1 + r² k2).
      double radialFactor(double r2) const;
      //! q at the distorted radius of an undistorted one, or 0 when it does not settle.
      double inverseRadialFactor(double undistortedRadius) const;
  };
}

#endif
