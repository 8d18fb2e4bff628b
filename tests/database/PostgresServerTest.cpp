/*
 * Runs the database classes against a live PostgreSQL server. The fixture takes the server's
 * address and log-in from the environment and builds profiles from them; a test opens its own
 * connection under a name it picks, and makes its tables afresh so that rows of an earlier run do
 * not count. The tables live in one shared database under fixed names, so two runs against it at
 * the same time would drop each other's tables. The cases cover log-in, connection options, column
 * types, bound values and what error texts may show, often by sending data one way and reading it
 * back another.
 */
#include <gtest/gtest.h>

#include "QtPrinting.h"

#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "Database.h"
#include "DatabaseFactory.h"
#include "DatabaseProgram.h"
#include "DbProfile.h"
#include "FailureText.h"
#include "IException.h"
#include "SqlQuery.h"
#include "SqlRecord.h"

using namespace Tavi;
using namespace Tavi::Testing;

// These cases need a PostgreSQL server: scripts/with-postgres starts one for
// the command it runs and names it in the TAVI_TEST_PG_ variables. Without
// them the cases are skipped, unless TAVI_TEST_PG_REQUIRED is set (as .ci/run
// sets it), when a missing server fails them.
namespace {
  // The socket is a folder, which a profile takes in place of a host name. The password is the
  // text itself, already read from its file.
  struct Server {
    QString host;
    QString port;
    QString socket;
    QString user;
    QString database;
    QString password;
  };

  QString variable(const char *name) {
    return qEnvironmentVariable(name);
  }

  //! The server the environment names, or a text saying what is missing.
  bool serverFromEnvironment(Server &server, std::string &missing) {
    // The names are tried in this order and the first one missing is the one reported. The last
    // names a file, so the password itself does not stand in the environment.
    const char *names[] = {"TAVI_TEST_PG_HOST", "TAVI_TEST_PG_PORT", "TAVI_TEST_PG_SOCKET",
                           "TAVI_TEST_PG_USER", "TAVI_TEST_PG_DATABASE",
                           "TAVI_TEST_PG_PASSWORD_FILE"};
    for (const char *name : names) {
      // A variable that is set but empty counts as missing, just like one that is not set.
      if (variable(name).isEmpty()) {
        missing = std::string(name) + " is not set; run the tests through scripts/with-postgres";
        return false;
      }
    }
    QFile passwordFile(variable("TAVI_TEST_PG_PASSWORD_FILE"));
    if (!passwordFile.open(QIODevice::ReadOnly)) {
      missing = "the password file " + passwordFile.fileName().toStdString() + " cannot be read";
      return false;
    }
    // The file is taken whole and untrimmed: a line break at its end would become part of the
    // password and the log-in would fail. The values follow the order of the members of Server.
    server = {variable("TAVI_TEST_PG_HOST"), variable("TAVI_TEST_PG_PORT"),
              variable("TAVI_TEST_PG_SOCKET"), variable("TAVI_TEST_PG_USER"),
              variable("TAVI_TEST_PG_DATABASE"), QString::fromUtf8(passwordFile.readAll())};
    return true;
  }

  // Skips or fails a test before its body when no server is named. The program object is made only
  // once the server is known, and a test's connections, being local to its body, are gone before
  // TearDown drops it.
  class PostgresServerTest : public testing::Test {
    protected:
      void SetUp() override {
        std::string missing;
        if (!serverFromEnvironment(m_server, missing)) {
          if (!variable("TAVI_TEST_PG_REQUIRED").isEmpty()) {
            // Both this and the skip below return from SetUp at once, and the test body does not
            // run. TearDown still does, with m_program null, which reset accepts.
            FAIL() << "a server is required: " << missing;
          }
          GTEST_SKIP() << missing;
        }
        m_program = std::make_unique<DatabaseProgram>();
      }

      void TearDown() override {
        m_program.reset();
      }

