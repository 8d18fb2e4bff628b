#ifndef TaviXMLHandler_h
#define TaviXMLHandler_h

#include <QString>

#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>

namespace Tavi {
  /**
   * The base of the handler stack that reads a program description. A
   * handler takes over the reader's content and error events when it is
   * made, for the element whose start tag was just seen, and hands them back
   * to the handler it replaced at that element's end tag.
   *
   * Made with a target, it is the text handler: it collects the element's
   * character data into the target, each run of text between tags trimmed,
   * writing nested markup as bare tags without their attributes. Made
   * without one, it swallows its element, nested markup included.
   *
   * Every parser error or warning stops the reading with a programmer error
   * that names the line and column.
   */
  class TaviXMLHandler : public xercesc::DefaultHandler {
    public:
      explicit TaviXMLHandler(xercesc::SAX2XMLReader *reader);
      TaviXMLHandler(xercesc::SAX2XMLReader *reader, QString *target);
      ~TaviXMLHandler() override;

      TaviXMLHandler(const TaviXMLHandler &) = delete;
      TaviXMLHandler &operator=(const TaviXMLHandler &) = delete;

      void characters(const XMLCh *chars, const XMLSize_t length) override;
      void endDocument() override;
      void endElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname) override;
      void processingInstruction(const XMLCh *target, const XMLCh *data) override;
      void startDocument() override;
      void startElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname,
                        const xercesc::Attributes &attributes) override;

      void error(const xercesc::SAXParseException &exception) override;
      void fatalError(const xercesc::SAXParseException &exception) override;
      void warning(const xercesc::SAXParseException &exception) override;

      //! Text of the parser's UTF-16 characters, without loss.
      static QString toQString(const XMLCh *text);
      static QString toQString(const XMLCh *text, XMLSize_t length);

    protected:
      //! Gives the reader's events back to the handlers this one replaced.
      void handBack();

      //! The value of the first attribute the parser reports, or an empty text.
      static QString firstAttributeValue(const xercesc::Attributes &attributes);

      xercesc::SAX2XMLReader *reader() const;

    private:
      //! Appends the text collected since the last tag, trimmed, to the target.
      void flushRun();
      [[noreturn]] void raise(const xercesc::SAXParseException &exception) const;

      xercesc::ContentHandler *m_previousContentHandler;
      xercesc::ErrorHandler *m_previousErrorHandler;
      xercesc::SAX2XMLReader *m_reader;
      QString *m_target;
      //! Character data since the last tag.
      QString m_run;
      //! How many elements are open inside the collected text.
      int m_depth;
  };
}

#endif
