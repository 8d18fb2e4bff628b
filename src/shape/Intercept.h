#ifndef Intercept_h
#define Intercept_h

#include <memory>

#include <QString>

#include "AbstractPlate.h"

namespace Tavi {
  /**
   * Where a ray met a plate: the ray's origin and direction, the surface
   * point and the plate hit. Copies share the point and the plate. The
   * plate-model shape keeps the intercept of its last ray and takes its
   * normal from the plate.
   */
  class Intercept {
    public:
      //! How a failed check reports itself.
      enum ErrAction {
        ThrowOnFailure = 0,
        ReturnResult = 1
      };

      Intercept();
      //! Takes over the point and the plate; either may be null.
      Intercept(const NaifVertex &observer, const NaifVector &raydir, SurfacePoint *ipoint,
                AbstractPlate *shape);
      virtual ~Intercept();

      bool isValid() const;

      NaifVertex observer() const;
      NaifVector lookDirectionRay() const;
      const AbstractPlate *shape() const;

      SurfacePoint location() const;
      NaifVector normal() const;
      Angle separationAngle(const NaifVector &raydir) const;
      Angle emission() const;

    private:
      bool verify(const bool &test, const QString &message,
                  const ErrAction &errAct = ThrowOnFailure) const;

      NaifVertex m_observer;
      NaifVector m_raydir;
      std::shared_ptr<SurfacePoint> m_point;
      std::shared_ptr<AbstractPlate> m_shape;
  };
}

#endif
