/*
 * Checks the conversion between a QColor and its eight-digit "#rrggbbaa" text in both directions,
 * together with the pattern for that text. Accepted and refused texts share one table, so a
 * further form of input needs just another row.
 */
#include <gtest/gtest.h>

#include "QtPrinting.h"

#include "Color.h"
#include "IException.h"

using namespace Tavi;

namespace {
  TEST(Color, ToText) {
    EXPECT_EQ(Color::toRGBAString(QColor(255, 0, 0, 255)), "#ff0000ff");
    // Alpha comes last, and a channel below 16 keeps its leading zero: 1, 2, 171, 0 becomes 01,
    // 02, ab, 00.
    EXPECT_EQ(Color::toRGBAString(QColor(1, 2, 171, 0)), "#0102ab00");
  }

  TEST(Color, FromText) {
    const struct {
      const char *text;
      bool valid;
      QColor color;
    } cases[] = {
        {"#ff0000ff", true, QColor(255, 0, 0, 255)},
        {"#FF0000FF", true, QColor(255, 0, 0, 255)},
        {"#0102aB00", true, QColor(1, 2, 171, 0)},
        {"#ff0000f", false, QColor()},
        {"#ff0000ff0", false, QColor()},
        {"ff0000ff", false, QColor()},
        {" #ff0000ff", false, QColor()},
        {"#ff0000ff ", false, QColor()},
        {"#gg0000ff", false, QColor()},
    };
    for (const auto &c : cases) {
      const QColor color = Color::fromRGBAString(c.text);
      EXPECT_EQ(color.isValid(), c.valid) << c.text;
      // A refused text gives an invalid QColor, not an exception, so there is no colour to
      // compare.
      if (c.valid) {
        EXPECT_EQ(color, c.color) << c.text;
        EXPECT_EQ(color.alpha(), c.color.alpha()) << c.text;
      }
    }
  }

  TEST(Color, InvalidColourHasNoText) {
    try {
      Color::toRGBAString(QColor());
      // Reached only when nothing was thrown; FAIL records the failure and returns from the test.
      FAIL() << "an invalid colour was converted";
    }
    catch (IException &e) {
      EXPECT_EQ(e.errorType(), IException::UnclassifiedError);
      EXPECT_EQ(e.toString(false),
                "**ERROR** Can not convert an invalid color to an RGBA string.  There is no string "
                "representation of an invalid color.");
    }
  }

  TEST(Color, FormatIsExact) {
    EXPECT_TRUE(Color::colorRGBAFormat().exactMatch("#00000000"));
    EXPECT_EQ(Color::colorRGBAFormat().pattern(), "^#[0-9a-fA-F]{8}$");
  }
}
