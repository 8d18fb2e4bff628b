/*
 * Checks queries and their records on SQLite, without a server. The fixture makes a small table of
 * three images in a file, and the tests run good and failing statements on it through one shared
 * connection or through others to the same file. Apart from results, they pin the exact error
 * texts, which must show placeholders and masks where values and passwords stood. Two tests
 * outside the fixture use databases in memory, and one puts in a driver of its own that cannot
 * bind values.
 */
#include <gtest/gtest.h>

#include "QtPrinting.h"

#include <QFile>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include <QSqlDriver>
#include <QSqlResult>

#include "Application.h"
#include "Database.h"
#include "DatabaseFactory.h"
#include "DatabaseProgram.h"
#include "DbProfile.h"
#include "ErrorExpectations.h"
#include "FailureText.h"
#include "IException.h"
#include "PreferenceSetting.h"
#include "SqlQuery.h"
#include "SqlRecord.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Texts = std::vector<std::string>;

  // The program must exist before the connection, as profile() asks it for the path of the
  // database file. TearDown goes the other way round and closes the connection first.
  class SqlQueryTest : public testing::Test {
    protected:
      void SetUp() override {
        m_program = std::make_unique<DatabaseProgram>();
        m_db = std::make_unique<Database>(profile("survey"), Database::OpenNow);
        SqlQuery setUp(*m_db);
        setUp.exec("CREATE TABLE images (name TEXT, lines INTEGER, scale REAL, note TEXT)");
        // The null note is used below to tell a null from an empty text or a missing field.
        setUp.exec("INSERT INTO images VALUES ('a.cub', 1024, 0.5, NULL)");
        setUp.exec("INSERT INTO images VALUES ('b.cub', 2048, 1.5, 'second')");
        setUp.exec("INSERT INTO images VALUES ('c.cub', 4096, 2.5, 'third')");
      }

      void TearDown() override {
        m_db.reset();
        m_program.reset();
      }

      // The file is the same whatever the name, so a second connection under another name sees the
      // rows made in SetUp.
      DbProfile profile(const QString &name) const {
        DbProfile survey(name);
        survey.add("Name", name);
        survey.add("Type", "SQLite");
        survey.add("DbName", m_program->filePath("survey.db"));
        return survey;
      }

      std::unique_ptr<DatabaseProgram> m_program;
      std::unique_ptr<Database> m_db;
  };

  //! A driver that runs nothing and cannot bind values, as some of Qt's cannot.
  class NoBindingDriver : public QSqlDriver {
    public:
      // Says no to every feature, including the prepared queries and placeholders that binding
      // relies on.
      bool hasFeature(DriverFeature) const override { return false; }
      bool open(const QString &, const QString &, const QString &, const QString &, int,
                const QString &) override {
        // Only sets the flag, so that Qt takes the connection as open although there is nothing
        // behind it.
        setOpen(true);
        return true;
      }
      void close() override { setOpen(false); }
      // A new result for each call; the Qt query that asks for it takes it over and deletes it.
      QSqlResult *createResult() const override { return new Result(this); }

    private:
      class Result : public QSqlResult {
        public:
          explicit Result(const QSqlDriver *driver) : QSqlResult(driver) {}

        protected:
          QVariant data(int) override { return QVariant(); }
          bool isNull(int) override { return true; }
          // Every statement that gets this far fails, so one sent to this driver by mistake cannot
          // look like a success.
          bool reset(const QString &) override { return false; }
          bool fetch(int) override { return false; }
          bool fetchFirst() override { return false; }
          bool fetchLast() override { return false; }
          int size() override { return -1; }
          int numRowsAffected() override { return -1; }
      };
  };

  // Counts by stepping to the end, since SQLite gives no row count beforehand. It counts only the
  // rows not yet read and leaves the query behind the last one.
  int rowsOf(SqlQuery &query) {
    int rows = 0;
    while (query.next()) rows++;
    return rows;
  }
}

