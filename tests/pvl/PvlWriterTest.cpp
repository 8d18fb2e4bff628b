/*
 * Pins the exact text that PVL labels, groups and keywords produce when written, in the default
 * format and in the PDS one. Most tests build a label in memory, optionally attach a format or a
 * template label, stream it through textOf() and compare the whole string, line ends included.
 * Others call the format or the wrapping routine directly, where a single decision is at stake. A
 * further concern is state: a write may not leave formats, templates or indents behind in the
 * label's children, whether it succeeds or throws.
 */
#include <atomic>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "PvlTestLabels.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

#include "IException.h"
#include "Pvl.h"
#include "PvlFormat.h"
#include "PvlFormatPds.h"

using namespace Tavi;
using PvlTestLabels::groupWith;

namespace {
  template <typename Writable>
  std::string textOf(Writable &item) {
    std::ostringstream stream;
    stream << item;
    return stream.str();
  }


  // Needed beside the template for temporaries, which cannot bind to its non-const reference, as
  // in textOf(PvlKeyword("K", fits)). For a const keyword both fit equally well and the
  // non-template is preferred; a plain non-const variable goes to the template.
  std::string textOf(const PvlKeyword &keyword) {
    std::ostringstream stream;
    stream << keyword;
    return stream.str();
  }


  // Equals signs line up within one container: K1 is padded to the width of Long, while X inside B
  // and Y inside C keep their own width.
  TEST(PvlWriter, NestedLayout) {
    PvlObject b("B");
    b += PvlKeyword("X", "1");
    PvlObject a("A");
    a += PvlKeyword("K1", "1");
    a += PvlKeyword("Long", "2");
    a.addObject(b);
    a.addGroup(groupWith("C", "Y", "2"));
    Pvl label;
    label.addObject(a);
    EXPECT_EQ(textOf(label),
              "Object = A\n"
              "  K1   = 1\n"
              "  Long = 2\n"
              "\n"
              "  Object = B\n"
              "    X = 1\n"
              "  End_Object\n"
              "\n"
              "  Group = C\n"
              "    Y = 2\n"
              "  End_Group\n"
              "End_Object\n"
              "End");
    // Writing the same label twice must give the same text, and the object may not keep a format
    // from the write. The indent is checked further down for the same reason.
    EXPECT_EQ(textOf(label), textOf(label));
    EXPECT_EQ(label.object(0).format(), nullptr);

    Pvl stored;
    stored.addGroup(groupWith("G", "X", "1"));
    stored.setTerminator("");
    EXPECT_EQ(textOf(stored), "Group = G\n  X = 1\nEnd_Group");
    EXPECT_EQ(label.object(0).indent(), 0);

    // Without keywords in front of it, the first nested object follows its parent's opening line
    // directly. The blank line separates neighbours and does not belong to the nested object
    // itself.
    label.object(0).clear();
    label.object(0).addObject(b);
    label.object(0).addGroup(groupWith("C", "Y", "2"));
    EXPECT_EQ(textOf(label),
              "Object = A\n"
              "  Object = B\n"
              "    X = 1\n"
              "  End_Object\n"
              "\n"
              "  Group = C\n"
              "    Y = 2\n"
              "  End_Group\n"
              "End_Object\n"
              "End");
  }


  // The longest name, Empty, sets the padding for A and Bee, even across the blank line and
  // comment that part them. A keyword with a comment gets a blank line before the comment, and a
  // group name with a space is quoted like a value.
  TEST(PvlWriter, KeywordsGroupsAndComments) {
    Pvl label;
    label.addComment("label comment");
    label += PvlKeyword("A", "1");
    PvlKeyword commented("Bee", "2");
    commented.addComment("about Bee");
    label += commented;
    label += PvlKeyword("Empty");
    label.addGroup(PvlGroup("Band Bin"));
    label.addGroup(groupWith("G", "Name", "x y"));
    label.findGroup("G").addComment("about G");
    EXPECT_EQ(textOf(label),
              "# label comment\n"
              "\n"
              "A     = 1\n"
              "\n"
              "# about Bee\n"
              "Bee   = 2\n"
              "Empty = Null\n"
              "\n"
              "Group = \"Band Bin\"\n"
              "End_Group\n"
              "\n"
              "# about G\n"
              "Group = G\n"
              "  Name = \"x y\"\n"
              "End_Group\n"
              "End");
  }


