#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Cube.h"
#include "DnConversion.h"
#include "LineManager.h"
#include "Portal.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;

/*
 * Every kernel set this processor runs is compared bit for bit with a plain
 * reference written from the conversion rules: each product, difference,
 * quotient and sum of the reference goes through a volatile temporary, so it
 * is rounded on its own whatever this file is compiled with.
 */
namespace {
  using Bytes = std::vector<unsigned char>;

  const PixelType allTypes[] = {UnsignedByte,    SignedByte,    UnsignedWord, SignedWord,
                                UnsignedInteger, SignedInteger, Real,         Double};

  struct Scaling {
    double base;
    double multiplier;
  };

  // Exact and inexact products, negative multipliers, large and tiny scalings,
  // a base that dwarfs the product, a subnormal and a zero multiplier.
  const Scaling scalings[] = {
      {0.0, 1.0},     {0.3, 0.1},        {1.0 / 3.0, 1.0 / 7.0}, {-1.7, 0.01},
      {12.3, -0.7},   {0.0, -1.0},       {0.0, 2.0},             {1e6, 0.1},
      {1e10, 3.3e7},  {-2e-200, 7e-205}, {5.0, 1e300},           {1e-300, 1e-310},
      {0.3, 0.0},
  };

  const char *kernelName(DnConversion::Kernels kernels) {
    switch (kernels) {
      case DnConversion::Scalar: return "scalar";
      case DnConversion::Avx2:   return "avx2";
      case DnConversion::Avx512: return "avx512";
    }
    return "?";
  }

  //! Every kernel set this processor runs, narrowest first.
  std::vector<DnConversion::Kernels> kernelsRun() {
    std::vector<DnConversion::Kernels> sets;
    for (int set = DnConversion::Scalar; set <= DnConversion::processorKernels(); set++) {
      sets.push_back(DnConversion::Kernels(set));
    }
    return sets;
  }

  double plainSum(double a, double b) {
    volatile double sum = a + b;
    return sum;
  }

  //! A stored element's double: element * multiplier + base, each step rounded on its own.
  double plainRead(double element, double base, double multiplier) {
    volatile double product = element * multiplier;
    return plainSum(product, base);
  }

  //! A double in stored units: (value - base) / multiplier, each step rounded on its own.
  double plainUnits(double value, double base, double multiplier) {
    volatile double difference = value - base;
    volatile double quotient = difference / multiplier;
    return quotient;
  }

  template <typename T> T elementOf(const unsigned char *bytes) {
    T element;
    std::memcpy(&element, bytes, sizeof(T));
    return element;
  }

  template <typename T> void put(T element, unsigned char *bytes) {
    std::memcpy(bytes, &element, sizeof(T));
  }

  uint32_t bitsOf(float value) {
    return elementOf<uint32_t>(reinterpret_cast<const unsigned char *>(&value));
  }

  uint64_t bitsOf(double value) {
    return elementOf<uint64_t>(reinterpret_cast<const unsigned char *>(&value));
  }

  double doubleOf(uint64_t bits) {
    return elementOf<double>(reinterpret_cast<const unsigned char *>(&bits));
  }

  bool isHigh(double value) {
    return value == His || value == Hrs;
  }

