/*
 * Builds the wording of common error messages, so that the same failure reads alike wherever it is
 * reported. The functions only return text; they throw nothing and keep no state. Names and values
 * stand in square brackets, which makes empty ones and stray blanks visible. Two of the messages
 * pass their last value through withClosingPart, which shortens it if it is long and also writes
 * the closing bracket.
 */
#include "Message.h"

#include <cstring>

#include "IString.h"

namespace Tavi {
  namespace Message {
    namespace {
      //! Whether the character at the position belongs to the letter before it.
      bool continuesLetter(const QString &text, int position) {
        // The position must be at least 1 and less than the text's size, because the character
        // before it may be read; the loop in withClosingPart keeps to both.
        const QChar c = text[position];
        if (c.isLowSurrogate()) {
          return text[position - 1].isHighSurrogate();
        }
        // A mark outside the 16-bit range is stored as two halves, which must be joined before its
        // category can be looked up. A high half at the very end of the text is tested as it
        // stands.
        const uint codePoint = c.isHighSurrogate() && position + 1 < text.size()
                                   ? QChar::surrogateToUcs4(c, text[position + 1])
                                   : c.unicode();
        return QChar::isMark(codePoint);
      }


      // Long values are cut so that one bad value cannot flood a message.
      // The cut falls before the letter it would split (the two halves of
      // an emoji, a letter and its accent), so what is shown is text.
      QString withClosingPart(const QString &text) {
        // The length counts UTF-16 units, not letters, so an emoji takes up two or more.
        const int shownLength = 20;
        if (text.size() > shownLength) {
          int cut = shownLength;
          // Several marks on one letter are stepped over one at a time. With an emoji in units 19
          // and 20, counted from 0, the cut moves from 20 to 19 and the whole emoji is left out.
          // If nothing but marks precedes the cut, it stops at 0 and only the dots are shown.
          while (cut > 0 && continuesLetter(text, cut)) {
            cut--;
          }
          return text.left(cut) + " ...]";
        }
        return text + "]";
      }
    }

    QString ArraySubscriptNotInRange(int index) {
      // The conversion is needed: adding an int directly to a string literal would move the
      // pointer instead of appending digits.
      return "Array subscript [" + toString(index) + "] is out of array bounds";
    }

    QString FileCreate(const QString &name) {
      return "Unable to create [" + name + "]";
    }

    QString FileOpen(const QString &name) {
      return "Unable to open [" + name + "]";
    }

    QString FileRead(const QString &name) {
      return "Unable to read [" + name + "]";
    }

    QString FileWrite(const QString &name) {
      return "Unable to write [" + name + "]";
    }

    QString KeywordAmbiguous(const QString &key) {
      return "Keyword [" + key + "] ambiguous";
    }

    QString KeywordBlockEndMissing(const QString &block, const QString &found) {
      return "Expecting end of keyword block [" + block + "] but found [" + found + "]";
    }

    QString KeywordBlockInvalid(const QString &block) {
      return "Keyword block [" + block + "] is invalid";
    }

    QString KeywordBlockStartMissing(const QString &block, const QString &found) {
      return "Expecting start of keyword block [" + block + "] but found [" + found + "]";
    }

    QString KeywordDuplicated(const QString &key) {
      return "Keyword [" + key + "] duplicated";
    }

    QString KeywordNotArray(const QString &key) {
      return "Keyword [" + key + "] is not an array";
    }

    QString KeywordNotFound(const QString &key) {
      return "Keyword [" + key + "] required but was not found";
    }

    QString KeywordUnrecognized(const QString &key) {
      return "Keyword [" + key + "] unrecognized";
    }

    QString KeywordValueBad(const QString &key) {
      return "Keyword [" + key + "] has bad value";
    }

    QString KeywordValueBad(const QString &key, const QString &value) {
      // The bracket opened here is closed by withClosingPart, so adding another after the call
      // would double it.
      return "Keyword [" + key + "] has bad value [" + withClosingPart(value);
    }

    QString KeywordValueExpected(const QString &key) {
      return "Keyword value for [" + key + "] expected but was not found";
    }

    QString KeywordValueNotInList(const QString &key, const QString &value,
                                  const QStringList &list) {
      // The value is shown in full here, however long it is, and the choices are joined by commas
      // without blanks.
      return "Keyword [" + key + "=" + value + "] must be one of [" + list.join(",") + "]";
    }

    QString KeywordValueNotInRange(const QString &key, const QString &value,
                                   const QString &range) {
      // The range is appended as it comes, without brackets, so the caller supplies any that are
      // wanted.
      return "Keyword [" + key + "=" + value + "] is not in the range of " + range;
    }

    QString MemoryAllocationFailed() {
      return "Unable to allocate dynamic memory";
    }

    QString MissingDelimiter(char delimiter) {
      // As with an int, a char added straight to the literal would shift the pointer rather than
      // append the character.
      return "Missing delimiter [" + toString(delimiter) + "]";
    }

    QString MissingDelimiter(char delimiter, const QString &near) {
      return "Missing delimiter [" + toString(delimiter) + "] at or near [" +
             withClosingPart(near);
    }

    QString SystemReason(int errorNumber) {
      // The C library gives its text in the local 8-bit encoding, hence this conversion. It also
      // copies the text at once, which matters because a later strerror call may overwrite the
      // buffer.
      return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
  }
}
