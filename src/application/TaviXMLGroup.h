#ifndef TaviXMLGroup_h
#define TaviXMLGroup_h

#include <memory>
#include <vector>

#include <QString>

#include "TaviXMLHandler.h"

namespace Tavi {
  struct TaviGroupData;
  class TaviXMLParameter;
  class TaviXMLIgnore;

  //! Reads the `parameter` children of one `group`, one record each.
  class TaviXMLGroup : public TaviXMLHandler {
    public:
      TaviXMLGroup(xercesc::SAX2XMLReader *reader, TaviGroupData *group);
      ~TaviXMLGroup() override;

      void characters(const XMLCh *chars, const XMLSize_t length) override;
      void startElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname,
                        const xercesc::Attributes &attributes) override;
      void endElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname) override;

    private:
      TaviGroupData *m_group;
      std::unique_ptr<TaviXMLParameter> m_parameterHandler;
      std::unique_ptr<TaviXMLIgnore> m_ignoreHandler;
  };
}

#endif