      //! A profile of the test database over the loopback address.
      DbProfile profile(const QString &name) const {
        // The name is also the one Qt registers the connection under, as the refused log-in case
        // checks, so tests give their connections different names.
        DbProfile server(name);
        server.add("Name", name);
        server.add("Type", "PostgreSQL");
        server.add("Host", m_server.host);
        server.add("Port", m_server.port);
        server.add("DbName", m_server.database);
        server.add("User", m_server.user);
        server.add("Password", m_server.password);
        return server;
      }

      //! A fresh table of that name, owned by the test role.
      void freshTable(Database &db, const std::string &name, const std::string &columns) {
        // The name and columns are pasted into the SQL as they stand, so pass only plain
        // identifiers and column lists written in the test.
        SqlQuery query(db);
        // Without this the server sends a notice for each DROP that finds nothing to drop.
        query.exec("SET client_min_messages = warning");
        // The view goes first, because PostgreSQL refuses to drop a table that a view still
        // depends on. Only a view named after the table with _view added is covered; a test that
        // makes another must drop it itself.
        query.exec("DROP VIEW IF EXISTS " + name + "_view");
        query.exec("DROP TABLE IF EXISTS " + name);
        query.exec("CREATE TABLE " + name + " (" + columns + ")");
      }

      Server m_server;
      std::unique_ptr<DatabaseProgram> m_program;
  };

  //! The row count, the column types and every value with its Qt type and null flag.
  QStringList everything(SqlQuery &query) {
    // Reads the query to its end, so it can be called once per run of a statement. The type name
    // and null flag are part of each entry, so an int 1 differs from a string 1, and a null from
    // an empty text.
    QStringList seen;
    seen << QString::number(query.nRows());
    for (const std::string &type : query.fieldTypeList()) seen << QString::fromStdString(type);
    while (query.next()) {
      for (int column = 0; column < query.nFields(); column++) {
        const QVariant value = query.value(column);
        // Bytes are written as hex, since reading them as text could make different bytes look
        // alike.
        seen << QString(value.typeName()) + (value.isNull() ? " null " : " ") +
                    (value.type() == QVariant::ByteArray ? QString(value.toByteArray().toHex())
                                                         : value.toString());
      }
    }
    return seen;
  }
}

TEST_F(PostgresServerTest, LogsInWithTheRightPasswordOnTheLoopbackAndTheSocket) {
  struct Case {
    QString host;
    QString serverAddress;
  } cases[] = {
    {m_server.host, "127.0.0.1"},
    // A folder as the host is the folder of the server's Unix socket.
    {m_server.socket, ""},
  };
  for (const Case &c : cases) {
    // The distance from the start of the array is the index of the case, which gives the names
    // login-0 and login-1.
    DbProfile login = profile("login-" + QString::number(&c - cases));
    login.replace("Host", c.host);
    Database db(login, Database::OpenNow);
    ASSERT_TRUE(db.isOpen()) << c.host.toStdString();
    // inet_server_addr() is null on a Unix socket and so reads as an empty text, which proves the
    // second log-in did not go over the network. The version number keeps the major version above
    // the last four digits: 150004 / 10000 is 15 in whole numbers.
    SqlQuery query("SELECT current_user, host(inet_server_addr()), "
                   "current_setting('server_version_num')::int / 10000", db);
    ASSERT_TRUE(query.next());
    const SqlRecord row = query.getRecord();
    EXPECT_EQ(m_server.user, row.getValue(0));
    EXPECT_EQ(c.serverAddress, row.getValue(1));
    EXPECT_EQ("15", row.getValue(2));
  }
}

