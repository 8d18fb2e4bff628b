// The selected inverse's sums of rows times factors run four places at a
// time in wide registers where the processor has them, and several columns
// at once: every form must give the sums of one product at a time in the
// order of the rows, bit for bit, at every size around the widths of the
// registers and blocks.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "RowSums.h"

using namespace Tavi;

namespace {
  std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  }

  //! Values of every sign and scale, with zeros of both signs and numbers below the normal range.
  double anyValue(std::mt19937 &random) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    switch (random() % 10) {
      case 0: return 0.0;
      case 1: return -0.0;
      case 2: return unit(random) * std::numeric_limits<double>::denorm_min() * 1e3;
      case 3: return unit(random) * 1e300;
      case 4: return unit(random) * 1e-300;
      default: return unit(random) * std::ldexp(1.0, int(random() % 60) - 30);
    }
  }

  std::vector<double> anyValues(std::mt19937 &random, size_t count) {
    std::vector<double> values(count);
    for (double &v : values) v = anyValue(random);
    return values;
  }

  //! What every form must give: one product at a time, in the order of the rows.
  void modelSums(const double *rows, size_t stride, const double *factors, size_t count,
                 size_t length, double *sums) {
    for (size_t e = 0; e < length; e++) {
      for (size_t f = 0; f < count; f++) sums[e] += rows[f * stride + e] * factors[f];
    }
  }

  void expectSameBits(const std::vector<double> &expected, const std::vector<double> &actual,
                      const char *form) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t k = 0; k < expected.size(); k++) {
      ASSERT_EQ(bitsOf(expected[k]), bitsOf(actual[k]))
          << form << " place " << k << ": " << expected[k] << " against " << actual[k];
    }
  }
}

TEST(RowSums, EveryFormGivesTheSumsOneProductAtATimeInTheOrderOfTheRows) {
  std::mt19937 random(86);
  for (size_t count = 0; count <= 13; count++) {
    for (size_t length = 0; length <= 21; length++) {
      for (size_t columns = 0; columns <= 9; columns++) {
        SCOPED_TRACE(::testing::Message() << count << " rows, " << length << " places, "
                                          << columns << " columns");
        const size_t stride = length + random() % 3;
        const std::vector<double> rows = anyValues(random, count * stride + 1);
        std::vector<std::vector<double>> factorColumns;
        std::vector<const double *> factors;
        for (size_t t = 0; t < columns; t++) factorColumns.push_back(anyValues(random, count));
        for (const auto &column : factorColumns) factors.push_back(column.data());
        const std::vector<double> start = anyValues(random, columns * length);

        std::vector<double> model = start;
        for (size_t t = 0; t < columns; t++) {
          modelSums(rows.data(), stride, factors[t], count, length, model.data() + t * length);
        }
        std::vector<double> oneAtATime = start, plainOne = start;
        for (size_t t = 0; t < columns; t++) {
          RowSums::addRowsTimes(rows.data(), stride, factors[t], count, length,
                                oneAtATime.data() + t * length);
          RowSums::addRowsTimesPlain(rows.data(), stride, factors[t], count, length,
                                     plainOne.data() + t * length);
        }
        std::vector<double> together = start, plainTogether = start;
        RowSums::addRowsTimesColumns(rows.data(), stride, factors.data(), columns, count, length,
                                     together.data());
        RowSums::addRowsTimesColumnsPlain(rows.data(), stride, factors.data(), columns, count,
                                          length, plainTogether.data());
        expectSameBits(model, oneAtATime, "addRowsTimes");
        expectSameBits(model, plainOne, "addRowsTimesPlain");
        expectSameBits(model, together, "addRowsTimesColumns");
        expectSameBits(model, plainTogether, "addRowsTimesColumnsPlain");
      }
    }
  }
}

// Overflow, infinities and quiet NaNs pass through every form as through the plain sums.
TEST(RowSums, InfinitiesAndNaNsComeOutAsThePlainSumsGiveThem) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const size_t count = 5, length = 11;
  std::vector<double> rows(count * length, 1.0);
  rows[3] = inf;
  rows[length + 4] = -inf;
  rows[2 * length + 7] = nan;
  rows[3 * length + 9] = 1e308;
  const std::vector<double> factors = {1.0, 1.0, 2.0, 1e308, -1.0};
  const double *columns[] = {factors.data(), factors.data()};
  std::vector<double> model(2 * length, 0.5);
  modelSums(rows.data(), length, factors.data(), count, length, model.data());
  modelSums(rows.data(), length, factors.data(), count, length, model.data() + length);
  std::vector<double> wide(2 * length, 0.5), plain(2 * length, 0.5);
  RowSums::addRowsTimesColumns(rows.data(), length, columns, 2, count, length, wide.data());
  RowSums::addRowsTimesColumnsPlain(rows.data(), length, columns, 2, count, length,
                                    plain.data());
  for (size_t k = 0; k < model.size(); k++) {
    EXPECT_EQ(std::isnan(model[k]), std::isnan(wide[k])) << k;
    EXPECT_EQ(std::isnan(model[k]), std::isnan(plain[k])) << k;
    if (!std::isnan(model[k])) {
      EXPECT_EQ(bitsOf(model[k]), bitsOf(wide[k])) << k;
      EXPECT_EQ(bitsOf(model[k]), bitsOf(plain[k])) << k;
    }
  }
}