  /*
   * Reading: the stored element (host order) as a double. UnsignedByte,
   * SignedWord and Real as the format fixes them; UnsignedWord by its reserved
   * codes (0 Null, 1 Lrs, 2 Lis, 65534 His, the other codes above the range
   * Hrs); the other integers are all valid; Double, like Real, is taken as it
   * stands, its special patterns mapped by pattern.
   */
  double expectedDouble(PixelType type, const unsigned char *element, const Scaling &scaling) {
    const double b = scaling.base;
    const double m = scaling.multiplier;
    switch (type) {
      case UnsignedByte: {
        const uint8_t code = element[0];
        if (code == 0) return Null;
        if (code == 255) return Hrs;
        return plainRead(code, b, m);
      }
      case SignedByte:
        return plainRead(elementOf<int8_t>(element), b, m);
      case UnsignedWord: {
        const uint16_t code = elementOf<uint16_t>(element);
        if (code >= 3 && code <= 65522) return plainRead(code, b, m);
        switch (code) {
          case 0:     return Null;
          case 1:     return Lrs;
          case 2:     return Lis;
          case 65534: return His;
          default:    return Hrs;
        }
      }
      case SignedWord: {
        const int16_t code = elementOf<int16_t>(element);
        if (code >= -32752) return plainRead(code, b, m);
        switch (code) {
          case -32768: return Null;
          case -32766: return Lis;
          case -32765: return His;
          case -32764: return Hrs;
          default:     return Lrs;
        }
      }
      case UnsignedInteger:
        return plainRead(elementOf<uint32_t>(element), b, m);
      case SignedInteger:
        return plainRead(elementOf<int32_t>(element), b, m);
      case Real: {
        const float stored = elementOf<float>(element);
        if (stored >= VALID_MIN4) return double(stored);
        switch (bitsOf(stored)) {
          case 0xFF7FFFFBu: return Null;
          case 0xFF7FFFFDu: return Lis;
          case 0xFF7FFFFEu: return His;
          case 0xFF7FFFFFu: return Hrs;
          default:          return Lrs;
        }
      }
      case Double: {
        const double stored = elementOf<double>(element);
        if (stored >= ValidMinimum) return stored;
        if (stored == Null || stored == Lis || stored == His || stored == Hrs) return stored;
        return Lrs;
      }
      case None:
        break;
    }
    return 0.0;
  }

  uint8_t expectedByte(double x) {
    if (!(x >= 0.5)) return 0;
    if (x > 254.5) return 255;
    const double r = std::trunc(plainSum(x, 0.5));
    if (r <= 0) return 0;
    return r <= 254 ? uint8_t(r) : 255;
  }

  /*
   * x rounded half away from zero into [lowest, highest]: what rounds below
   * is the low code, above the high code; a scaling that gives no number (a
   * zero multiplier at the base) is the low code.
   */
  double roundedInto(double x, double lowest, double highest, double lowCode, double highCode) {
    if (std::isnan(x)) return lowCode;
    const double r = std::round(x);
    if (r < lowest) return lowCode;
    if (r > highest) return highCode;
    return r;
  }

  //! Integers without reserved codes: the special values go to the ends of the range.
  double plainIntegerCode(double value, double x, double lowest, double highest) {
    if (value >= ValidMinimum) return roundedInto(x, lowest, highest, lowest, highest);
    return isHigh(value) ? highest : lowest;
  }

  /*
   * The code of a special value (or NaN) for the types that reserve codes;
   * the codes of Null, Lis, His, Hrs in turn, and of any other value.
   */
  template <typename T>
  T specialCode(double value, T null, T lis, T his, T hrs, T other) {
    if (value == Null) return null;
    if (value == Lis) return lis;
    if (value == His) return his;
    if (value == Hrs) return hrs;
    return other;
  }

