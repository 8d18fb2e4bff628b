/*
 * Checks a line through two points, given at once or one by one: slope and intercept are available
 * only once both are known, a third point is refused, and equal x values are an error.
 */
#include <gtest/gtest.h>

#include "IException.h"
#include "LineEquation.h"
#include "ErrorExpectations.h"

using namespace Tavi;
using Tavi::Testing::expectFailure;


TEST(LineEquation, SlopeAndInterceptThroughTwoPoints) {
  LineEquation line(0, 1, 2, 5);
  EXPECT_TRUE(line.Defined());
  EXPECT_DOUBLE_EQ(line.Slope(), 2.0);
  EXPECT_DOUBLE_EQ(line.Intercept(), 1.0);
  expectFailure([&] { line.AddPoint(3, 3); }, IException::IoError,
                "**I/O ERROR** Line equation is already defined with 2 points.");

  LineEquation built;
  built.AddPoint(1, 1);
  // One point is not enough. After (3, -3) the slope is (-3 - 1) / (3 - 1) = -2 and the intercept
  // 1 + 2 * 1 = 3.
  expectFailure([&] { built.Slope(); }, IException::IoError,
                "**I/O ERROR** Line equation undefined:  2 points are required.");
  expectFailure([&] { built.Intercept(); }, IException::IoError,
                "**I/O ERROR** Line equation undefined:  2 points are required.");
  built.AddPoint(3, -3);
  EXPECT_DOUBLE_EQ(built.Slope(), -2.0);
  EXPECT_DOUBLE_EQ(built.Intercept(), 3.0);
}


TEST(LineEquation, RefusesVerticalLines) {
  // The constructor rejects a vertical line at once, whereas AddPoint accepts it and the error
  // waits until a result is requested.
  expectFailure([] { LineEquation line(1, 0, 1, 5); }, IException::IoError,
                "**I/O ERROR** Points have identical independent variables -- no slope.");
  LineEquation line;
  line.AddPoint(2, 0);
  line.AddPoint(2, 1);
  expectFailure([&] { line.Intercept(); }, IException::IoError,
                "**I/O ERROR** Points have identical independent variables -- no intercept.");
}