// The server's text of a refused log-in names the role, never a password.
TEST_F(PostgresServerTest, AWrongPasswordIsRefusedWithTheServersTextAndNoPassword) {
  // Starts like the real password without being it, so the server must refuse it.
  const QString wrong = "wrong-" + m_server.password.left(8) + "-guess";
  DbProfile login = profile("refused");
  login.replace("Password", wrong);
  // The constructor throws, so no Database comes out of the lambda; only the text of its error is
  // kept.
  const QString failure = failureOf([&] { Database db(login, Database::OpenNow); });
  const QString expected =
      "**PROGRAMMER ERROR** Failed to open database with profile refused - DatabaseError = "
      "connection to server at \"127.0.0.1\", port " + m_server.port + " failed: FATAL:  "
      "password authentication failed for user \"" + m_server.user + "\"\n"
      "QPSQL: Unable to connect.";
  EXPECT_EQ(expected, failure);
  EXPECT_FALSE(failure.contains(wrong));
  EXPECT_FALSE(failure.contains(m_server.password));
  // A failed open must take its connection out of Qt's register again, or the name would stay
  // taken.
  EXPECT_FALSE(QSqlDatabase::contains("refused"));

  // Through a stored profile, and opened while it is made, the same.
  DatabaseFactory::getInstance()->addProfile(login);
  // Only the part before the first separator is compared. The expected text is cut there as well,
  // and its wording changed to that of the constructor which looks a profile up by name.
  EXPECT_EQ(expected.left(expected.indexOf(" - ")).replace("with profile refused",
                                                           "specified as refused"),
            failureOf([] { Database db("refused", Database::OpenNow); })
                .section(" - ", 0, 0));
  EXPECT_FALSE(QSqlDatabase::contains("refused"));
}

TEST_F(PostgresServerTest, OptionsReachTheServer) {
  DbProfile options = profile("options");
  // Two options joined by a semicolon. Reading application_name back from the server shows that
  // the second one got through too, not just the first.
  options.add("Options", "connect_timeout=5;application_name=tavi-options");
  Database db(options, Database::OpenNow);
  SqlQuery query("SELECT current_setting('application_name')", db);
  ASSERT_TRUE(query.next());
  EXPECT_EQ("tavi-options", query.getRecord().getValue(0));

  DbProfile bad = profile("bad-options");
  bad.add("Options", "no_such_option=1");
  const QString failure = failureOf([&] { Database db(bad, Database::OpenNow); });
  // Only the opening and the name of the option are pinned, since the words between come from the
  // client library.
  EXPECT_TRUE(failure.startsWith("**PROGRAMMER ERROR** Failed to open database with profile "
                                 "bad-options - DatabaseError = "))
      << failure.toStdString();
  EXPECT_TRUE(failure.contains("no_such_option")) << failure.toStdString();
}

