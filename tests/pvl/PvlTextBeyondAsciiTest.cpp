// Text outside ASCII in labels: written as UTF-8 and read back exactly, in
// every place a label holds text; Latin-1 files read as they were meant; and
// a PDS label, which holds ASCII only, refused before anything is written.
#include <sstream>
#include <string>
#include <vector>

#include <QFile>

#include <gtest/gtest.h>

#include "QtPrinting.h"
#include "TemporaryFolder.h"

#include "IException.h"
#include "Pvl.h"
#include "PvlFormatPds.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "PvlToken.h"
#include "PvlTokenizer.h"

using namespace Tavi;
using Tavi::Testing::contentsOf;
using Tavi::Testing::TemporaryFolder;

namespace {
  //! Accented, Greek, CJK, an emoji beyond 16 bits and a combining accent.
  const std::vector<QString> &texts() {
    // Built once and handed out by reference. One text mixes a combining accent with a precomposed
    // é, so any normalising would show as a difference. The last begins and ends with spaces
    // outside ASCII, which a careless trim would remove.
    static const std::vector<QString> all = {
        QString::fromUtf8("Jérôme"),    QString::fromUtf8("Müller/x.cub"),
        QString::fromUtf8("café"),      QString::fromUtf8("Ωmega"),
        QString::fromUtf8("地図"),      QString::fromUtf8("smile🙂"),
        QString::fromUtf8("e\u0301t\u00e9"), QString::fromUtf8("\u00a0nbsp\u3000")};
    return all;
  }


  // Appends the comments, name, values and units to the string. The brackets mark where each part
  // ends, so lost blanks or an empty unit show up: a keyword Bare with the value x gives "[Bare]
  // [x]<>".
  void describe(const PvlKeyword &keyword, QString &out) {
    for (int i = 0; i < keyword.comments(); i++) {
      out += "#" + keyword.comment(i) + "\n";
    }
    out += "[" + keyword.name() + "]";
    for (int i = 0; i < keyword.size(); i++) {
      out += " [" + keyword[i] + "]<" + keyword.unit(i) + ">";
    }
    out += "\n";
  }


  // Flattens an object to one string, so that two labels can be compared with a readable
  // difference on failure. It takes the object's own name, then its keywords, its groups and, by
  // recursion, its nested objects.
  QString describe(const PvlObject &object) {
    QString out;
    for (int i = 0; i < object.comments(); i++) {
      out += "%" + object.comment(i) + "\n";
    }
    describe(object.nameKeyword(), out);
    for (auto it = object.begin(); it != object.end(); ++it) {
      describe(*it, out);
    }
    for (int i = 0; i < object.groups(); i++) {
      describe(object.group(i).nameKeyword(), out);
      for (auto it = object.group(i).begin(); it != object.group(i).end(); ++it) {
        describe(*it, out);
      }
    }
    for (int i = 0; i < object.objects(); i++) {
      out += describe(object.object(i));
    }
    return out;
  }


  //! A label holding the text in each place a label holds text.
  Pvl labelHolding(const QString &text) {
    Pvl label;
    label += PvlKeyword("Bare", text);
    // The text serves as a keyword name here, and further down as an object name and part of a
    // group name.
    label += PvlKeyword(text, "1");
    PvlKeyword array("List");
    array.addValue(text, text);
    // The blank inside this value makes it different from the first one, which may hold no ASCII
    // blank at all.
    array.addValue("2 " + text, "m");
    label += array;
    PvlKeyword commented("Commented", "x");
    commented.addComment("# " + text + " said");
    label += commented;
    // Long enough to be wrapped, with the text on both sides of every break.
    QString longValue;
    // For "Jérôme" each round adds 13 characters, so 24 rounds give 312, far more than one line
    // holds.
    while (longValue.size() < 300) {
      longValue += text + text + " ";
    }
    label += PvlKeyword("Long", longValue.trimmed());
    // Forty copies without an added blank: a break has to fall inside the text, where a letter
    // could be split.
    label += PvlKeyword("LongUnbroken", QString(text).repeated(40));
    PvlObject object(text);
    PvlGroup group(text + " group");
    // The apostrophes belong to the value and must survive next to the text.
    group += PvlKeyword("Inside", "'" + text + "'");
    object.addGroup(group);
    label.addObject(object);
    return label;
  }


  // Takes raw bytes, not a QString, so that a test can feed in sequences that are not valid UTF-8.
  Pvl labelOf(const std::string &bytes) {
    std::istringstream in(bytes);
    Pvl label;
    in >> label;
    return label;
  }
}


