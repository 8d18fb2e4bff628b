#include "CubeIoHandler.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#if defined(__linux__)
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TAVI_VECTOR_KERNELS 1
#define TAVI_AVX2 __attribute__((target("avx2")))
#define TAVI_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))
#else
#define TAVI_VECTOR_KERNELS 0
#endif

#include <QFile>
#include <QMutexLocker>
#include <QThreadPool>

#include "Buffer.h"
#include "ByteOrder.h"
#include "CubeCachingAlgorithm.h"
#include "CubePreferences.h"
#include "EndianSwapper.h"
#include "IException.h"
#include "IString.h"
#include "Message.h"
#include "Pvl.h"
#include "RawCubeChunk.h"
#include "RegionalCachingAlgorithm.h"
#include "SpareMemory.h"
#include "SpecialPixel.h"
#include "ThreadHandOff.h"

namespace Tavi {
  namespace {
    //! Holds the data file mutex for one scope.
    class FileLock {
      public:
        explicit FileLock(DataFileMutex *mutex) : m_mutex(mutex) {
          m_mutex->lock();
        }
        ~FileLock() {
          m_mutex->unlock();
        }

      private:
        DataFileMutex *m_mutex;
    };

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
     * chosen by masks (selects), never by branches, and without a fused
     * multiply-add the products and sums round exactly as the scalar ones do;
     * a faster product that may round apart from them (a reciprocal, a fused
     * multiply-add) serves only as an estimate whose rounding edge is checked.
     * Types without a kernel convert nothing here.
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
     * Wider kernels, for processors with AVX-512, for the single bytes, whose
     * conversions have the least work per pixel. They take the front of a run
     * in blocks of sixteen and leave the rest to the AVX2 kernels.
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
    bool processorHasAvx512() {
      static const bool hasAvx512 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
               __builtin_cpu_supports("avx512vl") != 0;
      }();
      return hasAvx512;
    }

