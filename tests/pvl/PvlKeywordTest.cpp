/*
 * Exercises PvlKeyword by itself, without a label or stream: name rules and styles, loose name
 * matching, units kept beside values, index checks, null values, comments and copying. Failures
 * are compared as whole strings through failureOf, which takes a lambda, so rewording a message in
 * the library breaks these tests. Each test builds its own keywords and shares no state with the
 * others.
 */
#include <gtest/gtest.h>

#include "FailureText.h"
#include "QtPrinting.h"

#include "IException.h"
#include "PvlKeyword.h"

using namespace Tavi;
using Tavi::Testing::failureOf;

namespace {
  TEST(PvlKeyword, NamesAreTrimmedAndMayNotHoldWhiteSpace) {
    EXPECT_EQ(PvlKeyword("  Gain  ").name(), "Gain");
    EXPECT_EQ(PvlKeyword("").name(), "");
    EXPECT_EQ(failureOf([] { PvlKeyword("Line Gain"); }),
              "**USER ERROR** [Line Gain] is invalid. Keyword name cannot contain whitespace.");
    try {
      PvlKeyword("Line\tGain");
      FAIL();
    }
    catch (IException &e) {
      EXPECT_EQ(e.errorType(), IException::UserError);
    }
  }


  TEST(PvlKeyword, LooseNameEquality) {
    EXPECT_TRUE(PvlKeyword::stringEqual("Start_Time", "START TIME"));
    EXPECT_TRUE(PvlKeyword::stringEqual("starttime", "Start_Time"));
    // Blanks, tabs and underscores are skipped in the comparison, so a name made only of them
    // equals the empty name.
    EXPECT_TRUE(PvlKeyword::stringEqual("_ _\t", ""));
    EXPECT_FALSE(PvlKeyword::stringEqual("StartTime", "StopTime"));
    // Operator == looks at names alone; the differing values 1 and 2 do not matter.
    EXPECT_TRUE(PvlKeyword("Start_Time", "1") == PvlKeyword("STARTTIME", "2"));
    EXPECT_TRUE(PvlKeyword() == PvlKeyword());
    EXPECT_FALSE(PvlKeyword() == PvlKeyword("_"));
    EXPECT_TRUE(PvlKeyword() != PvlKeyword("_"));
  }


  TEST(PvlKeyword, NameStyles) {
    EXPECT_EQ(PvlKeyword::toPvl("SpacecraftName"), "SPACECRAFT_NAME");
    // An underscore already in the name means it is only upper-cased. Without one, each capital
    // after the first letter starts a word, so the run NAME comes apart as N_A_M_E.
    EXPECT_EQ(PvlKeyword::toPvl("ABC_Def"), "ABC_DEF");
    EXPECT_EQ(PvlKeyword::toPvl("SpacecraftNAME"), "SPACECRAFT_N_A_M_E");
    EXPECT_EQ(PvlKeyword::reform("SpacecraftName"), "SPACECRAFT_NAME");
    EXPECT_EQ(PvlKeyword::toIPvl("SPACECRAFT_NAME"), "SpacecraftName");
    EXPECT_EQ(PvlKeyword::toIPvl("spacecraftName"), "SpacecraftName");
  }


  TEST(PvlKeyword, UnitsFollowTheirValues) {
    PvlKeyword key("K");
    key.addValue("1");
    key.addValue("2");
    // While no unit is stored, even an index past the two values gives an empty unit. The unit
    // added with the third value brings in the range check, so index 3 fails below.
    EXPECT_EQ(key.unit(7), "");
    key.addValue("3", "m");
    EXPECT_EQ(key.unit(0), "");
    EXPECT_EQ(key.unit(2), "m");
    EXPECT_EQ(failureOf([&] { key.unit(3); }),
              "**PROGRAMMER ERROR** Array subscript [3] is out of array bounds.");

    PvlKeyword empty("E");
    // Units set on a keyword without values are not remembered for a value added later.
    empty.setUnits("m");
    EXPECT_EQ(empty.size(), 0);
    empty.addValue("5");
    EXPECT_EQ(empty.unit(0), "");

    PvlKeyword twins("T");
    twins.addValue("07");
    twins.addValue("7");
    // The value is matched as text, not as a number, so "7" passes over "07" and the unit lands on
    // index 1.
    twins.setUnits("7", "m");
    EXPECT_EQ(twins.unit(0), "");
    EXPECT_EQ(twins.unit(1), "m");
    EXPECT_EQ(failureOf([&] { twins.setUnits("8", "m"); }),
              "**PROGRAMMER ERROR** PvlKeyword::setUnits called with value [8] which does not "
              "exist in this Keyword.");

    PvlKeyword single("S", "", "");
    EXPECT_EQ(single.size(), 1);
    single.setValue("4", "km");
    EXPECT_EQ(single.size(), 1);
    EXPECT_EQ(single.unit(), "km");
    // Assigning a plain string replaces the value and drops its unit, here km.
    single = QString("5");
    EXPECT_EQ(single.unit(), "");
  }


