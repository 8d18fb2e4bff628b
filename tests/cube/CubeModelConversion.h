#ifndef CubeModelConversion_h
#define CubeModelConversion_h

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "PixelType.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace Testing {
    //! The bits of one stored element in the host's order, widened to 64 bits.
    using StoredCode = std::uint64_t;

    /**
     * The model's own conversion between doubles and the stored elements of
     * a cube, written out plainly from the tables of the cube format, one
     * pixel at a time: what a written double must become in the file and
     * what a read must return for each stored element. It shares nothing
     * with the library's conversion, so that a fast path there which rounds
     * apart shows up as a difference.
     *
     * The single-byte, signed-word and real types follow the tables of the
     * format. The other types follow the library's stated rules for them:
     * rounding half away from zero and clamping to the type's range, the
     * reserved unsigned-word codes in the order of the signed-word ones, and
     * doubles that keep the special values they can.
     */
    class ModelConversion {
      public:
        ModelConversion(PixelType type, double base, double multiplier)
            : m_type(type), m_base(base), m_multiplier(multiplier) {
        }

        PixelType type() const {
          return m_type;
        }
        double base() const {
          return m_base;
        }
        double multiplier() const {
          return m_multiplier;
        }

        //! The element a write must store for the value.
        StoredCode storedCodeOf(double value) const {
          switch (m_type) {
            case UnsignedByte:    return unsignedByteOf(value);
            case SignedWord:      return wordBits(signedWordOf(value));
            case Real:            return realOf(value);
            case UnsignedWord:    return unsignedWordOf(value);
            case SignedByte:      return StoredCode(std::uint8_t(plainIntegerOf(value, -128, 127)));
            case SignedInteger:
              return StoredCode(std::uint32_t(plainIntegerOf(value, -2147483648.0, 2147483647.0)));
            case UnsignedInteger:
              return StoredCode(std::uint32_t(plainIntegerOf(value, 0.0, 4294967295.0)));
            case Double:          return doubleBits(doubleOf(value));
            case None:            break;
          }
          return 0;
        }

        //! The double a read must return for the element.
        double valueOf(StoredCode code) const {
          switch (m_type) {
            case UnsignedByte:    return unsignedByteValue(int(code & 0xFF));
            case SignedWord:      return signedWordValue(std::int16_t(std::uint16_t(code)));
            case Real:            return realValue(std::uint32_t(code));
            case UnsignedWord:    return unsignedWordValue(std::uint16_t(code));
            case SignedByte:      return scaled(double(std::int8_t(std::uint8_t(code))));
            case SignedInteger:   return scaled(double(std::int32_t(std::uint32_t(code))));
            case UnsignedInteger: return scaled(double(std::uint32_t(code)));
            case Double:          return doubleValue(code);
            case None:            break;
          }
          return Null;
        }

        //! The element that a pixel of the type's size at this address holds, in host order.
        static StoredCode codeAt(const char *address, int size) {
          switch (size) {
            case 1: { std::uint8_t v;  std::memcpy(&v, address, 1); return v; }
            case 2: { std::uint16_t v; std::memcpy(&v, address, 2); return v; }
            case 4: { std::uint32_t v; std::memcpy(&v, address, 4); return v; }
            default: { std::uint64_t v; std::memcpy(&v, address, 8); return v; }
          }
        }

        static StoredCode doubleBits(double value) {
          std::uint64_t bits;
          std::memcpy(&bits, &value, sizeof(bits));
          return bits;
        }

      private:
        template <typename Code> struct SpecialCode {
          Code code;
          double value;
        };

        //! The codes each type reserves for the special values, both ways.
        static constexpr SpecialCode<std::int16_t> signedWordCodes[] = {
            {-32768, Null}, {-32767, Lrs}, {-32766, Lis}, {-32765, His}, {-32764, Hrs}};
        static constexpr SpecialCode<std::int32_t> realCodes[] = {
            {INULL4, Null}, {ILOW_REPR_SAT4, Lrs}, {ILOW_INSTR_SAT4, Lis},
            {IHIGH_INSTR_SAT4, His}, {IHIGH_REPR_SAT4, Hrs}};
        static constexpr SpecialCode<std::uint16_t> unsignedWordCodes[] = {
            {0, Null}, {1, Lrs}, {2, Lis}, {65534, His}, {65535, Hrs}};

        bool isValid(double value) const {
          return value >= ValidMinimum;
        }

        double inStoredUnits(double value) const {
          return (value - m_base) / m_multiplier;
        }

        /*
         * element × multiplier + base, each step rounded on its own: a fused
         * multiply-add here would hide the very difference the model is
         * there to see.
         */
        double scaled(double element) const {
          volatile double product = element * m_multiplier;
          return product + m_base;
        }

        StoredCode unsignedByteOf(double value) const {
          if (!isValid(value)) {
            return (value == His || value == Hrs) ? 255 : 0;
          }
          const double x = inStoredUnits(value);
          if (x < 0.5) return 0;
          if (x > 254.5) return 255;
          const double r = std::trunc(x + 0.5);
          if (r <= 0) return 0;
          return r <= 254 ? StoredCode(r) : 255;
        }

        double unsignedByteValue(int element) const {
          if (element == 0) return Null;
          if (element == 255) return Hrs;
          return scaled(element);
        }

        //! The code a special value has in a type, the low saturation's standing for any other.
        template <typename Code, size_t N>
        static Code specialCode(const SpecialCode<Code> (&codes)[N], double value) {
          for (const SpecialCode<Code> &special : codes) {
            if (doubleBits(special.value) == doubleBits(value)) {
              return special.code;
            }
          }
          for (const SpecialCode<Code> &special : codes) {
            if (doubleBits(special.value) == doubleBits(Lrs)) {
              return special.code;
            }
          }
          return codes[0].code;
        }

        //! The special value a code stands for, or none.
        template <typename Code, size_t N>
        static bool specialValue(const SpecialCode<Code> (&codes)[N], Code code, double &value) {
          for (const SpecialCode<Code> &special : codes) {
            if (special.code == code) {
              value = special.value;
              return true;
            }
          }
          return false;
        }

        std::int16_t signedWordOf(double value) const {
          if (!isValid(value)) {
            return specialCode(signedWordCodes, value);
          }
          const double x = inStoredUnits(value);
          if (x > 32767.5) return -32764;
          // Far below the range the rounding is not needed to know the answer.
          const double r = x < -40000.0 ? -40000.0 : std::round(x);
          if (r < -32752) return -32767;
          if (r >= 32768) return -32764;
          return std::int16_t(r);
        }

        double signedWordValue(std::int16_t element) const {
          double special;
          if (specialValue(signedWordCodes, element, special)) return special;
          return element < -32752 ? Lrs : scaled(element);
        }

        StoredCode realOf(double value) const {
          if (!isValid(value)) {
            return std::uint32_t(specialCode(realCodes, value));
          }
          const double x = inStoredUnits(value);
          if (x < double(VALID_MIN4)) return std::uint32_t(ILOW_REPR_SAT4);
          if (x > 3.4028234663852886e38) return std::uint32_t(IHIGH_REPR_SAT4);
          const float stored = float(x);
          std::uint32_t bits;
          std::memcpy(&bits, &stored, sizeof(bits));
          return bits;
        }

        double realValue(std::uint32_t bits) const {
          float stored;
          std::memcpy(&stored, &bits, sizeof(stored));
          if (stored >= VALID_MIN4) return double(stored);
          double special;
          return specialValue(realCodes, std::int32_t(bits), special) ? special : Lrs;
        }

        StoredCode unsignedWordOf(double value) const {
          if (!isValid(value)) {
            return specialCode(unsignedWordCodes, value);
          }
          const double x = inStoredUnits(value);
          if (x > 65522.5) return 65535;
          if (!(x >= 2.5)) return 1;
          const double r = std::round(x);
          return r > 65522 ? 65535 : StoredCode(r);
        }

        double unsignedWordValue(std::uint16_t element) const {
          if (element >= 3 && element <= 65522) return scaled(element);
          double special;
          return specialValue(unsignedWordCodes, element, special) ? special : Hrs;
        }

        //! Integers without reserved codes: the special values go to the ends of the range.
        long long plainIntegerOf(double value, double lowest, double highest) const {
          if (!isValid(value)) {
            return (value == His || value == Hrs) ? (long long)highest : (long long)lowest;
          }
          const double x = inStoredUnits(value);
          if (!(x > lowest - 1.0)) return (long long)lowest;
          if (x > highest + 1.0) return (long long)highest;
          const double r = std::round(x);
          if (r < lowest) return (long long)lowest;
          if (r > highest) return (long long)highest;
          return (long long)r;
        }

        double doubleOf(double value) const {
          if (!isValid(value)) {
            if (value == Null || value == Lis || value == His || value == Hrs) return value;
            return Lrs;
          }
          const double x = inStoredUnits(value);
          return x >= ValidMinimum ? x : Lrs;
        }

        double doubleValue(StoredCode bits) const {
          double stored;
          std::memcpy(&stored, &bits, sizeof(stored));
          if (stored >= ValidMinimum) return stored;
          if (stored == Null || stored == Lis || stored == His || stored == Hrs) return stored;
          return Lrs;
        }

        static StoredCode wordBits(std::int16_t value) {
          return StoredCode(std::uint16_t(value));
        }

        PixelType m_type;
        double m_base;
        double m_multiplier;
    };
  }
}

#endif