  TEST(PvlWriter, PlainValueSpelling) {
    // The quote character depends on the content: say "hi" goes into single quotes. A value
    // holding both kinds, it's a 'b", goes into double quotes with its inner double quote turned
    // into a single one, so this value does not read back unchanged.
    const struct {
      PvlKeyword keyword;
      const char *text;
    } cases[] = {
      {PvlKeyword("K"), "K = Null"},
      {PvlKeyword("K", ""), "K = Null"},
      {PvlKeyword("K", "abc123"), "K = abc123"},
      {PvlKeyword("K", "5", "m"), "K = 5 <m>"},
      {PvlKeyword("K", "a,b"), "K = \"a,b\""},
      {PvlKeyword("K", "a=b"), "K = \"a=b\""},
      {PvlKeyword("K", "a{b"), "K = \"a{b\""},
      {PvlKeyword("K", "minus-"), "K = \"minus-\""},
      {PvlKeyword("K", "say \"hi\""), "K = 'say \"hi\"'"},
      {PvlKeyword("K", "it's a 'b\""), "K = \"it's a 'b'\""},
      // Bare, each of these would open a quote or a unit, split or lose its ends.
      {PvlKeyword("K", "'open"), "K = \"'open\""},
      {PvlKeyword("K", "\"open"), "K = '\"open'"},
      {PvlKeyword("K", "<open"), "K = \"<open\""},
      {PvlKeyword("K", "a<b"), "K = \"a<b\""},
      {PvlKeyword("K", "a\tb"), "K = \"a\tb\""},
      {PvlKeyword("K", "\fb"), "K = \"\fb\""},
      {PvlKeyword("K", "b\f"), "K = \"b\f\""},
      {PvlKeyword("K", "a'b"), "K = a'b"},
      {PvlKeyword("K", "a>b"), "K = a>b"},
      {PvlKeyword("K", "(1, 2)"), "K = (1, 2)"},
      {PvlKeyword("K", "(1) (2)"), "K = \"(1) (2)\""},
      // A lone value in brackets stays bare only where it reads back as the same text.
      {PvlKeyword("K", "(a = b)"), "K = \"(a = b)\""},
      {PvlKeyword("K", "(x)"), "K = \"(x)\""},
      {PvlKeyword("K", "()"), "K = \"()\""},
      {PvlKeyword("K", "{1, 2}"), "K = \"{1, 2}\""},
      {PvlKeyword("K", "(1,2)"), "K = \"(1,2)\""},
      {PvlKeyword("K", "(\"a b\", 2)"), "K = (\"a b\", 2)"},
      {PvlKeyword("K", "(say \"hi\", 2)"), "K = '(say \"hi\", 2)'"},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(textOf(c.keyword), c.text);
    }

    // Units that differ just in case count as one unit, which is then written once after the
    // closing bracket, in the spelling of the last value: m and M give <M>.
    PvlKeyword common("K");
    common.addValue("1", "m");
    common.addValue("2", "M");
    EXPECT_EQ(textOf(common), "K = (1, 2) <M>");
    // As soon as one unit differs or is absent, the units move to their own values, and a value
    // without one is written bare.
    PvlKeyword differing("K");
    differing.addValue("1", "m");
    differing.addValue("2");
    differing.addValue("3", "s");
    EXPECT_EQ(textOf(differing), "K = (1 <m>, 2, 3 <s>)");
    // Inside an array, bracketed values stay bare, whereas the lone "(x)" in the table above is
    // quoted. The outer brackets already mark the list.
    PvlKeyword groups("K");
    groups.addValue("(x)");
    groups.addValue("(a = b)");
    EXPECT_EQ(textOf(groups), "K = ((x), (a = b))");
    PvlKeyword sequenceWithUnit("K", "(1, 2)", "m");
    EXPECT_EQ(textOf(sequenceWithUnit), "K = (1, 2) <m>");
    // A container name has no sequence form, so "(1, 2)" is quoted here although the same text
    // stays bare as a keyword's value.
    PvlGroup bracketedName("(1, 2)");
    EXPECT_EQ(textOf(bracketedName), "Group = \"(1, 2)\"\nEnd_Group");
  }


