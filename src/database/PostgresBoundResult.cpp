#include "PostgresBoundResult.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QTime>

#include <libpq-fe.h>

#include "SqlStatementScanner.h"

namespace Tavi {
  namespace {
    // The type identifiers of the server's built-in types, fixed in its catalogue.
    enum TypeOid : Oid {
      BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, RegprocOid = 24,
      OidOid = 26, XidOid = 28, CidOid = 29, Float4Oid = 700, Float8Oid = 701,
      AbstimeOid = 702, ReltimeOid = 703, DateOid = 1082, TimeOid = 1083, TimestampOid = 1114,
      TimestampTzOid = 1184, TimeTzOid = 1266, NumericOid = 1700
    };

    //! The Qt type of a column, as Qt's PostgreSQL driver gives it.
    QVariant::Type qtType(Oid type) {
      switch (type) {
        case BoolOid: return QVariant::Bool;
        case Int8Oid: return QVariant::LongLong;
        case Int2Oid: case Int4Oid: case RegprocOid: case XidOid: case CidOid:
          return QVariant::Int;
        case NumericOid: case Float4Oid: case Float8Oid: return QVariant::Double;
        case AbstimeOid: case ReltimeOid: case DateOid: return QVariant::Date;
        case TimeOid: case TimeTzOid: return QVariant::Time;
        case TimestampOid: case TimestampTzOid: return QVariant::DateTime;
        case ByteaOid: return QVariant::ByteArray;
        default: return QVariant::String;
      }
    }

    //! The text a parameter reaches the server as; bytes go as they are.
    QByteArray parameterText(const QVariant &value) {
      switch (value.type()) {
        case QVariant::Bool:
          return value.toBool() ? "true" : "false";
        case QVariant::Double: {
          const double number = value.toDouble();
          if (std::isnan(number)) return "NaN";
          if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
          return QByteArray::number(number, 'g', 17);
        }
        case QVariant::Date:
          return value.toDate().toString(Qt::ISODate).toLatin1();
        case QVariant::Time:
          return value.toTime().toString(Qt::ISODateWithMs).toLatin1();
        case QVariant::DateTime: {
          // A local time goes with its offset: bare, the server would read
          // it in its session's zone, another moment where the zones differ.
          QDateTime moment = value.toDateTime();
          if (moment.timeSpec() == Qt::LocalTime) {
            moment = moment.toOffsetFromUtc(moment.offsetFromUtc());
          }
          return moment.toString(Qt::ISODateWithMs).toLatin1();
        }
        case QVariant::ByteArray:
          return value.toByteArray();
        default:
          return value.toString().toUtf8();
      }
    }

    /**
     * The statement with its ? placeholders numbered as the server wants
     * them ($1, $2, ...); a ? inside a literal, a quoted name or a comment
     * is left alone. Literals are read as the server reads them: backslashes
     * escape in E'...' always, and in plain ones only when the server does
     * not hold to standard strings.
     */
    QString numberedPlaceholders(const QString &query, bool standardStrings) {
      QString numbered;
      int parameter = 0;
      for (const SqlStatementScanner::Piece &piece :
           SqlStatementScanner::pieces(query, !standardStrings)) {
        if (piece.kind == SqlStatementScanner::Placeholder) {
          numbered += '$' + QString::number(++parameter);
        }
        else {
          numbered += query.midRef(piece.start, piece.length);
        }
      }
      return numbered;
    }

    std::atomic<unsigned> statementCount{0};
  }


  PostgresBoundResult::PostgresBoundResult(const QSqlDriver *driver)
      : QSqlResult(driver), m_result(nullptr), m_preparedOn(nullptr) {
  }


  PostgresBoundResult::~PostgresBoundResult() {
    clearRows();
    deallocate();
  }


  bool PostgresBoundResult::serves(const QSqlDriver *driver) {
    return driver && qstrcmp(driver->handle().typeName(), "PGconn*") == 0;
  }


  PGconn *PostgresBoundResult::connection() const {
    if (!driver() || !driver()->isOpen()) {
      return nullptr;
    }
    const QVariant handle = driver()->handle();
    if (qstrcmp(handle.typeName(), "PGconn*") != 0) {
      return nullptr;
    }
    return *static_cast<PGconn *const *>(handle.constData());
  }


