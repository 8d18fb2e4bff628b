// Labels, tables and templates of ASCII text read and write byte for byte as
// they did before text outside ASCII was taken as text: every stored ASCII file
// of the test data, the base data area and the PVL fuzz corpora, and generated
// ASCII labels, give the outcome recorded in tests/data/pvl/ascii-readback.txt
// (the written text, the model and the tokens, or the error). The record was
// made by the reader and writer that stopped at the first byte of 0x80 or more.
//
// TAVI_WRITE_ASCII_READBACK=<file> writes the record of the current build.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include "IException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "PvlToken.h"
#include "PvlTokenizer.h"

using namespace Tavi;

namespace {
  const char *const RecordName = "pvl/ascii-readback.txt";
  //! Generated inputs are recorded in blocks, one digest for each.
  const int GeneratedTexts = 1200;
  const int GeneratedLabels = 600;
  const int BlockSize = 25;

  void describe(const PvlKeyword &keyword, const std::string &indent, std::string &out) {
    for (int i = 0; i < keyword.comments(); i++) {
      out += indent + "#" + keyword.comment(i).toStdString() + "\n";
    }
    out += indent + "[" + keyword.name().toStdString() + "]";
    for (int i = 0; i < keyword.size(); i++) {
      out += " [" + keyword[i].toStdString() + "]<" + keyword.unit(i).toStdString() + ">";
    }
    out += "\n";
  }


  void describe(const PvlObject &object, const std::string &indent, std::string &out) {
    describe(object.nameKeyword(), indent, out);
    for (int i = 0; i < object.comments(); i++) {
      out += indent + "%" + object.comment(i).toStdString() + "\n";
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
      describe(*it, indent + "  ", out);
    }
    for (int i = 0; i < object.groups(); i++) {
      const PvlGroup &group = object.group(i);
      describe(group.nameKeyword(), indent + "  ", out);
      for (auto it = group.begin(); it != group.end(); ++it) {
        describe(*it, indent + "    ", out);
      }
    }
    for (int i = 0; i < object.objects(); i++) {
      describe(object.object(i), indent + "  ", out);
    }
  }


  //! What the label reader, the writer and the tokenizer make of the bytes.
  std::string outcomeOf(const std::string &bytes) {
    std::string out;
    try {
      std::istringstream in(bytes);
      Pvl label;
      in >> label;
      std::ostringstream written;
      written << label;
      out += "text\n" + written.str() + "\nmodel\n";
      describe(label, "", out);
    }
    catch (IException &e) {
      out += "error\n" + e.toString(false).toStdString() + "\n";
    }
    for (const char *terminator : {"END", ""}) {
      PvlTokenizer tokenizer;
      try {
        std::istringstream in(bytes);
        tokenizer.Load(in, terminator);
      }
      catch (IException &e) {
        out += "tokens error\n" + e.toString(false).toStdString() + "\n";
      }
      for (PvlToken &token : tokenizer.GetTokenList()) {
        out += "[" + token.key().toStdString() + "]";
        for (int i = 0; i < token.valueSize(); i++) {
          out += " [" + token.value(i).toStdString() + "]";
        }
        out += "\n";
      }
    }
    return out;
  }


  std::string digestOf(const std::string &text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
  }


