/*
 * Checks how chip pixels are selected from a seed and a value range, how edges, centres of mass
 * and ellipses are derived from such a selection, and how a reduction trims it to an ellipse.
 * Helpers build chips from a formula of one-based sample and line, so that expected results can be
 * worked out by hand. A selected pixel holds 1; the plain reduction writes 0 over those it drops,
 * the pan's writes 3. The tests share no state: each builds its own chips and centroids.
 */
#include <gtest/gtest.h>

#include <bitset>
#include <cmath>
#include <functional>
#include <vector>

#include "Centroid.h"
#include "CentroidApolloPan.h"
#include "Chip.h"
#include "Ellipse.h"
#include "Selection.h"

using namespace Tavi;

namespace {
  using Points = std::vector<Selection::Point>;

  // Calls value once per pixel with the same one-based (sample, line) that SetValue takes, so a
  // formula can name pixels exactly as the checks do.
  Chip chipOf(int samples, int lines, const std::function<double(int, int)> &value) {
    Chip chip(samples, lines);
    for (int l = 1; l <= lines; l++) {
      for (int s = 1; s <= samples; s++) chip.SetValue(s, l, value(s, l));
    }
    return chip;
  }

  //! A selection chip of the pixels within radius of a centre.
  Chip disk(int samples, int lines, double sample, double line, double radius) {
    return chipOf(samples, lines, [=](int s, int l) {
      // The limit is inclusive: radius 1 about a whole centre gives 5 pixels, the centre and its
      // four neighbours, while the diagonal ones at 1.41 stay 0.
      return std::hypot(s - sample, l - line) <= radius ? 1.0 : 0.0;
    });
  }

  //! The twelve whole points on the circle of radius 5 about a whole centre.
  Points wholeCirclePoints(int sample, int line) {
    Points points;
    // Whole offsets with 5² + 0² = 3² + 4² = 25, so the points lie on the circle exactly and any
    // error in a fit comes from the fit itself.
    for (const auto &d : std::vector<std::pair<int, int>>{{5, 0}, {-5, 0}, {0, 5}, {0, -5}, {3, 4},
                                                          {3, -4}, {-3, 4}, {-3, -4}, {4, 3},
                                                          {4, -3}, {-4, 3}, {-4, -3}}) {
      points.push_back({sample + d.first, line + d.second});
    }
    return points;
  }

  // Equal semi-axes make the angle irrelevant, so 0 will do.
  Ellipse circle(double sample, double line, double radius) {
    Centroid any;
    Ellipse e{};
    any.ellipseFromCenterAxesAngle(&e, sample, line, radius, radius, 0.0);
    return e;
  }

  //! Whether every value changed only as allowed: kept, or from 1 to the given value.
  void expectOnlyDeselected(const Chip &before, const Chip &after, double deselected) {
    // Also passes when nothing changed at all, so callers that expect a pixel to go check that
    // pixel separately. The size comes from before; after must be at least as large.
    for (int l = 1; l <= before.Lines(); l++) {
      for (int s = 1; s <= before.Samples(); s++) {
        const double was = before.GetValue(s, l);
        const double is = after.GetValue(s, l);
        EXPECT_TRUE(is == was || (was == 1.0 && is == deselected)) << s << ", " << l;
      }
    }
  }
}

TEST(Centroid, TheRangeMayBeOnePointButNotReversed) {
  Centroid centroid;
  EXPECT_EQ(centroid.getMinDN(), 0.0);
  EXPECT_EQ(centroid.getMaxDN(), 0.0);
  EXPECT_TRUE(centroid.setDNRange(5, 5));
  // The refused call must leave the earlier range of 5 to 5 in place, which the two checks below
  // read back.
  EXPECT_FALSE(centroid.setDNRange(6, 5));
  EXPECT_EQ(centroid.getMinDN(), 5.0);
  EXPECT_EQ(centroid.getMaxDN(), 5.0);
}