TEST_F(SqlQueryTest, AFailedStatementRaisesWithTheDriversTextAndLeavesTheQueryUsable) {
  SqlQuery query(*m_db);
  EXPECT_TRUE(query.throwOnFailure());
  // The text is empty until a statement is given, and afterwards holds the last one even if it
  // failed.
  EXPECT_EQ("", query.getQuery());
  expectError([&] { query.exec("SELEC name FROM images"); }, IException::UserError,
              "Query 'SELEC name FROM images' failed to execute - QueryError = "
              "near \"SELEC\": syntax error Unable to execute statement");
  EXPECT_EQ("SELEC name FROM images", query.getQuery());
  ASSERT_TRUE(query.exec("SELECT name FROM images ORDER BY name"));
  EXPECT_EQ(3, rowsOf(query));

  // With throwing off, a failure shows only in the returned bool, and the query can still run the
  // next statement.
  query.setThrowOnFailure(false);
  EXPECT_FALSE(query.exec("SELECT nothing FROM nowhere"));
  EXPECT_TRUE(query.exec("SELECT 1"));

  // The constructor runs its statement itself, so the error comes out of the constructor.
  expectError([&] { SqlQuery made("DROP TABLE nowhere", *m_db); }, IException::UserError,
              "Query 'DROP TABLE nowhere' failed to execute - QueryError = "
              "no such table: nowhere Unable to execute statement");
}

TEST_F(SqlQueryTest, ColumnsAreDescribedByNamePositionAndShortTypeName) {
  SqlQuery query("SELECT name, lines, scale, note FROM images ORDER BY name", *m_db);
  EXPECT_EQ(-1, query.nRows());  // SQLite cannot tell before the rows are read
  EXPECT_EQ(4, query.nFields());
  EXPECT_EQ(Texts({"name", "lines", "scale", "note"}), query.fieldNameList());
  // The note column counts as string although it is null in the first row.
  EXPECT_EQ(Texts({"string", "int", "double", "string"}), query.fieldTypeList());
  EXPECT_EQ("scale", query.fieldName(2));
  // Unknown columns raise nothing: a position out of range gives an empty name, and an unknown
  // name gives -1.
  EXPECT_EQ("", query.fieldName(9));
  EXPECT_EQ(1, query.fieldIndex("lines"));
  EXPECT_EQ(-1, query.fieldIndex("absent"));

  ASSERT_TRUE(query.next());
  const SqlRecord first = query.getRecord();
  EXPECT_EQ("a.cub", first.getValue("name"));
  EXPECT_EQ("1024", first.getValue(1));
  EXPECT_EQ("0.5", first.getValue("scale"));
  EXPECT_TRUE(first.isNull("note"));
  EXPECT_FALSE(first.isNull("name"));
  // A missing field reads as an empty text, so the value alone does not tell it from an empty one;
  // hasField does.
  EXPECT_EQ("", first.getValue("absent"));
  EXPECT_EQ("", first.getValue(9));
  EXPECT_EQ("int", first.getType("lines"));
  EXPECT_EQ("", first.getType("absent"));
  EXPECT_EQ(3, first.getFieldIndex("note"));
  EXPECT_EQ(-1, first.getFieldIndex("absent"));
  EXPECT_EQ("name", first.getFieldName(0));
  EXPECT_TRUE(first.hasField("scale"));
  EXPECT_FALSE(first.hasField("absent"));

  ASSERT_TRUE(query.next());
  // A record made from the query takes the row the query stands on, here the second.
  EXPECT_EQ("second", SqlRecord(query).getValue("note"));
  EXPECT_EQ(0, SqlRecord().count());
}

