#ifndef Spectel_h
#define Spectel_h

#include "Pixel.h"

namespace Tavi {
  /**
   * A pixel of a spectral image together with what its band samples of the
   * spectrum: the centre wavelength and the width of the band at that
   * pixel. Spectral definitions hand these out by position and by
   * wavelength.
   */
  class Spectel : public Pixel {
    public:
      //! Position 0, value Null, centre and width Null.
      Spectel();
      Spectel(int sample, int line, int band, double DN, double centerWave, double filterWidth);
      Spectel(const Pixel &pixel, double centerWave, double filterWidth);
      Spectel(const Spectel &other);
      ~Spectel() override;

      Spectel &operator=(const Spectel &other);

      double centerWavelength() const;
      double filterWidth() const;

    private:
      double m_centerWavelength;
      double m_filterWidth;
  };
}

#endif
