#include "SettingsFile.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

#include <vector>

namespace Tavi {
  namespace {
    //! Deeper nesting than any window stores; a bound keeps the walk's stack small.
    const int MaximumDepth = 32;
    //! The length a null string or byte array is streamed with.
    const quint32 NullLength = 0xffffffffu;

    /**
     * Reads a payload front to back, refusing any read past its end. Counts
     * are checked against the bytes left before anything is walked, so no
     * count can claim more entries than the payload could hold.
     */
    class PayloadReader {
      public:
        explicit PayloadReader(const QByteArray &payload)
            : m_next(reinterpret_cast<const uchar *>(payload.constData())),
              m_left(quint64(payload.size())) {}

        bool skip(quint64 bytes) {
          if (bytes > m_left) return false;
          m_next += bytes;
          m_left -= bytes;
          return true;
        }

        bool number(quint32 &value) {
          if (m_left < 4) return false;
          value = qFromBigEndian<quint32>(m_next);
          return skip(4);
        }

        //! A count of entries of at least entrySize bytes each that fit the bytes left.
        bool count(quint32 &value, quint64 entrySize) {
          return number(value) && quint64(value) * entrySize <= m_left;
        }

        //! A QString or QByteArray: its length in bytes, then the bytes.
        bool sizedBytes() {
          quint32 length;
          if (!number(length)) return false;
          return length == NullLength || skip(length);
        }

      private:
        const uchar *m_next;
        quint64 m_left;
    };

    //! The bytes a value of a fixed-size type takes, or -1 where the type is not one.
    int fixedSize(quint32 type) {
      switch (type) {
        case 0: return 4;     // no value: Qt writes four bytes after it
        case 1: return 1;     // bool
        case 2: return 4;     // int
        case 3: return 4;     // uint
        case 4: return 8;     // qlonglong
        case 5: return 8;     // qulonglong
        case 6: return 8;     // double
        case 7: return 2;     // QChar
        case 14: return 4;    // QDate (day number)
        case 15: return 4;    // QTime (milliseconds)
        case 16: return 9;    // QDateTime (date, time, Qt::TimeSpec)
        case 19: return 16;   // QRect
        case 20: return 32;   // QRectF
        case 21: return 8;    // QSize
        case 22: return 16;   // QSizeF
        case 23: return 16;   // QLine
        case 24: return 32;   // QLineF
        case 25: return 8;    // QPoint
        case 26: return 16;   // QPointF
        case 67: return 11;   // QColor (a QColor::Spec byte, then five 16-bit fields)
        case 129: return 8;   // long
        case 130: return 2;   // short
        case 131: return 1;   // char
        case 132: return 8;   // ulong
        case 133: return 2;   // ushort
        case 134: return 1;   // uchar
        case 135: return 4;   // float
        default: return -1;
      }
    }

    enum : quint32 {
      MapType = 8,
      ListType = 9,
      StringType = 10,
      StringListType = 11,
      ByteArrayType = 12,
      DateTimeType = 16,
      HashType = 28
    };

    //! The smallest streamed variant: a type and a one-byte value.
    const quint64 SmallestVariant = 5;
    //! The smallest streamed string: a null one, its length only.
    const quint64 SmallestString = 4;

    bool walkVariant(PayloadReader &reader, int depth);

    bool walkEntries(PayloadReader &reader, int depth, bool keyed) {
      quint32 entries;
      if (!reader.count(entries, keyed ? SmallestString + SmallestVariant : SmallestVariant)) {
        return false;
      }
      for (quint32 i = 0; i < entries; i++) {
        if (keyed && !reader.sizedBytes()) return false;
        if (!walkVariant(reader, depth + 1)) return false;
      }
      return true;
    }

    bool walkStrings(PayloadReader &reader) {
      quint32 strings;
      if (!reader.count(strings, SmallestString)) return false;
      for (quint32 i = 0; i < strings; i++) {
        if (!reader.sizedBytes()) return false;
      }
      return true;
    }

