#ifndef PvlFormat_h
#define PvlFormat_h

#include <QString>

#include "Pvl.h"

namespace Tavi {
  class PvlKeyword;

  /**
   * The plain PVL flavour of output: how the writer spells a keyword's name,
   * each of its values (quotes, array punctuation, units), the end line of a
   * group or object and the line end, and the line length it wraps to.
   *
   * A format also holds a keyword-to-type map read from keyword-type files,
   * from which the value type and accuracy of any keyword can be looked up;
   * the plain flavour answers it but spells values without it, while the
   * PDS flavour formats every value by its type.
   */
  class PvlFormat {
    public:
      enum ValueType {
        NoType = 0,
        StringType = 1,
        BoolType = 2,
        IntegerType = 3,
        RealType = 4,
        OctalType = 5,
        HexType = 6,
        BinaryType = 7,
        EnumType = 8
      };

      PvlFormat();
      explicit PvlFormat(const QString &file);
      explicit PvlFormat(Pvl &keymap);
      virtual ~PvlFormat();

      void add(const QString &file);
      void add(Pvl &keymap);

      void setCharLimit(int limit);
      int charLimit() const;

      virtual QString formatValue(const PvlKeyword &keyword, int valueIndex = 0);
      virtual QString formatName(const PvlKeyword &keyword);
      virtual QString formatEnd(const QString name, const PvlKeyword &keyword);
      virtual QString formatEOL();
      //! Whether the format's files may hold text outside ASCII; a label is refused, unwritten, when not.
      virtual bool holdsTextBeyondAscii() const;
      virtual ValueType type(const PvlKeyword &keyword);
      virtual int accuracy(const PvlKeyword &keyword);
      virtual QString addQuotes(const QString value);

      bool isSingleUnit(const PvlKeyword &keyword);

      /**
       * Whether the value holds both a single and a double quote: a value is
       * quoted with one kind, so the writer makes its quotes one kind and
       * such a value reads back as another text.
       */
      static bool holdsBothQuoteKinds(const QString &value);

    private:
      void init();
      QString withPunctuation(const PvlKeyword &keyword, int valueIndex, QString value);
      static QString withQuotes(const QString &value, bool wrapped);
      bool readsBackAs(const QString &valueText);

      QString m_keywordMapFile;
      Pvl m_keywordMap;
      int m_charLimit;
  };
}

#endif
