#include "SqlQuery.h"

#include <algorithm>

#include <QMap>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>

#include "IException.h"
#include "IString.h"
#include "PostgresBoundResult.h"
#include "SqlRecord.h"
#include "SqlStatementScanner.h"

namespace Tavi {
  namespace {
    /**
     * The secret texts of a statement, as written: every literal (whatever
     * its quoting) and quoted text after a PASSWORD keyword or an IDENTIFIED
     * BY clause, whatever comments stand between them (a server joins
     * adjacent literals into one), and a bare word right after IDENTIFIED
     * BY. Backslashes are taken to escape, so that a literal is never taken
     * shorter than a server could read it. Where the statement cannot be
     * told apart so (a literal, name or comment left open, or "password" or
     * "identified" standing somewhere no such keyword is read), every
     * literal and quoted text is secret, and so is a piece left open.
     */
    QStringList secretTexts(const QString &statement) {
      static const QRegularExpression keywordText("password|identified",
                                                  QRegularExpression::CaseInsensitiveOption);
      QStringList secrets;
      QStringList quoted;
      bool secretsFollow = false;
      bool open = false;
      int keywords = 0;
      QString before;
      QString last;
      for (const SqlStatementScanner::Piece &piece :
           SqlStatementScanner::pieces(statement, true)) {
        const QString text = statement.mid(piece.start, piece.length);
        open = open || !piece.closed;
        if (piece.kind == SqlStatementScanner::Literal ||
            piece.kind == SqlStatementScanner::QuotedName || !piece.closed) {
          quoted << text;
          if (secretsFollow) secrets << text;
        }
        if (piece.kind == SqlStatementScanner::Comment ||
            (piece.kind == SqlStatementScanner::Other && text.trimmed().isEmpty())) {
          continue;
        }
        const QString word = piece.kind == SqlStatementScanner::Word ? text.toUpper() : QString();
        if (word == "PASSWORD" || word == "IDENTIFIED") {
          keywords++;
        }
        if (word == "PASSWORD" || (word == "BY" && last == "IDENTIFIED")) {
          secretsFollow = true;
        }
        else if (!word.isEmpty() && last == "BY" && before == "IDENTIFIED") {
          secrets << text;
        }
        before = last;
        last = word.isEmpty() ? text : word;
      }
      int mentions = 0;
      for (QRegularExpressionMatchIterator match = keywordText.globalMatch(statement);
           match.hasNext(); match.next()) {
        mentions++;
      }
      return open || mentions > keywords ? quoted : secrets;
    }

    /**
     * The driver's text without the lines in which a server quotes the
     * statement (PostgreSQL's "LINE n:" and the caret beneath it): the
     * server cuts a long line to a window around the error, which may begin
     * or end inside a secret, where no masking of whole literals finds it.
     * The error shows the statement, masked, already.
     */
    QString withoutStatementQuotes(const QString &text) {
      static const QRegularExpression quote("^LINE [0-9]+: ");
      static const QRegularExpression caret("^ *\\^ *$");
      QStringList kept;
      bool afterQuote = false;
      for (const QString &line : text.split('\n')) {
        const bool quoted = quote.match(line).hasMatch();
        if (!quoted && !(afterQuote && caret.match(line).hasMatch())) {
          kept << line;
        }
        afterQuote = quoted;
      }
      return kept.join('\n');
    }

    QString masked(QString text, QStringList secrets) {
      // The longest first, so that a secret inside another goes with it.
      std::sort(secrets.begin(), secrets.end(),
                [](const QString &a, const QString &b) { return a.size() > b.size(); });
      for (const QString &secret : secrets) {
        if (!secret.isEmpty()) {
          text.replace(secret, "'********'");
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
                                  secretTexts(IString::ToQt(statement))) +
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
    const QStringList secrets = secretTexts(IString::ToQt(_query));
    QString driverText = withoutValues(lastError().text(), boundValues());
    if (!secrets.isEmpty()) {
      driverText = withoutStatementQuotes(driverText);
    }
    throw IException(IException::UserError,
                     masked(IString::ToQt(message) + " - QueryError = " + driverText, secrets), f,
                     l);
  }
}
