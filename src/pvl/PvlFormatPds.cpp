#include "PvlFormatPds.h"

#include <iomanip>
#include <sstream>

#include "IException.h"
#include "IString.h"
#include "PvlKeyword.h"

namespace Tavi {

  namespace {
    // The decimals of a double's smallest subnormal, 2^-1074: past them a
    // fixed-point expansion is only zeros, and the stream makes its whole
    // text on the stack.
    const int MaxRealPlaces = 1074;

    // The argument must already be in upper case: "null" passed as it stands would not match.
    bool isSpecialWord(const QString &upperValue) {
      return upperValue == "N/A" || upperValue == "NULL" || upperValue == "UNK";
    }
  }


  PvlFormatPds::PvlFormatPds() {
    init();
  }


  PvlFormatPds::PvlFormatPds(const QString &file) : PvlFormat(file) {
    init();
  }


  PvlFormatPds::PvlFormatPds(Pvl &keymap) : PvlFormat(keymap) {
    init();
  }


  PvlFormatPds::~PvlFormatPds() = default;


  void PvlFormatPds::init() {
  }


  QString PvlFormatPds::formatValue(const PvlKeyword &keyword, int valueIndex) {
    const QString upperName = keyword.name().toUpper();
    // The name of a block is written bare and in upper case, before any type lookup, so an entry
    // for "Group" or "Object" in the map has no effect here. The keyword must hold a value, as
    // reading index 0 of an empty one throws.
    if (upperName == "OBJECT" || upperName == "GROUP") {
      return keyword[0].toUpper();
    }

    // The accuracy from the map means something else for each type: bytes for a hex value, decimal
    // places for a real, a least number of digits for a binary one. It is -1 when the map gives
    // none.
    switch (type(keyword)) {
      case StringType:
        return formatString(keyword, valueIndex);
      case BoolType:
        return formatBool(keyword, valueIndex);
      case IntegerType:
        return formatInteger(keyword, valueIndex, accuracy(keyword));
      case RealType:
        return formatReal(keyword, valueIndex, accuracy(keyword));
      case HexType:
        return formatHex(keyword, valueIndex, accuracy(keyword));
      case BinaryType:
        return formatBinary(keyword, valueIndex, accuracy(keyword));
      case EnumType:
        return formatEnum(keyword, valueIndex);
      default:
        return formatUnknown(keyword, valueIndex);
    }
  }


  QString PvlFormatPds::formatName(const PvlKeyword &keyword) {
    return keyword.name().toUpper();
  }


  QString PvlFormatPds::formatEnd(const QString name, const PvlKeyword &keyword) {
    // With name "End_Group" and a group called Image this gives "END_GROUP = IMAGE"; the plain
    // format ignores the name argument.
    return name.toUpper() + " = " + keyword[0].toUpper();
  }


  bool PvlFormatPds::holdsTextBeyondAscii() const {
    return false;
  }


  QString PvlFormatPds::formatEOL() {
    return "\r\n";
  }


  //! Every string not already quoted or parenthesised is quoted.
  QString PvlFormatPds::addQuotes(const QString value) {
    if (value.startsWith('(') || value.startsWith('"') || value.startsWith('\'')) {
      return value;
    }
    // Single quotes leave the double quotes inside as they are: a "b" c becomes 'a "b" c'.
    if (value.contains(' ') && value.contains('"')) {
      return "'" + value + "'";
    }
    return "\"" + value + "\"";
  }


  /**
   * The punctuation every type shares: "(" before the first of an array,
   * bare NULL for an empty value, the special words quoted, the unit after
   * each value, ", " or ")" after it.
   */
  QString PvlFormatPds::frame(const PvlKeyword &keyword, int num, const QString &ownForm,
                              bool withUnit) {
    const int count = keyword.size();
    // A keyword without values is still asked for index 0 by the writer, and gets a NULL without
    // brackets.
    if (num >= count) {
      return "NULL";
    }

    QString result;
    if (count > 1 && num == 0) {
      result += "(";
    }

    const QString value = keyword[num];
    const QString upper = value.toUpper();
    // An empty value gives NULL without quotes, while the text null gives "NULL" with them.
    if (value.isEmpty()) {
      result += "NULL";
    }
    else if (isSpecialWord(upper)) {
      result += "\"" + upper + "\"";
    }
    else {
      result += ownForm;
    }

    // The unit follows each value, even when all share it: 1 and 2 in m give "(1 <m>, " and then
    // "2 <m>)".
    if (withUnit && !keyword.unit(num).isEmpty()) {
      result += " <" + keyword.unit(num) + ">";
    }

    if (num == count - 1) {
      if (count > 1) {
        result += ")";
      }
    }
    else {
      result += ", ";
    }
    return result;
  }