TEST(Centroid, TheSeedsFourConnectedRegionInTheRangeIsSelected) {
  // Two regions of values 5 to 9, apart from each other, and a diagonal neighbour.
  Chip input = chipOf(7, 5, [](int s, int l) {
    // Six pixels holding both limits of the range, 5 and 9, so a limit treated as exclusive would
    // lose some of them.
    if (s <= 2 && l <= 3) return s == 1 && l == 1 ? 5.0 : 9.0;
    if (s == 3 && l == 4) return 7.0;  // touches the first region only at a corner
    // In the range too, but the column of 1s at sample 4 cuts it off from the seed.
    if (s >= 5) return 6.0;
    return 1.0;
  });
  input.SetChipPosition(1.7, 1.2);  // the seed (1, 1) holds the lower limit
  // The wrong size on purpose: select must give the selection the input's 7 samples.
  Chip selection(2, 2);
  Centroid centroid;
  centroid.setDNRange(5, 9);
  ASSERT_TRUE(centroid.select(&input, &selection));
  ASSERT_EQ(selection.Samples(), 7);
  int selected = 0;
  for (int l = 1; l <= 5; l++) {
    for (int s = 1; s <= 7; s++) {
      const bool inFirst = s <= 2 && l <= 3;
      EXPECT_EQ(selection.GetValue(s, l), inFirst ? 1.0 : 0.0) << s << ", " << l;
      selected += selection.GetValue(s, l) == 1.0;
    }
  }
  EXPECT_EQ(selected, 6);

  // Also shows that the position 1.7 is truncated: rounded to sample 2 it would hit a 9, which is
  // in this range, and the call would succeed.
  centroid.setDNRange(9, 20);  // the seed's 5 is outside: nothing
  EXPECT_FALSE(centroid.select(&input, &selection));
  input.SetChipPosition(8.0, 1.0);  // a seed outside the chip: nothing either
  // Now every value of the chip is in the range, so only the position, one sample past the last of
  // 7, can make the call fail.
  centroid.setDNRange(0, 20);
  EXPECT_FALSE(centroid.select(&input, &selection));
  // A failed selection leaves no pixel selected: the six from the first call are gone.
  for (int l = 1; l <= 5; l++) {
    for (int s = 1; s <= 7; s++) EXPECT_EQ(selection.GetValue(s, l), 0.0);
  }
}

TEST(Centroid, CentresOfMassCountThePixelsOfValueOne) {
  // The 0.5 elsewhere must not count, since only exactly 1 means selected. That leaves (2, 1) and
  // (4, 3), whose mean is (3, 2).
  Chip selection = chipOf(4, 3, [](int s, int l) { return (s == 2 && l == 1) || (s == 4 && l == 3) ? 1.0 : 0.5; });
  Chip input = chipOf(4, 3, [](int s, int) { return double(s); });
  Centroid centroid;
  double sample = 0.0, line = 0.0;
  EXPECT_TRUE(centroid.centerOfMass(&selection, &sample, &line));
  EXPECT_DOUBLE_EQ(sample, 3.0);
  EXPECT_DOUBLE_EQ(line, 2.0);
  EXPECT_TRUE(centroid.centerOfMassWeighted(&input, &selection, &sample, &line));
  // The input's values 2 and 4 are the weights, so the centre moves towards (4, 3): 20 / 6 = 3.33
  // and 14 / 6 = 2.33.
  EXPECT_DOUBLE_EQ(sample, (2.0 * 2 + 4.0 * 4) / 6.0);
  EXPECT_DOUBLE_EQ(line, (2.0 * 1 + 4.0 * 3) / 6.0);

  // A selection of another size than the input is refused and the outputs keep their values.
  Chip other(3, 3);
  sample = line = -7.0;
  EXPECT_FALSE(centroid.centerOfMassWeighted(&input, &other, &sample, &line));
  EXPECT_EQ(sample, -7.0);
  EXPECT_EQ(line, -7.0);
  // Same size but nothing selected: the call still returns true, with NaN for both coordinates. A
  // caller has to test for NaN as well as for the return value.
  Chip none(4, 3);
  EXPECT_TRUE(centroid.centerOfMassWeighted(&input, &none, &sample, &line));
  EXPECT_TRUE(std::isnan(sample));
  EXPECT_TRUE(std::isnan(line));
}

