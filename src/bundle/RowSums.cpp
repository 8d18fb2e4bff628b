/*
 * Adds products of matrix rows and factors onto running sums: sums[e] gains rows[f * stride + e] *
 * factors[f] for each row f. One form takes a single column of factors, the other several columns
 * at once, with the sums of each column following those of the one before. Both public entries ask
 * wide() and then run the same inlined loops, compiled either for AVX or for the build's ordinary
 * instructions. Work goes in blocks of four or eight places, with scalar loops for what is left,
 * and the products are added in row order throughout.
 */
#include "RowSums.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The wide forms rest on the target attribute and the processor query, so they are built just for
// x86-64 under compilers that have both; elsewhere the plain forms serve alone.
#define TAVI_ROW_SUMS_WIDE 1
#endif

namespace Tavi {
  namespace {
    //! Four places side by side; every operation on it is four of the scalar one.
    typedef double Quad __attribute__((vector_size(32)));

    // Given and taken by reference: a wide value passed by value would
    // change the calling convention between the plain and the wide forms.
    inline __attribute__((always_inline)) void load(Quad &to, const double *from) {
      // A copy of bytes needs no alignment, whereas reading through a Quad pointer would demand
      // 32-byte aligned rows. Compilers turn it into an unaligned load.
      __builtin_memcpy(&to, from, sizeof to);
    }

    inline __attribute__((always_inline)) void store(double *to, const Quad &from) {
      __builtin_memcpy(to, &from, sizeof from);
    }

    inline __attribute__((always_inline)) void addFourRows(const double *w0, const double *w1,
                                                           const double *w2, const double *w3,
                                                           const double *l, std::size_t length,
                                                           double *sums) {
      // Each factor is repeated over four places, since a whole row is multiplied by the same
      // factor.
      const Quad q0 = {l[0], l[0], l[0], l[0]}, q1 = {l[1], l[1], l[1], l[1]},
                 q2 = {l[2], l[2], l[2], l[2]}, q3 = {l[3], l[3], l[3], l[3]};
      std::size_t e = 0;
      // Written as e + 4 <= length because length - 4 would wrap round for an unsigned length
      // below 4. A length of 10 takes blocks at 0 and 4 and leaves places 8 and 9 to the scalar
      // loop.
      for (; e + 4 <= length; e += 4) {
        Quad s, a, b, c, d;
        load(s, sums + e);
        load(a, w0 + e);
        load(b, w1 + e);
        load(c, w2 + e);
        load(d, w3 + e);
        // Evaluated from left to right, this adds the rows one after another, as four calls of
        // addOneRow would. Grouping the products first would change the rounding.
        s = s + a * q0 + b * q1 + c * q2 + d * q3;
        store(sums + e, s);
      }
      for (; e < length; e++) {
        // The same order as the block above, so a place's sum does not depend on whether it falls
        // in a block or in the tail.
        sums[e] = sums[e] + w0[e] * l[0] + w1[e] * l[1] + w2[e] * l[2] + w3[e] * l[3];
      }
    }

    inline __attribute__((always_inline)) void addOneRow(const double *w, double factor,
                                                         std::size_t length, double *sums) {
      const Quad q = {factor, factor, factor, factor};
      std::size_t e = 0;
      for (; e + 4 <= length; e += 4) {
        Quad s, a;
        load(s, sums + e);
        load(a, w + e);
        s = s + a * q;
        store(sums + e, s);
      }
      for (; e < length; e++) sums[e] += w[e] * factor;
    }

    // Four rows at a time over the sums: a quarter of the passes over them.
    inline __attribute__((always_inline)) void rowsTimes(const double *rows, std::size_t stride,
                                                         const double *factors,
                                                         std::size_t count, std::size_t length,
                                                         double *sums) {
      std::size_t f = 0;
      // Six rows make one group of four, rows 0 to 3, and then rows 4 and 5 singly.
      for (; f + 4 <= count; f += 4) {
        const double *w0 = rows + f * stride;
        addFourRows(w0, w0 + stride, w0 + 2 * stride, w0 + 3 * stride, factors + f, length, sums);
      }
      for (; f < count; f++) addOneRow(rows + f * stride, factors[f], length, sums);
    }

    // The sums of Columns columns, eight places at a time held in registers
    // while every row passes: each row is read once for all the columns.
    template <std::size_t Columns>
    inline __attribute__((always_inline)) void columnsTimes(const double *rows,
                                                            std::size_t stride,
                                                            const double *const *factors,
                                                            std::size_t count,
                                                            std::size_t length, double *sums) {
      std::size_t e = 0;
      // A length of 13 gives one block of eight and five places for the scalar loop below.
      for (; e + 8 <= length; e += 8) {
        // low holds places e to e + 3 of each column and high places e + 4 to e + 7. With four
        // columns that makes eight sums, which leaves room among AVX's sixteen registers for the
        // row and the factor.
        Quad low[Columns], high[Columns];
#pragma GCC unroll 4
        for (std::size_t t = 0; t < Columns; t++) {
          // The sums lie column after column with no gap: with length 10, place 3 of column 2 is
          // sums[23]. They are read here and written back after the last row, so sums must not
          // overlap the rows or the factors.
          load(low[t], sums + t * length + e);
          load(high[t], sums + t * length + e + 4);
        }
        for (std::size_t f = 0; f < count; f++) {
          Quad w0, w1;
          load(w0, rows + f * stride + e);
          load(w1, rows + f * stride + e + 4);
          // Unrolled, so that the sums stay in registers across the rows.
#pragma GCC unroll 4
          for (std::size_t t = 0; t < Columns; t++) {
            // Factors are indexed by column first, so each column can lie anywhere in memory.
            const double l = factors[t][f];
            const Quad q = {l, l, l, l};
            low[t] = low[t] + w0 * q;
            high[t] = high[t] + w1 * q;
          }
        }
#pragma GCC unroll 4
        for (std::size_t t = 0; t < Columns; t++) {
          store(sums + t * length + e, low[t]);
          store(sums + t * length + e + 4, high[t]);
        }
      }
      for (; e < length; e++) {
        for (std::size_t t = 0; t < Columns; t++) {
          // The tail starts from the existing sum and adds the rows in order, as the blocks do.
          double sum = sums[t * length + e];
          for (std::size_t f = 0; f < count; f++) sum += rows[f * stride + e] * factors[t][f];
          sums[t * length + e] = sum;
        }
      }
    }

