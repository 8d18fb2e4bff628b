#include "PvlKeyword.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <ostream>

#include "IException.h"
#include "IString.h"
#include "Message.h"
#include "PvlFormat.h"
#include "PvlSequence.h"

namespace Tavi {

  namespace {
    //! The characters that name normalisation removes: white space (which
    //! first becomes a blank), blanks and underscores.
    bool isIgnoredInNames(char32_t c) {
      switch (c) {
        case ' ': case '_': case '\n': case '\r': case '\t': case '\f': case '\v': case '\b':
          return true;
        default:
          return false;
      }
    }

    //! Only ASCII letters have case in names, so that a comparison is the same in every locale.
    char32_t asciiUpper(char32_t c) {
      return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
    }

    char32_t codeOf(QChar c) {
      return c.unicode();
    }

    //! The name store's UTF-8 bytes compare as their code points do.
    char32_t codeOf(char c) {
      return static_cast<unsigned char>(c);
    }


    /**
     * Loose name equality, walking both texts in step instead of building
     * normalised copies: every lookup in every label comes through here.
     */
    template <typename Text>
    bool looselyEqual(const Text &a, const Text &b) {
      int i = 0;
      int j = 0;
      while (true) {
        while (i < a.size() && isIgnoredInNames(codeOf(a[i]))) {
          ++i;
        }
        while (j < b.size() && isIgnoredInNames(codeOf(b[j]))) {
          ++j;
        }
        if (i == a.size() || j == b.size()) {
          return i == a.size() && j == b.size();
        }
        if (asciiUpper(codeOf(a[i])) != asciiUpper(codeOf(b[j]))) {
          return false;
        }
        ++i;
        ++j;
      }
    }


    QString arraySubscriptMessage(int index) {
      return Message::ArraySubscriptNotInRange(index);
    }

    /**
     * The text before the first blank, removed from the text together with
     * that blank; the whole text when there is no blank.
     */
    QString takeWord(QString &text) {
      int blank = text.indexOf(' ');
      if (blank < 0) {
        QString word = text;
        text.clear();
        return word;
      }
      QString word = text.left(blank);
      text.remove(0, blank + 1);
      return word;
    }
  }


  PvlKeyword::PvlKeyword() {
    init();
  }


  PvlKeyword::PvlKeyword(QString name) {
    init();
    setName(name);
  }


  PvlKeyword::PvlKeyword(QString name, QString value, QString unit) {
    init();
    setName(name);
    addValue(value, unit);
  }


  PvlKeyword::PvlKeyword(const PvlKeyword &other) {
    init();
    *this = other;
  }


  PvlKeyword::~PvlKeyword() = default;


  PvlKeyword &PvlKeyword::operator=(const PvlKeyword &other) {
    if (this == &other) {
      return *this;
    }
    m_formatP = other.m_formatP;
    m_name = other.m_name;
    m_values = other.m_values;
    m_units.reset(other.m_units ? new std::vector<QString>(*other.m_units) : nullptr);
    m_comments.reset(other.m_comments ? new std::vector<QString>(*other.m_comments) : nullptr);
    m_width = other.m_width;
    m_indent = other.m_indent;
    m_unitsUnlikeFirst = other.m_unitsUnlikeFirst;
    return *this;
  }


  void PvlKeyword::init() {
    m_formatP = nullptr;
    m_name.clear();
    m_values.clear();
    m_units.reset();
    m_comments.reset();
    m_width = 0;
    m_indent = 0;
    m_unitsUnlikeFirst = 0;
  }


  void PvlKeyword::setName(QString name) {
    QString trimmed = name.trimmed();
    for (const QChar &c : trimmed) {
      if (c.isSpace()) {
        throw IException(IException::UserError,
                         "[" + name + "] is invalid. Keyword name cannot " + "contain whitespace.",
                         TAVI_FILEINFO);
      }
    }
    m_name = trimmed.isEmpty() ? QByteArray() : toEightBit(trimmed);
  }


  QString PvlKeyword::name() const {
    return QString::fromUtf8(m_name);
  }


  //! Keyword equality against a bare name, without building a keyword.
  bool PvlKeyword::isNamed(const QString &name) const {
    if (m_name.isEmpty() || name.isEmpty()) {
      return m_name.isEmpty() && name.trimmed().isEmpty();
    }
    return stringEqual(QString::fromUtf8(m_name), name);
  }


  bool PvlKeyword::operator==(const PvlKeyword &other) const {
    if (m_name.isEmpty() || other.m_name.isEmpty()) {
      return m_name.isEmpty() && other.m_name.isEmpty();
    }
    return looselyEqual(m_name, other.m_name);
  }


  bool PvlKeyword::operator!=(const PvlKeyword &other) const {
    return !(*this == other);
  }


  //! Equal after white space becomes blanks, blanks and underscores go and the rest is upper-cased.
  bool PvlKeyword::stringEqual(const QString &string1, const QString &string2) {
    return looselyEqual(string1, string2);
  }


  bool PvlKeyword::isEquivalent(QString string1, int index) const {
    checkValueIndex(index);
    return stringEqual(m_values[index], string1);
  }


  QString PvlKeyword::toPvl(const QString &text) {
    QString result;
    bool lowerSeen = false;
    for (const QChar &c : text) {
      if (lowerSeen && c.isUpper()) {
        result += "_";
      }
      if (c == '_') {
        result += "_";
        lowerSeen = false;
      }
      else {
        result += c.toUpper();
        if (c.isLower()) {
          lowerSeen = true;
        }
      }
    }
    return result;
  }


  QString PvlKeyword::toIPvl(const QString &text) {
    QString result;
    bool wordStart = true;
    bool lowerSeen = true;
    for (const QChar &c : text) {
      if (lowerSeen && c.isUpper()) {
        wordStart = true;
      }
      if (c == '_') {
        wordStart = true;
      }
      else if (wordStart) {
        result += c.toUpper();
        wordStart = false;
        lowerSeen = false;
      }
      else {
        result += c.toLower();
        if (c.isLower()) {
          lowerSeen = true;
        }
      }
    }
    return result;
  }


  QString PvlKeyword::reform(const QString &text) {
    return toPvl(text);
  }


  void PvlKeyword::addValue(QString value, QString unit) {
    m_values.append(value);
    if (m_values.size() > 1 && !stringEqual(unit, firstUnit())) {
      m_unitsUnlikeFirst++;
    }
    if (unit.isEmpty()) {
      if (m_units) {
        m_units->push_back("");
      }
      return;
    }
    if (m_units) {
      m_units->resize(m_values.size());
    }
    else {
      m_units.reset(new std::vector<QString>(m_values.size()));
    }
    m_units->back() = unit;
  }


  PvlKeyword &PvlKeyword::operator+=(QString value) {
    addValue(value);
    return *this;
  }


  PvlKeyword &PvlKeyword::operator=(QString value) {
    clear();
    addValue(value);
    return *this;
  }


  //! One parenthesised value per row; items with a blank are double-quoted.
  PvlKeyword &PvlKeyword::operator=(PvlSequence &sequence) {
    clear();
    for (int i = 0; i < sequence.Size(); i++) {
      QString value = "(";
      const std::vector<QString> &row = sequence[i];
      for (size_t j = 0; j < row.size(); j++) {
        if (j > 0) {
          value += ", ";
        }
        value += row[j].contains(' ') ? "\"" + row[j] + "\"" : row[j];
      }
      value += ")";
      addValue(value);
    }
    return *this;
  }


  void PvlKeyword::setValue(QString value, QString unit) {
    clear();
    addValue(value, unit);
  }


  void PvlKeyword::setUnits(QString units) {
    if (m_units) {
      m_units->clear();
    }
    else {
      m_units.reset(new std::vector<QString>);
    }
    m_units->assign(m_values.size(), units);
    m_unitsUnlikeFirst = 0;
  }


