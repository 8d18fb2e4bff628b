#ifndef CubeModelValues_h
#define CubeModelValues_h

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>

#include "CubeModelConversion.h"
#include "PixelType.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace Testing {
    //! A small, fast generator whose numbers are the same on every machine.
    class ModelRandom {
      public:
        explicit ModelRandom(std::uint64_t seed) : m_state(seed) {
        }

        std::uint64_t next() {
          return mix(m_state += 0x9E3779B97F4A7C15ULL);
        }
        //! A number from 0 to bound - 1.
        std::int64_t below(std::int64_t bound) {
          return bound <= 1 ? 0 : std::int64_t(next() % std::uint64_t(bound));
        }
        //! A number from low to high, both included.
        std::int64_t between(std::int64_t low, std::int64_t high) {
          return low + below(high - low + 1);
        }
        bool chance(int percent) {
          return below(100) < percent;
        }
        double unit() {
          return double(next() >> 11) * (1.0 / 9007199254740992.0);
        }
        template <typename T, size_t N> const T &pick(const T (&choices)[N]) {
          return choices[below(N)];
        }

        static std::uint64_t mix(std::uint64_t z) {
          z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
          z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
          return z ^ (z >> 31);
        }

      private:
        std::uint64_t m_state;
    };

    /**
     * The values a write puts into its buffer, made from the write's seed,
     * the buffer's place in the write's walk and the pixel's index, so that
     * a seed stands for all of them in a printed step. Seed 0 gives plain
     * values of the type's valid range; other seeds mix valid values with
     * the special values, the rounding edges of the stored type, values
     * outside its range, infinities and NaN.
     */
    class ModelValues {
      public:
        explicit ModelValues(const ModelConversion &conversion) : m_conversion(conversion) {
        }

        double valueFor(std::uint64_t seed, std::int64_t buffer, std::int64_t pixel) const {
          if (seed == 0) {
            return validValue(buffer * 131 + pixel, 0.0);
          }
          ModelRandom random(ModelRandom::mix(seed) ^
                             ModelRandom::mix(std::uint64_t(buffer) << 32) ^
                             std::uint64_t(pixel) * 0xD1B54A32D192ED03ULL);
          const std::int64_t kind = random.below(100);
          if (kind < 70) {
            return validValue(std::int64_t(random.next() >> 1), random.unit() * 0.9 - 0.45);
          }
          if (kind < 80) {
            const double specials[] = {Null, Lrs, Lis, His, Hrs};
            return random.pick(specials);
          }
          if (kind < 92) {
            return edgeValue(random);
          }
          return (random.unit() - 0.5) * 140000.0;
        }

      private:
        //! A value that stores as a valid element; jitter (in stored units) keeps its rounding.
        double validValue(std::int64_t choice, double jitter) const {
          const double base = m_conversion.base();
          const double multiplier = m_conversion.multiplier();
          std::int64_t low = 0, high = 0;
          switch (m_conversion.type()) {
            case UnsignedByte:    low = 1; high = 254; break;
            case SignedWord:      low = -32752; high = 32767; break;
            case UnsignedWord:    low = 3; high = 65522; break;
            case SignedByte:      low = -128; high = 127; break;
            case SignedInteger:   low = -2147483648LL; high = 2147483647LL; break;
            case UnsignedInteger: low = 0; high = 4294967295LL; break;
            case Real:
            case Double:
              // Quarters are exact in both: what is written reads back unchanged.
              return double(choice % 4000001 - 2000000) * 0.25 * multiplier + base;
            case None:            break;
          }
          const std::int64_t element = low + choice % (high - low + 1);
          return (double(element) + jitter) * multiplier + base;
        }

        double edgeValue(ModelRandom &random) const {
          const double base = m_conversion.base();
          const double multiplier = m_conversion.multiplier();
          const double infinity = std::numeric_limits<double>::infinity();
          const double inStoredUnits[] = {
              0.5, -0.5, 0.49999999999999994, 1.5, 2.5, 2.4999999999999996, 254.5,
              254.49999999999997, 255.0, 255.5, 32767.5, 32767.49999999999, -32752.5,
              -32752.49999999999, 32768.0, 65522.5, 65523.0, 127.5, -128.5, 2147483647.5,
              -2147483648.5, 4294967295.5, double(FLT_MAX), 3.4028235677973366e38,
              double(VALID_MIN4), 1e-40, -1e-310, 1e300, -1e300, 0.0, -0.0,
              double(random.between(-40000, 70000)) + 0.5};
          const double specials[] = {std::numeric_limits<double>::quiet_NaN(), infinity, -infinity,
                                     ValidMinimum, ValidMaximum, -ValidMaximum};
          if (random.chance(70)) {
            return random.pick(inStoredUnits) * multiplier + base;
          }
          return random.pick(specials);
        }

        ModelConversion m_conversion;
    };
  }
}

#endif