  PGconn *PostgresBoundResult::openConnection(const QString &failure) {
    PGconn *conn = connection();
    if (!conn) {
      setLastError(QSqlError("QPSQL: " + failure, "Database not open",
                             QSqlError::StatementError));
    }
    return conn;
  }


  bool PostgresBoundResult::prepare(const QString &query) {
    clearRows();
    deallocate();
    PGconn *conn = openConnection("Unable to prepare statement");
    if (!conn) {
      return false;
    }
    const QString name = "tavi_bound_" + QString::number(++statementCount);
    const char *standard = PQparameterStatus(conn, "standard_conforming_strings");
    const bool standardStrings = !standard || qstrcmp(standard, "off") != 0;
    PGresult *prepared = PQprepare(
        conn, name.toUtf8().constData(),
        numberedPlaceholders(query, standardStrings).toUtf8().constData(), 0, nullptr);
    const bool done = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    if (done) {
      PQclear(prepared);
      m_statementName = name;
      m_preparedOn = conn;
      return true;
    }
    finish(prepared, "Unable to prepare statement");
    return false;
  }


  bool PostgresBoundResult::exec() {
    clearRows();
    PGconn *conn = connection();
    if (!conn || m_statementName.isEmpty() || conn != m_preparedOn) {
      setLastError(QSqlError("QPSQL: Unable to execute statement",
                             "The statement is not prepared on the open connection",
                             QSqlError::StatementError));
      return false;
    }
    const QVector<QVariant> &values = boundValues();
    std::vector<QByteArray> texts(values.size());
    std::vector<const char *> pointers(values.size(), nullptr);
    std::vector<int> lengths(values.size(), 0);
    std::vector<int> formats(values.size(), 0);
    for (int index = 0; index < values.size(); index++) {
      if (values[index].isNull()) {
        continue;
      }
      texts[index] = parameterText(values[index]);
      // A text parameter ends at its first NUL byte: the server would store
      // the value cut there without a word.
      if (values[index].type() != QVariant::ByteArray && texts[index].contains('\0')) {
        setLastError(QSqlError("QPSQL: Unable to execute statement",
                               "The value bound to parameter " + QString::number(index + 1) +
                                   " holds a NUL byte, which a PostgreSQL text cannot hold; "
                                   "bind it as bytes",
                               QSqlError::StatementError));
        return false;
      }
      pointers[index] = texts[index].constData();
      lengths[index] = texts[index].size();
      formats[index] = values[index].type() == QVariant::ByteArray ? 1 : 0;
    }
    return finish(PQexecPrepared(conn, m_statementName.toUtf8().constData(), values.size(),
                                 pointers.data(), lengths.data(), formats.data(), 0),
                  "Unable to execute statement");
  }


  bool PostgresBoundResult::reset(const QString &query) {
    clearRows();
    PGconn *conn = openConnection("Unable to create query");
    return conn && finish(PQexec(conn, query.toUtf8().constData()), "Unable to create query");
  }