  /*
   * Writing: the stored element (host order) of a double. UnsignedByte,
   * SignedWord and Real as the format fixes them; UnsignedWord by its
   * reserved codes; the other integers clamp special values to the ends of
   * their range; Double keeps the special patterns and stores any other value
   * below the valid range as Lrs.
   */
  void expectedStored(PixelType type, double value, const Scaling &scaling,
                      unsigned char *element) {
    const bool valid = value >= ValidMinimum;
    const double x = valid ? plainUnits(value, scaling.base, scaling.multiplier) : 0.0;
    switch (type) {
      case UnsignedByte:
        put<uint8_t>(valid ? expectedByte(x) : isHigh(value) ? 255 : 0, element);
        return;
      case SignedByte:
        put<int8_t>(int8_t(plainIntegerCode(value, x, -128, 127)), element);
        return;
      case UnsignedWord: {
        const uint16_t code = valid ? uint16_t(roundedInto(x, 3, 65522, 1, 65535))
                                    : specialCode<uint16_t>(value, 0, 2, 65534, 65535, 1);
        put<uint16_t>(code, element);
        return;
      }
      case SignedWord: {
        const int16_t code =
            valid ? int16_t(roundedInto(x, -32752, 32767, -32767, -32764))
                  : specialCode<int16_t>(value, -32768, -32766, -32765, -32764, -32767);
        put<int16_t>(code, element);
        return;
      }
      case UnsignedInteger:
        put<uint32_t>(uint32_t(plainIntegerCode(value, x, 0, 4294967295.0)), element);
        return;
      case SignedInteger:
        put<int32_t>(int32_t(plainIntegerCode(value, x, -2147483648.0, 2147483647.0)), element);
        return;
      case Real: {
        uint32_t bits = specialCode<uint32_t>(value, 0xFF7FFFFBu, 0xFF7FFFFDu, 0xFF7FFFFEu,
                                              0xFF7FFFFFu, 0xFF7FFFFCu);
        if (valid) {
          bits = 0xFF7FFFFCu;
          if (x > double(FLT_MAX)) bits = 0xFF7FFFFFu;
          else if (x >= double(VALID_MIN4)) bits = bitsOf(float(x));
        }
        put<uint32_t>(bits, element);
        return;
      }
      case Double: {
        double stored = specialCode<double>(value, Null, Lis, His, Hrs, Lrs);
        if (valid) stored = x >= ValidMinimum ? x : Lrs;
        put<double>(stored, element);
        return;
      }
      case None:
        return;
    }
  }

  //! The bytes of an element in the other order when the file's order is swapped.
  void orderBytes(unsigned char *element, int size, bool swap) {
    if (swap) {
      std::reverse(element, element + size);
    }
  }

  std::string hexOf(const unsigned char *bytes, int size) {
    std::ostringstream text;
    text << std::hex;
    for (int i = 0; i < size; i++) {
      text << (bytes[i] < 16 ? "0" : "") << int(bytes[i]);
    }
    return text.str();
  }

  //! A double's bits and its value, for failure messages.
  std::string hexOf(double value) {
    std::ostringstream text;
    text.precision(17);
    text << std::hex << std::setw(16) << std::setfill('0') << bitsOf(value) << " (" << std::dec
         << value << ")";
    return text.str();
  }

  struct Range {
    double lowest;
    double highest;
  };

  //! The range of a type's stored units, for random values and rounding edges.
  Range rangeOf(PixelType type) {
    switch (type) {
      case UnsignedByte:    return {0, 255};
      case SignedByte:      return {-128, 127};
      case UnsignedWord:    return {0, 65535};
      case SignedWord:      return {-32768, 32767};
      case UnsignedInteger: return {0, 4294967295.0};
      case SignedInteger:   return {-2147483648.0, 2147483647.0};
      default:              return {-1e6, 1e6};
    }
  }