  void PvlKeyword::setUnits(QString value, QString units) {
    int found = -1;
    for (int i = 0; i < m_values.size() && found < 0; i++) {
      if (m_values[i] == value) {
        found = i;
      }
    }
    if (found < 0) {
      throw IException(IException::ProgrammerError,
                       "PvlKeyword::setUnits called with value [" + value +
                       "] which does not exist in this Keyword",
                       TAVI_FILEINFO);
    }
    if (!m_units) {
      m_units.reset(new std::vector<QString>);
    }
    m_units->resize(m_values.size());
    if (found == 0) {
      (*m_units)[0] = units;
      countUnitsUnlikeFirst();
      return;
    }
    const bool wasUnlike = !stringEqual((*m_units)[found], firstUnit());
    const bool isUnlike = !stringEqual(units, firstUnit());
    m_unitsUnlikeFirst += int(isUnlike) - int(wasUnlike);
    (*m_units)[found] = units;
  }


  //! Whether every value carries the first value's unit, loosely compared.
  bool PvlKeyword::unitsAlike() const {
    return m_unitsUnlikeFirst == 0;
  }


  QString PvlKeyword::firstUnit() const {
    return (m_units && !m_units->empty()) ? m_units->front() : QString();
  }


  void PvlKeyword::countUnitsUnlikeFirst() {
    m_unitsUnlikeFirst = 0;
    for (int i = 1; i < m_values.size(); i++) {
      if (!stringEqual(unit(i), firstUnit())) {
        m_unitsUnlikeFirst++;
      }
    }
  }


  QString PvlKeyword::unit(int index) const {
    if (!m_units) {
      return "";
    }
    if (index < 0 || index >= static_cast<int>(m_units->size())) {
      throw IException(IException::ProgrammerError, arraySubscriptMessage(index), TAVI_FILEINFO);
    }
    return (*m_units)[index];
  }


  QString &PvlKeyword::operator[](int index) {
    if (index < 0 || index >= m_values.size()) {
      throw IException(IException::ProgrammerError,
                       arraySubscriptMessage(index) + "for Keyword [" + name() + "]",
                       TAVI_FILEINFO);
    }
    return m_values[index];
  }


  const QString &PvlKeyword::operator[](int index) const {
    checkValueIndex(index);
    return m_values[index];
  }


  int PvlKeyword::size() const {
    return m_values.size();
  }


  bool PvlKeyword::isNull(int index) const {
    if (size() == 0) {
      return true;
    }
    checkValueIndex(index);
    const QString &value = m_values[index];
    return stringEqual("NULL", value) || stringEqual("", value) ||
           stringEqual("\"\"", value) || stringEqual("''", value);
  }


  void PvlKeyword::clear() {
    m_values.clear();
    m_units.reset();
    m_unitsUnlikeFirst = 0;
  }


  PvlKeyword::operator QString() const {
    return (*this)[0];
  }


  PvlKeyword::operator int() const {
    return toInt((*this)[0]);
  }


  PvlKeyword::operator double() const {
    return toDouble((*this)[0]);
  }


  /**
   * Stores one comment line with its marker, so that the writer can put it
   * out as it stands: line comments and block comments are kept, anything
   * else gets "# " in front.
   */
  void PvlKeyword::addComment(QString comment) {
    if (!m_comments) {
      m_comments.reset(new std::vector<QString>);
    }
    if (comment.isEmpty()) {
      m_comments->push_back("#");
    }
    else if (comment.startsWith("#") || comment.startsWith("/*") || comment.startsWith("//")) {
      m_comments->push_back(comment);
    }
    else {
      m_comments->push_back("# " + comment);
    }
  }


  void PvlKeyword::addComments(const std::vector<QString> &comments) {
    for (const QString &comment : comments) {
      addComment(comment);
    }
  }


  //! Breaks a long text at blanks into comment lines of at most 71 characters.
  void PvlKeyword::addCommentWrapped(QString comment) {
    QString remaining = comment;
    QString pending = takeWord(remaining);
    while (!remaining.isEmpty()) {
      QString line = pending;
      QString next = takeWord(remaining);
      while (line.size() + next.size() + 1 <= 71 && !next.isEmpty()) {
        line += " " + next;
        next = takeWord(remaining);
      }
      addComment(line);
      pending = next;
    }
    if (!pending.isEmpty()) {
      addComment(pending);
    }
  }


  int PvlKeyword::comments() const {
    return m_comments ? static_cast<int>(m_comments->size()) : 0;
  }


  QString PvlKeyword::comment(int index) const {
    if (!m_comments) {
      return "";
    }
    if (index < 0 || index >= static_cast<int>(m_comments->size())) {
      throw IException(IException::ProgrammerError, arraySubscriptMessage(index), TAVI_FILEINFO);
    }
    return (*m_comments)[index];
  }


  void PvlKeyword::clearComment() {
    m_comments.reset();
  }


  void PvlKeyword::setFormat(PvlFormat *format) {
    m_formatP = format;
  }


  PvlFormat *PvlKeyword::format() const {
    return m_formatP;
  }


  void PvlKeyword::setWidth(int width) {
    m_width = width;
  }


  int PvlKeyword::width() const {
    return m_width;
  }


  void PvlKeyword::setIndent(int indent) {
    m_indent = indent;
  }


  int PvlKeyword::indent() const {
    return m_indent;
  }


  void PvlKeyword::writeSpaces(std::ostream &os, int count) {
    for (int i = 0; i < count; i++) {
      os << ' ';
    }
  }


  namespace {
    QString quotedName(const QString &name) {
      return "\"" + name + "\"";
    }


    IException validationError(const QString &message, const char *file, int line) {
      return IException(IException::UserError, message, file, line);
    }
  }


  /**
   * Checks a label keyword's values against this template keyword, whose
   * first value names their type (integer, double, boolean or string). The
   * range or value-list option, when given, and the sign qualifier
   * ("positive" or "negative") narrow what is accepted.
   */
  void PvlKeyword::validateKeyword(PvlKeyword &pvlKwrd, QString psValueType,
                                   const PvlKeyword *pvlKwrdRange) const {
    if (size() == 0) {
      throw IException(IException::UserError,
                       "Template keyword [" + name() + "] does not name a value type",
                       TAVI_FILEINFO);
    }
    const QString type = m_values[0].toLower();
    const QString sign = psValueType.toLower();

    bool rangeOn = false;
    bool listOn = false;
    double minimum = 0.0;
    double maximum = 0.0;
    if (pvlKwrdRange && pvlKwrdRange->name().contains("__Range")) {
      rangeOn = true;
      minimum = toDouble((*pvlKwrdRange)[0]);
      maximum = toDouble((*pvlKwrdRange)[1]);
    }
    else if (pvlKwrdRange && pvlKwrdRange->name().contains("__Value")) {
      listOn = true;
    }

    const QString labelName = quotedName(pvlKwrd.name());
    for (int i = 0; i < pvlKwrd.size(); i++) {
      const QString value = pvlKwrd[i].toLower();

      if (type == "integer" || type == "double") {
        if (value == "null") {
          continue;
        }
        double number;
        if (type == "integer") {
          try {
            number = toInt(value);
          }
          catch (IException &e) {
            throw IException(e, IException::UserError, labelName + " expects an Integer value",
                             TAVI_FILEINFO);
          }
        }
        else {
          number = toDouble(value);
        }

        // Asked whether the number lies inside, so that a value or a bound
        // that is no number fails the range, as it fails both signs below.
        if (rangeOn && !(number >= minimum && number <= maximum)) {
          throw validationError(labelName + " is not in the specified Range", TAVI_FILEINFO);
        }
        if (listOn) {
          bool found = false;
          for (int j = 0; j < pvlKwrdRange->size() && !found; j++) {
            const QString &entry = (*pvlKwrdRange)[j];
            found = (type == "integer") ? (number == toInt(entry)) : (number == toDouble(entry));
          }
          if (!found) {
            throw validationError(labelName + " has value not in the accepted list",
                                  TAVI_FILEINFO);
          }
        }
        if ((sign == "positive" && !(number >= 0)) || (sign == "negative" && !(number < 0))) {
          throw validationError(labelName + " has invalid value", TAVI_FILEINFO);
        }
      }
      else if (type == "boolean") {
        if (value != "null" && value != "true" && value != "false") {
          throw validationError("Wrong Type of value in the Keyword " + quotedName(name()) +
                                " \n", TAVI_FILEINFO);
        }
      }
      else if (type == "string" && listOn) {
        bool found = false;
        for (int j = 0; j < pvlKwrdRange->size() && !found; j++) {
          found = (value == (*pvlKwrdRange)[j].toLower());
        }
        if (!found) {
          throw validationError("Wrong Type of value in the Keyword " + quotedName(name()) +
                                " \n", TAVI_FILEINFO);
        }
      }
    }
  }


