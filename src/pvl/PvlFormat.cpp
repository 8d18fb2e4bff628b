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
    m_unitsCheckedFor = nullptr;
    m_unitsCheckedSize = 0;
    m_singleUnit = true;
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

    QString value = keyword[valueIndex];
    if (value.isEmpty()) {
      value = "Null";
    }
    value = addQuotes(value);

    if (count > 1 && valueIndex == 0) {
      value = "(" + value;
    }

    const QString unit = keyword.unit(valueIndex);
    const bool last = (valueIndex == count - 1);
    const bool singleUnit = hasSingleUnit(keyword, valueIndex);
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

    bool needsQuotes = value.endsWith('-');
    static const QString specials(" (){},=");
    for (const QChar &c : value) {
      if (specials.contains(c)) {
        needsQuotes = true;
        break;
      }
    }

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

    if (needsQuotes) {
      result = (quoteKind == '"') ? "'" + result + "'" : "\"" + result + "\"";
    }
    return result;
  }


  /**
   * isSingleUnit for the keyword whose values are being formatted one after
   * the other: worked out at the first value and reused for the rest, so
   * that writing a long array stays linear in its length.
   */
  bool PvlFormat::hasSingleUnit(const PvlKeyword &keyword, int valueIndex) {
    if (valueIndex == 0 || m_unitsCheckedFor != &keyword || m_unitsCheckedSize != keyword.size()) {
      m_unitsCheckedFor = &keyword;
      m_unitsCheckedSize = keyword.size();
      m_singleUnit = isSingleUnit(keyword);
    }
    return m_singleUnit;
  }


  //! True when every value carries the first value's unit, loosely compared.
  bool PvlFormat::isSingleUnit(const PvlKeyword &keyword) {
    if (keyword.size() == 0) {
      return true;
    }
    const QString first = keyword.unit(0);
    for (int i = 1; i < keyword.size(); i++) {
      if (!PvlKeyword::stringEqual(first, keyword.unit(i))) {
        return false;
      }
    }
    return true;
  }
}
