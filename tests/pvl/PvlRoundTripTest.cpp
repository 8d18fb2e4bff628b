// Labels written and read back keep every keyword and value exactly,
// whatever the names and values hold where the writer wraps lines.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "QtPrinting.h"

#include "Pvl.h"
#include "PvlKeyword.h"

using namespace Tavi;

namespace {
  Pvl read(const std::string &text) {
    std::istringstream in(text);
    Pvl label;
    in >> label;
    return label;
  }

  std::string written(Pvl &label) {
    std::ostringstream out;
    out << label;
    return out.str();
  }

  //! Every keyword's name and values, one line each, for comparing labels whole.
  QString contents(const Pvl &label) {
    QString text;
    for (int i = 0; i < label.keywords(); i++) {
      const PvlKeyword &keyword = label[i];
      text += keyword.name() + ":";
      for (int v = 0; v < keyword.size(); v++) {
        text += "[" + keyword[v] + "]";
      }
      text += "\n";
    }
    return text;
  }

  //! Written and read back, the label is written the same again.
  void expectWrittenTheSameTwice(const char *text) {
    Pvl original = read(text);
    const std::string once = written(original);
    Pvl again = read(once);
    EXPECT_EQ(written(again), once) << text;
  }

  //! Written, the label reads back with the same contents and is written the same again.
  void expectReadsBackUnchanged(const char *text) {
    Pvl original = read(text);
    const std::string once = written(original);
    Pvl again;
    ASSERT_NO_THROW(again = read(once)) << text << once;
    EXPECT_EQ(contents(again), contents(original)) << text << once;
    EXPECT_EQ(written(again), once) << text;
  }
}

TEST(PvlRoundTrip, WrappedValuesReadBackUnchanged) {
  const std::string longName(130, 'N');
  const struct {
    const char *what;
    std::string text;
  } cases[] = {
      {"runs of blanks inside quotes",
       "NOTE = \"" + std::string(20, 'a') + std::string(40, ' ') + "b  c   d" +
           std::string(60, 'e') + "\"\n"},
      {"form feeds where a line would break",
       "NOTE = \"A value over " + std::string(50, 'p') + "\f\f\f\f\f two lines " +
           std::string(40, 'q') + "\"\n"},
      {"comment marks where a continuation line would start",
       "NOTE = \"" + std::string(60, 'a') + " #b //c /*d*/ " + std::string(70, 'e') + "\"\n"},
      {"a name longer than the line", longName + " = Null\n" + longName + " = (abc, \"d e f\")\n"},
      {"a quoted value of blanks only", "X = (\"" + std::string(100, ' ') + "\", 1)\n"},
  };
  for (const auto &c : cases) {
    Pvl original = read(c.text);
    const std::string once = written(original);
    Pvl again = read(once);
    EXPECT_EQ(contents(again), contents(original)) << c.what << "\n" << once;
    EXPECT_EQ(written(again), once) << c.what;
  }
}

TEST(PvlRoundTrip, LoneBracketedValuesReadBackUnchanged) {
  // The one value of each keyword is an array group kept as text; written
  // bare, each would read back as other values or not at all.
  const char *cases[] = {
      "A = ((1, 0, 0sureDuration      = 95.0 <MI>))\n",
      "A = ((x))\n",
      "A = (())\n",
      "A = ({x})\n",
      "A = ((1,2))\n",
      "A = ((1 <m>, 2)) <s>\n",
      "A = ({(a)})\n",
      "A = ((a, 'b))\nB = 1\n",
      "Group = ((1, 2))\n  A = 1\nEnd_Group\n",
      "Object = ({x, y})\nEnd_Object\n",
  };
  for (const char *text : cases) {
    expectReadsBackUnchanged(text);
  }
}

TEST(PvlRoundTrip, QuotedValuesThatLookBareReadBackUnchanged) {
  // Each value needs its quotes although it holds no blank, bracket, comma
  // or "=": bare, it opens a quote or a unit, splits at a tab or loses the
  // white space at its ends.
  const char *cases[] = {
      "A = \"'abc\"\nB = 1\n", "A = '\"abc'\nB = 1\n", "A = \"<abc\"\nB = 1\n",
      "A = \"a<b\"\n",          "A = \"a\tb\"\n",         "A = \"\fb\"\n",
      "A = \"b\f\"\n",          "A = (\"'x\", \"y<\")\n",
  };
  for (const char *text : cases) {
    expectReadsBackUnchanged(text);
  }

  // Line ends are dropped from written values; what is left decides the quotes.
  for (const char *text : {"A = \"\rb\"\n", "A = \"\r\"\nB = 1\n"}) {
    expectWrittenTheSameTwice(text);
  }
}

