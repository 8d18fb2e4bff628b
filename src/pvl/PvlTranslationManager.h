#ifndef PvlTranslationManager_h
#define PvlTranslationManager_h

#include <iosfwd>

#include <QString>

#include "Pvl.h"
#include "PvlTranslationTable.h"

namespace Tavi {
  /**
   * Applies a translation table to one input label: finds the input keyword
   * a translation group points to, translates its values into an output
   * keyword, and fills an output label with every automatic group of the
   * table, creating the objects and groups the table names. The manager
   * holds its own copy of the input label.
   */
  class PvlTranslationManager : public PvlTranslationTable {
    public:
      explicit PvlTranslationManager(const QString &transFile);
      PvlTranslationManager(Pvl &inputLabel, const QString &transFile);
      PvlTranslationManager(Pvl &inputLabel, std::istream &transStrm);

      void SetInputLabel(Pvl &inputLabel);

      QString Translate(QString nName, int findex = 0);
      PvlKeyword DoTranslation(const QString nName);
      bool InputHasKeyword(const QString nName);
      const PvlKeyword &InputKeyword(const QString nName) const;
      void Auto(Pvl &outputLabel);

    protected:
      const PvlContainer *GetContainer(const PvlKeyword &inputGroup) const;
      PvlContainer *CreateContainer(const QString nName, Pvl &pvl);

    private:
      const PvlKeyword *findInputKeyword(const QString &nName, bool &containerFound) const;

      Pvl m_fLabel;
  };
}

#endif
