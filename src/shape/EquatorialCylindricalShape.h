#ifndef EquatorialCylindricalShape_h
#define EquatorialCylindricalShape_h

#include <memory>

#include "DemShape.h"

namespace Tavi {
  /**
   * The elevation-model shape for a DEM in an equatorial-cylindrical
   * projection, padded at the poles and carrying a table of its radius
   * range. Where the elevation-model iteration fails (a ray grazing steep
   * terrain), the ray is marched through the shell between the DEM's
   * largest radius and the body in steps of half a pixel of central angle,
   * and the crossing found is refined by false position.
   */
  class EquatorialCylindricalShape : public DemShape {
    public:
      EquatorialCylindricalShape(Target *target, Pvl &pvl);
      ~EquatorialCylindricalShape() override;

      bool intersectSurface(std::vector<double> observerBodyFixedPosition,
                            std::vector<double> observerLookVectorToTarget) override;

    private:
      struct RayPoint;

      double radiusAt(const double point[3]);
      double stepAngle(double latitudeDegrees);
      bool refine(const std::vector<double> &observer, const double unit[3], RayPoint above,
                  RayPoint below, double step, double tolerance);
      bool missed();

      std::unique_ptr<Distance> m_minRadius;
      std::unique_ptr<Distance> m_maxRadius;
  };
}

#endif
