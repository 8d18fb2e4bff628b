#include "TaviXMLHelpers.h"

#include "TaviHelperData.h"
#include "TaviXMLHelper.h"
#include "TaviXMLIgnore.h"

namespace Tavi {
  TaviXMLHelpers::TaviXMLHelpers(xercesc::SAX2XMLReader *reader,
                                 std::vector<TaviHelperData> *helpers)
      : TaviXMLHandler(reader), m_helpers(helpers) {
  }

  TaviXMLHelpers::~TaviXMLHelpers() {
  }

  void TaviXMLHelpers::characters(const XMLCh *, const XMLSize_t) {
  }

  void TaviXMLHelpers::startElement(const XMLCh *, const XMLCh *localname, const XMLCh *,
                                    const xercesc::Attributes &attributes) {
    const QString name = toQString(localname);
    if (name == "helper") {
      m_helpers->emplace_back();
      m_helpers->back().name = firstAttributeValue(attributes);
      m_helperHandler.reset(new TaviXMLHelper(reader(), &m_helpers->back()));
    }
    else {
      m_ignoreHandler.reset(new TaviXMLIgnore(reader(), name));
    }
  }

  void TaviXMLHelpers::endElement(const XMLCh *, const XMLCh *, const XMLCh *) {
    handBack();
  }
}
