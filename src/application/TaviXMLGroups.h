#ifndef TaviXMLGroups_h
#define TaviXMLGroups_h

#include <memory>
#include <vector>

#include <QString>

#include "TaviXMLHandler.h"

namespace Tavi {
  struct TaviGroupData;
  class TaviXMLGroup;
  class TaviXMLIgnore;

  //! Reads the `group` children of `groups`, one record each.
  class TaviXMLGroups : public TaviXMLHandler {
    public:
      TaviXMLGroups(xercesc::SAX2XMLReader *reader, std::vector<TaviGroupData> *groups);
      ~TaviXMLGroups() override;

      void characters(const XMLCh *chars, const XMLSize_t length) override;
      void startElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname,
                        const xercesc::Attributes &attributes) override;
      void endElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname) override;

    private:
      std::vector<TaviGroupData> *m_groups;
      std::unique_ptr<TaviXMLGroup> m_groupHandler;
      std::unique_ptr<TaviXMLIgnore> m_ignoreHandler;
  };
}

#endif
