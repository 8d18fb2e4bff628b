#ifndef PlaneShape_h
#define PlaneShape_h

#include "ShapeModel.h"

namespace Tavi {
  /**
   * The plane z = 0 of the target's body-fixed frame, for ring images. Its
   * normal is the face of the plane turned toward the observer, and the
   * emission and incidence angles are measured from the face turned toward
   * the spacecraft and the sun each, so neither passes 90 degrees for a
   * position off the plane.
   */
  class PlaneShape : public ShapeModel {
    public:
      PlaneShape();
      explicit PlaneShape(Target *target);
      PlaneShape(Target *target, Pvl &label);

      bool intersectSurface(std::vector<double> observerPos,
                            std::vector<double> lookDirection) override;
      //! The plane's normal is set with each intersection; these have nothing to add.
      void calculateDefaultNormal() override;
      void calculateLocalNormal(QVector<double *> neighborPoints) override;
      void calculateSurfaceNormal() override;

      double emissionAngle(const std::vector<double> &sB) override;
      double incidenceAngle(const std::vector<double> &uB) override;

      //! The distance of the intersection from the body centre; the coordinates are not used.
      Distance localRadius(const Latitude &lat, const Longitude &lon) override;
      bool isDEM() const override;

    private:
      double angleFromFaceToward(const std::vector<double> &position) const;
  };
}

#endif
