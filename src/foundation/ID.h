#ifndef ID_h
#define ID_h

#include <QString>

namespace Tavi {
  /**
   * Hands out numbered identifiers made from a pattern holding one run of
   * "?": each call of Next() gives the pattern with the run replaced by the
   * next number, zero-padded to the run's length ("point??" gives "point01",
   * "point02", ...).
   */
  class ID {
    public:
      ID(const QString &pattern, int startNumber = 1);
      ~ID();

      QString Next();

    private:
      QString patternWithRun() const;

      QString m_namebase;
      int m_nextNumber;
      int m_numDigits;
      int m_numStart;
  };
}

#endif
