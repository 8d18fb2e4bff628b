#ifndef EllipsoidShape_h
#define EllipsoidShape_h

#include "ShapeModel.h"

namespace Tavi {
  /**
   * The target's triaxial ellipsoid: the shape of a target whose label names
   * no shape file, of the sky, and the stand-in while a sensor ignores the
   * elevation model. Its default and surface normals are the radial
   * direction of the base; its local normal is the geometric normal of the
   * ellipsoid, which differs from the radial one away from the equator and
   * the poles.
   */
  class EllipsoidShape : public ShapeModel {
    public:
      EllipsoidShape();
      explicit EllipsoidShape(Target *target);
      EllipsoidShape(Target *target, Pvl &label);

      bool intersectSurface(std::vector<double> observerPos,
                            std::vector<double> lookDirection) override;
      //! Without vectors, unless a derived shape intersects in its own way.
      bool intersectRay(const double observerPos[3], const double lookDirection[3]) override;
      void calculateDefaultNormal() override;
      //! The neighbouring points are not needed: the ellipsoid's own normal is known.
      void calculateLocalNormal(QVector<double *> neighborPoints) override;
      void calculateSurfaceNormal() override;
      Distance localRadius(const Latitude &lat, const Longitude &lon) override;
      bool isDEM() const override;
  };
}

#endif
