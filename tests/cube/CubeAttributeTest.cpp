/*
 * Checks how the words after a '+' in a cube file name are read, changed and written back, for
 * input cubes (band selections) and output cubes (pixel type, layout, byte order, label placement
 * and value range). Tests build an attribute from a file name or by setters, then compare its
 * typed getters and its toString() text. Several words are kept as written and interpreted only
 * when a getter asks, so an error can surface well after construction. Failures are compared as
 * rendered text, which two small helpers make possible.
 */
#include <gtest/gtest.h>

#include <functional>

#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "IException.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"

using namespace Tavi;

namespace {
  // Returns a fixed text when nothing is thrown, so an error that fails to appear shows up as a
  // mismatch with the expected message. Exceptions of other types pass through and fail the test.
  QString messageOf(const std::function<void()> &action) {
    try {
      action();
    }
    catch (IException &e) {
      return e.toString(false);
    }
    return "no error";
  }

  // Turns the vector that bands() returns into a QStringList, so it can be compared directly with
  // the expected lists.
  QStringList listOf(const std::vector<QString> &bands) {
    QStringList list;
    for (const QString &band : bands) {
      list.append(band);
    }
    return list;
  }
}

TEST(CubeAttributeInput, BandSelections) {
  // Order and repeats are kept: 5-3 counts down to 5, 4, 3 and 3,1,3 stays as it is. An empty item
  // between commas is dropped. Only commas separate bands, so +1+2 yields the single entry "1+2".
  const struct {
    const char *name;
    QStringList bands;
  } cases[] = {
      {"in.cub", {}},
      {"in.cub+2", {"2"}},
      {"in.cub+1,3-5", {"1", "3", "4", "5"}},
      {"in.cub+5-3", {"5", "4", "3"}},
      {"in.cub+4-4", {"4"}},
      {"in.cub+3,1,3", {"3", "1", "3"}},
      {"in.cub+1,,2", {"1", "2"}},
      {"in.cub+1+2", {"1+2"}},
      {"dir/in.cub+2", {"2"}},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(listOf(CubeAttributeInput(FileName(c.name)).bands()), c.bands) << c.name;
  }
  EXPECT_EQ(CubeAttributeInput(FileName("in.cub+3+5")).toString(), QString("+3+5"));
  EXPECT_EQ(CubeAttributeInput(FileName("in.cub")).toString(), QString());
}

TEST(CubeAttributeInput, BadWords) {
  // The word bsq is refused here although output attributes accept it; an input name takes band
  // selections instead.
  EXPECT_EQ(messageOf([] { CubeAttributeInput(FileName("in.cub+bsq")); }),
            QString("**ERROR** Attribute [bsq] is not recognized."));
  // Construction accepts the open range. Only bands() expands it, and the missing end then reaches
  // the integer conversion as an empty string.
  CubeAttributeInput open(FileName("in.cub+1-"));
  EXPECT_EQ(messageOf([&] { open.bands(); }),
            QString("**ERROR** Failed to convert string [] to an integer."));
  CubeAttributeInput empty;
  EXPECT_EQ(messageOf([&] { empty.addAttribute("2+3"); }),
            QString("**ERROR** Individual attributes (for example, BSQ) cannot contain the '+' "
                    "character because that is used to denote the separation of individual "
                    "attributes."));
}

TEST(CubeAttributeInput, SetBands) {
  CubeAttributeInput attribute(FileName("in.cub+7"));
  // The new selection replaces the 7 from the file name. It is stored unexpanded, so toString()
  // gives back 4-6 while bands() gives 4, 5, 6.
  attribute.setBands({"2", "4-6"});
  EXPECT_EQ(attribute.toString(), QString("+2,4-6"));
  EXPECT_EQ(listOf(attribute.bands()), (QStringList{"2", "4", "5", "6"}));
  EXPECT_EQ(attribute.bandsString(), QString("2,4,5,6"));
  // An empty selection removes the attribute altogether, leaving no lone '+' behind.
  attribute.setBands({});
  EXPECT_EQ(attribute.toString(), QString());
}

TEST(CubeAttributeOutput, Defaults) {
  CubeAttributeOutput attribute(FileName("out.cub"));
  EXPECT_EQ(attribute.byteOrder(), Lsb);
  EXPECT_EQ(attribute.fileFormat(), Cube::Tile);
  EXPECT_EQ(attribute.labelAttachment(), Attached);
  // With no word given, both propagate flags are true, and None and Null stand for "not chosen
  // here".
  EXPECT_TRUE(attribute.propagatePixelType());
  EXPECT_TRUE(attribute.propagateMinimumMaximum());
  EXPECT_EQ(attribute.pixelType(), None);
  EXPECT_TRUE(IsNullPixel(attribute.minimum()));
  EXPECT_TRUE(IsNullPixel(attribute.maximum()));
}

