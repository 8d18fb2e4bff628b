#ifndef PdsFileCandidates_h
#define PdsFileCandidates_h

#include <QString>

namespace Tavi {
  /**
   * Where a file named in a PDS label may lie. Labels are often written on
   * systems that store names in upper case while the archive copy on disk
   * was lower-cased, so the name as written is tried first and its
   * lower-case twin second.
   */
  class PdsFileCandidates {
    public:
      /**
       * The name in the directory; when keepAbsolute is true a name that
       * begins with "/" is taken as it stands. The twin always lies in the
       * directory.
       */
      PdsFileCandidates(const QString &directory, const QString &name, bool keepAbsolute = false);

      //! The expanded name as written.
      QString first() const;
      //! The expanded lower-case twin.
      QString second() const;
      //! The expanded path of the first candidate that exists, or empty text.
      QString existing() const;
      //! The existing candidate; an I/O error naming both when neither exists.
      QString found() const;

    private:
      QString m_first;
      QString m_second;
  };
}

#endif