TEST(CentroidApolloPan, TheAdaptiveLimitIsTheBordersMaximumAfterItsTopTenth) {
  CentroidApolloPan centroid(0.0);
  Chip selection(1, 1);

  // 4 x 3 has 10 border values: the largest (100) goes, 50 is the limit.
  Chip wide = chipOf(4, 3, [](int s, int l) {
    if (s == 1 && l == 1) return 100.0;
    if (s == 4 && l == 2) return 50.0;
    if (s == 4 && l == 3) return 49.0;
    if (l == 2 && s > 1) return 60.0;
    return 10.0;
  });
  // The seed holds 60 and the selection spreads through (3, 2) to the 50 at (4, 2), showing that a
  // value equal to the limit is selected.
  wide.SetChipPosition(2, 2);
  centroid.setDNRange(20.0, 1000.0);
  EXPECT_TRUE(centroid.selectAdaptive(&wide, &selection));
  // The raised limit serves one call only; the centroid's own range must read as it was set.
  EXPECT_EQ(centroid.getMinDN(), 20.0);
  EXPECT_EQ(centroid.getMaxDN(), 1000.0);
  EXPECT_EQ(selection.GetValue(3, 2), 1.0);
  EXPECT_EQ(selection.GetValue(4, 2), 1.0);
  // 49 lies within the set range of 20 to 1000, so only the adaptive limit of 50 can keep it out.
  EXPECT_EQ(selection.GetValue(4, 3), 0.0);

  // 9 x 1 has 9, none of which goes: the limit is the largest.
  Chip line = chipOf(9, 1, [](int s, int) { return s == 5 ? 100.0 : s == 4 ? 99.0 : 10.0; });
  line.SetChipPosition(5, 1);
  EXPECT_TRUE(centroid.selectAdaptive(&line, &selection));
  EXPECT_EQ(selection.GetValue(5, 1), 1.0);
  // 99 would be selected if the 100 were dropped from the border, because the limit would then be
  // 99.
  EXPECT_EQ(selection.GetValue(4, 1), 0.0);

  // A border below the current limit leaves the limit as it is.
  Chip low = chipOf(5, 5, [](int s, int l) { return s == 3 && l == 3 ? 30.0 : 1.0; });
  low.SetChipPosition(3, 3);
  centroid.setDNRange(25.0, 40.0);
  EXPECT_TRUE(centroid.selectAdaptive(&low, &selection));
  EXPECT_EQ(selection.GetValue(3, 3), 1.0);
}

TEST(Selection, TheEdgeIsSelectedPixelsBesideUnselectedOnesInsideTheOuterRing) {
  Chip selection = chipOf(6, 5, [](int s, int l) {
    return (s >= 2 && s <= 4 && l >= 2 && l <= 4) || s == 1 || l == 5 ? 1.0 : 0.0;
  });
  Centroid centroid;
  // The stale entry must vanish: selectionEdge replaces the vector's contents instead of
  // appending.
  Points edge = {{9, 9}};
  centroid.selectionEdge(&selection, &edge);
  // Pixels beside the selected first sample and last line have no unselected
  // neighbour; the outer ring is never examined.
  EXPECT_EQ(edge, (Points{{2, 2}, {3, 2}, {4, 2}, {4, 3}, {4, 4}}));
}

TEST(Selection, EllipsesFromCentreAxesAndAngle) {
  Centroid centroid;
  Ellipse round{};
  ASSERT_TRUE(centroid.ellipseFromCenterAxesAngle(&round, 3.0, 4.0, 2.0, 2.0, 0.7));
  // For a circle of radius 2, A and C are 1 / 2² = 0.25. B vanishes whatever the angle, up to
  // rounding, hence its tolerance.
  EXPECT_DOUBLE_EQ(round.A, 0.25);
  EXPECT_DOUBLE_EQ(round.C, 0.25);
  EXPECT_NEAR(round.B, 0.0, 1e-17);
  EXPECT_DOUBLE_EQ(round.area, M_PI * 4.0);
  EXPECT_EQ(round.center[0], 3.0);

  Ellipse turned{};
  ASSERT_TRUE(centroid.ellipseFromCenterAxesAngle(&turned, 0.0, 0.0, 4.0, 2.0, M_PI / 6));
  EXPECT_DOUBLE_EQ(turned.majorAxis[0], std::cos(M_PI / 6));
  // The minor axis is perpendicular to the major one, (cos, sin), and of its two directions this
  // is the one with a negative second component.
  EXPECT_DOUBLE_EQ(turned.minorAxis[1], -std::cos(M_PI / 6));
  // The axes derived back from the matrix are the ones given.
  Ellipse derived = turned;
  ASSERT_TRUE(centroid.ellipseAxesAreaFromMatrix(&derived));
  EXPECT_NEAR(derived.semiMajor, 4.0, 1e-12);
  EXPECT_NEAR(derived.semiMinor, 2.0, 1e-12);
  // An axis may come back pointing either way, so the unit vectors are compared through the size
  // of their dot product.
  EXPECT_NEAR(std::fabs(derived.majorAxis[0] * turned.majorAxis[0] +
                        derived.majorAxis[1] * turned.majorAxis[1]), 1.0, 1e-12);

  // A minor axis longer than the major one is refused, and the ellipse passed in stays as it was.
  Ellipse refused = round;
  EXPECT_FALSE(centroid.ellipseFromCenterAxesAngle(&refused, 0.0, 0.0, 1.0, 2.0, 0.0));
  EXPECT_EQ(refused.A, round.A);
}

