#ifndef TaviXMLApplication_h
#define TaviXMLApplication_h

#include <memory>
#include <vector>

#include <QString>

#include "TaviXMLHandler.h"

namespace Tavi {
  struct TaviAmlData;
  class TaviXMLGroups;
  class TaviXMLHistory;
  class TaviXMLIgnore;
  class TaviXMLMultipleValues;

  /**
   * The root of the handler stack: reads the program's name, brief,
   * description, categories, parameter groups and change history. It stays
   * in control for the whole document and never hands back.
   */
  class TaviXMLApplication : public TaviXMLHandler {
    public:
      TaviXMLApplication(xercesc::SAX2XMLReader *reader, TaviAmlData *application);
      ~TaviXMLApplication() override;

      void characters(const XMLCh *chars, const XMLSize_t length) override;
      void startElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname,
                        const xercesc::Attributes &attributes) override;
      void endElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname) override;

    private:
      TaviAmlData *m_application;
      std::unique_ptr<TaviXMLHandler> m_briefHandler;
      std::unique_ptr<TaviXMLHandler> m_descriptionHandler;
      std::unique_ptr<TaviXMLGroups> m_groupsHandler;
      std::unique_ptr<TaviXMLMultipleValues> m_categoryHandler;
      std::unique_ptr<TaviXMLIgnore> m_ignoreHandler;
      std::unique_ptr<TaviXMLHistory> m_historyHandler;
  };
}

#endif
