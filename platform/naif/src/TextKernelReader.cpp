/*
 * Turns the text of a kernel into pool assignments in two passes. readText refuses stray carriage
 * returns, then walks the lines, tracks whether it is inside a data block and hands the data lines
 * to DataTokenizer, which appends to one token list. Once all lines are in, DataParser works
 * through a copy of that list with a single forward index and builds the assignments in file
 * order. Line ends are not tokens, so statements are told apart by their grammar alone, and each
 * token carries its line number for messages. Faults leave as ToolkitError, so a caller gets the
 * whole list or nothing.
 */
#include "TextKernelReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <map>
#include <sstream>

#include "TextTools.h"
#include "TimeStringParser.h"
#include "ToolkitError.h"

namespace TaviNaif {

namespace {

// A name of exactly 32 characters still passes. The message in statement() spells the number out,
// so the two must change together.
const size_t NameLimit = 32;

struct Token {
  // Word covers names, numbers and @ dates alike; only the place in a statement tells them apart,
  // so the parser decides.
  enum class Type { Word, Equals, PlusEquals, Open, Close, String };

  Type type;
  std::string text;
  int line;
};

// Good for one pass: m_at only moves forward, so a second call of assignments() would return an
// empty list.
class DataParser {
 public:
  DataParser(const std::string &path, std::vector<Token> tokens) : m_path(path), m_tokens(std::move(tokens)), m_at(0) {}

  std::vector<PoolAssignment> assignments() {
    std::vector<PoolAssignment> result;
    // Whether each name assigned so far in this text holds numbers (true) or strings (false).
    // Types set by anything outside this text are not known here.
    std::map<std::string, bool> numericTypes;
    while (m_at < m_tokens.size()) {
      PoolAssignment assignment = statement();
      auto earlier = numericTypes.find(assignment.name);
      // NAME = 1 followed by NAME += 'x' stops here. A plain = may change the type freely, since
      // it discards the earlier values.
      if (assignment.kind == PoolAssignment::Kind::Append && earlier != numericTypes.end() &&
          earlier->second != assignment.numeric) {
        fail(m_tokens[m_at - 1].line, "SPICE(TYPEMISMATCH)",
             "the values appended to [" + assignment.name + "] are not of the type it already holds");
      }
      // An append to a name not seen before also fixes its type, so that later appends in the same
      // text are checked against it.
      if (assignment.kind == PoolAssignment::Kind::Replace || earlier == numericTypes.end()) {
        numericTypes[assignment.name] = assignment.numeric;
      }
      result.push_back(std::move(assignment));
    }
    return result;
  }

 private:
  [[noreturn]] void fail(int line, const std::string &code, const std::string &why) const {
    throw ToolkitError(code, "Kernel file [" + m_path + "], line " + std::to_string(line) + ": " + why + ".");
  }

  PoolAssignment statement() {
    // The reference stays valid through the whole statement because m_tokens is not changed while
    // parsing.
    const Token &name = m_tokens[m_at++];
    if (name.type != Token::Type::Word) {
      fail(name.line, "SPICE(BADVARNAME)", "a variable name was expected where [" + name.text + "] stands");
    }
    if (name.text.size() > NameLimit) {
      fail(name.line, "SPICE(BADVARNAME)",
           "the variable name [" + name.text + "] is longer than 32 characters");
    }
    if (m_at >= m_tokens.size() ||
        (m_tokens[m_at].type != Token::Type::Equals && m_tokens[m_at].type != Token::Type::PlusEquals)) {
      fail(name.line, "SPICE(BADVARASSIGN)", "the variable name [" + name.text + "] is not followed by = or +=");
    }
    PoolAssignment assignment;
    assignment.name = name.text;
    assignment.kind = m_tokens[m_at++].type == Token::Type::Equals ? PoolAssignment::Kind::Replace
                                                                  : PoolAssignment::Kind::Append;
    if (m_at >= m_tokens.size()) {
      fail(name.line, "SPICE(BADVARASSIGN)", "the assignment of [" + name.text + "] has no value");
    }
    if (m_tokens[m_at].type == Token::Type::Open) {
      int openLine = m_tokens[m_at++].line;
      bool first = true;
      while (true) {
        // Reached only when the tokens run out. If another assignment follows an unclosed list,
        // its name is taken as a further value and item() reports that instead.
        if (m_at >= m_tokens.size()) {
          fail(openLine, "SPICE(UNBALANCEDPAREN)",
               "the value list of [" + name.text + "] has no closing parenthesis");
        }
        if (m_tokens[m_at].type == Token::Type::Close) {
          ++m_at;
          break;
        }
        item(assignment, first);
        first = false;
      }
      // Still true only when the closing parenthesis came at once, as in NAME = ().
      if (first) {
        fail(openLine, "SPICE(BADVARASSIGN)", "the value list of [" + name.text + "] is empty");
      }
    }
    else {
      // Without parentheses exactly one value is taken. In NAME = 1 2 the 2 is read as the next
      // variable name and fails there for want of an = sign.
      item(assignment, true);
    }
    return assignment;
  }