TEST_F(PostgresServerTest, RowCountsColumnTypesAndViewsComeFromTheServer) {
  Database db(profile("types"), Database::OpenNow);
  // One column for each kind of type whose short name is checked below, in the same order as the
  // expected list.
  freshTable(db, "typed", "small int2, whole int4, big int8, name text, code varchar(8), "
                          "ratio float8, exact numeric(10,3), taken timestamp, raw bytea, "
                          "good bool, day date");
  SqlQuery insert(db);
  insert.prepare("INSERT INTO typed VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (int row = 0; row < 3; row++) {
    // Row 1 is the one read back: whole is 100001, big is 1 shifted by 41, or 2199023255552, and
    // good is false as 1 is odd. The cast to qlonglong comes before the shift because an int has
    // too few bits for it.
    const QVariantList values = {row, 100000 + row, qlonglong(1) << (40 + row),
                                 "name " + QString::number(row), "c" + QString::number(row),
                                 0.25 * row, "12.5", "2024-05-06T07:08:09",
                                 QByteArray("\x00\x01", 2), row % 2 == 0, "2024-05-06"};
    for (int index = 0; index < values.size(); index++) insert.bindValue(index, values[index]);
    ASSERT_TRUE(insert.exec());
  }
  // An INSERT without RETURNING gives no rows to count, which reads as -1 and not as 0.
  EXPECT_EQ(-1, insert.nRows());

  SqlQuery select("SELECT * FROM typed ORDER BY whole", db);
  EXPECT_EQ(3, select.nRows());
  // Types the server keeps apart may share a short name: int2 and int4 are both int, text and
  // varchar both string. A numeric reads as double here, so exact comes back as 12.5 and not as
  // the 12.500 its three decimals would give.
  EXPECT_EQ(std::vector<std::string>({"int", "int", "longlong", "string", "string", "double",
                                      "double", "datetime", "bytearray", "bool", "date"}),
            select.fieldTypeList());
  ASSERT_TRUE(select.next());
  // The second step lands on row 1, since the rows are ordered by whole.
  ASSERT_TRUE(select.next());
  const SqlRecord second = select.getRecord();
  EXPECT_EQ("100001", second.getValue("whole"));
  EXPECT_EQ("2199023255552", second.getValue("big"));
  EXPECT_EQ("12.5", second.getValue("exact"));
  // Milliseconds are written even when they are zero.
  EXPECT_EQ("2024-05-06T07:08:09.000", second.getValue("taken"));
  EXPECT_EQ("false", second.getValue("good"));

  // Making the view with the statement constructor runs it at once. Rows 0 and 2 are good, so the
  // view holds two of the three rows.
  SqlQuery setUp("CREATE VIEW typed_view AS SELECT name FROM typed WHERE good", db);
  // Tables and views are listed apart: each name must show up in its own list and be absent from
  // the other.
  EXPECT_TRUE(db.getTables().contains("typed"));
  EXPECT_FALSE(db.getTables().contains("typed_view"));
  EXPECT_TRUE(db.getViews().contains("typed_view"));
  EXPECT_FALSE(db.getViews().contains("typed"));
  EXPECT_TRUE(db.getSystemTables().contains("pg_class"));
  SqlQuery view("SELECT name FROM typed_view ORDER BY name", db);
  EXPECT_EQ(2, view.nRows());
}

TEST_F(PostgresServerTest, BoundValuesReachTheServerAsParametersAndAreStoredVerbatim) {
  Database db(profile("bound"), Database::OpenNow);
  freshTable(db, "notes", "id int4, body text");
  // Holds both kinds of quote, a backslash before a quote, a second statement and a comment mark,
  // so that pasting it into SQL text would either break the statement or drop the table.
  const QString hostile = "it's \"quoted\" \\'; DROP TABLE notes; --";

  // The server sees the statement with its placeholder: the value never
  // became part of the SQL text.
  SqlQuery insert(db);
  // current_query() gives back the text the server received, and RETURNING makes the INSERT yield
  // it as a row. The named placeholders arrive numbered by their place: :id as $1 and :body as $2.
  insert.prepare("INSERT INTO notes VALUES (:id, :body) RETURNING current_query()");
  insert.bindValue(":id", 1);
  insert.bindValue(":body", hostile);
  ASSERT_TRUE(insert.exec());
  ASSERT_TRUE(insert.next());
  EXPECT_EQ("INSERT INTO notes VALUES ($1, $2) RETURNING current_query()",
            insert.getRecord().getValue(0));

  SqlQuery read(db);
  // Finding the row by the same value checks the parameter in a WHERE clause too, this time with a
  // placeholder bound by position.
  read.prepare("SELECT body FROM notes WHERE body = ?");
  read.bindValue(0, hostile);
  ASSERT_TRUE(read.exec());
  EXPECT_EQ(1, read.nRows());
  ASSERT_TRUE(read.next());
  EXPECT_EQ(hostile, read.getRecord().getValue("body"));
  // The table is still there, so the DROP inside the value did not run.
  EXPECT_TRUE(db.getTables().contains("notes"));
}