  /*
   * Stored elements to read, in host order: every code of the one- and
   * two-byte types in turn (so that every code passes a kernel), then the
   * edges and special patterns of the type mixed with random elements.
   */
  Bytes storedSamples(PixelType type, std::mt19937_64 &random) {
    const int size = SizeOf(type);
    Bytes elements;
    auto add = [&](uint64_t bits) {
      unsigned char element[8];
      std::memcpy(element, &bits, 8);
      elements.insert(elements.end(), element, element + size);
    };
    if (size <= 2) {
      for (uint64_t code = 0; code < (uint64_t(1) << (8 * size)); code++) {
        add(code);
      }
    }
    std::vector<uint64_t> edges;
    if (type == Real) {
      edges = {0xFF7FFFF9u, 0xFF7FFFFAu, 0xFF7FFFFBu, 0xFF7FFFFCu, 0xFF7FFFFDu, 0xFF7FFFFEu,
               0xFF7FFFFFu, 0xFF800000u, 0x7F800000u, 0x7FC00000u, 0x7F800001u, 0xFFC00000u,
               0x80000000u, 0x00000000u, 0x00000001u, 0x007FFFFFu, 0x00800000u, 0x7F7FFFFFu,
               0x3F800000u, 0xBF800000u, 0x3DCCCCCDu};
    }
    else if (type == Double) {
      for (uint64_t low = 0xF9; low <= 0xFF; low++) {
        edges.push_back(0xFFEFFFFFFFFFFF00ull | low);
      }
      edges.insert(edges.end(),
                   {0xFFF0000000000000ull, 0x7FF0000000000000ull, 0x7FF8000000000000ull,
                    0x7FF0000000000001ull, 0xFFF8000000000000ull, 0x8000000000000000ull, 0ull, 1ull,
                    0x000FFFFFFFFFFFFFull, 0x0010000000000000ull, 0x7FEFFFFFFFFFFFFFull,
                    0x3FF0000000000000ull, 0x3FB999999999999Aull});
    }
    else {
      const int bits = 8 * size;
      const uint64_t mask = bits == 64 ? ~0ull : (uint64_t(1) << bits) - 1;
      for (int bit = 0; bit < bits; bit++) {
        const uint64_t power = uint64_t(1) << bit;
        edges.insert(edges.end(), {power & mask, (power - 1) & mask, (power + 1) & mask,
                                   (0 - power) & mask, (0 - power - 1) & mask});
      }
    }
    for (int round = 0; round < 3; round++) {
      std::shuffle(edges.begin(), edges.end(), random);
      for (uint64_t edge : edges) {
        add(edge);
        add(random());
      }
      for (int i = 0; i < 64; i++) {
        add(random());
      }
    }
    // Ordinary numbers, enough for the long run to pass through them alone.
    std::uniform_real_distribution<double> ordinary(-1e6, 1e6);
    while (elements.size() < size_t(1200 * size)) {
      if (type == Real) add(bitsOf(float(ordinary(random))));
      else if (type == Double) add(bitsOf(ordinary(random)));
      else add(random());
    }
    return elements;
  }

  //! The value nearest v in the direction that raises its stored units.
  double stepUp(double v, double multiplier) {
    return std::nextafter(v, multiplier < 0 ? -INFINITY : INFINITY);
  }

  double stepDown(double v, double multiplier) {
    return std::nextafter(v, multiplier < 0 ? INFINITY : -INFINITY);
  }

  /*
   * The values whose stored units lie next to edge: from the value the
   * scaling puts nearest to it, walked one unit in the last place at a time
   * down to the last whose units are below the edge and up to the first whose
   * units are above it, each value on the way (one at the edge, when any) kept.
   */
  void addValuesAround(double edge, const Scaling &scaling, std::vector<double> &values) {
    const double start = plainRead(edge, scaling.base, scaling.multiplier);
    values.push_back(start);
    if (!std::isfinite(start) || scaling.multiplier == 0.0) {
      return;
    }
    auto units = [&](double v) { return plainUnits(v, scaling.base, scaling.multiplier); };
    double v = start;
    for (int step = 0; step < 100 && !(units(v) < edge); step++) {
      v = stepDown(v, scaling.multiplier);
    }
    for (int step = 0; step < 200 && !(units(v) > edge); step++) {
      values.push_back(v);
      v = stepUp(v, scaling.multiplier);
    }
    values.push_back(v);
  }

  /*
   * Edges of a type in stored units: the halves where a stored code changes
   * near the ends of the range and near zero; for Real the range ends, ties
   * between floats and the smallest float; for Double the valid minimum.
   */
  std::vector<double> edgesOf(PixelType type) {
    switch (type) {
      case UnsignedByte:
        return {-0.5, 0.5, 1.5, 2.5, 3.5, 100.5, 127.5, 253.5, 254.5, 255.5};
      case SignedByte:
        return {-128.5, -127.5, -1.5, -0.5, 0.5, 1.5, 126.5, 127.5};
      case UnsignedWord:
        return {-0.5, 0.5, 2.5, 3.5, 1000.5, 65521.5, 65522.5, 65523.5};
      case SignedWord:
        return {-32753.5, -32752.5, -32751.5, -1.5, -0.5, 0.5, 1.5, 32766.5, 32767.5};
      case UnsignedInteger:
        return {-0.5, 0.5, 2147483647.5, 4294967294.5, 4294967295.5};
      case SignedInteger:
        return {-2147483648.5, -2147483647.5, -0.5, 0.5, 2147483646.5, 2147483647.5};
      case Real:
        return {double(VALID_MIN4), double(FLT_MAX), 1.0 + 0x1p-24, -1.0 - 0x1p-24, 0x1p-150, 0.1};
      case Double:
        return {ValidMinimum, 0.0, 1.0};
      case None:
        break;
    }
    return {};
  }