    bool processorHasAvx2() {
      static const bool hasAvx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
      }();
      return hasAvx2;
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
    template <> struct WideRead<UnsignedByteTraits> {
      static constexpr bool available = true;

      TAVI_AVX512 static __m512d scaled(__m256i ints, double base, double multiplier) {
        return _mm512_add_pd(_mm512_mul_pd(_mm512_cvtepi32_pd(ints), _mm512_set1_pd(multiplier)),
                             _mm512_set1_pd(base));
      }

      TAVI_AVX512 static __m512d eight(__m256i ints, double base, double multiplier) {
        const __m512d stored = _mm512_cvtepi32_pd(ints);
        const __m512d value = scaled(ints, base, multiplier);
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
            _mm512_storeu_pd(values + i, scaled(_mm512_castsi512_si256(ints), base, multiplier));
            _mm512_storeu_pd(values + i + 8,
                             scaled(_mm512_extracti64x4_epi64(ints, 1), base, multiplier));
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

      TAVI_AVX2 static int run(const char *stored, double *values, char *raw, int count,
                               double base, double multiplier) {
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

      TAVI_AVX2 static int run(const double *values, char *stored, int count, double base,
                               double multiplier) {
        int i = 0;
        for (; i + 8 <= count; i += 8) {
          const __m256 floats = _mm256_insertf128_ps(
              _mm256_castps128_ps256(quad(values + i, base, multiplier)),
              quad(values + i + 4, base, multiplier), 1);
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
    bool processorHasAvx512() {
      return false;
    }

    bool processorHasAvx2() {
      return false;
    }
#endif

    //! How much of a run the vector kernels convert: none, the AVX2 ones, or the AVX-512 ones first.
    enum class Kernels { None, Avx2, Avx512 };

    template <typename Traits, bool Swap, Kernels Level>
    void readRun(const char *stored, double *values, char *raw, int count,
                 const double *byteTable, double base, double multiplier) {
      using T = typename Traits::Stored;
      int done = 0;
      if constexpr (Level == Kernels::Avx512) {
        done = WideRead<Traits>::run(stored, values, raw, count, base, multiplier);
      }
      if constexpr (Level != Kernels::None) {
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
      if constexpr (Level == Kernels::Avx512) {
        done = WideWrite<Traits, Scaled>::run(values, stored, count, base, multiplier);
      }
      if constexpr (Level != Kernels::None) {
        done += VectorWrite<Traits, Swap, Scaled>::run(
            values + done, stored + size_t(done) * sizeof(T), count - done, base, multiplier);
      }
      for (int i = done; i < count; i++) {
        storeElement<T, Swap>(Traits::template fromDouble<Scaled>(values[i], base, multiplier),
                              stored + size_t(i) * sizeof(T));
      }
    }

    //! The widest kernels the processor runs for a conversion, by what exists of them.
    Kernels kernelsFor(bool vectorExists, bool wideExists) {
      if (vectorExists && wideExists && processorHasAvx512() && processorHasAvx2()) {
        return Kernels::Avx512;
      }
      if (vectorExists && processorHasAvx2()) {
        return Kernels::Avx2;
      }
      return Kernels::None;
    }

    template <typename Traits, bool Swap>
    CubeIoHandler::ReadRun selectReadRun() {
      // The wide kernels know no byte order; only single bytes have them.
      switch (kernelsFor(VectorRead<Traits, Swap>::available,
                         WideRead<Traits>::available && !Swap)) {
        case Kernels::Avx512: return &readRun<Traits, Swap, Kernels::Avx512>;
        case Kernels::Avx2:   return &readRun<Traits, Swap, Kernels::Avx2>;
        case Kernels::None:   break;
      }
      return &readRun<Traits, Swap, Kernels::None>;
    }

    template <typename Traits, bool Swap, bool Scaled>
    CubeIoHandler::WriteRun selectWriteRun() {
      switch (kernelsFor(VectorWrite<Traits, Swap, Scaled>::available,
                         WideWrite<Traits, Scaled>::available && !Swap)) {
        case Kernels::Avx512: return &writeRun<Traits, Swap, Scaled, Kernels::Avx512>;
        case Kernels::Avx2:   return &writeRun<Traits, Swap, Scaled, Kernels::Avx2>;
        case Kernels::None:   break;
      }
      return &writeRun<Traits, Swap, Scaled, Kernels::None>;
    }

    template <typename Traits, bool Swap>
    CubeIoHandler::WriteRun selectWriteRun(bool identity) {
      return identity ? selectWriteRun<Traits, Swap, false>() : selectWriteRun<Traits, Swap, true>();
    }

    template <typename Traits>
    void selectRuns(bool swap, bool identity, CubeIoHandler::ReadRun &read,
                    CubeIoHandler::WriteRun &write) {
      read = swap ? selectReadRun<Traits, true>() : selectReadRun<Traits, false>();
      write = swap ? selectWriteRun<Traits, true>(identity) : selectWriteRun<Traits, false>(identity);
    }

    const qint64 untrimmedCacheBytes = 1024 * 1024;
    const int flushThresholdMinimum = 32;
    const int flushThresholdMaximum = 5000;
    //! Bytes of written copies, and of freed chunks past the first, kept for reuse.
    const qint64 maximumSpareBytes = 32 * 1024 * 1024;
    //! Written copies the background writer hands back at a time.
    const int recycledAtOnce = 64;
    /*
     * Chunks larger than this are filled as they are used, a part at a time:
     * a pass by lines then converts each part while it is still in the
     * processor's cache, instead of a whole band after the file read has
     * pushed its first lines out.
     */
    const int largeChunkBytes = 256 * 1024;
    const int chunkPartBytes = 64 * 1024;
    //! Parts of a large chunk written ahead to the file, once written in full.
    const int storedPartBytes = 1024 * 1024;
    //! How far past a read the chunk's bytes are asked for ahead of need.
    const int prefetchedBytes = 64 * 1024;

    /*
     * Fresh memory costs a page fault for every page on first touch: for a
     * chunk of several megabytes, large pages cut thousands of faults to a
     * few. Only a hint; the system may decline it.
     */
    const size_t largePageBytes = 2 * 1024 * 1024;

    void askForLargePages(char *bytes, size_t count) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
      const uintptr_t start = reinterpret_cast<uintptr_t>(bytes);
      const uintptr_t first = (start + largePageBytes - 1) & ~(largePageBytes - 1);
      const uintptr_t last = (start + count) & ~(largePageBytes - 1);
      if (last > first) {
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
      }
#else
      (void)bytes;
      (void)count;
#endif
    }

    //! Memory file systems hand out zeroed pages for a reservation, which costs more than it saves.
    bool keepsFilesInMemory(int handle) {
#if defined(__linux__)
      struct statfs system;
      return fstatfs(handle, &system) == 0 &&
             (system.f_type == TMPFS_MAGIC || system.f_type == RAMFS_MAGIC);
#else
      (void)handle;
      return false;
#endif
    }

    /*
     * Every byte of a new cube's data is written before it is closed, Null
     * where nothing else was. Reserving the blocks at once spares a
     * disk-backed file system a reservation for each page written later,
     * about a third of the cost of the writes. Only a hint: where the file
     * system cannot reserve, the writes reserve as they go.
     */
    void reserveDiskSpace(QFile &file, qint64 start, qint64 length) {
#if defined(__linux__)
      const int handle = file.handle();
      if (length > 0 && handle >= 0 && !keepsFilesInMemory(handle)) {
        (void)fallocate(handle, 0, off_t(start), off_t(length));
      }
#else
      (void)file;
      (void)start;
      (void)length;
#endif
    }

    void askForLargePages(QByteArray &bytes) {
      if (size_t(bytes.size()) >= 2 * largePageBytes) {
        askForLargePages(bytes.data(), size_t(bytes.size()));
      }
    }

    /*
     * Write queue copies are small and many, and a new cube's first ones are
     * fresh memory: carved from slabs in large pages, they cost a page fault
     * per slab instead of one per copy. A slab lives while any copy in it does.
     */
    const size_t copySlabBytes = 2 * largePageBytes;
    const size_t copyAlignment = 64;

    //! Chunk bytes worth keeping for the next cube: smaller ones cost few page faults.
    const int minimumKeptBytes = int(2 * largePageBytes);

  }

  /**
   * A written buffer's place in the write queue: the buffer's shape and
   * position, with its values already converted to the file's stored elements
   * in the raw array. It has no doubles, which a queued write never reads, so
   * the queue holds only the bytes that reach the file.
   */
  class CubeIoHandler::QueuedCopy : public Buffer {
    public:
      //! Stored elements in a slab of copies (or in bytes of its own without one).
      QueuedCopy(int samples, int lines, int bands, PixelType type,
                 std::shared_ptr<char> slab, char *bytes) : m_slab(std::move(slab)) {
        p_nsamps = samples;
        p_nlines = lines;
        p_nbands = bands;
        p_npixels = samples * lines * bands;
        p_pixelType = type;
        p_rawbuf = bytes;
        if (!m_slab) {
          p_rawbuf = new (std::nothrow) char[size_t(byteCount())];
          if (!p_rawbuf) {
            throw IException(IException::UnclassifiedError, Message::MemoryAllocationFailed(),
                             TAVI_FILEINFO);
          }
        }
      }

      ~QueuedCopy() {
        if (m_slab) {
          // The bytes are the slab's, not the buffer's to free.
          p_rawbuf = nullptr;
        }
      }

      qint64 byteCount() const {
        return byteCount(p_npixels, p_pixelType);
      }

      /*
       * Asks for the stored elements ahead of their use. The writer takes
       * copies that the caller made long before, from another processor's
       * cache or from memory; asked for while the copy before is written,
       * they arrive in time. A large copy is asked for only in its front.
       */
      void prefetch() const {
        const char *bytes = static_cast<const char *>(p_rawbuf);
        const qint64 count = std::min(byteCount(), qint64(prefetchedBytes));
        for (qint64 byte = 0; byte < count; byte += 64) {
          __builtin_prefetch(bytes + byte, 0, 3);
        }
      }

      static qint64 byteCount(int pixels, PixelType type) {
        return qint64(std::max(pixels, 0)) * std::max(SizeOf(type), 0);
      }

    private:
      std::shared_ptr<char> m_slab;
  };

  //! What a trim of the cache was asked with: the counts the default policy decides on.
  struct CubeIoHandler::TrimAsked {
    int cachedChunks;
    int samples;
    int lines;
    int bands;
    int usedChunks;

    bool operator==(const TrimAsked &other) const {
      return cachedChunks == other.cachedChunks && samples == other.samples &&
             lines == other.lines && bands == other.bands && usedChunks == other.usedChunks;
    }
  };

  /**
   * One batch of write-behind: takes over the queued buffers, holds the data
   * file for its whole life and writes the buffers in the pool's thread.
   */
  class CubeIoHandler::BufferToChunkWriter : public QRunnable {
    public:
      BufferToChunkWriter(CubeIoHandler *ioHandler, QList<QueuedCopy *> buffersToWrite)
          : m_ioHandler(ioHandler), m_buffersToWrite(buffersToWrite) {
        m_timer.start();
        m_ioHandler->m_writeThreadMutex->lock();
        // The thread pool queues this task inside Qt, where the thread
        // sanitizer cannot see; run() takes the hand-over back.
        handOffFrom(this);
      }

      ~BufferToChunkWriter() override {
        const int elapsed = int(m_timer.elapsed());
        const int threshold = m_ioHandler->m_idealFlushSize;
        int adjusted =
            threshold + int(((elapsed - 100) / 100.0) * double(-threshold));
        adjusted = std::max(adjusted, flushThresholdMinimum);
        adjusted = std::min(adjusted, flushThresholdMaximum);
        m_ioHandler->m_idealFlushSize = adjusted;
        qDeleteAll(m_buffersToWrite);
        // The handler's destructor waits for the pool inside Qt, so the
        // handler outlives this task; the hand-over after the unlock tells
        // the thread sanitizer that everything the writer did, its unlock
        // included, comes before that destructor.
        DataFileMutex *writeThreadMutex = m_ioHandler->m_writeThreadMutex.get();
        writeThreadMutex->unlock();
        handOffFrom(writeThreadMutex);
      }

      void run() override {
        handOffTo(this);
        // Written copies go back in groups: one lock of the queue for many.
        QList<QueuedCopy *> written;
        try {
          while (!m_buffersToWrite.isEmpty()) {
            std::unique_ptr<QueuedCopy> buffer(m_buffersToWrite.takeFirst());
            if (!m_buffersToWrite.isEmpty()) {
              m_buffersToWrite.first()->prefetch();
            }
            m_ioHandler->synchronousWrite(*buffer, true);
            written.append(buffer.release());
            if (written.size() >= recycledAtOnce) {
              m_ioHandler->recycleCopies(written);
            }
          }
          m_ioHandler->recycleCopies(written);
          if (!m_ioHandler->m_dataFile->flush()) {
            throw IException(IException::IoError,
                             "Unable to write [" + m_ioHandler->m_dataFile->fileName() + "]",
                             TAVI_FILEINFO);
          }
        }
        catch (IException &e) {
          m_ioHandler->noteWriterError(e);
        }
        catch (std::exception &e) {
          m_ioHandler->noteWriterError(
              IException(IException::UnclassifiedError, QString(e.what()), TAVI_FILEINFO));
        }
        m_ioHandler->recycleCopies(written);
      }

    private:
      CubeIoHandler *m_ioHandler;
      QList<QueuedCopy *> m_buffersToWrite;
      QElapsedTimer m_timer;
  };

  CubeIoHandler::CubeIoHandler(QFile *dataFile, const QList<int> *virtualBandList,
                               const Pvl &label, bool alreadyOnDisk)
      : m_dataFile(dataFile), m_startByte(0), m_pixelType(None), m_base(0.0),
        m_multiplier(1.0), m_swapBytes(false), m_numSamples(0), m_numLines(0), m_numBands(0),
        m_samplesInChunk(-1), m_linesInChunk(-1), m_bandsInChunk(-1), m_spareBytes(0),
        m_copySlabUsed(0), m_lastOperationWasWrite(false), m_useOptimizedCubeWrite(false),
        m_writeThreadMutex(new DataFileMutex), m_idealFlushSize(flushThresholdMinimum),
        m_consecutiveOverflowCount(0), m_writerFailed(false), m_readRun(nullptr),
        m_writeRun(nullptr) {
    if (!m_dataFile) {
      throw IException(IException::ProgrammerError,
                       "Cannot create a CubeIoHandler with a NULL data file", TAVI_FILEINFO);
    }
    m_dataFileName = m_dataFile->fileName();

    const QString writeMode = CubePreferences::writeThreadMode();
    m_useOptimizedCubeWrite = (writeMode == "optimized");
    if ((m_useOptimizedCubeWrite && !alreadyOnDisk) || writeMode == "always") {
      m_ioThreadPool.reset(new QThreadPool);
      m_ioThreadPool->setMaxThreadCount(1);
    }

    readCoreProperties(label);
    chooseConversions();

    if (!alreadyOnDisk) {
      m_dataIsOnDiskMap.reset(new QMap<int, bool>);
    }
    setVirtualBands(virtualBandList);

    // Last, so that a label refused above leaves nothing behind: the
    // destructor does not run for a constructor that throws.
    m_cachingAlgorithms.append(new RegionalCachingAlgorithm);
  }

  CubeIoHandler::~CubeIoHandler() {
    if (m_ioThreadPool) {
      m_ioThreadPool->waitForDone();
      handOffTo(m_writeThreadMutex.get());
    }
    m_ioThreadPool.reset();
    qDeleteAll(m_cachingAlgorithms);
    for (RawCubeChunk *chunk : m_rawData) {
      m_spareChunkBytes.append(chunk->takeRawData());
      delete chunk;
    }
    qDeleteAll(m_writeCache);
    qDeleteAll(m_spareBuffers);
    for (QByteArray &bytes : m_spareChunkBytes) {
      if (bytes.size() >= minimumKeptBytes) {
        SpareMemory::keepBytes(std::move(bytes));
      }
    }
  }

  void CubeIoHandler::readCoreProperties(const Pvl &label) {
    const PvlObject &core = label.findObject("TaviCube").findObject("Core");
    const PvlGroup &pixelGroup = core.findGroup("Pixels");

    // The swapper refuses any order but LSB and MSB; the loops swap by themselves.
    const QString byteOrder = pixelGroup["ByteOrder"][0].toUpper();
    EndianSwapper validOrder(byteOrder);
    m_swapBytes = (byteOrderFromText(byteOrder) != hostByteOrder());
    m_base = toDouble(pixelGroup["Base"][0]);
    m_multiplier = toDouble(pixelGroup["Multiplier"][0]);
    m_pixelType = pixelTypeFromText(pixelGroup["Type"][0]);

    const PvlGroup &dimensions = core.findGroup("Dimensions");
    m_numSamples = toInt(dimensions["Samples"][0]);
    m_numLines = toInt(dimensions["Lines"][0]);
    m_numBands = toInt(dimensions["Bands"][0]);

    m_startByte = qint64(toInt(core["StartByte"][0])) - 1;

    // A type of size 0 leaves no chunk shape to compute and no element to
    // convert; such data cannot be read or written at all.
    if (m_pixelType == None) {
      throw IException(IException::IoError,
                       "The cube data in [" + m_dataFile->fileName() + "] have the pixel type [" +
                           pixelGroup["Type"][0] + "], which is not a known pixel type",
                       TAVI_FILEINFO);
    }
  }

  void CubeIoHandler::chooseConversions() {
    // Single bytes have no order: both orders take the plain loops.
    const bool swap = m_swapBytes && SizeOf(m_pixelType) > 1;
    const bool identity = (m_base == 0.0 && m_multiplier == 1.0);
    switch (m_pixelType) {
      case UnsignedByte:    selectRuns<UnsignedByteTraits>(swap, identity, m_readRun, m_writeRun); break;
      case SignedByte:      selectRuns<PlainIntegerTraits<int8_t>>(swap, identity, m_readRun, m_writeRun); break;
      case UnsignedWord:    selectRuns<UnsignedWordTraits>(swap, identity, m_readRun, m_writeRun); break;
      case SignedWord:      selectRuns<SignedWordTraits>(swap, identity, m_readRun, m_writeRun); break;
      case UnsignedInteger: selectRuns<PlainIntegerTraits<uint32_t>>(swap, identity, m_readRun, m_writeRun); break;
      case SignedInteger:   selectRuns<PlainIntegerTraits<int32_t>>(swap, identity, m_readRun, m_writeRun); break;
      case Real:            selectRuns<RealTraits>(swap, identity, m_readRun, m_writeRun); break;
      case Double:          selectRuns<DoubleTraits>(swap, identity, m_readRun, m_writeRun); break;
      case None:            break;
    }

    m_byteTable[NULL1] = Null;
    m_byteTable[HIGH_REPR_SAT1] = Hrs;
    for (int value = VALID_MIN1; value <= VALID_MAX1; value++) {
      m_byteTable[value] = value * m_multiplier + m_base;
    }
  }

  void CubeIoHandler::read(Buffer &bufferToFill) const {
    rethrowWriterError();

    // The cache is counted only once no writer runs: before that the
    // background writer may be adding chunks to it. Written chunks that the
    // flush brought in count as grown cache, as they did before.
    bool flushedWrites = false;
    if (m_lastOperationWasWrite) {
      flushWriteCache(true);
      flushedWrites = true;
      m_lastOperationWasWrite = false;
      if (m_useOptimizedCubeWrite) {
        m_ioThreadPool.reset();
      }
      rethrowWriterError();
    }

    FileLock lock(m_writeThreadMutex.get());
    const int cacheCountBefore = m_rawData.size();

    QList<RawCubeChunk *> chunks;
    QList<int> bands;
    RawCubeChunk *exactChunk = nullptr;
    if (findExactChunk(bufferToFill, physicalBandOf(bufferToFill.Band()), exactChunk)) {
      chunks.append(exactChunk);
      bands.append(bufferToFill.Band());
    }
    else {
      // Pixels outside the cube read as Null; a buffer inside it is filled whole below.
      if (!liesInsideCube(bufferToFill)) {
        bufferToFill = Null;
      }
      QPair<QList<RawCubeChunk *>, QList<int>> found = findCubeChunks(
          bufferToFill.Sample(), bufferToFill.SampleDimension(), bufferToFill.Line(),
          bufferToFill.LineDimension(), bufferToFill.Band(), bufferToFill.BandDimension());
      chunks = found.first;
      bands = found.second;
    }

    for (int i = 0; i < chunks.size(); i++) {
      writeIntoDouble(*chunks[i], bufferToFill, bands[i]);
    }

    if (flushedWrites || m_rawData.size() != cacheCountBefore) {
      minimizeCache(chunks, bufferToFill);
    }
  }

  void CubeIoHandler::write(const Buffer &bufferToWrite) {
    rethrowWriterError();
    m_lastOperationWasWrite = true;

    if (m_ioThreadPool) {
      QueuedCopy *copy = copyOf(bufferToWrite);
      int queued;
      {
        std::lock_guard<std::mutex> locker(m_writeCacheMutex);
        m_writeCache.append(copy);
        queued = m_writeCache.size();
      }
      flushWriteCache(false, queued);
    }
    else {
      FileLock lock(m_writeThreadMutex.get());
      synchronousWrite(bufferToWrite, false);
    }
  }

  void CubeIoHandler::addCachingAlgorithm(CubeCachingAlgorithm *algorithm) {
    m_cachingAlgorithms.prepend(algorithm);
  }

  void CubeIoHandler::clearCache(bool blockForWriteCache) const {
    if (blockForWriteCache) {
      flushWriteCache(true);
      rethrowWriterError();
    }

    if (m_dataIsOnDiskMap) {
      writeNullDataToDisk();
    }

    // A chunk leaves the cache only once its bytes are safely in the file, so
    // a failed write loses nothing that a later attempt could still save.
    while (!m_rawData.isEmpty()) {
      auto first = m_rawData.begin();
      RawCubeChunk *chunk = first.value();
      if (chunk->isDirty()) {
        writeChunk(*chunk);
      }
      m_rawData.erase(first);
      recycle(chunk);
    }
    m_lastProcessByLineChunks.reset();
  }

  qint64 CubeIoHandler::getDataSize() const {
    return qint64(getChunkCount()) * qint64(getBytesPerChunk());
  }

  void CubeIoHandler::setVirtualBands(const QList<int> *virtualBandList) {
    if (virtualBandList && !virtualBandList->isEmpty()) {
      m_virtualBands.reset(new QList<int>(*virtualBandList));
    }
    else {
      m_virtualBands.reset();
    }
  }

  void CubeIoHandler::updateLabels(Pvl &) {
  }

  DataFileMutex *CubeIoHandler::dataFileMutex() {
    return m_writeThreadMutex.get();
  }

  qint64 CubeIoHandler::cachedBytes() const {
    // The background writer changes the cache while it runs.
    FileLock lock(m_writeThreadMutex.get());
    qint64 total = 0;
    for (const RawCubeChunk *chunk : m_rawData) {
      total += chunk->getByteCount();
    }
    return total;
  }

  QFile *CubeIoHandler::getDataFile() {
    return m_dataFile;
  }

  qint64 CubeIoHandler::getChunkStartByte(const RawCubeChunk &chunk) const {
    return getDataStartByte() + qint64(getChunkIndex(chunk)) * qint64(getBytesPerChunk());
  }


  void CubeIoHandler::readChunkBytes(RawCubeChunk &chunkToFill, qint64 startByte) {
    QFile *file = getDataFile();
    const qint64 count = chunkToFill.getByteCount();
    if (!file->seek(startByte) || file->read(chunkToFill.getRawPointer(), count) != count) {
      throw IException(IException::IoError,
                       "Reading from the file [" + file->fileName() + "] failed with reading [" +
                           toString(count) + "] bytes at position [" + toString(startByte) + "]",
                       TAVI_FILEINFO);
    }
  }


  void CubeIoHandler::readChunkBytes(RawCubeChunk &chunkToFill, qint64 startByte, int offset,
                                     int count) {
    QFile *file = getDataFile();
    const qint64 position = startByte + offset;
    if (!file->seek(position) || file->read(chunkToFill.getRawPointer() + offset, count) != count) {
      throw IException(IException::IoError,
                       "Reading from the file [" + file->fileName() + "] failed with reading [" +
                           toString(count) + "] bytes at position [" + toString(position) + "]",
                       TAVI_FILEINFO);
    }
  }

  bool CubeIoHandler::readRawPart(RawCubeChunk &chunkToFill, int offset, int count) {
    readChunkBytes(chunkToFill, getChunkStartByte(chunkToFill), offset, count);
    return true;
  }

  bool CubeIoHandler::writeRawPart(const RawCubeChunk &chunkToWrite, int offset, int count) {
    writeChunkBytes(chunkToWrite, getChunkStartByte(chunkToWrite), offset, count);
    return true;
  }

  void CubeIoHandler::writeChunkBytes(const RawCubeChunk &chunkToWrite, qint64 startByte,
                                      int offset, int count) {
    QFile *file = getDataFile();
    const qint64 position = startByte + offset;
    if (!file->seek(position) ||
        file->write(chunkToWrite.getRawPointer() + offset, count) != count) {
      throw IException(IException::IoError,
                       "Writing to the file [" + file->fileName() + "] failed with writing [" +
                           toString(count) + "] bytes at position [" + toString(position) + "]",
                       TAVI_FILEINFO);
    }
  }

  void CubeIoHandler::writeChunkBytes(const RawCubeChunk &chunkToWrite, qint64 startByte) {
    QFile *file = getDataFile();
    const qint64 count = chunkToWrite.getByteCount();
    if (!file->seek(startByte) || file->write(chunkToWrite.getRawPointer(), count) != count) {
      throw IException(IException::IoError,
                       "Writing to the file [" + file->fileName() + "] failed with writing [" +
                           toString(count) + "] bytes at position [" + toString(startByte) + "]",
                       TAVI_FILEINFO);
    }
  }


  qint64 CubeIoHandler::getDataStartByte() const {
    return m_startByte;
  }

  int CubeIoHandler::sampleCount() const {
    return m_numSamples;
  }

  int CubeIoHandler::lineCount() const {
    return m_numLines;
  }

  int CubeIoHandler::bandCount() const {
    return m_numBands;
  }

  PixelType CubeIoHandler::pixelType() const {
    return m_pixelType;
  }

  int CubeIoHandler::getSampleCountInChunk() const {
    return m_samplesInChunk;
  }

  int CubeIoHandler::getLineCountInChunk() const {
    return m_linesInChunk;
  }

  int CubeIoHandler::getBandCountInChunk() const {
    return m_bandsInChunk;
  }

  int CubeIoHandler::getBytesPerChunk() const {
    return m_samplesInChunk * m_linesInChunk * m_bandsInChunk * SizeOf(m_pixelType);
  }

  int CubeIoHandler::getChunkCountInSampleDimension() const {
    return int(std::ceil(double(m_numSamples) / double(m_samplesInChunk)));
  }

  int CubeIoHandler::getChunkCountInLineDimension() const {
    return int(std::ceil(double(m_numLines) / double(m_linesInChunk)));
  }

  int CubeIoHandler::getChunkCountInBandDimension() const {
    return int(std::ceil(double(m_numBands) / double(m_bandsInChunk)));
  }

  int CubeIoHandler::getChunkIndex(const RawCubeChunk &chunk) const {
    const int sampleChunk = (chunk.getStartSample() - 1) / m_samplesInChunk;
    const int lineChunk = (chunk.getStartLine() - 1) / m_linesInChunk;
    const int bandChunk = (chunk.getStartBand() - 1) / m_bandsInChunk;
    const int samplesChunks = getChunkCountInSampleDimension();
    const int linesChunks = getChunkCountInLineDimension();
    return sampleChunk + lineChunk * samplesChunks + bandChunk * samplesChunks * linesChunks;
  }

  void CubeIoHandler::setChunkSizes(int numSamples, int numLines, int numBands) {
    if (m_samplesInChunk != -1 || m_linesInChunk != -1 || m_bandsInChunk != -1) {
      throw IException(IException::ProgrammerError, "You cannot change the chunk sizes once set",
                       TAVI_FILEINFO);
    }
    if (numSamples <= 0) {
      throw IException(IException::ProgrammerError,
                       "Negative and zero chunk sizes are not supported, samples per chunk cannot "
                       "be [" + toString(numSamples) + "]",
                       TAVI_FILEINFO);
    }
    if (numLines <= 0) {
      throw IException(IException::ProgrammerError,
                       "Negative and zero chunk sizes are not supported, lines per chunk cannot "
                       "be [" + toString(numLines) + "]",
                       TAVI_FILEINFO);
    }
    if (numBands <= 0) {
      throw IException(IException::ProgrammerError,
                       "Negative and zero chunk sizes are not supported, bands per chunk cannot "
                       "be [" + toString(numBands) + "]",
                       TAVI_FILEINFO);
    }
    const qint64 chunkBytes =
        qint64(numSamples) * qint64(numLines) * qint64(numBands) * SizeOf(m_pixelType);
    if (chunkBytes > qint64(INT_MAX)) {
      throw IException(IException::ProgrammerError,
                       "A chunk of [" + toString(chunkBytes) + "] bytes is too large; chunks must "
                       "stay below 2147483648 bytes",
                       TAVI_FILEINFO);
    }

    m_samplesInChunk = numSamples;
    m_linesInChunk = numLines;
    m_bandsInChunk = numBands;

    if (m_dataIsOnDiskMap) {
      const qint64 fileSize = getDataStartByte() + getDataSize();
      if (!m_dataFile->resize(fileSize)) {
        throw IException(IException::IoError,
                         "Unable to resize the file [" + m_dataFile->fileName() + "] to [" +
                             toString(fileSize) + "] bytes: " + m_dataFile->errorString(),
                         TAVI_FILEINFO);
      }
      reserveDiskSpace(*m_dataFile, getDataStartByte(), getDataSize());
    }
  }

  void CubeIoHandler::blockUntilThreadPoolEmpty() const {
    if (m_ioThreadPool) {
      m_writeThreadMutex->lock();
      m_writeThreadMutex->unlock();
    }
  }

  void CubeIoHandler::flushWriteCache(bool force) const {
    if (!m_ioThreadPool) {
      return;
    }
    int queued;
    {
      std::lock_guard<std::mutex> locker(m_writeCacheMutex);
      queued = m_writeCache.size();
    }
    flushWriteCache(force, queued);
  }

  void CubeIoHandler::flushWriteCache(bool force, int queued) const {
    if (!m_ioThreadPool) {
      return;
    }
    const bool cacheOverflowing = queued > 10 * m_idealFlushSize;
    const bool shouldFlush = queued >= m_idealFlushSize || force;
    bool canFlush = false;
    if (shouldFlush) {
      canFlush = m_writeThreadMutex->tryLock();
      if (canFlush) {
        m_writeThreadMutex->unlock();
      }
    }

    bool waitForWriter = false;
    if (cacheOverflowing && !canFlush) {
      m_consecutiveOverflowCount++;
      waitForWriter = true;
    }
    else if (force) {
      waitForWriter = true;
    }
    else if (!cacheOverflowing && canFlush) {
      m_consecutiveOverflowCount = 0;
    }

    if (waitForWriter) {
      blockUntilThreadPoolEmpty();
      std::lock_guard<std::mutex> locker(m_writeCacheMutex);
      if (!m_writeCache.isEmpty()) {
        m_idealFlushSize = m_writeCache.size();
        canFlush = true;
      }
    }

    if (cacheOverflowing && m_useOptimizedCubeWrite) {
      blockUntilThreadPoolEmpty();
      if (m_consecutiveOverflowCount > 10) {
        m_ioThreadPool.reset();
      }
      QList<QueuedCopy *> pending;
      {
        std::lock_guard<std::mutex> locker(m_writeCacheMutex);
        pending.swap(m_writeCache);
      }
      CubeIoHandler *self = const_cast<CubeIoHandler *>(this);
      FileLock lock(m_writeThreadMutex.get());
      QList<QueuedCopy *> written;
      try {
        while (!pending.isEmpty()) {
          std::unique_ptr<QueuedCopy> buffer(pending.takeFirst());
          self->synchronousWrite(*buffer, true);
          written.append(buffer.release());
        }
      }
      catch (...) {
        qDeleteAll(pending);
        recycleCopies(written);
        throw;
      }
      recycleCopies(written);
    }

    if (canFlush && m_ioThreadPool) {
      QList<QueuedCopy *> batch;
      {
        std::lock_guard<std::mutex> locker(m_writeCacheMutex);
        batch.swap(m_writeCache);
      }
      m_ioThreadPool->start(new BufferToChunkWriter(const_cast<CubeIoHandler *>(this), batch));
      m_lastOperationWasWrite = true;
    }

    if (force) {
      blockUntilThreadPoolEmpty();
    }
  }

  CubeIoHandler::QueuedCopy *CubeIoHandler::copyOf(const Buffer &buffer) const {
    QueuedCopy *copy = nullptr;
    {
      std::lock_guard<std::mutex> locker(m_writeCacheMutex);
      if (!m_spareBuffers.isEmpty()) {
        const QueuedCopy *spare = m_spareBuffers.last();
        if (spare->SampleDimension() == buffer.SampleDimension() &&
            spare->LineDimension() == buffer.LineDimension() &&
            spare->BandDimension() == buffer.BandDimension()) {
          copy = m_spareBuffers.takeLast();
          m_spareBytes -= copy->byteCount();
        }
      }
    }
    if (!copy) {
      copy = newCopy(buffer);
    }
    copy->SetBasePosition(buffer.Sample(), buffer.Line(), buffer.Band());
    // Converting here, while the caller's values are still in the processor's
    // cache, leaves the queue a fraction of the doubles' size to hold and the
    // writer only bytes to place.
    if (buffer.size() > 0) {
      m_writeRun(buffer.DoubleData(), static_cast<char *>(copy->RawData()), buffer.size(),
                 m_base, m_multiplier);
    }
    return copy;
  }

  CubeIoHandler::QueuedCopy *CubeIoHandler::newCopy(const Buffer &buffer) const {
    const size_t bytes = size_t(QueuedCopy::byteCount(buffer.size(), m_pixelType));
    const size_t slot = (bytes + copyAlignment - 1) & ~(copyAlignment - 1);
    if (slot == 0 || slot > copySlabBytes / 16) {
      return new QueuedCopy(buffer.SampleDimension(), buffer.LineDimension(),
                            buffer.BandDimension(), m_pixelType, nullptr, nullptr);
    }
    if (!m_copySlab || m_copySlabUsed + slot > copySlabBytes) {
      char *slab = SpareMemory::takeSlab(copySlabBytes);
      if (!slab) {
        slab = static_cast<char *>(std::aligned_alloc(largePageBytes, copySlabBytes));
        if (!slab) {
          throw IException(IException::UnclassifiedError, Message::MemoryAllocationFailed(),
                           TAVI_FILEINFO);
        }
        askForLargePages(slab, copySlabBytes);
      }
      m_copySlab.reset(slab, [](char *bytes) { SpareMemory::keepSlab(bytes, copySlabBytes); });
      m_copySlabUsed = 0;
    }
    char *bytesOfCopy = m_copySlab.get() + m_copySlabUsed;
    m_copySlabUsed += slot;
    return new QueuedCopy(buffer.SampleDimension(), buffer.LineDimension(),
                          buffer.BandDimension(), m_pixelType, m_copySlab, bytesOfCopy);
  }

  void CubeIoHandler::recycleCopies(QList<QueuedCopy *> &written) const {
    // A pass writes buffers of one shape; keeping written copies spares an
    // allocation, and the page faults of fresh memory, for every write.
    QList<QueuedCopy *> surplus;
    {
      std::lock_guard<std::mutex> locker(m_writeCacheMutex);
      for (QueuedCopy *copy : written) {
        if (m_spareBytes + copy->byteCount() <= maximumSpareBytes) {
          m_spareBuffers.append(copy);
          m_spareBytes += copy->byteCount();
        }
        else {
          surplus.append(copy);
        }
      }
    }
    written.clear();
    qDeleteAll(surplus);
  }

  void CubeIoHandler::noteWriterError(const IException &error) const {
    std::lock_guard<std::mutex> locker(m_writeCacheMutex);
    if (!m_writerError) {
      m_writerError.reset(new IException(error));
      m_writerFailed = true;
    }
  }

  void CubeIoHandler::rethrowWriterError() const {
    // Asked at every read and write: the queue's lock is taken only after a failure.
    if (!m_writerFailed) {
      return;
    }
    std::unique_ptr<IException> error;
    {
      std::lock_guard<std::mutex> locker(m_writeCacheMutex);
      error.swap(m_writerError);
      m_writerFailed = false;
    }
    if (error) {
      throw IException(*error, IException::IoError,
                       "Writing cube data to [" + m_dataFileName + "] in the background failed",
                       TAVI_FILEINFO);
    }
  }

  bool CubeIoHandler::bufferLessThan(Buffer *const &lhs, Buffer *const &rhs) {
    const auto overlaps = [](int firstA, int countA, int firstB, int countB) {
      return firstA <= firstB + countB - 1 && firstB <= firstA + countA - 1;
    };
    if (overlaps(lhs->Sample(), lhs->SampleDimension(), rhs->Sample(), rhs->SampleDimension()) &&
        overlaps(lhs->Line(), lhs->LineDimension(), rhs->Line(), rhs->LineDimension()) &&
        overlaps(lhs->Band(), lhs->BandDimension(), rhs->Band(), rhs->BandDimension())) {
      return false;
    }
    if (lhs->Band() != rhs->Band()) return lhs->Band() < rhs->Band();
    if (lhs->Line() != rhs->Line()) return lhs->Line() < rhs->Line();
    return lhs->Sample() < rhs->Sample();
  }

  QPair<QList<RawCubeChunk *>, QList<int>> CubeIoHandler::findCubeChunks(
      int startSample, int numSamples, int startLine, int numLines, int startBand,
      int numBands) const {
    QList<RawCubeChunk *> chunks;
    QList<int> bands;
    const int samplesChunks = getChunkCountInSampleDimension();
    const int linesChunks = getChunkCountInLineDimension();

    const int firstSample = std::max(startSample, 1);
    const int lastSample = std::min(startSample + numSamples - 1, m_numSamples);
    const int lastLine = std::min(startLine + numLines - 1, m_numLines);

    for (int band = startBand; band < startBand + numBands; band++) {
      const int physicalBand = physicalBandOf(band);
      if (physicalBand < 1) {
        continue;
      }
      const int bandChunk = (physicalBand - 1) / m_bandsInChunk;
      const int bandChunkStart = bandChunk * m_bandsInChunk + 1;
      if (bandChunkStart < 1 || bandChunkStart > m_numBands) {
        continue;
      }

      int line = std::max(startLine, 1);
      while (line <= lastLine && firstSample <= lastSample) {
        const int lineChunk = (line - 1) / m_linesInChunk;
        for (int sampleChunk = (firstSample - 1) / m_samplesInChunk;
             sampleChunk * m_samplesInChunk + 1 <= lastSample; sampleChunk++) {
          const int index = sampleChunk + lineChunk * samplesChunks +
                            bandChunk * samplesChunks * linesChunks;
          chunks.append(getChunk(index, true));
          bands.append(band);
        }
        line = (lineChunk + 1) * m_linesInChunk + 1;
      }
    }
    return qMakePair(chunks, bands);
  }

  bool CubeIoHandler::findExactChunk(const Buffer &buffer, int physicalFirstBand,
                                     RawCubeChunk *&chunk) const {
    if (buffer.SampleDimension() != m_samplesInChunk ||
        buffer.LineDimension() != m_linesInChunk || buffer.BandDimension() != m_bandsInChunk) {
      return false;
    }
    if (buffer.Sample() < 1 || buffer.Sample() > m_numSamples || buffer.Line() < 1 ||
        buffer.Line() > m_numLines || physicalFirstBand < 1 || physicalFirstBand > m_numBands) {
      return false;
    }
    const int samplesChunks = getChunkCountInSampleDimension();
    const int linesChunks = getChunkCountInLineDimension();
    const int index = (buffer.Sample() - 1) / m_samplesInChunk +
                      ((buffer.Line() - 1) / m_linesInChunk) * samplesChunks +
                      ((physicalFirstBand - 1) / m_bandsInChunk) * samplesChunks * linesChunks;
    int startSample, startLine, startBand, endSample, endLine, endBand;
    getChunkPlacement(index, startSample, startLine, startBand, endSample, endLine, endBand);
    if (startSample != buffer.Sample() || startLine != buffer.Line() ||
        startBand != buffer.Band()) {
      return false;
    }
    chunk = getChunk(index, true);
    return true;
  }

  bool CubeIoHandler::liesInsideCube(const Buffer &buffer) const {
    if (buffer.Sample() < 1 || buffer.Sample() + buffer.SampleDimension() - 1 > m_numSamples ||
        buffer.Line() < 1 || buffer.Line() + buffer.LineDimension() - 1 > m_numLines) {
      return false;
    }
    for (int band = buffer.Band(); band < buffer.Band() + buffer.BandDimension(); band++) {
      const int physicalBand = physicalBandOf(band);
      if (physicalBand < 1 || physicalBand > m_numBands) {
        return false;
      }
    }
    return true;
  }

  int CubeIoHandler::physicalBandOf(int virtualBand) const {
    if (!m_virtualBands) {
      return virtualBand;
    }
    if (virtualBand >= 1 && virtualBand <= m_virtualBands->size()) {
      return m_virtualBands->at(virtualBand - 1);
    }
    return 0;
  }

  RawCubeChunk *CubeIoHandler::getChunk(int chunkIndex, bool allocateIfNecessary) const {
    RawCubeChunk *chunk = m_rawData.value(chunkIndex, nullptr);
    if (chunk || !allocateIfNecessary) {
      return chunk;
    }

    if (!m_dataIsOnDiskMap || (*m_dataIsOnDiskMap)[chunkIndex]) {
      chunk = loadChunk(chunkIndex);
    }
    else {
      chunk = getNullChunk(chunkIndex);
      (*m_dataIsOnDiskMap)[chunkIndex] = true;
    }
    m_rawData.insert(chunkIndex, chunk);
    return chunk;
  }

  RawCubeChunk *CubeIoHandler::loadChunk(int chunkIndex) const {
    int startSample, startLine, startBand, endSample, endLine, endBand;
    getChunkPlacement(chunkIndex, startSample, startLine, startBand, endSample, endLine, endBand);
    std::unique_ptr<RawCubeChunk> loaded(new RawCubeChunk(
        startSample, startLine, startBand, endSample, endLine, endBand, chunkBytes()));
    CubeIoHandler *self = const_cast<CubeIoHandler *>(this);
    // A file that ends inside the chunk fails at once, for the whole chunk.
    const qint64 total = loaded->getByteCount();
    const bool inParts = total > largeChunkBytes &&
                         m_dataFile->size() >= getChunkStartByte(*loaded) + total &&
                         self->readRawPart(*loaded, 0, chunkPartBytes);
    if (inParts) {
      loaded->setUnfilled(false);
      loaded->setFilledByteCount(chunkPartBytes);
    }
    else {
      self->readRaw(*loaded);
    }
    loaded->setDirty(false);
    return loaded.release();
  }

  void CubeIoHandler::fillChunkThrough(RawCubeChunk &chunk, qint64 endByte) const {
    const int filled = chunk.filledByteCount();
    if (endByte <= filled) {
      return;
    }
    char *bytes = chunk.getRawPointer();
    if (chunk.restIsNull()) {
      // Every Null element has the same stored bytes: put one down, then repeat them.
      const int elementSize = SizeOf(m_pixelType);
      std::memcpy(bytes + filled, m_nullChunkData->constData(), size_t(elementSize));
      qint64 done = elementSize;
      const qint64 count = endByte - filled;
      while (done < count) {
        const qint64 step = std::min(done, count - done);
        std::memcpy(bytes + filled + done, bytes + filled, size_t(step));
        done += step;
      }
      chunk.setFilledByteCount(int(endByte));
      return;
    }
    const int end = int(std::min(qint64(chunk.getByteCount()),
                                 std::max(endByte, qint64(filled) + chunkPartBytes)));
    try {
      const_cast<CubeIoHandler *>(this)->readRawPart(chunk, filled, end - filled);
    }
    catch (...) {
      // A chunk that could not be read leaves nothing in the cache.
      if (!chunk.isDirty()) {
        dropChunk(&chunk);
      }
      throw;
    }
    chunk.setFilledByteCount(end);
  }

  void CubeIoHandler::writeChunk(RawCubeChunk &chunk) const {
    fillChunkThrough(chunk, chunk.getByteCount());
    CubeIoHandler *self = const_cast<CubeIoHandler *>(this);
    const int stored = chunk.storedByteCount();
    if (stored == 0 || !self->writeRawPart(chunk, stored, chunk.getByteCount() - stored)) {
      self->writeRaw(chunk);
    }
    chunk.setStoredByteCount(chunk.getByteCount());
  }

  void CubeIoHandler::writeAhead(RawCubeChunk &chunk) const {
    // A large chunk written line after line goes to the file a part at a
    // time, so that closing the cube leaves only its last part to write.
    const int stored = chunk.storedByteCount();
    const int ready = (chunk.filledByteCount() - stored) / storedPartBytes * storedPartBytes;
    if (chunk.getByteCount() <= largeChunkBytes || ready <= 0) {
      return;
    }
    if (const_cast<CubeIoHandler *>(this)->writeRawPart(chunk, stored, ready)) {
      chunk.setStoredByteCount(stored + ready);
    }
  }

  void CubeIoHandler::dropChunk(RawCubeChunk *chunk) const {
    m_rawData.remove(getChunkIndex(*chunk));
    m_lastProcessByLineChunks.reset();
    delete chunk;
  }

  int CubeIoHandler::getChunkCount() const {
    return getChunkCountInSampleDimension() * getChunkCountInLineDimension() *
           getChunkCountInBandDimension();
  }

  void CubeIoHandler::getChunkPlacement(int chunkIndex, int &startSample, int &startLine,
                                        int &startBand, int &endSample, int &endLine,
                                        int &endBand) const {
    const int samplesChunks = getChunkCountInSampleDimension();
    const int linesChunks = getChunkCountInLineDimension();
    const int sampleChunk = chunkIndex % samplesChunks;
    const int rest = (chunkIndex - sampleChunk) / samplesChunks;
    const int lineChunk = rest % linesChunks;
    const int bandChunk = (rest - lineChunk) / linesChunks;

    startSample = sampleChunk * m_samplesInChunk + 1;
    endSample = startSample + m_samplesInChunk - 1;
    startLine = lineChunk * m_linesInChunk + 1;
    endLine = startLine + m_linesInChunk - 1;
    startBand = bandChunk * m_bandsInChunk + 1;
    endBand = startBand + m_bandsInChunk - 1;
  }

  RawCubeChunk *CubeIoHandler::getNullChunk(int chunkIndex) const {
    int startSample, startLine, startBand, endSample, endLine, endBand;
    getChunkPlacement(chunkIndex, startSample, startLine, startBand, endSample, endLine,
                      endBand);
    std::unique_ptr<RawCubeChunk> chunk(new RawCubeChunk(startSample, startLine, startBand,
                                                         endSample, endLine, endBand,
                                                         chunkBytes()));

    // Every Null element has the same stored bytes: convert one, then repeat it.
    const int elementSize = SizeOf(m_pixelType);
    if (!m_nullChunkData) {
      m_nullChunkData.reset(new QByteArray(elementSize, '\0'));
      const double null = Null;
      m_writeRun(&null, m_nullChunkData->data(), 1, m_base, m_multiplier);
    }
    // A large chunk becomes Null as it is used, so that lines written over
    // in full are not set twice.
    chunk->setUnfilled(true);
    if (chunk->getByteCount() <= largeChunkBytes) {
      fillChunkThrough(*chunk, chunk->getByteCount());
    }
    chunk->setDirty(true);
    return chunk.release();
  }

  void CubeIoHandler::minimizeCache(const QList<RawCubeChunk *> &justUsed,
                                    const Buffer &justRequested) const {
    if (qint64(m_rawData.size()) * qint64(getBytesPerChunk()) <= untrimmedCacheBytes &&
        m_cachingAlgorithms.size() <= 1) {
      return;
    }

    // The default policy decides on counts alone: the number of cached
    // chunks, the request's extent and the number just used. A trim that
    // freed nothing frees nothing again while those stay the same, as they do
    // line after line of a pass.
    const TrimAsked asked{m_rawData.size(), justRequested.SampleDimension(),
                          justRequested.LineDimension(), justRequested.BandDimension(),
                          justUsed.size()};
    const bool onlyDefaultPolicy = m_cachingAlgorithms.size() == 1;
    if (onlyDefaultPolicy && m_fruitlessTrim && *m_fruitlessTrim == asked) {
      return;
    }
    m_fruitlessTrim.reset();

    for (CubeCachingAlgorithm *algorithm : m_cachingAlgorithms) {
      CubeCachingAlgorithm::CacheResult result =
          algorithm->recommendChunksToFree(m_rawData.values(), justUsed, justRequested);
      if (result.algorithmUnderstoodData()) {
        for (RawCubeChunk *chunk : result.getChunksToFree()) {
          freeChunk(chunk);
        }
        if (onlyDefaultPolicy && result.getChunksToFree().isEmpty()) {
          m_fruitlessTrim.reset(new TrimAsked(asked));
        }
        return;
      }
    }

    if (m_rawData.size() > 100) {
      clearCache(false);
    }
  }

  void CubeIoHandler::freeChunk(RawCubeChunk *chunkToFree) const {
    if (!chunkToFree) {
      return;
    }
    const int index = getChunkIndex(*chunkToFree);
    if (m_rawData.value(index, nullptr) != chunkToFree) {
      return;
    }
    if (chunkToFree->isDirty()) {
      writeChunk(*chunkToFree);
    }
    m_rawData.remove(index);
    recycle(chunkToFree);
    m_lastProcessByLineChunks.reset();
  }

  QByteArray CubeIoHandler::chunkBytes() const {
    while (!m_spareChunkBytes.isEmpty()) {
      QByteArray bytes = m_spareChunkBytes.takeLast();
      if (bytes.size() == getBytesPerChunk()) {
        return bytes;
      }
    }
    QByteArray kept = SpareMemory::takeBytes(getBytesPerChunk());
    if (!kept.isNull()) {
      return kept;
    }
    QByteArray bytes(getBytesPerChunk(), Qt::Uninitialized);
    askForLargePages(bytes);
    return bytes;
  }

  void CubeIoHandler::recycle(RawCubeChunk *chunk) const {
    // Fresh memory for a large chunk costs a page fault per page on first
    // touch. A pass by lines frees a row of chunks (one band-sequential chunk,
    // a row of tiles) and loads the next row, so the bytes of one row are
    // kept, within a budget beyond the first.
    // Bytes beyond those go to the process-wide store, for the next chunk
    // of any cube.
    const int spares = m_spareChunkBytes.size();
    if (spares == 0 || (spares < getChunkCountInSampleDimension() &&
                        qint64(spares + 1) * getBytesPerChunk() <= maximumSpareBytes)) {
      m_spareChunkBytes.append(chunk->takeRawData());
    }
    else if (getBytesPerChunk() >= minimumKeptBytes) {
      SpareMemory::keepBytes(chunk->takeRawData());
    }
    delete chunk;
  }

  void CubeIoHandler::synchronousWrite(const Buffer &bufferToWrite, bool queuedCopy) {
    QList<RawCubeChunk *> chunks;
    QList<int> bands;
    const int firstBand = bufferToWrite.Band();
    const int physicalFirstBand = physicalBandOf(firstBand);
    const bool wholeLine = bufferToWrite.Sample() == 1 &&
                           bufferToWrite.SampleDimension() == m_numSamples &&
                           bufferToWrite.LineDimension() == 1 &&
                           bufferToWrite.BandDimension() == 1;

    if (!m_lastProcessByLineChunks || m_lastProcessByLineChunks->isEmpty()) {
      RawCubeChunk *exactChunk = nullptr;
      if (findExactChunk(bufferToWrite, physicalFirstBand, exactChunk)) {
        chunks.append(exactChunk);
        bands.append(firstBand);
      }
    }
    else if (wholeLine) {
      const RawCubeChunk *first = m_lastProcessByLineChunks->first();
      const int line = bufferToWrite.Line();
      if (line >= first->getStartLine() && line < first->getStartLine() + first->lineCount() &&
          physicalFirstBand >= first->getStartBand() &&
          physicalFirstBand < first->getStartBand() + first->bandCount()) {
        chunks = *m_lastProcessByLineChunks;
        for (int i = 0; i < chunks.size(); i++) {
          bands.append(firstBand);
        }
      }
    }

    if (chunks.isEmpty()) {
      QPair<QList<RawCubeChunk *>, QList<int>> found = findCubeChunks(
          bufferToWrite.Sample(), bufferToWrite.SampleDimension(), bufferToWrite.Line(),
          bufferToWrite.LineDimension(), firstBand, bufferToWrite.BandDimension());
      chunks = found.first;
      bands = found.second;
    }

    if (wholeLine) {
      if (m_lastProcessByLineChunks) {
        *m_lastProcessByLineChunks = chunks;
      }
      else {
        m_lastProcessByLineChunks.reset(new QList<RawCubeChunk *>(chunks));
      }
    }

    for (int i = 0; i < chunks.size(); i++) {
      writeIntoRaw(bufferToWrite, *chunks[i], bands[i], queuedCopy);
    }

    minimizeCache(chunks, bufferToWrite);
  }

  void CubeIoHandler::writeIntoDouble(RawCubeChunk &chunk, Buffer &output,
                                      int bufferBand) const {
    if (bufferBand < output.Band() || bufferBand > output.Band() + output.BandDimension() - 1) {
      return;
    }
    const int physicalBand = physicalBandOf(bufferBand);
    if (physicalBand < chunk.getStartBand() ||
        physicalBand > chunk.getStartBand() + chunk.bandCount() - 1) {
      return;
    }

    const int firstSample = std::max(output.Sample(), chunk.getStartSample());
    const int lastSample = std::min(output.Sample() + output.SampleDimension() - 1,
                                    chunk.getStartSample() + chunk.sampleCount() - 1);
    const int firstLine = std::max(output.Line(), chunk.getStartLine());
    const int lastLine = std::min(output.Line() + output.LineDimension() - 1,
                                  chunk.getStartLine() + chunk.lineCount() - 1);
    if (firstSample > lastSample || firstLine > lastLine) {
      return;
    }

    const int elementSize = SizeOf(m_pixelType);
    const int runLength = lastSample - firstSample + 1;
    const char *chunkData = chunk.getRawPointer();
    double *values = output.DoubleData();
    // The raw array is sized for the buffer's own type; only the same type fits.
    char *raw = output.Type() == m_pixelType ? static_cast<char *>(output.RawData()) : nullptr;

    const qint64 chunkPlane = qint64(chunk.sampleCount()) * chunk.lineCount();
    const qint64 lastElement = (physicalBand - chunk.getStartBand()) * chunkPlane +
                               qint64(lastLine - chunk.getStartLine()) * chunk.sampleCount() +
                               (lastSample - chunk.getStartSample());
    fillChunkThrough(chunk, (lastElement + 1) * elementSize);
    for (int line = firstLine; line <= lastLine; line++) {
      const qint64 chunkOffset = (physicalBand - chunk.getStartBand()) * chunkPlane +
                                 qint64(line - chunk.getStartLine()) * chunk.sampleCount() +
                                 (firstSample - chunk.getStartSample());
      const qint64 bufferIndex =
          (firstSample - output.Sample()) +
          qint64(output.SampleDimension()) *
              ((line - output.Line()) + qint64(output.LineDimension()) * (bufferBand - output.Band()));
      m_readRun(chunkData + chunkOffset * elementSize, values + bufferIndex,
                raw ? raw + bufferIndex * elementSize : nullptr, runLength, m_byteTable, m_base,
                m_multiplier);
    }

    // A pass by lines asks for the bytes after these next: requested now,
    // they reach the processor's cache while the caller works on these.
    const qint64 nextByte = (lastElement + 1) * elementSize;
    const qint64 ahead = std::min(qint64(runLength) * (lastLine - firstLine + 1) * elementSize,
                                  qint64(prefetchedBytes));
    const qint64 prefetchEnd = std::min(qint64(chunk.filledByteCount()), nextByte + ahead);
    for (qint64 byte = nextByte; byte < prefetchEnd; byte += 64) {
      __builtin_prefetch(chunkData + byte, 0, 2);
    }
  }

  void CubeIoHandler::writeIntoRaw(const Buffer &buffer, RawCubeChunk &output,
                                   int bufferBand, bool queuedCopy) const {
    output.setDirty(true);
    if (bufferBand < buffer.Band() || bufferBand > buffer.Band() + buffer.BandDimension() - 1) {
      return;
    }
    const int physicalBand = physicalBandOf(bufferBand);
    if (physicalBand < output.getStartBand() ||
        physicalBand > output.getStartBand() + output.bandCount() - 1) {
      return;
    }

    const int firstSample = std::max(buffer.Sample(), output.getStartSample());
    const int lastSample = std::min(buffer.Sample() + buffer.SampleDimension() - 1,
                                    output.getStartSample() + output.sampleCount() - 1);
    const int firstLine = std::max(buffer.Line(), output.getStartLine());
    const int lastLine = std::min(buffer.Line() + buffer.LineDimension() - 1,
                                  output.getStartLine() + output.lineCount() - 1);
    if (firstSample > lastSample || firstLine > lastLine) {
      return;
    }

    const int elementSize = SizeOf(m_pixelType);
    const int runLength = lastSample - firstSample + 1;
    char *chunkData = output.getRawPointer();
    const double *values = buffer.DoubleData();
    const char *storedElements = static_cast<const char *>(buffer.RawData());

    const qint64 chunkPlane = qint64(output.sampleCount()) * output.lineCount();
    const qint64 bandStart = (physicalBand - output.getStartBand()) * chunkPlane;
    const qint64 firstByte =
        (bandStart + qint64(firstLine - output.getStartLine()) * output.sampleCount()) *
        elementSize;
    const qint64 endByte =
        (bandStart + qint64(lastLine - output.getStartLine() + 1) * output.sampleCount()) *
        elementSize;
    // Lines written over in full need no filling first.
    const bool wholeLines = firstSample == output.getStartSample() &&
                            lastSample == output.getStartSample() + output.sampleCount() - 1;
    fillChunkThrough(output, wholeLines ? firstByte : endByte);
    for (int line = firstLine; line <= lastLine; line++) {
      const qint64 chunkOffset = (physicalBand - output.getStartBand()) * chunkPlane +
                                 qint64(line - output.getStartLine()) * output.sampleCount() +
                                 (firstSample - output.getStartSample());
      const qint64 bufferIndex =
          (firstSample - buffer.Sample()) +
          qint64(buffer.SampleDimension()) *
              ((line - buffer.Line()) + qint64(buffer.LineDimension()) * (bufferBand - buffer.Band()));
      char *stored = chunkData + chunkOffset * elementSize;
      if (queuedCopy) {
        std::memcpy(stored, storedElements + bufferIndex * elementSize,
                    size_t(runLength) * size_t(elementSize));
      }
      else {
        m_writeRun(values + bufferIndex, stored, runLength, m_base, m_multiplier);
      }
    }
    const qint64 touchedByte =
        firstByte + qint64(firstSample - output.getStartSample()) * elementSize;
    if (touchedByte < output.storedByteCount()) {
      output.setStoredByteCount(int(touchedByte));
    }
    if (output.filledByteCount() >= firstByte) {
      output.setFilledByteCount(int(std::max(qint64(output.filledByteCount()), endByte)));
    }
    if (wholeLines) {
      writeAhead(output);
    }
  }

  void CubeIoHandler::writeNullDataToDisk() const {
    if (!m_dataIsOnDiskMap) {
      throw IException(IException::ProgrammerError,
                       "Cannot call CubeIoHandler::writeNullDataToDisk unless data is not already "
                       "on disk (Cube::Create was called)",
                       TAVI_FILEINFO);
    }
    const int chunkCount = getChunkCount();
    for (int index = 0; index < chunkCount; index++) {
      if (!(*m_dataIsOnDiskMap)[index]) {
        std::unique_ptr<RawCubeChunk> nullChunk(getNullChunk(index));
        writeChunk(*nullChunk);
        (*m_dataIsOnDiskMap)[index] = true;
        recycle(nullChunk.release());
      }
    }
  }
}
