#ifndef PvlTranslationTable_h
#define PvlTranslationTable_h

#include <iosfwd>

#include <QString>

#include "FileName.h"
#include "Pvl.h"

namespace Tavi {
  /**
   * A translation table: one top-level group per output name, saying which
   * input keyword carries the value (InputKey, InputPosition), the value to
   * use when the input gives none (InputDefault), how input values map to
   * output values (Translation, with "*" matching anything) and where the
   * produced keyword goes (OutputName, OutputPosition). Importers, exporters
   * and serial-number composition read their label mappings through it.
   *
   * Tables come from ".trn" files or from PVL text handed over as a stream;
   * only stream text is checked for its keywords and value counts.
   */
  class PvlTranslationTable {
    public:
      PvlTranslationTable();
      explicit PvlTranslationTable(FileName transFile);
      explicit PvlTranslationTable(std::istream &istr);

      void AddTable(const QString &transFile);
      void AddTable(std::istream &transStm);

      QString OutputName(const QString nName) const;
      QString InputKeywordName(const QString nName) const;
      QString InputDefault(const QString nName) const;
      bool IsAuto(const QString nName) const;
      bool IsOptional(const QString nName) const;
      PvlKeyword &OutputPosition(const QString nName);
      PvlKeyword InputGroup(const QString nName, int inst = 0) const;
      QString Translate(const QString nName, const QString fValue = "") const;

    protected:
      Pvl &TranslationTable();
      const Pvl &TranslationTable() const;

    private:
      const PvlGroup &translationGroup(const QString &nName) const;
      void checkTable() const;

      Pvl m_trnsTbl;
  };
}

#endif
