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
    bool isIgnoredInNames(char c) {
      switch (c) {
        case ' ': case '_': case '\n': case '\r': case '\t': case '\f': case '\v': case '\b':
          return true;
        default:
          return false;
      }
    }

    //! A text's 8-bit form, as the name store and name comparison see it.
    QByteArray eightBit(const QString &text) {
      return text.toLatin1();
    }


    //! One character's 8-bit form; characters outside Latin-1 become "?".
    char byteOf(QChar c) {
      return c.unicode() > 0xff ? '?' : static_cast<char>(c.unicode());
    }

    char byteOf(char c) {
      return c;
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
        while (i < a.size() && isIgnoredInNames(byteOf(a[i]))) {
          ++i;
        }
        while (j < b.size() && isIgnoredInNames(byteOf(b[j]))) {
          ++j;
        }
        if (i == a.size() || j == b.size()) {
          return i == a.size() && j == b.size();
        }
        if (toupper(static_cast<unsigned char>(byteOf(a[i]))) !=
            toupper(static_cast<unsigned char>(byteOf(b[j])))) {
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
    m_name = trimmed.isEmpty() ? QByteArray() : eightBit(trimmed);
  }


  QString PvlKeyword::name() const {
    return QString::fromLatin1(m_name);
  }


  //! Keyword equality against a bare name, without building a keyword.
  bool PvlKeyword::isNamed(const QString &name) const {
    if (m_name.isEmpty() || name.isEmpty()) {
      return m_name.isEmpty() && name.trimmed().isEmpty();
    }
    return stringEqual(QString::fromLatin1(m_name), name);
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
    (*m_units)[found] = units;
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

        if (rangeOn && (number < minimum || number > maximum)) {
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
        if ((sign == "positive" && number < 0) || (sign == "negative" && number >= 0)) {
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
  /**
   * The next non-empty line of the stream, trimmed. A NUL byte or a byte from
   * 0x80 up ends the input as if the stream ended there, so a label may be
   * followed by binary data in the same file. A line also ends right after a
   * "*" "/" that closes a block comment opened on it, so that text after a
   * closed comment is read as a line of its own.
   */
  QString PvlKeyword::readLine(std::istream &is, bool insideComment) {
    QString lineOfData;
    while (is.good() && lineOfData.isEmpty()) {
      while (is.good() && (lineOfData.isEmpty() || !lineOfData.endsWith('\n'))) {
        signed char next = static_cast<signed char>(is.get());
        if (next <= 0) {
          // Whatever follows is not PVL text: leave the stream at its end,
          // flagged as ended, as if the text stopped here.
          is.clear();
          is.seekg(0, std::ios::end);
          is.get();
          return lineOfData;
        }
        if (is.good()) {
          lineOfData += QChar::fromLatin1(static_cast<char>(next));
        }
        if (insideComment && lineOfData.size() >= 2 && lineOfData.endsWith("*/")) {
          break;
        }
        else if (lineOfData.size() >= 2 && lineOfData.endsWith("/*")) {
          insideComment = true;
        }
      }
      lineOfData = lineOfData.trimmed();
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
    keyword = keyword.trimmed();
    if (keyword.isEmpty()) {
      return "";
    }

    QChar closing = ' ';
    bool quoted = false;
    bool keepDelimiters = false;
    const QChar first = keyword[0];
    if (first == '\'' || first == '"') {
      closing = first;
      quoted = true;
    }
    else if (first == '<') {
      closing = '>';
      quoted = true;
    }
    else {
      static const QString bareDelimiters(")},  \t<=");
      for (const QChar &c : keyword) {
        if (bareDelimiters.contains(c)) {
          closing = c;
          break;
        }
      }
    }

    for (const std::pair<char, char> &delimiters : otherDelimiters) {
      if (first == delimiters.first) {
        closing = delimiters.second;
        quoted = true;
        keepDelimiters = true;
      }
    }

    QChar opening;
    if (quoted) {
      opening = first;
      keyword.remove(0, 1);
    }

    int closingPosition = keyword.indexOf(closing);
    if (closingPosition >= 0) {
      QString value = keyword.left(closingPosition);
      keyword = keyword.mid(quoted ? closingPosition + 1 : closingPosition).trimmed();
      if (keepDelimiters) {
        value = opening + value + closing;
      }
      return value;
    }

    if (quoted) {
      keyword.prepend(opening);
      quoteProblem = true;
      return "";
    }

    QString value = keyword;
    keyword.clear();
    return value;
  }


  namespace {
    /**
     * Takes the block comments at the front of a keyword text into the
     * comment list, closing each piece with its own marker and lining up the
     * closing markers. Returns false when the text opens a block comment that
     * it never closes, which needs more text.
     */
    bool stripBlockComments(QString &keyword, std::vector<QString> &comments) {
      if (!keyword.contains("*/")) {
        return false;
      }

      bool inComment = true;
      while (inComment && keyword.contains("*/")) {
        if (!keyword.contains("*/\n")) {
          keyword.insert(keyword.indexOf("*/") + 2, '\n');
        }

        QString comment = keyword.left(keyword.indexOf('\n')).trimmed();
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

        if (keyword.contains('\n')) {
          keyword = keyword.mid(keyword.indexOf('\n') + 1).trimmed();
        }

        if (!needsEnd) {
          QString head = "/*";
          if (keyword.size() >= 2) {
            head = keyword.left(2);
          }
          inComment = (head == "/*");
        }
      }

      int longest = 0;
      for (const QString &comment : comments) {
        longest = std::max(longest, comment.size());
      }
      for (QString &comment : comments) {
        if (comment.endsWith("*/") && comment.size() < longest) {
          comment.insert(comment.size() - 2, QString(longest - comment.size(), ' '));
        }
      }
      return true;
    }


    //! Takes a "#" or "//" comment line at the front of a keyword text.
    bool stripLineComment(QString &keyword, const QString &marker, std::vector<QString> &comments) {
      if (!keyword.startsWith(marker)) {
        return false;
      }
      int lineEnd = keyword.indexOf('\n');
      comments.push_back((lineEnd < 0 ? keyword : keyword.left(lineEnd)).trimmed());
      if (lineEnd >= 0) {
        keyword = keyword.mid(lineEnd + 1).trimmed();
      }
      return true;
    }


    /**
     * Moves the comment lines in front of the keyword into the comment list.
     * Returns false when more text is needed.
     */
    bool stripLeadingComments(QString &keyword, std::vector<QString> &comments) {
      while (keyword.contains('\n')) {
        bool stripped = false;

        if (keyword.startsWith("/*")) {
          if (!stripBlockComments(keyword, comments)) {
            return false;
          }
          stripped = true;
        }

        stripped = stripLineComment(keyword, "#", comments) || stripped;
        stripped = stripLineComment(keyword, "//", comments) || stripped;

        if (!stripped && keyword.contains("/*") && keyword.contains("*/")) {
          int lineEnd = keyword.indexOf('\n');
          keyword = keyword.left(lineEnd).trimmed() + " " + keyword.mid(lineEnd + 1).trimmed();
          stripped = true;
        }

        if (!stripped) {
          throw IException(IException::UnclassifiedError,
                           "Expected a comment in PVL but found [" + keyword + "]",
                           TAVI_FILEINFO);
        }
      }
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
    bool incomplete = false;

    if (keyword.isEmpty()) {
      return false;
    }

    if (!stripLeadingComments(keyword, keywordComments)) {
      return false;
    }

    if (keyword.isEmpty()) {
      return false;
    }

    keywordName = readValue(keyword, incomplete);
    if (keyword.isEmpty()) {
      return true;
    }

    if (keyword[0] != '=') {
      throw IException(IException::UnclassifiedError,
                       "Expected an assignment [=] when reading PVL, but found [" +
                       QString(keyword[0]) + "]",
                       TAVI_FILEINFO);
    }

    keyword = keyword.mid(1).trimmed();
    if (keyword.isEmpty()) {
      return false;
    }

    if (keyword[0] == '(' || keyword[0] == '{') {
      const QChar closing = keyword[0] == '(' ? ')' : '}';
      const QChar wrongClosing = keyword[0] == '(' ? '}' : ')';
      const std::vector<std::pair<char, char>> groupDelimiters = {{'(', ')'}, {'{', '}'}};

      keyword = keyword.mid(1).trimmed();
      bool closed = !keyword.isEmpty() && keyword[0] == closing;

      while (!keyword.isEmpty() && keyword[0] != closing) {
        QString unit;
        QString item = readValue(keyword, incomplete, groupDelimiters);

        if (keyword.startsWith(wrongClosing)) {
          throw IException(IException::UnclassifiedError,
                           "Incorrect array close when reading PVL; expected [" +
                           QString(closing) + "] but found [" + QString(wrongClosing) +
                           "] in keyword named [" + keywordName + "]",
                           TAVI_FILEINFO);
        }

        if (keyword.startsWith('<')) {
          unit = readValue(keyword, incomplete);
        }

        if (keyword.isEmpty()) {
          return false;
        }

        bool commaFound = false;
        if (keyword.startsWith(',')) {
          commaFound = true;
          keyword = keyword.mid(1).trimmed();
        }

        bool closingFound = !keyword.isEmpty() && keyword[0] == closing;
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

        keywordValues.push_back(std::make_pair(item, unit));
      }

      if (!closed) {
        return false;
      }

      keyword = keyword.mid(1).trimmed();
      if (keyword.startsWith('<')) {
        QString unit = readValue(keyword, incomplete);
        for (std::pair<QString, QString> &value : keywordValues) {
          if (value.second.isEmpty()) {
            value.second = unit;
          }
        }
      }
    }
    else {
      QString unit;
      QString value = readValue(keyword, incomplete);
      if (keyword.startsWith('<')) {
        unit = readValue(keyword, incomplete);
      }
      keywordValues.push_back(std::make_pair(value, unit));
    }

    if (incomplete) {
      return false;
    }

    if (!keyword.isEmpty() &&
        (keyword[0] == '#' ||
         (keyword.size() >= 2 && keyword[0] == '/' && (keyword[1] == '/' || keyword[1] == '*')))) {
      keywordComments.push_back(keyword);
      if (keyword.startsWith("/*") && !keyword.endsWith("*/")) {
        return false;
      }
      keyword.clear();
    }

    if (!keyword.isEmpty()) {
      throw IException(IException::UnclassifiedError,
                       "Keyword has extraneous data [" + keyword + "] at the end",
                       TAVI_FILEINFO);
    }

    return true;
  }


  namespace {
    //! Puts a stream that ran into its end back into a state that can seek.
    void recoverFromEndOfFile(std::istream &is) {
      if (is.eof() && !is.bad()) {
        is.clear();
        is.unget();
      }
    }
  }


  /**
   * Reads the next keyword of the stream with its leading comments, joining
   * continuation lines. On malformed text the stream is put back to the start
   * of the line that completed the faulty keyword text, so that the label
   * reader can name that line.
   */
  std::istream &operator>>(std::istream &is, PvlKeyword &result) {
    result = PvlKeyword();
    QString keywordString;
    bool keywordDone = false;
    bool multiLineComment = false;
    bool error = !is.good();

    while (!error && !keywordDone) {
      std::istream::pos_type beforeLine = is.tellg();
      QString line = PvlKeyword::readLine(is, multiLineComment);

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

      if (line.isEmpty()) {
        continue;
      }

      if (comment) {
        keywordString += line + "\n";
        continue;
      }

      if (keywordString.isEmpty()) {
        keywordString = line;
      }
      else if (keywordString.endsWith('-')) {
        keywordString.chop(1);
        keywordString += line;
      }
      else {
        keywordString += " " + line;
      }

      if (line.endsWith('-')) {
        continue;
      }

      std::vector<QString> comments;
      QString name;
      std::vector<std::pair<QString, QString>> values;
      bool complete = false;
      try {
        complete = PvlKeyword::readCleanKeyword(keywordString, comments, name, values);
      }
      catch (IException &e) {
        recoverFromEndOfFile(is);
        is.seekg(beforeLine, std::ios::beg);
        throw IException(e, IException::UnclassifiedError,
                         "Unable to read PVL keyword [" + keywordString + "]",
                         TAVI_FILEINFO);
      }

      if (complete) {
        if (is.good() && is.peek() == '<' && !values.empty()) {
          continue;
        }
        result.setName(name);
        result.addComments(comments);
        for (const std::pair<QString, QString> &value : values) {
          result.addValue(value.first, value.second);
        }
        keywordDone = true;
      }
      else if (!is.good()) {
        error = true;
      }
    }

    if (error) {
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

    return is;
  }
  namespace {
    void writeText(std::ostream &os, const QString &text) {
      os << text.toLatin1().constData();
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


    bool insideSpan(const std::vector<QuotedSpan> &spans, int position) {
      for (const QuotedSpan &span : spans) {
        if (span.first <= position && position <= span.last) {
          return true;
        }
      }
      return false;
    }


    /**
     * Where to break the rest of a value: the rightmost blank within the room
     * that is outside quotes, not last and not before a unit, or else the
     * rightmost blank at all; blanks after a hyphen are never used. -1 when
     * there is no blank to break at.
     */
    int breakPosition(const QString &rest, int room, int consumed,
                      const std::vector<QuotedSpan> &spans) {
      int fallback = -1;
      for (int p = room; p >= 1; p--) {
        if (rest[p] != ' ' || rest[p - 1] == '-') {
          continue;
        }
        if (fallback < 0) {
          fallback = p;
        }
        if (!insideSpan(spans, consumed + p) && p != rest.size() - 1 && rest[p + 1] != '<') {
          return p;
        }
      }
      return fallback;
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
    QString rest = cleanForWrapping(textToWrite, spans);
    int consumed = 0;

    while (rest.size() > room) {
      int cut = breakPosition(rest, room, consumed, spans);
      if (cut >= 0) {
        writeText(os, rest.left(cut));
      }
      else {
        cut = (rest.mid(room - 1, 2) == "//") ? room - 2 : room - 1;
        writeText(os, rest.left(cut) + "-");
      }
      rest.remove(0, cut);
      consumed += cut;

      if (rest.isEmpty()) {
        return os;
      }
      writeText(os, eol);
      writeSpaces(os, continuationColumn);
      if (rest.startsWith(' ')) {
        rest.remove(0, 1);
        consumed++;
      }
    }
    writeText(os, rest);
    return os;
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
    const QString name = format->formatName(keyword);
    writeText(os, name);
    if (keyword.width() > name.size()) {
      PvlKeyword::writeSpaces(os, keyword.width() - name.size());
    }
    os << " = ";

    if (keyword.size() == 0) {
      writeText(os, format->formatValue(keyword, 0));
      return os;
    }

    QString values;
    for (int i = 0; i < keyword.size(); i++) {
      values += format->formatValue(keyword, i);
    }
    int startColumn = keyword.indent() + std::max(keyword.width(), static_cast<int>(name.size())) + 3;
    keyword.writeWithWrap(os, values, startColumn, *format);
    return os;
  }
}
