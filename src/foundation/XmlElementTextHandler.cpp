/*
 * Collects character data in one buffer between element events and gives it to readElementText()
 * before the base class sees the end.
 */
#include "XmlElementTextHandler.h"

QT_WARNING_DISABLE_DEPRECATED

namespace Tavi {
  bool XmlElementTextHandler::startElement(const QString &namespaceURI, const QString &localName,
                                           const QString &qName, const QXmlAttributes &atts) {
    // Text standing before a nested element is dropped here, so a parent reports just what follows
    // its last child.
    m_characters.clear();
    return XmlStackedHandler::startElement(namespaceURI, localName, qName, atts);
  }


  bool XmlElementTextHandler::characters(const QString &ch) {
    m_characters += ch;
    return XmlStackedHandler::characters(ch);
  }


  bool XmlElementTextHandler::endElement(const QString &namespaceURI, const QString &localName,
                                         const QString &qName) {
    if (!m_characters.isEmpty()) {
      readElementText(localName, qName, m_characters);
    }
    m_characters.clear();
    // Comes last, because it may pop this handler off the reader's stack.
    return XmlStackedHandler::endElement(namespaceURI, localName, qName);
  }
}
