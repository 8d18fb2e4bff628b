#ifndef RawPixelConverter_h
#define RawPixelConverter_h

#include <vector>

#include "ByteOrder.h"
#include "PixelType.h"

namespace Tavi {
  /**
   * Turns stored pixel values of a raw file into the doubles of a cube line:
   * each value is read in its type and byte order (or as VAX F-floating),
   * replaced by a special pixel when it lies in one of the special ranges,
   * and otherwise scaled by the band's multiplier and base. The type and
   * byte-order decisions are made once, when the converter is made; the
   * loop over a line is one template instance per stored type and order.
   */
  class RawPixelConverter {
    public:
      //! Stored values from minimum to maximum, both included, become special.
      struct Range {
        double minimum;
        double maximum;
        double special;
      };

      /**
       * A converter for values of the type in the order; VAX applies to Real
       * values only. The ranges are tried in the order given, the first that
       * holds a value decides.
       */
      RawPixelConverter(PixelType type, ByteOrder order, bool vax, std::vector<Range> ranges);

      /**
       * Converts count stored values, stride values apart, from raw into out.
       * Special pixels are never scaled, nor are values that are not numbers.
       */
      void convert(const char *raw, int count, int stride, double base, double multiplier,
                   double *out) const;

      //! Converts values already widened to double (decoded JPEG 2000 samples).
      void convertValues(const double *values, int count, double base, double multiplier,
                         double *out) const;

      //! The special pixel the value stands for under the ranges, or the value itself.
      static double classify(double value, const std::vector<Range> &ranges);

      /**
       * The value of four stored VAX F-floating bytes (file order). The six
       * special patterns are recognised before any reordering; otherwise the
       * bytes are rearranged in place into a little-endian IEEE single whose
       * exponent is lowered by two.
       */
      static double vaxValue(unsigned char *bytes, ByteOrder order);

      //! Whether four stored bytes are the VAX pattern for the special pixel (index of the
      //! pattern table: valid minimum, Null, Lrs, Lis, His, Hrs).
      static bool isVaxPattern(const unsigned char *bytes, int pattern);

    private:
      using Kernel = void (*)(const char *raw, int count, int stride, const Range *ranges,
                              int rangeCount, double base, double multiplier, double *out);

      static Kernel chooseKernel(PixelType type, ByteOrder order, bool vax);

      Kernel m_kernel;
      std::vector<Range> m_ranges;
  };
}

#endif
