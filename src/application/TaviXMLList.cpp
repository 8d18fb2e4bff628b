/*
 * Fills one list option from its child elements. A known child gets a handler that writes straight
 * into a field of the option, an unknown one is swallowed, and an end tag that arrives here gives
 * control back to the enclosing handler.
 */
#include "TaviXMLList.h"

#include "TaviListOptionData.h"
#include "TaviXMLIgnore.h"
#include "TaviXMLMultipleValues.h"

namespace Tavi {
  TaviXMLList::TaviXMLList(xercesc::SAX2XMLReader *reader, TaviListOptionData *option)
      : TaviXMLHandler(reader), m_option(option) {
  }

  TaviXMLList::~TaviXMLList() {
  }

  void TaviXMLList::characters(const XMLCh *, const XMLSize_t) {
  }

  void TaviXMLList::startElement(const XMLCh *, const XMLCh *localname, const XMLCh *,
                                 const xercesc::Attributes &) {
    const QString name = toQString(localname);
    if (name == "brief") {
      // One member serves both texts: sibling elements come one after the other, so the handler
      // replaced here has already finished.
      m_textHandler.reset(new TaviXMLHandler(reader(), &m_option->brief));
    }
    else if (name == "description") {
      m_textHandler.reset(new TaviXMLHandler(reader(), &m_option->description));
    }
    else if (name == "exclusions") {
      // A repeated element adds to the same list, since neither handler clears it.
      m_itemsHandler.reset(new TaviXMLMultipleValues(reader(), &m_option->exclusions));
    }
    else if (name == "inclusions") {
      m_itemsHandler.reset(new TaviXMLMultipleValues(reader(), &m_option->inclusions));
    }
    else {
      m_ignoreHandler.reset(new TaviXMLIgnore(reader(), name));
    }
  }

  void TaviXMLList::endElement(const XMLCh *, const XMLCh *, const XMLCh *) {
    handBack();
  }
}
