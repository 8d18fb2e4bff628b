#ifndef LineScanCameraGroundMap_h
#define LineScanCameraGroundMap_h

#include <optional>

#include "CameraGroundMap.h"

namespace Tavi {
  class LineOffsetFunctor;

  /**
   * The ground map of a line-scan camera. Where a ground point lies in the
   * image has no closed form, since every line has its own time, position
   * and pointing: the map searches the time at which the point falls on the
   * active detector line, leaves the camera there with the point set and
   * gives the point's undistorted focal-plane position; the detector map
   * then reads the line from the camera's time.
   *
   * Without an approximate line, a quadratic model of the point's line
   * offset over the image's time span gives candidate times, refined by
   * Brent's method between times of opposite offset; of several crossings
   * the one nearest the spacecraft is taken. With an approximate line, a
   * secant search starts from its time.
   *
   * A time is accepted when the point lies within a hundred-millionth of a
   * line of the active line, so that a point found from an image position
   * goes back to that position well within a millionth of a pixel.
   */
  class LineScanCameraGroundMap : public CameraGroundMap {
    public:
      //! What FindFocalPlane reports.
      enum Status { Found = 0, NotFound = 2 };

      explicit LineScanCameraGroundMap(Camera *parent);

      bool SetGround(const Latitude &lat, const Longitude &lon) override;
      bool SetGround(const SurfacePoint &surfacePoint) override;
      //! An approximate image line of 1 or more starts the search at its time.
      virtual bool SetGround(const SurfacePoint &surfacePoint, const int &approxLine);

      //! Found (0) with the camera at the point's time and the focal plane set, else NotFound (2).
      int FindFocalPlane(const int &approxLine, const SurfacePoint &surfacePoint);
      //! Kilometres from the spacecraft at an image line's time; the largest double when the point cannot be set.
      double FindSpacecraftDistance(int line, const SurfacePoint &surfacePoint);

      //! Evaluations of the line offset and the distance in the last search.
      int Evaluations() const { return m_evaluations; }

      /**
       * Moves the camera to a time and a ground point without the back-of-body
       * check, raising a programmer error with the first message outside the
       * camera's cache span and with the second where the point cannot be set.
       */
      static void placeAt(Camera &camera, const SurfacePoint &surfacePoint, double et,
                          const char *outsideMessage, const char *unplacedMessage);

    private:
      std::optional<double> secantSearch(int approxLine, const LineOffsetFunctor &offset);
      std::optional<double> globalSearch(const SurfacePoint &surfacePoint,
                                         const LineOffsetFunctor &offset);
      //! Moves the camera to the time and the point, back-of-body check on.
      bool placeVisible(double et, const SurfacePoint &surfacePoint);
      int accept(double et, const SurfacePoint &surfacePoint);
      //! The time of an image line at the middle of the image's samples.
      double timeOfLine(double line);

      int m_evaluations = 0;
  };
}

#endif
