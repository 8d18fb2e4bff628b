#include <sstream>
#include <streambuf>
#include <string>

#include <gtest/gtest.h>

#include <QStringList>

#include "FailureText.h"
#include "PvlTestLabels.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

#include "IException.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Tavi;
using PvlTestLabels::labelOf;

namespace {
  /**
   * A source like a device such as /dev/zero: its text, then NUL bytes
   * without end (here up to a bound), and seeking, which succeeds, moves
   * nothing. It counts the bytes taken from it.
   */
  class DeviceLikeBuffer : public std::streambuf {
    public:
      explicit DeviceLikeBuffer(const std::string &text) : m_text(text) {
      }

      std::size_t bytesTaken() const {
        return m_taken;
      }

    protected:
      int_type underflow() override {
        if (m_taken >= bound) {
          return traits_type::eof();
        }
        m_byte = m_taken < m_text.size() ? m_text[m_taken] : '\0';
        m_taken++;
        setg(&m_byte, &m_byte, &m_byte + 1);
        return traits_type::to_int_type(m_byte);
      }

      pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override {
        return pos_type(0);
      }

      pos_type seekpos(pos_type, std::ios_base::openmode) override {
        return pos_type(0);
      }

    private:
      static const std::size_t bound = 1 << 20;
      std::string m_text;
      std::size_t m_taken = 0;
      char m_byte = 0;
  };


  //! Objects O1 to On, each inside the one before; the innermost holds K = 1.
  std::string nestedObjects(int depth) {
    std::string text;
    for (int i = 1; i <= depth; i++) {
      text += "Object = O" + std::to_string(i) + "\n";
    }
    text += "K = 1\n";
    for (int i = 1; i <= depth; i++) {
      text += "End_Object\n";
    }
    return text;
  }


  //! The object at the end of the chain of first nested objects, and how deep it lies.
  const PvlObject &innermost(const PvlObject &object, int &depth) {
    const PvlObject *current = &object;
    depth = 0;
    while (current->objects() > 0) {
      current = &current->object(0);
      depth++;
    }
    return *current;
  }


  //! How reading the text as a label fails, or "no failure".
  QString failureOf(const std::string &text) {
    return Testing::failureOf([&] {
      std::stringstream stream(text);
      Pvl label;
      stream >> label;
    });
  }


  TEST(PvlReader, BlocksAndTopLevel) {
    for (const char *text : {"Group = A\nX = 1\nEndGroup\nEnd\n",
                             "GROUP = A\r\nX = 1\r\nEND_GROUP = A\r\nEND\r\n"}) {
      Pvl label = labelOf(text);
      ASSERT_EQ(label.groups(), 1) << text;
      EXPECT_EQ(label.keywords(), 0);
      EXPECT_EQ(label.findGroup("A")["X"][0], "1");
    }

    Pvl nested = labelOf("# about O\nObject = O\n  Group = G\n    Y = 2\n  End_Group\n"
                         "  Object = P\n  EndObject\nEndObject\nA = 1\nA = 2\n");
    const PvlObject &o = nested.findObject("O");
    EXPECT_EQ(o.comment(0), "# about O");
    EXPECT_EQ(o.findGroup("G")["Y"][0], "2");
    EXPECT_TRUE(o.hasObject("P"));
    EXPECT_EQ(nested.keywords(), 2);

    Pvl afterEnd = labelOf("A = 1\nEnd\nB = 2\n");
    EXPECT_FALSE(afterEnd.hasKeyword("B"));
    Pvl noEnd = labelOf("A = 1\nB = 2");
    EXPECT_TRUE(noEnd.hasKeyword("B"));
    EXPECT_EQ(labelOf("").keywords(), 0);
  }


  TEST(PvlReader, CommentsBeforeBlocksAndTheirEnds) {
    Pvl label = labelOf("# about A\nGroup = A <unit>\n  X = 1\n  # lost\nEndGroup\n");
    const PvlGroup &a = label.findGroup("A");
    EXPECT_EQ(a.comments(), 1);
    EXPECT_EQ(a.comment(0), "# about A");
    EXPECT_EQ(a.nameKeyword().unit(0), "");
    EXPECT_EQ(a["X"].comments(), 0);
  }