  bool PostgresBoundResult::finish(PGresult *result, const QString &failure) {
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
      m_result = result;
      setSelect(status == PGRES_TUPLES_OK);
      setActive(true);
      setAt(QSql::BeforeFirstRow);
      return true;
    }
    // The same text as Qt's driver gives: the server's message and its state code.
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    QString message = QString::fromUtf8(result ? PQresultErrorMessage(result)
                                               : PQerrorMessage(connection()));
    if (state) {
      message += "(" + QString::fromLatin1(state) + ")";
    }
    setLastError(QSqlError("QPSQL: " + failure, message, QSqlError::StatementError,
                           state ? QString::fromLatin1(state) : QString()));
    PQclear(result);
    setActive(false);
    return false;
  }


  QVariant PostgresBoundResult::data(int field) {
    if (!m_result || field < 0 || field >= PQnfields(m_result) || at() < 0) {
      return QVariant();
    }
    const int row = at();
    if (PQgetisnull(m_result, row, field)) {
      return QVariant(qtType(PQftype(m_result, field)));
    }
    const char *text = PQgetvalue(m_result, row, field);
    const Oid type = PQftype(m_result, field);
    switch (qtType(type)) {
      case QVariant::Bool:
        return QVariant(text[0] == 't');
      case QVariant::LongLong:
        return text[0] == '-' ? QVariant(QByteArray(text).toLongLong())
                              : QVariant(QByteArray(text).toULongLong());
      case QVariant::Int:
        return QVariant(std::atoi(text));
      case QVariant::Double: {
        if (type == NumericOid && numericalPrecisionPolicy() == QSql::HighPrecision) {
          return QString::fromLatin1(text);
        }
        bool isNumber = false;
        double number = QByteArray(text).toDouble(&isNumber);
        if (!isNumber) {
          if (qstricmp(text, "NaN") == 0) number = qQNaN();
          else if (qstricmp(text, "Infinity") == 0) number = qInf();
          else if (qstricmp(text, "-Infinity") == 0) number = -qInf();
          else return QVariant();
        }
        if (type == NumericOid && numericalPrecisionPolicy() == QSql::LowPrecisionInt64) {
          return QVariant(qlonglong(number));
        }
        if (type == NumericOid && numericalPrecisionPolicy() == QSql::LowPrecisionInt32) {
          return QVariant(int(number));
        }
        return QVariant(number);
      }
      case QVariant::Date:
        return QVariant(QDate::fromString(QString::fromLatin1(text), Qt::ISODate));
      case QVariant::Time:
        return QVariant(QTime::fromString(QString::fromLatin1(text), Qt::ISODate));
      case QVariant::DateTime: {
        QString stamp = QString::fromLatin1(text);
        if (stamp.size() < 10) {
          return QVariant(QDateTime());
        }
        // A zone written as hours alone ("+02") reads as ISO only with its minutes.
        const QChar sign = stamp[stamp.size() - 3];
        if (sign == '-' || sign == '+') {
          stamp += ":00";
        }
        return QVariant(QDateTime::fromString(stamp, Qt::ISODate).toLocalTime());
      }
      case QVariant::ByteArray: {
        size_t length = 0;
        unsigned char *bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
        const QByteArray value(reinterpret_cast<const char *>(bytes), int(length));
        PQfreemem(bytes);
        return QVariant(value);
      }
      default:
        return QVariant(QString::fromUtf8(text));
    }
  }


  bool PostgresBoundResult::isNull(int field) {
    return !m_result || at() < 0 || PQgetisnull(m_result, at(), field);
  }


  bool PostgresBoundResult::fetch(int row) {
    if (!isActive() || !isSelect() || !m_result || row < 0 || row >= PQntuples(m_result)) {
      return false;
    }
    if (isForwardOnly() && row < at()) {
      return false;
    }
    setAt(row);
    return true;
  }


  bool PostgresBoundResult::fetchFirst() {
    return fetch(0);
  }


  bool PostgresBoundResult::fetchLast() {
    return m_result && fetch(PQntuples(m_result) - 1);
  }


  int PostgresBoundResult::size() {
    return m_result && isSelect() ? PQntuples(m_result) : -1;
  }


  int PostgresBoundResult::numRowsAffected() {
    return m_result ? QByteArray(PQcmdTuples(m_result)).toInt() : -1;
  }


  QSqlRecord PostgresBoundResult::record() const {
    QSqlRecord columns;
    if (!isActive() || !isSelect() || !m_result) {
      return columns;
    }
    for (int field = 0; field < PQnfields(m_result); field++) {
      QSqlField column(QString::fromUtf8(PQfname(m_result, field)),
                       qtType(PQftype(m_result, field)));
      column.setSqlType(int(PQftype(m_result, field)));
      columns.append(column);
    }
    return columns;
  }


  void PostgresBoundResult::detachFromResultSet() {
    clearRows();
  }


  QVariant PostgresBoundResult::handle() const {
    return QVariant::fromValue(static_cast<void *>(m_result));
  }


  void PostgresBoundResult::clearRows() {
    PQclear(m_result);
    m_result = nullptr;
  }


  void PostgresBoundResult::deallocate() {
    PGconn *conn = connection();
    if (!m_statementName.isEmpty() && conn && conn == m_preparedOn) {
      PQclear(PQexec(conn, ("DEALLOCATE " + m_statementName).toUtf8().constData()));
    }
    m_statementName.clear();
    m_preparedOn = nullptr;
  }
}
