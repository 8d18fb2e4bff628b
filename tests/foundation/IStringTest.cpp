#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QtPrinting.h"

#include "IException.h"
#include "IString.h"

using namespace Tavi;

namespace {
  TEST(IString, TrimmingRemovesOnlyTheEnds) {
    EXPECT_EQ(IString::TrimHead(" ", "   "), "");
    EXPECT_EQ(IString::TrimHead(" \t", " \t a b "), "a b ");
    EXPECT_EQ(IString::TrimTail(" ", " a b  "), " a b");
    EXPECT_EQ(IString::Trim("xy", "xyaxbyx"), "axb");

    IString text("  keep  ");
    EXPECT_EQ(text.Trim(" "), "keep");
    EXPECT_EQ(text, "keep");
  }

  TEST(IString, CaseRemoveAndConvert) {
    EXPECT_EQ(IString::UpCase("Mars b1"), "MARS B1");
    EXPECT_EQ(IString::DownCase("Mars B1"), "mars b1");
    EXPECT_EQ(IString::Remove("a-b_c-", "-_"), "abc");
    EXPECT_EQ(IString::Convert("a,b;c", ",;", ' '), "a b c");
    EXPECT_EQ(IString::ConvertWhiteSpace("a\nb\rc\td\fe\vf\bg"), "a b c d e f g");
    EXPECT_TRUE(IString::Equal("SpacecraftName", "SPACECRAFTNAME"));
    EXPECT_FALSE(IString::Equal("abc", "abcd"));
    EXPECT_TRUE(IString("abc").Equal("ABC"));
  }

  TEST(IString, CompressAndQuotes) {
    const struct {
      const char *text;
      bool force;
      const char *result;
    } cases[] = {
        {"a  'b  c'  d", false, "a 'b  c' d"},
        {"a  'b  c'  d", true, "a 'b c' d"},
        // Quotes of either kind pair up in order, and an unclosed one keeps the rest.
        {"a  \"b  c'  d\"  e", false, "a \"b  c' d\"  e"},
        {"   ", true, " "},
        {"a 'open  end", false, "a 'open  end"},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(IString::Compress(c.text, c.force), c.result) << c.text;
    }
  }

  TEST(IString, ReplaceHonouringQuotes) {
    const struct {
      const char *text;
      const char *from;
      const char *to;
      bool honourQuotes;
      const char *result;
    } cases[] = {
        {"x 'a' x 'b' x", "x", "y", true, "y 'a' y 'b' y"},
        {"'x' x", "x", "y", true, "'x' y"},
        {"'x' x", "x", "y", false, "'y' y"},
        {"aaa", "aa", "b", false, "ba"},
        {"abab", "ab", "b", false, "bb"},
        // A replacement that holds the searched text must still end.
        {"a.a", "a", "aa", false, "aa.aa"},
        {"abc", "", "x", false, "abc"},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(IString::Replace(c.text, c.from, c.to, c.honourQuotes), c.result) << c.text;
    }
  }

  TEST(IString, ReplaceCounted) {
    EXPECT_EQ(IString::Replace("aaaa", "aa", "a", 5), "a");
    EXPECT_EQ(IString::Replace("aaaa", "aa", "a", 1), "aaa");
    EXPECT_EQ(IString::Replace("", "a", "b", 5), "");

    IString text("x-x-x");
    EXPECT_EQ(text.Replace("x", "y", 2), "y-y-x");
    EXPECT_EQ(text, "y-y-x");
  }

  TEST(IString, TokenTakesTextBeforeFirstSeparator) {
    IString text("ab;c,d");
    EXPECT_EQ(text.Token(",;"), "ab");
    EXPECT_EQ(text, "c,d");

    IString leading(",b");
    EXPECT_EQ(leading.Token(","), "");
    EXPECT_EQ(leading, "b");

    IString none("abc");
    EXPECT_EQ(none.Token(""), "abc");
    EXPECT_EQ(none, "");
  }

  TEST(IString, SplitWithAndWithoutEmptyEntries) {
    std::vector<std::string> tokens;
    EXPECT_EQ(IString::Split(',', ",a,,b,", tokens, true), 3);
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(IString::Split(',', ",a,,b,", tokens, false), 2);
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(IString::Split(',', "", tokens), 0);
    EXPECT_TRUE(tokens.empty());
  }

  TEST(IString, WholeTextNumberReads) {
    EXPECT_EQ(IString::ToInteger(" 12"), 12);
    EXPECT_EQ(IString::ToBigInteger("-9000000000"), -9000000000LL);
    EXPECT_EQ(IString::ToDouble("2.5e3"), 2500.0);
    EXPECT_EQ(IString::ToDouble("16#3F800000#"), 1.0);
    EXPECT_EQ(IString("7").ToInteger(), 7);

    const struct {
      std::string text;
      int which;
      const char *message;
    } failures[] = {
        {"12 ", 0, "**ERROR** Failed to convert string [12 ] to an integer."},
        {"3000000000", 0, "**ERROR** Failed to convert string [3000000000] to an integer."},
        {"1x", 1, "**ERROR** Failed to convert string [1x] to a big integer."},
        {"1.79769313486232e+308", 2,
         "**ERROR** Failed to convert string [1.79769313486232e+308] to a double."},
        {"16#XYZ#", 2, "**ERROR** Failed to convert HEX string [16#XYZ#] to a double."},
    };
    for (const auto &c : failures) {
      try {
        if (c.which == 0) {
          IString::ToInteger(c.text);
        }
        else if (c.which == 1) {
          IString::ToBigInteger(c.text);
        }
        else {
          IString::ToDouble(c.text);
        }
        ADD_FAILURE() << "no failure for " << c.text;
      }
      catch (IException &e) {
        EXPECT_EQ(e.toString(false), QString(c.message));
      }
    }
  }

  TEST(IString, ConstructionAndQtConversion) {
    EXPECT_EQ(IString(-5), "-5");
    EXPECT_EQ(IString(BigInt(123456789012LL)), "123456789012");
    EXPECT_EQ(IString(0.5), "0.5");
    EXPECT_EQ(IString(1.0 / 3.0, 5), "0.33333");
    EXPECT_EQ(IString(QString("caf\u00e9")).size(), 4u);

    IString text;
    text = 42;
    EXPECT_EQ(text, "42");

    const std::string withNul("a\0b", 3);
    EXPECT_EQ(IString::ToQt(withNul).size(), 3);
    EXPECT_EQ(IString::ToQt(std::vector<std::string>{"a", "b"}), (QStringList{"a", "b"}));
    EXPECT_EQ(IString::ToStd(QStringList{"x", "y"}), (std::vector<std::string>{"x", "y"}));
  }
}
