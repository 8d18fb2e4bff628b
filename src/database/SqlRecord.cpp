/*
 * Copies a query's record and hands out its columns as text, with absent columns answered by empty
 * texts. Lookups by name first become a position, so the range checks stand in the position forms
 * alone.
 */
#include "SqlRecord.h"

#include <QSqlField>
#include <QVariant>

#include "SqlQuery.h"

namespace Tavi {
  SqlRecord::SqlRecord() : QSqlRecord() {
  }


  SqlRecord::SqlRecord(const SqlQuery &query) : QSqlRecord(query.record()) {
  }


  SqlRecord::~SqlRecord() {
  }


  QString SqlRecord::getValue(const QString &name) const {
    // An unknown name gives -1 here, which the range check in the other form turns into an empty
    // text.
    return getValue(indexOf(name));
  }


  QString SqlRecord::getValue(int index) const {
    // Qt warns on stderr about a column it does not have; absent is empty here.
    if (index < 0 || index >= count()) {
      return QString();
    }
    return value(index).toString();
  }


  bool SqlRecord::isNull(const QString &name) const {
    // Declaring this name hides QSqlRecord's isNull by position, which needs the base class named.
    return QSqlRecord::isNull(name);
  }


  QString SqlRecord::getType(int index) const {
    if (index < 0 || index >= count()) {
      return QString();
    }
    // The variant is built from the column's type alone, so the name is right even where the value
    // is NULL.
    return QtTypeField(QVariant(field(index).type()).typeName());
  }


  QString SqlRecord::getType(const QString &name) const {
    return getType(indexOf(name));
  }


  int SqlRecord::getFieldIndex(const QString &name) const {
    return indexOf(name);
  }


  QString SqlRecord::getFieldName(int index) const {
    return fieldName(index);
  }


  bool SqlRecord::hasField(const QString &name) const {
    return contains(name);
  }


  QString SqlRecord::QtTypeField(const char *name) const {
    if (!name) {
      return QString();
    }
    QString type(name);
    if (type.startsWith('q', Qt::CaseInsensitive)) {
      type.remove(0, 1);
    }
    return type.toLower();
  }
}
