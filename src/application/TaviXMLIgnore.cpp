#include "TaviXMLIgnore.h"

namespace Tavi {
  TaviXMLIgnore::TaviXMLIgnore(xercesc::SAX2XMLReader *reader, const QString &elementName)
      : TaviXMLHandler(reader), m_elementName(elementName), m_nestedNamesakes(0) {
  }

  TaviXMLIgnore::~TaviXMLIgnore() {
  }

  void TaviXMLIgnore::characters(const XMLCh *, const XMLSize_t) {
  }

  void TaviXMLIgnore::startElement(const XMLCh *, const XMLCh *localname, const XMLCh *,
                                   const xercesc::Attributes &) {
    if (toQString(localname) == m_elementName) {
      m_nestedNamesakes++;
    }
  }

  // A namesake nested inside the swallowed element must not end the
  // swallowing: its end tag would hand the outer end tag to the enclosing
  // record, which would then close early.
  void TaviXMLIgnore::endElement(const XMLCh *, const XMLCh *localname, const XMLCh *) {
    if (toQString(localname) != m_elementName) {
      return;
    }
    if (m_nestedNamesakes > 0) {
      m_nestedNamesakes--;
      return;
    }
    handBack();
  }
}
