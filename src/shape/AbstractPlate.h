#ifndef AbstractPlate_h
#define AbstractPlate_h

#include <QString>

#include <tnt_array1d.h>

namespace Tavi {
  class Angle;
  class Distance;
  class Intercept;
  class Latitude;
  class Longitude;
  class SurfacePoint;

  //! A point or vector of three body-fixed coordinates in kilometres.
  typedef TNT::Array1D<double> NaifVertex;
  typedef TNT::Array1D<double> NaifVector;

  /**
   * One plate of a plate model of a body's surface: its extent from the
   * body centre, area and normal, and where a ray or a ground position
   * meets it. The plate model builds plates from its file; an intercept
   * keeps the plate a ray hit, so that the shape can take its normal.
   */
  class AbstractPlate {
    public:
      virtual ~AbstractPlate();

      virtual QString name() const = 0;
      virtual Distance minRadius() const = 0;
      virtual Distance maxRadius() const = 0;
      virtual double area() const = 0;
      virtual NaifVector normal() const = 0;
      virtual Angle separationAngle(const NaifVector &raydir) const = 0;
      virtual bool hasIntercept(const NaifVertex &vertex, const NaifVector &raydir) const = 0;
      virtual bool hasPoint(const Latitude &lat, const Longitude &lon) const = 0;
      //! The intercept of the ray, owned by the caller; null when the ray misses.
      virtual Intercept *intercept(const NaifVertex &vertex, const NaifVector &raydir) const = 0;
      //! The point of the plate under the ground position, owned by the caller; null when none.
      virtual SurfacePoint *point(const Latitude &lat, const Longitude &lon) const = 0;
      virtual AbstractPlate *clone() const = 0;

    protected:
      AbstractPlate();
      //! A new intercept of the ray at the point (taken over) on a copy of this plate.
      Intercept *construct(const NaifVertex &obs, const NaifVector &raydir, SurfacePoint *point) const;
  };
}

#endif
