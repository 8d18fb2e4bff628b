#ifndef SqlRecord_h
#define SqlRecord_h

#include <QSqlRecord>
#include <QString>

namespace Tavi {
  class SqlQuery;

  /**
   * One row of a query's result, or only its column layout: values come as
   * text and column types as short lower-case names (string, int, longlong,
   * double, datetime, bytearray, bool). A column that is absent reads as an
   * empty text, position -1 or an empty type name, never as an error.
   */
  class SqlRecord : public QSqlRecord {
    public:
      SqlRecord();
      //! The query's current record, with values when the query stands on a row.
      explicit SqlRecord(const SqlQuery &query);
      virtual ~SqlRecord();

      QString getValue(const QString &name) const;
      QString getValue(int index) const;
      bool isNull(const QString &name) const;
      QString getType(int index) const;
      QString getType(const QString &name) const;
      int getFieldIndex(const QString &name) const;
      QString getFieldName(int index) const;
      bool hasField(const QString &name) const;

      //! A Qt type name in short form: a leading q or Q dropped, the rest lower case.
      QString QtTypeField(const char *name) const;
  };
}

#endif
