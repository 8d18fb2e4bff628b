/*
 * Turns each `change` element into a new record in the caller's vector: the attributes are copied
 * at the start tag, and a text handler then fills in the description. Other elements go to an
 * ignoring handler, and an end tag that arrives here ends the history.
 */
#include "TaviXMLHistory.h"

#include <algorithm>

#include <xercesc/sax2/Attributes.hpp>

#include "TaviChangeData.h"
#include "TaviXMLIgnore.h"

namespace Tavi {
  TaviXMLHistory::TaviXMLHistory(xercesc::SAX2XMLReader *reader,
                                 std::vector<TaviChangeData> *changes)
      : TaviXMLHandler(reader), m_changes(changes) {
  }

  TaviXMLHistory::~TaviXMLHistory() {
  }

  void TaviXMLHistory::characters(const XMLCh *, const XMLSize_t) {
  }

  void TaviXMLHistory::startElement(const XMLCh *, const XMLCh *localname, const XMLCh *,
                                    const xercesc::Attributes &attributes) {
    const QString name = toQString(localname);
    if (name != "change") {
      // The name is passed on so that the ignoring handler can tell the end tag of this element
      // from those inside it.
      m_ignoreHandler.reset(new TaviXMLIgnore(reader(), name));
      return;
    }

    // The record is added before its text is read, because the text handler needs an address to
    // write to. That address holds until the vector grows, which this handler does only at the
    // next `change` tag.
    m_changes->emplace_back();
    TaviChangeData &change = m_changes->back();
    // A change names its author and date in its first two attributes, in
    // either order; a change with fewer attributes leaves the rest empty.
    const XMLSize_t considered = std::min<XMLSize_t>(2, attributes.getLength());
    for (XMLSize_t i = 0; i < considered; i++) {
      const QString attributeName = toQString(attributes.getQName(i));
      if (attributeName == "name") {
        change.name = toQString(attributes.getValue(i));
      }
      else if (attributeName == "date") {
        change.date = toQString(attributes.getValue(i));
      }
    }
    m_textHandler.reset(new TaviXMLHandler(reader(), &change.description));
  }

  void TaviXMLHistory::endElement(const XMLCh *, const XMLCh *, const XMLCh *) {
    handBack();
  }
}