  TEST(PvlWriter, UnitsAreJudgedAsTheyStandWhenEachValueIsFormatted) {
    // One format asked for the last value of the same keyword after each
    // change of its units, without the first value being asked again.
    PvlFormat format;
    PvlKeyword keyword("K");
    keyword.addValue("1", "km");
    keyword.addValue("2", "km");
    // The first value carries the opening bracket and the separator, the last one the closing
    // bracket and a shared unit. Joined in order, the pieces make up the whole text.
    EXPECT_EQ(format.formatValue(keyword, 0), "(1, ");

    // The steps build on one another, so their order matters. After the first, the units are m and
    // km and differ; after the second, K_m and km, which count as equal because case and
    // underscores are ignored. Adding 3 without a unit breaks the shared unit s, and giving it S
    // restores it. The final setValue() leaves a single value, hence no brackets.
    const struct {
      std::function<void()> change;
      const char *last;
      bool singleUnit;
    } steps[] = {
      {[&] { keyword.setUnits("1", "m"); }, "2 <km>)", false},
      {[&] { keyword.setUnits("1", "K_m"); }, "2) <km>", true},
      {[&] { keyword.setUnits("2", "m"); }, "2 <m>)", false},
      {[&] { keyword.setUnits("s"); }, "2) <s>", true},
      {[&] { keyword.addValue("3"); }, "3)", false},
      {[&] { keyword.setUnits("3", "S"); }, "3) <S>", true},
      {[&] { keyword.setValue("4", "m"); }, "4 <m>", true},
    };
    for (const auto &step : steps) {
      // The change runs here and not when the table is built, as the lambdas hold the keyword by
      // reference. The last index is taken afresh because steps add and replace values.
      step.change();
      EXPECT_EQ(format.formatValue(keyword, keyword.size() - 1), step.last);
      EXPECT_EQ(format.isSingleUnit(keyword), step.singleUnit) << step.last;
    }
  }


  // The two keywords need opposite answers about a shared unit. If the format remembered that
  // answer between calls, a thread writing one keyword could pick up the answer meant for the
  // other and produce wrong text.
  TEST(PvlWriter, OneFormatWritesOnSeveralThreadsAtOnce) {
    PvlFormat shared;
    PvlKeyword alike("K");
    alike.addValue("1", "m");
    alike.addValue("2", "m");
    PvlKeyword unlike("K");
    unlike.addValue("1", "m");
    unlike.addValue("2", "km");

    // Atomic because all four threads may count a mismatch at the same moment.
    std::atomic<int> wrong(0);
    auto write = [&](const PvlKeyword &keyword, const QString &expected) {
      for (int i = 0; i < 2000; i++) {
        if (shared.formatValue(keyword, 0) + shared.formatValue(keyword, 1) != expected) {
          wrong++;
        }
      }
    };
    std::vector<std::thread> writers;
    for (int t = 0; t < 2; t++) {
      // std::thread copies its arguments, so std::cref is what makes the threads read the very
      // same keyword object. Two threads work on each keyword while all four use the one format.
      writers.emplace_back(write, std::cref(alike), "(1, 2) <m>");
      writers.emplace_back(write, std::cref(unlike), "(1 <m>, 2 <km>)");
    }
    // Joining comes before the count is read, and before the vector goes away: destroying a thread
    // that is still joinable ends the program.
    for (std::thread &writer : writers) {
      writer.join();
    }
    EXPECT_EQ(wrong, 0);
  }


