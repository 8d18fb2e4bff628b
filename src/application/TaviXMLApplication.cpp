#include "TaviXMLApplication.h"

#include "TaviAmlData.h"
#include "TaviXMLGroups.h"
#include "TaviXMLHistory.h"
#include "TaviXMLIgnore.h"
#include "TaviXMLMultipleValues.h"

namespace Tavi {
  TaviXMLApplication::TaviXMLApplication(xercesc::SAX2XMLReader *reader,
                                         TaviAmlData *application)
      : TaviXMLHandler(reader), m_application(application) {
  }

  TaviXMLApplication::~TaviXMLApplication() {
  }

  void TaviXMLApplication::characters(const XMLCh *, const XMLSize_t) {
  }

  void TaviXMLApplication::startElement(const XMLCh *, const XMLCh *localname, const XMLCh *,
                                        const xercesc::Attributes &attributes) {
    const QString name = toQString(localname);
    if (name == "application") {
      m_application->name = firstAttributeValue(attributes).toLower();
    }
    else if (name == "brief") {
      m_briefHandler.reset(new TaviXMLHandler(reader(), &m_application->brief));
    }
    else if (name == "description") {
      m_descriptionHandler.reset(new TaviXMLHandler(reader(), &m_application->description));
    }
    else if (name == "groups") {
      m_groupsHandler.reset(new TaviXMLGroups(reader(), &m_application->groups));
    }
    else if (name == "category") {
      m_categoryHandler.reset(new TaviXMLMultipleValues(reader(), &m_application->categories));
    }
    else if (name == "history") {
      m_historyHandler.reset(new TaviXMLHistory(reader(), &m_application->changes));
    }
    else {
      m_ignoreHandler.reset(new TaviXMLIgnore(reader(), name));
    }
  }

  // The root handler keeps the events to the end of the document.
  void TaviXMLApplication::endElement(const XMLCh *, const XMLCh *, const XMLCh *) {
  }
}
