#include "TaviXMLGroup.h"

#include "TaviGroupData.h"
#include "TaviXMLIgnore.h"
#include "TaviXMLParameter.h"

namespace Tavi {
  TaviXMLGroup::TaviXMLGroup(xercesc::SAX2XMLReader *reader, TaviGroupData *group)
      : TaviXMLHandler(reader), m_group(group) {
  }

  TaviXMLGroup::~TaviXMLGroup() {
  }

  void TaviXMLGroup::characters(const XMLCh *, const XMLSize_t) {
  }

  void TaviXMLGroup::startElement(const XMLCh *, const XMLCh *localname, const XMLCh *,
                                  const xercesc::Attributes &attributes) {
    const QString name = toQString(localname);
    if (name == "parameter") {
      m_group->parameters.emplace_back();
      m_group->parameters.back().name = firstAttributeValue(attributes);
      m_parameterHandler.reset(new TaviXMLParameter(reader(), &m_group->parameters.back()));
    }
    else {
      m_ignoreHandler.reset(new TaviXMLIgnore(reader(), name));
    }
  }

  void TaviXMLGroup::endElement(const XMLCh *, const XMLCh *, const XMLCh *) {
    handBack();
  }
}
