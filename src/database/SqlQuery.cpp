#include "SqlQuery.h"

#include <QMap>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>

#include "IException.h"
#include "IString.h"
#include "PostgresBoundResult.h"
#include "SqlRecord.h"

namespace Tavi {
  namespace {
    /**
     * The password literals of a statement: the quoted text after PASSWORD
     * (with = or PASSWORD( between, as some servers write it) and the text
     * after IDENTIFIED BY. A literal that never ends runs to the end of the
     * statement, and backslashes escape, so that a literal is never taken
     * shorter than a server could read it.
     */
    QStringList passwordLiterals(const QString &statement) {
      static const QString quoted =
          "(?:[EeNn]?'(?:[^'\\\\]|''|\\\\[\\s\\S])*(?:'|$)"
          "|\"(?:[^\"]|\"\")*(?:\"|$)"
          "|\\$(\\w*)\\$[\\s\\S]*?(?:\\$\\1\\$|$))";
      static const QRegularExpression afterPassword(
          "\\bPASSWORD\\s*(?:=\\s*)?(?:PASSWORD\\s*\\(\\s*)?(" + quoted + ")",
          QRegularExpression::CaseInsensitiveOption);
      static const QRegularExpression afterIdentifiedBy(
          "\\bIDENTIFIED\\s+BY\\s+(?:PASSWORD\\s+)?(" + quoted + "|[^\\s;,)]+)",
          QRegularExpression::CaseInsensitiveOption);
      QStringList literals;
      for (const QRegularExpression *clause : {&afterPassword, &afterIdentifiedBy}) {
        QRegularExpressionMatchIterator match = clause->globalMatch(statement);
        while (match.hasNext()) {
          literals << match.next().captured(1);
        }
      }
      return literals;
    }

    QString masked(QString text, const QStringList &literals) {
      for (const QString &literal : literals) {
        if (!literal.isEmpty()) {
          text.replace(literal, "'********'");
        }
      }
      return text;
    }

    /**
     * The driver's text without the bound values that a server may quote in
     * it (a failing row, a value of the wrong type). A value is masked where
     * it stands as a word of its own, so that a short value does not eat
     * into the names and numbers around it.
     */
    QString withoutValues(QString text, const QMap<QString, QVariant> &values) {
      for (const QVariant &value : values) {
        const QString shown = value.isNull() ? QString() : value.toString();
        if (!shown.isEmpty()) {
          text.replace(QRegularExpression("(?<!\\w)" + QRegularExpression::escape(shown) +
                                          "(?!\\w)"),
                       "********");
        }
      }
      return text;
    }
  }


  SqlQuery::SqlQuery() : QSqlQuery(QSqlDatabase()), _throwIfFailed(true) {
  }


  SqlQuery::SqlQuery(const Database &db) : QSqlQuery(db), _throwIfFailed(true), _db(db) {
  }


  SqlQuery::SqlQuery(const std::string &statement, const Database &db)
      : QSqlQuery(db), _throwIfFailed(true), _db(db) {
    exec(statement);
  }


  SqlQuery::SqlQuery(const SqlQuery &other)
      : QSqlQuery(other), _throwIfFailed(other._throwIfFailed), _query(other._query),
        _db(other._db) {
  }


  SqlQuery &SqlQuery::operator=(const SqlQuery &other) {
    QSqlQuery::operator=(other);
    _throwIfFailed = other._throwIfFailed;
    _query = other._query;
    _db = other._db;
    return *this;
  }


  SqlQuery::~SqlQuery() {
    // The result goes before the connection handle, which may close the connection.
    finish();
  }


  bool SqlQuery::throwOnFailure() const {
    return _throwIfFailed;
  }


  void SqlQuery::setThrowOnFailure(bool doThrow) {
    _throwIfFailed = doThrow;
  }


  bool SqlQuery::exec(const std::string &statement) {
    _query = statement;
    // Plain statements run through the driver's own result.
    if (dynamic_cast<const PostgresBoundResult *>(result()) && driver()) {
      restart(driver()->createResult());
    }
    return finished(QSqlQuery::exec(IString::ToQt(statement)), "' failed to execute");
  }


  bool SqlQuery::prepare(const std::string &statement) {
    _query = statement;
    const QSqlDriver *sqlDriver = driver();
    if (PostgresBoundResult::serves(sqlDriver)) {
      restart(new PostgresBoundResult(sqlDriver));
    }
    else if (sqlDriver && sqlDriver->isOpen() &&
             !sqlDriver->hasFeature(QSqlDriver::PreparedQueries)) {
      // Qt would paste the values into the statement text instead.
      throw IException(IException::ProgrammerError,
                       "Query '" +
                           masked(IString::ToQt(statement),
                                  passwordLiterals(IString::ToQt(statement))) +
                           "' cannot be prepared: its driver cannot bind values",
                       TAVI_FILEINFO);
    }
    return finished(QSqlQuery::prepare(IString::ToQt(statement)), "' failed to prepare");
  }


  void SqlQuery::bindValue(const std::string &placeholder, const QVariant &value) {
    QSqlQuery::bindValue(IString::ToQt(placeholder), value);
  }


  void SqlQuery::bindValue(const char *placeholder, const QVariant &value) {
    QSqlQuery::bindValue(QString(placeholder), value);
  }


  bool SqlQuery::exec() {
    return finished(QSqlQuery::exec(), "' failed to execute");
  }


  bool SqlQuery::finished(bool succeeded, const char *failure) {
    if (!succeeded && _throwIfFailed) {
      tossQueryError("Query '" + _query + failure, TAVI_FILEINFO);
    }
    return succeeded;
  }


  void SqlQuery::restart(QSqlResult *fresh) {
    const bool forwardOnly = isForwardOnly();
    const QSql::NumericalPrecisionPolicy policy = numericalPrecisionPolicy();
    QSqlQuery::operator=(QSqlQuery(fresh));
    setForwardOnly(forwardOnly);
    setNumericalPrecisionPolicy(policy);
  }


  std::string SqlQuery::getQuery() const {
    return _query.empty() ? IString::ToStd(lastQuery()) : _query;
  }


  int SqlQuery::nRows() const {
    return size();
  }


  int SqlQuery::nFields() const {
    return record().count();
  }


  std::string SqlQuery::fieldName(int index) const {
    return IString::ToStd(record().fieldName(index));
  }


  int SqlQuery::fieldIndex(const std::string &name) const {
    return record().indexOf(IString::ToQt(name));
  }


  std::vector<std::string> SqlQuery::fieldNameList() const {
    const QSqlRecord columns = record();
    std::vector<std::string> names;
    for (int index = 0; index < columns.count(); index++) {
      names.push_back(IString::ToStd(columns.fieldName(index)));
    }
    return names;
  }


  std::vector<std::string> SqlQuery::fieldTypeList() const {
    const SqlRecord columns(*this);
    std::vector<std::string> types;
    for (int index = 0; index < columns.count(); index++) {
      types.push_back(IString::ToStd(columns.getType(index)));
    }
    return types;
  }


  SqlRecord SqlQuery::getRecord() const {
    return SqlRecord(*this);
  }


  void SqlQuery::tossQueryError(const std::string &message, const char *f, int l) const {
    const QStringList secrets = passwordLiterals(IString::ToQt(_query));
    throw IException(IException::UserError,
                     masked(IString::ToQt(message) + " - QueryError = " +
                                withoutValues(lastError().text(), boundValues()),
                            secrets),
                     f, l);
  }
}
