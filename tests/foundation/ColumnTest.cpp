/*
 * Checks the rules that tie a Column's name, width, type, alignment and precision together, and
 * the message given when one is broken. Each combination runs as a small action through failureOf,
 * whose result is compared with the expected message, or with the fallback "none" where the action
 * should succeed. A last test shows that a refused setter leaves the earlier values in place.
 */
#include <gtest/gtest.h>

#include "FailureText.h"
#include "QtPrinting.h"

#include "Column.h"
#include "IException.h"

using namespace Tavi;
using Tavi::Testing::failureOf;

namespace {
  TEST(Column, Defaults) {
    const Column column;
    EXPECT_EQ(column.Name(), "");
    EXPECT_EQ(column.Width(), 0u);
    EXPECT_EQ(column.DataType(), Column::NoType);
    EXPECT_EQ(column.Alignment(), Column::NoAlign);
    EXPECT_EQ(column.Precision(), 4u);
  }

  TEST(Column, RefusedCombinations) {
    // A name may fill its width exactly: "Fits" passes at width 4, while "Long" is refused at
    // width 3.
    const struct {
      std::function<void()> action;
      const char *failure;
    } cases[] = {
        {[] { Column("Long", 3, Column::Real, Column::Right); },
         "**USER ERROR** Name [Long] is wider than width."},
        {[] { Column("Fits", 4, Column::Real, Column::Decimal); }, "none"},
        {[] { Column("", 0, Column::Integer, Column::Decimal); },
         "**PROGRAMMER ERROR** Decimal alignment does not make sense for integer or string "
         "values."},
        {[] {
           // The name goes in while the width is still 0; narrowing to 3 then fails because
           // "Heading" has 7 characters.
           Column column;
           column.SetName("Heading");
           column.SetWidth(3);
         },
         "**USER ERROR** Width is insufficient to contain name[Heading]."},
        {[] {
           // The order matters: Real goes with Decimal alignment, so the later change to String is
           // the call that is refused.
           Column column;
           column.SetType(Column::Real);
           column.SetAlignment(Column::Decimal);
           column.SetType(Column::String);
         },
         "**USER ERROR** Integer or string type is not sensible if alignment is Decimal."},
        {[] { Column().SetPrecision(2); },
         "**USER ERROR** Setting precision only makes sense for Decimal Alignment."},
        {[] {
           Column column;
           column.SetType(Column::Integer);
           column.SetPrecision(2);
         },
         "**USER ERROR** Setting precision only makes sense for Decimal Alignment."},
        // Width 0 never limits the name.
        {[] { Column().SetName("A very long heading indeed"); }, "none"},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(failureOf(c.action, "none"), QString(c.failure));
    }
  }

  TEST(Column, FailedSetterLeavesTheColumnUnchanged) {
    Column column("Name", 10, Column::Real, Column::Decimal);
    // Decimal alignment rules out Integer, width 2 is below the 4 characters of "Name", and the 13
    // characters of "Much too long" exceed width 10.
    EXPECT_NE(failureOf([&] { column.SetType(Column::Integer); }, "none"), "none");
    EXPECT_NE(failureOf([&] { column.SetWidth(2); }, "none"), "none");
    EXPECT_NE(failureOf([&] { column.SetName("Much too long"); }, "none"), "none");
    EXPECT_EQ(column.DataType(), Column::Real);
    EXPECT_EQ(column.Width(), 10u);
    EXPECT_EQ(column.Name(), "Name");

    column.SetPrecision(7);
    EXPECT_EQ(column.Precision(), 7u);
    // Pixel is accepted beside Decimal alignment, unlike Integer, so the precision can still be
    // set.
    column.SetType(Column::Pixel);
    column.SetPrecision(2);
    EXPECT_EQ(column.Precision(), 2u);
  }
}
