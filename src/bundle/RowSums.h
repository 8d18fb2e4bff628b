#ifndef RowSums_h
#define RowSums_h

#include <cstddef>

namespace Tavi {
  /**
   * The sums of rows of a dense matrix times factors that the selected
   * inverse spends nearly all its time in: for every place e below length,
   *
   *   sums[e] = sums[e] + rows[0 * stride + e] * factors[0]
   *                     + rows[1 * stride + e] * factors[1] + ...
   *
   * one product at a time, in the order of the rows, each product rounded
   * before it is added. The processor's wide registers (AVX) take four
   * places at a time where it has them, each lane doing what the plain sum
   * of its place does, so both give the same bits; the plain forms are
   * what processors without them run. That holds only while no product and
   * sum fuse into one rounding: the library builds with -ffp-contract=off,
   * and neither form may use a fused multiply-add or regroup the sums.
   * The class keeps no state but the answer of wide(), made once and then
   * only read, so every form may run on any thread at once.
   */
  class RowSums {
    public:
      //! The sums above, wide where the processor allows.
      static void addRowsTimes(const double *rows, std::size_t stride, const double *factors,
                               std::size_t count, std::size_t length, double *sums);
      /**
       * The sums above for several columns of factors at once, into
       * sums + t * length for column t: each row is read once for four
       * columns, where the one-column form reads it once for each.
       */
      static void addRowsTimesColumns(const double *rows, std::size_t stride,
                                      const double *const *factors, std::size_t columns,
                                      std::size_t count, std::size_t length, double *sums);

      //! addRowsTimes with the plain instructions every processor has.
      static void addRowsTimesPlain(const double *rows, std::size_t stride, const double *factors,
                                    std::size_t count, std::size_t length, double *sums);
      //! addRowsTimesColumns with the plain instructions every processor has.
      static void addRowsTimesColumnsPlain(const double *rows, std::size_t stride,
                                           const double *const *factors, std::size_t columns,
                                           std::size_t count, std::size_t length, double *sums);
      //! Whether the processor's wide registers are taken.
      static bool wide();
  };
}

#endif
