#ifndef PvlTokenizer_h
#define PvlTokenizer_h

#include <iosfwd>
#include <vector>

#include <QString>

#include "PvlToken.h"

namespace Tavi {
  /**
   * A flat, token-level reader of PVL text for programs that want the raw
   * token sequence: each keyword with its values, comments as tokens of
   * their own, no groups or objects (a Group line is just a token).
   */
  class PvlTokenizer {
    public:
      PvlTokenizer();
      ~PvlTokenizer();

      void Load(std::istream &stream, const QString &terminator = "END");
      void Clear();

      std::vector<PvlToken> &GetTokenList();

    private:
      void ValidateCharacter(int c);
      bool SkipWhiteSpace(std::istream &stream);
      int PeekPastWhiteSpace(std::istream &stream);
      QString ReadToken(std::istream &stream);
      QString ReadComment(std::istream &stream);
      QString ReadToDoubleQuote(std::istream &stream);
      QString ReadToSingleQuote(std::istream &stream);
      QString ReadToParen(std::istream &stream);
      QString ReadToBrace(std::istream &stream);
      void ParseCommaList(PvlToken &token, const QString &text);

      void AddComment(const QString &text, bool afterNewline);
      QString ReadToQuote(std::istream &stream, char quote);
      QString ReadToClose(std::istream &stream, char open, char close);
      QString ReadWhile(std::istream &stream, bool (*belongs)(int c));

      std::vector<PvlToken> m_tokenList;
  };
}

#endif
