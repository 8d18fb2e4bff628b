#ifndef XmlStackedHandlerReader_h
#define XmlStackedHandlerReader_h

#include <QStack>
#include <QString>
#include <QXmlContentHandler>
#include <QXmlSimpleReader>

#include <exception>

namespace Tavi {
  class XmlStackedHandler;

  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  /**
   * A SAX reader whose parse events go to the handler on top of a stack, so
   * that each object read back from XML handles only its own element and
   * pushes the handlers of the objects nested in it. The reader owns the
   * stack, not the handlers. Once the last handler is popped, the events
   * that follow are dropped.
   *
   * Qt's parser is not exception safe, so no exception of a handler may
   * unwind through it: the reader catches it inside the event, stops the
   * parse there, and raises it again once the parser has returned.
   *
   * Qt's parser descends one call per element, so a document nested some
   * tens of thousands of elements deep ends the process with its stack: a
   * document nested deeper than DeepestElementNesting is refused with an I/O
   * error naming it (setDocumentName) as its next level starts.
   */
  class XmlStackedHandlerReader : public QXmlSimpleReader {
    public:
      //! The deepest nesting of elements read, the top element counted as one.
      static const int DeepestElementNesting = 256;

      XmlStackedHandlerReader();
      ~XmlStackedHandlerReader() override;

      using QXmlSimpleReader::parse;
      bool parse(const QXmlInputSource *input, bool incremental) override;
      bool parseContinue() override;

      virtual void popContentHandler();
      virtual void pushContentHandler(XmlStackedHandler *newHandler);

      //! The handler receiving events, or null when the stack is empty.
      XmlStackedHandler *topContentHandler();

      //! The name of the document read next (its file), for the refusal of one nested too deep.
      void setDocumentName(const QString &name);

    private:
      /**
       * The one content handler the parser sees. It hands every event to
       * the top of the stack (or drops it when the stack is empty) and
       * turns an exception of that handler into a stop of the parse.
       */
      class EventForwarder : public QXmlContentHandler {
        public:
          explicit EventForwarder(XmlStackedHandlerReader &reader);

          //! Forgets the failure of an earlier parse.
          void reset();
          //! Raises the exception a handler raised during the parse, if any.
          void rethrowFailure();

          void setDocumentLocator(QXmlLocator *locator) override;
          bool startDocument() override;
          bool endDocument() override;
          bool startPrefixMapping(const QString &prefix, const QString &uri) override;
          bool endPrefixMapping(const QString &prefix) override;
          bool startElement(const QString &namespaceURI, const QString &localName,
                            const QString &qName, const QXmlAttributes &atts) override;
          bool endElement(const QString &namespaceURI, const QString &localName,
                          const QString &qName) override;
          bool characters(const QString &ch) override;
          bool ignorableWhitespace(const QString &ch) override;
          bool processingInstruction(const QString &target, const QString &data) override;
          bool skippedEntity(const QString &name) override;
          QString errorString() const override;

        private:
          //! Hands one event to the top handler; false stops the parse.
          template <typename Event>
          bool forward(const Event &event);

          XmlStackedHandlerReader &m_reader;
          std::exception_ptr m_failure;
          QString m_errorString;
          //! The elements started and not yet ended in this parse.
          int m_depth = 0;
      };

      //! Raises again what a handler raised in the parse that just returned.
      bool finishParse(bool parsed);

      QStack<XmlStackedHandler *> m_contentHandlers;
      EventForwarder m_forwarder;
      QString m_documentName;
  };

  QT_WARNING_POP
}

#endif
