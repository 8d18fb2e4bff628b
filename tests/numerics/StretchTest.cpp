/*
 * Checks a piecewise linear mapping from pixel values to output values: how pairs are added or
 * parsed from text, how special pixels and values outside the pairs are redirected, and how
 * exactly inner values are interpolated. The tests build a Stretch, several through zeroToByte,
 * and read it back through Map or, by way of pairsOf, through its pair list. The last test is a
 * randomised comparison in which Map, MapValues and a copied stretch must agree bit for bit with
 * referenceMap, a plain form of the algorithm kept here.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Histogram.h"
#include "ErrorExpectations.h"
#include "SpecialPixel.h"
#include "Stretch.h"

using namespace Tavi;
using Tavi::Testing::expectError;

namespace {
  Stretch zeroToByte() {
    Stretch s;
    s.AddPair(0.0, 0.0);
    s.AddPair(100.0, 255.0);
    return s;
  }

  std::vector<std::pair<double, double>> pairsOf(const Stretch &s) {
    std::vector<std::pair<double, double>> result;
    for (int i = 0; i < s.PairCount(); i++) result.emplace_back(s.Input(i), s.Output(i));
    return result;
  }
}

TEST(Stretch, FreshStretchMapsEveryValueToItself) {
  Stretch s;
  for (double v : {Null, Lis, Lrs, His, Hrs, -5.0, 0.0, 1e300}) {
    EXPECT_EQ(s.Map(v), v);
  }
}

TEST(Stretch, MapsSegmentsEndsAndSpecialValues) {
  Stretch s = zeroToByte();
  struct Case { double in; double out; };
  const Case cases[] = {{50.0, 127.5}, {0.0, 0.0}, {100.0, 255.0}, {-1.0, Lrs}, {101.0, Hrs},
                        {Null, Null}, {Lis, Lis}, {His, His}, {Hrs, Hrs}, {Lrs, Lrs}};
  for (const Case &c : cases) EXPECT_DOUBLE_EQ(s.Map(c.in), c.out) << c.in;

  Stretch many;
  // Segments of unequal width, one of them falling, show that each uses its own slope. From 20 to
  // 40 the output drops from 60 to 0, a slope of -3, so 30 gives 30; from 80 to 160 it climbs by
  // 1.25 per unit, so 120 gives 150.
  const double inputs[] = {0, 10, 20, 40, 80, 160};
  const double outputs[] = {0, 50, 60, 0, 100, 200};
  for (int i = 0; i < 6; i++) many.AddPair(inputs[i], outputs[i]);
  const Case interior[] = {{5, 25}, {10, 50}, {15, 55}, {30, 30}, {40, 0}, {60, 50}, {120, 150}};
  for (const Case &c : interior) EXPECT_DOUBLE_EQ(many.Map(c.in), c.out) << c.in;
}

TEST(Stretch, OutsideTargetsThatAreSpecialAreMappedOnceMore) {
  Stretch s = zeroToByte();
  s.SetLrsTarget(0.0);
  EXPECT_EQ(s.Map(-1.0), 0.0);
  s.SetHrsTarget(255.0);
  EXPECT_EQ(s.Map(500.0), 255.0);
  s.SetBelowTarget(7.0);
  s.SetAboveTarget(His);
  s.SetHisTarget(254.0);
  EXPECT_EQ(s.Map(-1.0), 7.0);
  EXPECT_EQ(s.Map(500.0), 254.0);

  s.SetNullTarget(1.0);
  s.SetLisTarget(2.0);
  EXPECT_EQ(s.Map(Null), 1.0);
  EXPECT_EQ(s.Map(Lis), 2.0);
  // Minus infinity lies under the valid minimum without being one of the named specials. It is
  // handled as Lrs and gives 0, not the below target 7, which is for valid values under the first
  // input.
  EXPECT_EQ(s.Map(-INFINITY), 0.0);
}

TEST(Stretch, PairsMustAscend) {
  // An equal input is refused like a smaller one: two pairs at the same input would make a segment
  // of zero width, whose slope divides by zero. The refused pair leaves the list as it was.
  for (double input : {5.0, 4.0}) {
    Stretch s;
    s.AddPair(5.0, 0.0);
    expectError([&] { s.AddPair(input, 9.0); }, IException::ProgrammerError,
                "Input pairs must be in ascending order");
    EXPECT_EQ(s.PairCount(), 1);
  }
}

TEST(Stretch, IndexOutsideThePairsGivesMinusOne) {
  Stretch s = zeroToByte();
  EXPECT_EQ(s.Input(-1), -1.0);
  EXPECT_EQ(s.Output(2), -1.0);
  EXPECT_EQ(s.Input(1), 100.0);
  s.RemoveAllPairs();
  EXPECT_EQ(s.PairCount(), 0);
  EXPECT_EQ(s.Input(0), -1.0);
}

TEST(Stretch, CopyPairsKeepsTargets) {
  Stretch s = zeroToByte();
  s.SetNullTarget(9.0);
  Stretch other;
  other.SetNullTarget(3.0);
  other.CopyPairs(s);
  EXPECT_EQ(pairsOf(other), pairsOf(s));
  EXPECT_EQ(other.Map(Null), 3.0);
  other = s;
  EXPECT_EQ(other.Map(Null), 9.0);
}

TEST(Stretch, ParsesAbsolutePairsWithBlanksAroundColons) {
  Stretch s;
  s.Parse("0 : 0   255:255");
  EXPECT_EQ(pairsOf(s), (std::vector<std::pair<double, double>>{{0, 0}, {255, 255}}));
  s.Parse("  \t-5:1e3\n 7.5 :2 ");
  EXPECT_EQ(pairsOf(s), (std::vector<std::pair<double, double>>{{-5, 1000}, {7.5, 2}}));
  s.Parse("");
  EXPECT_EQ(s.PairCount(), 0);
}

TEST(Stretch, BadAbsoluteTextIsAUserErrorChainedToItsCause) {
  Stretch s;
  try {
    s.Parse("0:0 x:1");
    FAIL() << "no error";
  }
  catch (IException &e) {
    EXPECT_EQ(e.errorType(), IException::UserError);
    EXPECT_EQ(e.toString(false).toStdString(),
              "**USER ERROR** Invalid stretch pairs [0:0 x:1].\n"
              "**ERROR** Failed to convert string [x] to a double.");
  }
  // Parse is not all or nothing: the pair 0:0, read before the bad token, stays in the stretch
  // after the exception. Whoever catches the error holds a partly filled list.
  EXPECT_EQ(s.PairCount(), 1);

  for (const QString text : {"5:0 4:1", "1:2:3", "10 0:0", "3:"}) {
    try {
      s.Parse(text);
      ADD_FAILURE() << "no error for " << text.toStdString();
    }
    catch (IException &e) {
      EXPECT_EQ(e.errorType(), IException::UserError);
      EXPECT_EQ(e.toString(false).section('\n', 0, 0).toStdString(),
                ("**USER ERROR** Invalid stretch pairs [" + text + "].").toStdString());
    }
  }
}

TEST(Stretch, NextPairTakesOneToken) {
  Stretch s;
  QString text = "  1:2   3:4 ";
  EXPECT_EQ(s.NextPair(text), std::make_pair(1.0, 2.0));
  // The argument is changed in place: the token read is cut off and the rest loses its surrounding
  // blanks. Further calls on the same string thus walk through the pairs until it is empty.
  EXPECT_EQ(text, "3:4");
  EXPECT_EQ(s.NextPair(text), std::make_pair(3.0, 4.0));
  EXPECT_EQ(text, "");

  QString noColon = " a  b ";
  // A token that is no pair gives Null for both halves and is not consumed; only the blanks are
  // tidied. A loop that runs until the text is empty must therefore stop on Null, or it would read
  // the same token forever.
  EXPECT_EQ(s.NextPair(noColon), std::make_pair(Null, Null));
  EXPECT_EQ(noColon, "a b");
  QString threeParts = "1:2:3 4:5";
  EXPECT_EQ(s.NextPair(threeParts), std::make_pair(Null, Null));
  EXPECT_EQ(threeParts, "1:2:3 4:5");
}

TEST(Stretch, ParsesPercentagesOfAHistogramDroppingRepeatedInputs) {
  Histogram h(0.0, 100.0, 101);
  for (int i = 0; i <= 100; i++) h.AddData(double(i));
  Stretch s;
  s.Parse("0:0 50:128 100:255", &h);
  EXPECT_EQ(pairsOf(s), (std::vector<std::pair<double, double>>{{0, 0}, {50, 128}, {100, 255}}));

  Histogram lumped(0.0, 100.0, 101);
  const double values[] = {10, 10, 10, 10, 90};
  lumped.AddData(values, 5);
  s.Parse("0:0 50:128 100:255", &lumped);
  EXPECT_EQ(pairsOf(s), (std::vector<std::pair<double, double>>{{0, 0}, {10, 128}, {90, 255}}));
  // Four of the five values are 10, so 1 and 50 percent both lead to the input 10. Inputs must
  // ascend, so the later pair is dropped and the output 0 of the first one stays.
  s.Parse("1:0 50:128 100:255", &lumped);
  EXPECT_EQ(pairsOf(s), (std::vector<std::pair<double, double>>{{10, 0}, {90, 255}}));

  try {
    s.Parse("0:0 50 : 100", &h);
    FAIL() << "no error";
  }
  catch (IException &e) {
    EXPECT_EQ(e.errorType(), IException::UserError);
    EXPECT_EQ(e.toString(false).toStdString(),
              "**USER ERROR** Invalid stretch pairs [0:0 50 : 100].\n"
              "**PROGRAMMER ERROR** Argument percent outside of the range 0 to 100 in "
              "[Histogram::Percent].");
  }
}

TEST(Stretch, TextRoundTripsThroughParse) {
  Stretch s;
  EXPECT_EQ(s.Text(), "");
  s.AddPair(0.0, 1.0 / 3.0);
  s.AddPair(255.5, 12345.678);
  // Text writes 14 digits of 1/3, so reading it back loses about 3e-15; hence the tolerance of
  // 1e-14 below. Writing the parsed pairs again gives the same text.
  EXPECT_EQ(s.Text(), "0.0:0.33333333333333 255.5:12345.678");

  Stretch back;
  back.Parse(s.Text());
  ASSERT_EQ(back.PairCount(), 2);
  EXPECT_NEAR(back.Output(0), 1.0 / 3.0, 1e-14);
  EXPECT_EQ(back.Text(), s.Text());
}


// A value equal to an inner pair's input gives that pair's output exactly:
// interpolated from the segment's upper end it could land a rounding off it,
// and an export then writes the middle of a range one DN low.
TEST(Stretch, AValueAtAnInnerPairGivesItsOutputExactly) {
  int checked = 0;
  for (int top = 1; top <= 400; top++) {
    for (double scale : {0.1, 0.7, 3.0, 1e-3, 1234.5}) {
      const double minimum = -0.3 * scale * top;
      const double maximum = scale * top;
      const double middle = minimum / 2.0 + maximum / 2.0;
      Stretch s;
      s.AddPair(minimum, 1.0);
      s.AddPair(middle, 127.5);
      s.AddPair(maximum, 254.0);
      // A fourth pair beyond the maximum turns the maximum into an inner pair. As the last pair it
      // would be answered by the check for the range's end, and its ASSERT would say nothing about
      // interpolation.
      s.AddPair(maximum * 2.0, 255.0);
      ASSERT_EQ(s.Map(middle), 127.5) << minimum << " " << maximum;
      ASSERT_EQ(s.Map(maximum), 254.0) << minimum << " " << maximum;
      checked++;
    }
  }
  EXPECT_EQ(checked, 2000);
  // The export's case: 0 to 0.7 onto 1 to 254, 0.35 in the middle.
  Stretch s;
  s.AddPair(0.0, 1.0);
  s.AddPair(0.35, 127.5);
  s.AddPair(0.7, 254.0);
  EXPECT_EQ(s.Map(0.35), 127.5);
}


namespace {
  //! Map as the algorithm reads: the slope divided for every value.
  double referenceMap(const std::vector<std::pair<double, double>> &pairs, double value,
                      const double targets[7]) {
    // Targets are indexed Null, Lis, Lrs, His, Hrs, below, above. The last return takes Lrs and
    // whatever else lies under the valid minimum without a name.
    const auto special = [&](double v) {
      if (v == Null) return targets[0];
      if (v == His) return targets[3];
      if (v == Hrs) return targets[4];
      if (v == Lis) return targets[1];
      return targets[2];
    };
    const auto outside = [&](double target) {
      return target < ValidMinimum ? special(target) : target;
    };
    // Specials come first, so they follow their targets even when there are no pairs. NaN fails
    // these comparisons and falls through to the later steps.
    if (value < ValidMinimum) return special(value);
    if (pairs.empty()) return value;
    if (value < pairs.front().first) return outside(targets[5]);
    if (value > pairs.back().first) return outside(targets[6]);
    if (value == pairs.front().first) return pairs.front().second;
    if (value == pairs.back().first) return pairs.back().second;
    // Only NaN gets here with one pair; it takes that pair's output.
    if (pairs.size() == 1) return pairs.front().second;
    size_t low = 0;
    size_t high = pairs.size() - 1;
    // Halves the span while pairs[low] is at or under the value and pairs[high] is above it. The
    // end checks make this true at the start. NaN moves low up each time and ends in the last
    // segment.
    while (high - low > 1) {
      const size_t middle = (low + high) / 2;
      if (pairs[middle].first > value) high = middle;
      else low = middle;
    }
    if (value == pairs[low].first) return pairs[low].second;
    // The line is anchored at the segment's upper end: for 50 between 0:0 and 100:255 this is (50
    // - 100) * 2.55 + 255 = 127.5. Keep the division before the multiplication, since another
    // order can round differently and the comparison is by bits.
    const double rise = pairs[low + 1].second - pairs[low].second;
    const double run = pairs[low + 1].first - pairs[low].first;
    return (value - pairs[low + 1].first) * (rise / run) + pairs[low + 1].second;
  }

  // Compares representations and not values, so a NaN can match a NaN, and 0.0 differs from -0.0.
  bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof(double)) == 0;
  }
}


// MapValues, the buffer form the exporters use, and Map with its slopes
// kept per segment give the algorithm's value to the last bit: for values
// of every pixel type's range, the special pixels and other values below
// the valid range, NaN, every pair's input and the values one ulp either
// side of it, with stretches of 0 to 9 pairs and targets special or not.
TEST(Stretch, BufferFormAndKeptSlopesGiveTheAlgorithmsValuesBitForBit) {
  unsigned state = 12345u;
  const auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return state;
  };
  const auto uniform = [&](double low, double high) {
    return low + (high - low) * (next() / 4294967296.0);
  };
  // The value ranges of the stored pixel types, integer types as integers.
  const std::vector<std::pair<double, double>> ranges = {
      {0, 255}, {-32768, 32767}, {0, 65535}, {-2147483648.0, 2147483647.0},
      {-3.4e38, 3.4e38}, {-1e300, 1e300}, {-1.0, 1.0}};
  long checked = 0;
  for (int round = 0; round < 400; round++) {
    // Seven ranges and ten pair counts share no factor, so 70 rounds meet every combination and
    // 400 rounds go through them more than five times.
    const auto range = ranges[size_t(round) % ranges.size()];
    const bool integers = round % ranges.size() < 4;
    const int pairCount = round % 10;
    Stretch stretch;
    std::vector<std::pair<double, double>> pairs;
    std::vector<double> inputs;
    for (int p = 0; p < pairCount; p++) inputs.push_back(uniform(range.first, range.second));
    std::sort(inputs.begin(), inputs.end());
    inputs.erase(std::unique(inputs.begin(), inputs.end()), inputs.end());
    for (double input : inputs) {
      if (integers) input = std::floor(input);
      // Rounding down can make two different inputs equal, which AddPair would refuse. Repeats are
      // skipped, so a round may hold fewer pairs than pairCount.
      if (!pairs.empty() && input <= pairs.back().first) continue;
      const double output = round % 3 == 0 ? uniform(0, 255) : uniform(-1e6, 1e6);
      pairs.emplace_back(input, output);
      stretch.AddPair(input, output);
    }
    double targets[7] = {Null, Lis, Lrs, His, Hrs, Lrs, Hrs};
    // Odd rounds draw valid numbers as targets. Every fourth round also sets the below target to
    // Lis, so a value under the first input ends at the Lis target.
    if (round % 2) {
      for (double &target : targets) target = uniform(-10, 300);
      if (round % 4 == 1) targets[5] = Lis;
    }
    stretch.SetNullTarget(targets[0]);
    stretch.SetLisTarget(targets[1]);
    stretch.SetLrsTarget(targets[2]);
    stretch.SetHisTarget(targets[3]);
    stretch.SetHrsTarget(targets[4]);
    stretch.SetBelowTarget(targets[5]);
    stretch.SetAboveTarget(targets[6]);

    std::vector<double> values = {Null, Lis, Lrs, His, Hrs, -DBL_MAX, ValidMinimum,
                                  std::nan(""), range.first, range.second};
    for (const auto &pair : pairs) {
      values.push_back(pair.first);
      values.push_back(std::nextafter(pair.first, -INFINITY));
      values.push_back(std::nextafter(pair.first, INFINITY));
    }
    for (int i = 0; i < 300; i++) {
      const double v = uniform(range.first, range.second);
      values.push_back(integers ? std::floor(v) : v);
    }
    // Then a long run inside the pairs, their inputs and neighbours among
    // them, as whole blocks of an image's line are: the form that maps a
    // block at once takes it.
    if (pairs.size() >= 2) {
      const double first = pairs.front().first;
      const double last = pairs.back().first;
      for (int i = 0; i < 1031; i++) {
        double v = uniform(first, last);
        if (integers) v = std::floor(v);
        if (i % 97 == 0) v = pairs[size_t(i / 97) % pairs.size()].first;
        if (i % 89 == 0) v = std::nextafter(pairs[size_t(i / 89) % pairs.size()].first, last);
        values.push_back(std::min(std::max(v, first), last));
      }
    }
    std::vector<double> mapped = values;
    stretch.MapValues(mapped.data(), int(mapped.size()));
    // The same values a buffer apart from the specials, so that whole blocks lie inside.
    std::vector<double> inside(values.begin() + std::min<size_t>(values.size(), 10 + 3 * pairs.size() + 300),
                               values.end());
    std::vector<double> insideMapped = inside;
    stretch.MapValues(insideMapped.data(), int(insideMapped.size()));
    for (size_t i = 0; i < inside.size(); i++) {
      ASSERT_TRUE(sameBits(insideMapped[i], referenceMap(pairs, inside[i], targets)))
          << round << " " << inside[i];
    }
    const Stretch copied = stretch;
    for (size_t i = 0; i < values.size(); i++) {
      const double reference = referenceMap(pairs, values[i], targets);
      ASSERT_TRUE(sameBits(stretch.Map(values[i]), reference)) << round << " " << values[i];
      ASSERT_TRUE(sameBits(mapped[i], reference)) << round << " " << values[i];
      ASSERT_TRUE(sameBits(copied.Map(values[i]), reference)) << round << " " << values[i];
      checked++;
    }
  }
  EXPECT_GT(checked, 100000);

  // Pairs taken over by CopyPairs and emptied by RemoveAllPairs keep their slopes right.
  Stretch source = zeroToByte();
  Stretch target;
  target.CopyPairs(source);
  EXPECT_EQ(target.Map(50.0), source.Map(50.0));
  target.RemoveAllPairs();
  target.AddPair(0.0, 10.0);
  target.AddPair(10.0, 0.0);
  // The new segment falls from 10 to 0, so 2.5 gives 7.5. A slope of 2.55 left over from the
  // removed pairs would give -19.125.
  EXPECT_EQ(target.Map(2.5), 7.5);
}
