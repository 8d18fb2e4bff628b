#ifndef Portal_h
#define Portal_h

#include "Buffer.h"

namespace Tavi {
  /**
   * A samples x lines x 1 buffer placed at arbitrary, possibly fractional,
   * positions around a hot spot instead of walked: interpolation and
   * mosaicking read the neighbourhood of a point through it. With the default
   * hot spot the first pixel is the one whose area holds the point.
   */
  class Portal : public Buffer {
    public:
      using Buffer::operator=;

      Portal(int bufSamps, int bufLines, PixelType type, double hotSamp = -0.5,
             double hotLine = -0.5);
      ~Portal();

      void SetHotSpot(double sample = -0.5, double line = -0.5);
      void SetPosition(double sample, double line, int band);
      void PlaceAt(double sample, double line, int band) {
        SetPosition(sample, line, band);
      }

    private:
      double p_hotSample;
      double p_hotLine;
  };
}

#endif