    inline __attribute__((always_inline)) void columnsTimesAll(const double *rows,
                                                               std::size_t stride,
                                                               const double *const *factors,
                                                               std::size_t columns,
                                                               std::size_t count,
                                                               std::size_t length, double *sums) {
      std::size_t t = 0;
      // Seven columns are taken as a pass of four and a pass of three. Factors and sums advance
      // together, by t pointers and by t * length places.
      for (; t + 4 <= columns; t += 4) {
        columnsTimes<4>(rows, stride, factors + t, count, length, sums + t * length);
      }
      // The column count is a template argument and has to be known at compile time, hence one
      // case for each remainder from 1 to 3. With none left, nothing is done.
      switch (columns - t) {
        case 3: columnsTimes<3>(rows, stride, factors + t, count, length, sums + t * length); break;
        case 2: columnsTimes<2>(rows, stride, factors + t, count, length, sums + t * length); break;
        case 1: columnsTimes<1>(rows, stride, factors + t, count, length, sums + t * length); break;
        default: break;
      }
    }

#ifdef TAVI_ROW_SUMS_WIDE
    // The inlined loops take on this function's target, which is what makes them use AVX. It may
    // be called only after wide() has returned true, as a processor without AVX would stop on an
    // illegal instruction. The target names avx and not fma, so it does not itself allow fused
    // multiply-adds, which round differently.
    __attribute__((target("avx"))) void rowsTimesWide(const double *rows, std::size_t stride,
                                                      const double *factors, std::size_t count,
                                                      std::size_t length, double *sums) {
      rowsTimes(rows, stride, factors, count, length, sums);
    }

    // The same arrangement as rowsTimesWide, for several columns.
    __attribute__((target("avx"))) void columnsTimesWide(const double *rows, std::size_t stride,
                                                         const double *const *factors,
                                                         std::size_t columns, std::size_t count,
                                                         std::size_t length, double *sums) {
      columnsTimesAll(rows, stride, factors, columns, count, length, sums);
    }
#endif
  }


  bool RowSums::wide() {
#ifdef TAVI_ROW_SUMS_WIDE
    // Asked once: the processor's features are known only after their detection.
    static const bool has = [] {
      // Needed in case a static initialiser elsewhere gets here before the runtime's own detection
      // has run; repeating it does no harm.
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx") != 0;
    }();
    return has;
#else
    return false;
#endif
  }


  // Adds to sums and does not clear them, so the caller sets their starting values. stride is the
  // distance between row starts in doubles: with stride 5 and length 3, row 2 begins at rows[10]
  // and its first three places are read. A count of 0 leaves the sums as they were.
  void RowSums::addRowsTimes(const double *rows, std::size_t stride, const double *factors,
                             std::size_t count, std::size_t length, double *sums) {
#ifdef TAVI_ROW_SUMS_WIDE
    if (wide()) {
      rowsTimesWide(rows, stride, factors, count, length, sums);
      return;
    }
#endif
    addRowsTimesPlain(rows, stride, factors, count, length, sums);
  }


  // factors holds one pointer for each column, each to count values, and sums needs columns *
  // length places. Taking columns together reads each row block once for up to four of them, where
  // separate calls of addRowsTimes would read it again for each.
  void RowSums::addRowsTimesColumns(const double *rows, std::size_t stride,
                                    const double *const *factors, std::size_t columns,
                                    std::size_t count, std::size_t length, double *sums) {
#ifdef TAVI_ROW_SUMS_WIDE
    if (wide()) {
      columnsTimesWide(rows, stride, factors, columns, count, length, sums);
      return;
    }
#endif
    addRowsTimesColumnsPlain(rows, stride, factors, columns, count, length, sums);
  }


  void RowSums::addRowsTimesPlain(const double *rows, std::size_t stride, const double *factors,
                                  std::size_t count, std::size_t length, double *sums) {
    // The same loops as the wide form without the AVX target, so this runs on any processor the
    // build supports and adds in the same order.
    rowsTimes(rows, stride, factors, count, length, sums);
  }


  void RowSums::addRowsTimesColumnsPlain(const double *rows, std::size_t stride,
                                         const double *const *factors, std::size_t columns,
                                         std::size_t count, std::size_t length, double *sums) {
    // Here the compiler splits each Quad into whatever narrower registers the build allows; the
    // layout of sums and factors is unchanged.
    columnsTimesAll(rows, stride, factors, columns, count, length, sums);
  }
}
