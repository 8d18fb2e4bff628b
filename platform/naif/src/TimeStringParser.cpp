/*
 * Reads a free-form time string into a day number and second of day, or into a Julian date. A
 * tokenizer cuts the upper-cased text into typed tokens; an interpreter then lifts out the labels
 * (system, zone, era, A.M. or P.M.) and reads the rest as a Julian date, an ISO time or a general
 * date. The steps share one result and their order matters: the date sets the second of day, the
 * time of day adds to it, and the zone offset is removed last. Failures are thrown with the error
 * code given by the caller.
 */
#include "TimeStringParser.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Calendar.h"
#include "TextTools.h"
#include "ToolkitError.h"

namespace TaviNaif {

namespace {

const char *const MonthNames[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                  "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char *const WeekdayNames[] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                    "THURSDAY", "FRIDAY", "SATURDAY"};

struct Zone {
  const char *name;
  int hours;
};
const Zone Zones[] = {{"EST", -5}, {"EDT", -4}, {"CST", -6}, {"CDT", -5},
                      {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}};

// Longer integers can be no date, hour or Julian day.
const int MaximumDigits = 12;

// Two-digit years belong to the century window 1950 .. 2049.
const int ShortYearWindowStart = 1950;

struct Token {
  enum class Type { Integer, Decimal, ShortYear, Month, Delimiter, Era, Meridian, System, Zone, Julian, IsoT };

  Type type;
  double value = 0.0;
  // Integer digits as written, before any period. They tell 0045, which an ISO year may be, from
  // 45, though both have the value 45.
  int digits = 0;
  // Delimiters: '-', '/', ':', ',', 'D' for "//" and 'C' for "::".
  char delimiter = 0;
  // The meaning depends on the type: B.C. for an era, P.M. for a meridian, and for a Julian label
  // that it names a system, as JDTDB does.
  bool flag = false;
  ParsedTime::System system = ParsedTime::System::Utc;
};

bool isNumber(const Token &token) {
  return token.type == Token::Type::Integer || token.type == Token::Type::Decimal;
}

// Accepts abbreviations of at least minimum letters: with 3, SEP, SEPT and SEPTEMBER all match
// SEPTEMBER, while SE and SEPTEMBERS do not.
bool isPrefixOf(const std::string &word, const char *name, size_t minimum) {
  std::string full(name);
  return word.size() >= minimum && word.size() <= full.size() && full.compare(0, word.size(), word) == 0;
}

class Tokenizer {
 public:
  // Upper-casing here lets the later comparisons use capitals alone; failure messages therefore
  // quote the text in capitals too.
  Tokenizer(const std::string &text, const std::string &code) : m_text(TextTools::upper(text)), m_code(code), m_at(0) {}

  std::vector<Token> tokens() {
    std::vector<Token> result;
    while (m_at < m_text.size()) {
      char c = m_text[m_at];
      if (std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')') {
        ++m_at;
      }
      else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && digitAt(m_at + 1))) {
        result.push_back(number());
      }
      else if (std::isalpha(static_cast<unsigned char>(c))) {
        word(result);
      }
      else if (c == '\'' && digitAt(m_at + 1)) {
        ++m_at;
        Token year = number();
        if (year.type != Token::Type::Integer || year.digits != 2) {
          fail("an abbreviated year must be two digits after the quote");
        }
        year.type = Token::Type::ShortYear;
        result.push_back(year);
      }
      else if (c == '-' || c == '/' || c == ':' || c == ',') {
        Token token{Token::Type::Delimiter};
        token.delimiter = c;
        // A doubled slash or colon becomes one token, with D or C as its delimiter, so later steps
        // see a single marker and not two delimiters in a row, which readGeneral refuses.
        if ((c == '/' || c == ':') && m_at + 1 < m_text.size() && m_text[m_at + 1] == c) {
          token.delimiter = c == '/' ? 'D' : 'C';
          ++m_at;
        }
        ++m_at;
        result.push_back(token);
      }
      else {
        fail(std::string("the character [") + c + "] has no meaning in a time string");
      }
    }
    return result;
  }

  [[noreturn]] void fail(const std::string &why) const {
    throw ToolkitError(m_code, "The time string [" + TextTools::quoted(m_text) + "] cannot be read: " + why + ".");
  }

