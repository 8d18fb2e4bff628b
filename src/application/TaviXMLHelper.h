#ifndef TaviXMLHelper_h
#define TaviXMLHelper_h

#include <memory>
#include <vector>

#include <QString>

#include "TaviXMLHandler.h"

namespace Tavi {
  struct TaviHelperData;
  class TaviXMLIgnore;

  //! Reads the texts of one helper button.
  class TaviXMLHelper : public TaviXMLHandler {
    public:
      TaviXMLHelper(xercesc::SAX2XMLReader *reader, TaviHelperData *helper);
      ~TaviXMLHelper() override;

      void characters(const XMLCh *chars, const XMLSize_t length) override;
      void startElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname,
                        const xercesc::Attributes &attributes) override;
      void endElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname) override;

    private:
      TaviHelperData *m_helper;
      std::unique_ptr<TaviXMLHandler> m_textHandler;
      std::unique_ptr<TaviXMLIgnore> m_ignoreHandler;
  };
}

#endif
