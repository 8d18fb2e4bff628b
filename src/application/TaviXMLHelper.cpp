#include "TaviXMLHelper.h"

#include "TaviHelperData.h"
#include "TaviXMLIgnore.h"

namespace Tavi {
  TaviXMLHelper::TaviXMLHelper(xercesc::SAX2XMLReader *reader, TaviHelperData *helper)
      : TaviXMLHandler(reader), m_helper(helper) {
  }

  TaviXMLHelper::~TaviXMLHelper() {
  }

  void TaviXMLHelper::characters(const XMLCh *, const XMLSize_t) {
  }

  void TaviXMLHelper::startElement(const XMLCh *, const XMLCh *localname, const XMLCh *,
                                   const xercesc::Attributes &) {
    const QString name = toQString(localname);
    QString *field = nullptr;
    if (name == "brief") {
      field = &m_helper->brief;
    }
    else if (name == "description") {
      field = &m_helper->description;
    }
    else if (name == "function") {
      field = &m_helper->function;
    }
    else if (name == "icon") {
      field = &m_helper->icon;
    }

    if (field) {
      m_textHandler.reset(new TaviXMLHandler(reader(), field));
    }
    else {
      m_ignoreHandler.reset(new TaviXMLIgnore(reader(), name));
    }
  }

  void TaviXMLHelper::endElement(const XMLCh *, const XMLCh *, const XMLCh *) {
    handBack();
  }
}
