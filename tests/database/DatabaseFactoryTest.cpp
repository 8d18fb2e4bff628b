/*
 * Exercises the process-wide database factory: finding drivers, making and keeping connections,
 * loading profiles from access files, and shutting down. Three things outlive a single call and
 * have to be kept in step: the factory itself, Qt's own list of connections, and the preferences,
 * which the factory reads when it is made. Tests therefore set their preferences first and ask for
 * the factory afterwards. Many checks compare what the factory knows with what Qt knows, since a
 * connection can be in one and not in the other.
 */
#include <gtest/gtest.h>

#include "QtPrinting.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

#include "DatabaseFactory.h"
#include "DatabaseProgram.h"
#include "DbProfile.h"
#include "AccessFileTexts.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "Preference.h"
#include "PreferenceSetting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  QStringList listed(const std::vector<QString> &names) {
    QStringList list;
    for (const QString &name : names) list << name;
    return list;
  }

  // The preferences belong to the whole process, so a Database group left by one test would decide
  // the profiles of the next.
  void forgetDatabasePreferences() {
    Preference &preferences = Preference::Preferences();
    if (preferences.hasGroup("Database")) {
      preferences.deleteGroup("Database");
    }
  }

  /**
   * Every case runs under a program's application object of its own; its
   * end shuts the factory down through the post routines, so the next case
   * reads the preferences afresh.
   */
  class DatabaseFactoryTest : public testing::Test {
    protected:
      void SetUp() override {
        forgetDatabasePreferences();
        m_program = std::make_unique<DatabaseProgram>();
      }

      void TearDown() override {
        // The application object has to go first, since its end is what removes the factory; the
        // check below fails if one is still there.
        m_program.reset();
        forgetDatabasePreferences();
        EXPECT_FALSE(DatabaseFactory::hasInstance());
      }

      // The file goes into the folder of the current program object, so m_program has to exist,
      // and a path obtained earlier should not be used once it is replaced.
      QString accessFile(const QString &name, const QByteArray &contents) const {
        return m_program->folder().writeFile(name, contents);
      }

      std::unique_ptr<DatabaseProgram> m_program;
  };
}

// The layer makes no application object of its own: one made behind the
// program's back would outlive it and take the place of the program's own.
TEST(DatabaseFactoryWithoutProgram, AsksForTheProgramsApplicationObject) {
  // The refusal can only be seen while no application object exists, which is why this test does
  // without the fixture and stops here if it finds one.
  ASSERT_EQ(nullptr, QCoreApplication::instance());
  expectError([] { DatabaseFactory::getInstance(); }, IException::ProgrammerError,
              "The database factory needs the application object of the program; construct "
              "the program's Application before using a database");
  EXPECT_FALSE(DatabaseFactory::hasInstance());
  EXPECT_EQ(nullptr, QCoreApplication::instance());
}

TEST_F(DatabaseFactoryTest, DriversAreKnownByTheirQtNamesAndAliases) {
  DatabaseFactory *factory = DatabaseFactory::getInstance();
  EXPECT_EQ(factory, DatabaseFactory::getInstance());
  struct Case {
    const char *driver;
    bool available;
  } cases[] = {
    {"QSQLITE", true}, {"qsqlite", true}, {"SQLite", true}, {"sqlite", true},
    {"QPSQL", true}, {"PostgreSQL", true}, {"postgresql", true},
    // Debian packages no Oracle driver, and this installation lacks MySQL's.
    {"Oracle", false}, {"QOCI", false}, {"MySQL", false}, {"QMYSQL", false},
    {"", false}, {"Sybase", false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.available, factory->isDriverAvailable(c.driver)) << c.driver;
  }

  // Creating by alias yields Qt's driver name and enters the connection in Qt's list, but the
  // factory does not keep it until it is added.
  QSqlDatabase made = factory->create("SQLite", "aliased");
  EXPECT_EQ("QSQLITE", made.driverName());
  EXPECT_EQ("aliased", made.connectionName());
  EXPECT_TRUE(QSqlDatabase::contains("aliased"));
  EXPECT_FALSE(factory->isPersistant("aliased"));

  // A refused creation must not leave a half-made connection behind, so Qt's list is compared
  // before and after.
  const QStringList before = QSqlDatabase::connectionNames();
  for (const char *driver : {"Oracle", "MySQL", "Sybase"}) {
    expectError([&] { factory->create(driver, "missing"); }, IException::UnclassifiedError,
                QString("Driver [") + driver + "] for database [missing] does not exist");
  }
  EXPECT_EQ(before, QSqlDatabase::connectionNames());
  // Being in Qt's list is not enough for the form without a driver: "aliased" was created above
  // but never added to the factory.
  expectError([&] { factory->create("aliased"); }, IException::UnclassifiedError,
              "Database [aliased] does not exist");
}

