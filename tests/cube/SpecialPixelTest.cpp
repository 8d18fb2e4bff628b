/*
 * Pins the special pixel values bit by bit, in their 8-byte and 4-byte forms, and then the
 * predicates that sort a value into special, valid, low or high. The bits are compared as
 * integers, so a constant that is off by a single step is caught.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "SpecialPixel.h"

using namespace Tavi;

namespace {
  // Copying the bytes avoids the undefined behaviour of reading a double through an integer
  // pointer. The two overloads give each width an integer of its own size.
  std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
  }

  std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
  }

  TEST(SpecialPixel, BitPatternsAreExact) {
    const struct {
      double value8;
      std::uint64_t bits8;
      float value4;
      std::uint32_t bits4;
    } patterns[] = {
        {ValidMinimum, 0xFFEFFFFFFFFFFFFAULL, VALID_MIN4, 0xFF7FFFFAU},
        {Null, 0xFFEFFFFFFFFFFFFBULL, NULL4, 0xFF7FFFFBU},
        {Lrs, 0xFFEFFFFFFFFFFFFCULL, LOW_REPR_SAT4, 0xFF7FFFFCU},
        {Lis, 0xFFEFFFFFFFFFFFFDULL, LOW_INSTR_SAT4, 0xFF7FFFFDU},
        {His, 0xFFEFFFFFFFFFFFFEULL, HIGH_INSTR_SAT4, 0xFF7FFFFEU},
        {Hrs, 0xFFEFFFFFFFFFFFFFULL, HIGH_REPR_SAT4, 0xFF7FFFFFU},
        {ValidMaximum, 0x7FEFFFFFFFFFFFFFULL, VALID_MAX4, 0x7F7FFFFFU},
    };
    // The first six rows are neighbouring bit patterns. For negative numbers a larger pattern
    // means a lower value, so ValidMinimum lies one step above Null and Hrs is the lowest finite
    // number.
    for (const auto &p : patterns) {
      EXPECT_EQ(bitsOf(p.value8), p.bits8);
      EXPECT_EQ(bitsOf(p.value4), p.bits4);
    }
    // EXPECT_EQ compares doubles exactly, so the decimal literal has to round to the very bits of
    // Null.
    EXPECT_EQ(Null, -1.797693134862315e308);
    EXPECT_EQ(Hrs, -std::numeric_limits<double>::max());
    EXPECT_EQ(ValidMaximum, std::numeric_limits<double>::max());
    EXPECT_EQ(VALID_MAX4, std::numeric_limits<float>::max());
    EXPECT_EQ(NULL8, Null);
  }

  TEST(SpecialPixel, Tests) {
    const double specials[] = {Null, Lrs, Lis, His, Hrs};
    for (double value : specials) {
      EXPECT_TRUE(IsSpecial(value));
      EXPECT_FALSE(IsValidPixel(value));
    }
    EXPECT_FALSE(IsSpecial(ValidMinimum));
    EXPECT_TRUE(IsValidPixel(ValidMinimum));

    const double minusInfinity = -std::numeric_limits<double>::infinity();
    // Minus infinity lies below all five named values: it counts as special but answers to none of
    // their names.
    EXPECT_TRUE(IsSpecial(minusInfinity));
    EXPECT_FALSE(IsNullPixel(minusInfinity) || IsLrsPixel(minusInfinity) ||
                 IsLisPixel(minusInfinity) || IsHisPixel(minusInfinity) ||
                 IsHrsPixel(minusInfinity));

    // NaN is neither special nor valid, so !IsSpecial(x) cannot stand in for IsValidPixel(x).
    const double nan = std::nan("");
    EXPECT_FALSE(IsSpecial(nan));
    EXPECT_FALSE(IsValidPixel(nan));

    EXPECT_TRUE(IsLowPixel(Lrs) && IsLowPixel(Lis) && !IsLowPixel(Null));
    EXPECT_TRUE(IsHighPixel(Hrs) && IsHighPixel(His) && !IsHighPixel(Null));

    EXPECT_TRUE(IsNullPixel(NULL4));
    EXPECT_TRUE(IsSpecial(HIGH_REPR_SAT4));
    EXPECT_FALSE(IsSpecial(VALID_MIN4));
    // A 4-byte Null widened plainly is not the 8-byte Null.
    EXPECT_FALSE(IsNullPixel(static_cast<double>(NULL4)));
  }
}