TEST(SqlRecord, QtTypeNamesTakeTheirShortForm) {
  // The names are turned without looking at any fields, so an empty record will do.
  const SqlRecord record;
  struct Case {
    const char *qtName;
    QString shortName;
  } cases[] = {
    {nullptr, ""}, {"QString", "string"}, {"int", "int"}, {"qlonglong", "longlong"},
    {"double", "double"}, {"QDateTime", "datetime"}, {"QByteArray", "bytearray"},
    {"bool", "bool"}, {"quint32", "uint32"},
  };
  // The cases show the rule: a leading q of either case goes and the rest is in lower case, so
  // QDateTime gives datetime and quint32 gives uint32, while double stays as it is. A null name
  // gives an empty text.
  for (const Case &c : cases) {
    EXPECT_EQ(c.shortName, record.QtTypeField(c.qtName)) << (c.qtName ? c.qtName : "null");
  }
}

// The statement constructor once took its connection by value, and the end
// of that copy closed the connection under the query it had just run.
TEST_F(SqlQueryTest, AQueryReadsAllItsRowsOnAConnectionNobodyKeeps) {
  {
    Database survey(profile("reader"), Database::OpenNow);
    SqlQuery query("SELECT name FROM images", survey);
    EXPECT_EQ(3, rowsOf(query));
  }
  // The temporary Database is destroyed at the end of this statement, before a row is read, so the
  // query itself must keep the connection open.
  SqlQuery outlived("SELECT name FROM images", Database(profile("temporary"), Database::OpenNow));
  EXPECT_TRUE(outlived.isActive());
  EXPECT_EQ(3, rowsOf(outlived));
}

TEST_F(SqlQueryTest, BoundValuesAreStoredVerbatimAndNeverRunAsSql) {
  // Would end its literal, drop the table and comment out the rest if it were pasted into the SQL.
  const std::string hostile = "it's \"quoted\"'; DROP TABLE images; --";
  SqlQuery insert(*m_db);
  insert.prepare("INSERT INTO images (name, lines, note) VALUES (?, ?, ?)");
  insert.bindValue(0, QString::fromStdString(hostile));
  insert.bindValue(1, 7);
  // A null of type string, which is stored as an SQL NULL and not as an empty text.
  insert.bindValue(2, QVariant(QVariant::String));
  ASSERT_TRUE(insert.exec());

  SqlQuery byName(*m_db);
  byName.prepare("SELECT name, lines, note FROM images WHERE name = :name AND lines = :lines");
  byName.bindValue(":name", QString::fromStdString(hostile));
  // The name of a placeholder may also be given as a std::string.
  byName.bindValue(std::string(":lines"), 7);
  ASSERT_TRUE(byName.exec());
  ASSERT_TRUE(byName.next());
  EXPECT_EQ(QString::fromStdString(hostile), byName.getRecord().getValue("name"));
  EXPECT_TRUE(byName.getRecord().isNull("note"));
  // Exactly one row matches, so the value was compared whole.
  EXPECT_FALSE(byName.next());

  // Run again with other values, the prepared statement finds the old rows.
  byName.bindValue(":name", "b.cub");
  byName.bindValue(":lines", 2048);
  ASSERT_TRUE(byName.exec());
  EXPECT_EQ(1, rowsOf(byName));

  // The table survived the DROP in the bound name, and the count below is the 3 rows of SetUp plus
  // the one inserted here.
  EXPECT_EQ(QStringList({"images"}), m_db->getTables());
  SqlQuery count("SELECT count(*) FROM images", *m_db);
  ASSERT_TRUE(count.next());
  EXPECT_EQ("4", count.getRecord().getValue(0));
}