TEST(PvlRoundTrip, CommentMarksInsideQuotesAreText) {
  // A line ends after a closed block comment; inside a keyword's text the
  // rest of that line must come back as it stood, blanks and all.
  const char *cases[] = {
      "A = \"/?cd(/**/\"\nB = 1\n",
      "A = '/* x */'\n",
      "A = (\"/*\", \"*/\", c) /* a comment */\n",
      "A = \"x /* y\"\nB = \"*/\"\n",
      "# b //c /*d*/ e]f\nA = 1\n",
      "// it's /* d */ e\nA = 1\n",
      "K = ((1, 2), (3, x #/*/B/*ooo = 4))\n",
      "A = \"a/*d*/e\"\nB = \"x///*//y\"\n",
  };
  for (const char *text : cases) {
    expectReadsBackUnchanged(text);
  }
  EXPECT_EQ(read("A = \"/?cd(/**/\"\n")["A"][0], "/?cd(/**/");
  EXPECT_EQ(read("A = \"x /* y */   z\"\n")["A"][0], "x /* y */   z");
  EXPECT_EQ(read("A = \"x /* y */   \n  z\"\n")["A"][0], "x /* y */ z");

  // Wrapped, a quoted value goes on at the start of the next line, where a
  // comment mark is still text.
  const std::string longValue = "NOTE = \"" + std::string(60, 'a') + " b /**/" +
                                std::string(60, 'o') + " # x //-" + std::string(70, 'e') + "\"\n";
  expectReadsBackUnchanged(longValue.c_str());
  EXPECT_EQ(read("A = \"x\n/* y */z\n# w\"\n")["A"][0], "x /* y */z # w");

  // A unit spread over lines keeps its comment marks as text too.
  const std::string longUnit = "A = 2 <BYTE " + std::string(70, 'u') + " x #/*/B/* c>\nB = 1\n";
  expectReadsBackUnchanged(longUnit.c_str());
  EXPECT_EQ(read("A = 2 <m\n# x>\n")["A"].unit(), "m # x");
}

TEST(PvlRoundTrip, BracketedValuesWithBothQuoteKindsAreWrittenTheSameTwice) {
  // Written, the quotes inside are made one kind; the choice between bare
  // and quoted brackets is made on the value so made.
  for (const char *text : {"A = ((1, 0su''b\"lin''))\n", "A = ((x, \"y' z))\n"}) {
    expectWrittenTheSameTwice(text);
  }
}

TEST(PvlRoundTrip, UnitsOfLineEndsOnlyAreLeftOut) {
  Pvl label;
  PvlKeyword keyword("A", "1", "\r\r");
  keyword.addValue("2", "\r\r");
  label.addKeyword(keyword);
  PvlKeyword blank("B", "3", " \n ");
  label.addKeyword(blank);
  const std::string once = written(label);
  EXPECT_EQ(once.find('<'), std::string::npos) << once;
  Pvl again = read(once);
  EXPECT_EQ(written(again), once);
}

TEST(PvlRoundTrip, NamesAreKeptTrimmedThoughTheyCannotBeWrittenBack) {
  // Kept trimmed, each name begins with a control character, so a written
  // label would end before it; it is read all the same.
  EXPECT_EQ(contents(read("P = 1\n  \" \x04" "b\"\n")), "P:[1]\n\x04" "b:\n");
  EXPECT_EQ(contents(read("\x1e#\x0b= 1\n")), "\x1e#:[1]\n");
}

TEST(PvlRoundTrip, TrailingBlockCommentsReadBackUnchanged) {
  // The writer puts a trailing comment before its keyword, where block
  // comments read with blanks inside their markers and lined up.
  const char *cases[] = {
      "A = //c /*d*/\nB = 1\n",
      "/* a */\nA = 1 /* longer */\n",
      "/* a much longer one */\nA = 1 /*b*/\n",
      "A = 1 /* open\nmore*/\n",
      "A = 1 /**/\nB = 2\n",
      "A = 1 /*   wide   */\n",
      "A = 1 #c\n",
  };
  for (const char *text : cases) {
    Pvl original = read(text);
    const std::string once = written(original);
    Pvl again = read(once);
    EXPECT_EQ(written(again), once) << text;
  }
  EXPECT_EQ(read("A = 1 /*d*/\n")["A"].comment(0), "/* d */");
}

TEST(PvlRoundTrip, KeywordWithoutValueWritesAsItsNullValueReadBack) {
  const std::string name(130, 'K');
  Pvl label = read(name + "\nEnd\n");
  Pvl again = read(written(label));
  EXPECT_EQ(written(again), written(label));
  EXPECT_EQ(contents(again), QString::fromStdString(name) + ":[Null]\n");
}

TEST(PvlRoundTrip, LastLineIsTrimmedLikeEveryOther) {
  // An indented comment on a last line without a line end is a comment,
  // not a keyword named after its first word.
  EXPECT_EQ(contents(read(" #/")), QString());
  EXPECT_EQ(contents(read("A = 1\n   # done")), QString("A:[1]\n"));
  EXPECT_EQ(contents(read("A = 1\n   B = 2   ")), QString("A:[1]\nB:[2]\n"));
}

// A name that would not read back bare is written quoted, and reads back
// as itself; one that reads bare stays bare.
TEST(PvlRoundTrip, NamesThatWouldNotReadBareAreQuoted) {
  const struct {
    const char *name;
    const char *line;
  } cases[] = {
      {"X=Y", "\"X=Y\" = 2\n"},
      {"a,b", "\"a,b\" = 2\n"},
      {"u<v>", "\"u<v>\" = 2\n"},
      {"\"x\"", "'\"x\"' = 2\n"},
      {"say\"x\"", "say\"x\" = 2\n"},
      {"c#d", "\"c#d\" = 2\n"},
      {"e//f", "\"e//f\" = 2\n"},
      {"Plain_Name", "Plain_Name = 2\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Pvl label;
    label.addKeyword(PvlKeyword(c.name, "2"));
    const std::string once = written(label);
    EXPECT_EQ(once.substr(0, once.find('\n') + 1), c.line);
    Pvl again = read(once);
    ASSERT_EQ(again.keywords(), 1);
    EXPECT_EQ(again[0].name(), c.name);
    EXPECT_EQ(written(again), once);
  }
}
