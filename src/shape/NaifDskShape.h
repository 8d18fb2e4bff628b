#ifndef NaifDskShape_h
#define NaifDskShape_h

#include <memory>

#include "NaifDskPlateModel.h"
#include "ShapeModel.h"

namespace Tavi {
  class Intercept;

  /**
   * The shape of a target whose surface is a triangular plate model in a
   * DSK file. Rays and ground positions go to the plate model; the
   * intercept of the last ray that hit is kept, so that the local normal is
   * the normal of the plate hit.
   */
  class NaifDskShape : public ShapeModel {
    public:
      NaifDskShape();
      NaifDskShape(Target *target, Pvl &pvl);
      explicit NaifDskShape(const NaifDskPlateModel &model);
      ~NaifDskShape() override;

      bool intersectSurface(std::vector<double> observerPos,
                            std::vector<double> lookDirection) override;
      Distance localRadius(const Latitude &lat, const Longitude &lon) override;

      void setLocalNormalFromIntercept();
      void calculateLocalNormal(QVector<double *> cornerNeighborPoints) override;
      void calculateSurfaceNormal() override;
      void calculateDefaultNormal() override;
      QVector<double> ellipsoidNormal();

      bool isDEM() const override;

      const NaifDskPlateModel &model() const;
      const Intercept *intercept() const;

    private:
      NaifDskPlateModel m_model;
      std::unique_ptr<Intercept> m_intercept;
  };
}

#endif
