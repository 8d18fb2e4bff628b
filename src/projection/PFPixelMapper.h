#ifndef PFPixelMapper_h
#define PFPixelMapper_h

#include "WorldMapper.h"

namespace Tavi {
  /**
   * The world mapper of a map-projected cube: a linear map given by the
   * resolution and the projection coordinates of the outer upper-left corner
   * of the first pixel. Pixel centres fall on whole sample and line numbers
   * (the first pixel spans 0.5 to 1.5), and lines grow as y falls.
   */
  class PFPixelMapper : public WorldMapper {
    public:
      PFPixelMapper(double pixelResolution, double upperLeftX, double upperLeftY);

      double ProjectionX(double worldX) const override;
      double ProjectionY(double worldY) const override;
      double WorldX(double projectionX) const override;
      double WorldY(double projectionY) const override;
      double Resolution() const override;

    private:
      double m_pixelResolution;
      double m_upperLeftX;
      double m_upperLeftY;
  };
}

#endif