TEST(PvlTextBeyondAscii, EveryPlaceOfALabelReadsBackAsWritten) {
  TemporaryFolder folder;
  for (const QString &text : texts()) {
    Pvl label = labelHolding(text);
    const QString path = folder.filePath("label.pvl");
    label.write(path);
    // The bytes in the file are checked as well, because a round trip alone would also pass if
    // writer and reader shared some other encoding.
    EXPECT_TRUE(contentsOf(path).contains(text.toUtf8())) << text.toStdString();
    const Pvl reread(path);
    EXPECT_EQ(describe(reread), describe(label)) << text.toStdString();

    // The same comparison through streams, without a file in between.
    std::ostringstream written;
    written << label;
    EXPECT_EQ(describe(labelOf(written.str())), describe(label)) << text.toStdString();
  }
}


TEST(PvlTextBeyondAscii, WrappedLinesKeepTheLineLengthInCharacters) {
  Pvl label;
  label += PvlKeyword("Long", QString::fromUtf8("é").repeated(200));
  std::ostringstream written;
  written << label;
  // Lines are turned back into a QString before they are measured. Each é takes two bytes in
  // UTF-8, so a line within 80 characters may be longer than 80 bytes.
  for (const QString &line : QString::fromStdString(written.str()).split('\n')) {
    EXPECT_LE(line.size(), 80) << line.toStdString();
  }
}


TEST(PvlTextBeyondAscii, BytesThatAreNoUtf8ReadAsLatin1) {
  const struct {
    std::string bytes;
    const char *keyword;
    QString value;
  } cases[] = {
      {"Observer = J\xe9r\xf4me\nB = 2\nEnd\n", "Observer", QString::fromUtf8("Jérôme")},
      {"Observer = J\xc3\xa9r\xc3\xb4me\nB = 2\nEnd\n", "Observer", QString::fromUtf8("Jérôme")},
      // A Latin-1 byte beside a UTF-8 character: each read as it was meant.
      {"Mixed = \xe9\xc3\xa9\nB = 2\nEnd\n", "Mixed", QString::fromUtf8("éé")},
      // Cut, overlong and surrogate forms are no UTF-8.
      {"Cut = \xe2\x82\nB = 2\nEnd\n", "Cut", QString::fromUtf8("â\u0082")},
      {"Overlong = \xc0\xaf\nB = 2\nEnd\n", "Overlong", QString::fromUtf8("À¯")},
      {"Surrogate = \xed\xa0\x80\nB = 2\nEnd\n", "Surrogate", QString::fromUtf8("í\u00a0\u0080")},
  };
  // In the mixed case the byte e9 could open a three-byte character, but c3 cannot continue it. So
  // e9 stands alone as é, and c3 a9 is then read as a second é.
  for (const auto &c : cases) {
    const Pvl label = labelOf(c.bytes);
    ASSERT_TRUE(label.hasKeyword(c.keyword)) << c.bytes;
    EXPECT_EQ(label[c.keyword][0], c.value) << c.bytes;
    // The next line must be intact: after the cut form e2 82, a decoder that waits for a third
    // byte would swallow the line end and lose B.
    EXPECT_EQ(label["B"][0], "2") << c.bytes;
  }
}


// The literal is split after \xbc because the "b" that follows is a hexadecimal digit and would
// otherwise become part of the escape.
TEST(PvlTextBeyondAscii, ReadingGoesOnPastTextOutsideAscii) {
  // A comment on the first line, a name that begins with such a letter after
  // a group: the rest of the label is read.
  const Pvl label = labelOf("# 5\xc2\xb0 north\nGroup = A\nX = 1\nEnd_Group\n"
                            "\xc3\xbc""ber = 1\nLast = 2\nEnd\n");
  // A comment belongs to the item that follows it, here the group, not to the label.
  EXPECT_EQ(label.group(0).comment(0), QString::fromUtf8("# 5° north"));
  EXPECT_EQ(label.groups(), 1);
  EXPECT_EQ(label[QString::fromUtf8("über")][0], "1");
  EXPECT_EQ(label["Last"][0], "2");

  try {
    labelOf("A = \xc3\xa9\nB = \xe9\nBad 5\n");
    FAIL();
  }
  catch (IException &e) {
    EXPECT_TRUE(e.toString(false).startsWith("**ERROR** Error in PVL file on line [3]"))
        << e.toString(false).toStdString();
  }
}