  //! The label's top level in order: keyword names, and "Group G" or "Object O" with its keyword names.
  QString topLevelOf(const std::string &text) {
    const Pvl label = labelOf(text);
    QStringList items;
    for (auto it = label.begin(); it != label.end(); ++it) items << it->name();
    auto block = [](const QString &type, const PvlContainer &container) {
      QStringList names;
      for (auto it = container.begin(); it != container.end(); ++it) names << it->name();
      return type + " " + container.name() + "(" + names.join(",") + ")";
    };
    for (int i = 0; i < label.groups(); i++) items << block("Group", label.group(i));
    for (int i = 0; i < label.objects(); i++) items << block("Object", label.object(i));
    return items.join(" ");
  }


  // Binary data after a label without an End ends it: a NUL, a byte of
  // 0x80 or more and any control byte but the three that lay out text,
  // between top-level items, even after a tab. A tab, vertical tab or form
  // feed there is white space: a line indented by hand ended the label, and
  // the rest of the file was dropped.
  TEST(PvlReader, ReadingStopsAtBinaryDataButReadsTabLedLines) {
    const struct {
      std::string text;
      QString items;
    } cases[] = {
        {std::string("Group = A\nX = 1\nEndGroup\n") + std::string("\0\0\x80\x01 garbage", 12),
         "Group A(X)"},
        {"A = 1\n\x7f B = 2\n", "A"},
        {"A = 1\n\x1b B = 2\n", "A"},
        {"A = 1\n\t\x01 B = 2\n", "A"},
        {std::string("A = 1\n\t\n \t\0\0 B = 2\n", 19), "A"},
        {"A = 1\n\tB = 2\nC = 3\n", "A B C"},
        {"Group = A\nX = 1\nEndGroup\n\tB = 2\n", "B Group A(X)"},
        {"A = 1\n\vB = 2\n\fC = 3\r\n\t \t D = 4\n", "A B C D"},
        {"A = 1\n\t\n\t# about G\n\tGroup = G\n\tX = 1\n\tEndGroup\n\tObject = O\n\tY = 2\n"
         "\tEndObject\n\tEnd\nZ = 3\n",
         "A Group G(X) Object O(Y)"},
        {"A = 1 /* c */\tB = 2\n", "A B"},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(topLevelOf(c.text), c.items) << c.text;
    }
    EXPECT_EQ(labelOf("A = 1\n\t# about G\n\tGroup = G\nEndGroup\n").findGroup("G").comment(0),
              "# about G");
  }


  TEST(PvlReader, ReadingEndsAtANulOnASourceThatCannotSeekToItsEnd) {
    // Only NUL bytes, and a keyword followed by them: each read ends at the
    // first NUL, as if the input ended there.
    DeviceLikeBuffer zeros("");
    std::istream zeroStream(&zeros);
    Pvl label;
    zeroStream >> label;
    EXPECT_EQ(label.keywords(), 0);
    EXPECT_EQ(zeros.bytesTaken(), 1u);

    DeviceLikeBuffer afterKeyword("A = 1\n");
    std::istream keywordStream(&afterKeyword);
    PvlKeyword keyword;
    keywordStream >> keyword;
    keywordStream >> keyword;
    EXPECT_EQ(keyword.name(), "End");
    EXPECT_EQ(afterKeyword.bytesTaken(), 7u);
  }


  TEST(PvlReader, ObjectsNestedAsDeepAsReadAreCopiedWrittenAndReadBack) {
    Pvl label = labelOf(nestedObjects(256));
    Pvl copy(label);
    std::ostringstream written;
    written << copy;
    Pvl again = labelOf(written.str());
    int depth = 0;
    EXPECT_EQ(innermost(again, depth)["K"][0], "1");
    EXPECT_EQ(depth, 256);
  }


  TEST(PvlReader, QuotedValuesAndUnitsOfManyLinesReadInLinearTime) {
    // 20,000 lines inside one quoted value, and inside a unit: parsing the
    // whole keyword again at every line took minutes for these.
    std::string description = "Description = \"";
    std::string unit = "Size = 5 <";
    for (int i = 0; i < 20000; i++) {
      description += "line of the description\n";
      unit += "km\n";
    }
    std::istringstream in(description + "end\"\n" + unit + ">\nEnd\n");
    Pvl label;
    in >> label;
    EXPECT_EQ(label["Description"][0].count("line of the description"), 20000);
    EXPECT_EQ(label["Size"].unit(0).count("km"), 20000);
  }


