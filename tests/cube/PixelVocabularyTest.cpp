/*
 * Pins the words and sizes used for pixel types and byte orders, and the display names of special
 * pixels. Each test compares conversion functions with literal expectations and shares no state
 * with the others, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ByteOrder.h"
#include "PixelType.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"

using namespace Tavi;

TEST(PixelType, SizesAndNamesOfEveryType) {
  struct Case {
    int value;
    int size;
    const char *name;
  };
  const Case cases[] = {{0, 0, "None"},          {1, 1, "UnsignedByte"},
                        {2, 1, "SignedByte"},    {3, 2, "UnsignedWord"},
                        {4, 2, "SignedWord"},    {5, 4, "UnsignedInteger"},
                        {6, 4, "SignedInteger"}, {7, 4, "Real"},
                        {8, 8, "Double"},        {9, -1, "Error"}};
  // The types are cast from plain integers, so this fixes the numeric value of each enumerator
  // too: reordering the enumeration fails here even when every name is still present.
  for (const Case &c : cases) {
    EXPECT_EQ(SizeOf(PixelType(c.value)), c.size) << c.name;
    EXPECT_EQ(pixelTypeText(PixelType(c.value)), QString(c.name));
  }
}

TEST(PixelType, ReadFromLabelText) {
  EXPECT_EQ(pixelTypeFromText("8-bit"), UnsignedByte);
  EXPECT_EQ(pixelTypeFromText("8BIT"), UnsignedByte);
  EXPECT_EQ(pixelTypeFromText("real"), Real);
  EXPECT_EQ(pixelTypeFromText("signedInteger"), SignedInteger);
  // Unknown and empty text give None instead of an exception, so a caller has to check the result.
  EXPECT_EQ(pixelTypeFromText("float"), None);
  EXPECT_EQ(pixelTypeFromText(""), None);
}

TEST(ByteOrder, NamesAndReading) {
  EXPECT_EQ(byteOrderText(NoByteOrder), QString("None"));
  EXPECT_EQ(byteOrderText(Lsb), QString("Lsb"));
  EXPECT_EQ(byteOrderText(Msb), QString("Msb"));
  EXPECT_EQ(byteOrderText(ByteOrder(3)), QString("Error"));
  EXPECT_EQ(byteOrderFromText("msb"), Msb);
  EXPECT_EQ(byteOrderFromText("Lsb"), Lsb);
  EXPECT_EQ(byteOrderFromText("big"), NoByteOrder);
}

TEST(SpecialPixel, DisplayNames) {
  const double specials[] = {Null, Lrs, Lis, His, Hrs};
  const char *names[] = {"Null", "Lrs", "Lis", "His", "Hrs"};
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(PixelToString(specials[i]), QString(names[i]));
  }
  // Minus infinity is not one of the five named specials, yet it must not be printed as a number.
  EXPECT_EQ(PixelToString(-std::numeric_limits<double>::infinity()), QString("Invalid"));
  EXPECT_EQ(PixelToString(2.5), QString("2.5"));
}