TEST(Selection, EllipsesFromAConicAndFromFivePoints) {
  Centroid centroid;
  Ellipse e{};
  // The first, third and last coefficients belong to x², y² and the constant: x² + y² - 25 = 0 is
  // a circle of radius 5 about the origin.
  double circle25[6] = {1, 0, 1, 0, 0, -25};
  ASSERT_TRUE(centroid.ellipseFromCubic(&e, circle25));
  EXPECT_EQ(e.center[0], 0.0);
  EXPECT_EQ(e.center[1], 0.0);
  EXPECT_DOUBLE_EQ(e.semiMajor, 5.0);
  EXPECT_DOUBLE_EQ(e.semiMinor, 5.0);
  double hyperbola[6] = {1, 0, -1, 0, 0, -1};
  EXPECT_FALSE(centroid.ellipseFromCubic(&e, hyperbola));
  // x² + y² = -25 has the signs of an ellipse in its squares but no real point.
  double imaginary[6] = {1, 0, 1, 0, 0, 25};
  EXPECT_FALSE(centroid.ellipseFromCubic(&e, imaginary));

  // Five points of the ellipse about (10, 8) with axes 5 and 3 turned by 30 degrees.
  const double theta = M_PI / 6;
  double points[5][2];
  // The parameter runs from 0.3 to 5.1, less than a full turn, so the five points are distinct.
  // Each is built on the unturned axes, then rotated by theta and shifted to the centre.
  for (int i = 0; i < 5; i++) {
    const double t = 0.3 + 1.2 * i;
    const double x = 5 * std::cos(t), y = 3 * std::sin(t);
    points[i][0] = 10 + x * std::cos(theta) - y * std::sin(theta);
    points[i][1] = 8 + x * std::sin(theta) + y * std::cos(theta);
  }
  ASSERT_TRUE(centroid.ellipseFrom5Pts(&e, points));
  EXPECT_NEAR(e.center[0], 10.0, 1e-9);
  EXPECT_NEAR(e.center[1], 8.0, 1e-9);
  EXPECT_NEAR(e.semiMajor, 5.0, 1e-9);
  EXPECT_NEAR(e.semiMinor, 3.0, 1e-9);
  EXPECT_NEAR(std::fabs(e.majorAxis[0]), std::cos(theta), 1e-9);

  // All five satisfy xy = 1, spread over both branches, so the one conic through them is a
  // hyperbola and there is no ellipse to return.
  double hyperbola5[5][2] = {{1, 1}, {2, 0.5}, {4, 0.25}, {-1, -1}, {-2, -0.5}};
  EXPECT_FALSE(centroid.ellipseFrom5Pts(&e, hyperbola5));
}

TEST(Selection, EveryFivePointsOfACircleGiveThatCircle) {
  // The conic of five points of a circle has A and C equal but for
  // rounding, which may take the discriminant of its axes below 0.
  const Points points = wholeCirclePoints(10, 20);
  Centroid centroid;
  // Each bit of chosen stands for one of the 12 points; of the 4096 patterns, the 792 with exactly
  // five bits set are tried.
  for (unsigned chosen = 0; chosen < (1u << 12); chosen++) {
    if (std::bitset<12>(chosen).count() != 5) continue;
    double five[5][2];
    int n = 0;
    for (int i = 0; i < 12; i++) {
      if (chosen & (1u << i)) {
        five[n][0] = points[i][0];
        five[n][1] = points[i][1];
        n++;
      }
    }
    // Names the bit pattern in a failure message, from which the five points can be rebuilt.
    SCOPED_TRACE(chosen);
    Ellipse e{};
    ASSERT_TRUE(centroid.ellipseFrom5Pts(&e, five));
    EXPECT_NEAR(e.center[0], 10.0, 1e-9);
    EXPECT_NEAR(e.center[1], 20.0, 1e-9);
    // The axes get more room than the centre because a square root near 0 magnifies rounding: an
    // error of 1e-14 under the root becomes 1e-7.
    EXPECT_NEAR(e.semiMajor, 5.0, 1e-6);
    EXPECT_NEAR(e.semiMinor, 5.0, 1e-6);
    // Follows from the axes' tolerance: 1e-6 on both moves the area by about 2π · 5 · 1e-6 =
    // 3.1e-5.
    EXPECT_NEAR(e.area, 25.0 * M_PI, 1e-4);
  }
}

