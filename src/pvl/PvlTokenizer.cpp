#include "PvlTokenizer.h"

#include <cctype>
#include <istream>
#include <sstream>

#include "IException.h"
#include "IString.h"
#include "Message.h"

namespace Tavi {

  namespace {
    //! White space is ASCII: bytes from 0x80 up are text, in whatever locale.
    bool isWhiteSpace(int c) {
      return c >= 0 && c < 0x80 && isspace(c);
    }


    /**
     * The tokenizer gathers text a byte to a character; a token's text is
     * decoded as 8-bit text (IString.h) once it is whole, since the
     * delimiters it looks for are ASCII, which no byte of a multi-byte
     * character can be.
     */
    QString decoded(const QString &bytes) {
      return isAsciiText(bytes) ? bytes : fromEightBit(bytes.toLatin1());
    }


    PvlToken decoded(const PvlToken &token) {
      PvlToken result(decoded(token.key()));
      for (int i = 0; i < token.valueSize(); i++) {
        result.addValue(decoded(token.value(i)));
      }
      return result;
    }


    //! A keyword or a bare value ends at white space or at "=".
    bool belongsToToken(int c) {
      return !isWhiteSpace(c) && c != '=';
    }


    bool belongsToComment(int c) {
      return c != '\n' && c != '\r';
    }


    bool isLineBreak(QChar c) {
      return c == '\n' || c == '\r';
    }


    /**
     * Rejoins quoted text broken over lines: the break and the white space
     * around it become one blank when there was a blank at the break, none
     * otherwise, and none before a continuing comma. One pass over the text,
     * so that a long quoted value of many lines reads in linear time.
     */
    QString foldLines(const QString &text) {
      QString folded;
      folded.reserve(text.size());
      int at = 0;
      while (at < text.size()) {
        if (!isLineBreak(text[at])) {
          folded += text[at++];
          continue;
        }
        const int after = at + 1;
        const bool needsBlank = (!folded.isEmpty() && folded.back() == ' ') ||
                                (after < text.size() &&
                                 (text[after] == ' ' || isLineBreak(text[after])));
        while (!folded.isEmpty() && isWhiteSpace(folded.back().toLatin1())) {
          folded.chop(1);
        }
        at = after;
        while (at < text.size() && isWhiteSpace(text[at].toLatin1())) {
          ++at;
        }
        if (needsBlank && !(at < text.size() && text[at] == ',')) {
          folded += ' ';
        }
      }
      return folded;
    }
  }


  PvlTokenizer::PvlTokenizer() {
  }


  PvlTokenizer::~PvlTokenizer() {
    Clear();
  }


  void PvlTokenizer::Clear() {
    m_tokenList.clear();
  }


  std::vector<PvlToken> &PvlTokenizer::GetTokenList() {
    return m_tokenList;
  }


  /**
   * Appends the tokens of the stream up to the terminator keyword (any letter
   * case) or the end of the stream.
   */
  void PvlTokenizer::Load(std::istream &stream, const QString &terminator) {
    const QString upperTerminator = terminator.toUpper();

    while (true) {
      bool newline = SkipWhiteSpace(stream);
      int c = stream.peek();
      ValidateCharacter(c);
      if (c == EOF) {
        return;
      }

      bool comment = (c == '#');
      if (c == '/') {
        stream.get();
        int following = stream.peek();
        ValidateCharacter(following);
        stream.unget();
        comment = (following == '*');
      }
      if (comment) {
        AddComment(ReadComment(stream), newline);
        continue;
      }

      PvlToken token(ReadToken(stream));
      if (token.keyUpper() == upperTerminator) {
        m_tokenList.push_back(decoded(token));
        return;
      }

      c = PeekPastWhiteSpace(stream);
      if (c == EOF) {
        m_tokenList.push_back(decoded(token));
        return;
      }
      if (c != '=') {
        m_tokenList.push_back(decoded(token));
        continue;
      }

      stream.get();
      c = PeekPastWhiteSpace(stream);
      if (c == EOF) {
        m_tokenList.push_back(decoded(token));
        return;
      }

      if (c == '"') {
        stream.get();
        try {
          token.addValue(ReadToDoubleQuote(stream));
        }
        catch (IException &e) {
          throw IException(e, IException::UnclassifiedError,
                           Message::KeywordValueBad(decoded(token.key())), TAVI_FILEINFO);
        }
      }
      else if (c == '\'') {
        stream.get();
        try {
          token.addValue(ReadToSingleQuote(stream));
        }
        catch (IException &) {
          throw IException(IException::UnclassifiedError,
                           Message::KeywordValueBad(decoded(token.key())), TAVI_FILEINFO);
        }
      }
      else if (c == '(' || c == '{') {
        stream.get();
        try {
          QString list = (c == '(') ? ReadToParen(stream) : ReadToBrace(stream);
          ParseCommaList(token, list);
        }
        catch (IException &e) {
          throw IException(e, IException::UnclassifiedError,
                           Message::KeywordValueBad(decoded(token.key())), TAVI_FILEINFO);
        }
      }
      else {
        token.addValue(ReadToken(stream));
      }
      m_tokenList.push_back(decoded(token));
    }
  }