 private:
  bool digitAt(size_t at) const {
    return at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[at]));
  }

  bool letterAt(size_t at) const {
    return at < m_text.size() && std::isalpha(static_cast<unsigned char>(m_text[at]));
  }

  // Reads digits with an optional fraction and leaves m_at just behind them. A trailing period is
  // enough to make the token Decimal, so "12." has a whole value and still fails where an integer
  // is required. A number such as .5 has a digit count of zero.
  Token number() {
    size_t start = m_at;
    while (digitAt(m_at)) {
      ++m_at;
    }
    Token token{Token::Type::Integer};
    token.digits = static_cast<int>(m_at - start);
    // Twelve digits fit exactly in a double and in an int64_t, so later casts of whole values stay
    // in range.
    if (token.digits > MaximumDigits) {
      fail("the number " + m_text.substr(start, m_at - start) + " has too many digits");
    }
    if (m_at < m_text.size() && m_text[m_at] == '.' && !letterAt(m_at + 1)) {
      ++m_at;
      while (digitAt(m_at)) {
        ++m_at;
      }
      token.type = Token::Type::Decimal;
    }
    token.value = std::strtod(m_text.substr(start, m_at - start).c_str(), nullptr);
    return token;
  }

  // Periods inside or after a word are swallowed, so A.M. arrives as AM and "JAN." as JAN. A
  // period followed by anything but a letter ends the word.
  void word(std::vector<Token> &result) {
    std::string letters;
    while (m_at < m_text.size()) {
      if (letterAt(m_at)) {
        letters += m_text[m_at++];
      }
      else if (m_text[m_at] == '.' && !letters.empty()) {
        ++m_at;
        if (!letterAt(m_at)) {
          break;
        }
      }
      else {
        break;
      }
    }
    result.push_back(classify(letters));
  }

  Token classify(const std::string &word) {
    Token token{Token::Type::System};
    if (word == "T") {
      token.type = Token::Type::IsoT;
      return token;
    }
    if (word.compare(0, 2, "JD") == 0) {
      token.type = Token::Type::Julian;
      std::string system = word.substr(2);
      if (!system.empty()) {
        token.flag = true;
        token.system = systemNamed(system);
      }
      return token;
    }
    // This must come before the plain UTC test, or UTC-5 would become a system label, a hyphen and
    // a number. The sign and digit must follow directly: in "UTC -5" the word stays a label.
    if (word == "UTC" && m_at < m_text.size() && (m_text[m_at] == '+' || m_text[m_at] == '-') &&
        digitAt(m_at + 1)) {
      return offset();
    }
    if (word == "UTC" || word == "TDB" || word == "TDT") {
      token.system = systemNamed(word);
      return token;
    }
    // The ISO zone designator of UTC, as PDS labels often end their times.
    if (word == "Z") {
      token.system = ParsedTime::System::Utc;
      return token;
    }
    if (word == "AD" || word == "BC") {
      token.type = Token::Type::Era;
      token.flag = word == "BC";
      return token;
    }
    if (word == "AM" || word == "PM") {
      token.type = Token::Type::Meridian;
      token.flag = word == "PM";
      return token;
    }
    for (const Zone &zone : Zones) {
      if (word == zone.name) {
        token.type = Token::Type::Zone;
        token.value = zone.hours * 3600.0;
        return token;
      }
    }
    for (int month = 0; month < 12; ++month) {
      if (isPrefixOf(word, MonthNames[month], 3)) {
        token.type = Token::Type::Month;
        token.value = month + 1;
        return token;
      }
    }
    // A weekday becomes a blank delimiter that takeLabels drops, so it is not checked against the
    // date.
    for (const char *weekday : WeekdayNames) {
      if (isPrefixOf(word, weekday, 3)) {
        token.type = Token::Type::Delimiter;
        token.delimiter = ' ';
        return token;
      }
    }
    fail("the word [" + word + "] is not recognised");
  }

  ParsedTime::System systemNamed(const std::string &name) {
    if (name == "UTC") {
      return ParsedTime::System::Utc;
    }
    if (name == "TDB") {
      return ParsedTime::System::Tdb;
    }
    if (name == "TDT") {
      return ParsedTime::System::Tdt;
    }
    // Reached only for letters behind JD, since plain labels are passed in after they have already
    // matched; hence the JD in the message.
    fail("the word [JD" + name + "] is not recognised");
  }

  // Entered with m_at on the sign. The sign applies to hours and minutes together, so UTC-3:30
  // gives -(10800 + 1800) = -12600 seconds.
  Token offset() {
    double sign = m_text[m_at] == '-' ? -1.0 : 1.0;
    ++m_at;
    Token hours = number();
    double minutes = 0.0;
    if (m_at < m_text.size() && m_text[m_at] == ':' && digitAt(m_at + 1)) {
      ++m_at;
      minutes = number().value;
    }
    if (hours.type != Token::Type::Integer || hours.value > 12 || minutes > 59) {
      fail("a UTC offset must be UTC+h or UTC+h:m with h at most 12 and m at most 59");
    }
    Token token{Token::Type::Zone};
    token.value = sign * (hours.value * 3600.0 + minutes * 60.0);
    return token;
  }

  std::string m_text;
  std::string m_code;
  size_t m_at;
};

