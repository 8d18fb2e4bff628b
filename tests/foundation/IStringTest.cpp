/*
 * Covers the string helpers of IString and the conversion between eight-bit text and QString. Many
 * operations exist as a static function that returns a new string and as a member that also
 * changes the object, so several tests check the return value and then the object itself. Tables
 * of input and expected output carry the quoting, replacing and number-reading rules. The
 * EightBitText tests then establish that bytes are read as UTF-8 where they form a valid sequence
 * and as Latin-1 elsewhere, and that a buffer can be cut without splitting a character.
 */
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

    // The member form trims the object in place as well as returning the result.
    IString text("  keep  ");
    EXPECT_EQ(text.Trim(" "), "keep");
    EXPECT_EQ(text, "keep");
  }

  TEST(IString, CaseRemoveAndConvert) {
    EXPECT_EQ(IString::UpCase("Mars b1"), "MARS B1");
    EXPECT_EQ(IString::DownCase("Mars B1"), "mars b1");
    EXPECT_EQ(IString::Remove("a-b_c-", "-_"), "abc");
    EXPECT_EQ(IString::Convert("a,b;c", ",;", ' '), "a b c");
    // Backspace and vertical tab count as white space here, besides the line breaks, tab and form
    // feed.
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
    // The force flag extends the squeezing to quoted text. In the mixed case, the double quote is
    // closed by the single one, so the blanks before d shrink; the next double quote opens again
    // and protects the two blanks before e.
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
    // Matches are taken from left to right without overlap, and the search goes on behind the
    // inserted text: "aaa" with "aa" to "b" gives "ba", not "bb". An empty search text leaves the
    // string as it is.
    for (const auto &c : cases) {
      EXPECT_EQ(IString::Replace(c.text, c.from, c.to, c.honourQuotes), c.result) << c.text;
    }
  }

  TEST(IString, ReplaceCounted) {
    // The integer argument picks the counted form, which does find matches made by its own
    // replacements: "aaaa" becomes "aaa", "aa" and then "a" after three of the five permitted
    // rounds.
    EXPECT_EQ(IString::Replace("aaaa", "aa", "a", 5), "a");
    EXPECT_EQ(IString::Replace("aaaa", "aa", "a", 1), "aaa");
    EXPECT_EQ(IString::Replace("", "a", "b", 5), "");

    IString text("x-x-x");
    EXPECT_EQ(text.Replace("x", "y", 2), "y-y-x");
    EXPECT_EQ(text, "y-y-x");
  }

  TEST(IString, TokenTakesTextBeforeFirstSeparator) {
    IString text("ab;c,d");
    // Whichever separator comes first ends the token, and it is removed along with the token. A
    // separator at the front therefore gives an empty token.
    EXPECT_EQ(text.Token(",;"), "ab");
    EXPECT_EQ(text, "c,d");

    IString leading(",b");
    EXPECT_EQ(leading.Token(","), "");
    EXPECT_EQ(leading, "b");

    IString none("abc");
    // Without a separator to find, the whole text is handed over and the object is left empty.
    EXPECT_EQ(none.Token(""), "abc");
    EXPECT_EQ(none, "");
  }

  TEST(IString, SplitWithAndWithoutEmptyEntries) {
    std::vector<std::string> tokens;
    // Even with empty entries allowed, those before the first and after the last separator are
    // left out; the one between the two commas is kept. The vector is refilled by each call, so
    // the second result holds two entries, not five.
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
    // The hexadecimal digits are the bit pattern of a single-precision number, not an integer:
    // 3F800000 is 1.0 in IEEE 754.
    EXPECT_EQ(IString::ToDouble("16#3F800000#"), 1.0);
    EXPECT_EQ(IString("7").ToInteger(), 7);

    // A leading blank is accepted above, but a trailing one is refused. 3000000000 exceeds the
    // 32-bit maximum of 2147483647, and 1.79769313486232e+308 lies just above the largest finite
    // double.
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
        // Reached when the conversion did not throw; without it such a case would pass unnoticed.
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
    EXPECT_EQ(IString(QString("caf\u00e9")), "caf\xc3\xa9");
    EXPECT_EQ(IString::ToQt("caf\xc3\xa9"), QString("caf\u00e9"));

    IString text;
    text = 42;
    EXPECT_EQ(text, "42");

    // The explicit length keeps the zero byte and what follows; built from the literal alone, the
    // string would end after "a".
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(IString::ToQt(withNul).size(), 3);
    EXPECT_EQ(IString::ToQt(std::vector<std::string>{"a", "b"}), (QStringList{"a", "b"}));
    EXPECT_EQ(IString::ToStd(QStringList{"x", "y"}), (std::vector<std::string>{"x", "y"}));
  }

  TEST(EightBitText, Utf8WhereTheBytesAreUtf8AndLatin1ElseWhere) {
    const struct {
      std::string bytes;
      QString text;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9 \xce\xa9 \xe5\x9c\xb0 \xf0\x9f\x99\x82", QString::fromUtf8("café Ω 地 🙂")},
        {"caf\xe9", QString::fromUtf8("café")},
        {"\xe9\xc3\xa9\xb0", QString::fromUtf8("éé°")},
        // A lone continuation byte, a cut sequence, an overlong form, an
        // encoded surrogate and bytes past U+10FFFF are no UTF-8.
        {"\x80", QString(QChar(0x80))},
        {"\xe2\x82", QString::fromUtf8("â\u0082")},
        {"\xe2\x82z", QString::fromUtf8("â\u0082z")},
        {"\xc0\xaf", QString::fromUtf8("À¯")},
        {"\xe0\x80\xaf", QString::fromUtf8("à\u0080¯")},
        {"\xed\xa0\x80", QString::fromUtf8("í\u00a0\u0080")},
        {"\xf4\x90\x80\x80", QString::fromUtf8("ô\u0090\u0080\u0080")},
        {"\xf8\x88\x80\x80\x80", QString::fromUtf8("ø\u0088\u0080\u0080\u0080")},
        {std::string("a\0\xc3\xa9", 4), QString::fromUtf8(std::string("a\0é", 4).c_str(), 4)},
    };
    // The choice is made sequence by sequence, not for the whole text. In E9 C3 A9 B0, E9 would
    // need continuation bytes but C3 is none, so it reads as Latin-1 é; C3 A9 is valid UTF-8 for
    // é; B0 stands alone and becomes the degree sign.
    for (const auto &c : cases) {
      EXPECT_EQ(fromEightBit(c.bytes), c.text) << c.bytes;
      EXPECT_EQ(fromEightBit(QByteArray::fromStdString(c.bytes)), c.text) << c.bytes;
    }
    EXPECT_EQ(toEightBit(QString::fromUtf8("café 🙂")), QByteArray("caf\xc3\xa9 \xf0\x9f\x99\x82"));
    EXPECT_EQ(fromEightBit(static_cast<const char *>(nullptr)), QString());
  }

  TEST(EightBitText, ACutKeepsWholeCharactersOnly) {
    const std::string text = "a\xc3\xa9\xe5\x9c\xb0\xf0\x9f\x99\x82";  // a é 地 🙂
    // At each cut, the bytes that hold whole characters.
    const int whole[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10};
    // The characters take 1, 2, 3 and 4 bytes, so there are eleven cuts from 0 to 10. A cut at 5
    // falls inside the third character and goes back to 3; changing the text means changing the
    // table.
    for (int cut = 0; cut <= static_cast<int>(text.size()); cut++) {
      EXPECT_EQ(wholeEightBitCharacters(text.data(), cut), whole[cut]) << cut;
    }
    // Bytes that lead no character are no character cut short.
    EXPECT_EQ(wholeEightBitCharacters("x\xff", 2), 2);
    // E9 can lead a three-byte sequence, so at the end of a buffer it counts as cut short,
    // although fromEightBit reads it as é when nothing follows.
    EXPECT_EQ(wholeEightBitCharacters("x\xe9", 2), 1);
    EXPECT_EQ(wholeEightBitCharacters("\x80\x80\x80\x80", 4), 4);
  }

  TEST(EightBitText, EveryCharacterRoundTripsAndLoneHighBytesAreLatin1) {
    for (int byte = 0x80; byte <= 0xff; byte++) {
      const char one = static_cast<char>(byte);
      // The length has to be given because a single char has no terminating zero.
      EXPECT_EQ(fromEightBit(&one, 1), QString(QChar(byte))) << byte;
    }
    // Every code point of each plane's edges and a stride through the rest,
    // beside ASCII and after a multi-byte character: written and read back
    // whole, and read as Qt's own UTF-8 reading reads well-formed text.
    std::vector<char32_t> codePoints;
    for (char32_t c = 1; c < 0x110000; c += (c < 0x800 ? 1 : 61)) {
      // Surrogates have no valid UTF-8 form, so they cannot make the round trip.
      if (c < 0xD800 || c > 0xDFFF) {
        codePoints.push_back(c);
      }
    }
    // These are the first and last code points around each change of encoded length, which the
    // stride of 61 could step over.
    for (char32_t edge : {0x7FU, 0x80U, 0x7FFU, 0x800U, 0xFFFFU, 0x10000U, 0x10FFFFU}) {
      codePoints.push_back(edge);
    }
    for (char32_t c : codePoints) {
      const QString text = "a" + QString::fromUcs4(&c, 1) + QString::fromUtf8("é") + QString::fromUcs4(&c, 1);
      const QByteArray bytes = toEightBit(text);
      // A fatal assertion stops at the first bad code point instead of reporting thousands.
      ASSERT_EQ(fromEightBit(bytes), text) << c;
      ASSERT_EQ(fromEightBit(bytes), QString::fromUtf8(bytes)) << c;
    }
  }
}
