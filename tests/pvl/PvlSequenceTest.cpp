/*
 * Moves lists of strings between PvlSequence rows and the array values of a PvlKeyword, in both
 * directions. Text such as "(a, b)" is split into one row, and a row assigned to a keyword becomes
 * one parenthesised value. One test also takes such values through a label that is written and
 * read again, since parentheses mean different things in parsed text and in memory.
 */
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "QtPrinting.h"

#include "IException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "PvlSequence.h"

using namespace Tavi;

namespace {
  TEST(PvlSequence, RowsFromKeywordValues) {
    PvlSequence sequence;
    std::vector<QString> first = {"x"};
    sequence += first;
    PvlKeyword key("K");
    key.addValue("(1, 2, 3)");
    key.addValue("(a, b)");
    // Assigning a keyword appends one row per value and keeps what is there: row 0 is still "x",
    // and the two values become rows 1 and 2.
    sequence = key;
    ASSERT_EQ(sequence.Size(), 3);
    EXPECT_EQ(sequence[0], std::vector<QString>({"x"}));
    EXPECT_EQ(sequence[1], std::vector<QString>({"1", "2", "3"}));
    EXPECT_EQ(sequence[2], std::vector<QString>({"a", "b"}));

    sequence += "(\"x y\", z)";
    sequence += "(10 <m>, 20 <m>)";
    sequence += "bare";
    EXPECT_EQ(sequence[3], std::vector<QString>({"x y", "z"}));
    // Units are dropped: "10 <m>" leaves only "10" in the row.
    EXPECT_EQ(sequence[4], std::vector<QString>({"10", "20"}));
    EXPECT_EQ(sequence[5], std::vector<QString>({"bare"}));
    EXPECT_THROW(sequence[6], IException);
  }


  TEST(PvlSequence, OneItemGroupsKeepTheirParenthesesInsideALabel) {
    std::stringstream text("Object = O\n"
                           "  Group = G\n"
                           "    Rows = ((x), (y, z))\n"
                           "    One = (x)\n"
                           "  End_Group\n"
                           "End_Object\n"
                           "End\n");
    Pvl label;
    text >> label;
    PvlGroup &group = label.findObject("O").findGroup("G");

    // Inside an array a group is one value, brackets included.
    ASSERT_EQ(group["Rows"].size(), 2);
    EXPECT_EQ(group["Rows"][0], "(x)");
    EXPECT_EQ(group["Rows"][1], "(y, z)");
    PvlSequence rows;
    rows = group["Rows"];
    EXPECT_EQ(rows[0], std::vector<QString>({"x"}));
    EXPECT_EQ(rows[1], std::vector<QString>({"y", "z"}));

    std::stringstream written;
    written << label;
    Pvl reread;
    written >> reread;
    const PvlKeyword &rowsAgain = reread.findObject("O").findGroup("G")["Rows"];
    ASSERT_EQ(rowsAgain.size(), 2) << written.str();
    EXPECT_EQ(rowsAgain[0], "(x)");
    EXPECT_EQ(rowsAgain[1], "(y, z)");

    // Alone, the parentheses are the array's own: one value x.
    ASSERT_EQ(group["One"].size(), 1);
    EXPECT_EQ(group["One"][0], "x");

    // A value set in memory is text and comes back as it was put in.
    PvlSequence single;
    single += "(x)";
    // The row {x} becomes the value "(x)". Parsing would have stripped these parentheses, as for
    // One above, but assignment does not parse.
    group["One"] = single;
    EXPECT_EQ(label.findObject("O").findGroup("G")["One"][0], "(x)");
  }


  TEST(PvlSequence, NumbersAndBackToAKeyword) {
    PvlSequence sequence;
    std::vector<int> integers = {1, -2};
    std::vector<double> doubles = {0.5, 1e14, 1.0 / 3.0};
    std::vector<QString> texts = {"a b"};
    std::vector<QString> none;
    sequence += integers;
    sequence += doubles;
    sequence += texts;
    sequence += none;
    EXPECT_EQ(sequence[1], std::vector<QString>({"0.5", "1.0e+14", "0.33333333333333"}));

    PvlKeyword key("K", "old", "m");
    key.addComment("kept");
    // Assignment replaces the value "old" and its unit, yet the name's comment stays. Each row
    // gives one value, and the empty row still counts, as "()".
    key = sequence;
    ASSERT_EQ(key.size(), 4);
    EXPECT_EQ(key[0], "(1, -2)");
    // The item is quoted because of its blank; without the quotes it could not be read back as one
    // item.
    EXPECT_EQ(key[2], "(\"a b\")");
    EXPECT_EQ(key[3], "()");
    EXPECT_EQ(key.unit(0), "");
    EXPECT_EQ(key.comments(), 1);
  }


  TEST(PvlSequence, RejectedTextAppendsNothing) {
    PvlSequence sequence;
    try {
      sequence += "(1, 2";
      FAIL();
    }
    catch (IException &e) {
      EXPECT_EQ(e.toString(false),
                "**ERROR** Error in PVL file on line [1].\n"
                "**ERROR** The PVL keyword [temp = (1, 2] does not appear to be a valid Pvl "
                "Keyword.");
    }
    // The text is parsed before a row is added, so the failure leaves no half-filled row behind.
    EXPECT_EQ(sequence.Size(), 0);
  }
}
