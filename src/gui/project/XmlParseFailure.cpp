/*
 * Records the message, line and column of a fatal XML error during a parse and turns them into an
 * exception on request.
 */
#include "XmlParseFailure.h"

namespace Tavi {
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  XmlParseFailure::XmlParseFailure(const QString &documentName) : m_documentName(documentName) {
  }


  bool XmlParseFailure::warning(const QXmlParseException &) {
    // True tells the parser to carry on; warnings and recoverable errors leave no trace in this
    // object.
    return true;
  }


  bool XmlParseFailure::error(const QXmlParseException &) {
    return true;
  }


  bool XmlParseFailure::fatalError(const QXmlParseException &exception) {
    m_message = exception.message();
    m_line = exception.lineNumber();
    m_column = exception.columnNumber();
    // False tells the parser to stop.
    return false;
  }


  QString XmlParseFailure::errorString() const {
    return m_message;
  }


  // Meaningful only after fatalError() has run: before that the message is empty and line and
  // column are 0.
  IException XmlParseFailure::reason() const {
    return IException(IException::IoError,
                      QObject::tr("The XML document [%1] could not be parsed at line %2, column "
                                  "%3: %4")
                          .arg(m_documentName)
                          .arg(m_line)
                          .arg(m_column)
                          .arg(m_message),
                      TAVI_FILEINFO);
  }

  QT_WARNING_POP
}
