// The keyword reader parses a keyword of many lines again only where a line
// can change what was parsed of it. These tests hold it to the plain reading,
// which parses the keyword text whole at every line, over labels the writer
// makes and over those labels reshaped and damaged: every keyword, error and
// stream position must be the same.
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QtPrinting.h"

#include "IException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Tavi;

namespace {
  using Reader = std::function<std::istream &(std::istream &, PvlKeyword &)>;

  //! Everything a keyword read gives: name, values with units, comments.
  QString describe(const PvlKeyword &key) {
    QString text = "[" + key.name() + "]";
    for (int i = 0; i < key.size(); i++) {
      text += "[" + key[i] + "<" + key.unit(i) + ">]";
    }
    for (int i = 0; i < key.comments(); i++) {
      text += "[" + key.comment(i) + "]";
    }
    return text;
  }


  //! Where a stream stands and in which state, the state left as it was.
  QString positionOf(std::istream &in) {
    const std::ios::iostate state = in.rdstate();
    in.clear();
    const long long at = static_cast<long long>(in.tellg());
    in.setstate(state);
    return QString(" @%1 state %2").arg(at).arg(static_cast<int>(state));
  }


  //! The keywords of the text up to End or the first error, with the stream's place after each.
  QString readings(const std::string &text, const Reader &read) {
    std::istringstream in(text);
    QString result;
    for (int i = 0; i < 40; i++) {
      PvlKeyword key;
      try {
        read(in, key);
      }
      catch (IException &e) {
        return result + "error " + e.toString(false) + positionOf(in);
      }
      result += describe(key) + positionOf(in) + "\n";
      if (key.name() == "End" || !in.good()) {
        break;
      }
    }
    return result;
  }


  std::istream &readWithShortcuts(std::istream &in, PvlKeyword &key) {
    return in >> key;
  }


  //! Reads the text both ways and expects the same.
  void expectReadAlike(const std::string &text) {
    EXPECT_EQ(readings(text, readWithShortcuts), readings(text, PvlKeyword::readParsingEveryLine))
        << text;
  }


  //! A value of `length` characters drawn from the palette.
  QString valueOf(const std::string &palette, int length, std::mt19937 &random) {
    QString value;
    for (int i = 0; i < length; i++) {
      value += QChar::fromLatin1(palette[random() % palette.size()]);
    }
    return value;
  }


  //! The writer's text of a label holding the values, after a keyword and inside a group.
  std::string writtenLabel(const QString &name, const std::vector<QString> &values, bool comment) {
    PvlKeyword keyword(name);
    for (const QString &value : values) {
      keyword.addValue(value);
    }
    if (comment) {
      keyword.addComment("about it");
    }
    Pvl label;
    label += PvlKeyword("Before", "1");
    label += keyword;
    PvlGroup group("Inside");
    group += keyword;
    group += PvlKeyword("After", "2");
    label.addGroup(group);
    std::ostringstream out;
    out << label;
    return out.str();
  }


  //! The text with each line end replaced.
  std::string withLineEnds(const std::string &text, const std::string &lineEnd) {
    std::string result;
    for (char c : text) {
      result += c == '\n' ? lineEnd : std::string(1, c);
    }
    return result;
  }


  //! The text as written and reshaped the ways a hand or another system reshapes a label.
  std::vector<std::string> variantsOf(const std::string &text) {
    return {text, withLineEnds(text, "\r\n"), withLineEnds(text, "  \n"),
            withLineEnds(text, "\n\n"), withLineEnds(text, " \t\n   ")};
  }


  const std::string palettes[] = {
      "abcdefghij",          // one bare word, continued with hyphens
      "abcdef ",             // words, broken at blanks
      "ab  ",                // runs of blanks
      "ab,",                 // quoted, without blanks
      "ab'",                 // apostrophes inside
      "ab\"",                // double quotes inside
      "a'\" ",               // both kinds of quote
      "ab-",                 // hyphens, some at a line's end
      "a/*",                 // block comment markers
      "a#/ ",                // line comment markers
      "a<>=()",              // unit brackets, assignment, parentheses
      "a{}( ",               // groups
      "a-/*#'\"<>=(){}, \t.", // all of them
  };
}


TEST(PvlContinuedLines, WrittenLabelsReadAlikeAtEveryLength) {
  std::mt19937 random(1);
  for (const std::string &palette : palettes) {
    for (int length = 0; length < 260; length += (length < 150 ? 1 : 11)) {
      const QString value = valueOf(palette, length, random);
      for (const std::string &text :
           {writtenLabel("DisplayName", {value}, false), writtenLabel("A", {value}, true),
            writtenLabel("List", {value, "x", value}, false)}) {
        for (const std::string &variant : variantsOf(text)) {
          expectReadAlike(variant);
        }
        if (HasFailure()) return;
      }
    }
  }
}


TEST(PvlContinuedLines, DamagedLabelsReadAlikeAndFailAlike) {
  std::mt19937 random(2);
  const std::string inserted = "-\n\n -\"'<>=(){},#/*\r\t ";
  for (const std::string &palette : palettes) {
    for (int round = 0; round < 60; round++) {
      const QString value = valueOf(palette, 40 + static_cast<int>(random() % 400), random);
      std::string text = writtenLabel(round % 2 ? "DisplayName" : "L", {value}, round % 3 == 0);
      // A few characters replaced, inserted or taken out, then maybe cut short.
      for (int change = 0; change < 3; change++) {
        const size_t at = random() % text.size();
        const char c = inserted[random() % inserted.size()];
        switch (random() % 3) {
          case 0: text[at] = c; break;
          case 1: text.insert(at, 1, c); break;
          default: text.erase(at, 1); break;
        }
      }
      if (round % 4 == 0) {
        text.resize(random() % text.size());
      }
      expectReadAlike(text);
      if (HasFailure()) return;
    }
  }
}


// A bare value continued with hyphens, then a line of one or two characters
// of those that can end, quote, comment or trim it, then a line that may be
// read as a comment or as more of the keyword, depending on all before it.
TEST(PvlContinuedLines, HyphenatedValuesBesideEverythingThatEndsThemReadAlike) {
  const std::string starts[] = {"A = aaa-\nbbb-\n", "A = (x, aaa-\nbbb-\n", "Na-\nme-\n",
                                "# n\nA = aaa-\nbbb-\n", "/* n */\nA = (aaa-\nbbb-\n",
                                "A = (\"/*\", \"*/\",\n# n\naaa-\nbbb-\n"};
  const std::string characters = "b,\"'=<>(){}/* \t#-\r";
  std::vector<std::string> pieces = {"", "b"};
  for (char first : characters) {
    for (char second : characters) {
      pieces.push_back(std::string(1, first) + second);
    }
  }
  const std::string nexts[] = {"# c\n", "// c\n", "/* c */\n", "<m>\n", "\n", "-\n"};
  for (const std::string &start : starts) {
    for (const std::string &piece : pieces) {
      for (const std::string &next : nexts) {
        expectReadAlike(start + piece + "-\n" + next + "ccc\")}\" d)\nB = 1\n");
        if (HasFailure()) return;
      }
    }
  }
}