TEST(CubeAttributeOutput, WordsOfEachKind) {
  // Case and the hyphen in a word do not matter, and kinds combine in one name. When two words of
  // one kind meet, the last one wins: +msb+lsb gives Lsb.
  const struct {
    const char *name;
    PixelType type;
    Cube::Format format;
    ByteOrder order;
    LabelAttachment attachment;
  } cases[] = {
      {"out.cub+8bit", UnsignedByte, Cube::Tile, Lsb, Attached},
      {"out.cub+8-Bit", UnsignedByte, Cube::Tile, Lsb, Attached},
      {"out.cub+unsignedbyte", UnsignedByte, Cube::Tile, Lsb, Attached},
      {"out.cub+16BIT+bsq", SignedWord, Cube::Bsq, Lsb, Attached},
      {"out.cub+signedword+bandsequential", SignedWord, Cube::Bsq, Lsb, Attached},
      {"out.cub+real+msb+detached", Real, Cube::Tile, Msb, Detached},
      {"out.cub+32-bit+external", Real, Cube::Tile, Lsb, External},
      {"out.cub+msb+lsb+bsq+tile", None, Cube::Tile, Lsb, Attached},
  };
  for (const auto &c : cases) {
    CubeAttributeOutput attribute{FileName(c.name)};
    EXPECT_EQ(attribute.pixelType(), c.type) << c.name;
    EXPECT_EQ(attribute.fileFormat(), c.format) << c.name;
    EXPECT_EQ(attribute.byteOrder(), c.order) << c.name;
    EXPECT_EQ(attribute.labelAttachment(), c.attachment) << c.name;
  }
  // Reading picks the last word, but the text keeps both as they were written.
  EXPECT_EQ(CubeAttributeOutput(FileName("out.cub+msb+lsb")).toString(), QString("+msb+lsb"));
  EXPECT_EQ(messageOf([] { CubeAttributeOutput(FileName("out.cub+double")); }),
            QString("**ERROR** Attribute [double] is not recognized."));
}

TEST(CubeAttributeOutput, Ranges) {
  // A side left empty reads as Null. Even a bare ':' counts as a given range, so it switches
  // propagation off.
  const struct {
    const char *name;
    double minimum, maximum;
  } cases[] = {
      {"out.cub+0:255", 0.0, 255.0},       {"out.cub+:255", Null, 255.0},
      {"out.cub+0:", 0.0, Null},           {"out.cub+:", Null, Null},
      {"out.cub+1E3:2E3", 1000.0, 2000.0}, {"out.cub+-100:100", -100.0, 100.0},
  };
  for (const auto &c : cases) {
    CubeAttributeOutput attribute{FileName(c.name)};
    EXPECT_FALSE(attribute.propagateMinimumMaximum()) << c.name;
    // Exact comparison also works for the open sides, since Null compares equal to itself, unlike
    // a NaN.
    EXPECT_EQ(attribute.minimum(), c.minimum) << c.name;
    EXPECT_EQ(attribute.maximum(), c.maximum) << c.name;
  }
  // The constructor takes the word because of its colon; the number is converted only when
  // minimum() is called.
  CubeAttributeOutput bad(FileName("out.cub+E:5"));
  EXPECT_EQ(messageOf([&] { bad.minimum(); }),
            QString("**ERROR** Failed to convert string [E] to a double."));
}

TEST(CubeAttributeOutput, Setters) {
  CubeAttributeOutput attribute;
  attribute.setMinimum(5);
  EXPECT_EQ(attribute.toString(), QString("+5.0:"));
  attribute.setMaximum(10);
  EXPECT_EQ(attribute.toString(), QString("+5.0:10.0"));
  // Null clears one side and keeps the other. Once both sides are Null the whole attribute
  // disappears, as the last check shows.
  attribute.setMinimum(Null);
  EXPECT_EQ(attribute.toString(), QString("+:10.0"));
  attribute.setMaximum(Null);
  EXPECT_EQ(attribute.toString(), QString());

  CubeAttributeOutput typed(FileName("out.cub+8bit"));
  typed.setPixelType(Double);
  EXPECT_EQ(typed.toString(), QString("+Double"));
  EXPECT_TRUE(typed.propagatePixelType());
  EXPECT_EQ(typed.pixelType(), None);
  EXPECT_EQ(messageOf([&] { CubeAttributeOutput(FileName("out.cub" + typed.toString())); }),
            QString("**ERROR** Attribute [Double] is not recognized."));

  CubeAttributeOutput formats(FileName("out.cub+tile+bsq"));
  // The setter replaces both earlier format words with one, so no stale tile or bsq can compete
  // with the new choice.
  formats.setFileFormat(Cube::Bsq);
  EXPECT_EQ(formats.toString(), QString("+BandSequential"));
  formats.setByteOrder(NoByteOrder);
  EXPECT_EQ(formats.toString(), QString("+BandSequential+LSB"));
  formats.setLabelAttachment(Detached);
  EXPECT_EQ(formats.labelAttachment(), Detached);
  EXPECT_EQ(messageOf([&] { formats.setLabelAttachment(LabelAttachment(3)); }),
            QString("**PROGRAMMER ERROR** Invalid label attachment type [3]."));
}
