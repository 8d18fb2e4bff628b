/*
 * Exercises the database layer with real SQLite files in a temporary folder and a local listening
 * socket. Tests build Database handles from a profile, a name, an empty name or an existing Qt
 * connection, then compare what the handle says with Qt's own register of connections. The handles
 * share state through the DatabaseFactory singleton, which holds the profiles, the default and the
 * persistent connections, so the order of steps within a test matters. The fixture makes a fresh
 * program object for each test. Handles local to a test body end before TearDown ends that object.
 */
#include <gtest/gtest.h>

#include "QtPrinting.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Database.h"
#include "DatabaseFactory.h"
#include "DatabaseProgram.h"
#include "DbProfile.h"
#include "ErrorExpectations.h"
#include "FailureText.h"
#include "IException.h"
#include "PreferenceSetting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The name handed to the constructor and a "Name" keyword in the list are separate things. A
  // profile can thus be called "nameless" and still lack the keyword, which the failure cases
  // below depend on.
  DbProfile profileOf(const QString &name, const QStringList &keywordsAndValues) {
    DbProfile profile(name);
    // Steps over pairs, and the index + 1 test keeps the value inside the list: with five items it
    // adds pairs 0-1 and 2-3 and drops item 4, while an empty list adds nothing.
    for (int index = 0; index + 1 < keywordsAndValues.size(); index += 2) {
      profile.add(keywordsAndValues[index], keywordsAndValues[index + 1]);
    }
    return profile;
  }

  class DatabaseTest : public testing::Test {
    protected:
      // GoogleTest builds a new fixture object for each test, so the program and its folder are
      // new each time. Until this has run, path() and fileProfile() would dereference a null
      // pointer.
      void SetUp() override {
        m_program = std::make_unique<DatabaseProgram>();
      }

      // Ends the program here, after the locals of the test body are gone, so their handles are
      // released while the Qt application and the factory still exist.
      void TearDown() override {
        m_program.reset();
      }

      //! A profile of an SQLite file in the case's folder.
      DbProfile fileProfile(const QString &name, const QString &file) const {
        return profileOf(name, {"Name", name, "Type", "SQLite", "DbName", path(file)});
      }

      QString path(const QString &file) const {
        return m_program->filePath(file);
      }

      std::unique_ptr<DatabaseProgram> m_program;
  };
}

TEST_F(DatabaseTest, AProfileGivesANamedConnectionOnItsDriver) {
  // SQLite creates a missing file when it opens it, so the existence of the file below shows that
  // the opening took place. The "later" handle shows the converse: no opening, no file.
  Database survey(fileProfile("survey", "survey.db"), Database::OpenNow);
  EXPECT_EQ("survey", survey.Name());
  EXPECT_EQ("survey", survey.connectionName());
  EXPECT_EQ("QSQLITE", survey.driverName());
  EXPECT_EQ(path("survey.db"), survey.databaseName());
  EXPECT_TRUE(survey.isOpen());
  EXPECT_TRUE(QFile::exists(path("survey.db")));

  Database later(fileProfile("later", "later.db"), Database::DoNotOpen);
  EXPECT_FALSE(later.isOpen());
  EXPECT_FALSE(QFile::exists(path("later.db")));

  // Every connection setting of the profile reaches the connection.
  const DbProfile full = profileOf("full", {"Name", "full", "Type", "QPSQL", "Host", "db.example.org",
                                            "DbName", "surveys", "User", "reader", "Password",
                                            "s3cret", "Port", "6543", "Options",
                                            "connect_timeout=2"});
  // DoNotOpen lets the settings be read back without a server at that host. The profile's own
  // connect_timeout comes back unchanged, with no second one added from the preferences.
  Database configured(full, Database::DoNotOpen);
  EXPECT_EQ("QPSQL", configured.driverName());
  EXPECT_EQ("db.example.org", configured.hostName());
  EXPECT_EQ("surveys", configured.databaseName());
  EXPECT_EQ("reader", configured.userName());
  EXPECT_EQ("s3cret", configured.password());
  EXPECT_EQ(6543, configured.port());
  EXPECT_EQ("connect_timeout=2", configured.connectOptions());
  EXPECT_FALSE(configured.isOpen());
}