  TEST(PvlWriter, WrappingAtTheLineLength) {
    // The line holds 78 characters: "K = " takes 4, leaving 74. Two more characters force a break,
    // and the hyphen needs a place too, so 73 are written before it and the remaining "xyz" moves
    // to the next line, under the start of the value.
    const QString fits(74, 'x');
    EXPECT_EQ(textOf(PvlKeyword("K", fits)), "K = " + fits.toStdString());
    EXPECT_EQ(textOf(PvlKeyword("K", fits + "yz")),
              "K = " + QString(73, 'x').toStdString() + "-\n    xyz");

    // Six values with their commas and spaces take 71 characters, or 76 after "K = (". A seventh
    // would need 12 more, so the 20 values fall into rows of 6, 6, 6 and 2, indented by 5 to stand
    // behind the bracket.
    PvlKeyword array("K");
    for (int i = 0; i < 20; i++) {
      array.addValue("1234567890");
    }
    std::string six = "1234567890, 1234567890, 1234567890, 1234567890, 1234567890, 1234567890,";
    EXPECT_EQ(textOf(array), "K = (" + six + "\n     " + six + "\n     " + six +
                             "\n     1234567890, 1234567890)");

    // Seven words of nine letters take 69 characters, 74 with the opening "K = \"". An eighth
    // would bring the line to 84, so the words split 7, 7 and 6. Breaks at a space need no hyphen.
    QString words;
    for (int i = 0; i < 20; i++) {
      words += (i ? " " : "") + QString("abcdefghi");
    }
    std::string seven = "abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi";
    EXPECT_EQ(textOf(PvlKeyword("K", words)),
              "K = \"" + seven + "\n     " + seven +
              "\n     abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi\"");

    QString outside = QString(40, 'a') + " 'quoted words here' " + QString(40, 'b');
    EXPECT_EQ(textOf(PvlKeyword("K", outside)),
              "K = \"" + QString(40, 'a').toStdString() + " 'quoted words here'\n     " +
              QString(40, 'b').toStdString() + "\"");

    // Runs of blanks and line breaks shrink to one space, except between quotes or inside a unit,
    // where spacing is part of the text.
    PvlFormat plain;
    std::ostringstream spaced;
    PvlKeyword().writeWithWrap(spaced, "a  b\n c   'd   e'  <m  s>", 4, plain);
    EXPECT_EQ(spaced.str(), "a b c 'd   e' <m  s>");

    // The unit ends exactly at the limit: 4 + 70 + 4 = 78. The break therefore falls after it, not
    // between value and unit.
    std::ostringstream units;
    PvlKeyword().writeWithWrap(units, QString(70, 'x') + " <m> " + QString(10, 'y'), 4, plain);
    EXPECT_EQ(units.str(), QString(70, 'x').toStdString() + " <m>\n    " +
                           QString(10, 'y').toStdString());

    // The long value alone would still fit behind "x " at 76 characters, but its unit would reach
    // 80. Both move to the next line together, so that a unit is not parted from its value.
    std::ostringstream beforeUnit;
    PvlKeyword().writeWithWrap(beforeUnit, "x " + QString(70, 'x') + " <m>", 4, plain);
    EXPECT_EQ(beforeUnit.str(), "x\n    " + QString(70, 'x').toStdString() + " <m>");

    // A break at the usual 73 characters would start the next line with "//". It is moved back by
    // one, so that an x stands in front of the slashes.
    std::ostringstream slashes;
    PvlKeyword().writeWithWrap(slashes, QString(73, 'x') + "//" + QString(5, 'y'), 4, plain);
    EXPECT_EQ(slashes.str(), QString(72, 'x').toStdString() + "-\n    x//yyyyy");

    // An indent of 78 leaves no room at all. Two characters are still written per line, so the
    // wrapping moves forward and comes to an end.
    std::ostringstream narrow;
    PvlKeyword().writeWithWrap(narrow, "abcdefgh", 78, plain);
    EXPECT_EQ(narrow.str(), "ab-\n" + std::string(78, ' ') + "cd-\n" + std::string(78, ' ') +
                            "ef-\n" + std::string(78, ' ') + "gh");
  }


