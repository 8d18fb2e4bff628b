#include "TaviXMLHandler.h"

#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/util/XMLString.hpp>

#include "IException.h"

using namespace xercesc;

namespace Tavi {
  TaviXMLHandler::TaviXMLHandler(SAX2XMLReader *reader) : TaviXMLHandler(reader, nullptr) {
  }

  TaviXMLHandler::TaviXMLHandler(SAX2XMLReader *reader, QString *target)
      : m_previousContentHandler(reader->getContentHandler()),
        m_previousErrorHandler(reader->getErrorHandler()),
        m_reader(reader),
        m_target(target),
        m_depth(0) {
    reader->setContentHandler(this);
    reader->setErrorHandler(this);
  }

  TaviXMLHandler::~TaviXMLHandler() {
  }

  // The parser may cut one run of text into pieces anywhere (at an entity
  // reference, at the end of its buffer); the run is trimmed as a whole, so
  // that no blank inside it is lost.
  void TaviXMLHandler::characters(const XMLCh *chars, const XMLSize_t length) {
    if (m_target) {
      m_run.append(toQString(chars, length));
    }
  }

  void TaviXMLHandler::endDocument() {
  }

  void TaviXMLHandler::endElement(const XMLCh *, const XMLCh *localname, const XMLCh *) {
    flushRun();
    if (m_depth == 0) {
      handBack();
      return;
    }
    if (m_target) {
      m_target->append("</" + toQString(localname) + ">");
    }
    m_depth--;
  }

  void TaviXMLHandler::processingInstruction(const XMLCh *, const XMLCh *) {
  }

  void TaviXMLHandler::startDocument() {
  }

  // Nested markup is counted even when nothing is collected, so that an
  // element inside a swallowed one cannot end the swallowing early.
  void TaviXMLHandler::startElement(const XMLCh *, const XMLCh *localname, const XMLCh *,
                                    const Attributes &) {
    flushRun();
    if (m_target) {
      m_target->append("<" + toQString(localname) + ">");
    }
    m_depth++;
  }

  void TaviXMLHandler::error(const SAXParseException &exception) {
    raise(exception);
  }

  void TaviXMLHandler::fatalError(const SAXParseException &exception) {
    raise(exception);
  }

  // A warning stops the reading too: a description the parser doubts is not
  // one a program should start from.
  void TaviXMLHandler::warning(const SAXParseException &exception) {
    raise(exception);
  }

  QString TaviXMLHandler::toQString(const XMLCh *text) {
    return toQString(text, text ? XMLString::stringLen(text) : 0);
  }

  QString TaviXMLHandler::toQString(const XMLCh *text, XMLSize_t length) {
    if (!text) {
      return QString();
    }
    return QString::fromUtf16(text, static_cast<int>(length));
  }

  void TaviXMLHandler::handBack() {
    m_reader->setContentHandler(m_previousContentHandler);
    m_reader->setErrorHandler(m_previousErrorHandler);
  }

  QString TaviXMLHandler::firstAttributeValue(const Attributes &attributes) {
    if (attributes.getLength() == 0) {
      return QString();
    }
    return toQString(attributes.getValue(XMLSize_t(0)));
  }

  void TaviXMLHandler::flushRun() {
    if (m_target) {
      m_target->append(m_run.trimmed());
    }
    m_run.clear();
  }

  SAX2XMLReader *TaviXMLHandler::reader() const {
    return m_reader;
  }

  void TaviXMLHandler::raise(const SAXParseException &exception) const {
    const QString message = "Error in application XML file line: " +
                            QString::number(exception.getLineNumber()) + " char: " +
                            QString::number(exception.getColumnNumber()) + ". " +
                            toQString(exception.getMessage());
    throw IException(IException::ProgrammerError, message, TAVI_FILEINFO);
  }
}