TEST_F(PostgresServerTest, ErrorsShowNeitherBoundValuesNorPasswordLiterals) {
  Database db(profile("secrets"), Database::OpenNow);
  // The limit is four characters and the value bound below has twelve. The statement therefore
  // prepares well and fails only when it runs, when the server's detail line would quote the
  // failing row.
  freshTable(db, "keys", "value text CHECK (length(value) < 5)");
  SqlQuery query(db);
  query.prepare("INSERT INTO keys VALUES (?)");
  query.bindValue(0, "s3cret-bound");
  QString failure = failureOf([&] { query.exec(); });
  EXPECT_TRUE(failure.startsWith("**USER ERROR** Query 'INSERT INTO keys VALUES (?)' failed to "
                                 "execute - QueryError = ERROR:  new row for relation \"keys\" "
                                 "violates check constraint"))
      << failure.toStdString();
  EXPECT_FALSE(failure.contains("s3cret")) << failure.toStdString();

  // The test role may not make roles, and a stray quote breaks the statement:
  // the server's texts must not carry the literal out either.
  for (const std::string statement :
       {"CREATE ROLE intruder LOGIN PASSWORD 's3cret-literal'",
        "ALTER ROLE intruder PASSWORD 's3cret-lit'eral' VALID UNTIL 'infinity'"}) {
    // In the second statement the stray quote ends the literal early and leaves eral' outside it;
    // the mask must still stand after PASSWORD and the start of the secret must be gone.
    failure = failureOf([&] { query.exec(statement); });
    EXPECT_TRUE(failure.startsWith("**USER ERROR** Query '")) << failure.toStdString();
    EXPECT_TRUE(failure.contains("PASSWORD '********'")) << failure.toStdString();
    EXPECT_FALSE(failure.contains("s3cret")) << failure.toStdString();
  }
  // The connection and the query must still work after the refused statements.
  EXPECT_TRUE(query.exec("SELECT 1"));

  // Whatever the quoting of the literal after PASSWORD, whatever stands
  // between, and literals the server joins over lines: the server's texts,
  // which quote the statement, do not carry any of it out.
  for (const std::string statement :
       {"ALTER ROLE intruder PASSWORD U&'s3cr\\0065t' UESCAPE",
        "ALTER ROLE intruder PASSWORD U&'s3cr!0065t' UESCAPE '!' VALID",
        "ALTER ROLE intruder PASSWORD /* new */ 's3cret' VALID",
        "ALTER ROLE intruder PASSWORD 'pa'\n  's3cret' VALID",
        "ALTER ROLE intruder PASSWORD E'pa\\'s3cret' VALID",
        "ALTER ROLE intruder PASSWORD $pw$s3cret$pw$ VALID",
        "ALTER ROLE intruder /* PASSWORD 's3cret' VALID",
        "ALTER ROLE intruder PASSWORD 'a-long-s3cret-that-the-server-shows-only-in-part-of-its-"
        "line-because-the-line-is-so-long' VALID"}) {
    failure = failureOf([&] { query.exec(statement); });
    EXPECT_TRUE(failure.startsWith("**USER ERROR** Query '")) << failure.toStdString();
    // Looks for s3cr and not the whole word, because the first two statements write the e as an
    // escape and so never contain s3cret as such.
    EXPECT_FALSE(failure.contains("s3cr")) << failure.toStdString();
    // The end of the long literal. The server shows only a section of a long line, which may begin
    // or end inside the literal, so its tail is looked for as well as its start.
    EXPECT_FALSE(failure.contains("so-long")) << failure.toStdString();
  }
  for (const std::string statement :
       {"ALTER ROLE intruder PASSWORD U&'s3cr\\0065t' VALID ?",
        "ALTER ROLE intruder PASSWORD 'pa'\n  's3cret' VALID ?"}) {
    // The same kinds of literal, but refused while the statement is prepared, so the error text of
    // that step is checked as well as that of exec.
    failure = failureOf([&] { query.prepare(statement); });
    EXPECT_TRUE(failure.startsWith("**USER ERROR** Query '")) << failure.toStdString();
    EXPECT_FALSE(failure.contains("s3cr")) << failure.toStdString();
  }
}

