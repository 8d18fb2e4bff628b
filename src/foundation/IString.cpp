/*
 * Turns numbers, booleans and 8-bit text into Qt strings and back, and supplies the text tools of
 * a string class derived from std::string. Text crosses between Qt and 8-bit form through
 * toEightBit and fromEightBit, which ToStd and ToQt wrap. Doubles are written by toString, which
 * SetDouble and the double constructor of IString reuse, so both string kinds show a number alike.
 * Text that does not parse ends in an IException that quotes it. In the string class the static
 * forms do the work, and the member forms assign the static result to the object and return a
 * copy.
 */
#include "IString.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <map>
#include <ostream>
#include <sstream>

#include <QStringRef>

#include "IException.h"

namespace Tavi {
  namespace {
    const double LargestDouble = std::numeric_limits<double>::max();

    // Whole-text read: leading white space is skipped, and the read fails
    // unless one number of the target type takes up the rest of the text.
    template <typename Number>
    bool readWholeText(const std::string &text, Number &result) {
      // The eof test is what demands the whole text: "42" is read to its end, while "42 " or "4.5"
      // read as an integer stops early and is refused. A number too large for the type sets the
      // fail state. The result is written only on success, so a caller's default survives a failed
      // read.
      std::istringstream stream(text);
      stream.imbue(std::locale::classic());
      Number value;
      stream >> value;
      if (stream.fail() || stream.bad() || !stream.eof()) {
        return false;
      }
      result = value;
      return true;
    }

    // Reads the hexadecimal bit pattern of a single-precision number; the
    // read stops at the first character that is not a hexadecimal digit.
    bool readHexFloat(const std::string &digits, double &result) {
      std::istringstream stream(digits);
      unsigned int bits = 0;
      stream >> std::hex >> bits;
      if (stream.fail() || stream.bad()) {
        return false;
      }
      float value;
      static_assert(sizeof(value) == sizeof(bits), "a float is 32 bits");
      // The bits are copied, not converted: 3F800000 becomes 1.0, where an ordinary cast would
      // give 1065353216. Copying bytes also avoids the undefined behaviour of reading an int
      // through a float pointer.
      std::memcpy(&value, &bits, sizeof(value));
      result = value;
      return true;
    }

    // The length test keeps "16#" from counting its single '#' as both prefix end and closing
    // mark. "16##" passes here, but its empty digits are then refused by readHexFloat.
    bool isHexFloatText(const std::string &text) {
      return text.size() >= 4 && text.compare(0, 3, "16#") == 0 && text.back() == '#';
    }

    // Written in the classic "C" locale, so labels always get a decimal
    // point, whatever locale the program or Qt has switched the C library to.
    QString formatted(std::ios_base::fmtflags notation, int digits, double value) {
      std::ostringstream stream;
      stream.imbue(std::locale::classic());
      // Setting the flag under the floatfield mask clears the other notation first. In both
      // notations used here the precision then counts digits after the point, not significant
      // digits.
      stream.setf(notation, std::ios_base::floatfield);
      stream.precision(digits);
      stream << value;
      return QString::fromLatin1(stream.str().c_str());
    }

    // Removes trailing zeros of the digits that end at 'end', keeping the
    // digit right after the point.
    void removeTrailingZeros(QString &text, int end) {
      const int point = text.indexOf('.');
      if (point < 0 || point >= end) {
        return;
      }
      // With "1.500" and end 5 the scan stops at the 5 and leaves "1.5"; "2.000" becomes "2.0",
      // because the scan may not pass the digit after the point. Text after the end, such as an
      // exponent, is kept.
      int last = end - 1;
      while (last > point + 1 && text[last] == '0') {
        --last;
      }
      text.remove(last + 1, end - last - 1);
    }

    QString fixedForm(double value, double magnitude, double exponent, int precision) {
      // The cast drops the fraction of the logarithm, so 123.456 with exponent 2.09 gives 2, plus
      // 1 makes three integer digits, and precision 14 leaves 11 decimals. Below 1 the count is
      // zero or negative and adds decimals: 0.005 gives -2, hence 16 decimals, which keeps 14
      // significant digits.
      int integerDigits = static_cast<int>(exponent);
      if (magnitude >= 1.0) {
        integerDigits += 1;
      }
      // A precision below the count of integer digits still writes every
      // integer digit: no decimals rather than a negative count.
      const int decimals = std::max(0, precision - integerDigits);
      QString text = formatted(std::ios_base::fixed, decimals, value);
      // Without decimals there is no point in the text, and the zeros at its end are part of the
      // number.
      if (decimals > 0) {
        removeTrailingZeros(text, text.size());
      }
      return text;
    }