  TEST(PvlReader, ValuesContinuedWithHyphensReadBackInLinearTime) {
    // A value without blanks is written bare and continued with hyphens,
    // about 30,000 lines for two million characters: the keyword text was
    // parsed whole again at every line, which took minutes for each of
    // these (a project file naming an image so was read back for minutes).
    QString word;
    for (int i = 0; i < 2000000; i++) {
      word += QChar('a' + i % 26);
    }
    Pvl written;
    PvlObject images("Images");
    images += PvlKeyword("DisplayName", word);
    PvlKeyword list("List", "x");
    list += word;
    images += list;
    written.addObject(images);
    Testing::TemporaryFolder folder;
    const QString path = folder.filePath("long.pvl");
    written.write(path);

    const Pvl read(path);
    const PvlObject &readImages = read.findObject("Images");
    EXPECT_TRUE(readImages["DisplayName"][0] == word);
    ASSERT_EQ(readImages["List"].size(), 2);
    EXPECT_TRUE(readImages["List"][1] == word);
  }


  TEST(PvlReader, ObjectsNestedDeeperAreRefusedAtTheFirstTooDeep) {
    // A hostile label far deeper than the bound is refused as quickly.
    std::stringstream stream(nestedObjects(20000));
    Pvl label;
    EXPECT_EQ(Testing::failureOf([&] { stream >> label; }),
              "**ERROR** Error in PVL file on line [257].\n"
              "**ERROR** PVL Object [O257] is nested more than [256] objects deep.");
    // An object whose reading failed is not added, at any level.
    EXPECT_EQ(label.objects(), 0);
  }


  TEST(PvlReader, MalformedLabelsNameTheLine) {
    const struct {
      std::string text;
      QString error;
    } cases[] = {
      {"Group = (A, B)\nX = 1\nEndGroup\n",
       "**ERROR** Error in PVL file on line [1].\n"
       "**ERROR** Expected a single value for group name, found [(A, B)] when reading PVL."},
      {"A = 1\nEndObject\n",
       "**ERROR** Error in PVL file on line [2].\n"
       "**ERROR** Unexpected [EndObject] in PVL Object [ROOT]."},
      {"A = 1\nB = (1,\n2}\nC = 3\n",
       "**ERROR** Error in PVL file on line [3].\n"
       "**ERROR** Unable to read PVL keyword [B = (1, 2}].\n"
       "**ERROR** Incorrect array close when reading PVL; expected [)] but found [}] in keyword "
       "named [B]."},
      {"Group = A\nGroup = B\nEndGroup\n",
       "**ERROR** Error in PVL file on line [2].\n"
       "**ERROR** Unexpected [Group] in Group [A] when reading PVL."},
      {"Object = O\n# c\nEndGroup\n",
       "**ERROR** Error in PVL file on line [2].\n"
       "**ERROR** Unexpected [EndGroup] in PVL Object [O]."},
      {"Group = A\nX = 1",
       "**ERROR** Error in PVL file on line [2].\n"
       "**ERROR** Group [A] EndGroup not found before end of file when reading PVL."},
      {"Object = O\nX = 1\n",
       "**ERROR** Error in PVL file on line [3].\n"
       "**ERROR** PVL Object [O] EndObject not found before end of file."},
      {"A = 1\nGroup = G\n",
       "**ERROR** Error in PVL file on line [2].\n"
       "**ERROR** PVL input contains no Pvl Keywords."},
      {"A = 1\n\t\n\t\n\tEndGroup\n",
       "**ERROR** Error in PVL file on line [4].\n"
       "**ERROR** Unexpected [EndGroup] in PVL Object [ROOT]."},
      {"A = 1\n\tB = (1,\n2}\n",
       "**ERROR** Error in PVL file on line [3].\n"
       "**ERROR** Unable to read PVL keyword [B = (1, 2}].\n"
       "**ERROR** Incorrect array close when reading PVL; expected [)] but found [}] in keyword "
       "named [B]."},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(failureOf(c.text), c.error) << c.text;
    }
  }