TEST_F(SqlQueryTest, AFailedPreparedStatementShowsItsPlaceholdersNotItsValues) {
  SqlQuery query(*m_db);
  // SQLite looks tables up while it prepares, so this fails before a value is bound and the
  // message can show only the placeholder.
  expectError([&] { query.prepare("INSERT INTO nowhere VALUES (:secret)"); },
              IException::UserError,
              "Query 'INSERT INTO nowhere VALUES (:secret)' failed to prepare - QueryError = "
              "no such table: nowhere Unable to execute statement");

  // A constraint that fails only when the statement runs with its value.
  query.exec("CREATE TABLE keys (value TEXT CHECK (length(value) < 5))");
  // The value has 18 characters where fewer than 5 are allowed, so preparing succeeds and exec
  // fails. SQLite's text quotes the condition, not the value.
  query.prepare("INSERT INTO keys VALUES (?)");
  query.bindValue(0, "s3cret-bound-value");
  const QString failure = failureOf([&] { query.exec(); });
  EXPECT_EQ("**USER ERROR** Query 'INSERT INTO keys VALUES (?)' failed to execute - "
            "QueryError = CHECK constraint failed: length(value) < 5 Unable to fetch row.",
            failure);
}

// SQLite knows no roles or passwords, so it refuses these statements and each one ends up in an
// error text, which is where the masking shows.
TEST(SqlQueryPasswordLiterals, AreMaskedWhereverTheErrorWouldShowThem) {
  DatabaseProgram program;
  DbProfile memory("memory");
  memory.add("Name", "memory");
  memory.add("Type", "SQLite");
  memory.add("DbName", ":memory:");
  Database db(memory, Database::OpenNow);
  SqlQuery query(db);
  // Pairs a statement with the form its error must show. In the second case the doubled quote does
  // not end the literal, so it's s3cret becomes one mask; infinity comes after the keyword and is
  // masked as well. Literals joined over two lines get a mask each, and comments and line breaks
  // between stay as they are.
  struct Case {
    std::string statement;
    QString shown;
  } cases[] = {
    {"CREATE ROLE reader LOGIN PASSWORD 's3cret'",
     "CREATE ROLE reader LOGIN PASSWORD '********'"},
    {"alter role reader with encrypted password 'it''s s3cret' valid until 'infinity'",
     "alter role reader with encrypted password '********' valid until '********'"},
    // Every literal after PASSWORD, whatever its quoting and whatever stands between.
    {"ALTER ROLE reader PASSWORD U&'s3\\0063ret'", "ALTER ROLE reader PASSWORD '********'"},
    {"ALTER ROLE reader PASSWORD U&'s3!0063ret' UESCAPE '!'",
     "ALTER ROLE reader PASSWORD '********' UESCAPE '********'"},
    {"ALTER ROLE reader PASSWORD /* new */ 's3cret'",
     "ALTER ROLE reader PASSWORD /* new */ '********'"},
    {"ALTER ROLE reader PASSWORD -- new\n  's3cret'",
     "ALTER ROLE reader PASSWORD -- new\n  '********'"},
    {"ALTER ROLE reader PASSWORD 'pa'\n's3cret'",
     "ALTER ROLE reader PASSWORD '********'\n'********'"},
    // Where the keyword cannot be told apart, every literal is masked.
    {"ALTER ROLE reader /* PASSWORD 's3cret'", "ALTER ROLE reader '********'"},
    {"ALTER ROLE \"reader\" SET x = 's3cret' -- the password",
     "ALTER ROLE '********' SET x = '********' -- the password"},
    {"ALTER ROLE reader PASSWORD E's3\\'cret'", "ALTER ROLE reader PASSWORD '********'"},
    {"ALTER ROLE reader PASSWORD $pw$s3cret$pw$", "ALTER ROLE reader PASSWORD '********'"},
    {"ALTER ROLE reader PASSWORD 's3cret", "ALTER ROLE reader PASSWORD '********'"},
    {"CREATE USER reader IDENTIFIED BY s3cret", "CREATE USER reader IDENTIFIED BY '********'"},
    {"SET PASSWORD = 's3cret'", "SET PASSWORD = '********'"},
  };
  for (const Case &c : cases) {
    const QString failure = failureOf([&] { query.exec(c.statement); });
    EXPECT_TRUE(failure.startsWith("**USER ERROR** Query '" + c.shown + "' failed to execute"))
        << failure.toStdString();
    // Two cases write the c as an escape, so the search is for the start that the secrets share.
    EXPECT_FALSE(failure.contains("s3")) << failure.toStdString();
    // The masking is for the error text only; the query keeps the statement as it was given.
    EXPECT_EQ(c.statement, query.getQuery());
  }
}

