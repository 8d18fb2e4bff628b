#ifndef TriangularPlate_h
#define TriangularPlate_h

#include <tnt_array2d.h>

#include "AbstractPlate.h"

namespace Tavi {
  //! Three vertices, one per row, in body-fixed kilometres.
  typedef TNT::Array2D<double> NaifTriangle;

  /**
   * A triangle of a plate model with its identifier in the model. Its
   * normal follows the order of its vertices (right-handed), as the plate
   * model's files give them, so that an outward-wound model has outward
   * normals.
   */
  class TriangularPlate : public AbstractPlate {
    public:
      TriangularPlate(const NaifTriangle &plate, const int &plateId = 0);
      ~TriangularPlate() override;

      int id() const;
      QString name() const override;

      Distance minRadius() const override;
      Distance maxRadius() const override;
      double area() const override;
      NaifVector normal() const override;
      NaifVector center() const;
      Angle separationAngle(const NaifVector &raydir) const override;

      bool hasIntercept(const NaifVertex &vertex, const NaifVector &raydir) const override;
      bool hasPoint(const Latitude &lat, const Longitude &lon) const override;
      Intercept *intercept(const NaifVertex &vertex, const NaifVector &raydir) const override;
      SurfacePoint *point(const Latitude &lat, const Longitude &lon) const override;

      NaifVertex vertex(int v) const;
      NaifTriangle vertices() const;
      AbstractPlate *clone() const override;

    private:
      bool findPlateIntercept(const NaifVertex &obs, const NaifVector &raydir,
                              NaifVertex &point) const;
      NaifVertex pointAbove(const Latitude &lat, const Longitude &lon) const;

      NaifTriangle m_plate;
      int m_plateId;
  };
}

#endif