    //! A value as QSettings streams it into "@Variant(...)": type, then value, no null flag.
    bool walkVariant(PayloadReader &reader, int depth) {
      quint32 type;
      if (depth > MaximumDepth || !reader.number(type)) return false;
      int size = fixedSize(type);
      if (size >= 0) return reader.skip(quint64(size));
      switch (type) {
        case StringType:
        case ByteArrayType: return reader.sizedBytes();
        case StringListType: return walkStrings(reader);
        case ListType: return walkEntries(reader, depth, false);
        case MapType:
        case HashType: return walkEntries(reader, depth, true);
        default: return false;
      }
    }

    /**
     * The parts of a stored value as Qt reads them: quotes removed, commas
     * outside quotes splitting parts, a semicolon outside quotes ending the
     * value, white space outside quotes trimmed from each part's ends, and
     * backslash escapes decoded (\a \b \f \n \r \t \v \" \' \\ \?, octal and
     * hexadecimal numbers of any length; any other escaped character is
     * dropped). A character past 0xff becomes "?", as it does in Qt's bytes.
     */
    class ValueParts {
      public:
        explicit ValueParts(const QByteArray &value) {
          int at = 0;
          while (at < value.size() && !m_ended) at = take(value, at);
          finishPart();
        }

        const QList<QByteArray> &parts() const { return m_parts; }

      private:
        int take(const QByteArray &value, int at) {
          char c = value.at(at);
          if (c == '\\') return escape(value, at + 1);
          if (c == '"') {
            m_quoted = !m_quoted;
            m_partStarted = true;
          }
          else if (!m_quoted && c == ',') finishPart();
          else if (!m_quoted && c == ';') m_ended = true;
          else if (!m_quoted && (c == ' ' || c == '\t')) {
            if (m_partStarted) m_pendingSpace.append(c);
          }
          else append(uchar(c));
          return at + 1;
        }

        int escape(const QByteArray &value, int at) {
          if (at >= value.size()) return at;
          char c = value.at(at);
          static const char simple[] = "a\ab\bf\fn\nr\rt\tv\v\"\"''\\\\??";
          for (const char *pair = simple; *pair; pair += 2) {
            if (c == pair[0]) {
              append(uchar(pair[1]));
              return at + 1;
            }
          }
          if (c == 'x') return number(value, at + 1, 16);
          if (c >= '0' && c <= '7') return number(value, at, 8);
          return at + 1;
        }

        int number(const QByteArray &value, int at, int base) {
          uint code = 0;
          int start = at;
          for (; at < value.size(); at++) {
            int digit = digitValue(value.at(at), base);
            if (digit < 0) break;
            code = code > 0xff ? code : code * uint(base) + uint(digit);
          }
          if (at > start) append(code > 0xff ? uint('?') : code);
          return at;
        }

        static int digitValue(char c, int base) {
          int digit = -1;
          if (c >= '0' && c <= '9') digit = c - '0';
          else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
          else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
          return digit < base ? digit : -1;
        }

        void append(uint code) {
          m_part.append(m_pendingSpace);
          m_pendingSpace.clear();
          m_part.append(char(code));
          m_partStarted = true;
        }

        void finishPart() {
          m_parts.append(m_part);
          m_part.clear();
          m_pendingSpace.clear();
          m_partStarted = false;
          m_quoted = false;
        }

        QList<QByteArray> m_parts;
        QByteArray m_part;
        QByteArray m_pendingSpace;
        bool m_partStarted = false;
        bool m_quoted = false;
        bool m_ended = false;
    };

    //! The payload of a part in the given form, without its closing parenthesis.
    bool payloadOf(const QByteArray &part, const QByteArray &form, QByteArray &payload) {
      if (!part.startsWith(form)) return false;
      payload = part.mid(form.size());
      if (payload.endsWith(')')) payload.chop(1);
      return true;
    }

