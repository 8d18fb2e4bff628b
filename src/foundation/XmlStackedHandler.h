#ifndef XmlStackedHandler_h
#define XmlStackedHandler_h

#include <QString>
#include <QXmlAttributes>
#include <QXmlDefaultHandler>

namespace Tavi {
  class XmlStackedHandlerReader;

  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  /**
   * Base of the content handlers that objects use to read themselves back
   * from XML. A handler counts the elements it has seen, remembers the last
   * element start so that a handler pushed for a nested element can be given
   * that element's start too, and pops itself off its reader's stack when the
   * element it started with ends. Derived handlers call startElement() first
   * in their own startElement() and endElement() last in their own endElement().
   */
  class XmlStackedHandler : public QXmlDefaultHandler {
    public:
      XmlStackedHandler();
      ~XmlStackedHandler() override;

      virtual void setReader(XmlStackedHandlerReader *reader);
      XmlStackedHandlerReader *reader();
      const XmlStackedHandlerReader *reader() const;

      bool startElement(const QString &namespaceURI, const QString &localName,
                        const QString &qName, const QXmlAttributes &atts) override;
      bool endElement(const QString &namespaceURI, const QString &localName,
                      const QString &qName) override;
      bool fatalError(const QXmlParseException &exception) override;

      //! Replays the last element start into the handler that takes over from this one.
      void switchToNewHandler(XmlStackedHandler *nextHandler);

    private:
      XmlStackedHandlerReader *m_reader;
      int m_depth;
      QString m_lastStartNamespaceURI;
      QString m_lastStartLocalName;
      QString m_lastStartQName;
      QXmlAttributes m_lastStartAtts;
  };

  QT_WARNING_POP
}

#endif
