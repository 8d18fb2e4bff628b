#ifndef LineOffsetFunctor_h
#define LineOffsetFunctor_h

#include "SurfacePoint.h"

namespace Tavi {
  class Camera;

  /**
   * How far a ground point falls from a line-scan camera's active detector
   * line at an exposure time, in detector lines: zero at the time the line
   * images it. Each evaluation moves the camera to the time and the point.
   */
  class LineOffsetFunctor {
    public:
      LineOffsetFunctor(Camera *camera, const SurfacePoint &surfacePoint);

      //! Raises a programmer error outside the camera's cache span or where the point cannot be set.
      double operator()(double et) const;

    private:
      Camera *m_camera;
      SurfacePoint m_surfacePoint;
  };
}

#endif
