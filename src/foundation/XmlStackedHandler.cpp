/*
 * Tracks how deep a handler is inside its own element and moves control along the reader's stack.
 * Each start is remembered, so that switchToNewHandler() can replay it into a newly pushed
 * handler. The matching end pops that handler and is passed to the one below, which keeps both
 * depth counts balanced.
 */
#include "XmlStackedHandler.h"

#include <QDebug>

#include "XmlStackedHandlerReader.h"

QT_WARNING_DISABLE_DEPRECATED

namespace Tavi {
  XmlStackedHandler::XmlStackedHandler() : m_reader(nullptr), m_depth(0) {
  }


  XmlStackedHandler::~XmlStackedHandler() {
  }


  void XmlStackedHandler::setReader(XmlStackedHandlerReader *reader) {
    m_reader = reader;
  }


  XmlStackedHandlerReader *XmlStackedHandler::reader() {
    return m_reader;
  }


  const XmlStackedHandlerReader *XmlStackedHandler::reader() const {
    return m_reader;
  }


  bool XmlStackedHandler::startElement(const QString &namespaceURI, const QString &localName,
                                       const QString &qName, const QXmlAttributes &atts) {
    m_lastStartNamespaceURI = namespaceURI;
    m_lastStartLocalName = localName;
    m_lastStartQName = qName;
    m_lastStartAtts = atts;
    m_depth++;
    return true;
  }


  bool XmlStackedHandler::endElement(const QString &namespaceURI, const QString &localName,
                                     const QString &qName) {
    m_depth--;
    // A parent at depth 2 pushes a child, whose replayed start makes the child's depth 1. The
    // child's end brings it to 0, and the parent, given the same end, falls to 1.
    if (m_depth == 0 && m_reader) {
      // The element this handler was pushed for has ended: hand the end event
      // back to the handler that pushed it, so its depth drops in step.
      m_reader->popContentHandler();
      XmlStackedHandler *parent = m_reader->topContentHandler();
      if (parent) {
        parent->endElement(namespaceURI, localName, qName);
      }
    }
    return true;
  }


  bool XmlStackedHandler::fatalError(const QXmlParseException &exception) {
    qDebug() << "Parse error at line " << exception.lineNumber()
             << ", " << "column " << exception.columnNumber() << ": "
             << qPrintable(exception.message());
    return false;
  }


  void XmlStackedHandler::switchToNewHandler(XmlStackedHandler *nextHandler) {
    // Replays the start stored last, so the base startElement() must have run for the current
    // element before the push.
    nextHandler->startElement(m_lastStartNamespaceURI, m_lastStartLocalName,
                              m_lastStartQName, m_lastStartAtts);
  }
}