// A number or month of the date part, with what the labels say about it.
struct DateItem {
  Token token;
  bool eraTagged = false;
  bool beforeChrist = false;

  bool isMonth() const { return token.type == Token::Type::Month; }
  // A bare number counts as a year only from 1000 on. A plain 96 is left for its position to
  // settle, whereas '96 or a number with an era label is certain.
  bool looksLikeYear() const {
    return token.type == Token::Type::ShortYear || eraTagged ||
           (token.type == Token::Type::Integer && token.value >= 1000);
  }
};

class Interpreter {
 public:
  Interpreter(const Tokenizer &tokenizer, std::vector<Token> tokens) : m_tokenizer(tokenizer), m_tokens(std::move(tokens)) {}

  // Labels go first because they may stand anywhere and decide how the rest is read. A Julian date
  // returns early: it has no day number for a zone to move, and readJulianDate refuses zones.
  ParsedTime run() {
    takeLabels();
    if (m_julian) {
      readJulianDate();
      return m_result;
    }
    bool iso = false;
    for (const Token &token : m_tokens) {
      iso = iso || token.type == Token::Type::IsoT;
    }
    if (iso) {
      readIso();
    }
    else {
      readGeneral();
    }
    applyZone();
    return m_result;
  }

 private:
  [[noreturn]] void fail(const std::string &why) const { m_tokenizer.fail(why); }

  void takeLabels() {
    std::vector<Token> kept;
    for (size_t i = 0; i < m_tokens.size(); ++i) {
      const Token &token = m_tokens[i];
      switch (token.type) {
        case Token::Type::System:
          setSystem(token.system);
          break;
        case Token::Type::Julian:
          m_julian = true;
          if (token.flag) {
            setSystem(token.system);
          }
          break;
        case Token::Type::Zone:
          if (m_result.zoneGiven) {
            fail("it names more than one time zone");
          }
          m_result.zoneGiven = true;
          m_result.zoneOffsetSeconds = token.value;
          break;
        case Token::Type::Meridian:
          if (m_result.meridianGiven) {
            fail("it has more than one A.M. or P.M. label");
          }
          m_result.meridianGiven = true;
          m_afternoon = token.flag;
          break;
        case Token::Type::Era:
          if (m_eraAt >= 0) {
            fail("it has more than one era label");
          }
          // Index of the kept token that follows the label, or the list size if none does. In MAR
          // 15 44 BC it is 3, one past the 44.
          m_eraAt = static_cast<int>(kept.size());
          m_beforeChrist = token.flag;
          break;
        case Token::Type::Delimiter:
          if (token.delimiter == ' ') {
            break;
          }
          kept.push_back(token);
          break;
        default:
          kept.push_back(token);
      }
    }
    m_tokens = kept;
  }

  void setSystem(ParsedTime::System system) {
    // Naming the same system twice, as in a JDUTC label beside UTC, is accepted; only a
    // contradiction fails.
    if (m_result.systemGiven && m_result.system != system) {
      fail("it names more than one time system");
    }
    m_result.systemGiven = true;
    m_result.system = system;
  }

  void readJulianDate() {
    size_t at = 0;
    double sign = 1.0;
    if (at < m_tokens.size() && m_tokens[at].type == Token::Type::Delimiter && m_tokens[at].delimiter == '-') {
      sign = -1.0;
      ++at;
    }
    // The size test comes first so that m_tokens[at] is not read when the list is empty or ends
    // after the minus sign.
    if (at + 1 != m_tokens.size() || !isNumber(m_tokens[at]) || m_eraAt >= 0 || m_result.zoneGiven ||
        m_result.meridianGiven) {
      fail("a Julian date must be one number beside the JD label");
    }
    m_result.julianDate = true;
    m_result.julian = sign * m_tokens[at].value;
  }