  bool isAscii(const QByteArray &bytes) {
    for (char c : bytes) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        return false;
      }
    }
    return true;
  }


  //! The stored files whose text the readers take: the test data, the base data area and the label corpora.
  std::vector<QString> storedFiles() {
    const QDir source(TAVI_SOURCE_DIR);
    const QStringList roots = {"tests/data", "data", "tests/fuzz/corpus/PvlTextFuzzer",
                               "tests/fuzz/corpus/PvlTokenizerFuzzer",
                               "tests/fuzz/corpus/PvlTemplateFuzzer",
                               "tests/fuzz/corpus/PvlTranslationFuzzer",
                               "tests/fuzz/corpus/PvlKeywordTypeFuzzer",
                               "tests/fuzz/corpus/CubeLabelFuzzer",
                               "tests/fuzz/corpus/InstrumentLabelFuzzer",
                               "tests/fuzz/corpus/ScenePvlFuzzer",
                               "tests/fuzz/corpus/MosFileFuzzer",
                               "tests/fuzz/corpus/EditorSettingsFuzzer"};
    std::vector<QString> files;
    for (const QString &root : roots) {
      QDirIterator it(source.filePath(root), QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString path = source.relativeFilePath(it.next());
        if (!path.endsWith(".png") && !path.endsWith(RecordName)) {
          files.push_back(path);
        }
      }
    }
    std::sort(files.begin(), files.end());
    return files;
  }


  /**
   * ASCII text shaped like labels, with the pieces the reader treats apart:
   * blocks, arrays, units, both quote kinds, the comment forms, continuation
   * hyphens, tabs, carriage returns, control characters, DEL and NUL, cut off
   * anywhere. The generator's raw output is used so that every platform makes
   * the same texts.
   */
  class AsciiTexts {
    public:
      explicit AsciiTexts(uint32_t seed) : m_random(seed) {}

      std::string text() {
        std::string out;
        const int pieces = 1 + pick(30);
        for (int i = 0; i < pieces; i++) {
          out += piece();
        }
        if (pick(4) == 0) {
          out.resize(pick(static_cast<int>(out.size()) + 1));
        }
        return out;
      }

      //! A label made in code from ASCII values, as a writer is handed them.
      Pvl label() {
        Pvl result;
        PvlObject object(word());
        PvlGroup group(word());
        const int keywords = 1 + pick(6);
        for (int i = 0; i < keywords; i++) {
          PvlKeyword keyword(word());
          const int values = 1 + pick(3);
          for (int v = 0; v < values; v++) {
            keyword.addValue(QString::fromLatin1(printable(pick(3) == 0 ? 120 : 12).c_str()),
                             pick(3) == 0 ? QString("m") : QString());
          }
          if (pick(3) == 0) {
            keyword.addComment(QString::fromLatin1(printable(20).c_str()));
          }
          if (i % 2) {
            group.addKeyword(keyword);
          }
          else {
            result.addKeyword(keyword);
          }
        }
        object.addGroup(group);
        result.addObject(object);
        return result;
      }

    private:
      int pick(int n) {
        return static_cast<int>(m_random() % static_cast<uint32_t>(n));
      }

      QString word() {
        static const char *const words[] = {"A", "Name", "SPACECRAFT_NAME", "x1", "End_Group",
                                            "Group", "Object", "End", "EndObject", "K-", "'Q'",
                                            "Value_2", "^CORE", "a.b"};
        return QString::fromLatin1(words[pick(sizeof(words) / sizeof(words[0]))]);
      }

      //! Printable ASCII with the odd blank run, quote and bracket.
      std::string printable(int length) {
        std::string out;
        const int n = pick(length + 1);
        for (int i = 0; i < n; i++) {
          out += static_cast<char>(32 + pick(95));
        }
        return out;
      }

      std::string control() {
        static const char controls[] = {'\t', '\r', '\n', '\0', '\x7f', '\x01', '\f', '\v', '\x1b'};
        return std::string(1, controls[pick(sizeof(controls))]);
      }

      std::string value() {
        switch (pick(9)) {
          case 0: return std::to_string(pick(100000));
          case 1: return "\"" + printable(30) + "\"";
          case 2: return "'" + printable(30) + "'";
          case 3: return "(" + printable(6) + ", " + printable(6) + ")";
          case 4: return "{" + printable(6) + "}";
          case 5: return printable(8) + " <" + printable(4) + ">";
          case 6: return printable(40) + "-\n" + printable(10);
          case 7: return "(1, 2,\n 3)";
          default: return printable(12);
        }
      }

      std::string piece() {
        switch (pick(16)) {
          case 0: return "Group = " + word().toStdString() + "\n";
          case 1: return "End_Group\n";
          case 2: return "Object = " + word().toStdString() + "\n";
          case 3: return "End_Object\n";
          case 4: return "End\n";
          case 5: return "# " + printable(20) + "\n";
          case 6: return "// " + printable(20) + "\n";
          case 7: return "/* " + printable(20) + " */\n";
          case 8: return "/* " + printable(10) + "\n" + printable(10) + " */\n";
          case 9: return control();
          case 10: return printable(30) + "\n";
          case 11: return word().toStdString() + " = " + value() + " /* " + printable(6) + " */\n";
          case 12: return "\t" + word().toStdString() + " = " + value() + "\r\n";
          default: return word().toStdString() + " = " + value() + "\n";
        }
      }

      std::mt19937 m_random;
  };


  //! The record of every input, keyed as the record file names them.
  std::map<std::string, std::string> currentRecord() {
    std::map<std::string, std::string> record;
    const QDir source(TAVI_SOURCE_DIR);
    for (const QString &path : storedFiles()) {
      QFile file(source.filePath(path));
      EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
      const QByteArray bytes = file.readAll();
      if (isAscii(bytes)) {
        record["file:" + path.toStdString()] = digestOf(outcomeOf(bytes.toStdString()));
      }
    }

    AsciiTexts texts(20261231u);
    for (int block = 0; block < GeneratedTexts / BlockSize; block++) {
      std::string outcomes;
      for (int i = 0; i < BlockSize; i++) {
        outcomes += outcomeOf(texts.text()) + "\n--\n";
      }
      record["texts:" + std::to_string(block)] = digestOf(outcomes);
    }
    for (int block = 0; block < GeneratedLabels / BlockSize; block++) {
      std::string outcomes;
      for (int i = 0; i < BlockSize; i++) {
        Pvl label = texts.label();
        std::ostringstream written;
        written << label;
        outcomes += outcomeOf(written.str()) + "\n--\n";
      }
      record["labels:" + std::to_string(block)] = digestOf(outcomes);
    }
    return record;
  }


  std::map<std::string, std::string> storedRecord() {
    std::map<std::string, std::string> record;
    std::ifstream in(std::string(TAVI_TEST_DATA_DIR) + "/" + RecordName);
    std::string digest;
    std::string key;
    while (in >> digest >> key) {
      record[key] = digest;
    }
    return record;
  }
}


TEST(PvlAsciiReadback, EveryRecordedInputReadsAndWritesAsItDid) {
  const std::map<std::string, std::string> current = currentRecord();
  if (const char *target = std::getenv("TAVI_WRITE_ASCII_READBACK")) {
    std::ofstream out(target);
    for (const auto &entry : current) {
      out << entry.second << " " << entry.first << "\n";
    }
    GTEST_SKIP() << "record written to " << target;
  }

  const std::map<std::string, std::string> stored = storedRecord();
  ASSERT_GT(stored.size(), 100u) << "the record " << RecordName << " is missing or short";
  for (const auto &entry : stored) {
    const auto found = current.find(entry.first);
    if (found == current.end()) {
      ADD_FAILURE() << entry.first << " is recorded but is no ASCII input of the tree now";
      continue;
    }
    EXPECT_EQ(found->second, entry.second) << entry.first << " reads or writes otherwise";
  }
}