  void PvlKeyword::checkValueIndex(int index) const {
    if (index < 0 || index >= m_values.size()) {
      throw IException(IException::ProgrammerError, arraySubscriptMessage(index), TAVI_FILEINFO);
    }
  }


  namespace {
    //! How a piece of keyword text read by readKeywordLine ended.
    enum class LineEnd {
      //! At a line end or the end of the input.
      Line,
      //! Right after the "*" "/" closing a block comment, with more text on its line.
      CommentClose
    };


    //! The text without the white space at its end.
    QString trimmedEnd(const QString &text) {
      int size = text.size();
      while (size > 0 && text[size - 1].isSpace()) {
        --size;
      }
      return text.left(size);
    }


    /**
     * Follows a line as it is read, to tell where a block comment opens. A
     * "#" or "//" comment runs to the end of its line, so the markers of a
     * block comment are text inside it.
     */
    class CommentScan {
      public:
        //! Takes in the last character of the line; true when it opens a block comment.
        bool opensBlockComment(const QString &line) {
          const int last = line.size() - 1;
          if (m_firstText < 0 && !line[last].isSpace()) {
            m_firstText = last;
            m_lineComment = line[last] == '#';
          }
          if (m_lineComment) {
            return false;
          }
          if (last == m_firstText + 1 && line.endsWith("//")) {
            m_lineComment = true;
            return false;
          }
          return last >= 1 && line.endsWith("/*");
        }

      private:
        int m_firstText = -1;
        bool m_lineComment = false;
    };


    /**
     * The next non-empty piece of keyword text, trimmed, and how it ended.
     * With `continuesLine` the piece goes on with the line the last piece was
     * cut from after a closed comment, and keeps the white space at its front;
     * when that line holds nothing more, `continuesLine` is cleared and the
     * next line is read as usual.
     */
    QString readKeywordLine(std::istream &is, bool insideComment, bool &continuesLine,
                            LineEnd &end) {
      QString lineOfData;
      end = LineEnd::Line;
      while (is.good() && lineOfData.isEmpty()) {
        CommentScan scan;
        // The line is gathered a byte to a character and decoded once it is
        // whole: the markers the scan looks for are ASCII, which no byte of
        // a multi-byte character can be.
        bool beyondAscii = false;
        while (is.good() && (lineOfData.isEmpty() || !lineOfData.endsWith('\n'))) {
          const int next = is.get();
          if (next == std::char_traits<char>::eof() || next == 0) {
            // Whatever follows is not PVL text: the stream is flagged as
            // ended, as if the text stopped here. It is not moved to its
            // end: a device or a pipe has none, and would be read for ever.
            is.setstate(std::ios::eofbit | std::ios::failbit);
            break;
          }
          beyondAscii = beyondAscii || next >= 0x80;
          lineOfData += QChar(static_cast<ushort>(next));
          if (insideComment && lineOfData.size() >= 2 && lineOfData.endsWith("*/")) {
            end = LineEnd::CommentClose;
            break;
          }
          if (!insideComment && scan.opensBlockComment(lineOfData)) {
            insideComment = true;
          }
        }
        if (beyondAscii) {
          lineOfData = fromEightBit(lineOfData.toLatin1());
        }
        if (continuesLine && lineOfData.trimmed().isEmpty()) {
          continuesLine = false;
        }
        lineOfData = continuesLine ? trimmedEnd(lineOfData) : lineOfData.trimmed();
        if (!is.good()) {
          break;
        }
        if (end == LineEnd::CommentClose) {
          const int next = is.peek();
          if (next != '\n' && next != '\r' && next != std::char_traits<char>::eof()) {
            // The rest of the line, white space included, is the next piece.
            return lineOfData;
          }
          end = LineEnd::Line;
        }
        // One peek per character: peeking again at the end of the stream
        // would mark it failed, not just ended.
        while (is.good()) {
          int next = is.peek();
          if (next != ' ' && next != '\r' && next != '\n') {
            break;
          }
          is.get();
        }
      }
      return lineOfData;
    }
  }


  /**
   * The next non-empty line of the stream, trimmed. A NUL byte ends the input
   * as if the stream ended there, so a label may be followed by binary data
   * in the same file; bytes from 0x80 up are text (8-bit text, IString.h). A line also ends right after a
   * "*" "/" that closes a block comment opened on it, so that text after a
   * closed comment is read as a line of its own; the markers of a block
   * comment inside a "#" or "//" comment line are text.
   */
  QString PvlKeyword::readLine(std::istream &is, bool insideComment) {
    bool continuesLine = false;
    LineEnd end;
    return readKeywordLine(is, insideComment, continuesLine, end);
  }


  namespace {
    //! The characters that end a bare value, besides the end of the text.
    const QString &bareValueDelimiters() {
      static const QString delimiters(")}, \t<=");
      return delimiters;
    }


    /**
     * A reading position in a keyword text. Values are taken from the front
     * by moving the position instead of copying the rest of the text, so
     * reading an array of many values stays linear in its length.
     */
    class KeywordCursor {
      public:
        explicit KeywordCursor(const QString &text, int position = 0)
            : m_text(text), m_position(position), m_end(text.size()) {
          while (m_end > 0 && m_text[m_end - 1].isSpace()) {
            --m_end;
          }
          skipSpace();
        }

        bool atEnd() const {
          return m_position >= m_end;
        }

        bool startsWith(QChar c) const {
          return !atEnd() && m_text[m_position] == c;
        }

        QChar first() const {
          return m_text[m_position];
        }

        int position() const {
          return m_position;
        }

        //! The opening quote, or "<" of a unit, of a value the text ended inside, if any.
        QChar unclosedQuote() const {
          return m_unclosedQuote;
        }

        //! Steps over the first character and the white space after it.
        void advance() {
          ++m_position;
          skipSpace();
        }

        void skipToEnd() {
          m_position = m_end;
        }

        QString rest() const {
          return m_text.mid(m_position, m_end - m_position);
        }

        QString readValue(bool &quoteProblem,
                          const std::vector<std::pair<char, char>> &otherDelimiters);

        /**
         * A value read at `valueStart` searched the text up to `searchedTo`
         * for its end in vain when the keyword was shorter: the search goes
         * on from there, so that an unfinished value growing line by line is
         * not searched from its start at every line.
         */
        void searchOnFrom(const std::pair<int, int> &earlierSearch) {
          m_earlierSearch = earlierSearch;
        }

        //! Where the last value whose end was not found started, and how far it was searched.
        std::pair<int, int> failedSearch() const {
          return m_failedSearch;
        }

        /**
         * Whether a bare value took the rest of the text, up to its last
         * character: nothing is read after it, so text joined on without a
         * delimiter or blank only makes that value longer.
         */
        bool bareValueRanToTheEnd() const {
          return m_bareValueToEnd && m_end == m_text.size();
        }

      private:
        void skipSpace() {
          while (m_position < m_end && m_text[m_position].isSpace()) {
            ++m_position;
          }
        }

        //! Where the search for the end of the value starting at `valueStart` begins.
        int searchStart(int valueStart, int from) const {
          return valueStart == m_earlierSearch.first ? std::max(from, m_earlierSearch.second) : from;
        }

        const QString &m_text;
        int m_position;
        int m_end;
        QChar m_unclosedQuote;
        std::pair<int, int> m_earlierSearch{-1, -1};
        std::pair<int, int> m_failedSearch{-1, -1};
        bool m_bareValueToEnd = false;
    };