// A PostgreSQL server that takes the connection and never answers: the
// connection fails after the connect timeout of the preferences (libpq
// waits at least 2 seconds), or of the profile's own options, which are kept.
TEST_F(DatabaseTest, AServerThatNeverAnswersFailsTheConnectionInTime) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  // Zeroing the structure leaves the port at 0, which asks the system to pick a free one, so
  // parallel runs do not compete for a fixed port.
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)));
  // The system completes TCP connections for a listening socket on its own. As accept() is not
  // called, the client gets connected and then waits for an answer that does not come.
  ASSERT_EQ(0, ::listen(listener, 4));
  // Replaces the requested port 0 in the structure with the one the system chose. It comes in
  // network byte order, hence the ntohs() below.
  ASSERT_EQ(0, ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length));
  const QString port = QString::number(ntohs(address.sin_port));

  // Holds no Name, because each profile made from it puts its own in front. DbName and User are
  // there for completeness; no server reads them.
  const QStringList silent = {"Type", "PostgreSQL", "Host", "127.0.0.1", "Port", port,
                              "DbName", "none", "User", "nobody"};
  // Without options of its own the profile gets the preference's 30 seconds. This has to be
  // checked before the preference is changed further down.
  Database defaults(profileOf("defaults", QStringList{"Name", "defaults"} + silent),
                    Database::DoNotOpen);
  EXPECT_EQ("connect_timeout=30", defaults.connectOptions());
  const QStringList ownOptions = {"Name", "own", "Options", "sslmode=disable;connect_timeout=7"};
  Database own(profileOf("own", ownOptions + silent), Database::DoNotOpen);
  EXPECT_EQ("sslmode=disable;connect_timeout=7", own.connectOptions());
  // Options that lack a timeout are kept and the preference's is appended after a semicolon:
  // "sslmode=disable" becomes "sslmode=disable;connect_timeout=30".
  Database other(profileOf("other", QStringList{"Name", "other", "Options", "sslmode=disable"} +
                                        silent),
                 Database::DoNotOpen);
  EXPECT_EQ("sslmode=disable;connect_timeout=30", other.connectOptions());

  // Must come before the handle is made, since the timeout goes into the connection options at
  // that point.
  setPreference("Database", "ConnectTimeout", "2");
  QElapsedTimer clock;
  clock.start();
  const QString failure = failureOf(
      [&] { Database silentServer(profileOf("silent", QStringList{"Name", "silent"} + silent),
                                  Database::OpenNow); });
  // The bound lies between the 2 seconds set above and the default of 30, so a connection that
  // ignored the changed preference would exceed it, while a slow machine has room to spare.
  EXPECT_LT(clock.elapsed(), 20000);
  EXPECT_TRUE(failure.contains("timeout expired")) << failure.toStdString();
  setPreference("Database", "ConnectTimeout", "30");
  ::close(listener);
}

