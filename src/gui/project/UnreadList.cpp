/*
 * Holds an XML element's name and attributes in the order they were read and writes them back in
 * that order, next to the error that goes with them.
 */
#include "UnreadList.h"

#include <QXmlStreamWriter>

namespace Tavi {
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  UnreadList::UnreadList(const QString &element, const QXmlAttributes &attributes,
                         const IException &reason)
      : m_element(element), m_reason(reason) {
    for (int i = 0; i < attributes.count(); i++) {
      m_attributes.append({attributes.qName(i), attributes.value(i)});
    }
  }

  QT_WARNING_POP

  QString UnreadList::element() const {
    return m_element;
  }

  QString UnreadList::name() const {
    // The path is only remembered while the scan goes on, since a non-empty name further on still
    // wins. An empty name with path "a" gives "a".
    QString path;
    for (const auto &attribute : m_attributes) {
      if (attribute.first == "name" && !attribute.second.isEmpty()) {
        return attribute.second;
      }
      if (attribute.first == "path") {
        path = attribute.second;
      }
    }
    return path;
  }

  const IException &UnreadList::reason() const {
    return m_reason;
  }

  void UnreadList::save(QXmlStreamWriter &stream) const {
    stream.writeStartElement(m_element);
    for (const auto &attribute : m_attributes) {
      stream.writeAttribute(attribute.first, attribute.second);
    }
    stream.writeEndElement();
  }
}