  /*
   * Doubles to write for one type and scaling: long stretches of random
   * values inside the type's range (the kernels' quick blocks), the values at
   * and beside every rounding edge, the special values, NaN, the infinities,
   * and random bit patterns.
   */
  std::vector<double> valuesToWrite(PixelType type, const Scaling &scaling,
                                    std::mt19937_64 &random) {
    const Range range = rangeOf(type);
    std::uniform_real_distribution<double> inRange(range.lowest - 2.0, range.highest + 2.0);
    auto randomValues = [&](int count, std::vector<double> &values) {
      for (int i = 0; i < count; i++) {
        values.push_back(plainRead(inRange(random), scaling.base, scaling.multiplier));
      }
    };

    std::vector<double> edges;
    for (double edge : edgesOf(type)) {
      addValuesAround(edge, scaling, edges);
    }
    addValuesAround(range.lowest, scaling, edges);
    addValuesAround(range.highest, scaling, edges);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double specials[] = {Null, Lrs, Lis, His, Hrs, ValidMinimum,
                               std::nextafter(ValidMinimum, INFINITY), -INFINITY, INFINITY, nan,
                               -nan, DBL_MAX, -0.0, 0.0, std::numeric_limits<double>::denorm_min(),
                               1e300, -1e300, scaling.base};
    edges.insert(edges.end(), std::begin(specials), std::end(specials));
    for (int i = 0; i < 32; i++) {
      edges.push_back(doubleOf(random()));
    }

    std::vector<double> values;
    randomValues(1100, values);
    std::vector<double> mixed = edges;
    std::shuffle(mixed.begin(), mixed.end(), random);
    for (double value : mixed) {
      values.push_back(value);
      randomValues(1, values);
    }
    randomValues(100, values);
    values.insert(values.end(), edges.begin(), edges.end());
    randomValues(100, values);
    return values;
  }

  //! One run taken from a pool: where it starts, how long it is, how far its buffers are shifted.
  struct Run {
    int first;
    int length;
    int shift;
  };

  /*
   * Every short run length (each mix of kernel blocks and scalar tail), a
   * long one and the whole pool, each with its buffers shifted from their
   * alignment (by bytes for stored elements, by elements for doubles) and
   * taken from a spread of places in the pool.
   */
  std::vector<Run> runsOver(int poolCount) {
    std::vector<int> lengths;
    for (int length = 0; length <= 80; length++) {
      lengths.push_back(length);
    }
    lengths.push_back(1031);
    std::vector<Run> runs;
    for (int shift : {0, 1, 3}) {
      for (int length : lengths) {
        runs.push_back({(length * 37 + shift * 11) % (poolCount - length), length, shift});
      }
      runs.push_back({0, poolCount, shift});
    }
    return runs;
  }

  const unsigned char guardByte = 0xA5;
  const double guardValue = doubleOf(0x7FF4A5A5A5A5A5A5ull);

  //! Whether every item before begin and from end on still holds the guard's bits.
  template <typename T>
  bool guardedOutside(const std::vector<T> &items, size_t begin, size_t end, T guard) {
    auto isGuard = [&](const T &item) { return std::memcmp(&item, &guard, sizeof(T)) == 0; };
    return std::all_of(items.begin(), items.begin() + begin, isGuard) &&
           std::all_of(items.begin() + end, items.end(), isGuard);
  }

  /*
   * What one conversion of a type, byte order and scaling is asked for,
   * with a text naming it and a run for failure messages.
   */
  struct Case {
    PixelType type;
    bool swap;
    Scaling scaling;
    DnConversion::Kernels kernels;

