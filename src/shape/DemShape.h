#ifndef DemShape_h
#define DemShape_h

#include <memory>

#include "ShapeModel.h"

namespace Tavi {
  class Cube;
  class Interpolator;
  class Portal;
  class Projection;

  /**
   * The shape of a target whose surface a digital elevation model gives: a
   * map-projected cube of local radii in metres. A ray is intersected by
   * starting on the target's ellipsoid and moving the point along the ray
   * to the sphere of the elevation model's radius under it, until it stops
   * moving by more than a hundredth of the resolution there.
   */
  class DemShape : public ShapeModel {
    public:
      DemShape();
      DemShape(Target *target, Pvl &pvl);
      ~DemShape() override;

      bool intersectSurface(std::vector<double> observerPos,
                            std::vector<double> lookDirection) override;

      Distance localRadius(const Latitude &lat, const Longitude &lon) override;

      //! Pixels per degree of the elevation model.
      double demScale();
      Cube *demCube();

      void calculateDefaultNormal() override;
      void calculateLocalNormal(QVector<double *> cornerNeighborPoints) override;
      void calculateSurfaceNormal() override;

      bool isDEM() const override;

    private:
      double squaredTolerance();
      void clearNormal();

      //! Owned by the process-wide cube manager.
      Cube *m_demCube;
      //! Owned by the cube.
      Projection *m_demProj;
      double m_pixPerDegree;
      std::unique_ptr<Portal> m_portal;
      std::unique_ptr<Interpolator> m_interp;
  };
}

#endif
