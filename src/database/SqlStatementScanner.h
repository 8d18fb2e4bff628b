#ifndef SqlStatementScanner_h
#define SqlStatementScanner_h

#include <vector>

#include <QString>

namespace Tavi {
  /**
   * Splits the text of an SQL statement into the pieces a server's lexer
   * tells apart, so that what lies inside a quoted text or a comment is
   * never taken for part of the statement: string literals in every quoting
   * ('...', with the prefixes E, N, B, X and U&, and $tag$...$tag$), quoted
   * names ("..." and U&"..."), comments (from -- to the end of the line,
   * and C-style comments, which nest), words (names and keywords), ?
   * placeholders and everything else.
   *
   * A quote inside a literal is written twice. Backslashes escape in E'...'
   * literals always, and in plain ones only where the server reads them so
   * (a PostgreSQL server with standard_conforming_strings off, or MySQL); a
   * reader that must never take a literal shorter than a server could
   * (masking secrets) asks for them everywhere. A literal, name or comment
   * that is never closed runs to the end of the text.
   */
  class SqlStatementScanner {
    public:
      enum Kind {
        Literal,
        QuotedName,
        Comment,
        Word,
        Placeholder,
        Other
      };

      struct Piece {
        Kind kind;
        int start;
        int length;
        //! False for a literal, name or comment that runs to the end unclosed.
        bool closed;
      };

      //! The pieces of the statement, in order, covering all of it.
      static std::vector<Piece> pieces(const QString &statement, bool backslashesInPlainStrings);
  };
}

#endif
