/*
 * Resolves a connection name, driver or profile to a Qt SQL connection, configures it and ties its
 * closing to the lifetime of its handles. The constructors that look up a name or profile work in
 * three steps: init obtains the connection from the factory, takeConnection adopts it together
 * with a keeper, and openOrToss opens it on request. The settled name passes from init to
 * takeConnection through the static _actualConnectionName, so the two must follow each other
 * directly. The flag made records whether the request created the connection, which decides
 * whether a failed open also destroys it.
 */
#include "Database.h"

#include <QRegularExpression>
#include <QSqlError>

#include "DatabaseFactory.h"
#include "DbProfile.h"
#include "IException.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  // Shared by all Database objects and overwritten by each set-up; it is meaningful only between
  // init, or the cloning constructor, and the takeConnection that follows. The lasting name of an
  // object is _name.
  QString Database::_actualConnectionName = "";


  /**
   * Shared by every handle of one connection: the Database copies and the
   * queries made on them. Its end is the end of the last handle, and only
   * then is a connection that nobody keeps persistent closed.
   */
  class Database::Keeper {
    public:
      Keeper(const QSqlDatabase &connection, const QString &name)
          : m_connection(connection), m_name(name) {
      }

      ~Keeper() {
        // Persistence is looked up at the end of the last handle rather than at creation, so
        // makePersistant may be called at any time before that. Without a factory instance the
        // connection counts as not persistent.
        const bool persistent = DatabaseFactory::hasInstance() &&
                                DatabaseFactory::getInstance()->isPersistant(m_name);
        if (!persistent && m_connection.isOpen()) {
          m_connection.close();
        }
      }

    private:
      QSqlDatabase m_connection;
      QString m_name;
  };


  Database::Database() : QSqlDatabase() {
  }


  Database::Database(Access dbconn) : QSqlDatabase() {
    bool made = false;
    takeConnection(init("", "", made));
    // _name is already settled here, so the message shows the name that the default lookup chose.
    openOrToss(dbconn, made, "Failed to open database default database [" + _name);
  }


  Database::Database(const QString &name, Access dbconn) : QSqlDatabase() {
    bool made = false;
    takeConnection(init(name, "", made));
    openOrToss(dbconn, made, "Failed to open database specified as " + name);
  }


  // Leaves the connection unopened. An empty driver falls back to the lookup by name in init.
  Database::Database(const QString &name, const QString &driver) : QSqlDatabase() {
    bool made = false;
    takeConnection(init(name, driver, made));
  }


  Database::Database(const DbProfile &profile, Access dbconn) : QSqlDatabase() {
    takeConnection(init(profile, DoNotOpen));
    // Passes true because a profile always goes through the factory's create with a driver, so a
    // failed open destroys that connection.
    openOrToss(dbconn, true, "Failed to open database with profile " + profile.Name());
  }


  Database::Database(const QSqlDatabase &other, const QString &name) : QSqlDatabase() {
    // This path bypasses init, so the name must be set here before takeConnection copies it.
    _actualConnectionName = name;
    takeConnection(DatabaseFactory::getInstance()->cloneConnection(other, name));
  }


  // Copying shares the keeper, so the connection outlives the original as long as a copy exists.
  Database::Database(const Database &other) = default;


  Database &Database::operator=(const Database &other) = default;


  Database::~Database() {
  }


  QString Database::Name() const {
    return _name;
  }


  void Database::makePersistant() {
    DatabaseFactory *factory = DatabaseFactory::getInstance();
    if (!factory->isPersistant(_name)) {
      factory->add(*this, _name, false);
    }
  }


  bool Database::isPersistant() const {
    return DatabaseFactory::hasInstance() && DatabaseFactory::getInstance()->isPersistant(_name);
  }


  void Database::setAsDefault() {
    // Comes first so that the connection behind the default name is not closed when its last
    // handle goes.
    makePersistant();
    DatabaseFactory::getInstance()->setDefault(_name);
  }


  // The result has a keeper of its own, so its closing does not depend on the handles of this
  // object.
  Database Database::clone(const QString &name) const {
    return Database(*this, name);
  }


  QStringList Database::getTables() const {
    return tables(QSql::Tables);
  }


  QStringList Database::getViews() const {
    return tables(QSql::Views);
  }


  QStringList Database::getSystemTables() const {
    return tables(QSql::SystemTables);
  }


  void Database::remove(const QString &name) {
    DatabaseFactory::getInstance()->destroy(name);
  }


  DbProfile Database::getProfile(const QString &name) {
    return DatabaseFactory::getInstance()->getProfile(name);
  }


  bool Database::addAccessConfig(const QString &confFile) {
    return DatabaseFactory::getInstance()->addAccessProfile(confFile);
  }


  void Database::tossDbError(const QString &message, const char *f, int l) const {
    tossDbError(*this, message, f, l);
  }


  // The driver's text is read from db at this moment, so call this before another operation on the
  // connection can replace its last error.
  void Database::tossDbError(const QSqlDatabase &db, const QString &message,
                             const char *f, int l) {
    throw IException(IException::ProgrammerError,
                     message + " - DatabaseError = " + db.lastError().text(), f, l);
  }


  // An explicit driver wins over any lookup. Otherwise an empty name tries the available default
  // connection, then the default profile, then a create with empty arguments; a given name tries
  // an available connection, then the profile of that name. The flag made is only ever set to true
  // here, so the caller must start it at false.
  QSqlDatabase Database::init(const QString &name, const QString &driver, bool &made) {
    _actualConnectionName = name;
    DatabaseFactory *factory = DatabaseFactory::getInstance();
    if (!driver.isEmpty()) {
      made = true;
      return factory->create(driver, name);
    }
    if (name.isEmpty()) {
      if (factory->isAvailable(factory->getDefault())) {
        _actualConnectionName = factory->getDefault();
        return factory->create(_actualConnectionName);
      }
      const DbProfile profile = factory->getProfile();
      if (profile.isValid()) {
        made = true;
        return init(profile, DoNotOpen);
      }
      return factory->create("", "");
    }
    if (factory->isAvailable(name)) {
      return factory->create(name);
    }
    made = true;
    return init(factory->getProfile(name), DoNotOpen);
  }


  QSqlDatabase Database::init(const DbProfile &profile, Access dbconn) {
    if (!profile.isValid()) {
      throw IException(IException::ProgrammerError,
                       "Database/profile [" + profile.Name() + "] is not valid!", TAVI_FILEINFO);
    }
    _actualConnectionName = profile.Name();
    DatabaseFactory *factory = DatabaseFactory::getInstance();
    QString made;
    bool registered = false;
    try {
      // db lives inside the try block, so its handle is already gone when a handler below calls
      // destroy. The flag registered is set only after create returns, so a failure in create
      // itself destroys nothing.
      QSqlDatabase db = factory->create(profile("Type"), profile("Name"));
      made = profile("Name");
      registered = true;
      // From here the profile's Name entry is the connection name that takeConnection will store.
      _actualConnectionName = made;
      configureAccess(db, profile);
      if (dbconn == OpenNow && !db.open()) {
        tossDbError(db, "Failed to connect to database using profile " + made, TAVI_FILEINFO);
      }
      return db;
    }
    // The connection this set-up made goes with it, so that a later request
    // by the same name is not answered by a half-made connection.
    catch (IException &e) {
      if (registered) {
        factory->destroy(made);
      }
      throw IException(e, IException::UserError,
                       "Unable to create database from " + profile.Name(), TAVI_FILEINFO);
    }
    catch (...) {
      if (registered) {
        factory->destroy(made);
      }
      throw IException(IException::UserError,
                       "Unknown exception while creating database from profile " +
                           profile.Name(),
                       TAVI_FILEINFO);
    }
  }


  // Sets only what the profile names and leaves the rest at the driver's defaults. It has to run
  // before the connection is opened, because Qt applies these settings on opening.
  void Database::configureAccess(QSqlDatabase &db, const DbProfile &profile) const {
    if (profile.exists("Host")) {
      db.setHostName(profile("Host"));
    }
    if (profile.exists("DbName")) {
      db.setDatabaseName(profile("DbName"));
    }
    if (profile.exists("User")) {
      db.setUserName(profile("User"));
    }
    if (profile.exists("Password")) {
      db.setPassword(profile("Password"));
    }
    if (profile.exists("Port")) {
      bool isInteger = false;
      // The whole entry must be a decimal number: "54x" clears isInteger and raises the error
      // below, which makes init destroy the new connection.
      db.setPort(profile("Port").toInt(&isInteger, 10));
      if (!isInteger) {
        throw IException(IException::UserError,
                         "Invalid port number [" + profile("Port") + "] in profile " +
                             profile("Name"),
                         TAVI_FILEINFO);
      }
    }
    const QString options = withConnectTimeout(db, profile.exists("Options") ? profile("Options")
                                                                           : QString());
    if (!options.isEmpty()) {
      db.setConnectOptions(options);
    }
  }


  /**
   * A PostgreSQL client waits for a server's answer for as long as the
   * connection stays up, so a server that accepts the connection and never
   * answers would hold the program for ever: its connections get the
   * preference Database/ConnectTimeout (seconds, 30 without it), unless the
   * options name a connect_timeout of their own.
   */
  QString Database::withConnectTimeout(const QSqlDatabase &db, const QString &options) {
    // The option name must stand at the start or after a semicolon or white space, so "a=b;
    // connect_timeout = 5" matches but "my_connect_timeout=5" does not.
    static const QRegularExpression named("(^|[;\\s])connect_timeout\\s*=");
    if (db.driverName() != "QPSQL" || options.contains(named)) {
      return options;
    }
    QString seconds = "30";
    const Preference &preferences = Preference::Preferences();
    if (preferences.hasGroup("Database") &&
        preferences.findGroup("Database").hasKeyword("ConnectTimeout")) {
      seconds = preferences.findGroup("Database").findKeyword("ConnectTimeout")[0];
    }
    const QString timeout = "connect_timeout=" + seconds;
    // Qt separates options by semicolons: "a=b" becomes "a=b;connect_timeout=30", and blank
    // options become just "connect_timeout=30".
    return options.trimmed().isEmpty() ? timeout : options + ";" + timeout;
  }


  // The keeper gets its own handle and the settled name, because it may outlive this object
  // through copies.
  void Database::takeConnection(const QSqlDatabase &db) {
    QSqlDatabase::operator=(db);
    _name = _actualConnectionName;
    _keeper = std::make_shared<Keeper>(db, _name);
  }


  void Database::openOrToss(Access dbconn, bool made, const QString &message) {
    // The order matters: open() is attempted only when opening was asked for and the connection is
    // valid. An invalid connection returns without an error.
    if (dbconn != OpenNow || !isValid() || open()) {
      return;
    }
    try {
      // Raised while the connection is still held, since the message needs its last error; the
      // clean-up follows in the handler.
      tossDbError(message, TAVI_FILEINFO);
    }
    // A connection made for this request and never opened leaves with the
    // failed constructor; one that was reused stays as it was.
    catch (IException &) {
      if (made) {
        // The keeper and this object's own handle must let go before destroy removes the
        // connection. _name is a separate member and still holds the name to destroy.
        _keeper.reset();
        QSqlDatabase::operator=(QSqlDatabase());
        DatabaseFactory::getInstance()->destroy(_name);
      }
      throw;
    }
  }
}
