#ifndef PixelIfov_h
#define PixelIfov_h

#include <QList>
#include <QPointF>

namespace Tavi {
  class Camera;

  /**
   * The ground outline of the camera's current pixel: the corners of the
   * pixel's field of view projected onto the target.
   */
  class PixelIfov {
    public:
      PixelIfov() = default;

      /**
       * (universal latitude, universal longitude) in degrees of each corner
       * that meets the target, in the order of the camera's pixel offsets.
       * The camera's look direction is put back afterwards.
       */
      QList<QPointF> latLonVertices(Camera &camera) const;
  };
}

#endif
