/*
 * Feeds keyword texts to the stream operator of PvlKeyword and to its static helpers, and compares
 * names, values, units, comments and error messages. Two tables hold texts that must read and
 * texts that must fail; the remaining tests cover the stream position after a failure, the helpers
 * on their own, and very long inputs. The long inputs have no time limit of their own: a reader
 * whose work grows with the square of the lines shows up as a very slow run.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QtPrinting.h"

#include "IException.h"
#include "PvlKeyword.h"

using namespace Tavi;

namespace {
  //! name, then each value as "value<unit>" or "value", then "#" + each comment.
  QString describe(const PvlKeyword &key) {
    QString text = key.name();
    for (int i = 0; i < key.size(); i++) {
      text += "|" + key[i];
      // An empty unit is left out, so "5" and "5<>" cannot be told apart in the expected texts.
      if (!key.unit(i).isEmpty()) {
        text += "<" + key.unit(i) + ">";
      }
    }
    for (int i = 0; i < key.comments(); i++) {
      text += "|" + key.comment(i);
    }
    return text;
  }


  // Reads exactly count keywords and does not look at the stream state, so a read that finds no
  // more text is recorded too, as "End". Whatever follows the last counted keyword goes unchecked.
  std::vector<QString> readAll(const std::string &text, int count) {
    std::stringstream stream(text);
    std::vector<QString> keys;
    for (int i = 0; i < count; i++) {
      PvlKeyword key;
      stream >> key;
      keys.push_back(describe(key));
    }
    return keys;
  }


  QString failureOf(const std::string &text) {
    std::stringstream stream(text);
    try {
      PvlKeyword key;
      // Only an exception ends this loop. A text without a fault still gets there, since a read
      // after the input has run out throws: "A = 1" gives its keyword first and then the message
      // that the input contains no keywords.
      while (true) {
        stream >> key;
      }
    }
    catch (IException &e) {
      return e.toString(false);
    }
  }


  TEST(PvlKeywordReader, ValidTexts) {
    const struct {
      // This is a std::string because one text contains zero bytes, which would end a C string
      // early; its length of 9 is therefore given by hand. Those bytes end the label: the read
      // there gives "End" and C = 3 is not reached.
      std::string text;
      std::vector<QString> keywords;
    } cases[] = {
      {"", {"End"}},
      {"# note", {"End|# note"}},
      {"Gain = 5", {"Gain|5"}},
      {"Gain=5\nGain   =   5\r\nGain", {"Gain|5", "Gain|5", "Gain"}},
      {"Radius = 3396.19 <km>", {"Radius|3396.19<km>"}},
      {"Radius = 3396.19<km>", {"Radius|3396.19<km>"}},
      {"Radius = 3396.19\n<km>\nNext = 1", {"Radius|3396.19<km>", "Next|1"}},
      {"Filter = ('RED', \"NIR\", BLUE)", {"Filter|RED|NIR|BLUE"}},
      {"Filter = {A, B}", {"Filter|A|B"}},
      {"Empty = ()", {"Empty"}},
      {"Sizes = (1 <m>, 2, 3) <km>", {"Sizes|1<m>|2<km>|3<km>"}},
      {"Seq = ((1, 2), (3, 4))", {"Seq|(1, 2)|(3, 4)"}},
      {"Seq = ({1, 2}, (3))", {"Seq|{1, 2}|(3)"}},
      {"Note = \"first\nsecond\"", {"Note|first second"}},
      {"Path = /usr/loc-\nal/bin", {"Path|/usr/local/bin"}},
      {"List = (1, 2,\n3)", {"List|1|2|3"}},
      {"List = (\n1,\n2\n)\nNext = 1", {"List|1|2", "Next|1"}},
      {"List = (1,\n\"x\ny\", 2) <m>", {"List|1<m>|x y<m>|2<m>"}},
      {"List = (1 <m\nkm>, 2)", {"List|1<m km>|2"}},
      {"List = ({1,\n2}, (3,\n4))", {"List|{1, 2}|(3, 4)"}},
      {"Key =\n7", {"Key|7"}},
      {"A = 5#c", {"A|5#c"}},
      {"A = 5 #c", {"A|5|#c"}},
      {"A = 5 // c", {"A|5|// c"}},
      {"A = 1 /* c */ B = 2", {"A|1|/* c */", "B|2"}},
      {"A = 1 /* c\nd */", {"A|1|/* c d */"}},
      {"/*first\nsecond*/\nA = 1", {"A|1|/* first  */|/* second */"}},
      {"/* a */\n/* much longer */\nA = 1",
       {"A|1|/* a" + QString(11, ' ') + "*/|/* much longer */"}},
      {"# one\n// two\nA = 1", {"A|1|# one|// two"}},
      {"/* c */ A = 1", {"A|1|/* c */"}},
      {"= 5", {"|5"}},
      {"spacecraft_name = X", {"spacecraft_name|X"}},
      {"A = 1\n\n\n   B = 2   \n", {"A|1", "B|2"}},
      {std::string("A = 1\nB = 2\n") + std::string("\0\0binary\x01", 9) + "\nC = 3",
       {"A|1", "B|2", "End"}},
      // Bytes from 0x80 up are text: UTF-8, or Latin-1 where they are no UTF-8.
      {"A = 1 # deg\xb0 more\nB = 2", {"A|1|# deg° more", "B|2"}},
      {"A = 1 # deg\xc2\xb0 more\nB = 2", {"A|1|# deg° more", "B|2"}},
      {"M\xc3\xbcller = 'caf\xc3\xa9' <\xce\xbcm>\nB = 2",
       {"Müller|café<μm>", "B|2"}},
      // Quoted names are read as they stand, even where written bare they
      // would read as another name, a comment or nothing at all.
      {"'A,B' = 1", {"A,B|1"}},
      {"\"'abc\" = 1\n'a=b' = 2\n'#x' = 3\n'\x04x' = 4",
       {"'abc|1", "a=b|2", "#x|3", "\x04x|4"}},
      // A line ends after "*" "/" when a "/" "*" came before it on the line,
      // marks that share their star included; names are read up to a blank.
      {"Not/*d*/\nB = 1", {"Not/*d*/", "B|1"}},
      {"B/* = */x", {"B/*|*/", "x"}},
      {"No/*/\nB = 1", {"No/*/", "B|1"}},
    };
    for (const auto &c : cases) {
      // The number of expected keywords sets the number of reads. In the row with two block
      // comments, "a" is padded to the 11 characters of "much longer": 10 blanks, and one more
      // before the closing mark.
      EXPECT_EQ(readAll(c.text, static_cast<int>(c.keywords.size())), c.keywords) << c.text;
    }
  }


  TEST(PvlKeywordReader, MalformedTexts) {
    const struct {
      std::string text;
      // Most messages have two parts: the keyword text as joined so far, then the reason. The
      // joined text explains some rows: in "Minus = -" the hyphen at the line's end continues the
      // value, so "Next" becomes the value and "= 1" is left over.
      QString error;
    } cases[] = {
      {"Bad = (1, 2}",
       "**ERROR** Unable to read PVL keyword [Bad = (1, 2}].\n"
       "**ERROR** Incorrect array close when reading PVL; expected [)] but found [}] in keyword "
       "named [Bad]."},
      {"Bad = (1, 2,)",
       "**ERROR** Unable to read PVL keyword [Bad = (1, 2,)].\n"
       "**ERROR** Unexpected close of keyword-value array when reading PVL."},
      {"Bad = (1, 2,\n)",
       "**ERROR** Unable to read PVL keyword [Bad = (1, 2, )].\n"
       "**ERROR** Unexpected close of keyword-value array when reading PVL."},
      {"Bad = (1,\n2 3)",
       "**ERROR** Unable to read PVL keyword [Bad = (1, 2 3)].\n"
       "**ERROR** Found extra data after [2] in array when reading PVL."},
      {"Bad = (1,\n2}",
       "**ERROR** Unable to read PVL keyword [Bad = (1, 2}].\n"
       "**ERROR** Incorrect array close when reading PVL; expected [)] but found [}] in keyword "
       "named [Bad]."},
      {"Bad = (1,\n2) extra",
       "**ERROR** Unable to read PVL keyword [Bad = (1, 2) extra].\n"
       "**ERROR** Keyword has extraneous data [extra] at the end."},
      {"Bad = (1,\n# between\n2)",
       "**ERROR** Unable to read PVL keyword [Bad = (1,# between\n 2)].\n"
       "**ERROR** Expected a comment in PVL but found [Bad = (1,# between\n 2)]."},
      {"Bad = (1 2)",
       "**ERROR** Unable to read PVL keyword [Bad = (1 2)].\n"
       "**ERROR** Found extra data after [1] in array when reading PVL."},
      {"Bad = 1 2",
       "**ERROR** Unable to read PVL keyword [Bad = 1 2].\n"
       "**ERROR** Keyword has extraneous data [2] at the end."},
      {"Bad 5",
       "**ERROR** Unable to read PVL keyword [Bad 5].\n"
       "**ERROR** Expected an assignment [=] when reading PVL, but found [5]."},
      {"Minus = -\nNext = 1",
       "**ERROR** Unable to read PVL keyword [Minus = Next = 1].\n"
       "**ERROR** Keyword has extraneous data [= 1] at the end."},
      {"/* a /* b */",
       "**ERROR** Error when reading a pvl: Cannot have ['/*'] inside a multi-line comment."},
      {"/* open\nmore", "**ERROR** PVL input ends while still in a multi-line comment."},
      {"A = 1 /* a /* b */",
       "**ERROR** Unable to read PVL keyword [A = 1 /* a /* b */].\n"
       "**ERROR** Error when reading a pvl: Cannot have ['/*'] inside a multi-line comment."},
      {"A = (1, 2",
       "**ERROR** The PVL keyword [A = (1, 2] does not appear to be a valid Pvl Keyword."},
      {"A = 'it''s'",
       "**ERROR** Unable to read PVL keyword [A = 'it''s'].\n"
       "**ERROR** Keyword has extraneous data ['s'] at the end."},
      {"A = 1 # deg\xb0 more\nB = 2", "**ERROR** PVL input contains no Pvl Keywords."},
      {"'A B' = 1", "**USER ERROR** [A B] is invalid. Keyword name cannot contain whitespace."},
      {"A = 1", "**ERROR** PVL input contains no Pvl Keywords."},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(failureOf(c.text), c.error) << c.text;
    }
  }


  TEST(PvlKeywordReader, FailureRewindsToTheLineThatCompletedTheKeyword) {
    std::stringstream stream("A = 1\nB = (1,\n2}\nC = 3\n");
    PvlKeyword key;
    stream >> key;
    EXPECT_THROW(stream >> key, IException);
    ASSERT_TRUE(stream.good());
    // "A = 1" and "B = (1," take 6 and 8 characters with their line ends, so 14 is the start of
    // "2}". The stream is still good, and a caller that goes on reading meets that line again, not
    // the start of B.
    EXPECT_EQ(stream.tellg(), std::streampos(14));
  }


  TEST(PvlKeywordReader, ValueAndCleanKeywordHelpers) {
    bool quoteProblem = false;
    QString text = "  'a b' rest";
    // The value comes back without quotes and is cut from the text, together with the blanks on
    // both sides of it.
    EXPECT_EQ(PvlKeyword::readValue(text, quoteProblem), "a b");
    EXPECT_EQ(text, "rest");
    text = "\"open";
    // With an unclosed quote the value is empty, so the flag is what reports the problem. The text
    // stays as it was, which lets a caller add the next line and try again.
    EXPECT_EQ(PvlKeyword::readValue(text, quoteProblem), "");
    EXPECT_TRUE(quoteProblem);
    EXPECT_EQ(text, "\"open");

    std::vector<QString> comments;
    QString name;
    std::vector<std::pair<QString, QString>> values;
    // False means that the keyword is not complete yet, here for an open comment and below for an
    // open array.
    EXPECT_FALSE(PvlKeyword::readCleanKeyword("/* never closed\nA = 1", comments, name, values));
    EXPECT_FALSE(PvlKeyword::readCleanKeyword("A = (1,", comments, name, values));
    EXPECT_TRUE(PvlKeyword::readCleanKeyword("A = x <m>", comments, name, values));
    ASSERT_EQ(values.size(), 1u);
    // The pair holds the value first and its unit second.
    EXPECT_EQ(values[0].second, "m");

    // Lines come back trimmed and blank ones are skipped. The end of a block comment also ends a
    // line, so the last physical line is handed out in two reads.
    std::stringstream lines("  first line  \n\n  /* c */ next");
    EXPECT_EQ(PvlKeyword::readLine(lines, false), "first line");
    EXPECT_EQ(PvlKeyword::readLine(lines, false), "/* c */");
    EXPECT_EQ(PvlKeyword::readLine(lines, false), "next");
  }
}


