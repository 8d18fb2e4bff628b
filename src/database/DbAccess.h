#ifndef DbAccess_h
#define DbAccess_h

#include <QString>

#include "CollectorMap.h"
#include "DbProfile.h"
#include "IString.h"

namespace Tavi {
  class PvlObject;

  /**
   * The contents of a database access-configuration file: general keywords
   * that every profile inherits, the named profiles and the name of the
   * default one. A profile asked for by name, position or default always
   * comes back complete, its own keywords standing over the general ones.
   *
   * A Password is taken only inside the profile it belongs to: among the
   * general keywords every profile would inherit it and send it to whatever
   * host the profile names, so such a configuration is refused before any of
   * it is taken. A password given in Options ("password=...") counts as a
   * Password. A file holding a Password that others than its owner can
   * read is loaded with a warning on standard error naming the file. When a
   * file cannot be read, the reader's report goes without its entries that
   * quote a Password line. What is not a regular file (a FIFO, a device) is
   * refused before anything is read.
   */
  class DbAccess : public DbProfile {
    public:
      using ProfileList = CollectorMap<IString, DbProfile, NoCaseStringCompare>;

      explicit DbAccess(const QString &defaultName = "");
      DbAccess(const QString &file, const QString &defaultName);
      DbAccess(PvlObject &object, const QString &defaultName);
      ~DbAccess() override;

      //! Reads the file's object Database and loads it; loads add to and replace what is there.
      void load(const QString &file);
      void load(PvlObject &object);

      int profileCount() const;
      bool profileExists(const QString &name) const;
      //! The complete profile of that name; an empty name asks for the default.
      DbProfile getProfile(const QString &name = "") const;
      //! The complete profile at a position in name order.
      DbProfile getProfile(int index) const;
      //! The name given at construction, else the general keyword DefaultProfile, else empty.
      QString getDefaultProfileName() const;

    private:
      void refuseSharedPassword(const PvlObject &object) const;
      void warnOfReadablePassword(const PvlObject &object) const;

      QString _defProfName;
      ProfileList _profiles;
  };
}

#endif