  // YYYY-MM-DDThh:mm:ss.fff and YYYY-DDDThh:mm:ss.fff, trailing fields optional.
  void readIso() {
    std::vector<Token> date;
    size_t at = 0;
    for (; at < m_tokens.size() && m_tokens[at].type != Token::Type::IsoT; ++at) {
      date.push_back(m_tokens[at]);
    }
    // Steps over the T. A second T would land among the time fields and be refused there, while
    // nothing at all after the T is accepted and means midnight.
    ++at;
    bool calendarForm = date.size() == 5 && isDelimiter(date[1], '-') && isDelimiter(date[3], '-');
    bool dayOfYearForm = date.size() == 3 && isDelimiter(date[1], '-');
    if ((!calendarForm && !dayOfYearForm) || m_eraAt >= 0 || m_result.meridianGiven) {
      fail("it does not follow the ISO forms YYYY-MM-DDThh:mm:ss or YYYY-DDDThh:mm:ss");
    }
    for (size_t i = 0; i < date.size(); i += 2) {
      if (date[i].type != Token::Type::Integer) {
        fail("the date fields of an ISO time must be integers");
      }
    }
    // Leading zeros make a small year literal: 0045 is year 45, with no century window applied.
    // Values from 1000 on pass with more than four digits too.
    if (date[0].digits != 4 && date[0].value < 1000) {
      fail("the year of an ISO time must have four digits");
    }
    std::vector<Token> time(m_tokens.begin() + static_cast<long>(at), m_tokens.end());
    std::vector<double> fields = timeFields(time, true);
    int64_t year = static_cast<int64_t>(date[0].value);
    if (calendarForm) {
      setCalendarDay(year, date[2].value, date[4].value);
    }
    else {
      setDayOfYear(year, date[2].value);
    }
    setTimeOfDay(fields);
  }

  static bool isDelimiter(const Token &token, char which) {
    return token.type == Token::Type::Delimiter && token.delimiter == which;
  }

  // h[:m[:s]] where only the last field may have a fraction.
  std::vector<double> timeFields(const std::vector<Token> &tokens, bool colonsRequired) {
    std::vector<double> fields;
    for (size_t i = 0; i < tokens.size(); ++i) {
      // Odd positions hold the colons. When colons are not required, the fields after // or :: are
      // bare numbers, so every token must be one.
      if (i % 2 == 1 && colonsRequired) {
        if (!isDelimiter(tokens[i], ':')) {
          fail("the time of day must be written as hours:minutes:seconds");
        }
        continue;
      }
      if (!isNumber(tokens[i])) {
        fail("the time of day must be written as hours:minutes:seconds");
      }
      fields.push_back(tokens[i].value);
      if (tokens[i].type == Token::Type::Decimal && i + 1 != tokens.size()) {
        fail("only the last field of a time may have a fraction");
      }
    }
    if ((colonsRequired && !tokens.empty() && tokens.size() % 2 == 0) || fields.size() > 3) {
      fail("the time of day must be written as hours:minutes:seconds");
    }
    return fields;
  }

  void readGeneral() {
    // The time must be taken out before the date items are collected, because its numbers would
    // otherwise count as date fields. tagEra then has to run before resolveDate, which relies on
    // the tags to recognise the year.
    std::vector<double> fields = takeTimeOfDay();
    std::vector<DateItem> items;
    std::vector<size_t> tokenIndices;
    bool slashes = false;
    bool dayOfYearMarker = false;
    for (size_t i = 0; i < m_tokens.size(); ++i) {
      const Token &token = m_tokens[i];
      if (token.type == Token::Type::Delimiter) {
        if (i > 0 && m_tokens[i - 1].type == Token::Type::Delimiter) {
          fail("it has two delimiters in a row");
        }
        slashes = slashes || token.delimiter == '/';
        dayOfYearMarker = dayOfYearMarker || token.delimiter == 'D' || token.delimiter == 'C';
        continue;
      }
      DateItem item;
      item.token = token;
      items.push_back(item);
      tokenIndices.push_back(i);
    }
    tagEra(items, tokenIndices);
    resolveDate(items, slashes, dayOfYearMarker, !fields.empty());
    setTimeOfDay(fields);
  }