    QString KeywordCursor::readValue(bool &quoteProblem,
                                     const std::vector<std::pair<char, char>> &otherDelimiters) {
      skipSpace();
      if (atEnd()) {
        return "";
      }

      QChar closing = ' ';
      bool quoted = false;
      bool keepDelimiters = false;
      const QChar opening = m_text[m_position];
      if (opening == '\'' || opening == '"') {
        closing = opening;
        quoted = true;
      }
      else if (opening == '<') {
        closing = '>';
        quoted = true;
      }
      else {
        for (int i = searchStart(m_position, m_position); i < m_end; i++) {
          if (bareValueDelimiters().contains(m_text[i])) {
            closing = m_text[i];
            break;
          }
        }
      }

      for (const std::pair<char, char> &delimiters : otherDelimiters) {
        if (opening == delimiters.first) {
          closing = delimiters.second;
          quoted = true;
          keepDelimiters = true;
        }
      }

      const int start = quoted ? m_position + 1 : m_position;
      int closingPosition = -1;
      for (int i = searchStart(m_position, start); i < m_end && closingPosition < 0; i++) {
        if (m_text[i] == closing) {
          closingPosition = i;
        }
      }
      if (closingPosition < 0) {
        m_failedSearch = std::make_pair(m_position, m_end);
      }

      if (closingPosition >= 0) {
        QString value = m_text.mid(start, closingPosition - start);
        m_position = quoted ? closingPosition + 1 : closingPosition;
        skipSpace();
        if (keepDelimiters) {
          value = opening + value + closing;
        }
        return value;
      }

      if (quoted) {
        quoteProblem = true;
        if (opening == '\'' || opening == '"' || opening == '<') {
          m_unclosedQuote = opening;
        }
        return "";
      }

      QString value = m_text.mid(start, m_end - start);
      m_position = m_end;
      m_bareValueToEnd = true;
      return value;
    }
  }


  QString PvlKeyword::readValue(QString &keyword, bool &quoteProblem) {
    return readValue(keyword, quoteProblem, std::vector<std::pair<char, char>>());
  }


  /**
   * Removes one value from the front of the text: a quoted value (without its
   * quotes), a unit between angle brackets (without them), a group enclosed
   * by one of the extra delimiter pairs (with them), or a bare word up to the
   * first delimiter, which stays in the text for the caller to see.
   */
  QString PvlKeyword::readValue(QString &keyword, bool &quoteProblem,
                                const std::vector<std::pair<char, char>> &otherDelimiters) {
    KeywordCursor cursor(keyword);
    QString value = cursor.readValue(quoteProblem, otherDelimiters);
    keyword = cursor.rest();
    return value;
  }


  namespace {
    /**
     * Moves the front of a keyword text past the line break at `lineEnd` and
     * the blanks after it, and drops the blanks at the text's end: the rest
     * trimmed, without copying it. Returns whether the end was cut.
     */
    bool moveFrontPastLine(QString &keyword, int &start, int lineEnd) {
      start = lineEnd + 1;
      while (start < keyword.size() && keyword[start].isSpace()) {
        start++;
      }
      int end = keyword.size();
      while (end > start && keyword[end - 1].isSpace()) {
        end--;
      }
      if (end == keyword.size()) {
        return false;
      }
      keyword.truncate(end);
      return true;
    }


    /**
     * The next place a pattern occurs in a text at or after a front that
     * only moves on. It is searched for again only once the front has passed
     * it, so that the searches of one pass over a text take linear time
     * together; a change to the text must be told.
     */
    class NextMatch {
      public:
        explicit NextMatch(const char *pattern) : m_pattern(pattern) {}

        //! The first place of the pattern at or after `front`, or -1.
        int at(const QString &text, int front) {
          if (!m_known || (m_position >= 0 && m_position < front)) {
            m_position = text.indexOf(m_pattern, front);
            m_known = true;
          }
          return m_position;
        }

        /**
         * One character was inserted at `at`, after the front, making a
         * match at `matchAt` that is the first at or after the place found.
         */
        void inserted(int at, int matchAt) {
          if (!m_known) {
            return;
          }
          if (m_position >= at) {
            m_position++;
          }
          if (m_position < 0 || matchAt < m_position) {
            m_position = matchAt;
          }
        }

        /**
         * The text was cut at `end`. A place found at or after the front that
         * no longer fits was the first there, so none is left.
         */
        void truncated(int end, int front) {
          if (m_known && m_position >= front && m_position + m_pattern.size() > end) {
            m_position = -1;
          }
        }

      private:
        QLatin1String m_pattern;
        int m_position = -1;
        bool m_known = false;
    };


    /**
     * Lines up the closing markers of the first `count` comments with the
     * longest of them. The blanks that takes are bounded by the comments'
     * own length: where they would pass 16 blanks for each character the
     * comments hold (one very long line among thousands of short ones),
     * the comments are kept as they are, since each line padded to the
     * longest would make a label of a few hundred kilobytes take gigabytes.
     */
    void alignCommentEnds(std::vector<QString> &comments, size_t count) {
      const qint64 blanksPerCharacter = 16;
      int longest = 0;
      qint64 characters = 0;
      for (size_t i = 0; i < count; i++) {
        longest = std::max(longest, comments[i].size());
        characters += comments[i].size();
      }
      qint64 blanks = 0;
      for (size_t i = 0; i < count; i++) {
        if (comments[i].endsWith("*/")) blanks += longest - comments[i].size();
      }
      if (blanks > blanksPerCharacter * characters) {
        return;
      }
      for (size_t i = 0; i < count; i++) {
        QString &comment = comments[i];
        if (comment.endsWith("*/") && comment.size() < longest) {
          comment.insert(comment.size() - 2, QString(longest - comment.size(), ' '));
        }
      }
    }


    /**
     * Takes the block comments at the front of a keyword text into the
     * comment list, closing each piece with its own marker. Returns false
     * when the text opens a block comment that it never closes, which needs
     * more text. A piece ends at the first line break, or right after the
     * first closing marker when no closing marker ends a line. The front
     * moves on instead of the rest being copied for every piece.
     */
    bool takeBlockComments(QString &keyword, std::vector<QString> &comments) {
      NextMatch close("*/");
      NextMatch closeAtLineEnd("*/\n");
      NextMatch lineBreak("\n");
      int start = 0;
      if (close.at(keyword, start) < 0) {
        return false;
      }

      bool inComment = true;
      while (inComment && close.at(keyword, start) >= 0) {
        if (closeAtLineEnd.at(keyword, start) < 0) {
          const int closing = close.at(keyword, start);
          keyword.insert(closing + 2, '\n');
          closeAtLineEnd.inserted(closing + 2, closing);
          lineBreak.inserted(closing + 2, closing + 2);
        }

        const int lineEnd = lineBreak.at(keyword, start);
        QString comment = keyword.mid(start, lineEnd - start).trimmed();
        bool needsStart = comment.size() < 2 || !comment.startsWith("/*");
        bool needsStartBlank = comment.size() < 3 || !comment.startsWith("/* ");
        bool needsEnd = comment.size() < 2 || !comment.endsWith("*/");
        bool needsEndBlank = comment.size() < 3 || !comment.endsWith(" */");

        if (needsStart) {
          comment.prepend("/* ");
        }
        else if (needsStartBlank) {
          comment.replace(0, 2, "/* ");
        }

        if (needsEnd) {
          comment.append(" */");
        }
        else if (needsEndBlank) {
          comment.replace(comment.size() - 2, 2, " */");
        }

        comments.push_back(comment);

        if (moveFrontPastLine(keyword, start, lineEnd)) {
          close.truncated(keyword.size(), start);
          closeAtLineEnd.truncated(keyword.size(), start);
          lineBreak.truncated(keyword.size(), start);
        }

        if (!needsEnd) {
          const QString head = keyword.size() - start >= 2 ? keyword.mid(start, 2) : QString("/*");
          inComment = (head == "/*");
        }
      }
      keyword.remove(0, start);
      return true;
    }


    /**
     * Takes the block comments at the front of a keyword text into the
     * comment list, lining up the closing markers of every comment in it.
     * Returns false when the text opens a block comment that it never
     * closes, which needs more text.
     */
    bool stripBlockComments(QString &keyword, std::vector<QString> &comments) {
      if (!takeBlockComments(keyword, comments)) {
        return false;
      }
      alignCommentEnds(comments, comments.size());
      return true;
    }


    /**
     * Whether the keyword text whose front has moved on to `start` begins
     * with the marker.
     */
    bool startsAt(const QString &keyword, int start, const char *marker) {
      return keyword.midRef(start).startsWith(QLatin1String(marker));
    }


    //! Drops the text before `start`, the lines already taken as comments.
    void dropTakenLines(QString &keyword, int &start) {
      keyword.remove(0, start);
      start = 0;
    }


