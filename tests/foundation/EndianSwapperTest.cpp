/*
 * Checks that EndianSwapper turns bytes stored in a named order, MSB or LSB, into host numbers,
 * and a host float back into ordered bytes. Inputs are literal byte arrays, so a wrong swap shows
 * up as a wrong number. The constructor is also held to exact order names.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "EndianSwapper.h"
#include "IException.h"

using namespace Tavi;

namespace {
  TEST(EndianSwapper, ReadsBothOrders) {
    unsigned char msbOne[] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
    unsigned char lsbOne[] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EndianSwapper msb("MSB");
    EndianSwapper lsb("LSB");
    EXPECT_EQ(msb.Double(msbOne), 1.0);
    EXPECT_EQ(lsb.Double(lsbOne), 1.0);

    // The pattern 0xFFFE is 65534 unsigned and -2 in two's complement, so the same two bytes check
    // both readers.
    unsigned char minusTwo[] = {0xFF, 0xFE};
    EXPECT_EQ(msb.ShortInt(minusTwo), -2);
    unsigned short word;
    std::memcpy(&word, minusTwo, sizeof(word));
    EXPECT_EQ(msb.UnsignedShortInt(&word), 65534);

    unsigned char floatOne[] = {0x3F, 0x80, 0, 0};
    EXPECT_EQ(msb.Float(floatOne), 1.0f);
    unsigned char intBytes[] = {0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(msb.Int(intBytes), 0x01020304);
    EXPECT_EQ(lsb.Int(intBytes), 0x04030201);
    unsigned char bigBytes[] = {0x80, 0, 0, 0, 0, 0, 0, 0x01};
    EXPECT_EQ(msb.LongLongInt(bigBytes), static_cast<long long>(0x8000000000000001ULL));
  }

  TEST(EndianSwapper, UnalignedSource) {
    // The leading 0xAA pushes the double to buffer + 1; it must neither enter the result nor force
    // the caller to align the source.
    unsigned char buffer[] = {0xAA, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(EndianSwapper("MSB").Double(buffer + 1), 1.0);
  }

  TEST(EndianSwapper, ExportFloatGivesMostSignificantFirstBytes) {
    float one = 1.0f;
    const int exported = EndianSwapper("MSB").ExportFloat(&one);
    // The returned int only carries four bytes, so its memory is compared and not its numeric
    // value.
    unsigned char written[4];
    std::memcpy(written, &exported, sizeof(written));
    const unsigned char expected[] = {0x3F, 0x80, 0, 0};
    EXPECT_EQ(std::memcmp(written, expected, sizeof(expected)), 0);

    const int unchanged = EndianSwapper("LSB").ExportFloat(&one);
    EXPECT_EQ(std::memcmp(&unchanged, &one, sizeof(one)), 0);
  }

  TEST(EndianSwapper, OnlyExactOrderNames) {
    for (const char *name : {"lsb", "Msb", "", "BIG"}) {
      try {
        EndianSwapper swapper(name);
        ADD_FAILURE() << "accepted " << name;
      }
      catch (IException &e) {
        EXPECT_EQ(e.errorType(), IException::ProgrammerError);
        EXPECT_EQ(e.toString(false).toStdString(),
                  "**PROGRAMMER ERROR** Invalid parameter-InputEndian must be LSB or MSB.");
      }
    }
  }
}
