#ifndef Database_h
#define Database_h

#include <memory>

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace Tavi {
  class DbProfile;

  /**
   * A named SQL connection: a Qt SQL connection with the name under which it
   * was made and the rules that turn a connection name, a driver or a
   * database profile into a configured connection (through the
   * DatabaseFactory). Profiles give the driver (Type), the connection name
   * (Name), Host, DbName, User, Password, Port and Options. A PostgreSQL
   * connection waits at most the preference Database/ConnectTimeout
   * (seconds, 30 by default) for its server, unless its Options name a
   * connect_timeout.
   *
   * Copies are handles of one Qt connection and share one keeper; the
   * queries made on it hold a handle too. When the last handle of a
   * connection that is not persistent goes, the connection is closed; its Qt
   * registration stays until remove or the factory's destroy. A persistent
   * connection is left open for later requests by its name.
   */
  class Database : public QSqlDatabase {
    public:
      enum Access {
        OpenNow = 0,
        DoNotOpen = 1
      };

      Database();
      explicit Database(Access dbconn);
      Database(const QString &name, Access dbconn);
      Database(const QString &name, const QString &driver);
      Database(const DbProfile &profile, Access dbconn);
      Database(const QSqlDatabase &other, const QString &name);
      Database(const Database &other);
      Database &operator=(const Database &other);
      virtual ~Database();

      //! The connection name the set-up settled on.
      QString Name() const;

      void makePersistant();
      bool isPersistant() const;
      void setAsDefault();
      Database clone(const QString &name) const;

      QStringList getTables() const;
      QStringList getViews() const;
      QStringList getSystemTables() const;

      static void remove(const QString &name);
      static DbProfile getProfile(const QString &name = "");
      static bool addAccessConfig(const QString &confFile);

      //! Raises a programmer error: the message, " - DatabaseError = " and the driver's text.
      [[noreturn]] void tossDbError(const QString &message, const char *f, int l) const;

    private:
      class Keeper;

      QSqlDatabase init(const QString &name, const QString &driver, bool &made);
      QSqlDatabase init(const DbProfile &profile, Access dbconn);
      void configureAccess(QSqlDatabase &db, const DbProfile &profile) const;
      //! The connection options with the connect timeout a PostgreSQL connection gets.
      static QString withConnectTimeout(const QSqlDatabase &db, const QString &options);
      void takeConnection(const QSqlDatabase &db);
      void openOrToss(Access dbconn, bool made, const QString &message);
      [[noreturn]] static void tossDbError(const QSqlDatabase &db, const QString &message,
                                           const char *f, int l);

      QString _name;
      std::shared_ptr<Keeper> _keeper;

      static QString _actualConnectionName;
  };
}

#endif