  /**
   * A comment written after a keyword's value on the same line goes in front
   * of that keyword, so comments always precede what they describe.
   */
  void PvlTokenizer::AddComment(const QString &text, bool afterNewline) {
    PvlToken comment("_COMMENT_");
    comment.addValue(decoded(text));
    if (afterNewline || m_tokenList.empty() || m_tokenList.back().valueSize() == 0) {
      m_tokenList.push_back(comment);
    }
    else {
      m_tokenList.insert(m_tokenList.end() - 1, comment);
    }
  }


  void PvlTokenizer::ValidateCharacter(int c) {
    if (c == EOF || c == 0 || c >= 0x80 || isprint(c) || isspace(c)) {
      return;
    }
    throw IException(IException::UnclassifiedError,
                     "ASCII data expected but found unprintable (binary) data", TAVI_FILEINFO);
  }


  bool PvlTokenizer::SkipWhiteSpace(std::istream &stream) {
    bool foundNewline = false;
    int c = stream.peek();
    ValidateCharacter(c);
    while (isWhiteSpace(c) || c == 0) {
      if (c == '\n') {
        foundNewline = true;
      }
      stream.get();
      c = stream.peek();
      ValidateCharacter(c);
    }
    return foundNewline;
  }


  //! The first character after the white space, left in the stream.
  int PvlTokenizer::PeekPastWhiteSpace(std::istream &stream) {
    SkipWhiteSpace(stream);
    int c = stream.peek();
    ValidateCharacter(c);
    return c;
  }


  QString PvlTokenizer::ReadToken(std::istream &stream) {
    return ReadWhile(stream, belongsToToken);
  }


  QString PvlTokenizer::ReadComment(std::istream &stream) {
    return ReadWhile(stream, belongsToComment);
  }


  /**
   * The characters from the next one on for as long as they belong, leaving
   * the first that does not in the stream; the end of the input, or a NUL,
   * ends any run.
   */
  QString PvlTokenizer::ReadWhile(std::istream &stream, bool (*belongs)(int c)) {
    QString text;
    int c = stream.get();
    while (c != EOF && c != 0 && belongs(c)) {
      text += QChar::fromLatin1(static_cast<char>(c));
      int next = stream.peek();
      ValidateCharacter(next);
      if (next == EOF) {
        return text;
      }
      c = stream.get();
    }
    stream.unget();
    return text;
  }


  QString PvlTokenizer::ReadToDoubleQuote(std::istream &stream) {
    return ReadToQuote(stream, '"');
  }


  QString PvlTokenizer::ReadToSingleQuote(std::istream &stream) {
    return ReadToQuote(stream, '\'');
  }


  QString PvlTokenizer::ReadToQuote(std::istream &stream, char quote) {
    QString text;
    while (true) {
      int c = stream.get();
      ValidateCharacter(c);
      if (c == EOF) {
        throw IException(IException::UnclassifiedError,
                         Message::MissingDelimiter(quote, decoded(text)), TAVI_FILEINFO);
      }
      if (c == quote) {
        break;
      }
      text += QChar::fromLatin1(static_cast<char>(c));
    }
    return foldLines(text);
  }


  QString PvlTokenizer::ReadToParen(std::istream &stream) {
    return ReadToClose(stream, '(', ')');
  }


  QString PvlTokenizer::ReadToBrace(std::istream &stream) {
    return ReadToClose(stream, '{', '}');
  }


  //! The raw text up to the matching close; quoted parts keep their quotes.
  QString PvlTokenizer::ReadToClose(std::istream &stream, char open, char close) {
    QString text;
    int depth = 1;
    while (depth > 0) {
      int c = stream.get();
      ValidateCharacter(c);
      if (c == EOF) {
        throw IException(IException::UnclassifiedError,
                         Message::MissingDelimiter(close, decoded(text)), TAVI_FILEINFO);
      }
      if (c == '"' || c == '\'') {
        const char quote = static_cast<char>(c);
        try {
          text += QChar::fromLatin1(quote) + ReadToQuote(stream, quote) + QChar::fromLatin1(quote);
        }
        catch (IException &) {
          throw IException(IException::UnclassifiedError,
                           Message::MissingDelimiter(quote, decoded(text)), TAVI_FILEINFO);
        }
      }
      else if (c == close) {
        if (depth > 1) {
          text += QChar::fromLatin1(close);
        }
        --depth;
      }
      else {
        text += QChar::fromLatin1(static_cast<char>(c));
        if (c == open) {
          ++depth;
        }
      }
    }
    return text;
  }


  /**
   * Splits a list text at its top-level commas. White space outside quotes
   * and nested lists is dropped; the last element is added even when empty.
   */
  void PvlTokenizer::ParseCommaList(PvlToken &token, const QString &text) {
    std::stringstream stream(text.toLatin1().toStdString());
    QString element;
    while (true) {
      SkipWhiteSpace(stream);
      int c = stream.get();
      if (c == EOF) {
        break;
      }
      if (c == '"') {
        element += ReadToDoubleQuote(stream);
      }
      else if (c == '\'') {
        element += ReadToSingleQuote(stream);
      }
      else if (c == '(') {
        element += "(" + ReadToParen(stream) + ")";
      }
      else if (c == '{') {
        element += "{" + ReadToBrace(stream) + "}";
      }
      else if (c == ',') {
        token.addValue(element);
        element.clear();
      }
      else {
        element += QChar::fromLatin1(static_cast<char>(c));
      }
    }
    token.addValue(element);
  }
}