    bool isSoundPart(const QByteArray &part) {
      QByteArray payload;
      if (payloadOf(part, "@Variant(", payload)) return SettingsFile::isSoundVariant(payload);
      if (payloadOf(part, "@DateTime(", payload)) return SettingsFile::isSoundDateTime(payload);
      return true;
    }

    //! One line of the file, with the lines it continues through trailing backslashes.
    struct LogicalLine {
      QByteArray bytes;    // as in the file, line ends included
      QByteArray content;  // the continued lines joined, line ends and joining backslashes removed
    };

    bool endsWithOddBackslashes(const QByteArray &line) {
      int run = 0;
      for (int at = line.size() - 1; at >= 0 && line.at(at) == '\\'; at--) run++;
      return run % 2 == 1;
    }

    std::vector<LogicalLine> logicalLines(const QByteArray &text) {
      std::vector<LogicalLine> lines;
      bool continuing = false;
      for (int start = 0; start < text.size();) {
        int newline = text.indexOf('\n', start);
        int end = newline < 0 ? text.size() : newline + 1;
        QByteArray physical = text.mid(start, end - start);
        QByteArray content = physical;
        while (content.endsWith('\n') || content.endsWith('\r')) content.chop(1);
        if (!continuing) lines.push_back(LogicalLine());
        continuing = endsWithOddBackslashes(content);
        if (continuing) content.chop(1);
        lines.back().bytes.append(physical);
        lines.back().content.append(content);
        start = end;
      }
      return lines;
    }

    bool isSoundLine(const LogicalLine &line) {
      QByteArray trimmed = line.content.trimmed();
      if (trimmed.startsWith('[') || trimmed.startsWith(';')) return true;
      int equals = line.content.indexOf('=');
      if (equals < 0) return true;
      const ValueParts value(line.content.mid(equals + 1));
      for (const QByteArray &part : value.parts()) {
        if (!isSoundPart(part)) return false;
      }
      return true;
    }

    //! The text without its unsound lines; unsoundFound tells whether any went.
    QByteArray soundLines(const QByteArray &text, bool &unsoundFound) {
      QByteArray kept;
      unsoundFound = false;
      for (const LogicalLine &line : logicalLines(text)) {
        if (isSoundLine(line)) kept.append(line.bytes);
        else unsoundFound = true;
      }
      return kept;
    }

    // The flush is checked on its own: the commit renames the file even when
    // its own last flush failed.
    bool writeWhole(QSaveFile &file, const QByteArray &text) {
      return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush() &&
             file.commit();
    }

    //! The scratch copy's path, one per settings file; empty where none could be written.
    QString scratchCopy(const QString &path, const QByteArray &text) {
      static QTemporaryDir scratchFolder(QDir::temp().filePath("tavi-settings-XXXXXX"));
      if (!scratchFolder.isValid()) return QString();
      QByteArray name = QCryptographicHash::hash(QFileInfo(path).absoluteFilePath().toUtf8(),
                                                 QCryptographicHash::Sha1).toHex();
      QString copy =
          scratchFolder.filePath(QString::fromLatin1(name) + "." + QFileInfo(path).suffix());
      QSaveFile file(copy);
      return writeWhole(file, text) ? copy : QString();
    }
  }

  bool SettingsFile::isSoundVariant(const QByteArray &payload) {
    PayloadReader reader(payload);
    return walkVariant(reader, 0);
  }

  bool SettingsFile::isSoundDateTime(const QByteArray &payload) {
    // This form streams in a later layout: type, null flag, a 64-bit day
    // number, milliseconds and the Qt::TimeSpec.
    PayloadReader reader(payload);
    quint32 type;
    return reader.number(type) && type == DateTimeType && reader.skip(1 + 8 + 4 + 1);
  }

  QString SettingsFile::checked(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return path;
    QByteArray text = file.readAll();
    file.close();
    bool unsoundFound;
    QByteArray kept = soundLines(text, unsoundFound);
    if (!unsoundFound) return path;
    QSaveFile replacement(path);
    if (writeWhole(replacement, kept)) return path;
    return scratchCopy(path, kept);
  }
}