  TEST(PvlWriter, PdsFlavour) {
    // In the type label, the keyword's name selects what it applies to, the first value is the
    // type and an optional second value its accuracy. That number means decimals for REAL, bytes
    // for HEX and digits for BINARY.
    Pvl types;
    types += PvlKeyword("Name", "string");
    PvlKeyword real("Real", "REAL");
    real.addValue("3");
    types += real;
    PvlKeyword hex2("Hex2", "hex");
    hex2.addValue("2");
    types += hex2;
    PvlKeyword hex4("Hex4", "HEX");
    hex4.addValue("4");
    types += hex4;
    PvlKeyword binary("Bits", "BINARY");
    binary.addValue("8");
    types += binary;
    PvlKeyword shortBinary("ShortBits", "BINARY");
    shortBinary.addValue("2");
    types += shortBinary;
    types += PvlKeyword("Flags", "BOOL");
    types += PvlKeyword("Count", "INTEGER");
    types += PvlKeyword("Plain", "REAL");
    PvlFormatPds pds(types);

    // The group covers the effect of each setting. -1 becomes FFFF with 2 bytes and FFFFFFFF with
    // 4. Bits pads 5 to eight digits, while ShortBits keeps 101 in full although it asks for two.
    // Word has no type and stays bare, Name is a string and is quoted, and the units of Flags are
    // dropped.
    PvlGroup group("Dimensions");
    group += PvlKeyword("Word", "abc");
    group += PvlKeyword("Name", "abc");
    group += PvlKeyword("Real", "1.23456", "km");
    group += PvlKeyword("Plain", "1.23456");
    group += PvlKeyword("Hex2", "-1");
    group += PvlKeyword("Hex4", "-1");
    group += PvlKeyword("Bits", "5");
    group += PvlKeyword("ShortBits", "5");
    PvlKeyword flags("Flags");
    flags.addValue("true", "u");
    flags.addValue("false", "u");
    group += flags;
    PvlKeyword holes("Count");
    holes.addValue("1");
    holes.addValue("");
    holes.addValue("n/a");
    group += holes;
    group += PvlKeyword("Missing");
    group += PvlKeyword("Unknown", "unk");
    group += PvlKeyword("Quoted", "say \"hi\"");

    Pvl label;
    label.addGroup(group);
    label.setFormat(&pds);
    label.setTerminator("END");
    EXPECT_EQ(textOf(label),
              "GROUP = DIMENSIONS\r\n"
              "  WORD      = abc\r\n"
              "  NAME      = \"abc\"\r\n"
              "  REAL      = 1.235 <km>\r\n"
              "  PLAIN     = 1.23456\r\n"
              "  HEX2      = 16#FFFF#\r\n"
              "  HEX4      = 16#FFFFFFFF#\r\n"
              "  BITS      = 2#00000101#\r\n"
              "  SHORTBITS = 2#101#\r\n"
              "  FLAGS     = (true, false)\r\n"
              "  COUNT     = (1, NULL, \"N/A\")\r\n"
              "  MISSING   = NULL\r\n"
              "  UNKNOWN   = \"UNK\"\r\n"
              "  QUOTED    = 'say \"hi\"'\r\n"
              "END_GROUP = DIMENSIONS\r\n"
              "END");
    // The format set by the caller stays on the label, but the group is left without one. As pds
    // is a local variable, it has to outlive the writes that use it.
    EXPECT_EQ(label.format(), &pds);
    EXPECT_EQ(label.group(0).format(), nullptr);
  }


  // 1074 is the limit because the smallest positive double, 2 to the power of -1074, has exactly
  // that many decimals. More places could add nothing but zeros.
  TEST(PvlWriter, PdsRealsTakeAtMostTheDecimalsADoubleCarries) {
    Pvl types;
    PvlKeyword most("Most", "REAL");
    most.addValue("1074");
    types += most;
    PvlKeyword tooMany("TooMany", "REAL");
    tooMany.addValue("6666666");
    types += tooMany;
    PvlFormatPds pds(types);

    PvlKeyword smallest("Most", "4.9406564584124654e-324");
    smallest.setFormat(&pds);
    // The value wraps at the line length; its digits are what count.
    std::string digits;
    // Collecting digits skips the hyphens, line breaks and indents of the wrapping. It works
    // because the keyword's name has no digits of its own.
    for (char c : textOf(smallest)) {
      if (c >= '0' && c <= '9') {
        digits += c;
      }
    }
    EXPECT_EQ(digits.size(), 1u + 1074u);
    // One digit stands before the point, then 323 zeros, and the first significant digit 4 follows
    // at decimal place 324.
    EXPECT_EQ(digits.substr(0, 325), "0" + std::string(323, '0') + "4");
    EXPECT_EQ(digits.substr(digits.size() - 6), "265625");

    PvlKeyword scale("TooMany", "1.5");
    scale.setFormat(&pds);
    try {
      textOf(scale);
      FAIL();
    }
    catch (IException &e) {
      EXPECT_EQ(e.toString(false),
                "**USER ERROR** Keyword [TooMany] is to be written with [6666666] decimal places; "
                "a real value has at most [1074].");
    }
    // The limit belongs to the PDS format, not to the keyword: once the format is taken away, the
    // value is written as it stands.
    scale.setFormat(nullptr);
    EXPECT_EQ(textOf(scale), "TooMany = 1.5");
  }


