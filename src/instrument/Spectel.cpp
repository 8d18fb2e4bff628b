/*
 * Adds a band's centre wavelength and width to a pixel by handing position and value to the Pixel
 * constructors; after construction only assignment changes them.
 */
#include "Spectel.h"

#include "SpecialPixel.h"

namespace Tavi {
  Spectel::Spectel() : Pixel(), m_centerWavelength(Null), m_filterWidth(Null) {
  }


  Spectel::Spectel(int sample, int line, int band, double DN, double centerWave,
                   double filterWidth)
      : Pixel(sample, line, band, DN), m_centerWavelength(centerWave), m_filterWidth(filterWidth) {
  }


  // Position and value are copied from the pixel, so the spectel does not depend on it afterwards.
  Spectel::Spectel(const Pixel &pixel, double centerWave, double filterWidth)
      : Pixel(pixel), m_centerWavelength(centerWave), m_filterWidth(filterWidth) {
  }


  Spectel::Spectel(const Spectel &other) = default;


  Spectel::~Spectel() = default;


  Spectel &Spectel::operator=(const Spectel &other) = default;


  double Spectel::centerWavelength() const {
    return m_centerWavelength;
  }


  double Spectel::filterWidth() const {
    return m_filterWidth;
  }
}
