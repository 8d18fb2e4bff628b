#include "RawPixelConverter.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    // How one stored value becomes a double: a type, and whether its bytes
    // are reversed. Each is a small struct so that the line loop is one
    // template instance per type and order, with nothing decided per pixel.
    template <typename Stored, bool Swap>
    struct Load {
      static constexpr int size = sizeof(Stored);
      static double value(const char *raw) {
        unsigned char bytes[sizeof(Stored)];
        std::memcpy(bytes, raw, sizeof(Stored));
        if (Swap) {
          for (int i = 0; i < int(sizeof(Stored)) / 2; i++) {
            std::swap(bytes[i], bytes[sizeof(Stored) - 1 - i]);
          }
        }
        Stored stored;
        std::memcpy(&stored, bytes, sizeof(Stored));
        return double(stored);
      }
    };

    template <ByteOrder Order>
    struct LoadVax {
      static constexpr int size = 4;
      static double value(const char *raw) {
        unsigned char bytes[4];
        std::memcpy(bytes, raw, 4);
        return RawPixelConverter::vaxValue(bytes, Order);
      }
    };

    inline double scaled(double value, double base, double multiplier) {
      return value >= ValidMinimum ? value * multiplier + base : value;
    }

    inline double inRanges(double value, const RawPixelConverter::Range *ranges, int count) {
      for (int r = 0; r < count; r++) {
        if (ranges[r].minimum <= value && value <= ranges[r].maximum) {
          return ranges[r].special;
        }
      }
      return value;
    }

    template <typename Loader>
    void convertLine(const char *raw, int count, int stride, const RawPixelConverter::Range *ranges,
                     int rangeCount, double base, double multiplier, double *out) {
      const std::ptrdiff_t step = std::ptrdiff_t(stride) * Loader::size;
      if (rangeCount == 0) {
        for (int i = 0; i < count; i++) {
          out[i] = scaled(Loader::value(raw + i * step), base, multiplier);
        }
        return;
      }
      for (int i = 0; i < count; i++) {
        out[i] = scaled(inRanges(Loader::value(raw + i * step), ranges, rangeCount), base,
                        multiplier);
      }
    }

    // The stored bytes of the VAX patterns, in file order, whatever the byte order.
    const unsigned char vaxPatterns[6][4] = {
      {0xFF, 0xFF, 0xEF, 0xFF},   // valid minimum
      {0xFF, 0xFF, 0xFF, 0xFF},   // Null
      {0xFF, 0xFF, 0xFE, 0xFF},   // Lrs
      {0xFF, 0xFF, 0xFD, 0xFF},   // Lis
      {0xFF, 0xFF, 0xFC, 0xFF},   // His
      {0xFF, 0xFF, 0xFB, 0xFF},   // Hrs
    };
    const double vaxSpecials[6] = {ValidMinimum, Null, Lrs, Lis, His, Hrs};
    // The order in which the patterns are tried: Null, Lis, Lrs, His, Hrs, valid minimum.
    const int vaxTestOrder[6] = {1, 3, 2, 4, 5, 0};
  }


  RawPixelConverter::RawPixelConverter(PixelType type, ByteOrder order, bool vax,
                                       std::vector<Range> ranges)
      : m_kernel(chooseKernel(type, order, vax)), m_ranges(std::move(ranges)) {
  }


  void RawPixelConverter::convert(const char *raw, int count, int stride, double base,
                                  double multiplier, double *out) const {
    m_kernel(raw, count, stride, m_ranges.data(), int(m_ranges.size()), base, multiplier, out);
  }


  void RawPixelConverter::convertValues(const double *values, int count, double base,
                                        double multiplier, double *out) const {
    for (int i = 0; i < count; i++) {
      out[i] = scaled(inRanges(values[i], m_ranges.data(), int(m_ranges.size())), base,
                      multiplier);
    }
  }


  double RawPixelConverter::classify(double value, const std::vector<Range> &ranges) {
    return inRanges(value, ranges.data(), int(ranges.size()));
  }


  double RawPixelConverter::vaxValue(unsigned char *bytes, ByteOrder order) {
    for (int pattern : vaxTestOrder) {
      if (isVaxPattern(bytes, pattern)) {
        return vaxSpecials[pattern];
      }
    }

    // VAX F-floating keeps its two 16-bit words high word first, each word
    // least significant byte first; its exponent is biased by 128 against
    // IEEE's 127 and its fraction has no hidden leading one, so the same
    // bits read as IEEE are four times the VAX value.
    unsigned char ieee[4];
    if (order == Lsb) {
      ieee[0] = bytes[2];
      ieee[1] = bytes[3];
      ieee[2] = bytes[0];
      ieee[3] = bytes[1];
    }
    else {
      ieee[0] = bytes[3];
      ieee[1] = bytes[2];
      ieee[2] = bytes[1];
      ieee[3] = bytes[0];
    }
    if ((ieee[3] & 0x7F) != 0) {
      ieee[3]--;
    }
    std::memcpy(bytes, ieee, 4);

    std::uint32_t bits = std::uint32_t(ieee[0]) | std::uint32_t(ieee[1]) << 8 |
                         std::uint32_t(ieee[2]) << 16 | std::uint32_t(ieee[3]) << 24;
    float value;
    std::memcpy(&value, &bits, 4);
    return double(value);
  }


  bool RawPixelConverter::isVaxPattern(const unsigned char *bytes, int pattern) {
    return std::memcmp(bytes, vaxPatterns[pattern], 4) == 0;
  }


  RawPixelConverter::Kernel RawPixelConverter::chooseKernel(PixelType type, ByteOrder order,
                                                            bool vax) {
    const bool swap = order != hostByteOrder();
    switch (type) {
      case UnsignedByte:
        return convertLine<Load<std::uint8_t, false>>;
      case UnsignedWord:
        return swap ? convertLine<Load<std::uint16_t, true>> : convertLine<Load<std::uint16_t, false>>;
      case SignedWord:
        return swap ? convertLine<Load<std::int16_t, true>> : convertLine<Load<std::int16_t, false>>;
      case Real:
        if (vax) {
          return order == Lsb ? convertLine<LoadVax<Lsb>> : convertLine<LoadVax<Msb>>;
        }
        return swap ? convertLine<Load<float, true>> : convertLine<Load<float, false>>;
      case Double:
        return swap ? convertLine<Load<double, true>> : convertLine<Load<double, false>>;
      default:
        // Types no reader accepts convert to nothing.
        return [](const char *, int, int, const Range *, int, double, double, double *) {};
    }
  }
}
