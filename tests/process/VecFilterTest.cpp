/*
 * Checks VecFilter's boxcar mean and its two high-pass forms on small vectors with exact expected
 * results, then the errors for bad window sizes and unequal vectors.
 */
#include <gtest/gtest.h>

#include "ErrorExpectations.h"
#include "IException.h"
#include "VecFilter.h"

using namespace Tavi;
using Tavi::Testing::expectError;

TEST(VecFilterTest, LowPassIgnoresZerosAndShrinksAtTheEnds) {
  VecFilter filter;
  // At the ends the window keeps only what exists: (1 + 2) / 2 = 1.5 and (4 + 5) / 2 = 4.5.
  EXPECT_EQ(filter.LowPass({1, 2, 3, 4, 5}, 3), (std::vector<double>{1.5, 2, 3, 4, 4.5}));
  // Zeros leave both sum and count, so the window 2, 0, 4 gives 6 / 2 = 3.
  EXPECT_EQ(filter.LowPass({0, 2, 0, 4}, 3), (std::vector<double>{2, 2, 3, 4}));
  EXPECT_EQ(filter.LowPass({0, 0, 0}, 3), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(filter.LowPass({}, 3), std::vector<double>());
  // Only an exact zero is ignored: 1e-300 still counts, giving 3 / 2 = 1.5.
  EXPECT_EQ(filter.LowPass({1e-300, 0, 3}, 5), (std::vector<double>{1.5, 1.5, 1.5}));
  for (int window : {4, 1, 0, -3}) {
    expectError([&]() { filter.LowPass({1, 2}, window); }, IException::ProgrammerError,
                "Boxcar size must be odd and greater than 1 in [VecFilter::LowPass]");
  }
}


TEST(VecFilterTest, HighPassByDifferenceAndByCountedMode) {
  VecFilter filter;
  EXPECT_EQ(filter.HighPass({5, 0, 3}, {2, 1, 0}), (std::vector<double>{3, 0, 0}));
  // The second value has a count of 2, below the required 4, and the third is zero; both yield the
  // marker -999999.
  EXPECT_EQ(filter.HighPass({6, 6, 0}, {3, 3, 3}, {4, 2, 4}, 4, "SUBTRACT"),
            (std::vector<double>{3, -999999, -999999}));
  // The mode is case-sensitive: this spelling divides, 6 / 3 = 2.
  EXPECT_EQ(filter.HighPass({6, 6, 0}, {3, 3, 3}, {4, 2, 4}, 4, "subtract"),
            (std::vector<double>{2, -999999, -999999}));
  // The second position has no count at all and gets the marker too.
  EXPECT_EQ(filter.HighPass({6, 8}, {3, 2}, {4}, 4, "DIVIDE"),
            (std::vector<double>{2, -999999}));
  const QString sizes = "Both vectors must be the same size in [VecFilter::HighPass]";
  expectError([&]() { filter.HighPass({1, 2}, {1}); }, IException::ProgrammerError, sizes);
  expectError([&]() { filter.HighPass({1}, {1, 2}, {1, 1}, 1, "SUBTRACT"); },
              IException::ProgrammerError, sizes);
}
