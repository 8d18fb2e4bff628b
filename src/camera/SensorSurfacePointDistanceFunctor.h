#ifndef SensorSurfacePointDistanceFunctor_h
#define SensorSurfacePointDistanceFunctor_h

#include "SurfacePoint.h"

namespace Tavi {
  class Camera;

  /**
   * The distance in kilometres from the spacecraft to a ground point at an
   * ephemeris time; of two times at which a line-scan camera's active line
   * crosses the point, the nearer one is where the point is seen. Each
   * evaluation moves the camera to the time and the point.
   */
  class SensorSurfacePointDistanceFunctor {
    public:
      SensorSurfacePointDistanceFunctor(Camera *camera, const SurfacePoint &surfacePoint);

      //! Raises a programmer error outside the camera's cache span or where the point cannot be set.
      double operator()(double et) const;

    private:
      Camera *m_camera;
      SurfacePoint m_surfacePoint;
  };
}

#endif
