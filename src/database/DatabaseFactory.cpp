#include "DatabaseFactory.h"

#include <QCoreApplication>
#include <QStringList>

#include "DbAccess.h"
#include "FileName.h"
#include "IException.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  DatabaseFactory *DatabaseFactory::_factory = nullptr;

  namespace {
    //! The aliases of the Qt drivers, in the order they are added to a resource list.
    const char *const driverAliases[][2] = {
      {"PostgreSQL", "QPSQL"},
      {"MySQL", "QMYSQL"},
      {"Oracle", "QOCI"},
      {"SQLite", "QSQLITE"},
    };

    //! The keys of a registry in their order.
    template <typename Registry>
    std::vector<QString> keysOf(const Registry &registry) {
      std::vector<QString> names;
      for (int index = 0; index < registry.size(); index++) {
        names.push_back(registry.key(index).ToQt());
      }
      return names;
    }
  }


  DatabaseFactory *DatabaseFactory::getInstance() {
    if (!_factory) {
      // Qt finds its SQL drivers only under an application object, and one
      // made here would outlive and confuse the program's own.
      if (!QCoreApplication::instance()) {
        throw IException(IException::ProgrammerError,
                         "The database factory needs the application object of the program; "
                         "construct the program's Application before using a database",
                         TAVI_FILEINFO);
      }
      DatabaseFactory *factory = new DatabaseFactory();
      try {
        factory->init();
      }
      catch (...) {
        delete factory;
        throw;
      }
      _factory = factory;
      qAddPostRoutine(DieAtExit);
    }
    return _factory;
  }


  void DatabaseFactory::DieAtExit() {
    qRemovePostRoutine(DieAtExit);
    delete _factory;
    _factory = nullptr;
  }


  bool DatabaseFactory::hasInstance() {
    return _factory != nullptr;
  }


  DatabaseFactory::DatabaseFactory()
      : _profiles(ProfileList::UniqueKeys), _connections(ConnectionList::UniqueKeys) {
  }


  DatabaseFactory::~DatabaseFactory() {
    selfDestruct();
  }


  void DatabaseFactory::init() {
    loadDrivers();
    initPreferences();
  }


  void DatabaseFactory::initPreferences() {
    Preference &preferences = Preference::Preferences();
    if (!preferences.hasGroup("Database")) {
      return;
    }
    const PvlGroup &database = preferences.findGroup("Database");
    if (database.hasKeyword("AccessConfig")) {
      addAccessProfile(database.findKeyword("AccessConfig")[0]);
    }
    if (database.hasKeyword("DefaultProfile")) {
      _defProfName = database.findKeyword("DefaultProfile")[0];
    }
  }


  void DatabaseFactory::loadDrivers() {
  }


  void DatabaseFactory::selfDestruct() {
    _connections = ConnectionList(ConnectionList::UniqueKeys);
    for (const QString &name : _made) {
      if (QSqlDatabase::contains(name)) {
        QSqlDatabase::removeDatabase(name);
      }
    }
    _made.clear();
  }


  void DatabaseFactory::addProfile(const DbProfile &profile) {
    _profiles.add(IString(profile.Name()), profile);
  }


  bool DatabaseFactory::addAccessProfile(const QString &accfile) {
    Pvl pvl;
    try {
      const FileName file(accfile);
      if (!file.fileExists()) {
        return false;
      }
      pvl.read(file.expanded());
      if (!pvl.hasObject("Database")) {
        return false;
      }
    }
    catch (IException &) {
      return false;
    }

    // A refused configuration is the user's to mend, so its error is not
    // turned into a quiet false.
    DbAccess access(pvl.findObject("Database"), "");
    try {
      addProfile(access.getProfile(""));
      for (int index = 0; index < access.profileCount(); index++) {
        addProfile(access.getProfile(index));
      }
      if (access.exists("DefaultProfile")) {
        _defProfName = access.value("DefaultProfile");
      }
    }
    catch (IException &) {
      return false;
    }
    return true;
  }


  DbProfile DatabaseFactory::getProfile(const QString &name) const {
    const QString wanted = name.isEmpty() ? _defProfName : name;
    if (_profiles.exists(IString(wanted))) {
      return _profiles.get(IString(wanted));
    }
    return DbProfile(wanted);
  }


  std::vector<QString> DatabaseFactory::getProfileList() const {
    return keysOf(_profiles);
  }


  QString DatabaseFactory::getDefaultProfileName() const {
    return _defProfName;
  }


  void DatabaseFactory::setDefaultProfileName(const QString &name) {
    _defProfName = name;
  }


  QSqlDatabase DatabaseFactory::create(const QString &driver, const QString &dbname) {
    if (!isDriverAvailable(driver)) {
      throw IException(IException::UnclassifiedError,
                       "Driver [" + driver + "] for database [" + dbname + "] does not exist",
                       TAVI_FILEINFO);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(qtDriverName(driver), dbname);
    _made.insert(dbname);
    return db;
  }


  QSqlDatabase DatabaseFactory::create(const QString &dbname) {
    if (!_connections.exists(IString(dbname))) {
      throw IException(IException::UnclassifiedError,
                       "Database [" + dbname + "] does not exist", TAVI_FILEINFO);
    }
    return _connections.get(IString(dbname));
  }


  QSqlDatabase DatabaseFactory::cloneConnection(const QSqlDatabase &other,
                                                const QString &dbname) {
    QSqlDatabase db = QSqlDatabase::cloneDatabase(other, dbname);
    _made.insert(dbname);
    return db;
  }


  void DatabaseFactory::add(const QSqlDatabase &db, const QString &name, bool setAsDefault) {
    _connections.add(IString(name), db);
    if (setAsDefault) {
      _defConnName = name;
    }
  }


  void DatabaseFactory::remove(const QString &dbname) {
    _connections.remove(IString(dbname));
  }


  void DatabaseFactory::destroy(const QString &dbname) {
    remove(dbname);
    QSqlDatabase::removeDatabase(dbname);
    _made.erase(dbname);
  }


  bool DatabaseFactory::isPersistant(const QString &name) const {
    return _connections.exists(IString(name));
  }


  bool DatabaseFactory::isConnected(const QString &dbname) const {
    return QSqlDatabase::contains(dbname.isEmpty() ? _defConnName : dbname);
  }


  bool DatabaseFactory::isAvailable(const QString &dbname) const {
    const QString name = dbname.isEmpty() ? _defConnName : dbname;
    return getResourceList(false, true).exists(IString(name));
  }


  bool DatabaseFactory::isDriverAvailable(const QString &driver) const {
    const QString qtName = qtDriverName(driver);
    return !qtName.isEmpty() && QSqlDatabase::isDriverAvailable(qtName);
  }


  std::vector<QString> DatabaseFactory::available() const {
    return keysOf(getResourceList(true, true));
  }


  QString DatabaseFactory::getDefault() const {
    return _defConnName;
  }


  void DatabaseFactory::setDefault(const QString &name) {
    _defConnName = name;
  }


  DatabaseFactory::ResourceList DatabaseFactory::getResourceList(bool drivers,
                                                                 bool connections) const {
    QStringList names;
    if (drivers) {
      names += QSqlDatabase::drivers();
    }
    if (connections) {
      names += QSqlDatabase::connectionNames();
    }
    ResourceList resources(ResourceList::UniqueKeys);
    for (const QString &name : names) {
      resources.add(IString(name), name);
    }
    for (const auto &alias : driverAliases) {
      if (resources.exists(IString(alias[1]))) {
        resources.add(IString(alias[0]), QString(alias[1]));
      }
    }
    return resources;
  }


  QString DatabaseFactory::qtDriverName(const QString &driver) const {
    const ResourceList resources = getResourceList(true, false);
    return resources.exists(IString(driver)) ? resources.get(IString(driver)) : QString();
  }
}
