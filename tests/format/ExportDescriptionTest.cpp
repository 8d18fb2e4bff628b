/*
 * Checks how an ExportDescription ties its pixel type to five output values and how it keeps its
 * list of channels. The expected values travel as one OutputValues, which expectValues compares
 * with the description's getters. The tests go from a fresh description through changes of type
 * and a refused type to channels and their ranges. The last one copies a filled description by
 * assignment and by construction, then changes the source.
 */
#include <gtest/gtest.h>

#include "CubeAttributeInput.h"
#include "ErrorExpectations.h"
#include "ExportDescription.h"
#include "FileName.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The cases fill this by position, so the order of the members matters. For SignedWord, {-32768,
  // -32767, 32767, -32768, 32767} puts null at the absolute minimum and starts the valid range one
  // above it.
  struct OutputValues {
    double null;
    double validMin;
    double validMax;
    double absoluteMin;
    double absoluteMax;
  };

  // The comparisons are exact, and none of them stops the test, so one run reports each value that
  // differs.
  void expectValues(const ExportDescription &desc, const OutputValues &expected) {
    EXPECT_EQ(desc.outputPixelNull(), expected.null);
    EXPECT_EQ(desc.outputPixelValidMin(), expected.validMin);
    EXPECT_EQ(desc.outputPixelValidMax(), expected.validMax);
    EXPECT_EQ(desc.outputPixelAbsoluteMin(), expected.absoluteMin);
    EXPECT_EQ(desc.outputPixelAbsoluteMax(), expected.absoluteMax);
  }
}


// Here null and the valid minimum are both 0, unlike after setPixelType(UnsignedByte), where the
// valid minimum is 1 and 0 is left to null.
TEST(ExportDescription, AFreshDescriptionHasTheByteRangeFromZero) {
  ExportDescription desc;
  EXPECT_EQ(desc.pixelType(), None);
  expectValues(desc, {0, 0, 255, 0, 255});
  EXPECT_EQ(desc.channelCount(), 0);
}


TEST(ExportDescription, EachPixelTypeSetsItsOutputValues) {
  const struct {
    PixelType type;
    OutputValues values;
  } cases[] = {
      {SignedWord, {-32768, -32767, 32767, -32768, 32767}},
      {UnsignedByte, {0, 1, 255, 0, 255}},
      {UnsignedWord, {0, 1, 65535, 0, 65535}},
      {SignedWord, {-32768, -32767, 32767, -32768, 32767}},
  };
  // One description through every case: each switch replaces all five values.
  ExportDescription desc;
  // SignedWord comes first and last, so the switch back from an unsigned type is covered too: the
  // minimum must return from 0 to -32768.
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.type));
    desc.setPixelType(c.type);
    EXPECT_EQ(desc.pixelType(), c.type);
    expectValues(desc, c.values);
  }
}


TEST(ExportDescription, ARefusedTypeIsStoredButKeepsTheOldValues) {
  ExportDescription desc;
  desc.setPixelType(SignedWord);
  // The new type is stored before it is refused, so after the error pixelType() says Real while
  // the five values are still those of SignedWord.
  expectError([&] { desc.setPixelType(Real); }, IException::ProgrammerError,
              "Invalid export pixel type [7]");
  EXPECT_EQ(desc.pixelType(), Real);
  expectValues(desc, {-32768, -32767, 32767, -32768, 32767});
}


TEST(ExportDescription, ChannelsKeepTheirOrderAndRanges) {
  ExportDescription desc;
  CubeAttributeInput attributes(FileName("x.cub+2"));
  // addChannel returns the zero-based index of the new channel, the same index that channel()
  // takes.
  EXPECT_EQ(desc.addChannel(FileName("$TEMPORARY/red.cub"), attributes), 0);
  // Passing a minimum and a maximum is what gives a channel a custom range; the calls without them
  // leave hasCustomRange() false.
  EXPECT_EQ(desc.addChannel(FileName("green.cub"), attributes, -5.0, 300.0), 1);
  EXPECT_EQ(desc.addChannel(FileName("blue.cub"), attributes), 2);
  EXPECT_EQ(desc.channelCount(), 3);

  EXPECT_EQ(desc.channel(0).filename().original(), "$TEMPORARY/red.cub");
  EXPECT_EQ(desc.channel(0).attributes().toString(), "+2");
  EXPECT_FALSE(desc.channel(0).hasCustomRange());
  EXPECT_TRUE(desc.channel(1).hasCustomRange());
  EXPECT_EQ(desc.channel(1).inputMinimum(), -5.0);
  EXPECT_EQ(desc.channel(1).inputMaximum(), 300.0);

  // With three channels the valid indexes are 0 to 2, so these are the nearest ones outside on
  // either side.
  for (int index : {-1, 3}) {
    expectError([&] { desc.channel(index); }, IException::ProgrammerError,
                "Channel [" + QString::number(index) +
                    "] does not exist; the export has [3] channels");
  }
}


TEST(ExportDescription, ACopyIsDeepAndReappliesThePixelType) {
  ExportDescription source;
  source.setPixelType(UnsignedWord);
  CubeAttributeInput none;
  source.addChannel(FileName("a.cub"), none);
  source.addChannel(FileName("b.cub"), none, 10.0, 20.0);

  ExportDescription target;
  // The target starts with another type and more channels than the source, so leftovers would
  // show: after the assignment it must hold two channels, not three or five.
  target.setPixelType(SignedWord);
  target.addChannel(FileName("old.cub"), none);
  target.addChannel(FileName("old2.cub"), none);
  target.addChannel(FileName("old3.cub"), none);
  target = source;
  const ExportDescription copy(source);

  // The cast gives both pointers the same type, which the braced list needs because target is not
  // const and copy is.
  for (const ExportDescription *desc : {static_cast<const ExportDescription *>(&target), &copy}) {
    EXPECT_EQ(desc->pixelType(), UnsignedWord);
    expectValues(*desc, {0, 1, 65535, 0, 65535});
    ASSERT_EQ(desc->channelCount(), 2);
    EXPECT_EQ(desc->channel(0).filename().original(), "a.cub");
    EXPECT_FALSE(desc->channel(0).hasCustomRange());
    EXPECT_TRUE(desc->channel(1).hasCustomRange());
    EXPECT_EQ(desc->channel(1).inputMinimum(), 10.0);
    EXPECT_EQ(desc->channel(1).inputMaximum(), 20.0);
  }
  // The copies own their channels: a change of the source reaches neither.
  source.addChannel(FileName("c.cub"), none);
  EXPECT_EQ(copy.channelCount(), 2);

  // Copying applies the source's type again through the same check, so a description whose type
  // was never set, None or 0, cannot be copied.
  expectError([] { ExportDescription unset; ExportDescription copied(unset); },
              IException::ProgrammerError, "Invalid export pixel type [0]");
}