    /**
     * Takes a "#" or "//" comment line at the front of a keyword text. The
     * front moves on past the line and the blanks after it, and the end
     * loses its blanks, instead of the rest being copied for every line, so
     * that a keyword behind thousands of comment lines is read in linear
     * time. A comment with no line break after it stays in the text as well.
     */
    bool stripLineComment(QString &keyword, int &start, const char *marker,
                          std::vector<QString> &comments) {
      if (!startsAt(keyword, start, marker)) {
        return false;
      }
      const int lineEnd = keyword.indexOf('\n', start);
      if (lineEnd < 0) {
        comments.push_back(keyword.mid(start).trimmed());
        return true;
      }
      comments.push_back(keyword.mid(start, lineEnd - start).trimmed());
      moveFrontPastLine(keyword, start, lineEnd);
      return true;
    }


    /**
     * The text from `at` on with every run of blanks holding a line break
     * made a single blank, and the blanks at its end dropped.
     */
    QString joinedFrom(const QString &text, int at) {
      QString joined;
      joined.reserve(text.size() - at);
      const int size = text.size();
      while (at < size) {
        if (!text[at].isSpace()) {
          joined += text[at++];
          continue;
        }
        int runEnd = at;
        bool holdsLineBreak = false;
        while (runEnd < size && text[runEnd].isSpace()) {
          holdsLineBreak = holdsLineBreak || text[runEnd] == '\n';
          runEnd++;
        }
        if (runEnd < size) {
          joined += holdsLineBreak ? QString(" ") : text.mid(at, runEnd - at);
        }
        at = runEnd;
      }
      return joined;
    }


    /**
     * Joins the lines of a keyword text into one line, as joining them one
     * at a time, each trimmed, would: every run of blanks holding a line
     * break becomes a single blank, and the ends are trimmed.
     */
    QString joinedLines(const QString &text) {
      int at = 0;
      while (at < text.size() && text[at].isSpace()) {
        at++;
      }
      return joinedFrom(text, at);
    }


    //! Whether a keyword text begins with a comment marker or a blank.
    bool startsWithCommentOrBlank(const QString &keyword) {
      return keyword.startsWith("/*") || keyword.startsWith("#") || keyword.startsWith("//") ||
             (!keyword.isEmpty() && keyword[0].isSpace());
    }


    /**
     * How the front of a keyword text was taken off: whether the keyword's
     * text grows only at its end as lines are added, and whether its lines
     * were joined into one.
     */
    struct KeywordFront {
      //! Only "#" and "//" lines stood in front, and the joined text began as a keyword does.
      bool onlyLineComments = true;
      bool linesJoined = false;
    };


    /**
     * Joins the first line of a keyword text that holds both block comment
     * markers with the rest. Once the text begins as a keyword does, every
     * later pass would join one more line the same way: they are all joined
     * at once, rather than the text being copied once per line.
     */
    void joinFirstLine(QString &keyword, KeywordFront &front) {
      const int lineEnd = keyword.indexOf('\n');
      keyword = keyword.left(lineEnd).trimmed() + " " + keyword.mid(lineEnd + 1).trimmed();
      if (startsWithCommentOrBlank(keyword)) {
        front.onlyLineComments = false;
      }
      else {
        keyword = joinedLines(keyword);
        front.linesJoined = true;
      }
    }


    /**
     * Moves the comment lines in front of the keyword into the comment list.
     * Returns false when more text is needed.
     */
    bool stripLeadingComments(QString &keyword, std::vector<QString> &comments, KeywordFront &front) {
      // The keyword's text begins at `start`; the lines before it are taken.
      int start = 0;
      // Block comments line up their closing markers with every comment taken
      // before them; lining them up once, after the last block comment, gives
      // the same comments as doing so at each.
      size_t commentsToAlign = 0;
      while (keyword.indexOf('\n', start) >= 0) {
        bool stripped = false;

        if (startsAt(keyword, start, "/*")) {
          dropTakenLines(keyword, start);
          front.onlyLineComments = false;
          if (!takeBlockComments(keyword, comments)) {
            alignCommentEnds(comments, commentsToAlign);
            return false;
          }
          commentsToAlign = comments.size();
          stripped = true;
        }

        stripped = stripLineComment(keyword, start, "#", comments) || stripped;
        stripped = stripLineComment(keyword, start, "//", comments) || stripped;

        if (!stripped && keyword.indexOf("/*", start) >= 0 && keyword.indexOf("*/", start) >= 0) {
          dropTakenLines(keyword, start);
          joinFirstLine(keyword, front);
          stripped = true;
        }

        if (!stripped) {
          dropTakenLines(keyword, start);
          throw IException(IException::UnclassifiedError,
                           "Expected a comment in PVL but found [" + keyword + "]",
                           TAVI_FILEINFO);
        }
      }
      dropTakenLines(keyword, start);
      alignCommentEnds(comments, commentsToAlign);
      return true;
    }
  }


  namespace {
    //! What the parse of one keyword text found, and where an open array may go on.
    struct KeywordParse {
      std::vector<QString> comments;
      QString name;
      std::vector<std::pair<QString, QString>> values;
      bool arrayOpen = false;
      int resumeAt = 0;
      int lastItemStart = -1;
      QChar closing;
      QChar wrongClosing;
      //! The opening quote, or "<" of a unit, of a value the text ended inside, if any.
      QChar openQuote;
      KeywordFront front;
      //! Where the last value whose end was not found started, and how far it was searched.
      std::pair<int, int> failedSearch{-1, -1};
      //! The text ends inside a bare value that runs to its last character.
      bool endsInBareValue = false;
    };


    //! The end of a keyword: nothing but a trailing comment may follow its values.
    bool finishKeyword(KeywordCursor &cursor, KeywordParse &parse, bool incomplete) {
      if (incomplete) {
        return false;
      }

      const QString rest = cursor.rest();
      if (!rest.isEmpty() &&
          (rest[0] == '#' || (rest.size() >= 2 && rest[0] == '/' && (rest[1] == '/' || rest[1] == '*')))) {
        // Written back before its keyword, a block comment holding another
        // opening marker would be refused as a nested comment.
        if (rest.startsWith("/*") && rest.indexOf("/*", 2) >= 0) {
          throw IException(IException::UnclassifiedError,
                           "Error when reading a pvl: Cannot have ['/*'] inside a multi-line "
                           "comment",
                           TAVI_FILEINFO);
        }
        if (rest.startsWith("/*") && !rest.endsWith("*/")) {
          parse.comments.push_back(rest);
          return false;
        }
        if (rest.startsWith("/*")) {
          // Written back, it stands before the keyword, where a block comment
          // reads trimmed inside one blank after and before its markers, lined
          // up with the others: kept so from the start, the label reads back
          // as it was written.
          const QString inside = rest.size() >= 4 ? rest.mid(2, rest.size() - 4).trimmed() : QString();
          QString comment = inside.isEmpty() ? "/* */" : "/* " + inside + " */";
          stripBlockComments(comment, parse.comments);
        }
        else {
          parse.comments.push_back(rest);
        }
        cursor.skipToEnd();
      }

      if (!cursor.atEnd()) {
        throw IException(IException::UnclassifiedError,
                         "Keyword has extraneous data [" + cursor.rest() + "] at the end",
                         TAVI_FILEINFO);
      }
      return true;
    }