// A run that ends with a failed statement logs its error: the session log
// must keep neither a bound value nor a password literal.
TEST(SqlQuerySessionLog, KeepsNeitherABoundValueNorAPasswordLiteral) {
  DatabaseProgram program;
  const QString log = program.filePath("print.prt");
  // The preferences are set before the runs, and the log goes to a path the program gives, where
  // it can be read afterwards.
  setPreference("SessionLog", "FileOutput", "On");
  setPreference("SessionLog", "FileName", log);
  // A database in memory starts empty for each connection and leaves no file.
  auto memory = [](const QString &name) {
    DbProfile profile(name);
    profile.add("Name", name);
    profile.add("Type", "SQLite");
    profile.add("DbName", ":memory:");
    return profile;
  };
  // Errors are also reported on the standard error stream, so it is captured over both runs and
  // searched like the log.
  testing::internal::CaptureStderr();
  // Run catches the exception that ends the function and returns the kind of the error, which is
  // compared further down.
  const int bound = iApp->Run([&] {
    Database db(memory("first"), Database::OpenNow);
    SqlQuery query(db);
    query.exec("CREATE TABLE keys (value TEXT CHECK (length(value) < 5))");
    query.prepare("INSERT INTO keys VALUES (:value)");
    query.bindValue(":value", "s3cret-bound");
    // Twelve characters break the limit, so this throws with the value still bound.
    query.exec();
  });
  const int literal = iApp->Run([&] {
    Database db(memory("second"), Database::OpenNow);
    SqlQuery("CREATE ROLE reader PASSWORD 's3cret-literal'", db);
  });
  const std::string reported = testing::internal::GetCapturedStderr();
  setPreference("SessionLog", "FileOutput", "Off");
  EXPECT_EQ(IException::UserError, bound);
  EXPECT_EQ(IException::UserError, literal);
  const QByteArray written = contentsOf(log);
  // The log must hold the statements in their shown form. Otherwise an empty log would pass the
  // check that the secret is absent.
  EXPECT_TRUE(written.contains("INSERT INTO keys VALUES (:value)")) << written.toStdString();
  EXPECT_TRUE(written.contains("CREATE ROLE reader PASSWORD '********'")) << written.toStdString();
  EXPECT_FALSE(written.contains("s3cret"));
  EXPECT_NE(std::string::npos, reported.find("PASSWORD '********'")) << reported;
  EXPECT_EQ(std::string::npos, reported.find("s3cret")) << reported;
}

// Qt would paste the values into the statement text for a driver that
// cannot bind them.
TEST_F(SqlQueryTest, AStatementIsNotPreparedOnADriverThatCannotBind) {
  {
    // Qt takes over the driver. The inner block makes sure this handle, the Database and the query
    // are gone before removeDatabase, which warns if a connection is still in use.
    QSqlDatabase pasting = QSqlDatabase::addDatabase(new NoBindingDriver, "pasting");
    ASSERT_TRUE(pasting.open());
    DatabaseFactory::getInstance()->add(pasting, "pasting");
    // The connection was opened above and is found by its name, so it is not opened again here.
    Database db("pasting", Database::DoNotOpen);
    SqlQuery query(db);
    // The refusal is a programmer error with its own words and no driver text, as it comes from
    // the check on the driver and not from a failed statement.
    expectError([&] { query.prepare("INSERT INTO images (name) VALUES (?)"); },
                IException::ProgrammerError,
                "Query 'INSERT INTO images (name) VALUES (?)' cannot be prepared: its driver "
                "cannot bind values");
    // The factory was given the connection too, so it has to let go of it before Qt removes the
    // name.
    DatabaseFactory::getInstance()->remove("pasting");
  }
  QSqlDatabase::removeDatabase("pasting");
}