    DnConversion conversion() const {
      return DnConversion(type, swap, scaling.base, scaling.multiplier, kernels);
    }

    std::string text(const Run &run) const {
      std::ostringstream out;
      out.precision(17);
      out << pixelTypeText(type).toStdString() << (swap ? " swapped" : " unswapped") << " base "
          << scaling.base << " multiplier " << scaling.multiplier << " kernels "
          << kernelName(kernels) << ", run of " << run.length << " shifted by " << run.shift;
      return out.str();
    }
  };

  /*
   * Reads every run of a pool of file-order elements, most of them with raw
   * copies, and compares the values and copies with the expected ones; no
   * value or byte around a run may change. The first difference of a case is
   * reported.
   */
  void checkReads(const Case &c, const Bytes &fileOrder, const std::vector<double> &expected,
                  const Bytes &hostOrder) {
    const DnConversion conversion = c.conversion();
    const size_t size = size_t(SizeOf(c.type));
    for (const Run &run : runsOver(int(expected.size()))) {
      const size_t shift = size_t(run.shift);
      const size_t count = size_t(run.length);
      Bytes stored(count * size + 8, guardByte);
      std::memcpy(stored.data() + shift, fileOrder.data() + size_t(run.first) * size, count * size);
      std::vector<double> values(count + 8, guardValue);
      Bytes raw(count * size + 8, guardByte);
      const bool withRaw = run.shift != 1;
      conversion.toDoubles(reinterpret_cast<const char *>(stored.data() + shift),
                           values.data() + shift,
                           withRaw ? reinterpret_cast<char *>(raw.data() + shift) : nullptr,
                           run.length);
      for (size_t i = 0; i < count; i++) {
        const size_t element = size_t(run.first) + i;
        const unsigned char *rawCopy = raw.data() + shift + i * size;
        if (bitsOf(values[shift + i]) != bitsOf(expected[element]) ||
            (withRaw && std::memcmp(rawCopy, hostOrder.data() + element * size, size) != 0)) {
          ADD_FAILURE() << c.text(run) << ": element " << i << " ("
                        << hexOf(hostOrder.data() + element * size, int(size)) << ") reads as "
                        << hexOf(values[shift + i]) << ", raw "
                        << (withRaw ? hexOf(rawCopy, int(size)) : "-") << "; plainly "
                        << hexOf(expected[element]);
          return;
        }
      }
      if (!guardedOutside(values, shift, shift + count, guardValue) ||
          !guardedOutside(raw, shift, shift + count * size, guardByte)) {
        ADD_FAILURE() << c.text(run) << ": a value or raw byte outside the run was written";
        return;
      }
    }
  }

  //! As checkReads, for writes of a pool of doubles into file-order elements.
  void checkWrites(const Case &c, const std::vector<double> &values, const Bytes &expected) {
    const DnConversion conversion = c.conversion();
    const size_t size = size_t(SizeOf(c.type));
    for (const Run &run : runsOver(int(values.size()))) {
      const size_t shift = size_t(run.shift);
      const size_t count = size_t(run.length);
      std::vector<double> input(count + 4);
      std::copy(values.begin() + run.first, values.begin() + run.first + run.length,
                input.begin() + run.shift);
      Bytes stored(count * size + 8, guardByte);
      conversion.toStored(input.data() + shift, reinterpret_cast<char *>(stored.data() + shift),
                          run.length);
      for (size_t i = 0; i < count; i++) {
        const size_t element = size_t(run.first) + i;
        const unsigned char *code = stored.data() + shift + i * size;
        if (std::memcmp(code, expected.data() + element * size, size) != 0) {
          ADD_FAILURE() << c.text(run) << ": value " << i << " (" << hexOf(values[element])
                        << ") stores " << hexOf(code, int(size)) << "; plainly "
                        << hexOf(expected.data() + element * size, int(size));
          return;
        }
      }
      if (!guardedOutside(stored, shift, shift + count * size, guardByte)) {
        ADD_FAILURE() << c.text(run) << ": a byte outside the run was written";
        return;
      }
    }
  }