  TEST(PvlWriter, KeywordTypeFiles) {
    Testing::TemporaryFolder folder;
    // The second value of Scale is its accuracy, and the third has no effect on what is checked
    // here. Samples gives none, which is reported as -1.
    QString first = folder.writeFile("a.typ", "Samples = integer\nScale = (real, 2, extra)\n");
    QString second = folder.writeFile("b.typ", "SAMPLES = Enum\nGroup = Ignored\nX = string\nEndGroup\n");
    PvlFormat format(first);
    EXPECT_EQ(format.type(PvlKeyword("samples")), PvlFormat::IntegerType);
    EXPECT_EQ(format.accuracy(PvlKeyword("Scale")), 2);
    EXPECT_EQ(format.accuracy(PvlKeyword("Samples")), -1);
    EXPECT_EQ(format.type(PvlKeyword("Other")), PvlFormat::NoType);
    // A later file overrides earlier entries, matching names regardless of case: Samples changes
    // from integer to enum. X gets no type, as it stands inside a group and top-level keywords are
    // what counts.
    format.add(second);
    EXPECT_EQ(format.type(PvlKeyword("Samples")), PvlFormat::EnumType);
    EXPECT_EQ(format.type(PvlKeyword("X")), PvlFormat::NoType);
    try {
      format.add(folder.filePath("none.typ"));
      FAIL();
    }
    catch (IException &e) {
      // Just the first line of the chain is compared, which leaves the underlying cause open.
      EXPECT_EQ(e.errorType(), IException::ProgrammerError);
      EXPECT_EQ(e.toString(false).section('\n', 0, 0),
                "**PROGRAMMER ERROR** Unable to open or read keyword to type mapping file [" +
                folder.filePath("none.typ") + "].");
    }
    // Types loaded before must survive the failed add().
    EXPECT_EQ(format.type(PvlKeyword("Scale")), PvlFormat::RealType);
  }


  TEST(PvlWriter, TemplatesOrderAndInclude) {
    Testing::TemporaryFolder folder;
    folder.writeFile("include.pvl", "C = x\nB = x\nGroup = Late\nEndGroup\n");
    Pvl templateLabel;
    // The included file takes effect at the place of this keyword, so its C and B come before A,
    // and its group Late before Early.
    templateLabel += PvlKeyword("Tavi:PvlTemplate:File", folder.filePath("include.pvl"));
    PvlKeyword a("A", "x");
    a.addComment("about A");
    templateLabel += a;
    PvlGroup early("Early");
    early.addComment("early comment");
    templateLabel.addGroup(early);

    Pvl label;
    // The template orders and comments the label without adding to it or changing its values. A,
    // B, C, D come out as C, B, A, with D last because the template does not name it. Groups
    // follow the same rule, and names keep the label's spelling: late, EARLY, then Other.
    for (const char *name : {"A", "B", "C", "D"}) {
      label += PvlKeyword(name, "1");
    }
    label.addGroup(groupWith("late", "L", "1"));
    label.addGroup(groupWith("Other", "O", "1"));
    label.addGroup(groupWith("EARLY", "E", "1"));
    label.setFormatTemplate(templateLabel);
    EXPECT_EQ(textOf(label),
              "C = 1\n"
              "B = 1\n"
              "\n"
              "# about A\n"
              "A = 1\n"
              "D = 1\n"
              "\n"
              "Group = late\n"
              "  L = 1\n"
              "End_Group\n"
              "\n"
              "# early comment\n"
              "Group = EARLY\n"
              "  E = 1\n"
              "End_Group\n"
              "\n"
              "Group = Other\n"
              "  O = 1\n"
              "End_Group\n"
              "End");
    EXPECT_EQ(label.group(0).formatTemplate(), nullptr);
  }


