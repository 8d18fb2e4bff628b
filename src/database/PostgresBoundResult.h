#ifndef PostgresBoundResult_h
#define PostgresBoundResult_h

#include <QSqlRecord>
#include <QSqlResult>
#include <QString>
#include <QVariant>

class QSqlDriver;

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace Tavi {
  /**
   * The result of a prepared statement on a PostgreSQL connection of Qt's
   * QPSQL driver, run through the client library's own prepared statements,
   * so that bound values travel to the server as parameters. Qt's driver
   * pastes them into an EXECUTE statement as quoted literals instead, which
   * puts them into the SQL text the server parses, shows and logs.
   *
   * Rows read as Qt's driver reads them: the same column types and the same
   * values. A text value holding a NUL byte is refused (the server would
   * store it cut at the NUL); bytes go as bytes. The ? placeholders are
   * numbered where the server reads the statement: not inside literals
   * (escape strings read as the server's standard_conforming_strings says),
   * quoted names or comments. The connection stays the driver's: the result asks the driver
   * for it each time (it changes when the connection is reopened) and runs
   * nothing on it once the driver is closed or gone. One thread at a time,
   * as for the connection itself.
   */
  class PostgresBoundResult : public QSqlResult {
    public:
      explicit PostgresBoundResult(const QSqlDriver *driver);
      ~PostgresBoundResult() override;

      //! Whether the driver is Qt's PostgreSQL driver, whose statements this result can run.
      static bool serves(const QSqlDriver *driver);

    protected:
      bool prepare(const QString &query) override;
      bool exec() override;
      bool reset(const QString &query) override;

      QVariant data(int field) override;
      bool isNull(int field) override;
      bool fetch(int row) override;
      bool fetchFirst() override;
      bool fetchLast() override;
      int size() override;
      int numRowsAffected() override;
      QSqlRecord record() const override;
      void detachFromResultSet() override;
      QVariant handle() const override;

    private:
      PGconn *connection() const;
      //! The open connection, or null with the failure set as the last error.
      PGconn *openConnection(const QString &failure);
      //! Takes over a finished command's result: its rows, or its error.
      bool finish(PGresult *result, const QString &failure);
      void clearRows();
      void deallocate();

      PGresult *m_result;
      QString m_statementName;
      //! The connection the statement was prepared on; only ever compared, never used.
      PGconn *m_preparedOn;
  };
}

#endif