  TEST(PvlKeyword, IndexErrors) {
    PvlKeyword key("Gain", "5");
    // The const reference selects the const operator[], whose message does not name the keyword.
    const PvlKeyword &readOnly = key;
    EXPECT_EQ(failureOf([&] { readOnly[1]; }),
              "**PROGRAMMER ERROR** Array subscript [1] is out of array bounds.");
    EXPECT_EQ(failureOf([&] { key[-1]; }),
              "**PROGRAMMER ERROR** Array subscript [-1] is out of array boundsfor Keyword [Gain].");
    EXPECT_EQ(failureOf([&] { QString(PvlKeyword("None")); }),
              "**PROGRAMMER ERROR** Array subscript [0] is out of array bounds.");
    EXPECT_EQ(int(key), 5);
    EXPECT_DOUBLE_EQ(double(PvlKeyword("R", "2.5")), 2.5);
    EXPECT_EQ(failureOf([] { int(PvlKeyword("R", "x")); }),
              "**ERROR** Failed to convert string [x] to an integer.");
    key[0] = "6";
    EXPECT_EQ(QString(key), "6");
  }


  TEST(PvlKeyword, NullValues) {
    // Without values a keyword is null at whatever index is asked, even -4; once it holds one, an
    // index past the end throws.
    EXPECT_TRUE(PvlKeyword("K").isNull(-4));
    for (const char *text : {"null", " NULL ", "N_U_L_L", "", " _ ", "\"\"", "''"}) {
      EXPECT_TRUE(PvlKeyword("K", text).isNull()) << text;
    }
    for (const char *text : {"0", "None"}) {
      EXPECT_FALSE(PvlKeyword("K", text).isNull()) << text;
    }
    EXPECT_THROW(PvlKeyword("K", "1").isNull(1), IException);
    EXPECT_TRUE(PvlKeyword("K", "Red").isEquivalent("RED"));
    EXPECT_THROW(PvlKeyword("K", "Red").isEquivalent("RED", 1), IException);
  }


  TEST(PvlKeyword, CommentsKeepOrAddTheirMarker) {
    PvlKeyword key("K");
    EXPECT_EQ(key.comment(3), "");
    // Text that already starts with a comment marker is kept as it is; the rest gets "#" in front.
    // A lone "/" is no marker and becomes "# /".
    for (const char *text : {"", "x", "#x", "/* x */", "// x", "/"}) {
      key.addComment(text);
    }
    const char *expected[] = {"#", "# x", "#x", "/* x */", "// x", "# /"};
    ASSERT_EQ(key.comments(), 6);
    for (int i = 0; i < 6; i++) {
      EXPECT_EQ(key.comment(i), expected[i]);
    }
    EXPECT_THROW(key.comment(6), IException);
    key.clearComment();
    EXPECT_EQ(key.comments(), 0);
  }


  TEST(PvlKeyword, WrappedCommentsHoldAtMost71Characters) {
    QString words;
    for (int i = 0; i < 30; i++) {
      words += (i ? " " : "") + QString("abcdefghi");
    }
    PvlKeyword key("K");
    key.addCommentWrapped(words);
    // Seven words of 9 letters, six blanks and the leading "# " make 63 + 6 + 2 = 71 characters;
    // an eighth word would need 81. Thirty words thus fill four lines and leave two words for a
    // fifth.
    const QString seven = "# abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi";
    ASSERT_EQ(key.comments(), 5);
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(key.comment(i), seven);
    }
    EXPECT_EQ(key.comment(4), "# abcdefghi abcdefghi");
  }


  TEST(PvlKeyword, CopiesAreDeep) {
    PvlKeyword source("K", "1", "m");
    source.addComment("c");
    PvlKeyword copy(source);
    copy.addComment("d");
    copy.setUnits("km");
    EXPECT_EQ(source.comments(), 1);
    EXPECT_EQ(source.unit(), "m");
    // Self-assignment must keep value and comment; clearing the target before copying would lose
    // both.
    const PvlKeyword &alias = source;
    source = alias;
    EXPECT_EQ(source.size(), 1);
    EXPECT_EQ(source.comment(0), "# c");
  }
}
