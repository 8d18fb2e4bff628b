#include "PixelIfov.h"

#include "Camera.h"
#include "CameraDistortionMap.h"
#include "NaifToolkit.h"

namespace Tavi {
  QList<QPointF> PixelIfov::latLonVertices(Camera &camera) const {
    const QList<QPointF> offsets = camera.PixelIfovOffsets();
    double look[3];
    camera.Sensor::LookDirection(look);
    // The centre is found with the focal plane's z direction, as the corners
    // are made with it: otherwise a focal plane facing -z would put the
    // corners about the pixel's mirror image.
    const double z = camera.DistortionMap()->ZDirection() * camera.FocalLength();
    const double centreX = look[0] * z / look[2];
    const double centreY = look[1] * z / look[2];

    QList<QPointF> vertices;
    for (const QPointF &offset : offsets) {
      double corner[3] = {centreX + offset.x(), centreY + offset.y(), z};
      double unit[3];
      vhat_c(corner, unit);
      if (camera.Sensor::SetLookDirection(unit)) {
        vertices.append(QPointF(camera.UniversalLatitude(), camera.UniversalLongitude()));
      }
    }
    camera.Sensor::SetLookDirection(look);
    return vertices;
  }
}
