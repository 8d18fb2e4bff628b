#ifndef XmlStackedHandlerReader_h
#define XmlStackedHandlerReader_h

#include <QStack>
#include <QXmlDefaultHandler>
#include <QXmlSimpleReader>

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
   */
  class XmlStackedHandlerReader : public QXmlSimpleReader {
    public:
      XmlStackedHandlerReader();
      ~XmlStackedHandlerReader() override;

      virtual void popContentHandler();
      virtual void pushContentHandler(XmlStackedHandler *newHandler);

      //! The handler receiving events, or null when the stack is empty.
      XmlStackedHandler *topContentHandler();

    private:
      QStack<XmlStackedHandler *> m_contentHandlers;
      QXmlDefaultHandler m_droppingHandler;
  };

  QT_WARNING_POP
}

#endif
