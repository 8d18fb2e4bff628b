/*
 * Feeds PVL text to PvlTokenizer and compares the tokens, or the error text, with what is
 * expected. Two helpers turn a result into one string, so that the cases can stand in plain
 * tables. Loading adds to the token list of the same tokenizer, which is why the helpers use a
 * fresh one for each text.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "FailureText.h"
#include "QtPrinting.h"

#include "IException.h"
#include "PvlTokenizer.h"

using namespace Tavi;

namespace {
  //! Each token as key=value|value, tokens joined by "; ".
  QString tokensOf(const std::string &text, const QString &terminator = "End") {
    std::stringstream stream(text);
    PvlTokenizer tokenizer;
    tokenizer.Load(stream, terminator);
    QString result;
    for (const PvlToken &token : tokenizer.GetTokenList()) {
      result += (result.isEmpty() ? "" : "; ") + token.key();
      for (int i = 0; i < token.valueSize(); i++) {
        // The first value follows "=", so a key without values and a key with one empty value look
        // different: "KEY =" gives "KEY", but "L = ()" gives "L=".
        result += (i ? "|" : "=") + token.value(i);
      }
    }
    return result;
  }


  //! How tokenizing the text fails, or "no failure".
  QString failureOf(const std::string &text) {
    return Testing::failureOf([&] {
      std::stringstream stream(text);
      PvlTokenizer tokenizer;
      tokenizer.Load(stream);
    });
  }


  // A comment behind a value comes out before its keyword, one behind a bare key after it. The
  // terminator matches in any case and drops the rest, even its own value. The case with a zero
  // byte passes its length, since a plain literal would end at that byte; the zero then separates
  // tokens as a blank does.
  TEST(PvlTokenizer, Tokens) {
    const struct {
      std::string text;
      QString tokens;
    } cases[] = {
      {"A = 1 # note", "_COMMENT_=# note; A=1"},
      {"A = 1\n# note", "A=1; _COMMENT_=# note"},
      {"FLAG # note", "FLAG; _COMMENT_=# note"},
      {"/* c */ A = 1\nB = 2 /* d", "_COMMENT_=/* c */ A = 1; _COMMENT_=/* d; B=2"},
      {"A = 1\nend = 5\nB = 2", "A=1; end"},
      {"KEY", "KEY"},
      {"KEY =", "KEY"},
      {"KEY\n= 5", "KEY=5"},
      {"Group = G\nX = 1\nEnd_Group", "Group=G; X=1; End_Group"},
      {"L = (1, (2,3), \"x  y\")", "L=1|(2,3)|x  y"},
      {"L = ()", "L="},
      {"L = (1,)", "L=1|"},
      {"L = (a b, c)", "L=ab|c"},
      {"L = {1, {2}}", "L=1|{2}"},
      {"Q = \"abc\n  def\"", "Q=abc def"},
      {"Q = \"abc\ndef\"", "Q=abcdef"},
      {"Q = \"a\n, b\"", "Q=a, b"},
      {"Q = 'one two'", "Q=one two"},
      {std::string("A\t=\t1\0B = 2", 12), "A=1; B=2"},
      {"a/b = c", "a/b=c"},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(tokensOf(c.text), c.tokens) << c.text;
    }
  }


  TEST(PvlTokenizer, QuotedTextOfManyLinesIsFoldedInOnePass) {
    // 40,000 lines of a quoted description: each fold used to copy the
    // whole text, which took minutes for a text this long.
    std::string text = "Q = \"";
    QString folded;
    for (int i = 0; i < 40000; i++) {
      // The blank, the line end and the indentation fold into a single blank, so two such lines
      // and the end give "word word end".
      text += "word \r\n  ";
      folded += i ? " word" : "word";
    }
    text += "end\"";
    EXPECT_EQ(tokensOf(text), "Q=" + folded + " end");
  }


  TEST(PvlTokenizer, Failures) {
    const struct {
      std::string text;
      QString error;
    } cases[] = {
      {"A = 1\n\x01", "**ERROR** ASCII data expected but found unprintable (binary) data."},
      {"A = \"open",
       "**ERROR** Keyword [A] has bad value.\n**ERROR** Missing delimiter [\"] at or near [open]."},
      {"A = 'open", "**ERROR** Keyword [A] has bad value."},
      {"A = (1, 2",
       "**ERROR** Keyword [A] has bad value.\n**ERROR** Missing delimiter [)] at or near [1, 2]."},
      {"A = (1, \"x)",
       "**ERROR** Keyword [A] has bad value.\n**ERROR** Missing delimiter [\"] at or near [1, ]."},
      // The text shown is cut before a letter it would split: here an emoji.
      {"A = \"aaaaaaaaaaaaaaaaaaa\xf0\x9f\x99\x82 and on",
       "**ERROR** Keyword [A] has bad value.\n"
       "**ERROR** Missing delimiter [\"] at or near [aaaaaaaaaaaaaaaaaaa ...]."},
    };
    // Errors are chained: the outer line names the keyword, the inner one the delimiter and the
    // text after the opening one. An unclosed apostrophe gives the outer line only.
    for (const auto &c : cases) {
      EXPECT_EQ(failureOf(c.text), c.error) << c.text;
    }
  }


  TEST(PvlTokenizer, LoadsAppendAndClearEmpties) {
    PvlTokenizer tokenizer;
    std::stringstream first("A = 1");
    std::stringstream second("B = 2");
    tokenizer.Load(first);
    tokenizer.Load(second);
    ASSERT_EQ(tokenizer.GetTokenList().size(), 2u);
    EXPECT_EQ(tokenizer.GetTokenList()[1].keyUpper(), "B");
    tokenizer.Clear();
    EXPECT_TRUE(tokenizer.GetTokenList().empty());

    PvlToken token("key");
    token.addValue("value");
    EXPECT_EQ(token.valueUpper(0), "VALUE");
    try {
      // The token has one value, so index 1 is just past the end and throws instead of returning
      // an empty string.
      token.value(1);
      FAIL();
    }
    catch (IException &e) {
      EXPECT_EQ(e.errorType(), IException::ProgrammerError);
    }
    token.valueClear();
    EXPECT_EQ(token.valueSize(), 0);
  }
}
