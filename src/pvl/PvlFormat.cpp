#include "PvlFormat.h"

#include "IException.h"
#include "IString.h"
#include "PvlKeyword.h"

namespace Tavi {

  PvlFormat::PvlFormat() {
    init();
  }


  PvlFormat::PvlFormat(const QString &file) {
    init();
    add(file);
  }


  PvlFormat::PvlFormat(Pvl &keymap) {
    init();
    add(keymap);
  }


  PvlFormat::~PvlFormat() = default;


  void PvlFormat::init() {
    m_keywordMap.clear();
    m_keywordMapFile.clear();
    m_charLimit = 80;
  }


  void PvlFormat::add(const QString &file) {
    m_keywordMapFile = file;
    try {
      Pvl keymap(file);
      add(keymap);
    }
    catch (IException &e) {
      throw IException(e, IException::ProgrammerError,
                       "Unable to open or read keyword to type mapping file [" + file + "]",
                       TAVI_FILEINFO);
    }
  }


  //! A later entry for a name replaces the earlier one.
  void PvlFormat::add(Pvl &keymap) {
    for (PvlContainer::ConstPvlKeywordIterator it = keymap.begin(); it != keymap.end(); ++it) {
      PvlKeyword entry(it->name().toUpper());
      for (int i = 0; i < it->size(); i++) {
        entry.addValue(i == 0 ? (*it)[i].toUpper() : (*it)[i]);
      }
      if (m_keywordMap.hasKeyword(entry.name())) {
        m_keywordMap.deleteKeyword(entry.name());
      }
      m_keywordMap.addKeyword(entry);
    }
  }


  void PvlFormat::setCharLimit(int limit) {
    m_charLimit = limit;
  }


  int PvlFormat::charLimit() const {
    return m_charLimit;
  }


  /**
   * One value with its punctuation, so that the values of a keyword, put
   * side by side, give its whole value text: "(" before the first of an
   * array, ", " between values, ")" after the last, and the units either
   * after each value or, when all share one, once after the list.
   */
  QString PvlFormat::formatValue(const PvlKeyword &keyword, int valueIndex) {
    const int count = keyword.size();
    if (valueIndex >= count) {
      return "Null";
    }

    // The written text drops line ends (a keyword is one logical line), so
    // quoting is decided on what remains.
    QString value = keyword[valueIndex];
    value.remove('\r');
    value.remove('\n');
    if (value.isEmpty()) {
      value = "Null";
    }
    const QString spelled = addQuotes(value);
    const QString text = withPunctuation(keyword, valueIndex, spelled);
    // A lone value in brackets is written bare, as an array; it stays so only
    // when that array reads back and is written as the same text. Else, as
    // with "(a = b)" (unreadable), "(x)" or "()" (read as another value), it
    // is quoted. A group's or object's name must read back as one value,
    // which bare brackets never do. Quoting makes the quotes inside one
    // kind, so the choice is made on the value so made: written again, it
    // is written the same way.
    const bool bareBrackets =
        spelled == value && (value.startsWith('(') || value.startsWith('{'));
    if (count != 1 || !bareBrackets) {
      return text;
    }
    const bool blockName = PvlKeyword::stringEqual(keyword.name(), "Group") ||
                           PvlKeyword::stringEqual(keyword.name(), "Object");
    const QString oneQuoteKind = withPunctuation(keyword, valueIndex, withQuotes(value, false));
    if (!blockName && readsBackAs(oneQuoteKind)) {
      return oneQuoteKind;
    }
    return withPunctuation(keyword, valueIndex, withQuotes(value, true));
  }


  //! The spelled value with the array punctuation and units of its place in the keyword.
  QString PvlFormat::withPunctuation(const PvlKeyword &keyword, int valueIndex,
                                     QString value) {
    const int count = keyword.size();
    if (count > 1 && valueIndex == 0) {
      value = "(" + value;
    }

    // Written, a unit loses its line ends as values do; one of nothing but
    // white space would read back as no unit, so it is left out.
    QString unit = keyword.unit(valueIndex);
    unit.remove('\r');
    unit.remove('\n');
    if (unit.trimmed().isEmpty()) {
      unit.clear();
    }
    const bool last = (valueIndex == count - 1);
    const bool singleUnit = isSingleUnit(keyword);
    if (!unit.isEmpty() && !singleUnit) {
      value += " <" + unit + ">";
    }

    if (last) {
      if (count > 1) {
        value += ")";
      }
    }
    else {
      value += ", ";
    }

    if (singleUnit && last && !unit.isEmpty()) {
      value += " <" + unit + ">";
    }
    return value;
  }


