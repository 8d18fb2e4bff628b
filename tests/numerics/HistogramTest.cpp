/*
 * Checks how a histogram over a fixed valid range sorts values into bins, what it answers from the
 * bin counts, and which calls it refuses. Most tests build a histogram directly, feed it with
 * AddData and compare the full list of counts through binCounts, so a value in a wrong bin shows
 * as well as a missing one. The network tests instead pass a small fake net with a pointer to the
 * measure's getter, and the histogram takes its range from the values it finds. Error cases
 * compare both the exception class and its message.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Histogram.h"
#include "ErrorExpectations.h"
#include "SpecialPixel.h"

using namespace Tavi;
using Tavi::Testing::expectError;

namespace {
  std::vector<qint64> binCounts(const Histogram &h) {
    std::vector<qint64> result;
    for (int i = 0; i < h.Bins(); i++) result.push_back(h.BinCount(i));
    return result;
  }

  // Puts one value in the middle of each of the 11 bins, so tests can work out percentiles by
  // counting bins and can tell whether a later call cleared the data.
  Histogram zeroToTenFilled() {
    Histogram h(0.0, 10.0, 11);
    for (int i = 0; i <= 10; i++) h.AddData(double(i));
    return h;
  }

  // The smallest network shape the histogram reads: points with measures.
  class FakeMeasure {
    public:
      FakeMeasure(double residual, bool ignored) : m_residual(residual), m_ignored(ignored) {}
      bool IsIgnored() const { return m_ignored; }
      double GetResidualMagnitude() const { return m_residual; }
    private:
      double m_residual;
      bool m_ignored;
  };

  class FakePoint {
    public:
      FakePoint(std::vector<FakeMeasure> measures, bool ignored)
          : m_measures(std::move(measures)), m_ignored(ignored) {}
      bool IsIgnored() const { return m_ignored; }
      int GetNumMeasures() const { return int(m_measures.size()); }
      // The pointer refers into this point's own vector, so it is valid only while the point
      // lives. An index out of range, negative ones included, makes at() throw.
      const FakeMeasure *GetMeasure(int index) const { return &m_measures.at(size_t(index)); }
    private:
      std::vector<FakeMeasure> m_measures;
      bool m_ignored;
  };

  class FakeNet {
    public:
      explicit FakeNet(std::vector<FakePoint> points) : m_points(std::move(points)) {}
      int GetNumPoints() const { return int(m_points.size()); }
      FakePoint *GetPoint(int index) { return &m_points.at(size_t(index)); }
    private:
      std::vector<FakePoint> m_points;
  };

  // Only 1, 4, 11 and 2 should be read. The 100 belongs to an ignored measure and the -50 to an
  // ignored point, and both lie outside 1 to 11, so reading either would also shift the range.
  FakeNet sampleNet() {
    return FakeNet({
      FakePoint({FakeMeasure(1.0, false), FakeMeasure(100.0, true), FakeMeasure(4.0, false)}, false),
      FakePoint({FakeMeasure(-50.0, false)}, true),
      FakePoint({FakeMeasure(11.0, false), FakeMeasure(2.0, false)}, false),
    });
  }
}

TEST(Histogram, BinsAreCentredOnTheRangeWithHalvesGoingUp) {
  Histogram h(0.0, 10.0, 11);
  // The first and last bins are centred on the ends of the range, so the width is 10 / (11 - 1) =
  // 1, not 10 / 11. Bin 0 thus runs from -0.5 to 0.5.
  EXPECT_EQ(h.BinSize(), 1.0);
  for (int i = 0; i < 11; i++) {
    double low, high;
    h.BinRange(i, low, high);
    EXPECT_EQ(low, i - 0.5);
    EXPECT_EQ(high, i + 0.5);
    EXPECT_EQ(h.BinMiddle(i), double(i));
  }

  struct Case { double value; int bin; };
  // A value on the edge between two bins belongs to the upper one: 0.5 goes to bin 1 and 9.5 to
  // bin 10. Negative zero counts as zero.
  const Case cases[] = {{0.49, 0}, {0.5, 1}, {0.0, 0}, {9.5, 10}, {10.0, 10}, {-0.0, 0}};
  for (const Case &c : cases) {
    Histogram one(0.0, 10.0, 11);
    one.AddData(c.value);
    std::vector<qint64> expected(11, 0);
    expected[size_t(c.bin)] = 1;
    EXPECT_EQ(binCounts(one), expected) << c.value;
  }
}

TEST(Histogram, OutOfRangeAndSpecialValuesLandInNoBin) {
  Histogram h(0.0, 10.0, 11);
  // The valid range decides before the bins do: 10.2 lies within the edges of bin 10 (9.5 to 10.5)
  // but is above the maximum of 10, so it counts as over range. The other special pixels and NaN
  // must not add to the null count.
  const double values[] = {10.2, -0.6, Null, Lis, His, Lrs, Hrs, NAN};
  h.AddData(values, 8);
  EXPECT_EQ(binCounts(h), std::vector<qint64>(11, 0));
  EXPECT_EQ(h.OverRangePixels(), 1);
  EXPECT_EQ(h.UnderRangePixels(), 1);
  EXPECT_EQ(h.NullPixels(), 1);
}

TEST(Histogram, PercentilesMedianAndModeFromTheBins) {
  Histogram h = zeroToTenFilled();
  EXPECT_EQ(h.Median(), 5.0);
  EXPECT_EQ(h.Percent(0.0), 0.0);
  EXPECT_EQ(h.Percent(100.0), 10.0);
  // A percentile is the middle of the first bin where the running count reaches that share. With
  // 11 values, 9.0% is 0.99 values, which bin 0 already holds; 9.1% is 1.001, which needs bin 1.
  EXPECT_EQ(h.Percent(9.0), 0.0);
  EXPECT_EQ(h.Percent(9.1), 1.0);
  // All bins hold one value here, and the lowest bin wins a tie.
  EXPECT_EQ(h.Mode(), 0.0);
  EXPECT_EQ(h.MaxBinCount(), 1);
  EXPECT_EQ(h.Skew(), 0.0);

  // Now 13 values sum to 69, so the average is about 5.31, while the median moves to 6: half of 13
  // is 6.5 and bins 0 to 6 hold 7. An average below the median makes the skew negative.
  h.AddData(7.0);
  h.AddData(7.0);
  EXPECT_EQ(h.Mode(), 7.0);
  EXPECT_EQ(h.MaxBinCount(), 3);
  EXPECT_DOUBLE_EQ(h.Skew(), 3.0 * (h.Average() - h.Median()) / h.StandardDeviation());
  EXPECT_LT(h.Skew(), 0.0);
}

TEST(Histogram, PercentZeroIsTheFirstBinEvenWhenEmpty) {
  Histogram h(0.0, 10.0, 11);
  h.AddData(8.0);
  // Zero percent is reached before any value is counted, so it gives the middle of bin 0 although
  // the only value is in bin 8.
  EXPECT_EQ(h.Percent(0.0), 0.0);
  EXPECT_EQ(h.Percent(1.0), 8.0);
}

TEST(Histogram, EmptyHistogramAnswersNullButStillChecksPercent) {
  Histogram h(0.0, 10.0, 11);
  EXPECT_EQ(h.Percent(50.0), Null);
  EXPECT_EQ(h.Median(), Null);
  EXPECT_EQ(h.Mode(), Null);
  EXPECT_EQ(h.Skew(), Null);
  EXPECT_EQ(h.MaxBinCount(), 0);
  // The argument is checked before the histogram is found to be empty, so a bad percent throws
  // here instead of giving Null.
  for (double percent : {-1.0, 101.0}) {
    expectError([&] { h.Percent(percent); }, IException::ProgrammerError,
                "Argument percent outside of the range 0 to 100 in [Histogram::Percent]");
  }
}

// The skew divides by the standard deviation, which a single value cannot supply, so the answer is
// Null. The mode needs no spread and still works.
TEST(Histogram, OneValueHasNoSkew) {
  Histogram h(0.0, 10.0, 11);
  h.AddData(3.0);
  EXPECT_EQ(h.Skew(), Null);
  EXPECT_EQ(h.Mode(), 3.0);
}

TEST(Histogram, BinIndicesAreChecked) {
  Histogram h(0.0, 10.0, 11);
  for (int bin : {-1, 11}) {
    QString message = "Array subscript [" + QString::number(bin) + "] is out of array bounds";
    expectError([&] { h.BinCount(bin); }, IException::ProgrammerError, message);
    expectError([&] { h.BinMiddle(bin); }, IException::ProgrammerError, message);
    double low, high;
    expectError([&] { h.BinRange(bin, low, high); }, IException::ProgrammerError, message);
  }
}

TEST(Histogram, SingleValueRangeCountsEverythingInTheFirstBin) {
  Histogram h(0.0, 10.0, 4);
  // A range of zero width is accepted. Its bin size would be 0, so values cannot be placed by
  // division and all go to bin 0.
  h.SetValidRange(5.0, 5.0);
  const double values[] = {5.0, 5.0, 5.0};
  h.AddData(values, 3);
  EXPECT_EQ(binCounts(h), (std::vector<qint64>{3, 0, 0, 0}));
  EXPECT_EQ(h.Median(), 5.0);
}

TEST(Histogram, SingleBinCoversTheWholeRange) {
  Histogram h(2.0, 4.0, 1);
  h.AddData(3.9);
  h.AddData(2.0);
  EXPECT_EQ(binCounts(h), (std::vector<qint64>{2}));
  // With one bin, the rule of range / (bins - 1) would divide by zero. The bin spans the whole
  // range instead: size 4 - 2 = 2, middle 3.
  EXPECT_EQ(h.BinSize(), 2.0);
  EXPECT_EQ(h.BinMiddle(0), 3.0);
  expectError([] { Histogram(0.0, 1.0, 0); }, IException::ProgrammerError,
              "The number of Histogram Bins must be greater than 0");
}

TEST(Histogram, SetBinsAndSetValidRangeDiscardEverything) {
  Histogram h = zeroToTenFilled();
  h.SetBins(21);
  EXPECT_EQ(h.Bins(), 21);
  EXPECT_EQ(h.TotalPixels(), 0);
  EXPECT_EQ(binCounts(h), std::vector<qint64>(21, 0));
  // New bins cannot be filled from old counts, so the data is dropped and the size recomputed as
  // 10 / 20. Below, the 21 bins are kept while the range doubles, giving 20 / 20.
  EXPECT_EQ(h.BinSize(), 0.5);

  h.AddData(3.0);
  h.SetValidRange(0.0, 20.0);
  EXPECT_EQ(h.ValidPixels(), 0);
  EXPECT_EQ(h.MaxBinCount(), 0);
  EXPECT_EQ(h.ValidMaximum(), 20.0);
  EXPECT_EQ(h.BinSize(), 1.0);
}

// The range is checked before anything is cleared, so a failed call keeps the data, limits and
// bins. Equal ends pass this check, as the single value test relies on.
TEST(Histogram, RejectedRangeChangesNothing) {
  Histogram h = zeroToTenFilled();
  expectError([&] { h.SetValidRange(3.0, 2.0); }, IException::ProgrammerError,
              "The binning range start [3.0] must be less than the end [2.0].");
  EXPECT_EQ(h.ValidPixels(), 11);
  EXPECT_EQ(h.ValidMinimum(), 0.0);
  EXPECT_EQ(h.BinMiddle(10), 10.0);
}

TEST(Histogram, RemovingUndoesAdding) {
  Histogram h(0.0, 10.0, 11);
  const double values[] = {2.0, 2.0, 7.6, 12.0, Null};
  h.AddData(values, 5);
  const double removed[] = {2.0, 12.0, Null};
  h.RemoveData(removed, 3);
  std::vector<qint64> expected(11, 0);
  // One of the two 2.0 values is left, and 7.6 sits in bin 8, which runs from 7.5 to 8.5.
  expected[2] = 1;
  expected[8] = 1;
  EXPECT_EQ(binCounts(h), expected);
  EXPECT_EQ(h.OverRangePixels(), 0);
  EXPECT_TRUE(h.RemovedData());

  const double more[] = {1.0, 1.0, 1.0};
  // Only two valid values remain, so taking away three must fail.
  expectError([&] { h.RemoveData(more, 3); }, IException::ProgrammerError,
              "You are removing non-existant data in [Statistics::RemoveData]");
}

TEST(Histogram, NetworkWithBinCountUsesMeasuresThatAreNotIgnored) {
  FakeNet net = sampleNet();
  // An integer third argument is a number of bins, while a double is a bin width. Writing 11.0
  // here would select the other constructor.
  Histogram h(net, &FakeMeasure::GetResidualMagnitude, 11);
  EXPECT_EQ(h.ValidMinimum(), 1.0);
  EXPECT_EQ(h.ValidMaximum(), 11.0);
  EXPECT_EQ(h.ValidPixels(), 4);
  EXPECT_EQ(h.TotalPixels(), 4);
  std::vector<qint64> expected(11, 0);
  // The range found is 1 to 11, so the bins are 1 wide and centred on 1, 2, 3 and so on: the
  // values 1, 2, 4 and 11 fall in bins 0, 1, 3 and 10.
  expected[0] = expected[1] = expected[3] = expected[10] = 1;
  EXPECT_EQ(binCounts(h), expected);

  expectError([&] { Histogram(net, &FakeMeasure::GetResidualMagnitude, 0); },
              IException::ProgrammerError, "The number of Histogram Bins must be greater than 0");
}

TEST(Histogram, NetworkWithBinWidthRoundsTheCountUp) {
  FakeNet net = sampleNet();
  Histogram h(net, &FakeMeasure::GetResidualMagnitude, 1.0);
  EXPECT_EQ(h.Bins(), 10);
  // The width only sets the count, 10 / 1.0 = 10 bins. The real bin size then follows from the
  // centred layout as 10 / 9, slightly wider than asked. Below, 10 / 3.0 is rounded up to 4 bins.
  EXPECT_DOUBLE_EQ(h.BinSize(), 10.0 / 9.0);
  EXPECT_EQ(h.ValidPixels(), 4);

  Histogram wide(net, &FakeMeasure::GetResidualMagnitude, 3.0);
  EXPECT_EQ(wide.Bins(), 4);

  for (double width : {0.0, -1.0}) {
    expectError([&] { Histogram(net, &FakeMeasure::GetResidualMagnitude, width); },
                IException::ProgrammerError, "The width of Histogram Bins must be greater than 0");
  }
}

TEST(Histogram, NetworkWithFewerThanTwoDistinctValuesFails) {
  const QString message = "The net file appears to have 1 or fewer measures with residual data, "
                          "thus no histogram for this net file can be created;";
  FakeNet empty({});
  FakeNet equal({FakePoint({FakeMeasure(2.0, false), FakeMeasure(2.0, false)}, false)});
  FakeNet ignored({FakePoint({FakeMeasure(1.0, false), FakeMeasure(5.0, true)}, false)});
  // No values, two equal values, and one value beside an ignored one each leave no range to
  // divide. Both constructors must refuse them with the same user error.
  for (FakeNet *net : {&empty, &equal, &ignored}) {
    expectError([&] { Histogram(*net, &FakeMeasure::GetResidualMagnitude, 10); },
                IException::UserError, message);
    expectError([&] { Histogram(*net, &FakeMeasure::GetResidualMagnitude, 0.5); },
                IException::UserError, message);
  }
}

TEST(Histogram, ArrayAndSingleAddsAgree) {
  std::vector<double> values;
  // The values spread from -10 up to just below 110, so some fall on either side of the valid
  // range, and 37 bins give a width of 100 / 36 that is not exact in binary. Both ways of adding
  // must round alike.
  for (int i = 0; i < 1000; i++) values.push_back(std::fmod(i * 7.31, 120.0) - 10.0);
  Histogram one(0.0, 100.0, 37);
  Histogram many(0.0, 100.0, 37);
  for (double v : values) one.AddData(v);
  many.AddData(values.data(), unsigned(values.size()));
  EXPECT_EQ(binCounts(one), binCounts(many));
  EXPECT_EQ(one.OverRangePixels(), many.OverRangePixels());
}