    /**
     * Reads the items of an array whose opening bracket has been passed. When
     * the text ends first, the parse notes where reading can go on once the
     * next line is joined: at the item that the end of the text cut short.
     */
    bool readArray(KeywordCursor &cursor, KeywordParse &parse) {
      static const std::vector<std::pair<char, char>> groupDelimiters = {{'(', ')'}, {'{', '}'}};
      bool incomplete = false;
      bool closed = cursor.startsWith(parse.closing);
      parse.arrayOpen = true;

      while (!cursor.atEnd() && !cursor.startsWith(parse.closing)) {
        const int itemStart = cursor.position();
        parse.resumeAt = itemStart;

        QString unit;
        QString item = cursor.readValue(incomplete, groupDelimiters);

        if (cursor.startsWith(parse.wrongClosing)) {
          throw IException(IException::UnclassifiedError,
                           "Incorrect array close when reading PVL; expected [" +
                           QString(parse.closing) + "] but found [" + QString(parse.wrongClosing) +
                           "] in keyword named [" + parse.name + "]",
                           TAVI_FILEINFO);
        }

        if (cursor.startsWith('<')) {
          unit = cursor.readValue(incomplete, {});
        }

        if (cursor.atEnd()) {
          return false;
        }

        bool commaFound = false;
        if (cursor.startsWith(',')) {
          commaFound = true;
          cursor.advance();
        }

        bool closingFound = cursor.startsWith(parse.closing);
        if (closingFound) {
          closed = true;
        }

        if (commaFound && closingFound) {
          throw IException(IException::UnclassifiedError,
                           "Unexpected close of keyword-value array when reading PVL",
                           TAVI_FILEINFO);
        }

        if (!commaFound && !closingFound) {
          if (incomplete) {
            return false;
          }
          throw IException(IException::UnclassifiedError,
                           "Found extra data after [" + item + "] in array when reading PVL",
                           TAVI_FILEINFO);
        }

        parse.values.push_back(std::make_pair(item, unit));
        parse.lastItemStart = itemStart;
      }

      if (!closed) {
        // The last item ended with a comma and the text: what follows the
        // comma decides about it, so it is read again with the next line.
        if (parse.lastItemStart >= 0) {
          parse.values.pop_back();
          parse.resumeAt = parse.lastItemStart;
          parse.lastItemStart = -1;
        }
        else {
          parse.resumeAt = cursor.position();
        }
        return false;
      }

      parse.arrayOpen = false;
      cursor.advance();
      if (cursor.startsWith('<')) {
        QString unit = cursor.readValue(incomplete, {});
        for (std::pair<QString, QString> &value : parse.values) {
          if (value.second.isEmpty()) {
            value.second = unit;
          }
        }
      }
      return finishKeyword(cursor, parse, incomplete);
    }


    //! Parses the name, the assignment and the values at the cursor.
    bool parseNameAndValues(KeywordCursor &cursor, KeywordParse &parse) {
      bool incomplete = false;
      parse.name = cursor.readValue(incomplete, {});
      if (cursor.atEnd()) {
        return true;
      }

      if (!cursor.startsWith('=')) {
        throw IException(IException::UnclassifiedError,
                         "Expected an assignment [=] when reading PVL, but found [" +
                         QString(cursor.first()) + "]",
                         TAVI_FILEINFO);
      }

      cursor.advance();
      if (cursor.atEnd()) {
        return false;
      }

      if (cursor.startsWith('(') || cursor.startsWith('{')) {
        const bool parenthesis = cursor.startsWith('(');
        parse.closing = parenthesis ? ')' : '}';
        parse.wrongClosing = parenthesis ? '}' : ')';
        cursor.advance();
        return readArray(cursor, parse);
      }

      QString unit;
      QString value = cursor.readValue(incomplete, {});
      if (cursor.startsWith('<')) {
        unit = cursor.readValue(incomplete, {});
      }
      parse.values.push_back(std::make_pair(value, unit));
      return finishKeyword(cursor, parse, incomplete);
    }


    //! Parses the keyword part (name, assignment, values) of a keyword text.
    bool parseKeywordBody(const QString &body, KeywordParse &parse) {
      if (body.isEmpty()) {
        return false;
      }
      KeywordCursor cursor(body);
      const bool complete = parseNameAndValues(cursor, parse);
      parse.openQuote = cursor.unclosedQuote();
      parse.failedSearch = cursor.failedSearch();
      parse.endsInBareValue = cursor.bareValueRanToTheEnd();
      return complete;
    }


    //! Parses a whole keyword text, its leading comment lines included.
    bool parseKeywordText(QString keyword, KeywordParse &parse, QString &body) {
      parse = KeywordParse();
      if (keyword.isEmpty() || !stripLeadingComments(keyword, parse.comments, parse.front)) {
        return false;
      }
      body = keyword;
      return parseKeywordBody(body, parse);
    }


    //! Goes on reading an open array whose text has grown by a joined line.
    bool resumeArray(const QString &body, KeywordParse &parse) {
      KeywordCursor cursor(body, parse.resumeAt);
      cursor.searchOnFrom(parse.failedSearch);
      const bool complete = readArray(cursor, parse);
      parse.openQuote = cursor.unclosedQuote();
      parse.failedSearch = cursor.failedSearch();
      parse.endsInBareValue = cursor.bareValueRanToTheEnd();
      return complete;
    }


    /**
     * Goes on reading an open array with the text added to the keyword since
     * it was last parsed, where that gives what parsing the whole text again
     * would. With only comment lines in front, the keyword's text grows at
     * its end alone, and joined as a whole it is the body read so far with
     * the added text joined on; the array's items before the one it stopped
     * at do not depend on what follows them. Returns false, leaving the body
     * and the parse as they were, when the whole text must be parsed again.
     */
    bool resumeWithAddedText(const QString &added, QString &body, KeywordParse &parse,
                             bool &complete) {
      if (!parse.front.onlyLineComments) {
        return false;
      }
      const bool lineBreak = parse.front.linesJoined || added.contains('\n');
      const QString addedBody = lineBreak ? joinedFrom(added, 0) : added;
      if (lineBreak && !parse.front.linesJoined) {
        // A text of several lines is joined only when it holds both block
        // comment markers; otherwise it is refused, as the whole parse says.
        const QString last = body.right(1);
        const bool opens = body.contains("/*") || (last + addedBody).contains("/*");
        const bool closes = body.contains("*/") || (last + addedBody).contains("*/");
        if (!opens || !closes) {
          return false;
        }
      }
      body += addedBody;
      parse.front.linesJoined = lineBreak;
      complete = resumeArray(body, parse);
      return true;
    }
  }


  /**
   * Parses a complete keyword text into its comments, name and (value, unit)
   * pairs. Returns false when the text ends before the keyword does, so that
   * the caller reads the next line and tries again.
   */
  bool PvlKeyword::readCleanKeyword(QString keyword,
                                    std::vector<QString> &keywordComments,
                                    QString &keywordName,
                                    std::vector<std::pair<QString, QString>> &keywordValues) {
    keywordComments.clear();
    keywordName = "";
    keywordValues.clear();

    KeywordParse parse;
    QString body;
    bool complete = parseKeywordText(keyword, parse, body);
    keywordComments = parse.comments;
    keywordName = parse.name;
    keywordValues = parse.values;
    return complete;
  }


  namespace {
    //! Puts a stream that ran into its end back into a state that can seek.
    void recoverFromEndOfFile(std::istream &is) {
      if (is.eof() && !is.bad()) {
        is.clear();
        is.unget();
      }
    }


    /**
     * Recognises a comment line: "#" and "//" lines, and the lines of a block
     * comment, whose pieces are closed with their own marker as they come.
     * The opening marker of a block goes into the keyword text at once.
     */
    bool recogniseComment(QString &line, QString &keywordString, bool &multiLineComment) {
      bool comment = false;
      if (!multiLineComment) {
        if (line.startsWith("#")) {
          comment = true;
        }
        else if (line.size() >= 2 && line[0] == '/' && (line[1] == '*' || line[1] == '/')) {
          comment = true;
          if (line[1] == '*') {
            multiLineComment = true;
            keywordString += "/*";
            line = line.mid(2).trimmed();
          }
        }
      }

      if (multiLineComment) {
        comment = true;
        if (line.contains("/*")) {
          throw IException(IException::UnclassifiedError,
                           "Error when reading a pvl: Cannot have ['/*'] inside a "
                           "multi-line comment",
                           TAVI_FILEINFO);
        }
        if (line.contains("*/")) {
          multiLineComment = false;
          line = line.left(line.indexOf("*/")).trimmed() + " */";
        }
      }
      return comment;
    }


    //! The input ended before a keyword was complete: says which way.
    [[noreturn]] void raiseEndOfInput(QString keywordString, bool multiLineComment) {
      int lastLineEnd = keywordString.lastIndexOf('\n');
      if (lastLineEnd >= 0) {
        keywordString = keywordString.mid(lastLineEnd + 1);
      }

      QString message;
      if (keywordString.isEmpty() && !multiLineComment) {
        message = "PVL input contains no Pvl Keywords";
      }
      else if (multiLineComment) {
        message = "PVL input ends while still in a multi-line comment";
      }
      else {
        message = "The PVL keyword [" + keywordString + "] does not appear to be" +
                  " a valid Pvl Keyword";
      }
      throw IException(IException::UnclassifiedError, message, TAVI_FILEINFO);
    }
  }


