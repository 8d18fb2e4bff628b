/*
 * Compares the array, single-value and pair accumulators with a plain scalar model on random data.
 * draw() makes the values, addInChunks() splits them into calls of varying length, and
 * expectSame() compares sums, extremes and counters. The order of additions matters because
 * floating-point sums depend on it, so the model adds the values one by one in sequence and
 * results are compared as bits, not within a tolerance.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "MultivariateStatistics.h"
#include "SpecialPixel.h"
#include "Statistics.h"

using namespace Tavi;

// The accumulators keep their sums in registers over arrays and pairs; a
// plain model that classifies one value at a time into plain fields must
// give the same bits, whatever mix of values, valid range and chunking.
namespace {
  //! The accumulator written out plainly: specials first, then the range.
  struct Model {
    double validMinimum = ValidMinimum;
    double validMaximum = DBL_MAX;
    double sum = 0.0;
    double sumSquares = 0.0;
    double minimum = DBL_MAX;
    double maximum = -DBL_MAX;
    qint64 counts[9] = {};  // total, valid, null, lrs, lis, hrs, his, under, over

    void add(double v) {
      counts[0]++;
      // The five special values lie below ValidMinimum, so they must be picked out before the
      // range check or they would count as under range. Negative infinity also enters here but
      // matches none of them, and goes on to the under-range counter.
      if (v < ValidMinimum) {
        if (v == Null) { counts[2]++; return; }
        if (v == Lrs) { counts[3]++; return; }
        if (v == Lis) { counts[4]++; return; }
        if (v == Hrs) { counts[5]++; return; }
        if (v == His) { counts[6]++; return; }
      }
      if (v > validMaximum) {
        counts[8]++;
      }
      else if (v < validMinimum) {
        counts[7]++;
      }
      else {
        // NaN ends up here, since comparisons with it are false: it counts as valid and turns both
        // sums into NaN, yet leaves minimum and maximum alone.
        sum = sum + v;
        sumSquares = sumSquares + v * v;
        if (v < minimum) minimum = v;
        if (v > maximum) maximum = v;
        counts[1]++;
      }
    }
  };

  bool sameBits(double a, double b) {
    // Unlike ==, this tells 0.0 from -0.0 and accepts two NaNs with the same bits, which the sums
    // can hold.
    return std::memcmp(&a, &b, sizeof(double)) == 0;
  }

  void expectSame(const Model &model, const Statistics &stats) {
    EXPECT_TRUE(sameBits(model.sum, stats.Sum())) << model.sum << " " << stats.Sum();
    EXPECT_TRUE(sameBits(model.sumSquares, stats.SumSquare()));
    // Without a valid value the model still holds its starting extremes while Statistics answers
    // Null, so there is nothing to compare.
    if (model.counts[1] > 0) {
      EXPECT_TRUE(sameBits(model.minimum, stats.Minimum()));
      EXPECT_TRUE(sameBits(model.maximum, stats.Maximum()));
    }
    const qint64 counts[9] = {stats.TotalPixels(), stats.ValidPixels(), stats.NullPixels(),
                              stats.LrsPixels(),   stats.LisPixels(),   stats.HrsPixels(),
                              stats.HisPixels(),   stats.UnderRangePixels(),
                              stats.OverRangePixels()};
    for (int i = 0; i < 9; i++) {
      EXPECT_EQ(model.counts[i], counts[i]) << i;
    }
  }

  //! Values of every class: specials, NaN, infinities, the range's edges and inside it.
  double draw(std::mt19937_64 &random, double low, double high) {
    const double specials[] = {Null, Lrs, Lis, Hrs, His, NAN, INFINITY, -INFINITY,
                               ValidMinimum, DBL_MAX, low, high, std::nextafter(low, -DBL_MAX),
                               std::nextafter(high, DBL_MAX)};
    // About one draw in four comes from the list. The rest reach 10 beyond either edge, so
    // ordinary values also fall out of range.
    std::uniform_int_distribution<int> kind(0, 3);
    if (kind(random) == 0) {
      std::uniform_int_distribution<int> which(0, int(sizeof(specials) / sizeof(double)) - 1);
      return specials[which(random)];
    }
    std::uniform_real_distribution<double> inside(low - 10.0, high + 10.0);
    return inside(random);
  }

  //! Random chunks of the values, empty ones among them, some values added one at a time.
  template <typename AddArray, typename AddOne>
  void addInChunks(std::mt19937_64 &random, size_t size, AddArray addArray, AddOne addOne) {
    std::uniform_int_distribution<int> length(0, 70);
    size_t start = 0;
    while (start < size) {
      const size_t pick = size_t(length(random));
      // A length of 1 takes the single-value call; 0 makes an empty array call and leaves start
      // where it is. For 100 values, lengths 60, 0 and 70 give the calls (0, 60), (60, 0) and (60,
      // 40).
      if (pick == 1) {
        addOne(start++);
        continue;
      }
      const size_t n = std::min(size - start, pick);
      addArray(start, n);
      start += n;
    }
  }
}

TEST(StatisticsAccumulation, ArraysAndSingleValuesMatchThePlainModelBitForBit) {
  std::mt19937_64 random(20240613);
  for (int trial = 0; trial < 200; trial++) {
    SCOPED_TRACE(trial);
    const bool ranged = trial % 2;
    const double low = ranged ? -50.0 : ValidMinimum;
    const double high = ranged ? 75.0 : DBL_MAX;
    std::vector<double> values(size_t(random() % 500));
    // The full default range cannot be given to draw(): its width exceeds the largest double,
    // which uniform_real_distribution does not allow. Unranged trials therefore draw around -100
    // to 100.
    for (double &v : values) v = ranged ? draw(random, low, high) : draw(random, -100.0, 100.0);

    Model model;
    model.validMinimum = low;
    model.validMaximum = high;
    for (double v : values) model.add(v);

    Statistics stats;
    stats.SetValidRange(low, high);
    addInChunks(random, values.size(),
                [&](size_t start, size_t n) { stats.AddData(values.data() + start, unsigned(n)); },
                [&](size_t start) { stats.AddData(values[start]); });
    expectSame(model, stats);
  }
}

TEST(StatisticsAccumulation, PairsMatchThePlainModelBitForBit) {
  std::mt19937_64 random(77);
  for (int trial = 0; trial < 200; trial++) {
    SCOPED_TRACE(trial);
    std::vector<double> x(size_t(random() % 400));
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); i++) {
      x[i] = draw(random, -100.0, 100.0);
      y[i] = draw(random, -100.0, 100.0);
    }

    Model mx;
    Model my;
    double sumXY = 0.0;
    qint64 valid = 0;
    for (size_t i = 0; i < x.size(); i++) {
      // A pair counts only if both halves reach ValidMinimum. NaN fails >=, so here it makes the
      // pair invalid, though Model::add alone would count it as valid. Positive infinity passes,
      // so the pair is valid while the model puts that half in its over-range counter.
      if (x[i] >= ValidMinimum && y[i] >= ValidMinimum) {
        mx.add(x[i]);
        my.add(y[i]);
        sumXY = sumXY + x[i] * y[i];
        valid++;
      }
    }

    MultivariateStatistics stats;
    addInChunks(random, x.size(),
                [&](size_t start, size_t n) {
                  stats.AddData(x.data() + start, y.data() + start, unsigned(n));
                },
                [&](size_t start) { stats.AddData(x[start], y[start], 1); });
    expectSame(mx, stats.X());
    expectSame(my, stats.Y());
    EXPECT_TRUE(sameBits(sumXY, stats.SumXY()));
    EXPECT_EQ(valid, stats.ValidPixels());
    // Rejected pairs touch neither the X nor the Y statistics; they appear only in the invalid and
    // total counts of pairs.
    EXPECT_EQ(qint64(x.size()) - valid, stats.InvalidPixels());
    EXPECT_EQ(qint64(x.size()), stats.TotalPixels());
  }
}