  // Consumes one token as a value. The first value sets the type of the assignment and the later
  // ones must match it; a nested parenthesis or an = sign is refused.
  void item(PoolAssignment &assignment, bool first) {
    const Token &token = m_tokens[m_at++];
    bool numeric = token.type != Token::Type::String;
    if (token.type != Token::Type::String && token.type != Token::Type::Word) {
      fail(token.line, "SPICE(BADVARASSIGN)",
           "a value of [" + assignment.name + "] was expected where [" + token.text + "] stands");
    }
    if (first) {
      assignment.numeric = numeric;
    }
    else if (assignment.numeric != numeric) {
      fail(token.line, "SPICE(TYPEMISMATCH)",
           "the values of [" + assignment.name + "] mix numbers and strings");
    }
    if (!numeric) {
      // A quoted string is never converted: '12' stays text, and so does a quoted text that begins
      // with @.
      assignment.strings.push_back(token.text);
    }
    else if (token.text[0] == '@') {
      assignment.numbers.push_back(date(token));
    }
    else {
      assignment.numbers.push_back(number(token, assignment.name));
    }
  }

  // Drops the @ and leaves the rest to the time parser. Its error is replaced by one that names
  // the file and line, which it does not know.
  double date(const Token &token) const {
    try {
      return TimeStringParser("SPICE(BADTIMESPEC)").formalSeconds(token.text.substr(1));
    }
    catch (const ToolkitError &) {
      fail(token.line, "SPICE(BADTIMESPEC)", "the date [" + token.text + "] cannot be read");
    }
  }

  // Checks the whole spelling by hand before strtod converts it, because strtod alone would also
  // take forms such as inf, nan or hexadecimal and would stop silently at trailing characters.
  double number(const Token &token, const std::string &name) const {
    std::string text = token.text;
    size_t at = 0;
    bool digits = false;
    auto skipDigits = [&]() {
      while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        ++at;
        digits = true;
      }
    };
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      ++at;
    }
    skipDigits();
    if (at < text.size() && text[at] == '.') {
      ++at;
      skipDigits();
    }
    // At least one digit is needed on either side of the point: 5. and .5 pass, a lone point or
    // sign does not.
    bool valid = digits;
    if (valid && at < text.size() && std::strchr("EeDd", text[at]) != nullptr) {
      // strtod does not know the Fortran exponent letter D, so the copy gets an E: 1.5D3 becomes
      // 1.5E3 and gives 1500.
      text[at] = 'E';
      ++at;
      if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
      }
      // Cleared so that the exponent must bring digits of its own; 1E or 1E+ is refused.
      digits = false;
      skipDigits();
      valid = digits;
    }
    if (!valid || at != text.size()) {
      fail(token.line, "SPICE(NUMBEREXPECTED)",
           "the value [" + token.text + "] of [" + name + "] is neither a number, a quoted string nor an @ date");
    }
    const double value = std::strtod(text.c_str(), nullptr);
    // Past the range of doubles the conversion gives an infinity, which would
    // enter the pool as if the kernel had said so.
    if (std::isinf(value)) {
      fail(token.line, "SPICE(NUMBEREXPECTED)",
           "the value [" + token.text + "] of [" + name + "] lies beyond the range of numbers");
    }
    return value;
  }

  std::string m_path;
  std::vector<Token> m_tokens;
  size_t m_at;
};

// Collects the tokens of all data lines in one list, which is why a parenthesised list may run on
// over lines and even over a comment block between them.
class DataTokenizer {
 public:
  explicit DataTokenizer(const std::string &path) : m_path(path) {}

