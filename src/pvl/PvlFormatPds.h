#ifndef PvlFormatPds_h
#define PvlFormatPds_h

#include "PvlFormat.h"

namespace Tavi {
  /**
   * The PDS flavour of output: upper-case names, carriage return and line
   * feed line ends, end lines that repeat the block's name, and every value
   * spelled by the type its keyword has in the keyword-type map. The caller
   * attaches it to a label's root before writing and sets the label's
   * terminator itself.
   */
  class PvlFormatPds : public PvlFormat {
    public:
      PvlFormatPds();
      explicit PvlFormatPds(const QString &file);
      explicit PvlFormatPds(Pvl &keymap);
      ~PvlFormatPds() override;

      QString formatValue(const PvlKeyword &keyword, int valueIndex = 0) override;
      QString formatName(const PvlKeyword &keyword) override;
      QString formatEnd(const QString name, const PvlKeyword &keyword) override;
      QString formatEOL() override;
      //! A PDS label is ASCII text.
      bool holdsTextBeyondAscii() const override;
      QString addQuotes(const QString value) override;

    protected:
      QString formatString(const PvlKeyword &keyword, int num);
      QString formatBool(const PvlKeyword &keyword, int num);
      QString formatInteger(const PvlKeyword &keyword, int num, int bytes);
      QString formatReal(const PvlKeyword &keyword, int num, int places);
      QString formatHex(const PvlKeyword &keyword, int num, int bytes);
      QString formatBinary(const PvlKeyword &keyword, int num, int bits);
      QString formatEnum(const PvlKeyword &keyword, int num);
      QString formatUnknown(const PvlKeyword &keyword, int num);

    private:
      void init();
      QString frame(const PvlKeyword &keyword, int num, const QString &ownForm, bool withUnit);
  };
}

#endif