    QString exponentForm(double value, int precision) {
      // Here the precision counts decimals after one leading digit, so precision 14 writes 15
      // significant digits. Trimming ends at the 'e', so the zero in an exponent such as e+20
      // stays.
      QString text = formatted(std::ios_base::scientific, precision, value);
      removeTrailingZeros(text, text.indexOf('e'));
      return text;
    }

    // The two texts that toString writes for the largest magnitudes (and the
    // infinities); read plainly they would overflow. Made once, safely from
    // any thread.
    const std::map<QString, double> &knownStrings() {
      // Rounding to 15 digits takes these texts just above the largest double, which is why they
      // need their own entries. They match what toString writes at its default precision; other
      // precisions give other texts.
      static const std::map<QString, double> known = {
          {"1.79769313486232e+308", LargestDouble},
          {"-1.79769313486232e+308", -LargestDouble}};
      return known;
    }

    const QStringList &trueWords() {
      // Matching ignores case, so the "Yes" that toString writes for true is read back through
      // "yes", as "No" is through "no".
      static const QStringList words = {"true", "t", "yes", "y", "on", "1"};
      return words;
    }

    const QStringList &falseWords() {
      static const QStringList words = {"false", "f", "no", "n", "off", "0"};
      return words;
    }

    bool matchesAny(const QString &text, const QStringList &words) {
      for (const QString &word : words) {
        if (text.compare(word, Qt::CaseInsensitive) == 0) {
          return true;
        }
      }
      return false;
    }

    // The list is taken by value because sorting works in place, and the word lists passed in are
    // shared constants.
    QString sortedAndJoined(QStringList words) {
      std::sort(words.begin(), words.end());
      return words.join(", ");
    }

    bool isQuote(char c) {
      return c == '"' || c == '\'';
    }

    // Whether the text at position starts strictly inside a quoted section;
    // double quotes and apostrophes pair up in their order of appearance.
    bool startsInsideQuotes(const std::string &text, size_t position) {
      // An odd number of quotes before the position means a section is open. In a "b c" the b has
      // one quote before it and is inside. Either kind of quote closes the other, and a match that
      // begins on a quote itself counts as outside. The position must lie within the text, since
      // that character is read.
      const size_t quotesBefore = static_cast<size_t>(
          std::count_if(text.begin(), text.begin() + static_cast<long>(position), isQuote));
      return quotesBefore % 2 == 1 && !isQuote(text[position]);
    }

    QByteArray upToFirstNul(const QByteArray &bytes) {
      const int nul = bytes.indexOf('\0');
      return nul < 0 ? bytes : bytes.left(nul);
    }
  }

  QString toString(bool value) {
    return value ? "Yes" : "No";
  }

  QString toString(char value) {
    // The single char is taken as Latin-1, since one byte above 127 cannot be a whole UTF-8
    // character.
    return QString(QChar::fromLatin1(value));
  }

  QString toString(const int &value) {
    return QString::number(value);
  }

  QString toString(const unsigned int &value) {
    return QString::number(value);
  }

  QString toString(const BigInt &value) {
    return QString::number(value);
  }

  QString toString(const long &value) {
    return QString::number(value);
  }

  QString toString(const unsigned long &value) {
    return QString::number(value);
  }

  QString toString(double value, int precision) {
    // Zero is settled first because its logarithm is minus infinity. Negative zero compares equal
    // to 0.0, so it too is written without a sign.
    if (value == 0.0) {
      return "0.0";
    }
    // NaN has to leave before the range choice below: its comparisons are all false, which would
    // send it to the exponent form.
    if (std::isnan(value)) {
      return "nan";
    }
    // Infinities are clamped to the largest finite double of their sign, so at the default
    // precision they produce the two texts that knownStrings reads back.
    value = std::min(std::max(value, -LargestDouble), LargestDouble);

    const double magnitude = std::fabs(value);
    // The logarithm picks the notation: magnitudes from 0.001 to 1e13 are written plainly and the
    // rest with an exponent. At the default precision 1500 becomes "1500.0" and 1e20 becomes
    // "1.0e+20".
    const double exponent = std::log10(magnitude);
    // Texts longer than the classic 22 characters (precisions 15 and 17) are
    // written whole rather than cut.
    QString text = (exponent >= -3.0 && exponent <= 13.0)
                       ? fixedForm(value, magnitude, exponent, precision)
                       : exponentForm(value, precision);
    return text.trimmed();
  }