TEST_F(DatabaseFactoryTest, AvailableListsDriversConnectionsAndPresentAliasesOnceEach) {
  DatabaseFactory *factory = DatabaseFactory::getInstance();
  factory->create("QSQLITE", "Zeta");
  const QStringList names = listed(factory->available());

  // The expected list starts from the drivers Qt reports, so it fits the installation. Aliases are
  // added only for drivers that are present, and the order ignores case.
  QStringList expected = QSqlDatabase::drivers();
  expected << "Zeta" << "PostgreSQL" << "SQLite";
  std::sort(expected.begin(), expected.end(),
            [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
  expected.removeDuplicates();
  EXPECT_EQ(expected, names);
  EXPECT_FALSE(names.contains("Oracle"));
  EXPECT_FALSE(names.contains("MySQL"));

  EXPECT_TRUE(factory->isAvailable("zeta"));
  // A driver's name is not a database, and an empty name stands for the default, which is not set
  // yet.
  EXPECT_FALSE(factory->isAvailable("QSQLITE"));
  EXPECT_FALSE(factory->isAvailable(""));
  factory->setDefault("ZETA");
  EXPECT_TRUE(factory->isAvailable(""));
  // Availability ignores case but being connected does not: with the default spelled ZETA the
  // connection Zeta is not found, and with the exact spelling it is.
  EXPECT_FALSE(factory->isConnected(""));
  factory->setDefault("Zeta");
  EXPECT_TRUE(factory->isConnected(""));
}

TEST_F(DatabaseFactoryTest, ThePreferencesNameTheAccessFileAndMayOverrideItsDefault) {
  struct Case {
    const char *preferredDefault;
    const char *fileDefault;
    QString defaultProfile;
    QStringList profiles;
  } cases[] = {
    {"b", "a", "b", {"a", "b"}},
    {nullptr, "a", "a", {"a", "b"}},
    {nullptr, nullptr, "", {"a", "b", "Database"}},
  };
  // The default named in the preferences wins over the file's: b over a in the first row. Without
  // either, the default name is empty and the general settings are listed as a profile called
  // Database.
  for (const Case &c : cases) {
    // A factory that already exists would not read the new preferences, so each row ends the old
    // program, clears the group and starts again.
    m_program.reset();
    forgetDatabasePreferences();
    m_program = std::make_unique<DatabaseProgram>();
    QByteArray contents = "Object = Database\n  Type = SQLite\n";
    if (c.fileDefault) contents += QByteArray("  DefaultProfile = ") + c.fileDefault + "\n";
    contents += "  Group = Profile\n    Name = a\n    DbName = one\n  End_Group\n"
                "  Group = Profile\n    Name = b\n  End_Group\nEnd_Object\nEnd\n";
    setPreference("Database", "AccessConfig", accessFile("access.conf", contents));
    if (c.preferredDefault) setPreference("Database", "DefaultProfile", c.preferredDefault);

    DatabaseFactory *factory = DatabaseFactory::getInstance();
    EXPECT_EQ(c.defaultProfile, factory->getDefaultProfileName());
    EXPECT_EQ(c.profiles, listed(factory->getProfileList()));
    const DbProfile profile = factory->getProfile("A");
    EXPECT_EQ("a", profile.Name());
    // Type stands only among the file's general keywords, so profile a has it by inheritance,
    // while DbName is its own.
    EXPECT_EQ("SQLite", profile("Type"));
    EXPECT_EQ("one", profile("DbName"));
  }
}

TEST_F(DatabaseFactoryTest, ProfilesAreAddedAndLookedUpWithoutRegardToCase) {
  DatabaseFactory *factory = DatabaseFactory::getInstance();
  EXPECT_TRUE(factory->getProfileList().empty());
  DbProfile first("Survey");
  first.add("Type", "SQLite");
  factory->addProfile(first);
  DbProfile second("SURVEY");
  second.add("Type", "QPSQL");
  factory->addProfile(second);
  // A profile whose name differs only in case takes the place of the earlier one: a single entry
  // is left, with the new spelling and type.
  EXPECT_EQ(QStringList({"SURVEY"}), listed(factory->getProfileList()));
  EXPECT_EQ("QPSQL", factory->getProfile("survey")("Type"));

  // An unknown name does not throw; it gives an invalid profile bearing the requested name, so
  // callers should test isValid().
  const DbProfile unknown = factory->getProfile("nowhere");
  EXPECT_EQ("nowhere", unknown.Name());
  EXPECT_FALSE(unknown.isValid());
  EXPECT_FALSE(factory->getProfile("").isValid());
  // From here on the empty name leads to this profile, where it gave an invalid one before.
  factory->setDefaultProfileName("survey");
  EXPECT_EQ("QPSQL", factory->getProfile("")("Type"));
}

TEST_F(DatabaseFactoryTest, AccessFilesThatCannotBeLoadedLeaveTheProfilesAlone) {
  DatabaseFactory *factory = DatabaseFactory::getInstance();
  ASSERT_TRUE(factory->addAccessProfile(accessFile("good.conf",
      "Object = Database\n  Group = Profile\n    Name = kept\n  End_Group\nEnd_Object\nEnd\n")));
  const QStringList profiles = listed(factory->getProfileList());
  // The Database object is listed as a profile too, although it has no general keywords here.
  EXPECT_EQ(QStringList({"Database", "kept"}), profiles);

  // A missing file, malformed text and a file without a Database object each give false, with no
  // exception, and the list stays as it was.
  for (const QString &file :
       {m_program->filePath("absent.conf"),
        accessFile("malformed.conf", "Object = Database\n  Group = \nEnd\n"),
        accessFile("noobject.conf", "Group = Profile\n  Name = lost\nEnd_Group\nEnd\n")}) {
    EXPECT_FALSE(factory->addAccessProfile(file)) << file.toStdString();
    EXPECT_EQ(profiles, listed(factory->getProfileList()));
  }
}

TEST_F(DatabaseFactoryTest, AnAccessFileSharingAPasswordIsRefusedNotIgnored) {
  const QString file = accessFile("shared.conf",
      "Object = Database\n  Password = s3cret-shared\n"
      "  Group = Profile\n    Name = a\n  End_Group\nEnd_Object\nEnd\n");
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const QString message = sharedPasswordRefusal(file);
  DatabaseFactory *factory = DatabaseFactory::getInstance();
  // Unlike a file that cannot be loaded, which only returns false, this one throws, and its
  // profile a is not added either.
  expectError([&] { factory->addAccessProfile(file); }, IException::UserError, message);
  EXPECT_TRUE(factory->getProfileList().empty());

  // Named by the preferences, the refusal reaches the first request, and no
  // half-made factory stays behind.
  DatabaseFactory::DieAtExit();
  setPreference("Database", "AccessConfig", file);
  expectError([] { DatabaseFactory::getInstance(); }, IException::UserError, message);
  EXPECT_FALSE(DatabaseFactory::hasInstance());
}

TEST_F(DatabaseFactoryTest, RemoveForgetsAPersistentConnectionAndDestroyEndsIt) {
  DatabaseFactory *factory = DatabaseFactory::getInstance();
  factory->add(factory->create("SQLite", "kept"), "kept", true);
  EXPECT_TRUE(factory->isPersistant("KEPT"));
  EXPECT_EQ("kept", factory->getDefault());
  // A kept connection is found in any case and returned under the name it was made with.
  EXPECT_EQ("kept", factory->create("Kept").connectionName());

  // Removing only makes the factory forget the connection; Qt still has it. It is added again so
  // that destroy, which also takes it out of Qt's list, has something to end. The false keeps Qt
  // from opening the database.
  factory->remove("kept");
  EXPECT_FALSE(factory->isPersistant("kept"));
  EXPECT_TRUE(factory->isConnected("kept"));
  factory->add(QSqlDatabase::database("kept", false), "kept");
  factory->destroy("kept");
  EXPECT_FALSE(factory->isPersistant("kept"));
  EXPECT_FALSE(factory->isConnected("kept"));
}

TEST_F(DatabaseFactoryTest, ShuttingDownRemovesOnlyTheConnectionsTheLayerMade) {
  QSqlDatabase::addDatabase("QSQLITE", "programs-own");
  DatabaseFactory *factory = DatabaseFactory::getInstance();
  factory->create("SQLite", "layers");
  factory->add(factory->create("SQLite", "layers-kept"), "layers-kept");
  // Handing the program's own connection to the factory does not make the factory its owner: it
  // survives the shutdown below, while both connections the factory created are gone.
  factory->add(QSqlDatabase::database("programs-own", false), "programs-own");

  DatabaseFactory::DieAtExit();
  EXPECT_FALSE(DatabaseFactory::hasInstance());
  EXPECT_EQ(QStringList({"programs-own"}), QSqlDatabase::connectionNames());

  // A new factory starts empty, and the end of the application object ends
  // it (Qt then drops every connection of its own accord).
  EXPECT_FALSE(DatabaseFactory::getInstance()->isPersistant("programs-own"));
  // The name can be used again because the shutdown freed it, and it gives the second factory a
  // connection to hold when the application object ends.
  DatabaseFactory::getInstance()->create("SQLite", "layers");
  m_program.reset();
  EXPECT_FALSE(DatabaseFactory::hasInstance());
}