  QString PvlFormat::formatName(const PvlKeyword &keyword) {
    return keyword.name();
  }


  QString PvlFormat::formatEnd(const QString name, const PvlKeyword &keyword) {
    Q_UNUSED(name);
    return "End_" + formatName(keyword);
  }


  bool PvlFormat::holdsTextBeyondAscii() const {
    return true;
  }


  QString PvlFormat::formatEOL() {
    return "\n";
  }


  PvlFormat::ValueType PvlFormat::type(const PvlKeyword &keyword) {
    const QString name = keyword.name().toUpper();
    if (!m_keywordMap.hasKeyword(name)) {
      return NoType;
    }
    const PvlKeyword &entry = m_keywordMap.findKeyword(name);
    if (entry.size() == 0) {
      return NoType;
    }

    static const struct {
      const char *word;
      ValueType type;
    } types[] = {
      {"STRING", StringType}, {"BOOL", BoolType}, {"INTEGER", IntegerType},
      {"REAL", RealType}, {"OCTAL", OctalType}, {"HEX", HexType},
      {"BINARY", BinaryType}, {"ENUM", EnumType}
    };
    const QString word = entry[0].toUpper();
    for (const auto &candidate : types) {
      if (word == candidate.word) {
        return candidate.type;
      }
    }
    return NoType;
  }


  int PvlFormat::accuracy(const PvlKeyword &keyword) {
    const QString name = keyword.name().toUpper();
    if (!m_keywordMap.hasKeyword(name)) {
      return -1;
    }
    const PvlKeyword &entry = m_keywordMap.findKeyword(name);
    if (entry.size() < 2) {
      return -1;
    }
    return toInt(entry[1]);
  }


  /**
   * Quotes a value that the reader would otherwise split or misread. Quote
   * characters inside are made one kind, the first one met, and the value
   * is wrapped in the other kind.
   */
  QString PvlFormat::addQuotes(const QString value) {
    if (value.isEmpty()) {
      return value;
    }

    const int last = value.size() - 1;
    if ((value.startsWith('(') && value.indexOf(')') == last) ||
        (value.startsWith('{') && value.indexOf('}') == last)) {
      return value;
    }

    // Besides the characters that end or split a bare value ("<" starts a
    // unit, a tab separates), a quote at the start would open a quoted value,
    // white space at either end would be trimmed away on reading, and a
    // block comment opened inside a bare value would end the keyword there.
    bool needsQuotes = value.endsWith('-') || value.startsWith('"') || value.startsWith('\'') ||
                       value.front().isSpace() || value.back().isSpace() || value.contains("/*");
    static const QString specials(" (){},=<\t");
    for (const QChar &c : value) {
      if (specials.contains(c)) {
        needsQuotes = true;
        break;
      }
    }
    return withQuotes(value, needsQuotes);
  }


  bool PvlFormat::holdsBothQuoteKinds(const QString &value) {
    return value.contains('\'') && value.contains('"');
  }


  //! The value with its quote characters made one kind, wrapped in the other kind when asked.
  QString PvlFormat::withQuotes(const QString &value, bool wrapped) {
    QString result = value;
    QChar quoteKind;
    for (QChar &c : result) {
      if (c == '"' || c == '\'') {
        if (quoteKind.isNull()) {
          quoteKind = c;
        }
        else if (c != quoteKind) {
          c = quoteKind;
        }
      }
    }

    if (wrapped) {
      result = (quoteKind == '"') ? "'" + result + "'" : "\"" + result + "\"";
    }
    return result;
  }


  //! Whether the value text of a keyword, read back, is written as the same text.
  bool PvlFormat::readsBackAs(const QString &valueText) {
    std::vector<QString> comments;
    QString name;
    std::vector<std::pair<QString, QString>> values;
    try {
      if (!PvlKeyword::readCleanKeyword("Value = " + valueText, comments, name, values)) {
        return false;
      }
    }
    catch (IException &) {
      return false;
    }

    PvlKeyword again("Value");
    for (const std::pair<QString, QString> &value : values) {
      again.addValue(value.first, value.second);
    }
    QString written;
    for (int i = 0; i == 0 || i < again.size(); i++) {
      written += formatValue(again, i);
    }
    return written == valueText;
  }


  /**
   * True when every value carries the first value's unit, loosely compared.
   * The keyword keeps the answer as its units change, so asking for each
   * value of a long array costs nothing, and nothing is kept here.
   */
  bool PvlFormat::isSingleUnit(const PvlKeyword &keyword) {
    return keyword.unitsAlike();
  }
}
