#ifndef XmlParseFailure_h
#define XmlParseFailure_h

#include <QString>
#include <QXmlErrorHandler>

#include "IException.h"

namespace Tavi {
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  /**
   * The error handler of the parse of one of a project's XML files. It keeps
   * where and why the parse failed, for the error or the warning that the
   * open gives: the stacked handler's own report of it reached only the
   * terminal, and the user was told no more than that the file failed.
   */
  class XmlParseFailure : public QXmlErrorHandler {
    public:
      explicit XmlParseFailure(const QString &documentName);

      bool warning(const QXmlParseException &exception) override;
      bool error(const QXmlParseException &exception) override;
      bool fatalError(const QXmlParseException &exception) override;
      QString errorString() const override;

      //! An I/O error naming the file, the line and column and the parser's reason.
      IException reason() const;

    private:
      QString m_documentName;
      QString m_message;
      int m_line = 0;
      int m_column = 0;
  };

  QT_WARNING_POP
}

#endif
