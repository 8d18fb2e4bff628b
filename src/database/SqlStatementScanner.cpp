/*
 * Cuts an SQL statement into adjoining pieces from left to right, choosing the kind of each by its
 * first character or two. The helpers take the position of an opening mark and return the position
 * just past the run, setting `closed` to tell whether its end was found. A run left open reaches
 * to the end of the statement, so scanning does not fail on broken SQL. Quotes, question marks and
 * comment marks inside such a run are passed over with it and start no piece of their own.
 */
#include "SqlStatementScanner.h"

namespace Tavi {
  namespace {
    bool isWordCharacter(QChar c) {
      return c.isLetterOrNumber() || c == '_' || c == '$';
    }

    /**
     * The end of the quoted run whose opening quote stands at `open`: a
     * doubled quote stays inside, and so does the character after a
     * backslash when backslashes escape.
     */
    int quotedEnd(const QString &text, int open, QChar quote, bool backslashes, bool &closed) {
      const int length = text.size();
      int at = open + 1;
      while (at < length) {
        const QChar c = text[at];
        if (backslashes && c == '\\') {
          // A backslash as the last character takes this past the end; the loop then stops and the
          // run counts as open, with `length` returned instead of `at`.
          at += 2;
          continue;
        }
        if (c == quote) {
          // In 'it''s' the quotes at 3 and 4 are skipped as a pair, and the one at 6 ends the run,
          // giving 7.
          if (at + 1 < length && text[at + 1] == quote) {
            at += 2;
            continue;
          }
          closed = true;
          return at + 1;
        }
        at++;
      }
      closed = false;
      return length;
    }

    //! The end of a comment that opens at `open` with a slash and a star; such comments nest.
    int blockCommentEnd(const QString &text, int open, bool &closed) {
      const int length = text.size();
      int depth = 0;
      int at = open;
      while (at + 1 < length) {
        if (text[at] == '/' && text[at + 1] == '*') {
          depth++;
          at += 2;
        }
        else if (text[at] == '*' && text[at + 1] == '/') {
          at += 2;
          if (--depth == 0) {
            closed = true;
            return at;
          }
        }
        else {
          at++;
        }
      }
      closed = false;
      return length;
    }

    /**
     * The end of a dollar-quoted literal opening at `open`, or -1 when the
     * dollar opens none ($1 is a parameter; a tag is a name that does not
     * begin with a digit).
     */
    int dollarQuotedEnd(const QString &text, int open, bool &closed) {
      const int length = text.size();
      int tagEnd = open + 1;
      if (tagEnd < length && text[tagEnd].isDigit()) {
        return -1;
      }
      // The dollar counts as a word character but ends a tag, so it is excluded here.
      while (tagEnd < length && isWordCharacter(text[tagEnd]) && text[tagEnd] != '$') {
        tagEnd++;
      }
      if (tagEnd >= length || text[tagEnd] != '$') {
        return -1;
      }
      // The tag includes both dollars and must recur exactly, case included. For $a$x$a$ the
      // search starts at 3, finds the tag at 4 and returns 7; other tags in between are plain
      // text.
      const QString tag = text.mid(open, tagEnd - open + 1);
      const int close = text.indexOf(tag, tagEnd + 1);
      closed = close >= 0;
      return closed ? close + tag.size() : length;
    }
  }


  std::vector<SqlStatementScanner::Piece> SqlStatementScanner::pieces(
      const QString &statement, bool backslashesInPlainStrings) {
    std::vector<Piece> found;
    const int length = statement.size();
    int at = 0;
    while (at < length) {
      const QChar c = statement[at];
      // A null character stands in at the end of the text, so the two-character tests need no
      // bounds check.
      const QChar next = at + 1 < length ? statement[at + 1] : QChar();
      Kind kind = Other;
      bool closed = true;
      int end = at + 1;
      if (c == '\'') {
        kind = Literal;
        end = quotedEnd(statement, at, c, backslashesInPlainStrings, closed);
      }
      else if (c == '"') {
        kind = QuotedName;
        end = quotedEnd(statement, at, c, false, closed);
      }
      else if (c == '-' && next == '-') {
        kind = Comment;
        // The newline stays out of the comment and begins the next piece; a comment ended by the
        // end of the text still counts as closed.
        end = statement.indexOf('\n', at);
        end = end < 0 ? length : end;
      }
      else if (c == '/' && next == '*') {
        kind = Comment;
        end = blockCommentEnd(statement, at, closed);
      }
      else if (c == '$') {
        const int quoted = dollarQuotedEnd(statement, at, closed);
        if (quoted >= 0) {
          kind = Literal;
          end = quoted;
        }
        else {
          closed = true;
          while (end < length && statement[end].isDigit()) end++;
        }
      }
      else if (c == '?') {
        kind = Placeholder;
      }
      else if (c.isSpace()) {
        while (end < length && statement[end].isSpace()) end++;
      }
      else if (c.isDigit()) {
        // Letters are taken along, so that 2e5 is one piece and its tail is not read as a word.
        while (end < length && (statement[end].isLetterOrNumber() || statement[end] == '.')) {
          end++;
        }
      }
      else if (c.isLetter() || c == '_') {
        kind = Word;
        while (end < length && isWordCharacter(statement[end])) end++;
        // A dollar inside a name was taken with the word, so a$b$ opens no literal.
        const QString word = statement.mid(at, end - at).toUpper();
        const QChar after = end < length ? statement[end] : QChar();
        // A prefix letter directly before a quote makes one literal with it.
        if (after == '\'' && (word == "E" || word == "N" || word == "B" || word == "X")) {
          kind = Literal;
          // After E backslashes escape whatever the caller asked for: E'a\'b' is one literal of
          // length 7, prefix included.
          end = quotedEnd(statement, end, after, word == "E" || backslashesInPlainStrings, closed);
        }
        else if (word == "U" && after == '&' && end + 1 < length &&
                 (statement[end + 1] == '\'' || statement[end + 1] == '"')) {
          const QChar quote = statement[end + 1];
          kind = quote == '\'' ? Literal : QuotedName;
          end = quotedEnd(statement, end + 1, quote,
                          quote == '\'' && backslashesInPlainStrings, closed);
        }
      }
      // Each branch leaves `end` beyond `at`, so the loop advances and the pieces joined in order
      // give back the statement.
      found.push_back(Piece{kind, at, end - at, closed});
      at = end;
    }
    return found;
  }
}