  namespace {
    /**
     * How an unfinished keyword text ends, as far as that decides how the
     * lines joined to it are read: text that goes on with a quoted value or
     * unit is no comment.
     */
    struct UnfinishedEnd {
      //! The opening quote or "<" of the value the text ends inside, if any.
      QChar openQuote;
      //! The text ends inside a bare value that runs to its last character.
      bool inBareValue = false;
      //! The text holds a line break: comment lines stand before its keyword.
      bool lineBreak = false;
      /**
       * The text ends in white space holding a line break (a comment line
       * and a blank): more text would put the line break inside it, which
       * may make the lines before it no keyword.
       */
      bool lineBreakAtEnd = false;
    };


    UnfinishedEnd unfinishedEnd(const QString &keywordText) {
      UnfinishedEnd end;
      KeywordParse parse;
      QString body;
      try {
        parseKeywordText(keywordText, parse, body);
      }
      catch (IException &) {
        return end;
      }
      end.openQuote = parse.openQuote;
      end.inBareValue = parse.endsInBareValue;
      end.lineBreak = keywordText.contains('\n');
      for (int i = keywordText.size() - 1; i >= 0 && keywordText[i].isSpace(); i--) {
        end.lineBreakAtEnd = end.lineBreakAtEnd || keywordText[i] == '\n';
      }
      return end;
    }


    /**
     * Whether a piece joined without a blank onto a text that ends inside a
     * bare value changes nothing of what was parsed but that value, which it
     * makes longer: the piece holds nothing that ends a bare value or would
     * be trimmed off the text's end. Behind comment lines the whole text is
     * searched for block comment markers, so there it holds none of their
     * characters either.
     */
    bool onlyLengthensBareValue(const QString &piece, bool lineBreak) {
      for (const QChar &c : piece) {
        if (c.isSpace() || bareValueDelimiters().contains(c) ||
            (lineBreak && (c == '/' || c == '*'))) {
          return false;
        }
      }
      return true;
    }


    /**
     * Reads the next keyword of the stream. With the shortcuts, a keyword of
     * many lines is parsed again only where a line can change what was
     * parsed of it: an open array is read on from where its last line left
     * it, a quoted value or unit only at a line that can close it, and a
     * bare value continued with hyphens only at a line that holds more than
     * the value's own characters. Without them the text is parsed whole at
     * every line, which takes time growing with the square of the lines.
     */
    std::istream &readKeyword(std::istream &is, PvlKeyword &result, bool shortcuts) {
      result = PvlKeyword();
      QString keywordString;
      bool keywordDone = false;
      bool multiLineComment = false;
      bool error = !is.good();
      KeywordParse parse;
      QString body;
      bool arrayCanResume = false;
      // The length of the keyword text when it was last parsed.
      int parsedLength = 0;
      // The opening quote or "<" of the value the keyword text so far ends inside, if any.
      QChar openQuote;
      // Text without the closing mark joined to the keyword leaves it inside that quote.
      bool openQuoteStays = false;
      // The last piece was cut from its line after a closed comment.
      LineEnd lastEnd = LineEnd::Line;
      bool lastWasComment = false;
      // How the keyword text ended before the hyphen of the last line, when
      // that line was one continued with a hyphen.
      UnfinishedEnd hyphenEnd;
      bool hyphenEndKnown = false;

      while (!error && !keywordDone) {
        const bool lastLineHyphenated = hyphenEndKnown;
        hyphenEndKnown = false;
        std::istream::pos_type beforeLine = is.tellg();
        // The rest of a line cut inside the keyword's text is joined as it
        // stands, as if the line had not been cut.
        bool continuesLine = lastEnd == LineEnd::CommentClose && !lastWasComment && !multiLineComment;
        QString line = readKeywordLine(is, multiLineComment, continuesLine, lastEnd);

        if (line.isEmpty() && !is.good()) {
          if (keywordString.isEmpty() || keywordString.endsWith('\n')) {
            line = "End";
            if (multiLineComment) {
              error = true;
            }
          }
          else {
            error = true;
          }
        }

        // Text that goes on with a line or with a quoted value or unit is not a
        // comment, whatever it begins with.
        const bool comment = !continuesLine && openQuote.isNull() &&
                             recogniseComment(line, keywordString, multiLineComment);
        lastWasComment = comment;
        if (line.isEmpty()) {
          continue;
        }

        if (comment) {
          keywordString += line + "\n";
          continue;
        }

        bool joinedAtHyphen = false;
        if (keywordString.isEmpty()) {
          keywordString = line;
        }
        else if (continuesLine) {
          keywordString += line;
        }
        else if (keywordString.endsWith('-')) {
          keywordString.chop(1);
          keywordString += line;
          joinedAtHyphen = true;
        }
        else {
          keywordString += " " + line;
        }

        // Inside a quoted value or a unit, a line without the closing mark
        // leaves the keyword unfinished: the text is parsed again only when the
        // mark comes, so that a quoted text of many lines reads in linear time.
        // Not so where the quote was found in a text ending in a comment's
        // line break, which the line puts inside it.
        if (shortcuts && !openQuote.isNull() && openQuoteStays && is.good() &&
            !line.contains(openQuote == '<' ? QChar('>') : openQuote)) {
          arrayCanResume = false;
          continue;
        }

        if (line.endsWith('-')) {
          arrayCanResume = false;
          // A bare value continued with hyphens over many lines is parsed
          // once, not again at every line.
          const bool lengthensBareValue =
              shortcuts && lastLineHyphenated && joinedAtHyphen && hyphenEnd.inBareValue &&
              onlyLengthensBareValue(line.chopped(1), hyphenEnd.lineBreak);
          if (!lengthensBareValue) {
            hyphenEnd = unfinishedEnd(keywordString.chopped(1));
          }
          hyphenEndKnown = true;
          openQuote = hyphenEnd.openQuote;
          openQuoteStays = !hyphenEnd.lineBreakAtEnd;
          continue;
        }

        bool complete = false;
        try {
          // A long array spread over many lines is read on from where the last
          // line left it, instead of from the start at every line; anything
          // that could change what came before is parsed whole again.
          const bool grewAtItsEnd = shortcuts && arrayCanResume && parsedLength > 0 &&
                                    !keywordString[parsedLength - 1].isSpace();
          if (!grewAtItsEnd ||
              !resumeWithAddedText(keywordString.mid(parsedLength), body, parse, complete)) {
            complete = parseKeywordText(keywordString, parse, body);
          }
          parsedLength = keywordString.size();
          arrayCanResume = !complete && parse.arrayOpen;
          openQuote = parse.openQuote;
          openQuoteStays = true;
        }
        catch (IException &e) {
          recoverFromEndOfFile(is);
          is.seekg(beforeLine, std::ios::beg);
          throw IException(e, IException::UnclassifiedError,
                           "Unable to read PVL keyword [" + keywordString + "]",
                           TAVI_FILEINFO);
        }

        if (complete) {
          if (is.good() && is.peek() == '<' && !parse.values.empty()) {
            continue;
          }
          result.setName(parse.name);
          result.addComments(parse.comments);
          for (const std::pair<QString, QString> &value : parse.values) {
            result.addValue(value.first, value.second);
          }
          keywordDone = true;
        }
        else if (!is.good()) {
          error = true;
        }
      }

      if (error) {
        raiseEndOfInput(keywordString, multiLineComment);
      }

      return is;
    }
  }


  /**
   * Reads the next keyword of the stream with its leading comments, joining
   * continuation lines. On malformed text the stream is put back to the start
   * of the line that completed the faulty keyword text, so that the label
   * reader can name that line.
   */
  std::istream &operator>>(std::istream &is, PvlKeyword &result) {
    return readKeyword(is, result, true);
  }


  std::istream &PvlKeyword::readParsingEveryLine(std::istream &is, PvlKeyword &keyword) {
    return readKeyword(is, keyword, false);
  }