// A text with a NUL byte would be stored cut at the NUL: it is refused,
// where bytes keep it whole.
TEST_F(PostgresServerTest, ATextValueWithANulByteIsRefused) {
  Database db(profile("nul"), Database::OpenNow);
  freshTable(db, "nul", "t text, raw bytea");
  SqlQuery insert(db);
  insert.prepare("INSERT INTO nul VALUES (?, ?)");
  // The length is given because a plain C string would stop at the NUL: 6 letters, the NUL and 5
  // letters make 12. Both parameters hold the same bytes, and only the text one is refused.
  insert.bindValue(0, QString::fromUtf8("before\0after", 12));
  insert.bindValue(1, QByteArray("before\0after", 12));
  const QString failure = failureOf([&] { insert.exec(); });
  // The message counts parameters from 1 as the server does, so parameter 1 is the value bound at
  // index 0.
  EXPECT_EQ("**USER ERROR** Query 'INSERT INTO nul VALUES (?, ?)' failed to execute - "
            "QueryError = The value bound to parameter 1 holds a NUL byte, which a PostgreSQL "
            "text cannot hold; bind it as bytes QPSQL: Unable to execute statement.",
            failure);
  // The refusal comes before anything is stored, so no row with a shortened text is left behind.
  SqlQuery count("SELECT count(*) FROM nul", db);
  ASSERT_TRUE(count.next());
  EXPECT_EQ(0, count.value(0).toInt());

  // Only the text is bound again. The bytes bound at index 1 before the refusal are still in
  // place, as the last check shows.
  insert.bindValue(0, "plain");
  ASSERT_TRUE(insert.exec());
  SqlQuery read("SELECT t, raw FROM nul", db);
  ASSERT_TRUE(read.next());
  EXPECT_EQ("plain", read.value(0).toString());
  EXPECT_EQ(QByteArray("before\0after", 12), read.value(1).toByteArray());
}

// Placeholders are numbered where the server reads them: never inside an
// escape string, whose backslash escapes its quote, nor inside any other
// literal, name or comment.
TEST_F(PostgresServerTest, PlaceholdersAreNumberedWhereTheServerReadsThem) {
  Database db(profile("numbered"), Database::OpenNow);
  SqlQuery query(db);
  // Only the second and the last column are placeholders. The other question marks sit in
  // literals, a quoted column name, a dollar-quoted text or a comment. Block comments nest in
  // PostgreSQL, so k? is still inside the outer one after the inner one closes. Counting any of
  // these would ask for more than the two values bound below.
  query.prepare("SELECT E'a\\'b?c', ?, 'd''?', U&'e?', 'f' AS \"f?\", $x$g?$x$, ? -- h?\n"
                "/* i? /* j? */ k? */");
  query.bindValue(0, "one");
  query.bindValue(1, "two");
  ASSERT_TRUE(query.exec());
  ASSERT_TRUE(query.next());
  QStringList values;
  for (int column = 0; column < 7; column++) values << query.value(column).toString();
  // The literals come back with their question marks untouched: the doubled quote in the third
  // reads as one, and the first keeps the quote its backslash escapes.
  EXPECT_EQ(QStringList({"a'b?c", "one", "d'?", "e?", "f", "g?", "two"}), values);
}