  // The era label belongs to the year: the one number that is plainly a
  // year, or else the number written just before it, or else just after it.
  void tagEra(std::vector<DateItem> &items, const std::vector<size_t> &tokenIndices) {
    if (m_eraAt < 0) {
      return;
    }
    int chosen = -1;
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].looksLikeYear()) {
        // Here -1 means no year seen yet and -2 more than one. Both are negative, so either leaves
        // the choice to the position tests below.
        chosen = chosen == -1 ? static_cast<int>(i) : -2;
      }
    }
    for (size_t i = 0; chosen < 0 && i < items.size(); ++i) {
      if (!items[i].isMonth() && static_cast<int>(tokenIndices[i]) + 1 == m_eraAt) {
        chosen = static_cast<int>(i);
      }
    }
    for (size_t i = 0; chosen < 0 && i < items.size(); ++i) {
      if (!items[i].isMonth() && static_cast<int>(tokenIndices[i]) == m_eraAt) {
        chosen = static_cast<int>(i);
      }
    }
    if (chosen < 0) {
      fail("its era label belongs to no year");
    }
    items[static_cast<size_t>(chosen)].eraTagged = true;
    items[static_cast<size_t>(chosen)].beforeChrist = m_beforeChrist;
  }

  // First looks for number, colon, number anywhere in the string, with a third field if one
  // follows. Failing that, the numbers running from // or :: to the end are the time, as in
  // 1996-200 // 12 30. An empty list means that no time was found.
  std::vector<double> takeTimeOfDay() {
    for (size_t k = 0; k + 2 < m_tokens.size(); ++k) {
      if (isNumber(m_tokens[k]) && isDelimiter(m_tokens[k + 1], ':') && isNumber(m_tokens[k + 2])) {
        size_t end = k + 3;
        if (end + 1 < m_tokens.size() && isDelimiter(m_tokens[end], ':') && isNumber(m_tokens[end + 1])) {
          end += 2;
        }
        std::vector<Token> time(m_tokens.begin() + static_cast<long>(k), m_tokens.begin() + static_cast<long>(end));
        eraseTokens(k, end);
        return timeFields(time, true);
      }
    }
    for (size_t k = 0; k < m_tokens.size(); ++k) {
      if (isDelimiter(m_tokens[k], 'D') || isDelimiter(m_tokens[k], 'C')) {
        size_t end = k + 1;
        while (end < m_tokens.size() && isNumber(m_tokens[end])) {
          ++end;
        }
        if (end == m_tokens.size() && end > k + 1) {
          std::vector<Token> time(m_tokens.begin() + static_cast<long>(k + 1), m_tokens.end());
          // The marker itself stays in the list, so readGeneral can still see it and resolveDate
          // can refuse a date of three numbers beside it.
          eraseTokens(k + 1, end);
          return timeFields(time, false);
        }
      }
    }
    return {};
  }

  void eraseTokens(size_t from, size_t to) {
    // Keeps the era index in step with the list. In 12:00 MAR 15 44 BC the index is 6; taking out
    // the three time tokens moves it to 3, still just past the 44. A label inside the erased span
    // is clamped to its start.
    if (m_eraAt > static_cast<int>(from)) {
      m_eraAt = std::max(static_cast<int>(from), m_eraAt - static_cast<int>(to - from));
    }
    m_tokens.erase(m_tokens.begin() + static_cast<long>(from), m_tokens.begin() + static_cast<long>(to));
  }

  int64_t yearOf(const DateItem &item) const {
    if (item.token.type == Token::Type::Decimal) {
      fail("a year cannot have a fraction");
    }
    int64_t year = static_cast<int64_t>(item.token.value);
    if (item.eraTagged) {
      if (year < 1) {
        fail("a year with an era label must be at least 1");
      }
      // Years are counted with a year 0, so 1 B.C. becomes 0 and 44 B.C. becomes -43.
      return item.beforeChrist ? 1 - year : year;
    }
    // An era label has already bypassed this window, so 96 A.D. is year 96. Without one, 96 gives
    // 1996, and 49 first gives 1949, below the window, and then 2049.
    if (year < 100) {
      int64_t century = (ShortYearWindowStart / 100) * 100;
      year += century;
      if (year < ShortYearWindowStart) {
        year += 100;
      }
    }
    return year;
  }

  void resolveDate(const std::vector<DateItem> &items, bool slashes, bool dayOfYearMarker, bool hasTime) {
    int monthAt = -1;
    std::vector<DateItem> numbers;
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].isMonth()) {
        if (monthAt >= 0) {
          fail("it names more than one month");
        }
        monthAt = static_cast<int>(i);
      }
      else {
        numbers.push_back(items[i]);
      }
    }
    if (monthAt >= 0) {
      if (numbers.size() != 2) {
        fail("a date with a month name needs a year and a day");
      }
      int month = static_cast<int>(items[static_cast<size_t>(monthAt)].token.value);
      int yearAt = yearPosition(numbers);
      if (yearAt < 0) {
        // Without a clear year: month day year, day month year, year day month.
        yearAt = monthAt == 2 ? 0 : 1;
      }
      const DateItem &day = numbers[yearAt == 0 ? 1 : 0];
      setCalendarDay(yearOf(numbers[static_cast<size_t>(yearAt)]), month, dayValue(day, hasTime));
      return;
    }
    if (numbers.size() == 2) {
      int yearAt = yearPosition(numbers);
      // Two numbers are a year and a day of year. The first is the year unless only the second
      // looks like one, so 200 1996 works as well as 1996-200.
      yearAt = yearAt < 0 ? 0 : yearAt;
      const DateItem &day = numbers[yearAt == 0 ? 1 : 0];
      setDayOfYear(yearOf(numbers[static_cast<size_t>(yearAt)]), dayValue(day, hasTime));
      return;
    }
    if (numbers.size() == 3 && !dayOfYearMarker) {
      // With no clear year, slashes decide: 1/2/96 is read as month, day, year, while 96-1-2 is
      // read as year, month, day. A clear year at either end overrides that.
      bool yearFirst = numbers[0].looksLikeYear() || (!numbers[2].looksLikeYear() && !slashes);
      const DateItem &year = yearFirst ? numbers[0] : numbers[2];
      const DateItem &month = yearFirst ? numbers[1] : numbers[0];
      const DateItem &day = yearFirst ? numbers[2] : numbers[1];
      if (month.token.type != Token::Type::Integer) {
        fail("a month number cannot have a fraction");
      }
      setCalendarDay(yearOf(year), month.token.value, dayValue(day, hasTime));
      return;
    }
    fail("it does not hold a date of a known form");
  }

  int yearPosition(const std::vector<DateItem> &numbers) const {
    int found = -1;
    for (size_t i = 0; i < numbers.size(); ++i) {
      if (numbers[i].looksLikeYear()) {
        if (found >= 0) {
          fail("it holds more than one year");
        }
        found = static_cast<int>(i);
      }
    }
    return found;
  }

  double dayValue(const DateItem &item, bool hasTime) const {
    if (item.token.type == Token::Type::ShortYear || item.eraTagged) {
      fail("it holds more than one year");
    }
    // A fraction of a day already gives a time, so a day of 5.5 is allowed only when no time of
    // day was found.
    if (item.token.type == Token::Type::Decimal && hasTime) {
      fail("only the last field of a time may have a fraction");
    }
    return item.token.value;
  }

  void setCalendarDay(int64_t year, double monthNumber, double day) {
    // The range is checked while the month is still a double; only then is it narrowed to int,
    // which a twelve-digit value would overflow.
    if (monthNumber < 1 || monthNumber > 12) {
      fail("the month " + std::to_string(static_cast<long long>(monthNumber)) + " is outside 1 to 12");
    }
    int month = static_cast<int>(monthNumber);
    double whole = std::floor(day);
    if (whole < 1 || whole > Calendar::daysInMonth(year, month)) {
      fail("the day " + std::to_string(static_cast<long long>(whole)) + " is outside its month");
    }
    m_result.dayNumber = Calendar::dayNumber(year, month, static_cast<int>(whole));
    // Assigned, not added: this starts the second of day, so a day of 5.5 gives 43200.
    // setTimeOfDay must therefore come afterwards.
    m_result.secondsOfDay = (day - whole) * 86400.0;
  }

  void setDayOfYear(int64_t year, double dayOfYear) {
    double whole = std::floor(dayOfYear);
    if (whole < 1 || whole > Calendar::daysInYear(year)) {
      fail("the day of year " + std::to_string(static_cast<long long>(whole)) + " is outside its year");
    }
    // Day of year 1 is January 1 itself, hence the minus 1.
    m_result.dayNumber = Calendar::dayNumber(year, 1, 1) + static_cast<int64_t>(whole) - 1;
    m_result.secondsOfDay = (dayOfYear - whole) * 86400.0;
  }

  void setTimeOfDay(const std::vector<double> &fields) {
    if (fields.empty()) {
      if (m_result.meridianGiven) {
        fail("an A.M. or P.M. label needs a time of day");
      }
      return;
    }
    double hour = fields[0];
    double minute = fields.size() > 1 ? fields[1] : 0.0;
    double second = fields.size() > 2 ? fields[2] : 0.0;
    if (m_result.meridianGiven) {
      if (hour < 1 || hour >= 13) {
        fail("a 12-hour clock reads from 1 to 12");
      }
      // Twelve counts as zero before the afternoon shift: 12:30 A.M. becomes 0:30 and 12:30 P.M.
      // stays 12:30. The conversion precedes the range and leap-second tests because those work on
      // the 24-hour clock.
      if (hour >= 12) {
        hour -= 12;
      }
      if (m_afternoon) {
        hour += 12;
      }
    }
    bool leapSecondAllowed = m_result.system == ParsedTime::System::Utc;
    if (hour < 0 || hour >= 24) {
      fail("the hour is outside 0 to 23");
    }
    if (minute < 0 || minute >= 60) {
      fail("the minute is outside 0 to 59");
    }
    if (second < 0 || second >= (leapSecondAllowed ? 61 : 60)) {
      fail("the second is outside 0 to 59");
    }
    // In UTC, 23:59:60.5 is kept as 86400.5 seconds of the same day. Whether that day really has a
    // leap second is not checked here.
    if (second >= 60 && (hour != 23 || minute != 59)) {
      fail("a 61st second can only be the last second of a day");
    }
    m_result.secondsOfDay += hour * 3600.0 + minute * 60.0 + second;
  }

  // A zone time becomes UTC by removing its offset; the day may change.
  void applyZone() {
    if (!m_result.zoneGiven) {
      return;
    }
    if (m_result.systemGiven && m_result.system != ParsedTime::System::Utc) {
      fail("a time zone cannot be combined with a time system other than UTC");
    }
    // Offsets west of Greenwich are negative, so 20:00 PST gives 72000 + 28800 = 100800 seconds,
    // which folds to 14400 on the next day.
    m_result.secondsOfDay -= m_result.zoneOffsetSeconds;
    while (m_result.secondsOfDay < 0.0) {
      m_result.secondsOfDay += 86400.0;
      --m_result.dayNumber;
    }
    while (m_result.secondsOfDay >= 86400.0) {
      m_result.secondsOfDay -= 86400.0;
      ++m_result.dayNumber;
    }
  }

  // Held by reference for its failure messages, so the tokenizer must outlive the interpreter, as
  // it does in parse.
  const Tokenizer &m_tokenizer;
  std::vector<Token> m_tokens;
  ParsedTime m_result;
  bool m_julian = false;
  bool m_afternoon = false;
  int m_eraAt = -1;
  bool m_beforeChrist = false;
};

}

TimeStringParser::TimeStringParser(const std::string &failureCode) : m_failureCode(failureCode) {}

ParsedTime TimeStringParser::parse(const std::string &text) const {
  Tokenizer tokenizer(text, m_failureCode);
  std::vector<Token> tokens = tokenizer.tokens();
  // Spaces and parentheses produce no tokens, so a string of nothing else counts as blank.
  if (tokens.empty()) {
    tokenizer.fail("it is blank");
  }
  Interpreter interpreter(tokenizer, tokens);
  return interpreter.run();
}

// Gives seconds past J2000 as the string's own clock counts them. The time system is read but not
// applied, so no leap seconds or TDB terms enter; a zone offset has already been removed by parse.
double TimeStringParser::formalSeconds(const std::string &text) const {
  ParsedTime parsed = parse(text);
  if (parsed.julianDate) {
    return (parsed.julian - 2451545.0) * 86400.0;
  }
  return Calendar::formalSeconds(parsed.dayNumber, parsed.secondsOfDay);
}

}