TEST(PvlTextBeyondAscii, NamesDifferWhereTheirLettersDo) {
  // Only ASCII letters have case; letters outside ASCII are compared whole.
  Pvl label;
  label += PvlKeyword(QString::fromUtf8("Ωmega"), "1");
  label += PvlKeyword(QString::fromUtf8("café"), "2");
  EXPECT_TRUE(label.hasKeyword(QString::fromUtf8("ΩMEGA")));
  EXPECT_FALSE(label.hasKeyword(QString::fromUtf8("Жmega")));
  // A question mark is what a conversion to ASCII puts in place of Ω. A match here would mean that
  // names are compared after such a loss.
  EXPECT_FALSE(label.hasKeyword(QString::fromUtf8("?mega")));
  // Underscores are ignored and ASCII letters match in either case, while é has to be the same
  // letter.
  EXPECT_TRUE(label.hasKeyword(QString::fromUtf8("CAF_é")));
  EXPECT_FALSE(label.hasKeyword(QString::fromUtf8("cafè")));
  // The keywords compare equal by name, although one holds "1" and the other has no value.
  EXPECT_TRUE(label[QString::fromUtf8("Ωmega")] == PvlKeyword(QString::fromUtf8("Ω_MEGA")));
  EXPECT_FALSE(label[QString::fromUtf8("Ωmega")] == PvlKeyword(QString::fromUtf8("Жmega")));
}


TEST(PvlTextBeyondAscii, TheTokenizerTakesTextOutsideAscii) {
  std::istringstream in("/* 5\xc2\xb0 */\nOBSERVER = \"J\xc3\xa9r\xc3\xb4me\"\n"
                        "NAME = caf\xe9\nLIST = (\xce\xa9, '\xe5\x9c\xb0')\nEND\n");
  PvlTokenizer tokenizer;
  tokenizer.Load(in);
  std::vector<QString> tokens;
  // Each token becomes its key followed by its values, joined by bars. A token without values,
  // such as END, is the bare key.
  for (PvlToken &token : tokenizer.GetTokenList()) {
    QString text = token.key();
    for (int i = 0; i < token.valueSize(); i++) {
      text += "|" + token.value(i);
    }
    tokens.push_back(text);
  }
  EXPECT_EQ(tokens, (std::vector<QString>{QString::fromUtf8("_COMMENT_|/* 5° */"),
                                          QString::fromUtf8("OBSERVER|Jérôme"),
                                          QString::fromUtf8("NAME|café"),
                                          QString::fromUtf8("LIST|Ω|地"), "END"}));
}


TEST(PvlTextBeyondAscii, APdsLabelRefusesTextOutsideAsciiBeforeWriting) {
  TemporaryFolder folder;
  const QString path = folder.writeFile("product.lbl", "OLD = 1\r\nEND\r\n");
  PvlFormatPds pds;
  const struct {
    const char *keyword;
    QString value;
    QString unit;
    QString named;
  } cases[] = {
      {"OBSERVER", QString::fromUtf8("Jérôme"), "", "[OBSERVER] holds [Jérôme]"},
      {"WIDTH", "3", QString::fromUtf8("µm"), "[WIDTH] holds [µm]"},
  };
  for (const auto &c : cases) {
    Pvl label;
    // The format is passed by address, so it is declared before the loop and outlives each label
    // that uses it.
    label.setFormat(&pds);
    label.setTerminator("END");
    // A valid keyword comes first: if the check ran keyword by keyword while writing, this one
    // would already be in the output when the next is refused.
    label += PvlKeyword("A", "1");
    label += PvlKeyword(c.keyword, c.value, c.unit);
    // Both ways of writing to an existing file must refuse the label, with the same message.
    for (bool replacing : {false, true}) {
      try {
        replacing ? label.replace(path) : label.write(path);
        FAIL() << c.keyword;
      }
      catch (IException &e) {
        EXPECT_EQ(e.errorType(), IException::UserError);
        EXPECT_EQ(e.toString(false),
                  "**USER ERROR** Unable to write PVL to file [" + path + "].\n" +
                      "**USER ERROR** Keyword " + c.named +
                      ", which is not ASCII text; a PDS label holds ASCII text only.");
      }
      // The old content is still there, so the refusal comes before the file is opened for writing
      // or emptied.
      EXPECT_EQ(contentsOf(path), "OLD = 1\r\nEND\r\n");
    }
    std::ostringstream stream;
    EXPECT_THROW(stream << label, IException);
    // Not even "A = 1" has reached the stream.
    EXPECT_TRUE(stream.str().empty());
  }

  // The plain format holds such text.
  Pvl plain;
  plain += PvlKeyword("OBSERVER", QString::fromUtf8("Jérôme"));
  plain.write(path);
  EXPECT_EQ(Pvl(path)["OBSERVER"][0], QString::fromUtf8("Jérôme"));
}