  //! Says which kernel sets a test compares, since that depends on the machine it runs on.
  void reportKernelsRun() {
    std::string names;
    for (DnConversion::Kernels kernels : kernelsRun()) {
      names += std::string(names.empty() ? "" : " ") + kernelName(kernels);
    }
    std::cout << "kernels run: " << names << std::endl;
    ::testing::Test::RecordProperty("kernels_run", names);
  }
}

TEST(DnConversion, EveryKernelSetReadsAsThePlainFormula) {
  reportKernelsRun();
  std::mt19937_64 random(20261227);
  for (PixelType type : allTypes) {
    const int size = SizeOf(type);
    const Bytes hostOrder = storedSamples(type, random);
    for (bool swap : {false, true}) {
      Bytes fileOrder = hostOrder;
      for (size_t at = 0; at < fileOrder.size(); at += size_t(size)) {
        orderBytes(fileOrder.data() + at, size, swap && size > 1);
      }
      for (const Scaling &scaling : scalings) {
        std::vector<double> expected;
        for (size_t at = 0; at < hostOrder.size(); at += size_t(size)) {
          expected.push_back(expectedDouble(type, hostOrder.data() + at, scaling));
        }
        for (DnConversion::Kernels kernels : kernelsRun()) {
          checkReads({type, swap, scaling, kernels}, fileOrder, expected, hostOrder);
        }
      }
    }
  }
}

TEST(DnConversion, EveryKernelSetWritesAsThePlainFormula) {
  reportKernelsRun();
  std::mt19937_64 random(1227);
  for (PixelType type : allTypes) {
    const int size = SizeOf(type);
    for (bool swap : {false, true}) {
      for (const Scaling &scaling : scalings) {
        const std::vector<double> values = valuesToWrite(type, scaling, random);
        Bytes expected(values.size() * size_t(size));
        for (size_t i = 0; i < values.size(); i++) {
          unsigned char *element = expected.data() + i * size_t(size);
          expectedStored(type, values[i], scaling, element);
          orderBytes(element, size, swap && size > 1);
        }
        for (DnConversion::Kernels kernels : kernelsRun()) {
          checkWrites({type, swap, scaling, kernels}, values, expected);
        }
      }
    }
  }
}

/*
 * A scaled byte cube holding every code, read by whole lines (the kernels)
 * and pixel by pixel (the scalar loop): both give the plain formula, which
 * for base 0.3 and multiplier 0.1 is off by one bit from a fused
 * multiply-add for 68 of the codes (code 3 reads 0.59999999999999998).
 */
TEST(DnConversion, ScaledByteCubeReadsEveryCodeAlikeByLinesAndByPixels) {
  Testing::TemporaryFolder folder;
  const QString name = folder.filePath("codes.cub");
  const double base = 0.3;
  const double multiplier = 0.1;
  auto expected = [&](int code) {
    return code == 0 ? Null : code == 255 ? Hrs : plainRead(code, base, multiplier);
  };
  {
    Cube cube;
    cube.setDimensions(256, 1, 1);
    cube.setPixelType(UnsignedByte);
    cube.setBaseMultiplier(base, multiplier);
    cube.create(name);
    LineManager line(cube);
    line.SetLine(1, 1);
    for (int code = 0; code < 256; code++) {
      line[code] = expected(code);
    }
    cube.write(line);
    cube.close();
  }

  Cube cube;
  cube.open(name, "r");
  LineManager line(cube);
  line.SetLine(1, 1);
  cube.read(line);
  Portal pixel(1, 1, cube.pixelType());
  for (int code = 0; code < 256; code++) {
    ASSERT_EQ(static_cast<const unsigned char *>(line.RawData())[code], code) << "stored code";
    pixel.SetPosition(code + 1, 1, 1);
    cube.read(pixel);
    EXPECT_EQ(hexOf(line[code]), hexOf(expected(code))) << "code " << code << " in a whole line";
    EXPECT_EQ(hexOf(pixel[0]), hexOf(expected(code))) << "code " << code << " as a single pixel";
  }
}