namespace {
  TEST(PvlKeywordReader, KeywordTextsOfManyLinesReadInLinearTime) {
    // Each of these once copied or searched the rest of the text for every
    // line, so that they took from ten seconds to minutes (far longer under
    // the sanitizers): a keyword of many lines that holds both block comment
    // markers, whose lines are joined with single blanks; the comment lines
    // in front of a keyword; a block comment of many lines in front of one;
    // an open array with comment lines among its lines.
    std::vector<QString> comments;
    QString name;
    std::vector<std::pair<QString, QString>> values;
    // The text holds both comment markers, so its lines are joined: the blanks around the line
    // ends and the empty line shrink to one blank, while the two blanks inside "y  z" stay.
    EXPECT_TRUE(PvlKeyword::readCleanKeyword("A = \"x  \n\n  y  z\" /* c */", comments, name, values));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].first, "x y  z");

    QString array = "A = (0,";
    for (int i = 1; i < 60000; i++) {
      // The last number closes the array instead of adding a comma, since a comma before the
      // parenthesis is an error. With the leading 0 this makes 60000 values.
      array += "\n  " + QString::number(i) + (i + 1 < 60000 ? "," : ")");
    }
    EXPECT_TRUE(PvlKeyword::readCleanKeyword(array + " /* last */", comments, name, values));
    ASSERT_EQ(values.size(), 60000u);
    EXPECT_EQ(values.back().first, "59999");
    // Only this keyword's comment is there: the one left in the vector by the call above has been
    // replaced.
    EXPECT_EQ(comments, std::vector<QString>{"/* last */"});

    std::string commented;
    for (int i = 0; i < 50000; i++) {
      // Odd numbers get "#", even ones "//", so the last comment, 49999, starts with "#".
      commented += (i % 2 ? "# comment " : "// comment ") + std::to_string(i) + "\n";
    }
    std::istringstream in(commented + "B = 1\n");
    PvlKeyword keyword;
    in >> keyword;
    ASSERT_EQ(keyword.comments(), 50000);
    EXPECT_EQ(keyword.comment(49999), "# comment 49999");
    EXPECT_EQ(describe(keyword).left(28), "B|1|// comment 0|# comment 1");

    std::string block = "/* first\n";
    for (int i = 0; i < 30000; i++) {
      block += "line " + std::to_string(i) + "\n";
    }
    std::istringstream blockIn(block + "*/\nC = 1\n");
    blockIn >> keyword;
    // One comment for the opening line, 30000 for the numbered lines and one for the line with the
    // closing mark. The keyword still held 50000 comments before this read, so the count also
    // shows that they were dropped.
    ASSERT_EQ(keyword.comments(), 30002);
    EXPECT_EQ(keyword.comment(0), "/* first      */");
    EXPECT_EQ(keyword.comment(30000), "/* line 29999 */");
    EXPECT_EQ(keyword.comment(30001), "/*            */");

    // With both markers in the text its lines are joined, so a comment line
    // in an open array is read as text of the array.
    std::string commentedArray = "D = (\"/*\", \"*/\",\n";
    for (int i = 0; i < 20000; i++) {
      commentedArray += "#" + std::to_string(i) + ",\n" + std::to_string(i) + ",\n";
    }
    std::istringstream arrayIn(commentedArray + "0)\n");
    arrayIn >> keyword;
    // Two quoted markers, two values for each of the 20000 rounds and the final 0 make 40003.
    ASSERT_EQ(keyword.size(), 40003);
    EXPECT_EQ(describe(keyword).left(17), "D|/*|*/|#0|0|#1|1");
    // Round i puts its number at index 2 + 2 * i + 1, which is 40001 for i = 19999.
    EXPECT_EQ(keyword[40001], "19999");
  }
}