// Each failed set-up reports its chain with the driver's text, and leaves no
// connection behind for a later request of the same name to stumble on.
TEST_F(DatabaseTest, FailedSetUpsReportTheirChainAndLeaveNoConnection) {
  // SQLite creates a missing file but not missing folders, so opening this path fails whatever the
  // user's rights.
  const QString missingFolder = path("missing/folder/x.db");
  // The access tells at which stage a case fails. The DoNotOpen cases fail while the connection is
  // being set up; "cannot open" passes that stage and fails on opening. An invalid profile is
  // refused earlier still, without the "Unable to create" line.
  struct Case {
    const char *what;
    DbProfile profile;
    Database::Access access;
    QString failure;
  } cases[] = {
    {"empty", DbProfile("nothing"), Database::OpenNow,
     "**PROGRAMMER ERROR** Database/profile [nothing] is not valid!."},
    {"bad port", profileOf("survey", {"Name", "survey", "Type", "SQLite", "Port", "54x3"}),
     Database::DoNotOpen,
     "**USER ERROR** Unable to create database from survey.\n"
     "**USER ERROR** Invalid port number [54x3] in profile survey."},
    {"no type", profileOf("typeless", {"Name", "typeless"}), Database::DoNotOpen,
     "**USER ERROR** Unable to create database from typeless.\n"
     "**PROGRAMMER ERROR** Error fetching value from key Type.\n"
     "**PROGRAMMER ERROR** Requested value does not exist!."},
    {"no name", profileOf("nameless", {"Type", "SQLite"}), Database::DoNotOpen,
     "**USER ERROR** Unable to create database from nameless.\n"
     "**PROGRAMMER ERROR** Error fetching value from key Name.\n"
     "**PROGRAMMER ERROR** Requested value does not exist!."},
    {"unknown driver", profileOf("oracle", {"Name", "oracle", "Type", "Oracle"}),
     Database::DoNotOpen,
     "**USER ERROR** Unable to create database from oracle.\n"
     "**ERROR** Driver [Oracle] for database [oracle] does not exist."},
    {"cannot open", profileOf("unreachable", {"Name", "unreachable", "Type", "SQLite",
                                              "DbName", missingFolder}),
     Database::OpenNow,
     "**PROGRAMMER ERROR** Failed to open database with profile unreachable - DatabaseError = "
     "unable to open database file Error opening database."},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.failure, failureOf([&] { Database db(c.profile, c.access); })) << c.what;
    // Checked inside the loop, as a connection left by one case would otherwise be blamed on a
    // later one.
    EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty()) << c.what;
  }

  // Asked for by name, a stored profile fails the same way.
  DatabaseFactory::getInstance()->addProfile(
      profileOf("stored", {"Name", "stored", "Type", "SQLite", "DbName", missingFolder}));
  // A request by name words the failure as "specified as stored", where the same failure from a
  // profile object says "with profile", so the two paths need separate expectations.
  EXPECT_EQ("**PROGRAMMER ERROR** Failed to open database specified as stored - DatabaseError = "
            "unable to open database file Error opening database.",
            failureOf([] { Database db("stored", Database::OpenNow); }));
  EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());
  expectFailure([] { Database db("unknown", Database::OpenNow); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Database/profile [unknown] is not valid!.");
}

// The lookup order shows in what a handle finds: a persistent connection is taken as it stands,
// open or not, and a profile is used to set up a connection when there is none of that name.
TEST_F(DatabaseTest, ANameIsResolvedAsAPersistentConnectionThenAsAProfile) {
  DatabaseFactory *factory = DatabaseFactory::getInstance();
  factory->addProfile(fileProfile("survey", "survey.db"));
  {
    // Profile names are matched without regard to case, and the connection takes the profile's
    // spelling, not the one requested.
    Database fromProfile("SURVEY", Database::OpenNow);
    EXPECT_EQ("survey", fromProfile.Name());
    EXPECT_TRUE(fromProfile.isOpen());
    EXPECT_FALSE(fromProfile.isPersistant());

    // Registered with Qt but not persistent: not to be had by name.
    expectError([] { Database again("survey", Database::DoNotOpen); },
                IException::UnclassifiedError, "Database [survey] does not exist");
    // From here the connection outlives the block. Without this call it would close with
    // fromProfile, and the handle below would not find it open.
    fromProfile.makePersistant();
    EXPECT_TRUE(fromProfile.isPersistant());
  }
  // DoNotOpen does not close what is already open: the handle joins the persistent connection,
  // which is why isOpen() is true here.
  Database reused("survey", Database::DoNotOpen);
  EXPECT_TRUE(reused.isOpen());
  EXPECT_EQ(path("survey.db"), reused.databaseName());

  // With two strings the second is a driver type, not a profile. "sqlite" resolves to QSQLITE in
  // lower case as well, and the connection stays closed until asked.
  Database withDriver("scratch", "sqlite");
  EXPECT_EQ("QSQLITE", withDriver.driverName());
  EXPECT_EQ("scratch", withDriver.Name());
  EXPECT_FALSE(withDriver.isOpen());
}

TEST_F(DatabaseTest, AnEmptyNameAsksForTheDefaultConnectionThenTheDefaultProfile) {
  DatabaseFactory *factory = DatabaseFactory::getInstance();
  // With neither a default connection nor a default profile the request carries no driver and no
  // name, hence the empty brackets in the message.
  expectError([] { Database db(Database::OpenNow); }, IException::UnclassifiedError,
              "Driver [] for database [] does not exist");

  factory->addProfile(fileProfile("fallback", "fallback.db"));
  factory->setDefaultProfileName("fallback");
  {
    Database fromProfile(Database::OpenNow);
    EXPECT_EQ("fallback", fromProfile.Name());
    EXPECT_TRUE(fromProfile.isOpen());
  }

  Database chosen(fileProfile("chosen", "chosen.db"), Database::OpenNow);
  // Making a connection the default also makes it persistent, as the checks below show, so it can
  // be found after its handles are gone.
  chosen.setAsDefault();
  EXPECT_EQ("chosen", factory->getDefault());
  EXPECT_TRUE(chosen.isPersistant());
  // The default profile is still "fallback" at this point; getting "chosen" shows that the default
  // connection is tried first.
  Database byDefault(Database::DoNotOpen);
  EXPECT_EQ("chosen", byDefault.Name());
  EXPECT_EQ(path("chosen.db"), byDefault.databaseName());
}

// A copy is another handle of the same connection: the connection closes
// with its last handle, not with the first copy to go.
TEST_F(DatabaseTest, AConnectionNobodyKeepsClosesWithItsLastHandle) {
  Database survey(fileProfile("survey", "survey.db"), Database::OpenNow);
  {
    Database copy(survey);
    // Starts as an empty handle, so the assignment is tested apart from the copy constructor. Both
    // handles end with the block while survey still holds the connection.
    Database assigned;
    assigned = survey;
    EXPECT_TRUE(copy.isOpen());
  }
  EXPECT_TRUE(survey.isOpen());
  {
    Database last(fileProfile("short", "short.db"), Database::OpenNow);
    EXPECT_TRUE(last.isOpen());
  }
  // The false keeps Qt from opening the connection during the lookup, which it does by default and
  // which would spoil the check.
  EXPECT_FALSE(QSqlDatabase::database("short", false).isOpen());
  // Closing is not removal: the name stays registered with Qt after the last handle has gone.
  EXPECT_TRUE(QSqlDatabase::contains("short"));

  {
    Database kept(fileProfile("kept", "kept.db"), Database::OpenNow);
    kept.makePersistant();
  }
  EXPECT_TRUE(QSqlDatabase::database("kept", false).isOpen());
  // A persistent connection stays open without handles, so it takes an explicit removal to close
  // it and free its name.
  Database::remove("kept");
  EXPECT_FALSE(QSqlDatabase::contains("kept"));
}

// The block matters: its handles have to be gone before the factory is ended, as Qt connections
// should not be removed while something still uses them.
TEST_F(DatabaseTest, ACloneHasTheSettingsUnderItsOwnNameUnopened) {
  {
    Database survey(fileProfile("survey", "survey.db"), Database::OpenNow);
    Database copy = survey.clone("survey-copy");
    EXPECT_EQ("survey-copy", copy.Name());
    EXPECT_EQ("survey-copy", copy.connectionName());
    EXPECT_EQ(path("survey.db"), copy.databaseName());
    EXPECT_EQ("QSQLITE", copy.driverName());
    EXPECT_FALSE(copy.isOpen());
    // The clone has to be usable too, so it is opened beside the original on the same database
    // file.
    EXPECT_TRUE(copy.open());

    // Wraps a plain Qt connection under a new name; the false again avoids a side effect of the
    // lookup.
    Database made(QSqlDatabase::database("survey", false), "another");
    EXPECT_EQ("another", made.Name());
  }
  // Clones are the layer's own, and go with it.
  DatabaseFactory::DieAtExit();
  EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());
}

