#include "DnConversion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TAVI_VECTOR_KERNELS 1
#define TAVI_AVX2 __attribute__((target("avx2")))
#define TAVI_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))
#else
#define TAVI_VECTOR_KERNELS 0
#endif

#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    inline uint8_t byteSwap(uint8_t value) {
      return value;
    }
    inline uint16_t byteSwap(uint16_t value) {
      return __builtin_bswap16(value);
    }
    inline uint32_t byteSwap(uint32_t value) {
      return __builtin_bswap32(value);
    }
    inline uint64_t byteSwap(uint64_t value) {
      return __builtin_bswap64(value);
    }

    template <int Size> struct BitsOf;
    template <> struct BitsOf<1> { using Type = uint8_t; };
    template <> struct BitsOf<2> { using Type = uint16_t; };
    template <> struct BitsOf<4> { using Type = uint32_t; };
    template <> struct BitsOf<8> { using Type = uint64_t; };

    //! One stored element in host order, from bytes in file order.
    template <typename T, bool Swap> inline T loadElement(const char *address) {
      using Bits = typename BitsOf<sizeof(T)>::Type;
      Bits bits;
      std::memcpy(&bits, address, sizeof(T));
      if constexpr (Swap) {
        bits = byteSwap(bits);
      }
      T value;
      std::memcpy(&value, &bits, sizeof(T));
      return value;
    }

    //! One element in host order, put down in file order.
    template <typename T, bool Swap> inline void storeElement(T value, char *address) {
      using Bits = typename BitsOf<sizeof(T)>::Type;
      Bits bits;
      std::memcpy(&bits, &value, sizeof(T));
      if constexpr (Swap) {
        bits = byteSwap(bits);
      }
      std::memcpy(address, &bits, sizeof(T));
    }

    //! The value in stored units; without a scaling it is the value itself, exactly.
    template <bool Scaled> inline double scaled(double value, double base, double multiplier) {
      if constexpr (Scaled) {
        return (value - base) / multiplier;
      }
      else {
        (void)base;
        (void)multiplier;
        return value;
      }
    }

    /**
     * Rounds half away from zero, exactly, for values well inside the 64-bit
     * range (the callers clamp first). The fraction x - trunc(x) is exact, so
     * no sum near a half can round the wrong way, and no library call sits in
     * the pixel loop.
     */
    inline long long roundHalfAway(double x) {
      long long whole = static_cast<long long>(x);
      const double fraction = x - static_cast<double>(whole);
      if (fraction >= 0.5) {
        whole++;
      }
      else if (fraction <= -0.5) {
        whole--;
      }
      return whole;
    }

    inline bool isValidDouble(double value) {
      return value >= ValidMinimum;
    }

    inline int32_t floatBits(float value) {
      int32_t bits;
      std::memcpy(&bits, &value, sizeof(bits));
      return bits;
    }

    inline float floatFromBits(int32_t bits) {
      float value;
      std::memcpy(&value, &bits, sizeof(value));
      return value;
    }

    /*
     * The conversions of each stored type between its elements and doubles.
     * Each traits class gives toDouble and fromDouble; the loops below are
     * instantiated once per type and byte order, so no pixel loop decides
     * either of them per pixel.
     */
    struct UnsignedByteTraits {
      using Stored = uint8_t;
      static double toDouble(Stored value, const double *byteTable, double, double) {
        return byteTable[value];
      }
      /*
       * Without branches, so that the compiler can convert several pixels at
       * once: a value below a half (or not a number) is 0, one above 254.5 is
       * 255, the rest round half up; of the special values only the high
       * saturations are 255.
       */
      template <bool Scaled>
      static Stored fromDouble(double value, double base, double multiplier) {
        const double x = scaled<Scaled>(value, base, multiplier);
        double shifted = (x >= 0.5) ? x + 0.5 : 0.0;
        shifted = (shifted > 255.0) ? 255.0 : shifted;
        const Stored valid = Stored(int(shifted));
        const Stored special = (value == His || value == Hrs) ? 255 : 0;
        return isValidDouble(value) ? valid : special;
      }
    };

    struct SignedWordTraits {
      using Stored = int16_t;
      static double toDouble(Stored value, const double *, double base, double multiplier) {
        if (value >= VALID_MIN2) {
          return value * multiplier + base;
        }
        switch (value) {
          case NULL2:           return Null;
          case LOW_REPR_SAT2:   return Lrs;
          case LOW_INSTR_SAT2:  return Lis;
          case HIGH_INSTR_SAT2: return His;
          case HIGH_REPR_SAT2:  return Hrs;
          default:              return Lrs;
        }
      }
      template <bool Scaled>
      static Stored fromDouble(double value, double base, double multiplier) {
        if (isValidDouble(value)) {
          const double x = scaled<Scaled>(value, base, multiplier);
          if (x > 32767.5) return HIGH_REPR_SAT2;
          if (!(x > VALID_MIN2 - 0.5)) return LOW_REPR_SAT2;
          const long long rounded = roundHalfAway(x);
          return rounded >= 32768 ? HIGH_REPR_SAT2 : Stored(rounded);
        }
        if (value == Null) return NULL2;
        if (value == Lis) return LOW_INSTR_SAT2;
        if (value == His) return HIGH_INSTR_SAT2;
        if (value == Hrs) return HIGH_REPR_SAT2;
        return LOW_REPR_SAT2;
      }
    };

    struct UnsignedWordTraits {
      using Stored = uint16_t;
      static double toDouble(Stored value, const double *, double base, double multiplier) {
        if (value >= VALID_MINU2 && value <= VALID_MAXU2) {
          return value * multiplier + base;
        }
        switch (value) {
          case NULLU2:           return Null;
          case LOW_REPR_SATU2:   return Lrs;
          case LOW_INSTR_SATU2:  return Lis;
          case HIGH_INSTR_SATU2: return His;
          default:               return Hrs;
        }
      }
      template <bool Scaled>
      static Stored fromDouble(double value, double base, double multiplier) {
        if (isValidDouble(value)) {
          const double x = scaled<Scaled>(value, base, multiplier);
          if (x > VALID_MAXU2 + 0.5) return HIGH_REPR_SATU2;
          if (!(x >= VALID_MINU2 - 0.5)) return LOW_REPR_SATU2;
          const long long rounded = roundHalfAway(x);
          return rounded > VALID_MAXU2 ? HIGH_REPR_SATU2 : Stored(rounded);
        }
        if (value == Null) return NULLU2;
        if (value == Lis) return LOW_INSTR_SATU2;
        if (value == His) return HIGH_INSTR_SATU2;
        if (value == Hrs) return HIGH_REPR_SATU2;
        return LOW_REPR_SATU2;
      }
    };

    /*
     * Integer types without reserved codes: every stored value is valid, so
     * the special values can only be clamped to the ends of the range.
     */
    template <typename T> struct PlainIntegerTraits {
      using Stored = T;
      static double toDouble(Stored value, const double *, double base, double multiplier) {
        return double(value) * multiplier + base;
      }
      template <bool Scaled>
      static Stored fromDouble(double value, double base, double multiplier) {
        const double lowest = double(std::numeric_limits<T>::lowest());
        const double highest = double(std::numeric_limits<T>::max());
        if (isValidDouble(value)) {
          const double x = scaled<Scaled>(value, base, multiplier);
          if (!(x > lowest - 0.5)) return std::numeric_limits<T>::lowest();
          if (x >= highest + 0.5) return std::numeric_limits<T>::max();
          const long long rounded = roundHalfAway(x);
          if (rounded < std::numeric_limits<T>::lowest()) return std::numeric_limits<T>::lowest();
          if (rounded > std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
          return Stored(rounded);
        }
        return (value == His || value == Hrs) ? std::numeric_limits<T>::max()
                                               : std::numeric_limits<T>::lowest();
      }
    };

    struct RealTraits {
      using Stored = float;
      static double toDouble(Stored value, const double *, double, double) {
        if (value >= VALID_MIN4) {
          return value;
        }
        switch (floatBits(value)) {
          case INULL4:           return Null;
          case ILOW_INSTR_SAT4:  return Lis;
          case ILOW_REPR_SAT4:   return Lrs;
          case IHIGH_INSTR_SAT4: return His;
          case IHIGH_REPR_SAT4:  return Hrs;
          default:               return Lrs;
        }
      }
      template <bool Scaled>
      static Stored fromDouble(double value, double base, double multiplier) {
        if (isValidDouble(value)) {
          const double x = scaled<Scaled>(value, base, multiplier);
          if (!(x >= double(VALID_MIN4))) return floatFromBits(ILOW_REPR_SAT4);
          if (x > double(FLT_MAX)) return floatFromBits(IHIGH_REPR_SAT4);
          return float(x);
        }
        if (value == Null) return floatFromBits(INULL4);
        if (value == Lis) return floatFromBits(ILOW_INSTR_SAT4);
        if (value == His) return floatFromBits(IHIGH_INSTR_SAT4);
        if (value == Hrs) return floatFromBits(IHIGH_REPR_SAT4);
        return floatFromBits(ILOW_REPR_SAT4);
      }
    };

    //! Doubles store the special values as their own bit patterns.
    struct DoubleTraits {
      using Stored = double;
      static double toDouble(Stored value, const double *, double, double) {
        if (value >= ValidMinimum) return value;
        if (value == Null || value == Lis || value == His || value == Hrs) return value;
        return Lrs;
      }
      template <bool Scaled>
      static Stored fromDouble(double value, double base, double multiplier) {
        if (isValidDouble(value)) {
          const double x = scaled<Scaled>(value, base, multiplier);
          return x >= ValidMinimum ? x : Lrs;
        }
        if (value == Null || value == Lis || value == His || value == Hrs) return value;
        return Lrs;
      }
    };

    /*
     * Vector kernels for the stored types that whole-cube passes move most,
     * for processors with AVX2 (chosen when the handler is made; the scalar
     * loops serve the others). Each converts a multiple of its block width
     * from the front of a run and says how many it converted; the scalar loop
     * finishes the rest, so both must give the same bits. Special values are
     * chosen by masks (selects), never by branches, and each product and sum
     * is rounded on its own, as in the scalar loops: the library is built
     * without contraction, since the compiler would otherwise fuse a product
     * and a sum of the AVX-512 kernels (whose instruction set has the fused
     * multiply-add) and of the scalar loops on a processor target that has it.
     * A faster product that may round apart from them (a reciprocal, a fused
     * multiply-add asked for by name) serves only as an estimate whose
     * rounding edge is checked. Types without a kernel convert nothing here.
     */
    template <typename Traits, bool Swap> struct VectorRead {
      static constexpr bool available = false;
      static int run(const char *, double *, char *, int, double, double) {
        return 0;
      }
    };

    template <typename Traits, bool Swap, bool Scaled> struct VectorWrite {
      static constexpr bool available = false;
      static int run(const double *, char *, int, double, double) {
        return 0;
      }
    };

    /*
     * Wider kernels, for processors with AVX-512, for the single bytes and
     * the words, whose conversions have the least work per pixel. They take
     * the front of a run in blocks of sixteen and leave the rest to the AVX2
     * kernels.
     */
    template <typename Traits> struct WideRead {
      static constexpr bool available = false;
      static int run(const char *, double *, char *, int, double, double) {
        return 0;
      }
    };

    template <typename Traits, bool Scaled> struct WideWrite {
      static constexpr bool available = false;
      static int run(const double *, char *, int, double, double) {
        return 0;
      }
    };

#if TAVI_VECTOR_KERNELS
    //! The widest kernel set whose instructions this processor has.
    DnConversion::Kernels kernelsOfProcessor() {
      __builtin_cpu_init();
      if (__builtin_cpu_supports("avx2") == 0) {
        return DnConversion::Scalar;
      }
      if (__builtin_cpu_supports("avx512f") == 0 || __builtin_cpu_supports("avx512bw") == 0 ||
          __builtin_cpu_supports("avx512vl") == 0) {
        return DnConversion::Avx2;
      }
      return DnConversion::Avx512;
    }

    TAVI_AVX2 inline __m256d set(double value) {
      return _mm256_set1_pd(value);
    }

    //! whenSet where mask is set, otherwise elsewhere.
    TAVI_AVX2 inline __m256d select(__m256d mask, __m256d whenSet, __m256d otherwise) {
      return _mm256_blendv_pd(otherwise, whenSet, mask);
    }

    TAVI_AVX2 inline __m256d equal(__m256d a, double b) {
      return _mm256_cmp_pd(a, set(b), _CMP_EQ_OQ);
    }

    TAVI_AVX2 inline __m256d atLeast(__m256d a, double b) {
      return _mm256_cmp_pd(a, set(b), _CMP_GE_OQ);
    }

    TAVI_AVX2 inline __m256d above(__m256d a, double b) {
      return _mm256_cmp_pd(a, set(b), _CMP_GT_OQ);
    }

    TAVI_AVX2 inline __m128i swapBytesOf16(__m128i words) {
      return _mm_shuffle_epi8(words, _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12,
                                                   15, 14));
    }

    TAVI_AVX2 inline __m256i swapBytesOf32(__m256i words) {
      const __m256i order = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13,
                                             12, 3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14,
                                             13, 12);
      return _mm256_shuffle_epi8(words, order);
    }

    template <bool Scaled>
    TAVI_AVX2 inline __m256d scaledQuad(__m256d value, double base, double multiplier) {
      if constexpr (Scaled) {
        return _mm256_div_pd(_mm256_sub_pd(value, set(base)), set(multiplier));
      }
      else {
        (void)base;
        (void)multiplier;
        return value;
      }
    }

    //! The low and high four 32-bit integers of eight, as doubles.
    TAVI_AVX2 inline __m256d lowQuad(__m256i ints) {
      return _mm256_cvtepi32_pd(_mm256_castsi256_si128(ints));
    }

    TAVI_AVX2 inline __m256d highQuad(__m256i ints) {
      return _mm256_cvtepi32_pd(_mm256_extracti128_si256(ints, 1));
    }

    //! Eight doubles holding integers of the 16-bit range, as eight 16-bit integers.
    TAVI_AVX2 inline __m128i packedWords(__m256d low, __m256d high) {
      return _mm_packs_epi32(_mm256_cvttpd_epi32(low), _mm256_cvttpd_epi32(high));
    }

    template <> struct VectorRead<UnsignedByteTraits, false> {
      static constexpr bool available = true;

      TAVI_AVX2 static __m256d scaledStored(__m256d stored, double base, double multiplier) {
        return _mm256_add_pd(_mm256_mul_pd(stored, set(multiplier)), set(base));
      }

      TAVI_AVX2 static __m256d quad(__m256d stored, double base, double multiplier) {
        const __m256d value = scaledStored(stored, base, multiplier);
        const __m256d withNull = select(equal(stored, NULL1), set(Null), value);
        return select(equal(stored, HIGH_REPR_SAT1), set(Hrs), withNull);
      }

      TAVI_AVX2 static int run(const char *stored, double *values, char *raw, int count,
                               double base, double multiplier) {
        int i = 0;
        for (; i + 8 <= count; i += 8) {
          const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(stored + i));
          if (raw) {
            _mm_storel_epi64(reinterpret_cast<__m128i *>(raw + i), bytes);
          }
          const __m256i ints = _mm256_cvtepu8_epi32(bytes);
          // Without a 0 or a 255 among the eight, no special value is to be chosen.
          const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()),
                                               _mm_cmpeq_epi8(bytes, _mm_set1_epi8(-1)));
          if ((_mm_movemask_epi8(special) & 0xFF) == 0) {
            _mm256_storeu_pd(values + i, scaledStored(lowQuad(ints), base, multiplier));
            _mm256_storeu_pd(values + i + 4, scaledStored(highQuad(ints), base, multiplier));
            continue;
          }
          _mm256_storeu_pd(values + i, quad(lowQuad(ints), base, multiplier));
          _mm256_storeu_pd(values + i + 4, quad(highQuad(ints), base, multiplier));
        }
        return i;
      }
    };

    template <bool Scaled> struct VectorWrite<UnsignedByteTraits, false, Scaled> {
      static constexpr bool available = true;

      //! The stored bytes, still as doubles: the valid rounded, the specials 0 or 255.
      TAVI_AVX2 static __m256d exactQuad(__m256d value, __m256d x) {
        const __m256d shifted = _mm256_and_pd(atLeast(x, 0.5), _mm256_add_pd(x, set(0.5)));
        const __m256d valid = _mm256_min_pd(shifted, set(255.0));
        return select(atLeast(value, ValidMinimum), valid, specialBytes(value));
      }

      TAVI_AVX2 static __m256d specialBytes(__m256d value) {
        const __m256d high = _mm256_or_pd(equal(value, His), equal(value, Hrs));
        return _mm256_and_pd(high, set(255.0));
      }

      TAVI_AVX2 static __m128i exactInts(__m256d value, double base, double multiplier) {
        return _mm256_cvttpd_epi32(
            exactQuad(value, scaledQuad<Scaled>(value, base, multiplier)));
      }

      /*
       * With a scaling, the product with the reciprocal of the multiplier
       * lies within a few units in the last place of the quotient, and a
       * division costs several products. Truncated a margin above and a
       * margin below, the product plus a half gives the quotient's byte when
       * both truncations agree: no rounding edge lies that near. Clamped a
       * half away from the ends of the byte range, the truncations saturate
       * to 0 and 255 when packed. Where they differ (rarely), or for a
       * reciprocal that is no normal number, the quotient decides.
       */
      TAVI_AVX2 static __m128i scaledInts(__m256d value, double base, double multiplier,
                                          double reciprocal, bool reciprocalServes) {
        const double margin = 0x1p-30;
        const __m256d product =
            _mm256_mul_pd(_mm256_sub_pd(value, set(base)), set(reciprocal));
        const __m256d clamped = _mm256_min_pd(_mm256_max_pd(product, set(-2.0)), set(256.0));
        const __m256d isValid = atLeast(value, ValidMinimum);
        const __m256d special = specialBytes(value);
        const __m128i above = _mm256_cvttpd_epi32(
            select(isValid, _mm256_add_pd(clamped, set(0.5 + margin)), special));
        const __m128i below = _mm256_cvttpd_epi32(
            select(isValid, _mm256_add_pd(clamped, set(0.5 - margin)), special));
        if (!reciprocalServes ||
            _mm_movemask_epi8(_mm_cmpeq_epi32(above, below)) != 0xFFFF) {
          return exactInts(value, base, multiplier);
        }
        return above;
      }

      TAVI_AVX2 static int run(const double *values, char *stored, int count, double base,
                               double multiplier) {
        const double reciprocal = 1.0 / multiplier;
        const bool reciprocalServes = std::isnormal(multiplier) && std::isnormal(reciprocal);
        int i = 0;
        for (; i + 8 <= count; i += 8) {
          const __m256d low = _mm256_loadu_pd(values + i);
          const __m256d high = _mm256_loadu_pd(values + i + 4);
          __m128i words;
          if constexpr (Scaled) {
            words = _mm_packs_epi32(
                scaledInts(low, base, multiplier, reciprocal, reciprocalServes),
                scaledInts(high, base, multiplier, reciprocal, reciprocalServes));
          }
          else {
            words = _mm_packs_epi32(exactInts(low, base, multiplier),
                                    exactInts(high, base, multiplier));
          }
          _mm_storel_epi64(reinterpret_cast<__m128i *>(stored + i),
                           _mm_packus_epi16(words, words));
        }
        return i;
      }
    };

    // The compiler's own AVX-512 headers start some conversions from an
    // undefined register, which its flow analysis takes for a use before a set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    //! Eight stored integers as values: the product and the sum rounded apart, as the plain
    //! formula.
    TAVI_AVX512 inline __m512d valuesOfStoredOctet(__m256i ints, double base, double multiplier) {
      return _mm512_add_pd(_mm512_mul_pd(_mm512_cvtepi32_pd(ints), _mm512_set1_pd(multiplier)),
                           _mm512_set1_pd(base));
    }

    template <> struct WideRead<UnsignedByteTraits> {
      static constexpr bool available = true;

      TAVI_AVX512 static __m512d eight(__m256i ints, double base, double multiplier) {
        const __m512d stored = _mm512_cvtepi32_pd(ints);
        const __m512d value = valuesOfStoredOctet(ints, base, multiplier);
        const __mmask8 isNull = _mm512_cmp_pd_mask(stored, _mm512_set1_pd(NULL1), _CMP_EQ_OQ);
        const __mmask8 isHrs =
            _mm512_cmp_pd_mask(stored, _mm512_set1_pd(HIGH_REPR_SAT1), _CMP_EQ_OQ);
        return _mm512_mask_mov_pd(_mm512_mask_mov_pd(value, isNull, _mm512_set1_pd(Null)), isHrs,
                                  _mm512_set1_pd(Hrs));
      }

      TAVI_AVX512 static int run(const char *stored, double *values, char *raw, int count,
                                 double base, double multiplier) {
        int i = 0;
        for (; i + 16 <= count; i += 16) {
          const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(stored + i));
          if (raw) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(raw + i), bytes);
          }
          const __m512i ints = _mm512_cvtepu8_epi32(bytes);
          // Without a 0 or a 255 among the sixteen, no special value is to be chosen.
          const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()),
                                               _mm_cmpeq_epi8(bytes, _mm_set1_epi8(-1)));
          if (_mm_movemask_epi8(special) == 0) {
            _mm512_storeu_pd(values + i,
                             valuesOfStoredOctet(_mm512_castsi512_si256(ints), base, multiplier));
            _mm512_storeu_pd(values + i + 8, valuesOfStoredOctet(_mm512_extracti64x4_epi64(ints, 1),
                                                                 base, multiplier));
            continue;
          }
          _mm512_storeu_pd(values + i, eight(_mm512_castsi512_si256(ints), base, multiplier));
          _mm512_storeu_pd(values + i + 8,
                           eight(_mm512_extracti64x4_epi64(ints, 1), base, multiplier));
        }
        return i;
      }
    };

    template <bool Scaled> struct WideWrite<UnsignedByteTraits, Scaled> {
      static constexpr bool available = true;

      //! The stored bytes as 32-bit integers: the valid rounded, the specials 0 or 255.
      TAVI_AVX512 static __m256i exactInts(__m512d value, double base, double multiplier) {
        __m512d x = value;
        if constexpr (Scaled) {
          x = _mm512_div_pd(_mm512_sub_pd(value, _mm512_set1_pd(base)),
                            _mm512_set1_pd(multiplier));
        }
        const __m512d half = _mm512_set1_pd(0.5);
        const __m512d shifted =
            _mm512_maskz_add_pd(_mm512_cmp_pd_mask(x, half, _CMP_GE_OQ), x, half);
        const __m512d valid = _mm512_min_pd(shifted, _mm512_set1_pd(255.0));
        return _mm512_cvttpd_epi32(
            _mm512_mask_mov_pd(specialBytes(value), validMask(value), valid));
      }

      TAVI_AVX512 static __mmask8 validMask(__m512d value) {
        return _mm512_cmp_pd_mask(value, _mm512_set1_pd(ValidMinimum), _CMP_GE_OQ);
      }

      TAVI_AVX512 static __m512d specialBytes(__m512d value) {
        const __mmask8 high = _mm512_cmp_pd_mask(value, _mm512_set1_pd(His), _CMP_EQ_OQ) |
                              _mm512_cmp_pd_mask(value, _mm512_set1_pd(Hrs), _CMP_EQ_OQ);
        return _mm512_maskz_mov_pd(high, _mm512_set1_pd(255.0));
      }

      TAVI_AVX512 static __m512d clampedProduct(__m512d value, double base, double reciprocal) {
        const __m512d product = _mm512_mul_pd(_mm512_sub_pd(value, _mm512_set1_pd(base)),
                                              _mm512_set1_pd(reciprocal));
        return _mm512_min_pd(_mm512_max_pd(product, _mm512_set1_pd(-2.0)), _mm512_set1_pd(256.0));
      }

      //! As the AVX2 kernel: two truncations of the reciprocal product, the quotient where they differ.
      TAVI_AVX512 static __m256i scaledInts(__m512d value, double base, double multiplier,
                                            double reciprocal, bool reciprocalServes) {
        const double margin = 0x1p-30;
        const __m512d clamped = clampedProduct(value, base, reciprocal);
        const __mmask8 isValid = validMask(value);
        const __m512d special = specialBytes(value);
        const __m256i above = _mm512_cvttpd_epi32(
            _mm512_mask_add_pd(special, isValid, clamped, _mm512_set1_pd(0.5 + margin)));
        const __m256i below = _mm512_cvttpd_epi32(
            _mm512_mask_add_pd(special, isValid, clamped, _mm512_set1_pd(0.5 - margin)));
        if (!reciprocalServes || _mm256_cmpneq_epi32_mask(above, below) != 0) {
          return exactInts(value, base, multiplier);
        }
        return above;
      }

      TAVI_AVX512 static __m256i ints(const double *values, double base, double multiplier,
                                      double reciprocal, bool reciprocalServes) {
        const __m512d value = _mm512_loadu_pd(values);
        if constexpr (Scaled) {
          return scaledInts(value, base, multiplier, reciprocal, reciprocalServes);
        }
        else {
          (void)reciprocal;
          (void)reciprocalServes;
          return exactInts(value, base, multiplier);
        }
      }

      /*
       * The usual case of a scaled run, sixteen valid values none of which
       * lies near a rounding edge: the truncations of scaledInts, without its
       * special values and with one test for all sixteen. False otherwise.
       */
      TAVI_AVX512 static bool validInts(const double *values, double base, double reciprocal,
                                        __m512i &both) {
        const __m512d low = _mm512_loadu_pd(values);
        const __m512d high = _mm512_loadu_pd(values + 8);
        if ((validMask(low) & validMask(high)) != 0xFF) {
          return false;
        }
        const double margin = 0x1p-30;
        const __m512d up = _mm512_set1_pd(0.5 + margin);
        const __m512d down = _mm512_set1_pd(0.5 - margin);
        const __m512d lowProduct = clampedProduct(low, base, reciprocal);
        const __m512d highProduct = clampedProduct(high, base, reciprocal);
        const __m256i lowAbove = _mm512_cvttpd_epi32(_mm512_add_pd(lowProduct, up));
        const __m256i lowBelow = _mm512_cvttpd_epi32(_mm512_add_pd(lowProduct, down));
        const __m256i highAbove = _mm512_cvttpd_epi32(_mm512_add_pd(highProduct, up));
        const __m256i highBelow = _mm512_cvttpd_epi32(_mm512_add_pd(highProduct, down));
        if ((_mm256_cmpneq_epi32_mask(lowAbove, lowBelow) |
             _mm256_cmpneq_epi32_mask(highAbove, highBelow)) != 0) {
          return false;
        }
        both = _mm512_inserti64x4(_mm512_castsi256_si512(lowAbove), highAbove, 1);
        return true;
      }

      /*
       * Whether fusedInts may be asked: the fused product must come within
       * far less than the edge margin of the quotient wherever the rounding
       * decides the byte (stored values near 0 to 256), and every value below
       * the valid range (the special values, minus infinity) must land far
       * outside the 32-bit range, where its truncation shows that it was one.
       */
      static bool fusedServes(double multiplier, double reciprocal, double base) {
        return std::isnormal(multiplier) && std::isnormal(reciprocal) &&
               std::fabs(base * reciprocal) <= 0x1p12 &&
               std::fabs(reciprocal) * -ValidMinimum >= 0x1p33;
      }

      /*
       * The usual case again, in fewer steps: value * reciprocal + offset,
       * fused, is the stored value plus a half, and its truncation is the
       * byte unless an integer lies within the margin (the scalar rounding
       * could go either way there) or the truncation fails (the value lies
       * far outside the bytes, or is no valid value at all). False then.
       */
      TAVI_AVX512 static bool fusedInts(const double *values, __m512d reciprocal, __m512d offset,
                                        __m512i &both) {
        const __m512d up = _mm512_set1_pd(0x1p-30);
        const __m512d down = _mm512_set1_pd(-0x1p-30);
        const __m512d low = _mm512_fmadd_pd(_mm512_loadu_pd(values), reciprocal, offset);
        const __m512d high = _mm512_fmadd_pd(_mm512_loadu_pd(values + 8), reciprocal, offset);
        const __m512i above = _mm512_inserti64x4(
            _mm512_castsi256_si512(_mm512_cvttpd_epi32(_mm512_add_pd(low, up))),
            _mm512_cvttpd_epi32(_mm512_add_pd(high, up)), 1);
        const __m512i below = _mm512_inserti64x4(
            _mm512_castsi256_si512(_mm512_cvttpd_epi32(_mm512_add_pd(low, down))),
            _mm512_cvttpd_epi32(_mm512_add_pd(high, down)), 1);
        const __m512i failed = _mm512_set1_epi32(INT32_MIN);
        if ((_mm512_cmpneq_epi32_mask(above, below) | _mm512_cmpeq_epi32_mask(above, failed)) != 0) {
          return false;
        }
        both = above;
        return true;
      }

      TAVI_AVX512 static int run(const double *values, char *stored, int count, double base,
                                 double multiplier) {
        const double reciprocal = 1.0 / multiplier;
        const bool reciprocalServes = std::isnormal(multiplier) && std::isnormal(reciprocal);
        const bool fused = Scaled && fusedServes(multiplier, reciprocal, base);
        const __m512d fusedReciprocal = _mm512_set1_pd(reciprocal);
        const __m512d fusedOffset = _mm512_set1_pd(0.5 - base * reciprocal);
        int i = 0;
        for (; i + 16 <= count; i += 16) {
          __m512i both;
          const bool quick =
              fused ? fusedInts(values + i, fusedReciprocal, fusedOffset, both)
                    : Scaled && reciprocalServes && validInts(values + i, base, reciprocal, both);
          if (!quick) {
            both = _mm512_inserti64x4(
                _mm512_castsi256_si512(
                    ints(values + i, base, multiplier, reciprocal, reciprocalServes)),
                ints(values + i + 8, base, multiplier, reciprocal, reciprocalServes), 1);
          }
          // Truncations below 0 become 0; those above 255 saturate.
          _mm_storeu_si128(reinterpret_cast<__m128i *>(stored + i),
                           _mm512_cvtusepi32_epi8(_mm512_max_epi32(both, _mm512_setzero_si512())));
        }
        return i;
      }
    };

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    template <bool Swap> struct VectorRead<SignedWordTraits, Swap> {
      static constexpr bool available = true;

      TAVI_AVX2 static __m256d quad(__m256d stored, double base, double multiplier) {
        const __m256d value = _mm256_add_pd(_mm256_mul_pd(stored, set(multiplier)), set(base));
        __m256d special = set(Lrs);
        special = select(equal(stored, NULL2), set(Null), special);
        special = select(equal(stored, LOW_INSTR_SAT2), set(Lis), special);
        special = select(equal(stored, HIGH_INSTR_SAT2), set(His), special);
        special = select(equal(stored, HIGH_REPR_SAT2), set(Hrs), special);
        return select(atLeast(stored, VALID_MIN2), value, special);
      }

      //! Valid words only: the scaling alone, which is what quad gives such words.
      TAVI_AVX2 static __m256d validQuad(__m256d stored, double base, double multiplier) {
        return _mm256_add_pd(_mm256_mul_pd(stored, set(multiplier)), set(base));
      }

      TAVI_AVX2 static int run(const char *stored, double *values, char *raw, int count,
                               double base, double multiplier) {
        const __m128i belowValid = _mm_set1_epi16(VALID_MIN2 - 1);
        int i = 0;
        for (; i + 8 <= count; i += 8) {
          __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i *>(stored + 2 * i));
          if constexpr (Swap) {
            words = swapBytesOf16(words);
          }
          if (raw) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(raw + 2 * i), words);
          }
          const __m256i ints = _mm256_cvtepi16_epi32(words);
          // Special codes are rare: eight valid words need no selects.
          if (_mm_movemask_epi8(_mm_cmpgt_epi16(words, belowValid)) == 0xFFFF) {
            _mm256_storeu_pd(values + i, validQuad(lowQuad(ints), base, multiplier));
            _mm256_storeu_pd(values + i + 4, validQuad(highQuad(ints), base, multiplier));
            continue;
          }
          _mm256_storeu_pd(values + i, quad(lowQuad(ints), base, multiplier));
          _mm256_storeu_pd(values + i + 4, quad(highQuad(ints), base, multiplier));
        }
        return i;
      }
    };

    template <bool Swap, bool Scaled> struct VectorWrite<SignedWordTraits, Swap, Scaled> {
      static constexpr bool available = true;

      //! The stored words as doubles, each an integer of the word's range.
      TAVI_AVX2 static __m256d quad(const double *values, double base, double multiplier) {
        const __m256d value = _mm256_loadu_pd(values);
        const __m256d x = scaledQuad<Scaled>(value, base, multiplier);
        // 32767.5 itself rounds to 32768, past the range, like every larger value.
        const __m256d aboveRange = atLeast(x, 32767.5);
        const __m256d inRange = _mm256_andnot_pd(aboveRange, above(x, VALID_MIN2 - 0.5));
        const __m256d inside = _mm256_and_pd(inRange, x);
        const __m256d whole = _mm256_round_pd(inside, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        // A fraction of a half or more, either way, moves one away from zero.
        const __m256d sign = set(-0.0);
        const __m256d fraction = _mm256_andnot_pd(sign, _mm256_sub_pd(inside, whole));
        const __m256d away = _mm256_and_pd(atLeast(fraction, 0.5),
                                           _mm256_or_pd(_mm256_and_pd(sign, inside), set(1.0)));
        const __m256d rounded = _mm256_add_pd(whole, away);
        const __m256d valid = select(inRange, rounded,
                                     select(aboveRange, set(HIGH_REPR_SAT2), set(LOW_REPR_SAT2)));

        __m256d special = set(LOW_REPR_SAT2);
        special = select(equal(value, Null), set(NULL2), special);
        special = select(equal(value, Lis), set(LOW_INSTR_SAT2), special);
        special = select(equal(value, His), set(HIGH_INSTR_SAT2), special);
        special = select(equal(value, Hrs), set(HIGH_REPR_SAT2), special);
        return select(atLeast(value, ValidMinimum), valid, special);
      }

      //! Where x is a valid value's scaling that rounds to a word of the valid range.
      TAVI_AVX2 static __m256d plainMask(__m256d value, __m256d x) {
        const __m256d inside = _mm256_and_pd(above(x, VALID_MIN2 - 0.5),
                                             _mm256_cmp_pd(x, set(32767.5), _CMP_LT_OQ));
        if constexpr (Scaled) {
          return _mm256_and_pd(inside, atLeast(value, ValidMinimum));
        }
        else {
          // Unscaled, every special value lies far below the range.
          return inside;
        }
      }

      /*
       * Halves away from zero for the plain values alone: truncating x plus
       * the largest double below a half, with the sign of x, gives exactly
       * the rounding of the fraction method for every x of a word's range
       * (the sum rounds up to the next integer only when x is at least a
       * half past the last one).
       */
      TAVI_AVX2 static __m128i roundedPlain(__m256d x) {
        const __m256d sign = _mm256_and_pd(x, set(-0.0));
        const __m256d nearHalf = _mm256_or_pd(sign, set(0.49999999999999994));
        return _mm256_cvttpd_epi32(_mm256_add_pd(x, nearHalf));
      }

      //! Eight words when all eight values are plain, else false.
      TAVI_AVX2 static bool plainWords(const double *values, double base, double multiplier,
                                       __m128i &words) {
        const __m256d lowValue = _mm256_loadu_pd(values);
        const __m256d highValue = _mm256_loadu_pd(values + 4);
        const __m256d lowX = scaledQuad<Scaled>(lowValue, base, multiplier);
        const __m256d highX = scaledQuad<Scaled>(highValue, base, multiplier);
        const __m256d plain = _mm256_and_pd(plainMask(lowValue, lowX), plainMask(highValue, highX));
        if (_mm256_movemask_pd(plain) != 0xF) {
          return false;
        }
        words = _mm_packs_epi32(roundedPlain(lowX), roundedPlain(highX));
        return true;
      }

      TAVI_AVX2 static int run(const double *values, char *stored, int count, double base,
                               double multiplier) {
        int i = 0;
        for (; i + 8 <= count; i += 8) {
          __m128i words;
          if (!plainWords(values + i, base, multiplier, words)) {
            words = packedWords(quad(values + i, base, multiplier),
                                quad(values + i + 4, base, multiplier));
          }
          if constexpr (Swap) {
            words = swapBytesOf16(words);
          }
          _mm_storeu_si128(reinterpret_cast<__m128i *>(stored + 2 * i), words);
        }
        return i;
      }
    };

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    /*
     * Wider kernels for words in the host's order: sixteen at a time where
     * all sixteen are valid words (reading) or plain values (writing), by the
     * very operations of the AVX2 kernels' quick paths, twice as wide. A
     * block with any other element goes to the AVX2 kernels whole.
     */
    template <>
    struct WideRead<SignedWordTraits> {
      static constexpr bool available = true;

      TAVI_AVX512 static int run(const char *stored, double *values, char *raw, int count,
                                 double base, double multiplier) {
        const __m256i belowValid = _mm256_set1_epi16(VALID_MIN2 - 1);
        int i = 0;
        for (; i + 16 <= count; i += 16) {
          const __m256i words =
              _mm256_loadu_si256(reinterpret_cast<const __m256i *>(stored + 2 * i));
          if (raw) {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(raw + 2 * i), words);
          }
          if (_mm256_cmpgt_epi16_mask(words, belowValid) != 0xFFFF) {
            VectorRead<SignedWordTraits, false>::run(stored + 2 * i, values + i, nullptr, 16, base,
                                                     multiplier);
            continue;
          }
          const __m512i ints = _mm512_cvtepi16_epi32(words);
          _mm512_storeu_pd(values + i,
                           valuesOfStoredOctet(_mm512_castsi512_si256(ints), base, multiplier));
          _mm512_storeu_pd(values + i + 8, valuesOfStoredOctet(_mm512_extracti64x4_epi64(ints, 1),
                                                               base, multiplier));
        }
        return i;
      }
    };

    template <bool Scaled>
    struct WideWrite<SignedWordTraits, Scaled> {
      static constexpr bool available = true;

      //! As the AVX2 kernel's plainMask: a valid value whose scaling rounds to a word of the range.
      TAVI_AVX512 static __mmask8 plainMask(__m512d value, __m512d x) {
        __mmask8 inside = _mm512_cmp_pd_mask(x, _mm512_set1_pd(VALID_MIN2 - 0.5), _CMP_GT_OQ) &
                          _mm512_cmp_pd_mask(x, _mm512_set1_pd(32767.5), _CMP_LT_OQ);
        if constexpr (Scaled) {
          inside &= _mm512_cmp_pd_mask(value, _mm512_set1_pd(ValidMinimum), _CMP_GE_OQ);
        }
        return inside;
      }

      //! As the AVX2 kernel's roundedPlain: x plus the largest double below a half, with the sign
      //! of x, truncated.
      TAVI_AVX512 static __m128i roundedPlain(__m512d x) {
        const __m512i bits = _mm512_castpd_si512(x);
        const __m512i sign = _mm512_and_si512(bits, _mm512_set1_epi64(INT64_MIN));
        const __m512d nearHalf = _mm512_castsi512_pd(
            _mm512_or_si512(sign, _mm512_castpd_si512(_mm512_set1_pd(0.49999999999999994))));
        return _mm256_cvtepi32_epi16(_mm512_cvttpd_epi32(_mm512_add_pd(x, nearHalf)));
      }

      TAVI_AVX512 static __m512d scaledOctet(__m512d value, double base, double multiplier) {
        if constexpr (Scaled) {
          return _mm512_div_pd(_mm512_sub_pd(value, _mm512_set1_pd(base)),
                               _mm512_set1_pd(multiplier));
        } else {
          (void)base;
          (void)multiplier;
          return value;
        }
      }

      TAVI_AVX512 static int run(const double *values, char *stored, int count, double base,
                                 double multiplier) {
        int i = 0;
        for (; i + 16 <= count; i += 16) {
          const __m512d lowValue = _mm512_loadu_pd(values + i);
          const __m512d highValue = _mm512_loadu_pd(values + i + 8);
          const __m512d lowX = scaledOctet(lowValue, base, multiplier);
          const __m512d highX = scaledOctet(highValue, base, multiplier);
          if ((plainMask(lowValue, lowX) & plainMask(highValue, highX)) != 0xFF) {
            VectorWrite<SignedWordTraits, false, Scaled>::run(values + i, stored + 2 * i, 16, base,
                                                              multiplier);
            continue;
          }
          const __m256i words = _mm256_inserti128_si256(_mm256_castsi128_si256(roundedPlain(lowX)),
                                                        roundedPlain(highX), 1);
          _mm256_storeu_si256(reinterpret_cast<__m256i *>(stored + 2 * i), words);
        }
        return i;
      }
    };
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    template <bool Swap> struct VectorRead<RealTraits, Swap> {
      static constexpr bool available = true;

      TAVI_AVX2 static __m256d quad(__m128 floats) {
        const __m256d stored = _mm256_cvtps_pd(floats);
        __m256d special = set(Lrs);
        special = select(equal(stored, NULL4), set(Null), special);
        special = select(equal(stored, LOW_INSTR_SAT4), set(Lis), special);
        special = select(equal(stored, HIGH_INSTR_SAT4), set(His), special);
        special = select(equal(stored, HIGH_REPR_SAT4), set(Hrs), special);
        return select(atLeast(stored, VALID_MIN4), stored, special);
      }

      TAVI_AVX2 static int run(const char *stored, double *values, char *raw, int count, double,
                               double) {
        int i = 0;
        for (; i + 8 <= count; i += 8) {
          __m256i bits = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(stored + 4 * i));
          if constexpr (Swap) {
            bits = swapBytesOf32(bits);
          }
          if (raw) {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(raw + 4 * i), bits);
          }
          const __m256 floats = _mm256_castsi256_ps(bits);
          // Mostly all eight are valid, and then widening them is all there is to do.
          const __m256 valid = _mm256_cmp_ps(floats, _mm256_set1_ps(VALID_MIN4), _CMP_GE_OQ);
          if (_mm256_movemask_ps(valid) == 0xFF) {
            _mm256_storeu_pd(values + i, _mm256_cvtps_pd(_mm256_castps256_ps128(floats)));
            _mm256_storeu_pd(values + i + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(floats, 1)));
            continue;
          }
          _mm256_storeu_pd(values + i, quad(_mm256_castps256_ps128(floats)));
          _mm256_storeu_pd(values + i + 4, quad(_mm256_extractf128_ps(floats, 1)));
        }
        return i;
      }
    };

    template <bool Swap, bool Scaled> struct VectorWrite<RealTraits, Swap, Scaled> {
      static constexpr bool available = true;

      /*
       * The stored floats, chosen as doubles: the special floats are exact
       * doubles, so narrowing the choice gives their bits, and a valid value
       * narrows as the scalar loop narrows it.
       */
      TAVI_AVX2 static __m128 quad(const double *values, double base, double multiplier) {
        const __m256d value = _mm256_loadu_pd(values);
        const __m256d x = scaledQuad<Scaled>(value, base, multiplier);
        const __m256d below = _mm256_cmp_pd(x, set(VALID_MIN4), _CMP_NGE_UQ);
        const __m256d valid = select(below, set(LOW_REPR_SAT4),
                                     select(above(x, FLT_MAX), set(HIGH_REPR_SAT4), x));

        __m256d special = set(LOW_REPR_SAT4);
        special = select(equal(value, Null), set(NULL4), special);
        special = select(equal(value, Lis), set(LOW_INSTR_SAT4), special);
        special = select(equal(value, His), set(HIGH_INSTR_SAT4), special);
        special = select(equal(value, Hrs), set(HIGH_REPR_SAT4), special);
        return _mm256_cvtpd_ps(select(atLeast(value, ValidMinimum), valid, special));
      }

      //! Where a valid value's scaling lies in the float range, which quad narrows as it is.
      TAVI_AVX2 static __m256d inFloatRange(__m256d value, __m256d x) {
        const __m256d inside =
            _mm256_and_pd(atLeast(x, VALID_MIN4), _mm256_cmp_pd(x, set(FLT_MAX), _CMP_LE_OQ));
        if constexpr (Scaled) {
          return _mm256_and_pd(inside, atLeast(value, ValidMinimum));
        }
        else {
          // Unscaled, every special value lies far below the float range.
          return inside;
        }
      }

      //! The eight floats when every value is valid and in the float range, else false.
      TAVI_AVX2 static bool plainFloats(const double *values, double base, double multiplier,
                                        __m256 &floats) {
        const __m256d lowValue = _mm256_loadu_pd(values);
        const __m256d highValue = _mm256_loadu_pd(values + 4);
        const __m256d lowX = scaledQuad<Scaled>(lowValue, base, multiplier);
        const __m256d highX = scaledQuad<Scaled>(highValue, base, multiplier);
        const __m256d plain =
            _mm256_and_pd(inFloatRange(lowValue, lowX), inFloatRange(highValue, highX));
        if (_mm256_movemask_pd(plain) != 0xF) {
          return false;
        }
        floats = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(lowX)),
                                      _mm256_cvtpd_ps(highX), 1);
        return true;
      }

      TAVI_AVX2 static int run(const double *values, char *stored, int count, double base,
                               double multiplier) {
        int i = 0;
        for (; i + 8 <= count; i += 8) {
          __m256 floats;
          if (!plainFloats(values + i, base, multiplier, floats)) {
            floats = _mm256_insertf128_ps(
                _mm256_castps128_ps256(quad(values + i, base, multiplier)),
                quad(values + i + 4, base, multiplier), 1);
          }
          __m256i bits = _mm256_castps_si256(floats);
          if constexpr (Swap) {
            bits = swapBytesOf32(bits);
          }
          _mm256_storeu_si256(reinterpret_cast<__m256i *>(stored + 4 * i), bits);
        }
        return i;
      }
    };