  TEST(PvlReader, GroupReaderDropsALastKeywordWhereTheObjectReaderKeepsIt) {
    std::stringstream groupText("Group = A\nX = 1");
    PvlGroup group;
    EXPECT_THROW(groupText >> group, IException);
    EXPECT_FALSE(group.hasKeyword("X"));

    std::stringstream objectText("Object = O\nX = 1");
    PvlObject object;
    EXPECT_THROW(objectText >> object, IException);
    EXPECT_TRUE(object.hasKeyword("X"));

    std::stringstream notObject("Group = G\nEndGroup\n");
    try {
      notObject >> object;
      FAIL();
    }
    catch (IException &e) {
      EXPECT_EQ(e.errorType(), IException::ProgrammerError);
      EXPECT_EQ(e.toString(false), "**PROGRAMMER ERROR** Expected PVL keyword named [Object], "
                                   "found keyword named [Group].");
    }
  }


  TEST(PvlReader, StreamAlreadyAtEnd) {
    std::stringstream stream("");
    stream.get();
    Pvl label;
    try {
      stream >> label;
      FAIL();
    }
    catch (IException &e) {
      EXPECT_EQ(e.toString(false), "**PROGRAMMER ERROR** Tried to read input stream with an error "
                                   "state into a Pvl.");
    }
  }


  TEST(PvlReader, FilesAddToTheLabelAndNameThemselves) {
    Testing::TemporaryFolder folder;
    QString first = folder.writeFile("first.lbl",
                                     "A = 1\nObject = O\nObject = P\nEndObject\nEndObject\n");
    QString second = folder.writeFile("second.lbl", "A = 2\nGroup = G\nEndGroup\nEnd\n");
    QString broken = folder.writeFile("broken.lbl", "A = 1\n\nB = (1 2)\n");

    Pvl label(first);
    label.read(second);
    EXPECT_EQ(label.fileName(), second);
    ASSERT_EQ(label.keywords(), 2);
    EXPECT_EQ(label[0][0], "1");
    EXPECT_EQ(label[1][0], "2");
    EXPECT_EQ(label.findObject("O").fileName(), first);
    // An object is added to its parent once read, when the parent, itself
    // still being read, has no file name yet.
    EXPECT_EQ(label.findObject("O").findObject("P").fileName(), "");
    try {
      label.findObject("O").findGroup("X");
      FAIL();
    }
    catch (IException &e) {
      EXPECT_EQ(e.toString(false),
                "**ERROR** Unable to find PVL group [X] in file [" + first + "].");
    }

    try {
      Pvl bad(broken);
      FAIL();
    }
    catch (IException &e) {
      EXPECT_EQ(e.toString(false),
                "**ERROR** Unable to read PVL file [" + broken + "].\n"
                "**ERROR** Error in PVL file on line [3].\n"
                "**ERROR** Unable to read PVL keyword [B = (1 2)].\n"
                "**ERROR** Found extra data after [1] in array when reading PVL.");
    }

    qputenv("TAVIPVLFIXTURES", folder.path().toLatin1());
    try {
      Pvl missing("$TAVIPVLFIXTURES/missing.lbl");
      FAIL();
    }
    catch (IException &e) {
      EXPECT_EQ(e.errorType(), IException::IoError);
      EXPECT_EQ(e.toString(false),
                "**I/O ERROR** Unable to open [" + folder.path() + "/missing.lbl].");
    }
  }


  TEST(PvlReader, OwnedTemplatesAreReleasedOnce) {
    Testing::TemporaryFolder folder;
    QString templateFile = folder.writeFile("t.pvl", "A = 1\n");
    Pvl given;
    Pvl label;
    label.setFormatTemplate(given);
    label.setFormatTemplate(templateFile);
    ASSERT_TRUE(label.hasFormatTemplate());
    EXPECT_TRUE(static_cast<PvlContainer *>(label.formatTemplate())->hasKeyword("A"));
    {
      Pvl copy(label);
      EXPECT_EQ(copy.formatTemplate(), label.formatTemplate());
    }
    Pvl assigned;
    assigned = label;
    label = assigned;
    EXPECT_TRUE(label.formatTemplate()->hasKeyword("A"));
    EXPECT_THROW(label.setFormatTemplate(folder.filePath("none.pvl")), IException);
    EXPECT_FALSE(label.hasFormatTemplate());
  }
}