TEST_F(DatabaseTest, TablesViewsAndSystemTablesAreListedApart) {
  Database survey(fileProfile("survey", "survey.db"), Database::OpenNow);
  // The statements run on survey's own connection, so the lists read below see the new table and
  // view without a second connection.
  QSqlQuery setUp(survey);
  ASSERT_TRUE(setUp.exec("CREATE TABLE images (name TEXT, lines INTEGER)"));
  ASSERT_TRUE(setUp.exec("CREATE VIEW large AS SELECT name FROM images WHERE lines > 1000"));
  EXPECT_EQ(QStringList({"images"}), survey.getTables());
  EXPECT_EQ(QStringList({"large"}), survey.getViews());
  // sqlite_master is the table in which SQLite keeps its schema. It must show up here and not
  // among the user's tables.
  EXPECT_EQ(QStringList({"sqlite_master"}), survey.getSystemTables());
}

TEST_F(DatabaseTest, AccessConfigurationsReachTheFactoryThroughTheConnection) {
  // Type stands outside the profile group, as a general keyword, so finding it in the profile
  // below shows that general keywords are merged in.
  const QString file = m_program->folder().writeFile("access.conf",
      "Object = Database\n  Type = SQLite\n  Group = Profile\n    Name = viaFile\n"
      "    DbName = \"" + path("via.db").toUtf8() + "\"\n  End_Group\nEnd_Object\nEnd\n");
  EXPECT_TRUE(Database::addAccessConfig(file));
  // A file that cannot be loaded is answered with false, not with an exception, so callers have to
  // look at the result.
  EXPECT_FALSE(Database::addAccessConfig(path("absent.conf")));
  EXPECT_EQ("SQLite", Database::getProfile("viafile")("Type"));
  Database via("viaFile", Database::OpenNow);
  EXPECT_TRUE(via.isOpen());
  EXPECT_EQ(path("via.db"), via.databaseName());
}