// Prepared statements run through the client library, plain ones through
// Qt's driver: the same rows must read the same either way, down to each
// value's Qt type, for every column type Qt's driver tells apart.
TEST_F(PostgresServerTest, PreparedAndPlainStatementsReadRowsAlike) {
  Database db(profile("alike"), Database::OpenNow);
  freshTable(db, "alike",
             "id int4, b bool, i2 int2, i4 int4, i8 int8, o oid, n numeric, f4 float4, "
             "f8 float8, t text, v varchar(10), c char(4), d date, tm time, tz timetz, "
             "ts timestamp, tstz timestamptz, iv interval, raw bytea, j json, u uuid, rp regproc, "
             "x xid, ci cid, f2 float4");
  SqlQuery fill(db);
  // Fixes the session's zone, so that the times with a zone do not depend on the server's own
  // setting.
  fill.exec("SET TIME ZONE 'UTC'");
  // Leaves every column but id null, so each type is compared as a null as well as a value.
  fill.exec("INSERT INTO alike (id) VALUES (0)");
  // Takes the lowest whole numbers, a numeric with more digits than a double holds, NaN, empty
  // texts, and a char(4) that is shorter than its column and so comes back padded.
  fill.exec(R"(INSERT INTO alike VALUES (1, true, -32768, -2147483648, -9223372036854775808,
      4294967295, -123456789012345678901234567890.123456789, 1.5e-30, 'NaN', '', '', 'ab',
      '0001-01-01', '00:00:00', '23:59:59.999+05:30', '1999-12-31 23:59:59.999',
      '2024-05-06 07:08:09.123+02', '1 day 02:03:04', '\x00ff7f80', '{"a": [1, 2]}',
      'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', 'now', '4294967295', '7', 'NaN'))");
  // Goes to the other end of the ranges, with both infinities, empty bytes, and a JSON null, which
  // is a value and not an SQL null.
  fill.exec(R"(INSERT INTO alike VALUES (2, false, 32767, 2147483647, 9223372036854775807, 0,
      0.1, '-Infinity', 'Infinity', 'a "quoted" ''text''', 'zehn', 'abcd', '2038-01-19',
      '12:34:56.789', '00:00:00-12', '2038-01-19 03:14:08', '1970-01-01 00:00:00+00',
      '-3 years', '\x', 'null', '00000000-0000-0000-0000-000000000000', '-', '0', '0',
      '-Infinity'))");
  // Mixes nulls with floats at the edge of their types: the largest float4, the smallest normal
  // float8, and a float4 below its normal range.
  fill.exec(R"(INSERT INTO alike VALUES (3, true, 0, 0, 0, 1, 'NaN', 3.4028235e38,
      2.2250738585072014e-308, 'x', NULL, NULL, '2000-02-29', NULL, NULL, NULL, NULL, NULL,
      NULL, NULL, NULL, NULL, NULL, NULL, 1e-45))");

  // The policy decides whether a numeric is read as a double, a text or a 64-bit integer, so both
  // routes must agree under each of the three.
  for (QSql::NumericalPrecisionPolicy policy :
       {QSql::LowPrecisionDouble, QSql::HighPrecision, QSql::LowPrecisionInt64}) {
    SqlQuery plain(db);
    plain.setNumericalPrecisionPolicy(policy);
    plain.exec("SELECT * FROM alike ORDER BY id");
    const QStringList expected = everything(plain);
    // One row count, 25 column types and 4 rows of 25 values make 126 entries. Without this check
    // two empty results would pass as alike.
    EXPECT_EQ(1 + 25 + 4 * 25, expected.size());

    SqlQuery prepared(db);
    prepared.setNumericalPrecisionPolicy(policy);
    // Every id is at least 0, so the condition keeps all four rows; it is there to give the
    // statement a value to bind.
    prepared.prepare("SELECT * FROM alike WHERE id >= ? ORDER BY id");
    prepared.bindValue(0, 0);
    ASSERT_TRUE(prepared.exec());
    EXPECT_EQ(expected, everything(prepared)) << policy;
  }
}