  int toInt(const QString &text) {
    bool ok = false;
    // Base 10 is given outright, so a leading 0 or 0x does not select another base. Empty text, a
    // fraction or a value outside the range of int clears ok.
    const int result = text.toInt(&ok, 10);
    if (!ok) {
      throw IException(IException::UnclassifiedError,
                       QString("Failed to convert string [%1] to an integer").arg(text),
                       TAVI_FILEINFO);
    }
    return result;
  }

  BigInt toBigInt(const QString &text) {
    BigInt result = 0;
    // The whole text must be one integer that fits 64 bits. Trailing characters, a blank included,
    // and overflow lead to the error.
    if (!readWholeText(IString::ToStd(text), result)) {
      throw IException(IException::UnclassifiedError,
                       QString("Failed to convert string [%1] to a big integer").arg(text),
                       TAVI_FILEINFO);
    }
    return result;
  }

  double toDouble(const QString &text) {
    if (text.startsWith("16#") && text.endsWith("#")) {
      double result = 0.0;
      // Dropping three characters removes "16#" but leaves the closing '#', where the hexadecimal
      // read stops by itself.
      if (!readHexFloat(IString::ToStd(text.mid(3)), result)) {
        throw IException(IException::UnclassifiedError,
                         QString("Failed to convert HEX string [%1] to a double").arg(text),
                         TAVI_FILEINFO);
      }
      return result;
    }

    const auto &known = knownStrings();
    // This lookup must come before the ordinary parse, which would overflow on these texts. It
    // needs an exact match, so any other spelling falls through to the parse.
    const auto knownValue = known.find(text);
    if (knownValue != known.end()) {
      return knownValue->second;
    }

    bool ok = false;
    const double result = text.toDouble(&ok);
    if (!ok) {
      throw IException(IException::UnclassifiedError,
                       QString("Failed to convert string [%1] to a double").arg(text),
                       TAVI_FILEINFO);
    }
    return result;
  }

  // Only NaN is refused here; an infinity passes. Use toFiniteDouble where that would do harm.
  double toDefinedDouble(const QString &text) {
    const double result = toDouble(text);
    if (std::isnan(result)) {
      throw IException(IException::UnclassifiedError,
                       QString("Failed to convert string [%1] to a double").arg(text),
                       TAVI_FILEINFO);
    }
    return result;
  }

  double toFiniteDouble(const QString &text) {
    const double result = toDouble(text);
    // The test is false for NaN and for both infinities. The two texts of knownStrings pass, since
    // they map to finite values.
    if (!std::isfinite(result)) {
      throw IException(IException::UnclassifiedError,
                       QString("Failed to convert string [%1] to a finite number").arg(text),
                       TAVI_FILEINFO);
    }
    return result;
  }

  bool toBool(const QString &text) {
    // The text must equal a listed word apart from case. Blanks around it are not trimmed, so "
    // yes" ends in the error below.
    if (matchesAny(text, trueWords())) {
      return true;
    }
    if (matchesAny(text, falseWords())) {
      return false;
    }
    // All three texts go into one arg call, which fills the places in a single pass. In chained
    // calls a "%2" inside the user's text would be filled in as well.
    throw IException(IException::UnclassifiedError,
                     QString("Failed to convert string [%1] to a boolean. Please specify one of "
                             "[%2] for true, or one of [%3] for false.")
                         .arg(text, sortedAndJoined(trueWords()), sortedAndJoined(falseWords())),
                     TAVI_FILEINFO);
  }

  namespace {
    //! The length of the UTF-8 sequence the byte leads, 0 for a byte that leads none.
    int sequenceLengthLedBy(unsigned char lead) {
      // C0 and C1 are left out because they could only begin overlong forms, and F5 upwards
      // because they would pass U+10FFFF. ASCII bytes also give 0, so callers must deal with those
      // themselves.
      return (lead >= 0xC2 && lead <= 0xDF)   ? 2
             : (lead >= 0xE0 && lead <= 0xEF) ? 3
             : (lead >= 0xF0 && lead <= 0xF4) ? 4
                                              : 0;
    }

