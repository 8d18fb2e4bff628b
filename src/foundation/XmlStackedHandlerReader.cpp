/*
 * Runs Qt's SAX parser with one fixed content handler, the forwarder, which passes each event to
 * whatever handler is on top of the stack at that moment. Handlers push and pop others while an
 * event is running, and the next event follows the change. A failure inside an event is stored in
 * the forwarder and answered with false, which stops the parser; finishParse() then raises it to
 * the caller of parse() or parseContinue(). The first handler has to be pushed before parsing,
 * since events with an empty stack go nowhere.
 */
#include "XmlStackedHandlerReader.h"

#include "IException.h"
#include "XmlStackedHandler.h"

// The headers restore the warning state at their end, so the deprecation warnings for Qt's SAX
// classes are turned off again here.
QT_WARNING_DISABLE_DEPRECATED

namespace Tavi {
  XmlStackedHandlerReader::XmlStackedHandlerReader() : m_forwarder(*this) {
    setContentHandler(&m_forwarder);
  }


  XmlStackedHandlerReader::~XmlStackedHandlerReader() {
  }


  bool XmlStackedHandlerReader::parse(const QXmlInputSource *input, bool incremental) {
    // Clears the failure, the error text and the depth, but not the handler stack, which the
    // caller has already filled.
    m_forwarder.reset();
    return finishParse(QXmlSimpleReader::parse(input, incremental));
  }


  bool XmlStackedHandlerReader::parseContinue() {
    // No reset here: an incremental parse goes on inside elements opened earlier, and their depth
    // must still count.
    return finishParse(QXmlSimpleReader::parseContinue());
  }


  bool XmlStackedHandlerReader::finishParse(bool parsed) {
    // A stored exception takes precedence over the parser's result, so the caller sees the
    // handler's own error and not a plain false.
    m_forwarder.rethrowFailure();
    return parsed;
  }


  void XmlStackedHandlerReader::popContentHandler() {
    if (m_contentHandlers.isEmpty()) {
      return;
    }
    // The popped handler is not deleted. The one uncovered is pointed at this reader again before
    // it receives further events.
    m_contentHandlers.pop();
    if (!m_contentHandlers.isEmpty()) {
      m_contentHandlers.top()->setReader(this);
    }
  }


  void XmlStackedHandlerReader::pushContentHandler(XmlStackedHandler *newHandler) {
    // Taken before the push; afterwards the top would be the new handler itself. It is null for
    // the first handler, which gets its first start from the parser and needs no replay.
    XmlStackedHandler *previous = topContentHandler();

    // Set before the replay below, because a startElement() that runs there may already use
    // reader() to push a further handler.
    newHandler->setReader(this);
    m_contentHandlers.push(newHandler);

    // The new handler was pushed while its element was starting in the
    // previous one: give it that start so it sees its own attributes.
    if (previous) {
      previous->switchToNewHandler(newHandler);
    }
  }


  XmlStackedHandler *XmlStackedHandlerReader::topContentHandler() {
    return m_contentHandlers.isEmpty() ? nullptr : m_contentHandlers.top();
  }


  void XmlStackedHandlerReader::setDocumentName(const QString &name) {
    m_documentName = name;
  }


  XmlStackedHandlerReader::EventForwarder::EventForwarder(XmlStackedHandlerReader &reader)
      : m_reader(reader) {
  }


  void XmlStackedHandlerReader::EventForwarder::reset() {
    m_failure = nullptr;
    m_errorString.clear();
    m_depth = 0;
  }


  void XmlStackedHandlerReader::EventForwarder::rethrowFailure() {
    // Moved out and cleared before raising, so that the same failure is not raised a second time
    // by a later call.
    std::exception_ptr failure = m_failure;
    m_failure = nullptr;
    if (failure) {
      std::rethrow_exception(failure);
    }
  }


