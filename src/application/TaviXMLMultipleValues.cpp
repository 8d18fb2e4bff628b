/*
 * Appends one text to the caller's vector for each `item` child, in document order, and skips
 * other elements; the end tag of the surrounding list hands control back.
 */
#include "TaviXMLMultipleValues.h"

#include "TaviXMLIgnore.h"

namespace Tavi {
  TaviXMLMultipleValues::TaviXMLMultipleValues(xercesc::SAX2XMLReader *reader,
                                               std::vector<QString> *values)
      : TaviXMLHandler(reader), m_values(values) {
  }

  TaviXMLMultipleValues::~TaviXMLMultipleValues() {
  }

  void TaviXMLMultipleValues::characters(const XMLCh *, const XMLSize_t) {
  }

  void TaviXMLMultipleValues::startElement(const XMLCh *, const XMLCh *localname, const XMLCh *,
                                           const xercesc::Attributes &) {
    const QString name = toQString(localname);
    if (name == "item") {
      // The entry exists before its text arrives, so an empty `item` still counts as one empty
      // value.
      m_values->emplace_back();
      m_itemHandler.reset(new TaviXMLHandler(reader(), &m_values->back()));
    }
    else {
      m_ignoreHandler.reset(new TaviXMLIgnore(reader(), name));
    }
  }

  void TaviXMLMultipleValues::endElement(const XMLCh *, const XMLCh *, const XMLCh *) {
    handBack();
  }
}