    /**
     * The length of the well-formed UTF-8 sequence that begins at the byte,
     * with its code point; 0 when none begins there (a stray continuation
     * byte, a sequence cut short, an overlong form, a surrogate or a code
     * point past U+10FFFF).
     */
    int utf8SequenceAt(const unsigned char *bytes, int at, int size, char32_t &codePoint) {
      const unsigned char lead = bytes[at];
      const int length = sequenceLengthLedBy(lead);
      // Both tables are indexed by sequence length. The leading zeros only pad them so that a
      // length of 2 finds its entry at index 2.
      static const char32_t leadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
      static const char32_t smallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
      if (length == 0) {
        return 0;
      }
      codePoint = lead & leadBits[length];
      const char32_t smallest = smallestOfLength[length];
      // The remaining size is checked before the loop, so continuation bytes are never read past
      // the end of the data.
      if (size - at < length) {
        return 0;
      }
      for (int i = 1; i < length; i++) {
        const unsigned char next = bytes[at + i];
        if ((next & 0xC0) != 0x80) {
          return 0;
        }
        // Each continuation byte adds six bits. For E2 82 AC the lead gives 2, the next byte makes
        // 0x82 and the last 0x20AC, the euro sign.
        codePoint = (codePoint << 6) | (next & 0x3F);
      }
      const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
      // The smallest value for each length catches overlong forms: E0 80 80 decodes to 0, below
      // 0x800. The code point has been overwritten by now, so a caller must not use it when the
      // length is 0.
      if (codePoint < smallest || codePoint > 0x10FFFF || surrogate) {
        return 0;
      }
      return length;
    }
  }

  QString fromEightBit(const char *bytes, int size) {
    const unsigned char *data = reinterpret_cast<const unsigned char *>(bytes);
    // The leading ASCII part means the same in Latin-1 and UTF-8, so it is converted in one go,
    // and pure ASCII text never reaches the decoding loop.
    int asciiRun = 0;
    while (asciiRun < size && data[asciiRun] < 0x80) {
      asciiRun++;
    }
    QString text = QString::fromLatin1(bytes, asciiRun);
    if (asciiRun == size) {
      return text;
    }
    // The byte count is enough room: no sequence yields more UTF-16 units than it has bytes, as
    // four bytes give two units.
    text.reserve(size);
    for (int at = asciiRun; at < size;) {
      char32_t codePoint = data[at];
      const int length = data[at] < 0x80 ? 1 : utf8SequenceAt(data, at, size, codePoint);
      if (length == 0) {
        // A lone B0 becomes U+00B0, the degree sign. Only this one byte is consumed, so a
        // well-formed sequence that starts right after it is still found.
        text += QChar(static_cast<ushort>(data[at]));
        at++;
        continue;
      }
      // Code points above U+FFFF do not fit one QChar and are stored as a high and then a low
      // surrogate.
      if (QChar::requiresSurrogates(codePoint)) {
        text += QChar(QChar::highSurrogate(codePoint));
        text += QChar(QChar::lowSurrogate(codePoint));
      }
      else {
        text += QChar(static_cast<ushort>(codePoint));
      }
      at += length;
    }
    return text;
  }

  int wholeEightBitCharacters(const char *bytes, int size) {
    // Three steps back are enough, because a four-byte character that was cut leaves at most three
    // bytes.
    for (int back = 1; back <= 3 && back <= size; back++) {
      const unsigned char byte = static_cast<unsigned char>(bytes[size - back]);
      if ((byte & 0xC0) != 0x80) {
        // The first byte from the end that is no continuation byte decides. If the text ends in E2
        // 82, E2 is found at back 2 but leads three bytes, so the result is size - 2. An ASCII
        // byte or a complete sequence keeps the full size.
        return sequenceLengthLedBy(byte) > back ? size - back : size;
      }
    }
    return size;
  }

  QString fromEightBit(const char *text) {
    // A null pointer gives a null QString, so this overload may be called with no text at all.
    return text ? fromEightBit(text, static_cast<int>(std::strlen(text))) : QString();
  }