TEST(Selection, PointsOnTheEllipseAreInsideAndPlayReachesOutward) {
  Centroid centroid;
  Ellipse e{};
  centroid.ellipseFromCenterAxesAngle(&e, 10.0, 10.0, 4.0, 2.0, 0.0);
  double on[2] = {14.0, 10.0};
  double top[2] = {10.0, 12.0};
  double outside[2] = {14.5, 10.0};
  double centre[2] = {10.0, 10.0};
  EXPECT_TRUE(centroid.pointInEllipse(&e, on, 0.0));
  EXPECT_TRUE(centroid.pointInEllipse(&e, top, 0.0));
  EXPECT_TRUE(centroid.pointInEllipse(&e, centre, 0.0));
  EXPECT_FALSE(centroid.pointInEllipse(&e, outside, 0.0));
  // The point is 0.5 beyond the end of the major axis, so a play of 0.6 takes it in.
  EXPECT_TRUE(centroid.pointInEllipse(&e, outside, 0.6));
}

TEST(Selection, AnEllipseTouchingASideIsInTheChip) {
  Centroid centroid;
  Chip chip(9, 9);
  // Spans 1 to 9 in both directions, exactly the first and last pixel centres, and still counts as
  // inside; 4.01 reaches 0.99 and does not.
  Ellipse touching = circle(5.0, 5.0, 4.0);
  EXPECT_TRUE(centroid.ellipseInChip(&touching, &chip));
  Ellipse crossing = circle(5.0, 5.0, 4.01);
  EXPECT_FALSE(centroid.ellipseInChip(&crossing, &chip));
  Ellipse offCentre = circle(0.5, 5.0, 0.1);
  EXPECT_FALSE(centroid.ellipseInChip(&offCentre, &chip));
  Ellipse turned{};
  // The semi-major axis of 4.5 would not fit along a side, but at 45 degrees the half-width is
  // only √((4.5² + 1²) / 2) = 3.26. The test must therefore use the turned extents.
  centroid.ellipseFromCenterAxesAngle(&turned, 5.0, 5.0, 4.5, 1.0, M_PI / 4);
  EXPECT_TRUE(centroid.ellipseInChip(&turned, &chip));
}

TEST(Selection, PercentSelectedIsZeroWhenAThirdOfTheSelectionIsOutside) {
  Centroid centroid;
  Ellipse e = circle(5.0, 5.0, 2.0);  // holds 13 pixels
  Chip inside = disk(9, 9, 5.0, 5.0, 1.0);  // 5 of them
  EXPECT_DOUBLE_EQ(centroid.elipsePercentSelected(&inside, &e), 5.0 / 13.0 * 100.0);
  Chip spilled = inside;
  spilled.SetValue(1, 1, 1.0);
  spilled.SetValue(9, 9, 1.0);  // 2 of 7 outside: 28.6 %
  // Outlying pixels do not lower the percentage step by step: it stays at 38.5 until too large a
  // share of the selection is outside, then drops to 0.
  EXPECT_DOUBLE_EQ(centroid.elipsePercentSelected(&spilled, &e), 5.0 / 13.0 * 100.0);
  spilled.SetValue(9, 1, 1.0);  // 3 of 8: 37.5 %
  EXPECT_EQ(centroid.elipsePercentSelected(&spilled, &e), 0.0);
}

