#include "TaviXMLGroups.h"

#include "TaviGroupData.h"
#include "TaviXMLGroup.h"
#include "TaviXMLIgnore.h"

namespace Tavi {
  TaviXMLGroups::TaviXMLGroups(xercesc::SAX2XMLReader *reader, std::vector<TaviGroupData> *groups)
      : TaviXMLHandler(reader), m_groups(groups) {
  }

  TaviXMLGroups::~TaviXMLGroups() {
  }

  void TaviXMLGroups::characters(const XMLCh *, const XMLSize_t) {
  }

  void TaviXMLGroups::startElement(const XMLCh *, const XMLCh *localname, const XMLCh *,
                                   const xercesc::Attributes &attributes) {
    const QString name = toQString(localname);
    if (name == "group") {
      m_groups->emplace_back();
      m_groups->back().name = firstAttributeValue(attributes);
      m_groupHandler.reset(new TaviXMLGroup(reader(), &m_groups->back()));
    }
    else {
      m_ignoreHandler.reset(new TaviXMLIgnore(reader(), name));
    }
  }

  void TaviXMLGroups::endElement(const XMLCh *, const XMLCh *, const XMLCh *) {
    handBack();
  }
}