namespace {
  TEST(PvlKeywordReader, CommentsThatWouldTakeFarMoreBlanksToLineUpStayAsTheyAre) {
    // Every line padded to the longest made a block of 5,000 short lines
    // and one of 40,000 characters take 400 MB; lined up, a block whose
    // blanks stay within bounds still reads as before.
    std::string block = "/* first\n";
    for (int i = 0; i < 5000; i++) {
      block += "line " + std::to_string(i) + "\n";
    }
    // Padding all 5003 lines to this one would take about 200 million characters of two bytes
    // each.
    block += std::string(40000, 'x') + "\n*/\nA = 1\n";
    std::istringstream in(block);
    PvlKeyword keyword;
    in >> keyword;
    ASSERT_EQ(keyword.comments(), 5003);
    // Nothing is padded here, not even to the length of the other short lines: the block is left
    // as a whole.
    EXPECT_EQ(keyword.comment(0), "/* first */");
    EXPECT_EQ(keyword.comment(5000), "/* line 4999 */");
    // The 40000 characters, plus three on each side for the comment marks and their blanks.
    EXPECT_EQ(keyword.comment(5001).size(), 40006);
    EXPECT_EQ(keyword[0], "1");

    // Here the longest line costs few blanks, so lining up still happens: "a" gets 69 blanks and
    // one more before the closing mark, 70 in all.
    std::istringstream lined("/* a */\n/* " + std::string(70, 'y') + " */\nB = 2\n");
    lined >> keyword;
    ASSERT_EQ(keyword.comments(), 2);
    EXPECT_EQ(keyword.comment(0), "/* a" + QString(70, ' ') + "*/");
  }
}