TEST(Selection, TheLeastSquaresFitFindsTheCircleOfItsPointsAndIgnoresSamplesPast150) {
  Points points = wholeCirclePoints(20, 20);
  Centroid centroid;
  // The centre is off by 0.36 and the radius by 0.4, so no point is more than 0.76 from this
  // circle and all twelve are within the 1.0 allowed below.
  Ellipse start = circle(20.3, 19.8, 5.4);
  Ellipse fitted = start;
  ASSERT_TRUE(centroid.bestFitEllipse(&fitted, &points, 1.0, 50));
  EXPECT_NEAR(fitted.center[0], 20.0, 1e-4);
  EXPECT_NEAR(fitted.center[1], 20.0, 1e-4);
  EXPECT_NEAR(fitted.semiMajor, 5.0, 1e-4);
  EXPECT_NEAR(fitted.semiMinor, 5.0, 1e-4);

  Points farther = points;
  farther.push_back({151, 20});
  farther.push_back({160, 21});
  Ellipse alsoFitted = start;
  // With 1000 allowed, distance cannot rule out the two added points; only their samples, 151 and
  // 160, can.
  ASSERT_TRUE(centroid.bestFitEllipse(&alsoFitted, &farther, 1000.0, 50));
  Ellipse reference = start;
  ASSERT_TRUE(centroid.bestFitEllipse(&reference, &points, 1000.0, 50));
  // Exact equality, since ignored points must not enter the sums at all. The reference is refitted
  // with the same 1000 so that the runs differ in nothing but the points.
  EXPECT_EQ(alsoFitted.A, reference.A);
  EXPECT_EQ(alsoFitted.center[0], reference.center[0]);

  // Too few points near the ellipse.
  Ellipse far = circle(60.0, 60.0, 5.0);
  EXPECT_FALSE(centroid.bestFitEllipse(&far, &points, 1.0, 50));
}

TEST(Selection, TheBoundingEllipseOfSymmetricPointsIsCentredOnThem) {
  Centroid centroid;
  Ellipse e{};
  const Points points = {{10, 12}, {14, 12}, {12, 10}, {12, 14}};
  const std::vector<double> weights = centroid.minimumBoundingElipse(points, &e);
  ASSERT_EQ(weights.size(), 4u);
  EXPECT_DOUBLE_EQ(e.center[0], 12.0);
  EXPECT_DOUBLE_EQ(e.center[1], 12.0);
  // The first two points mirror each other about the centre, so neither may weigh more. Without
  // points the result is an empty list of weights.
  EXPECT_EQ(weights[0], weights[1]);
  EXPECT_EQ(centroid.minimumBoundingElipse(Points(), &e).size(), 0u);
}

TEST(Selection, TheEllipticalReductionKeepsTheSelectionWithinTheBestEllipse) {
  Centroid centroid;
  // A disk with a spur: the spur lies outside any ellipse that fits the disk.
  Chip selection = disk(31, 31, 16.0, 16.0, 7.0);
  // The disk already reaches sample 23, so the spur adds the four pixels 24 to 27.
  for (int s = 23; s <= 27; s++) selection.SetValue(s, 16, 1.0);
  const Chip before = selection;
  ASSERT_TRUE(centroid.elipticalReduction(&selection, 90.0, 1.0, 100));
  expectOnlyDeselected(before, selection, 0.0);
  EXPECT_EQ(selection.GetValue(27, 16), 0.0);
  EXPECT_EQ(selection.GetValue(16, 16), 1.0);
}

TEST(Selection, AReductionWithoutAnEdgePixelOrPatienceFindsNothing) {
  Centroid centroid;
  Chip empty(20, 20);
  EXPECT_FALSE(centroid.elipticalReduction(&empty, 50.0, 1.0, 10));
  // Every pixel is selected, so none has an unselected neighbour and there is no edge to fit, just
  // as in the empty chip.
  Chip full = chipOf(20, 20, [](int, int) { return 1.0; });
  EXPECT_FALSE(centroid.elipticalReduction(&full, 50.0, 1.0, 10));
  EXPECT_EQ(full.GetValue(1, 1), 1.0);
  Chip round = disk(20, 20, 10.0, 10.0, 5.0);
  // This disk does have an edge; it is the last argument, 0, that leaves no trial to make.
  EXPECT_FALSE(centroid.elipticalReduction(&round, 50.0, 1.0, 0));

  CentroidApolloPan pan(30.0);
  EXPECT_FALSE(pan.elipticalReduction(&empty, 50.0, 1.0, 10));
  EXPECT_FALSE(pan.elipticalReduction(&full, 50.0, 1.0, 10));
}

