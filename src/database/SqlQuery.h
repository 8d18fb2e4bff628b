#ifndef SqlQuery_h
#define SqlQuery_h

#include <string>
#include <vector>

#include <QSqlQuery>
#include <QVariant>

#include "Database.h"

namespace Tavi {
  class SqlRecord;

  /**
   * Runs SQL statements on a Database connection and describes the columns
   * of the result. By default a failed statement raises a user error that
   * carries the driver's explanation; the query stays usable afterwards.
   *
   * Values from outside belong in bound parameters, never in the statement
   * text: callers prepare a statement with placeholders (? by position,
   * :name by name), bind the values and exec() it. The values reach the
   * server as parameters (on PostgreSQL through PostgresBoundResult); a
   * driver that cannot bind is refused rather than have Qt paste them in.
   * Errors show a statement as it was written, placeholders and all, mask
   * the bound values where the driver's text quotes them, and mask every
   * literal after a PASSWORD keyword or an IDENTIFIED BY clause, whatever
   * its quoting and whatever comments stand between, in the statement and
   * in the driver's text alike; where the statement cannot be told apart
   * (a literal or comment left open, "password" written where no keyword
   * is read), every literal of it. The server's own quotation of such a
   * statement ("LINE n:") is left out, since it may cut a literal short.
   *
   * A query holds a handle of its connection, so the connection stays open
   * while the query lives even when the Database it was made on is gone.
   */
  class SqlQuery : public QSqlQuery {
    public:
      //! A query on Qt's default connection.
      SqlQuery();
      explicit SqlQuery(const Database &db);
      //! Runs the statement at once; a failure fails the construction.
      SqlQuery(const std::string &statement, const Database &db);
      SqlQuery(const SqlQuery &other);
      SqlQuery &operator=(const SqlQuery &other);
      virtual ~SqlQuery();

      bool throwOnFailure() const;
      void setThrowOnFailure(bool doThrow);

      //! Executes the statement; false on failure when failures do not raise.
      bool exec(const std::string &statement);
      //! Prepares a statement with placeholders for exec() to run with its bound values.
      bool prepare(const std::string &statement);
      using QSqlQuery::bindValue;
      void bindValue(const std::string &placeholder, const QVariant &value);
      void bindValue(const char *placeholder, const QVariant &value);
      //! Executes the prepared statement with the values bound to it.
      bool exec();

      //! The last statement given, as written; else the statement Qt last ran.
      std::string getQuery() const;
      int nRows() const;
      int nFields() const;
      std::string fieldName(int index) const;
      int fieldIndex(const std::string &name) const;
      std::vector<std::string> fieldNameList() const;
      std::vector<std::string> fieldTypeList() const;
      SqlRecord getRecord() const;

      //! Raises a user error: the message, " - QueryError = " and the driver's text.
      [[noreturn]] void tossQueryError(const std::string &message, const char *f, int l) const;

    private:
      bool finished(bool succeeded, const char *failure);
      //! Goes on with a fresh result of its own, keeping the query's settings.
      void restart(QSqlResult *fresh);

      bool _throwIfFailed;
      std::string _query;
      Database _db;
  };
}

#endif