  void line(const std::string &text, int number) {
    size_t at = 0;
    while (at < text.size()) {
      char c = text[at];
      // A comma counts as a blank, so (1,,2) holds two values, not three.
      if (c == ' ' || c == '\t' || c == ',') {
        ++at;
      }
      else if (c == '(') {
        m_tokens.push_back(Token{Token::Type::Open, "(", number});
        ++at;
      }
      else if (c == ')') {
        m_tokens.push_back(Token{Token::Type::Close, ")", number});
        ++at;
      }
      else if (c == '=') {
        m_tokens.push_back(Token{Token::Type::Equals, "=", number});
        ++at;
      }
      else if (c == '+' && at + 1 < text.size() && text[at + 1] == '=') {
        m_tokens.push_back(Token{Token::Type::PlusEquals, "+=", number});
        at += 2;
      }
      else if (c == '\'') {
        at = quoted(text, at, number);
      }
      else {
        size_t start = at;
        // A plus sign ends a word only when = follows: NAME+=1 splits into three tokens, while
        // 1E+5 stays whole.
        while (at < text.size() && std::strchr(" \t,()='", text[at]) == nullptr &&
               !(text[at] == '+' && at + 1 < text.size() && text[at + 1] == '=')) {
          ++at;
        }
        m_tokens.push_back(Token{Token::Type::Word, text.substr(start, at - start), number});
      }
    }
  }

  const std::vector<Token> &tokens() const { return m_tokens; }

 private:
  // Takes the position of the opening quote and returns the one after the closing quote. The text
  // 'it''s' gives it's, and '' gives an empty string.
  size_t quoted(const std::string &text, size_t at, int number) {
    std::string value;
    ++at;
    while (true) {
      if (at >= text.size()) {
        throw ToolkitError("SPICE(BADVARASSIGN)", "Kernel file [" + m_path + "], line " + std::to_string(number) +
                                                      ": a quoted string does not end on its line.");
      }
      if (text[at] == '\'') {
        if (at + 1 < text.size() && text[at + 1] == '\'') {
          value += '\'';
          at += 2;
          continue;
        }
        ++at;
        break;
      }
      value += text[at++];
    }
    m_tokens.push_back(Token{Token::Type::String, value, number});
    return at;
  }

  std::string m_path;
  std::vector<Token> m_tokens;
};

}

TextKernelReader::TextKernelReader(const std::string &path) : m_path(path) {}

// A carriage return alone ends no line here, so a file whose lines end in it
// (as old Mac OS editors wrote them) would read as one line of comment, with
// no data and no fault: it is refused instead.
void TextKernelReader::requireLineEnds(const std::string &text) const {
  for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1)) {
    if (at + 1 == text.size() || text[at + 1] != '\n') {
      // Counts the line feeds before the fault, so the number agrees with the one readText gives
      // its lines.
      long line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
      throw ToolkitError("SPICE(BADLINEENDS)",
                         "Kernel file [" + m_path + "], line " + std::to_string(line) +
                             ": the line ends in a carriage return alone (CR, as old Mac OS editors end lines), "
                             "which is not read as a line end; the lines of a text kernel end in LF or CR LF.");
    }
  }
}

std::vector<PoolAssignment> TextKernelReader::readText(const std::string &text) const {
  requireLineEnds(text);
  DataTokenizer tokenizer(m_path);
  // Text before the first \begindata is comment.
  bool inData = false;
  int number = 0;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    // A marker may be indented but must stand alone on its line, in lower case.
    std::string control = TextTools::trim(line);
    if (control == "\\begindata") {
      inData = true;
      continue;
    }
    if (control == "\\begintext") {
      inData = false;
      continue;
    }
    if (!inData) {
      continue;
    }
    // Must run before the tokenizer. strchr also matches the terminating zero of its list, so a
    // zero byte would end a word before it began and the tokenizer would never advance. Comment
    // lines are not checked.
    for (char c : line) {
      unsigned char byte = static_cast<unsigned char>(c);
      if ((byte < 32 && c != '\t') || byte > 126) {
        throw ToolkitError("SPICE(NONPRINTINGCHARS)",
                           "Kernel file [" + m_path + "], line " + std::to_string(number) +
                               ": the data holds the non-printing character " + std::to_string(byte) + ".");
      }
    }
    tokenizer.line(line, number);
  }
  DataParser parser(m_path, tokenizer.tokens());
  return parser.assignments();
}

}
