#ifndef CameraSkyMap_h
#define CameraSkyMap_h

namespace Tavi {
  class Camera;

  /**
   * The last link of the map chain for images of the sky: undistorted
   * focal-plane x and y (with the focal length as z) to a look direction,
   * and right ascension and declination back to undistorted x and y.
   *
   * Registers itself with the camera it is given, which then owns it.
   */
  class CameraSkyMap {
    public:
      explicit CameraSkyMap(Camera *parent);
      virtual ~CameraSkyMap();

      CameraSkyMap(const CameraSkyMap &) = delete;
      CameraSkyMap &operator=(const CameraSkyMap &) = delete;

      virtual bool SetFocalPlane(double ux, double uy, double uz);
      //! Degrees.
      virtual bool SetSky(double ra, double dec);

      double FocalPlaneX() const { return p_focalPlaneX; }
      double FocalPlaneY() const { return p_focalPlaneY; }

    protected:
      Camera *p_camera;
      double p_focalPlaneX = 0.0;
      double p_focalPlaneY = 0.0;
  };
}

#endif
