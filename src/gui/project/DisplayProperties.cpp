#include "DisplayProperties.h"

#include <cstring>
#include <type_traits>

#include <QColor>
#include <QDataStream>
#include <QXmlStreamWriter>

#include "FileName.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "XmlStackedHandler.h"
#include "XmlStackedHandlerReader.h"

namespace Tavi {
  namespace {
    /**
     * Whether every colour read names one of Qt's colour kinds. Qt's reader
     * stores the kind byte of the stream as it stands, and a colour of
     * another kind is no value Qt may even copy, so the kind is looked at in
     * the bytes that hold it (a colour's first member), not through the colour.
     */
    /**
     * Whether the value the stream holds next is of a type a display
     * property may have (a switch, a colour, a number, a text or none),
     * each of which Qt reads in no more memory than the stream holds. The
     * stream stays where it is.
     */
    bool nextIsPlainValue(QDataStream &stream) {
      const qint64 at = stream.device()->pos();
      quint32 type = 0;
      stream >> type;
      stream.device()->seek(at);
      if (stream.status() != QDataStream::Ok) {
        return false;
      }
      switch (type) {
        case QMetaType::UnknownType:
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Double:
        case QMetaType::QString:
        case QMetaType::QColor:
          return true;
        default:
          return false;
      }
    }

    bool coloursAreSound(const QMap<int, QVariant> &values) {
      for (const QVariant &value : values) {
        if (value.userType() != QMetaType::QColor) {
          continue;
        }
        std::underlying_type_t<QColor::Spec> spec;
        std::memcpy(&spec, value.constData(), sizeof spec);
        const long long kind = spec;
        if (kind < QColor::Invalid || kind > QColor::ExtendedRgb) {
          return false;
        }
      }
      return true;
    }
  }

  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  //! Reads the displayProperties element: its name attribute and its encoded text.
  class DisplayProperties::XmlHandler : public XmlStackedHandler {
    public:
      explicit XmlHandler(DisplayProperties *properties) : m_properties(properties) {}

      bool startElement(const QString &namespaceURI, const QString &localName,
                        const QString &qName, const QXmlAttributes &atts) override {
        if (XmlStackedHandler::startElement(namespaceURI, localName, qName, atts) &&
            localName == "displayProperties") {
          const QString displayName = atts.value("displayName");
          if (!displayName.isEmpty()) {
            m_properties->setDisplayName(displayName);
          }
        }
        return true;
      }

      bool characters(const QString &ch) override {
        m_hexData += ch;
        return XmlStackedHandler::characters(ch);
      }

      bool endElement(const QString &namespaceURI, const QString &localName,
                      const QString &qName) override {
        if (localName == "displayProperties") {
          m_properties->replaceValues(decodeValues(m_hexData));
        }
        return XmlStackedHandler::endElement(namespaceURI, localName, qName);
      }

    private:
      DisplayProperties *m_properties;
      QString m_hexData;
  };

  QT_WARNING_POP

  DisplayProperties::DisplayProperties(QString displayName, QObject *parent)
      : QObject(parent), m_displayName(displayName), m_supportedProperties(0) {}

  DisplayProperties::DisplayProperties(XmlStackedHandlerReader *reader, QObject *)
      : QObject(nullptr), m_supportedProperties(0) {
    readFrom(reader);
  }

  DisplayProperties::~DisplayProperties() = default;

  void DisplayProperties::readFrom(XmlStackedHandlerReader *reader) {
    m_xmlHandler = std::make_unique<XmlHandler>(this);
    reader->pushContentHandler(m_xmlHandler.get());
  }

  QString DisplayProperties::displayName() const {
    return m_displayName;
  }

  void DisplayProperties::setDisplayName(QString displayName) {
    m_displayName = displayName;
  }

  bool DisplayProperties::storeSupport(int property) {
    if ((m_supportedProperties & property) == property) {
      return false;
    }
    m_supportedProperties |= property;
    return true;
  }

  void DisplayProperties::addSupport(int property) {
    if (storeSupport(property)) {
      emit supportAdded(property);
    }
  }

  bool DisplayProperties::supports(int property) const {
    return (m_supportedProperties & property) == property;
  }

  bool DisplayProperties::storeValue(int property, const QVariant &value) {
    if (getValue(property) == value) {
      return false;
    }
    m_propertyValues[property] = value;
    return supports(property);
  }

  void DisplayProperties::setValue(int property, QVariant value) {
    if (storeValue(property, value)) {
      emit propertyChanged(this);
    }
  }

  QVariant DisplayProperties::getValue(int property) const {
    auto entry = m_propertyValues.find(property);
    if (entry == m_propertyValues.end()) {
      entry = m_propertyValues.insert(property, QVariant());
    }
    return entry.value();
  }

  const QMap<int, QVariant> &DisplayProperties::values() const {
    return m_propertyValues;
  }

  void DisplayProperties::replaceValues(const QMap<int, QVariant> &values) {
    m_propertyValues = values;
  }

  PvlObject DisplayProperties::toPvl() const {
    PvlObject object("DisplayProperties");
    object += PvlKeyword("DisplayName", displayName());
    object += PvlKeyword("Values", encodeValues(m_propertyValues));
    return object;
  }

  void DisplayProperties::fromPvl(const PvlObject &object) {
    const QString displayName = object.findKeyword("DisplayName")[0];
    const QString hexValues = object.findKeyword("Values")[0];
    setDisplayName(displayName);
    replaceValues(decodeValues(hexValues));
  }

  void DisplayProperties::save(QXmlStreamWriter &stream, const Project *, FileName) const {
    stream.writeStartElement("displayProperties");
    stream.writeAttribute("displayName", displayName());
    stream.writeCharacters(encodeValues(m_propertyValues));
    stream.writeEndElement();
  }

  QString DisplayProperties::encodeValues(const QMap<int, QVariant> &values) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_8);
    stream << values;
    return QString::fromLatin1(bytes.toHex());
  }

  QMap<int, QVariant> DisplayProperties::decodeValues(const QString &hexValues) {
    const QByteArray bytes = QByteArray::fromHex(hexValues.toLatin1());
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_4_8);
    QMap<int, QVariant> values;
    // Read as Qt reads a map, each value's type looked at first: Qt reads a
    // list or a map of any count the stream claims, and the allocation that
    // fails for it ends the program inside Qt.
    quint32 count = 0;
    stream >> count;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; i++) {
      qint32 key = 0;
      stream >> key;
      if (!nextIsPlainValue(stream)) {
        values.clear();
        return values;
      }
      QVariant value;
      stream >> value;
      if (stream.status() == QDataStream::Ok) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        values.insertMulti(key, value);
        QT_WARNING_POP
      }
    }
    if (stream.status() != QDataStream::Ok || !coloursAreSound(values)) {
      values.clear();
    }
    return values;
  }
}