// Values of every Qt type bound to a prepared statement are stored as the
// values they are, and null values of every type as nulls.
TEST_F(PostgresServerTest, BoundValuesOfEveryQtTypeAreStoredAsTheyAre) {
  Database db(profile("written"), Database::OpenNow);
  freshTable(db, "written", "id int4, b bool, i4 int4, i8 int8, f8 float8, third float8, "
                            "t text, d date, tm time, ts timestamp, raw bytea");
  // 0.1 and 1.0 / 3.0 have no exact binary form, so they come back equal only if enough digits
  // travel. The bytes begin with a zero and need their length given, and the text mixes letters
  // beyond ASCII with quotes and backslashes.
  const QVariantList values = {
      true, -2147483647, qlonglong(-9223372036854775807LL), 0.1, 1.0 / 3.0,
      QString::fromUtf8(R"(Grüße 'quoted' \\ "double")"), QDate(2000, 2, 29),
      QTime(23, 59, 59, 999), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)),
      QByteArray("\x00\xff\x7f\x80", 4)};
  SqlQuery insert(db);
  // The id is written into the statement, so the value at index 0 belongs to column 1, and so on.
  insert.prepare("INSERT INTO written VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (int index = 0; index < values.size(); index++) insert.bindValue(index, values[index]);
  ASSERT_TRUE(insert.exec());
  insert.prepare("INSERT INTO written VALUES (2, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (int index = 0; index < values.size(); index++) {
    // A QVariant made from a type alone is a null of that type, so the server is sent a null for
    // each of the types above.
    insert.bindValue(index, QVariant(values[index].type()));
  }
  ASSERT_TRUE(insert.exec());

  SqlQuery read("SELECT * FROM written ORDER BY id", db);
  ASSERT_TRUE(read.next());
  for (int index = 0; index < values.size(); index++) {
    // Column 0 is the id, hence the shift by one; the loop over the nulls counts columns from 1
    // for the same reason.
    EXPECT_EQ(values[index], read.value(index + 1)) << index;
  }
  ASSERT_TRUE(read.next());
  for (int index = 1; index <= values.size(); index++) {
    EXPECT_TRUE(read.isNull(index)) << index;
  }
}

// A moment bound for a column with a time zone is stored as that moment,
// whatever zone the session reads times in: a local time goes with its
// offset, not as a bare wall-clock time that the server would read as its
// session zone's.
TEST_F(PostgresServerTest, BoundMomentsAreStoredAsThoseMomentsInAnyZoneOfTheSession) {
  Database db(profile("moments"), Database::OpenNow);
  freshTable(db, "moments", "id int4, at timestamptz");
  // Has no zone given, so it is in the local time of the machine that runs the test. The 250
  // milliseconds show whether fractions of a second survive.
  const QDateTime local(QDate(2020, 1, 1), QTime(12, 0, 0, 250));
  SqlQuery zone(db);
  // Picks a session zone whose offset differs from the machine's own. With equal offsets a bare
  // wall-clock time would be read rightly by luck, and the test would prove nothing. Tokyo is 9
  // hours ahead of UTC, so only a machine at that offset uses UTC instead.
  zone.exec(local.offsetFromUtc() == 9 * 3600 ? "SET TIME ZONE 'UTC'"
                                              : "SET TIME ZONE 'Asia/Tokyo'");
  // The last moment is 23:30 at five hours behind UTC, which is 04:30 UTC on the next day, so a
  // lost offset would change the date too.
  const QDateTime moments[] = {
    local,
    QDateTime(QDate(2020, 1, 1), QTime(12, 0, 0, 250), Qt::UTC),
    QDateTime(QDate(2020, 7, 1), QTime(23, 30), Qt::OffsetFromUTC, -5 * 3600),
  };
  SqlQuery insert(db);
  insert.prepare("INSERT INTO moments VALUES (?, ?)");
  for (const QDateTime &moment : moments) {
    // The place in the array becomes the id, so reading in order of id matches the rows to the
    // moments again.
    insert.bindValue(0, int(&moment - moments));
    insert.bindValue(1, moment);
    ASSERT_TRUE(insert.exec());
  }

  SqlQuery read("SELECT at FROM moments ORDER BY id", db);
  for (const QDateTime &moment : moments) {
    ASSERT_TRUE(read.next());
    // Both sides are turned to UTC first: the same moment may come back in another zone than it
    // was bound in, and only the moment counts.
    EXPECT_EQ(moment.toUTC().toString(Qt::ISODateWithMs),
              read.value(0).toDateTime().toUTC().toString(Qt::ISODateWithMs));
  }
}