  TEST(PvlWriter, FailedWritesLeaveNoFormatBehind) {
    Testing::TemporaryFolder folder;
    Pvl templateLabel;
    templateLabel += PvlKeyword("Tavi:PvlTemplate:File", "missing.pvl");
    Pvl label;
    label += PvlKeyword("A", "1");
    label.setFormatTemplate(templateLabel);
    const QString path = folder.filePath("out.lbl");
    // Without the exception, FAIL() ends the test at once, so the checks after the catch block do
    // not run on a label whose write went through.
    try {
      label.write(path);
      FAIL();
    }
    catch (IException &e) {
      EXPECT_EQ(e.toString(false),
                "**I/O ERROR** Unable to write PVL to file [" + path + "].\n"
                "**I/O ERROR** Could not open the template file [missing.pvl].");
    }
    EXPECT_EQ(label.format(), nullptr);

    // Here the include fails one level down, after the write has begun to descend into the object.
    // The object's format and its template must both be cleared again, not just the label's own
    // format.
    Pvl nestedTemplate;
    PvlObject objectTemplate("O");
    objectTemplate += PvlKeyword("Tavi:PvlTemplate:File", "missing.pvl");
    nestedTemplate.addObject(objectTemplate);
    Pvl nested;
    nested.addObject(PvlObject("O"));
    nested.setFormatTemplate(nestedTemplate);
    try {
      textOf(nested);
      FAIL();
    }
    catch (IException &e) {
      EXPECT_EQ(e.toString(false),
                "**I/O ERROR** Could not open the following PVL template file: missing.pvl.");
    }
    EXPECT_EQ(nested.format(), nullptr);
    EXPECT_EQ(nested.object(0).format(), nullptr);
    EXPECT_EQ(nested.object(0).formatTemplate(), nullptr);

    Pvl types;
    PvlKeyword real("R", "REAL");
    real.addValue("2");
    types += real;
    PvlFormatPds pds(types);
    Pvl bad;
    // The text cannot be converted to a real value, so the failure arises at the deepest level, in
    // a keyword within a group. The caller's pds must still be set on the label, while the group
    // and the keyword hold no format.
    bad.addGroup(groupWith("G", "R", "not a number"));
    bad.setFormat(&pds);
    try {
      bad.append(path);
      FAIL();
    }
    catch (IException &e) {
      EXPECT_EQ(e.toString(false),
                "**I/O ERROR** Unable to append PVL infomation to file [" + path + "].");
    }
    EXPECT_EQ(bad.format(), &pds);
    EXPECT_EQ(bad.group(0).format(), nullptr);
    EXPECT_EQ(bad.group(0)[0].format(), nullptr);

    // The same label can be written once the unusable template is gone, so the earlier failure has
    // done it no lasting harm.
    label.setFormatTemplate(nullptr);
    label.write(path);
    EXPECT_EQ(label.format(), nullptr);
  }


  // Objects follow a template as groups do: Second is named there and moves ahead of first, takes
  // the template's comment, and has its keywords ordered Z, Y.
  TEST(PvlWriter, ObjectTemplatesAndPdsObjects) {
    Pvl templateLabel;
    PvlObject second("Second");
    second.addComment("second comes first");
    second += PvlKeyword("Z", "x");
    second += PvlKeyword("Y", "x");
    templateLabel.addObject(second);

    PvlObject first("first");
    first += PvlKeyword("K", "1");
    PvlObject inSecond("SECOND");
    inSecond += PvlKeyword("Y", "1");
    inSecond += PvlKeyword("Z", "2");
    Pvl label;
    label.addObject(first);
    label.addObject(inSecond);
    label.setFormatTemplate(templateLabel);
    EXPECT_EQ(textOf(label),
              "# second comes first\n"
              "Object = SECOND\n"
              "  Z = 2\n"
              "  Y = 1\n"
              "End_Object\n"
              "\n"
              "Object = first\n"
              "  K = 1\n"
              "End_Object\n"
              "End");

    PvlFormatPds pds;
    // With the template removed, the objects and keywords return to the order in which they were
    // added, which shows that the templated write did not rearrange the label itself.
    label.setFormatTemplate(nullptr);
    label.setFormat(&pds);
    label.setTerminator("END");
    EXPECT_EQ(textOf(label),
              "OBJECT = FIRST\r\n"
              "  K = 1\r\n"
              "END_OBJECT = FIRST\r\n"
              "\r\n"
              "OBJECT = SECOND\r\n"
              "  Y = 1\r\n"
              "  Z = 2\r\n"
              "END_OBJECT = SECOND\r\n"
              "END");
  }
}
