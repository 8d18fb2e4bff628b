#ifndef CameraGroundMap_h
#define CameraGroundMap_h

#include <vector>

#include "SpicePosition.h"
#include "SpiceRotation.h"

namespace Tavi {
  class Camera;
  class Latitude;
  class Longitude;
  class SurfacePoint;

  /**
   * The last link of the map chain of a camera that looks at a body:
   * undistorted focal-plane x and y (with the focal length as z) to a look
   * direction that the sensor intersects with the target, and a ground point
   * back to undistorted x and y at the image's current time. It also gives
   * the derivatives of the focal-plane position by spacecraft position,
   * pointing and ground point that a bundle adjustment needs.
   *
   * This base serves cameras whose image time does not depend on the pixel.
   * Registers itself with the camera it is given, which then owns it.
   */
  class CameraGroundMap {
    public:
      enum PartialType { PartialLatitude = 0, PartialLongitude = 1, PartialRadius = 2 };

      explicit CameraGroundMap(Camera *parent);
      virtual ~CameraGroundMap();

      CameraGroundMap(const CameraGroundMap &) = delete;
      CameraGroundMap &operator=(const CameraGroundMap &) = delete;

      //! True when the look of (ux, uy, uz) meets the target.
      virtual bool SetFocalPlane(double ux, double uy, double uz);
      virtual bool SetGround(const Latitude &lat, const Longitude &lon);
      virtual bool SetGround(const SurfacePoint &surfacePoint);
      //! The focal-plane position of a point at the current time; the sensor is left alone.
      virtual bool GetXY(const SurfacePoint &point, double *cudx, double *cudy);
      //! The same for latitude and longitude in degrees and a radius in metres.
      virtual bool GetXY(double lat, double lon, double radius, double *cudx, double *cudy);
      virtual bool GetdXYdPosition(SpicePosition::PartialType varType, int coefIndex,
                                   double *cudx, double *cudy);
      virtual bool GetdXYdOrientation(SpiceRotation::PartialType varType, int coefIndex,
                                      double *cudx, double *cudy);
      virtual bool GetdXYdPoint(std::vector<double> d_pB, double *cudx, double *cudy);

      //! Body-fixed kilometres per radian (or per kilometre of radius) of one ground coordinate.
      static std::vector<double> PointPartial(const SurfacePoint &point, PartialType wrt);
      //! The same at a latitude and longitude in radians and a radius in kilometres.
      static std::vector<double> PointPartial(double lat, double lon, double r, PartialType wrt);
      //! The derivative of c[index] / c[2] for the derivative dc of c.
      static double DQuotient(const std::vector<double> &look, const std::vector<double> &dlook,
                              int index);

      double FocalPlaneX() const { return p_focalPlaneX; }
      double FocalPlaneY() const { return p_focalPlaneY; }

    protected:
      //! The camera's current look direction projected onto the focal plane.
      void LookCtoFocalPlaneXY();
      //! Focal length times the focal-plane z direction.
      double signedFocalLength() const;
      //! The focal-plane derivative of a derivative of the camera-frame look vector.
      void focalPlaneDerivative(const std::vector<double> &dlookC, double *cudx,
                                double *cudy) const;

      Camera *p_camera;
      double p_focalPlaneX = 0.0;
      double p_focalPlaneY = 0.0;
      std::vector<double> p_lookJ;
  };
}

#endif