TEST(CentroidApolloPan, ThePixelSizeMustBePositive) {
  CentroidApolloPan defaulted(-1.0);
  EXPECT_TRUE(defaulted.setPixelSize(2.0));
  EXPECT_FALSE(defaulted.setPixelSize(0.0));
  // NaN compares false with everything, so a test for size <= 0 alone would let it pass.
  EXPECT_FALSE(defaulted.setPixelSize(std::nan("")));
}

TEST(CentroidApolloPan, ItsReductionMarksSelectedPixelsOutsideTheBestEllipse) {
  // Circles of radius 300 / 30 = 10 start on the grid of candidate centres.
  CentroidApolloPan pan(30.0);
  Chip selection = disk(41, 41, 20.0, 21.0, 10.0);
  for (int s = 31; s <= 36; s++) selection.SetValue(s, 21, 1.0);
  // A lone pixel 26 from the disk's centre: marking must reach all selected pixels outside the
  // ellipse, not just those joined to the disk.
  selection.SetValue(2, 2, 1.0);
  const Chip before = selection;
  ASSERT_TRUE(pan.elipticalReduction(&selection, 90.0, 1.0, 200));
  // Dropped pixels become 3, not 0, so they can still be told from pixels that were never
  // selected.
  expectOnlyDeselected(before, selection, 3.0);
  EXPECT_EQ(selection.GetValue(36, 21), 3.0);
  EXPECT_EQ(selection.GetValue(2, 2), 3.0);
  EXPECT_EQ(selection.GetValue(20, 21), 1.0);
}

TEST(CentroidApolloPan, LargePixelSizesAndSmallChipsStayBounded) {
  Chip selection = disk(41, 41, 20.0, 21.0, 10.0);
  const Chip before = selection;
  // Steps of 25 / 1e9 pixels would walk some 10^19 candidate centres.
  CentroidApolloPan fine(1e9);
  // The result is not checked, as either is acceptable; what counts is that the call returns and
  // changes pixels in the permitted way only.
  fine.elipticalReduction(&selection, 50.0, 1.0, 20);
  expectOnlyDeselected(before, selection, 3.0);

  // A chip no larger than the starting circle has no candidate centre.
  CentroidApolloPan coarse(30.0);
  Chip small = disk(21, 21, 11.0, 11.0, 6.0);
  const Chip smallBefore = small;
  EXPECT_FALSE(coarse.elipticalReduction(&small, 50.0, 1.0, 20));
  // A pixel marked 3 would fail this check, so passing 99 in effect asks that the failed reduction
  // leave the chip as it was.
  expectOnlyDeselected(smallBefore, small, 99.0);
}

namespace {
  //! The pan's reduction with its trial test at hand.
  struct PanTrials : CentroidApolloPan {
    // A pixel size of 30 gives a starting radius of 300 / 30 = 10, that of the disk tried below.
    PanTrials() : CentroidApolloPan(30.0) {}
    using Selection::trialSucceeds;
  };
}

// A trial succeeds only when it beats the best area: one that equals it
// would renew the reduction's patience, and fits that all come out alike
// (the same circle fitted from every candidate centre) would keep the
// reduction going over every candidate, or for ever with drawn ones.
TEST(CentroidApolloPan, ATrialOfTheBestAreaIsNoSuccess) {
  PanTrials pan;
  Chip selection = disk(41, 41, 20.0, 21.0, 10.0);
  std::vector<Selection::Point> edge;
  pan.selectionEdge(&selection, &edge);
  // Builds a new circle for each trial because trialSucceeds receives it by a pointer and may
  // alter it. The area is read after the call, so it is the one the trial ended with.
  const auto trial = [&](double bestArea) {
    Ellipse circle{};
    EXPECT_TRUE(pan.ellipseFromCenterAxesAngle(&circle, 20.0, 21.0, 10.0, 10.0, 0.0));
    const bool succeeded = pan.trialSucceeds(&circle, &edge, &selection, 50.0, 1.0, bestArea);
    return std::make_pair(succeeded, circle.area);
  };
  const auto first = trial(0.0);
  ASSERT_TRUE(first.first);
  EXPECT_FALSE(trial(first.second).first);
  // Lowering the best area by one part in 10^12, far above the rounding of a double, is enough for
  // success, so the comparison is strict and has no wider margin.
  EXPECT_TRUE(trial(first.second * (1.0 - 1e-12)).first);
}
