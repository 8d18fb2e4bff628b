#include "XmlStackedHandlerReader.h"

#include "XmlStackedHandler.h"

QT_WARNING_DISABLE_DEPRECATED

namespace Tavi {
  XmlStackedHandlerReader::XmlStackedHandlerReader() {
  }


  XmlStackedHandlerReader::~XmlStackedHandlerReader() {
  }


  void XmlStackedHandlerReader::popContentHandler() {
    if (m_contentHandlers.isEmpty()) {
      return;
    }
    m_contentHandlers.pop();

    if (m_contentHandlers.isEmpty()) {
      // Qt's parser does not look at the content handler again between the
      // start and the end of an empty element, so a handler removed in
      // between must be replaced by one that drops the events, not by none.
      setContentHandler(&m_droppingHandler);
    }
    else {
      XmlStackedHandler *top = m_contentHandlers.top();
      top->setReader(this);
      setContentHandler(top);
    }
  }


  void XmlStackedHandlerReader::pushContentHandler(XmlStackedHandler *newHandler) {
    XmlStackedHandler *previous = topContentHandler();

    newHandler->setReader(this);
    m_contentHandlers.push(newHandler);
    setContentHandler(newHandler);

    // The new handler was pushed while its element was starting in the
    // previous one: give it that start so it sees its own attributes.
    if (previous) {
      previous->switchToNewHandler(newHandler);
    }
  }


  XmlStackedHandler *XmlStackedHandlerReader::topContentHandler() {
    return m_contentHandlers.isEmpty() ? nullptr : m_contentHandlers.top();
  }
}
