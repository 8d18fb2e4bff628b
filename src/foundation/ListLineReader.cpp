/*
 * Cuts list text into lines and returns at most one name for each, dropping comments and blank
 * lines. The first-line flag and the quoted flag outlive a call, so the parts of a list must be
 * handed to one object in order. The end of each part counts as a line end, so a part must not
 * stop inside a name.
 */
#include "ListLineReader.h"

#include <QChar>

#include "ByteOrderMark.h"

namespace Tavi {
  namespace {
    bool isLineEnd(QChar c) {
      return c == '\n' || c == '\r';
    }

    bool isListWhiteSpace(QChar c) {
      return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v';
    }

    //! A comment starts, after blanks only, with "#" or "//".
    bool isCommentLine(const QString &line) {
      int first = 0;
      while (first < line.size() && line[first] == ' ') {
        first++;
      }
      return line.midRef(first).startsWith('#') || line.midRef(first).startsWith("//");
    }

    QString withoutQuoteRuns(const QString &line) {
      int begin = 0;
      while (begin < line.size() && line[begin] == '"') {
        begin++;
      }
      int end = line.size();
      while (end > begin && line[end - 1] == '"') {
        end--;
      }
      return line.mid(begin, end - begin);
    }

    QString withoutLeadingWhiteSpace(const QString &text) {
      int begin = 0;
      while (begin < text.size() && isListWhiteSpace(text[begin])) {
        begin++;
      }
      return text.mid(begin);
    }

    QString withoutTrailingWhiteSpace(const QString &text) {
      int end = text.size();
      while (end > 0 && isListWhiteSpace(text[end - 1])) {
        end--;
      }
      return text.left(end);
    }
  }


  ListLineReader::ListLineReader(Names names, Start start)
      : m_names(names), m_firstLine(start == AtTheStart) {
  }


  QStringList ListLineReader::read(const QString &text) {
    QStringList names;
    int start = 0;
    // The bound includes text.size(), so a last line without a line end is still read. A CR LF
    // yields an extra empty line between its two characters, which is dropped below because it
    // lists nothing.
    while (start <= text.size()) {
      int end = start;
      while (end < text.size() && !isLineEnd(text[end])) {
        end++;
      }
      QString line = text.mid(start, end - start);
      start = end + 1;

      // The mark goes before the tests below, or a first line starting with "#" would not be seen
      // as a comment.
      if (m_firstLine && line.startsWith(QChar(ByteOrderMark::Character))) {
        line.remove(0, 1);
      }
      m_firstLine = false;
      // This comes before the comment test, so a double quote inside a comment line also turns on
      // quoted reading for the lines after it.
      if (line.contains('"')) {
        m_quoted = true;
      }
      if (isCommentLine(line)) {
        continue;
      }
      // The quotes of a quoted line stand at its very ends, before any white space goes.
      const QString listed = withoutLeadingWhiteSpace(m_quoted ? withoutQuoteRuns(line) : line);
      if (!listed.isEmpty()) {
        names << nameOf(listed);
      }
    }
    return names;
  }


  QString ListLineReader::nameOf(const QString &listed) const {
    if (m_names == WholeLine) {
      return withoutTrailingWhiteSpace(listed);
    }
    int end = 0;
    // Outside quoted reading "a.cub,b.cub" gives "a.cub"; once a quote has been seen the same text
    // is one name.
    while (end < listed.size() && !isListWhiteSpace(listed[end]) && (m_quoted || listed[end] != ',')) {
      end++;
    }
    return listed.left(end);
  }
}