  /**
   * The top handler is looked up for every event, so that a handler pushed or
   * popped inside one event receives (or stops receiving) the next one. Once
   * a handler has raised, every later event is refused too: the parser may
   * still report the end of the document after the stop.
   */
  template <typename Event>
  bool XmlStackedHandlerReader::EventForwarder::forward(const Event &event) {
    if (m_failure) {
      return false;
    }
    XmlStackedHandler *handler = m_reader.topContentHandler();
    if (!handler) {
      // True keeps the parser going, so the rest of the document is still checked for being well
      // formed.
      return true;
    }
    try {
      if (event(*handler)) {
        return true;
      }
      // The event may have popped this handler, so the text is asked of the one looked up before
      // it, which must still exist.
      m_errorString = handler->errorString();
    }
    catch (...) {
      m_failure = std::current_exception();
      m_errorString = "A content handler raised an error";
    }
    return false;
  }


  void XmlStackedHandlerReader::EventForwarder::setDocumentLocator(QXmlLocator *locator) {
    forward([locator](XmlStackedHandler &handler) {
      // Goes to the handler on top when the parser announces the locator; a handler pushed later
      // is not given it.
      handler.setDocumentLocator(locator);
      return true;
    });
  }


  bool XmlStackedHandlerReader::EventForwarder::startDocument() {
    return forward([](XmlStackedHandler &handler) { return handler.startDocument(); });
  }


  bool XmlStackedHandlerReader::EventForwarder::endDocument() {
    return forward([](XmlStackedHandler &handler) { return handler.endDocument(); });
  }


  bool XmlStackedHandlerReader::EventForwarder::startPrefixMapping(const QString &prefix,
                                                                   const QString &uri) {
    return forward([&](XmlStackedHandler &handler) {
      return handler.startPrefixMapping(prefix, uri);
    });
  }


  bool XmlStackedHandlerReader::EventForwarder::endPrefixMapping(const QString &prefix) {
    return forward([&](XmlStackedHandler &handler) { return handler.endPrefixMapping(prefix); });
  }


  bool XmlStackedHandlerReader::EventForwarder::startElement(const QString &namespaceURI,
                                                             const QString &localName,
                                                             const QString &qName,
                                                             const QXmlAttributes &atts) {
    // Refused before the parser descends further, however many levels a handler pushed.
    if (!m_failure && ++m_depth > DeepestElementNesting) {
      const QString document = m_reader.m_documentName.isEmpty()
                                   ? QString("An XML document")
                                   : "The XML document [" + m_reader.m_documentName + "]";
      // Stored, not thrown: the parser is still on the call stack, and finishParse() raises it
      // once the parser has returned.
      m_failure = std::make_exception_ptr(
          IException(IException::IoError,
                     document + " is nested more than [" + QString::number(DeepestElementNesting) +
                         "] elements deep",
                     TAVI_FILEINFO));
      m_errorString = "The document is nested too deep";
      return false;
    }
    return forward([&](XmlStackedHandler &handler) {
      return handler.startElement(namespaceURI, localName, qName, atts);
    });
  }


  bool XmlStackedHandlerReader::EventForwarder::endElement(const QString &namespaceURI,
                                                           const QString &localName,
                                                           const QString &qName) {
    // Lowered even when no handler is left, so that siblings do not add up: 300 children side by
    // side under the top element never pass depth 2.
    m_depth--;
    return forward([&](XmlStackedHandler &handler) {
      return handler.endElement(namespaceURI, localName, qName);
    });
  }


  bool XmlStackedHandlerReader::EventForwarder::characters(const QString &ch) {
    return forward([&](XmlStackedHandler &handler) { return handler.characters(ch); });
  }


  bool XmlStackedHandlerReader::EventForwarder::ignorableWhitespace(const QString &ch) {
    return forward([&](XmlStackedHandler &handler) { return handler.ignorableWhitespace(ch); });
  }


  bool XmlStackedHandlerReader::EventForwarder::processingInstruction(const QString &target,
                                                                      const QString &data) {
    return forward([&](XmlStackedHandler &handler) {
      return handler.processingInstruction(target, data);
    });
  }


  bool XmlStackedHandlerReader::EventForwarder::skippedEntity(const QString &name) {
    return forward([&](XmlStackedHandler &handler) { return handler.skippedEntity(name); });
  }


  QString XmlStackedHandlerReader::EventForwarder::errorString() const {
    return m_errorString;
  }
}
