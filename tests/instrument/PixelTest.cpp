/*
 * Checks how Pixel turns doubles into 8-bit, 16-bit and 32-bit values and text, and how stored
 * values widen back to double. Tables pair an input with its expected result; for narrowing and
 * text, each input runs through both the static function and a Pixel holding it, so the two forms
 * must agree. Where special values are compared as floating point, their bits are compared. The
 * round trips near the end join both directions and show which codes come back unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Pixel.h"
#include "SpecialPixel.h"

using namespace Tavi;

namespace {
  //! Special values are told apart by their bits; a comparison of values would let NaN pass.
  template <typename Float>
  bool sameBits(Float a, Float b) {
    // Stricter than ==, since 0.0 and -0.0 differ here. Both arguments must have one type, so a
    // float result cannot be compared with a double by mistake.
    return std::memcmp(&a, &b, sizeof(Float)) == 0;
  }

  const double inf = std::numeric_limits<double>::infinity();
  // NaN fails every ordered comparison, so range checks alone do not catch it; the tables below
  // expect a separate result for it in each output form.
  const double notANumber = std::numeric_limits<double>::quiet_NaN();
  //! A special double that is none of the five classes.
  const double otherSpecial = -inf;

  // An int holds every unsigned char and short result, so the 8-bit and 16-bit tests share this
  // type.
  struct Case {
    double in;
    int expected;
  };
}

TEST(Pixel, RecordKeepsSampleFirstArgumentOrderAndDefaultIsNull) {
  // The three positions differ, so swapped constructor arguments would show.
  const Pixel pixel(3, 7, 2, 12.5);
  EXPECT_EQ(pixel.sample(), 3);
  EXPECT_EQ(pixel.line(), 7);
  EXPECT_EQ(pixel.band(), 2);
  EXPECT_EQ(pixel.DN(), 12.5);

  Pixel copy;
  copy = pixel;
  EXPECT_EQ(copy.sample(), 3);
  EXPECT_EQ(copy.line(), 7);

  const Pixel empty;
  EXPECT_EQ(empty.band(), 0);
  EXPECT_EQ(empty.line(), 0);
  EXPECT_TRUE(sameBits(empty.DN(), Null));
  EXPECT_EQ(empty.ToString(), "Null");
  EXPECT_TRUE(sameBits(empty.ToDouble(), Null));
}

TEST(Pixel, To8BitRoundsAndKeepsSpecialClasses) {
  // The low classes and NaN end at 0, the high ones at 255. An ordinary 254.5 also rounds up to
  // 255, which widens back as Hrs.
  const Case cases[] = {{0.49, 0},   {0.5, 1},     {1.4, 1},     {254.49, 254}, {254.5, 255},
                        {300, 255},  {-5, 0},      {127.5, 128}, {inf, 255},    {notANumber, 0},
                        {Null, 0},   {Lrs, 0},     {Lis, 0},     {His, 255},    {Hrs, 255},
                        {otherSpecial, 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(Pixel::To8Bit(c.in), c.expected) << c.in;
    EXPECT_EQ(Pixel(1, 1, 1, c.in).To8Bit(), c.expected) << c.in;
  }
}

TEST(Pixel, To16BitRoundsHalfAwayFromZeroAndKeepsSpecialClasses) {
  // The range check applies to the rounded value: -32752.4 becomes -32752 and stays valid, while
  // -32752.5 becomes -32753, below the valid range, and yields the Lrs code -32767. Likewise
  // 32767.5 reaches 32768 and yields the Hrs code -32764.
  const Case cases[] = {{-32752.4, -32752}, {-32752.5, -32767}, {-40000, -32767},
                        {1.5, 2},           {-1.5, -2},         {0.4, 0},
                        {-0.4, 0},          {32767.4, 32767},   {32767.5, -32764},
                        {1e10, -32764},     {inf, -32764},      {notANumber, -32767},
                        {Null, -32768},     {Lrs, -32767},      {Lis, -32766},
                        {His, -32765},      {Hrs, -32764},      {otherSpecial, -32767}};
  for (const Case &c : cases) {
    EXPECT_EQ(Pixel::To16Bit(c.in), c.expected) << c.in;
    EXPECT_EQ(Pixel(1, 1, 1, c.in).To16Bit(), c.expected) << c.in;
  }
}

TEST(Pixel, To32BitKeepsSpecialClassesAndRoundsToTheNearestFloat) {
  // An infinite input becomes a saturation value, but a finite one too large for a float, such as
  // 1e300, becomes a float infinity.
  const struct {
    double in;
    float expected;
  } cases[] = {{Null, NULL4},
               {Lrs, LOW_REPR_SAT4},
               {Lis, LOW_INSTR_SAT4},
               {His, HIGH_INSTR_SAT4},
               {Hrs, HIGH_REPR_SAT4},
               {otherSpecial, LOW_REPR_SAT4},
               {inf, HIGH_REPR_SAT4},
               {1e300, std::numeric_limits<float>::infinity()},
               {-1e300, -std::numeric_limits<float>::infinity()},
               {0.1, 0.1f},
               {-2.5, -2.5f}};
  for (const auto &c : cases) {
    EXPECT_TRUE(sameBits(Pixel::To32Bit(c.in), c.expected)) << c.in;
    EXPECT_TRUE(sameBits(Pixel::ToFloat(c.in), c.expected)) << c.in;
    EXPECT_TRUE(sameBits(Pixel(1, 1, 1, c.in).To32Bit(), c.expected)) << c.in;
    EXPECT_TRUE(sameBits(Pixel(1, 1, 1, c.in).ToFloat(), c.expected)) << c.in;
  }
  // Only NaN-ness is required, because the bits of the converted NaN are not fixed.
  EXPECT_TRUE(std::isnan(Pixel::To32Bit(notANumber)));
}

TEST(Pixel, IntegerWidthsWidenWithTheirSpecialCodes) {
  const struct {
    short in;
    double expected;
  } words[] = {{-32768, Null}, {-32767, Lrs}, {-32766, Lis},      {-32765, His},
               {-32764, Hrs},  {-32763, Lrs}, {-32760, Lrs},      {-32753, Lrs},
               {-32752, -32752.0}, {0, 0.0},  {32767, 32767.0}};
  for (const auto &c : words) {
    EXPECT_TRUE(sameBits(Pixel::ToDouble(c.in), c.expected)) << c.in;
    // The expected float is the expected double narrowed by To32Bit, so both routes to a float
    // must agree.
    EXPECT_TRUE(sameBits(Pixel::ToFloat(c.in), Pixel::To32Bit(c.expected))) << c.in;
  }

  const struct {
    unsigned char in;
    double expected;
  } bytes[] = {{0, Null}, {1, 1.0}, {254, 254.0}, {255, Hrs}};
  for (const auto &c : bytes) {
    // The cast prints the byte as a number, not as a character.
    EXPECT_TRUE(sameBits(Pixel::ToDouble(c.in), c.expected)) << int(c.in);
    EXPECT_TRUE(sameBits(Pixel::ToFloat(c.in), Pixel::To32Bit(c.expected))) << int(c.in);
  }
  EXPECT_TRUE(sameBits(Pixel::ToFloat(static_cast<unsigned char>(255)), HIGH_REPR_SAT4));
}

TEST(Pixel, FloatsWidenWithTheirSpecialClasses) {
  const float infinity = std::numeric_limits<float>::infinity();
  // Float infinities widen to saturation classes, so 1e300 narrowed to a float and widened again
  // ends as Hrs.
  const struct {
    float in;
    double expected;
  } cases[] = {{NULL4, Null},
               {LOW_REPR_SAT4, Lrs},
               {LOW_INSTR_SAT4, Lis},
               {HIGH_INSTR_SAT4, His},
               {HIGH_REPR_SAT4, Hrs},
               {-infinity, Lrs},
               {infinity, Hrs},
               {VALID_MAX4, static_cast<double>(VALID_MAX4)},
               {0.1f, static_cast<double>(0.1f)}};
  for (const auto &c : cases) {
    EXPECT_TRUE(sameBits(Pixel::ToDouble(c.in), c.expected)) << c.in;
  }
}

TEST(Pixel, EveryStoredCodeSurvivesTheRoundTripThroughADouble) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
  // never end.
  for (int code = 0; code <= 255; code++) {
    const auto byte = static_cast<unsigned char>(code);
    EXPECT_EQ(Pixel::To8Bit(Pixel::ToDouble(byte)), byte) << code;
  }
  for (int code = -32768; code <= 32767; code++) {
    const auto word = static_cast<short>(code);
    // The reserved codes between Hrs and the valid range all read as Lrs.
    const short expected = code >= -32763 && code <= -32753 ? -32767 : word;
    // ASSERT stops at the first wrong code instead of reporting up to 65536 failures.
    ASSERT_EQ(Pixel::To16Bit(Pixel::ToDouble(word)), expected) << code;
  }
  for (double special : {Null, Lrs, Lis, His, Hrs}) {
    EXPECT_TRUE(sameBits(Pixel::ToDouble(Pixel::To32Bit(special)), special));
  }
}

TEST(Pixel, TextFormNamesSpecialClassesAndFormatsNumbersWithSixDigits) {
  // Six significant digits turn 1234.5678 into 1234.57, and 1234567 needs an exponent. Negative
  // infinity reads "Invalid" here, although the numeric conversions treat it as low saturation.
  const struct {
    double in;
    std::string expected;
  } cases[] = {{1234.5678, "1234.57"}, {1e-7, "1e-07"},   {0.0, "0"},
               {-2.5, "-2.5"},         {1234567.0, "1.23457e+06"},
               {notANumber, "nan"},           {Null, "Null"},    {Lrs, "Lrs"},
               {Lis, "Lis"},           {His, "His"},      {Hrs, "Hrs"},
               {otherSpecial, "Invalid"}};
  for (const auto &c : cases) {
    EXPECT_EQ(Pixel::ToString(c.in), c.expected) << c.in;
    EXPECT_EQ(Pixel(1, 1, 1, c.in).ToString(), c.expected) << c.in;
  }
}