  namespace {
    //! Whether the value at an index has a form of its own to compute.
    bool hasOwnForm(const PvlKeyword &keyword, int num) {
      // The formatters ask this before they convert, because frame takes the finished spelling as
      // an argument: an index out of range would throw, and an empty value or "N/A" is no number
      // to convert. The size must be tested first for the same reason.
      if (num >= keyword.size() || keyword[num].isEmpty()) {
        return false;
      }
      return !isSpecialWord(keyword[num].toUpper());
    }
  }


  QString PvlFormatPds::formatString(const PvlKeyword &keyword, int num) {
    QString own = hasOwnForm(keyword, num) ? addQuotes(keyword[num]) : QString();
    return frame(keyword, num, own, true);
  }


  QString PvlFormatPds::formatBool(const PvlKeyword &keyword, int num) {
    QString own = hasOwnForm(keyword, num) ? keyword[num] : QString();
    return frame(keyword, num, own, false);
  }


  QString PvlFormatPds::formatInteger(const PvlKeyword &keyword, int num, int bytes) {
    Q_UNUSED(bytes);
    QString own = hasOwnForm(keyword, num) ? keyword[num] : QString();
    return frame(keyword, num, own, true);
  }


  QString PvlFormatPds::formatReal(const PvlKeyword &keyword, int num, int places) {
    QString own;
    if (hasOwnForm(keyword, num)) {
      // Without an accuracy the number keeps the spelling it has in the keyword; with 3 places,
      // 2.5 becomes 2.500.
      if (places < 0) {
        own = keyword[num];
      }
      else {
        if (places > MaxRealPlaces) {
          throw IException(IException::UserError,
                           "Keyword [" + keyword.name() + "] is to be written with [" +
                           QString::number(places) + "] decimal places; a real value has at most [" +
                           QString::number(MaxRealPlaces) + "].",
                           TAVI_FILEINFO);
        }
        std::ostringstream text;
        text << std::fixed << std::setprecision(places) << toDouble(keyword[num]);
        own = QString::fromStdString(text.str());
      }
    }
    return frame(keyword, num, own, true);
  }


  QString PvlFormatPds::formatHex(const PvlKeyword &keyword, int num, int bytes) {
    QString own;
    if (hasOwnForm(keyword, num)) {
      quint64 bits;
      // The cast to the width given by the map keeps a negative value from filling all 64 bits: -1
      // gives 16#FFFF# for 2 bytes and 16#FFFFFFFF# for 4. Any other width, the -1 for no accuracy
      // included, takes the 64-bit pattern.
      if (bytes == 2) {
        bits = static_cast<quint16>(toInt(keyword[num]));
      }
      else if (bytes == 4) {
        bits = static_cast<quint32>(toInt(keyword[num]));
      }
      else {
        bits = static_cast<quint64>(toBigInt(keyword[num]));
      }
      own = "16#" + QString::number(bits, 16).toUpper() + "#";
    }
    return frame(keyword, num, own, true);
  }


  /**
   * The digits of the value's 64-bit pattern; a negative value is written as
   * its two's-complement pattern, all 64 digits.
   */
  QString PvlFormatPds::formatBinary(const PvlKeyword &keyword, int num, int bits) {
    QString own;
    if (hasOwnForm(keyword, num)) {
      quint64 pattern = static_cast<quint64>(toBigInt(keyword[num]));
      QString digits = QString::number(pattern, 2);
      // The bit count is a minimum: 5 with 8 bits gives 2#00000101#, while longer patterns are not
      // cut and a count of -1 pads nothing.
      if (digits.size() < bits) {
        digits.prepend(QString(bits - digits.size(), '0'));
      }
      own = "2#" + digits + "#";
    }
    return frame(keyword, num, own, true);
  }


  QString PvlFormatPds::formatEnum(const PvlKeyword &keyword, int num) {
    QString own = hasOwnForm(keyword, num) ? keyword[num] : QString();
    return frame(keyword, num, own, true);
  }


  QString PvlFormatPds::formatUnknown(const PvlKeyword &keyword, int num) {
    // The base class's quoting is named on purpose: it quotes where reading back needs it, so abc
    // stays bare here, while formatString writes "abc".
    QString own = hasOwnForm(keyword, num) ? PvlFormat::addQuotes(keyword[num]) : QString();
    return frame(keyword, num, own, true);
  }
}
