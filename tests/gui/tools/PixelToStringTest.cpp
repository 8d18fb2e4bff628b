/*
 * Checks the text made from a pixel value against a table of ordinary numbers, the limits of
 * double and the special pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PixelToString.h"
#include "SpecialPixel.h"

using namespace Tavi;

TEST(PixelToString, ValidValuesHaveEightSignificantDigitsAndSpecialsTheirNames) {
  struct Case {
    double value;
    const char *text;
  };
  const double infinity = std::numeric_limits<double>::infinity();
  // The ninth digit is rounded away, so 12.3456789 ends in 679, and 123456789 no longer fits and
  // gets an exponent. ValidMinimum still prints as a number, while minus infinity is Invalid.
  const Case cases[] = {
      {0.0, "0"},
      {100.0, "100"},
      {0.5, "0.5"},
      {-3.25, "-3.25"},
      {12.3456789, "12.345679"},
      {1.5e9, "1.5e+09"},
      {0.000012345, "1.2345e-05"},
      {0.0001, "0.0001"},
      {12345678.0, "12345678"},
      {123456789.0, "1.2345679e+08"},
      {std::numeric_limits<double>::max(), "1.7976931e+308"},
      {ValidMinimum, "-1.7976931e+308"},
      {infinity, "inf"},
      {std::nan(""), "nan"},
      {Null, "Null"},
      {Lrs, "Lrs"},
      {Lis, "Lis"},
      {His, "His"},
      {Hrs, "Hrs"},
      {-infinity, "Invalid"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(PixelToString(c.value).toStdString(), c.text) << c.text;
  }
}