  QString fromEightBit(const QByteArray &bytes) {
    return fromEightBit(bytes.constData(), bytes.size());
  }

  QString fromEightBit(const std::string &bytes) {
    // The length is passed along, so NUL bytes inside the string are converted too; the char
    // pointer overload stops at the first one.
    return fromEightBit(bytes.data(), static_cast<int>(bytes.size()));
  }

  QByteArray toEightBit(const QString &text) {
    return text.toUtf8();
  }

  bool isAsciiText(const QString &text) {
    // Empty text counts as ASCII, as all_of is true for an empty range.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
  }

  std::ostream &operator<<(std::ostream &os, const QString &text) {
    // The byte array is a temporary that lives until the end of this statement, so the pointer
    // stays valid while the stream reads it.
    return os << upToFirstNul(toEightBit(text)).constData();
  }

  std::ostream &operator<<(std::ostream &os, const QStringRef &text) {
    return os << upToFirstNul(text.toUtf8()).constData();
  }

  IString::IString() {
  }

  // The pointer must not be null, as std::string requires; fromEightBit is the one that accepts
  // null.
  IString::IString(const char *text) : std::string(text) {
  }

  IString::IString(const IString &text) : std::string(text) {
  }

  IString::IString(const std::string &text) : std::string(text) {
  }

  IString::IString(const QString &text) : std::string(ToStd(text)) {
  }

  IString::IString(const int &value) {
    *this = value;
  }

  IString::IString(const BigInt &value) {
    *this = value;
  }

  IString::IString(const double &value, int precision) {
    SetDouble(value, precision);
  }

  IString::~IString() {
  }

  IString &IString::operator=(const IString &text) {
    std::string::operator=(text);
    return *this;
  }

  IString &IString::operator=(const int &value) {
    std::ostringstream stream;
    stream << value;
    std::string::operator=(stream.str());
    return *this;
  }

  IString &IString::operator=(const BigInt &value) {
    std::ostringstream stream;
    stream << value;
    std::string::operator=(stream.str());
    return *this;
  }

  // The chars are a set, not a prefix: any mix of them is removed from the front. Text made up of
  // nothing else gives an empty string.
  IString IString::TrimHead(const std::string &chars, const std::string &text) {
    const size_t first = text.find_first_not_of(chars);
    return first == std::string::npos ? IString() : IString(text.substr(first));
  }

  IString IString::TrimHead(const std::string &chars) {
    *this = TrimHead(chars, *this);
    return *this;
  }

  // As with TrimHead, chars is a set. The position found is that of the last character to keep,
  // hence the + 1 in the length.
  IString IString::TrimTail(const std::string &chars, const std::string &text) {
    const size_t last = text.find_last_not_of(chars);
    return last == std::string::npos ? IString() : IString(text.substr(0, last + 1));
  }

  IString IString::TrimTail(const std::string &chars) {
    *this = TrimTail(chars, *this);
    return *this;
  }

  IString IString::Trim(const std::string &chars, const std::string &text) {
    return TrimTail(chars, TrimHead(chars, text));
  }

  IString IString::Trim(const std::string &chars) {
    *this = Trim(chars, *this);
    return *this;
  }

