#ifndef Message_h
#define Message_h

#include <QString>
#include <QStringList>

namespace Tavi {
  /**
   * The standard wording of common failures: index out of range, file
   * creation, opening, reading and writing, and the keyword and delimiter
   * problems met while reading labels. These only build text; the caller
   * raises it in an IException of the type it chooses. No text ends with a
   * full stop, since the exception rendering adds its own.
   */
  namespace Message {
    QString ArraySubscriptNotInRange(int index);

    QString FileCreate(const QString &name);
    QString FileOpen(const QString &name);
    QString FileRead(const QString &name);
    QString FileWrite(const QString &name);

    QString KeywordAmbiguous(const QString &key);
    QString KeywordBlockEndMissing(const QString &block, const QString &found);
    QString KeywordBlockInvalid(const QString &block);
    QString KeywordBlockStartMissing(const QString &block, const QString &found);
    QString KeywordDuplicated(const QString &key);
    QString KeywordNotArray(const QString &key);
    QString KeywordNotFound(const QString &key);
    QString KeywordUnrecognized(const QString &key);
    QString KeywordValueBad(const QString &key);
    //! Shows at most the first 20 characters of the value.
    QString KeywordValueBad(const QString &key, const QString &value);
    QString KeywordValueExpected(const QString &key);
    QString KeywordValueNotInList(const QString &key, const QString &value,
                                  const QStringList &list);
    QString KeywordValueNotInRange(const QString &key, const QString &value,
                                   const QString &range);

    QString MemoryAllocationFailed();

    QString MissingDelimiter(char delimiter);
    //! Shows at most the first 20 characters of the text near the gap.
    QString MissingDelimiter(char delimiter, const QString &near);

    //! The system's reason for an error number (errno), in the user's language.
    QString SystemReason(int errorNumber);
  }
}

#endif