#else
    DnConversion::Kernels kernelsOfProcessor() {
      return DnConversion::Scalar;
    }
#endif

    using Kernels = DnConversion::Kernels;

    //! One run: the kernels up to Level take its front, the scalar loop the rest.
    template <typename Traits, bool Swap, Kernels Level>
    void readRun(const char *stored, double *values, char *raw, int count,
                 const double *byteTable, double base, double multiplier) {
      using T = typename Traits::Stored;
      int done = 0;
      if constexpr (Level == DnConversion::Avx512) {
        done = WideRead<Traits>::run(stored, values, raw, count, base, multiplier);
      }
      if constexpr (Level != DnConversion::Scalar) {
        done += VectorRead<Traits, Swap>::run(stored + size_t(done) * sizeof(T), values + done,
                                              raw ? raw + size_t(done) * sizeof(T) : nullptr,
                                              count - done, base, multiplier);
      }
      for (int i = done; i < count; i++) {
        const T element = loadElement<T, Swap>(stored + size_t(i) * sizeof(T));
        values[i] = Traits::toDouble(element, byteTable, base, multiplier);
        if (raw) {
          std::memcpy(raw + size_t(i) * sizeof(T), &element, sizeof(T));
        }
      }
    }

    template <typename Traits, bool Swap, bool Scaled, Kernels Level>
    void writeRun(const double *values, char *stored, int count, double base,
                  double multiplier) {
      using T = typename Traits::Stored;
      int done = 0;
      if constexpr (Level == DnConversion::Avx512) {
        done = WideWrite<Traits, Scaled>::run(values, stored, count, base, multiplier);
      }
      if constexpr (Level != DnConversion::Scalar) {
        done += VectorWrite<Traits, Swap, Scaled>::run(
            values + done, stored + size_t(done) * sizeof(T), count - done, base, multiplier);
      }
      for (int i = done; i < count; i++) {
        storeElement<T, Swap>(Traits::template fromDouble<Scaled>(values[i], base, multiplier),
                              stored + size_t(i) * sizeof(T));
      }
    }

    //! The widest kernels for a conversion, of those that exist for it, up to the allowed set.
    Kernels kernelsFor(bool vectorExists, bool wideExists, Kernels allowed) {
      if (vectorExists && wideExists && allowed >= DnConversion::Avx512) {
        return DnConversion::Avx512;
      }
      if (vectorExists && allowed >= DnConversion::Avx2) {
        return DnConversion::Avx2;
      }
      return DnConversion::Scalar;
    }

    template <typename Traits, bool Swap>
    DnConversion::ReadRun selectReadRun(Kernels allowed) {
      // The wide kernels know only the host's byte order.
      switch (kernelsFor(VectorRead<Traits, Swap>::available,
                         WideRead<Traits>::available && !Swap, allowed)) {
        case DnConversion::Avx512: return &readRun<Traits, Swap, DnConversion::Avx512>;
        case DnConversion::Avx2:   return &readRun<Traits, Swap, DnConversion::Avx2>;
        case DnConversion::Scalar: break;
      }
      return &readRun<Traits, Swap, DnConversion::Scalar>;
    }

    template <typename Traits, bool Swap, bool Scaled>
    DnConversion::WriteRun selectWriteRun(Kernels allowed) {
      switch (kernelsFor(VectorWrite<Traits, Swap, Scaled>::available,
                         WideWrite<Traits, Scaled>::available && !Swap, allowed)) {
        case DnConversion::Avx512: return &writeRun<Traits, Swap, Scaled, DnConversion::Avx512>;
        case DnConversion::Avx2:   return &writeRun<Traits, Swap, Scaled, DnConversion::Avx2>;
        case DnConversion::Scalar: break;
      }
      return &writeRun<Traits, Swap, Scaled, DnConversion::Scalar>;
    }

    template <typename Traits, bool Swap>
    DnConversion::WriteRun selectWriteRun(bool identity, Kernels allowed) {
      return identity ? selectWriteRun<Traits, Swap, false>(allowed)
                      : selectWriteRun<Traits, Swap, true>(allowed);
    }

    //! The read and the write loop of one conversion.
    struct Runs {
      DnConversion::ReadRun read;
      DnConversion::WriteRun write;
    };

    template <typename Traits> Runs runsOf(bool swap, bool identity, Kernels allowed) {
      if (swap) {
        return {selectReadRun<Traits, true>(allowed),
                selectWriteRun<Traits, true>(identity, allowed)};
      }
      return {selectReadRun<Traits, false>(allowed),
              selectWriteRun<Traits, false>(identity, allowed)};
    }

    Runs runsOf(PixelType type, bool swap, bool identity, Kernels allowed) {
      switch (type) {
        case UnsignedByte:    return runsOf<UnsignedByteTraits>(swap, identity, allowed);
        case SignedByte:      return runsOf<PlainIntegerTraits<int8_t>>(swap, identity, allowed);
        case UnsignedWord:    return runsOf<UnsignedWordTraits>(swap, identity, allowed);
        case SignedWord:      return runsOf<SignedWordTraits>(swap, identity, allowed);
        case UnsignedInteger: return runsOf<PlainIntegerTraits<uint32_t>>(swap, identity, allowed);
        case SignedInteger:   return runsOf<PlainIntegerTraits<int32_t>>(swap, identity, allowed);
        case Real:            return runsOf<RealTraits>(swap, identity, allowed);
        case Double:          return runsOf<DoubleTraits>(swap, identity, allowed);
        case None:            break;
      }
      return {nullptr, nullptr};
    }
  }

  DnConversion::Kernels DnConversion::processorKernels() {
    static const Kernels kernels = kernelsOfProcessor();
    return kernels;
  }

  DnConversion::DnConversion(PixelType type, bool swapBytes, double base, double multiplier,
                             Kernels widest)
      : m_readRun(nullptr), m_writeRun(nullptr), m_base(base), m_multiplier(multiplier) {
    // Single bytes have no order: both orders take the plain loops.
    const bool swap = swapBytes && SizeOf(type) > 1;
    const bool identity = (base == 0.0 && multiplier == 1.0);
    const Runs runs = runsOf(type, swap, identity, std::min(widest, processorKernels()));
    m_readRun = runs.read;
    m_writeRun = runs.write;

    m_byteTable[NULL1] = Null;
    m_byteTable[HIGH_REPR_SAT1] = Hrs;
    for (int value = VALID_MIN1; value <= VALID_MAX1; value++) {
      m_byteTable[value] = value * multiplier + base;
    }
  }
}