  IString IString::UpCase(const std::string &text) {
    IString result(text);
    for (char &c : result) {
      // The cast to unsigned char is required, because toupper is undefined for negative values
      // other than EOF, and bytes above 127 may be negative as char. The work goes byte by byte,
      // so a UTF-8 character of several bytes is not seen as one letter.
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return result;
  }

  IString IString::UpCase() {
    *this = UpCase(*this);
    return *this;
  }

  IString IString::DownCase(const std::string &text) {
    IString result(text);
    for (char &c : result) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
  }

  IString IString::DownCase() {
    *this = DownCase(*this);
    return *this;
  }

  // The text comes first here, while the static Trim forms take the characters first. Both
  // arguments are strings, so a swap still compiles.
  IString IString::Remove(const std::string &text, const std::string &chars) {
    IString result;
    for (char c : text) {
      if (chars.find(c) == std::string::npos) {
        result += c;
      }
    }
    return result;
  }

  IString IString::Remove(const std::string &chars) {
    *this = Remove(*this, chars);
    return *this;
  }

  // Only the blank character counts as a run; tabs and line ends are copied as they are unless
  // ConvertWhiteSpace is applied first. With force false, a  'b  c'  d becomes a 'b  c' d. Runs at
  // either end shrink to one blank and do not vanish.
  IString IString::Compress(const std::string &text, bool force) {
    IString result;
    bool insideQuotes = false;
    size_t position = 0;
    while (position < text.size()) {
      const char c = text[position];
      if (c != ' ') {
        if (isQuote(c)) {
          insideQuotes = !insideQuotes;
        }
        result += c;
        ++position;
        continue;
      }
      // A run that reaches the end of the text finds no other character, and the minimum turns
      // that npos into the text size.
      const size_t runEnd = std::min(text.find_first_not_of(' ', position), text.size());
      if (force || !insideQuotes) {
        result += ' ';
      }
      else {
        result.append(text, position, runEnd - position);
      }
      position = runEnd;
    }
    return result;
  }

  IString IString::Compress(bool force) {
    *this = Compress(*this, force);
    return *this;
  }

  IString IString::Replace(const std::string &text, const std::string &from,
                           const std::string &to, bool honourQuotes) {
    IString result(text);
    // An empty search text would be found at every position, so the text is returned unchanged.
    if (from.empty()) {
      return result;
    }
    // The search resumes where the replacement was put, so the replacement is
    // searched again; a replacement that holds the searched text would then
    // never end, so in that case the search resumes after it.
    const size_t resumeOffset = to.find(from) == std::string::npos ? 0 : to.size();
    size_t position = result.find(from);
    while (position != std::string::npos) {
      // Quotes are counted in the text as changed so far, so quotes brought in by earlier
      // replacements count too. A skipped match moves the search on by one character.
      if (honourQuotes && startsInsideQuotes(result, position)) {
        position = result.find(from, position + 1);
        continue;
      }
      result.replace(position, from.size(), to);
      // Replacing "aa" by "a" in "aaaa" resumes at the same place and ends with "a". Replacing "a"
      // by "aa" resumes two characters on, so each original a is doubled once.
      position = result.find(from, position + resumeOffset);
    }
    return result;
  }

  // The type of the last argument selects the overload: a bool means quote handling, an int a
  // maximum count. Passing 1 for true would call the counting form.
  IString IString::Replace(const std::string &from, const std::string &to, bool honourQuotes) {
    *this = Replace(*this, from, to, honourQuotes);
    return *this;
  }

  IString IString::Replace(const std::string &text, const std::string &from,
                           const std::string &to, int maxReplaceCount) {
    IString result(text);
    if (result.empty() || from.empty()) {
      return result;
    }
    // Each round searches from the start again, so replaced text can be hit once more: "a"
    // replaced by "aa" three times turns "a" into "aaaa". A maximum of zero or less changes
    // nothing.
    for (int round = 0; round < maxReplaceCount; ++round) {
      const size_t position = result.find(from);
      if (position == std::string::npos) {
        break;
      }
      result.replace(position, from.size(), to);
    }
    return result;
  }

  IString IString::Replace(const std::string &from, const std::string &to, int maxReplaceCount) {
    *this = Replace(*this, from, to, maxReplaceCount);
    return *this;
  }

  IString IString::Convert(const std::string &text, const std::string &chars, char replacement) {
    IString result(text);
    for (char &c : result) {
      if (chars.find(c) != std::string::npos) {
        c = replacement;
      }
    }
    return result;
  }

  IString IString::Convert(const std::string &chars, char replacement) {
    *this = Convert(*this, chars, replacement);
    return *this;
  }

  IString IString::ConvertWhiteSpace(const std::string &text) {
    // Each character becomes its own blank, so a carriage return and line feed give two. Compress
    // can then merge them.
    return Convert(text, "\n\r\t\f\v\b", ' ');
  }

  IString IString::ConvertWhiteSpace() {
    *this = ConvertWhiteSpace(*this);
    return *this;
  }

  bool IString::Equal(const std::string &a, const std::string &b) {
    // Unequal sizes must be ruled out first, because std::equal reads as many characters from b as
    // a holds.
    if (a.size() != b.size()) {
      return false;
    }
    return std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
      return std::toupper(static_cast<unsigned char>(x)) ==
             std::toupper(static_cast<unsigned char>(y));
    });
  }

  bool IString::Equal(const std::string &text) const {
    return Equal(*this, text);
  }

  int IString::ToInteger(const std::string &text) {
    int result = 0;
    // Leading white space is accepted but trailing white space is not: " 12" gives 12, "12 "
    // throws.
    if (!readWholeText(text, result)) {
      throw IException(IException::UnclassifiedError,
                       "Failed to convert string [" + text + "] to an integer", TAVI_FILEINFO);
    }
    return result;
  }

  int IString::ToInteger() const {
    return ToInteger(*this);
  }

  BigInt IString::ToBigInteger(const std::string &text) {
    BigInt result = 0;
    if (!readWholeText(text, result)) {
      throw IException(IException::UnclassifiedError,
                       "Failed to convert string [" + text + "] to a big integer", TAVI_FILEINFO);
    }
    return result;
  }

  BigInt IString::ToBigInteger() const {
    return ToBigInteger(*this);
  }

  double IString::ToDouble(const std::string &text) {
    double result = 0.0;
    if (isHexFloatText(text)) {
      // The length less 4 takes off the three prefix characters and the closing '#': the 12
      // characters of "16#3F800000#" leave 8 digits, which read as 1.0.
      if (!readHexFloat(text.substr(3, text.size() - 4), result)) {
        throw IException(IException::UnclassifiedError,
                         "Failed to convert HEX string [" + text + "] to a double",
                         TAVI_FILEINFO);
      }
      return result;
    }
    if (!readWholeText(text, result)) {
      throw IException(IException::UnclassifiedError,
                       "Failed to convert string [" + text + "] to a double", TAVI_FILEINFO);
    }
    return result;
  }

  double IString::ToDouble() const {
    return ToDouble(*this);
  }

  QString IString::ToQt(const std::string &text) {
    return fromEightBit(text);
  }

  QStringList IString::ToQt(const std::vector<std::string> &texts) {
    QStringList result;
    for (const std::string &text : texts) {
      result.append(ToQt(text));
    }
    return result;
  }

  QString IString::ToQt() const {
    return ToQt(*this);
  }

  std::string IString::ToStd(const QString &text) {
    const QByteArray bytes = toEightBit(text);
    // The size is passed so that a NUL inside the text does not end the string early.
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
  }

  std::vector<std::string> IString::ToStd(const QStringList &texts) {
    std::vector<std::string> result;
    result.reserve(static_cast<size_t>(texts.size()));
    for (const QString &text : texts) {
      result.push_back(ToStd(text));
    }
    return result;
  }

  IString IString::Token(const IString &separators) {
    // The separators are a set of single characters. If none occurs, or the set is empty, the
    // whole text is returned and this string is left empty, so callers can loop until it is empty.
    const size_t position = separators.empty() ? std::string::npos : find_first_of(separators);
    if (position == std::string::npos) {
      IString whole(*this);
      clear();
      return whole;
    }
    // The token is copied before the erase, which also removes the separator: "a,b" returns "a"
    // and leaves "b". A string that begins with a separator returns an empty token.
    IString token(substr(0, position));
    erase(0, position + 1);
    return token;
  }

  int IString::Split(char delimiter, const std::string &text, std::vector<std::string> &tokens,
                     bool allowEmptyEntries) {
    // The old contents go first, so text must not refer to an element of tokens.
    tokens.clear();
    if (text.empty()) {
      return 0;
    }
    // One leading delimiter is skipped and a trailing one adds no entry, so only gaps between
    // delimiters can give empty entries. Splitting ",a,,b," at commas gives "a", "" and "b", or
    // just "a" and "b" when empty entries are not allowed.
    size_t start = text[0] == delimiter ? 1 : 0;
    size_t next = text.find(delimiter, start);
    while (next != std::string::npos) {
      if (next > start) {
        tokens.push_back(text.substr(start, next - start));
      }
      else if (allowEmptyEntries) {
        tokens.push_back(std::string());
      }
      start = next + 1;
      next = text.find(delimiter, start);
    }
    if (start < text.size()) {
      tokens.push_back(text.substr(start));
    }
    return static_cast<int>(tokens.size());
  }

  IString IString::SetDouble(const double &value, int precision) {
    // The text follows the rules of toString: zero becomes "0.0" and NaN "nan".
    std::string::operator=(ToStd(toString(value, precision)));
    return *this;
  }
}