  namespace {
    void writeText(std::ostream &os, const QString &text) {
      os << toEightBit(text).constData();
    }


    //! A quoted span of a value text, opener and closer included.
    struct QuotedSpan {
      int first;
      int last;
    };


    /**
     * Drops line breaks and reduces runs of blanks outside quoted and
     * angle-bracketed spans, noting where the closed spans lie.
     */
    QString cleanForWrapping(const QString &text, std::vector<QuotedSpan> &spans) {
      QString cleaned;
      int openedAt = -1;
      QChar closer;
      for (const QChar &c : text) {
        if (c == '\n' || c == '\r') {
          continue;
        }
        if (openedAt < 0) {
          if (c == '"' || c == '\'' || c == '<') {
            openedAt = cleaned.size();
            closer = (c == '<') ? QChar('>') : c;
          }
          else if (c == ' ' && cleaned.endsWith(' ')) {
            continue;
          }
          cleaned += c;
        }
        else {
          cleaned += c;
          if (c == closer) {
            spans.push_back({openedAt, static_cast<int>(cleaned.size()) - 1});
            openedAt = -1;
          }
        }
      }
      return cleaned;
    }


    //! Spans are recorded left to right, so the one that may hold a position is found by halving.
    bool insideSpan(const std::vector<QuotedSpan> &spans, int position) {
      auto after = std::upper_bound(spans.begin(), spans.end(), position,
                                    [](int p, const QuotedSpan &span) { return p < span.first; });
      return after != spans.begin() && position <= (after - 1)->last;
    }


    /**
     * Whether a continuation line may start at this position of the text:
     * the reader drops the white space a line starts with and takes a line that
     * starts with "#", "//" or a slash and star for a comment. A character
     * beyond the 16-bit range is never cut in two.
     */
    bool lineMayStartAt(const QString &text, int position) {
      if (position >= text.size()) {
        return false;
      }
      const QChar c = text[position];
      if (c.isSpace() || c == '#' || c.isLowSurrogate()) {
        return false;
      }
      const QChar next = (position + 1 < text.size()) ? text[position + 1] : QChar();
      return !(c == '/' && (next == '*' || next == '/'));
    }


    /**
     * Whether the line may end before the blank at this position: the reader
     * folds a line break and the white space around it into one blank, so
     * white space beside the blank would be lost, and a line ending in a
     * hyphen continues without any blank.
     */
    bool breakableBlank(const QString &text, int position) {
      const QChar before = text[position - 1];
      return text[position] == ' ' && before != '-' && !before.isSpace() &&
             lineMayStartAt(text, position + 1);
    }


    /**
     * Where to break the rest of a value (the text from offset on): the
     * rightmost breakable blank within the room that is outside quotes, not
     * last and not before a unit, or else the rightmost breakable blank at
     * all. -1 when there is no blank to break at.
     */
    int breakPosition(const QString &text, int offset, int room,
                      const std::vector<QuotedSpan> &spans) {
      const int restSize = text.size() - offset;
      int fallback = -1;
      for (int p = std::min(room, restSize - 1); p >= 1; p--) {
        if (!breakableBlank(text, offset + p)) {
          continue;
        }
        if (fallback < 0) {
          fallback = p;
        }
        if (!insideSpan(spans, offset + p) && p != restSize - 1 && text[offset + p + 1] != '<') {
          return p;
        }
      }
      return fallback;
    }


    //! Where to cut the rest of a value with a continuation hyphen within the room, or -1.
    int hyphenCutPosition(const QString &text, int offset, int room) {
      for (int cut = room - 1; cut >= 1; cut--) {
        if (lineMayStartAt(text, offset + cut)) {
          return cut;
        }
      }
      return -1;
    }


    /**
     * Where the rest of a value first may end its line beyond the room, when
     * nothing within the room can: a longer line reads back the same, a
     * shorter one would not. -1 when the rest has to stay on one line.
     */
    int firstBreakBeyond(const QString &text, int offset, int room, bool &hyphen) {
      for (int p = room; offset + p < text.size(); p++) {
        if (breakableBlank(text, offset + p)) {
          hyphen = false;
          return p;
        }
        if (lineMayStartAt(text, offset + p)) {
          hyphen = true;
          return p;
        }
      }
      return -1;
    }
  }


  /**
   * Writes a value text that starts in the given column, wrapped so that no
   * line passes the format's line length; continuation lines line up under
   * the first character inside an opening parenthesis or double quote.
   */
  std::ostream &PvlKeyword::writeWithWrap(std::ostream &os, const QString &textToWrite,
                                          int startColumn, PvlFormat &format) const {
    const QString eol = format.formatEOL();
    // Very long names or deep nesting leave less room than the wrapping needs;
    // three characters keep every round making progress.
    const int room = std::max(3, format.charLimit() - 1 - static_cast<int>(eol.size()) - startColumn);
    int continuationColumn = startColumn;
    if (textToWrite.startsWith('(') || textToWrite.startsWith('"')) {
      continuationColumn++;
    }

    std::vector<QuotedSpan> spans;
    const QString text = cleanForWrapping(textToWrite, spans);
    int offset = 0;

    while (text.size() - offset > room) {
      bool hyphen = false;
      int cut = breakPosition(text, offset, room, spans);
      if (cut < 0) {
        hyphen = true;
        cut = hyphenCutPosition(text, offset, room);
      }
      if (cut < 0) {
        cut = firstBreakBeyond(text, offset, room, hyphen);
      }
      if (cut < 0) {
        break;
      }
      writeText(os, text.mid(offset, cut) + (hyphen ? "-" : ""));
      offset += cut;

      if (offset == text.size()) {
        return os;
      }
      writeText(os, eol);
      writeSpaces(os, continuationColumn);
      if (text[offset] == ' ') {
        offset++;
      }
    }
    writeText(os, text.mid(offset));
    return os;
  }


  namespace {
    /**
     * The name as written: bare when the reader reads it back bare as
     * itself, else quoted. A bare name ends at a blank or at any of
     * ")}, <=", one that begins with a quote or "<" reads as a quoted
     * text, and "#" and "//" may begin comments. A name holding both
     * kinds of quote, or the opening of a block comment, has no written
     * form and is written as it is.
     */
    QString writtenName(const QString &name) {
      static const QString ends(")},<=");
      // A block comment's opening is one wherever it stands on the line,
      // quoted or not: such a name has no written form.
      if (name.contains("/*")) return name;
      bool bare = !name.isEmpty() && !name.startsWith('\'') && !name.startsWith('"') &&
                  !name.contains('#') && !name.contains("//");
      for (int i = 0; bare && i < name.size(); i++) {
        bare = !name[i].isSpace() && !ends.contains(name[i]);
      }
      if (bare) return name;
      if (!name.contains('"')) return "\"" + name + "\"";
      if (!name.contains('\'')) return "'" + name + "'";
      return name;
    }
  }


  /**
   * Writes the keyword's comments and its name, " = " and values on one
   * logical line, in the keyword's own format or the plain one.
   */
  std::ostream &operator<<(std::ostream &os, const PvlKeyword &keyword) {
    std::unique_ptr<PvlFormat> defaultFormat;
    PvlFormat *format = keyword.format();
    if (!format) {
      defaultFormat.reset(new PvlFormat);
      format = defaultFormat.get();
    }
    const QString eol = format->formatEOL();

    for (int i = 0; i < keyword.comments(); i++) {
      PvlKeyword::writeSpaces(os, keyword.indent());
      writeText(os, keyword.comment(i) + eol);
    }

    PvlKeyword::writeSpaces(os, keyword.indent());
    const QString name = writtenName(format->formatName(keyword));
    writeText(os, name);
    if (keyword.width() > name.size()) {
      PvlKeyword::writeSpaces(os, keyword.width() - name.size());
    }
    os << " = ";

    // A keyword without values is written as its null value, wrapped like
    // any value, so that it writes the same as the keyword read back from it.
    QString values;
    for (int i = 0; i < std::max(1, keyword.size()); i++) {
      values += format->formatValue(keyword, i);
    }
    int startColumn = keyword.indent() + std::max(keyword.width(), static_cast<int>(name.size())) + 3;
    keyword.writeWithWrap(os, values, startColumn, *format);
    return os;
  }
}
