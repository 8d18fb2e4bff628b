#ifndef DatabaseFactory_h
#define DatabaseFactory_h

#include <set>
#include <vector>

#include <QSqlDatabase>
#include <QString>

#include "CollectorMap.h"
#include "DbProfile.h"
#include "IString.h"

namespace Tavi {
  /**
   * The process-wide registry of the database layer: the database profiles
   * (from the access-configuration file that the preference
   * Database/AccessConfig names, or added by the program), the default
   * profile's name, the persistent named connections and the default
   * connection's name. It makes Qt SQL connections from a Qt driver name or
   * one of the aliases PostgreSQL, MySQL, Oracle and SQLite.
   *
   * The one instance is made by getInstance, which reads the preferences,
   * and deleted by DieAtExit, which the Qt application object runs among its
   * post routines. Qt loads its SQL drivers only under an application
   * object, and the factory makes none of its own: a program's Application
   * must exist first. Shutting down forgets the persistent connections and
   * removes from Qt only the connections this layer made; connections a
   * program added to Qt itself stay. No lock: one thread at a time, as for
   * Qt's own connection functions.
   */
  class DatabaseFactory {
    public:
      using ResourceList = CollectorMap<IString, QString, NoCaseStringCompare>;

      //! The one factory, made on first call; raises when there is no application object.
      static DatabaseFactory *getInstance();
      //! Deletes the factory, if there is one; a later getInstance makes a new one.
      static void DieAtExit();

      DatabaseFactory(const DatabaseFactory &) = delete;
      DatabaseFactory &operator=(const DatabaseFactory &) = delete;

      void addProfile(const DbProfile &profile);
      /**
       * Loads the profiles of an access-configuration file. False when the
       * file is missing, unreadable or malformed; a file that shares a
       * Password among its general keywords is refused with an error.
       */
      bool addAccessProfile(const QString &accfile);
      //! A copy of the profile, or an empty one carrying the name; an empty name asks for the default.
      DbProfile getProfile(const QString &name = "") const;
      std::vector<QString> getProfileList() const;
      QString getDefaultProfileName() const;
      void setDefaultProfileName(const QString &name);

      //! A new Qt connection on the driver (a Qt name or an alias), not persistent.
      QSqlDatabase create(const QString &driver, const QString &dbname);
      //! The persistent connection of that name.
      QSqlDatabase create(const QString &dbname);
      //! A new Qt connection with the other's settings under the name, not persistent.
      QSqlDatabase cloneConnection(const QSqlDatabase &other, const QString &dbname);
      void add(const QSqlDatabase &db, const QString &name, bool setAsDefault = false);
      //! Forgets the persistent connection; Qt keeps it registered.
      void remove(const QString &dbname);
      //! Forgets the persistent connection and removes it from Qt.
      void destroy(const QString &dbname);

      bool isPersistant(const QString &name) const;
      bool isConnected(const QString &dbname = "") const;
      bool isAvailable(const QString &dbname = "") const;
      bool isDriverAvailable(const QString &driver) const;
      //! Every driver name, connection name and alias, in ascending lower-case order.
      std::vector<QString> available() const;

      QString getDefault() const;
      void setDefault(const QString &name);

      //! Whether the factory exists now; asks without making it.
      static bool hasInstance();

    private:
      DatabaseFactory();
      ~DatabaseFactory();

      void init();
      void initPreferences();
      void loadDrivers();
      void selfDestruct();
      ResourceList getResourceList(bool drivers, bool connections) const;
      //! The Qt driver name of a driver name or alias; empty when neither.
      QString qtDriverName(const QString &driver) const;

      using ProfileList = CollectorMap<IString, DbProfile, NoCaseStringCompare>;
      using ConnectionList = CollectorMap<IString, QSqlDatabase, NoCaseStringCompare>;

      QString _defProfName;
      ProfileList _profiles;
      QString _defConnName;
      ConnectionList _connections;
      //! The Qt connection names this layer made (Qt's names are exact, not case-blind).
      std::set<QString> _made;

      static DatabaseFactory *_factory;
  };
}

#endif
