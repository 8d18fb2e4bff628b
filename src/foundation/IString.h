#ifndef IString_h
#define IString_h

#include <iosfwd>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

class QStringRef;

namespace Tavi {
  //! The 64-bit signed integer of labels and counters too large for an int.
  using BigInt = long long int;

  // The one way numbers and booleans become text and back. Label values,
  // reports and messages all go through these, so their text forms are the
  // forms users see in every file the system writes.
  QString toString(bool value);
  QString toString(char value);
  QString toString(const int &value);
  QString toString(const unsigned int &value);
  QString toString(const BigInt &value);
  // long and unsigned long are distinct types on 64-bit Linux; without these
  // a size or a count would be ambiguous between the overloads above.
  QString toString(const long &value);
  QString toString(const unsigned long &value);
  QString toString(double value, int precision = 14);

  int toInt(const QString &text);
  BigInt toBigInt(const QString &text);
  double toDouble(const QString &text);
  /**
   * toDouble's number, where text that reads as no number ("nan") is refused
   * with the same conversion error as other text that is none: a limit or
   * tolerance of NaN compares with nothing, so it would hold back nothing.
   */
  double toDefinedDouble(const QString &text);
  /**
   * toDouble's number, where text that reads as no finite number ("nan",
   * "inf") is refused: a scale or offset of either turns every value it
   * touches into NaN or infinity.
   */
  double toFiniteDouble(const QString &text);
  bool toBool(const QString &text);

  /**
   * The system's 8-bit text is UTF-8: every file, label and message it writes
   * holds UTF-8, and what it reads is taken as UTF-8 wherever the bytes are.
   * A byte that begins no well-formed UTF-8 sequence is taken as the Latin-1
   * character of its value, so that files written in Latin-1, and products
   * with a stray byte such as a degree sign, read as they were meant. ASCII
   * text is the same in every form.
   */
  QString fromEightBit(const char *bytes, int size);
  QString fromEightBit(const char *text);
  QString fromEightBit(const QByteArray &bytes);
  QString fromEightBit(const std::string &bytes);
  QByteArray toEightBit(const QString &text);
  /**
   * How many of the bytes, a text cut at their end, hold whole characters:
   * all but those of a UTF-8 character the cut left short.
   */
  int wholeEightBitCharacters(const char *bytes, int size);
  //! Whether every character of the text is ASCII.
  bool isAsciiText(const QString &text);

  //! Writes the text's 8-bit form up to its first NUL.
  std::ostream &operator<<(std::ostream &os, const QString &text);
  std::ostream &operator<<(std::ostream &os, const QStringRef &text);

  /**
   * The standard 8-bit string with the text tools older parts of the system
   * are written against: trimming, case, blank compression, quote-aware
   * replacement, tokenising, splitting and whole-text number parsing.
   *
   * Each tool comes twice: a static form that leaves its input alone and
   * returns new text, and a member form that changes this string and returns
   * a copy of the result.
   */
  class IString : public std::string {
    public:
      IString();
      IString(const char *text);
      IString(const IString &text);
      IString(const std::string &text);
      IString(const QString &text);
      IString(const int &value);
      IString(const BigInt &value);
      IString(const double &value, int precision = 14);
      ~IString();

      IString &operator=(const IString &text);
      IString &operator=(const int &value);
      IString &operator=(const BigInt &value);
      using std::string::operator=;

      static IString TrimHead(const std::string &chars, const std::string &text);
      IString TrimHead(const std::string &chars);
      static IString TrimTail(const std::string &chars, const std::string &text);
      IString TrimTail(const std::string &chars);
      static IString Trim(const std::string &chars, const std::string &text);
      IString Trim(const std::string &chars);

      static IString UpCase(const std::string &text);
      IString UpCase();
      static IString DownCase(const std::string &text);
      IString DownCase();

      static IString Remove(const std::string &text, const std::string &chars);
      IString Remove(const std::string &chars);

      //! Collapses runs of blanks; with force false, runs inside quotes stay.
      static IString Compress(const std::string &text, bool force);
      IString Compress(bool force = false);

      //! Replaces every occurrence; with honourQuotes, quoted ones are skipped.
      static IString Replace(const std::string &text, const std::string &from,
                             const std::string &to, bool honourQuotes);
      IString Replace(const std::string &from, const std::string &to, bool honourQuotes = false);

      //! Replaces the first occurrence, searched from the start, up to maxReplaceCount times.
      static IString Replace(const std::string &text, const std::string &from,
                             const std::string &to, int maxReplaceCount);
      IString Replace(const std::string &from, const std::string &to, int maxReplaceCount);

      static IString Convert(const std::string &text, const std::string &chars, char replacement);
      IString Convert(const std::string &chars, char replacement);
      static IString ConvertWhiteSpace(const std::string &text);
      IString ConvertWhiteSpace();

      //! Equal length and equal bytes once both are upper-cased.
      static bool Equal(const std::string &a, const std::string &b);
      bool Equal(const std::string &text) const;

      static int ToInteger(const std::string &text);
      int ToInteger() const;
      static BigInt ToBigInteger(const std::string &text);
      BigInt ToBigInteger() const;
      static double ToDouble(const std::string &text);
      double ToDouble() const;

      static QString ToQt(const std::string &text);
      static QStringList ToQt(const std::vector<std::string> &texts);
      QString ToQt() const;
      static std::string ToStd(const QString &text);
      static std::vector<std::string> ToStd(const QStringList &texts);

      //! Removes and returns the text before the first separator (and the separator).
      IString Token(const IString &separators);

      //! Fills tokens with the parts of text between delimiters; returns their count.
      static int Split(char delimiter, const std::string &text, std::vector<std::string> &tokens,
                       bool allowEmptyEntries = true);

      IString SetDouble(const double &value, int precision = 14);
  };
}

#endif
