/*
 * Converts between pixel positions and projection coordinates with one scale and one corner. The X
 * and Y pairs are exact opposites in form, so a change to one direction must be mirrored in the
 * other.
 */
#include "PFPixelMapper.h"

namespace Tavi {
  PFPixelMapper::PFPixelMapper(double pixelResolution, double upperLeftX, double upperLeftY)
      : m_pixelResolution(pixelResolution), m_upperLeftX(upperLeftX), m_upperLeftY(upperLeftY) {
  }

  double PFPixelMapper::ProjectionX(double worldX) const {
    return (worldX - 0.5) * m_pixelResolution + m_upperLeftX;
  }

  double PFPixelMapper::ProjectionY(double worldY) const {
    return m_upperLeftY - (worldY - 0.5) * m_pixelResolution;
  }

  // Divides by the resolution, which must therefore not be zero.
  double PFPixelMapper::WorldX(double projectionX) const {
    return (projectionX - m_upperLeftX) / m_pixelResolution + 0.5;
  }

  double PFPixelMapper::WorldY(double projectionY) const {
    return (m_upperLeftY - projectionY) / m_pixelResolution + 0.5;
  }

  double PFPixelMapper::Resolution() const {
    return m_pixelResolution;
  }
}
