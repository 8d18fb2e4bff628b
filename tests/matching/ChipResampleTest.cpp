// The values-only resampling beside the full extraction through an affine:
// bit for bit the same values, and the same transform and positions once
// the transform is set, over chip sizes down to one pixel, Null pixels,
// positions on and past the chip's edges and transforms that are not
// numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "Affine.h"
#include "Chip.h"
#include "SpecialPixel.h"

using namespace Tavi;

namespace {
  bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  }
}

TEST(ChipResampleTest, ValuesAndTransformMatchTheFullExtraction) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const int sizes[][2] = {{1, 1}, {2, 2}, {2, 5}, {7, 4}, {15, 15}, {31, 31}, {16, 9}};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  int cases = 0;
  for (const auto &searchSize : sizes) {
    for (const auto &fitSize : sizes) {
      for (int trial = 0; trial < 12; trial++) {
        Chip search(searchSize[0], searchSize[1]);
        for (int l = 1; l <= search.Lines(); l++) {
          for (int s = 1; s <= search.Samples(); s++) {
            search.SetValue(s, l, (s * 7 + l * 3) % 5 == 0 ? Null : 100.0 + 50.0 * unit(random));
          }
        }
        search.TackCube(40.0 + unit(random), 70.0 + unit(random));
        Affine::AMatrix m(3, 3, 0.0);
        m[2][2] = 1.0;
        m[0][0] = 1.0 + 0.3 * unit(random);
        m[0][1] = 0.3 * unit(random);
        m[1][0] = 0.3 * unit(random);
        m[1][1] = 1.0 + 0.3 * unit(random);
        // Whole and half-pixel translations put positions on the edges.
        m[0][2] = trial % 3 == 0 ? std::round(4 * unit(random)) * 0.5 : 6.0 * unit(random);
        m[1][2] = trial % 4 == 0 ? std::round(4 * unit(random)) * 0.5 : 6.0 * unit(random);
        if (trial == 11) m[0][0] = m[1][1] = 10.0;  // most positions far past the edges
        Affine transform(m);

        Chip full(fitSize[0], fitSize[1]);
        search.Extract(full, transform);
        Chip parts(fitSize[0], fitSize[1]);
        parts.SetAllValues(-1.0);
        const double forward[2][3] = {{m[0][0], m[0][1], m[0][2]}, {m[1][0], m[1][1], m[1][2]}};
        search.ExtractValues(parts, forward);
        const double cubeTack = parts.CubeTackSample();
        for (int l = 1; l <= full.Lines(); l++) {
          for (int s = 1; s <= full.Samples(); s++) {
            ASSERT_TRUE(sameBits(full.GetValue(s, l), parts.GetValue(s, l)))
                << searchSize[0] << "x" << searchSize[1] << " " << s << "," << l;
          }
        }
        EXPECT_EQ(parts.CubeTackSample(), cubeTack);  // values only

        search.SetExtractTransform(parts, transform);
        EXPECT_TRUE(sameBits(parts.CubeTackSample(), full.CubeTackSample()));
        EXPECT_TRUE(sameBits(parts.CubeTackLine(), full.CubeTackLine()));
        EXPECT_TRUE(sameBits(parts.CubeSample(), full.CubeSample()));
        EXPECT_EQ(parts.GetValidMinimum(), full.GetValidMinimum());
        parts.SetChipPosition(1.0, 1.0);
        full.SetChipPosition(1.0, 1.0);
        EXPECT_TRUE(sameBits(parts.CubeSample(), full.CubeSample()));
        EXPECT_TRUE(sameBits(parts.CubeLine(), full.CubeLine()));
        cases++;
      }
    }
  }
  EXPECT_EQ(cases, 7 * 7 * 12);

  // Positions that are not numbers are Null either way.
  Chip search(5, 5);
  search.SetAllValues(3.0);
  Chip parts(3, 3);
  const double forward[2][3] = {{nan, 0, 0}, {0, 1, 0}};
  search.ExtractValues(parts, forward);
  EXPECT_EQ(parts.GetValue(2, 2), Null);
}
