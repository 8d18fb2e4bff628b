/*
 * Declares the SAX handler to which the parameter handler lends its vector of helper records,
 * together with the child handlers it owns.
 */
#ifndef TaviXMLHelpers_h
#define TaviXMLHelpers_h

#include <memory>
#include <vector>

#include <QString>

#include "TaviXMLHandler.h"

namespace Tavi {
  struct TaviHelperData;
  class TaviXMLHelper;
  class TaviXMLIgnore;

  //! Reads the `helper` children of a parameter's `helpers`, one record each.
  class TaviXMLHelpers : public TaviXMLHandler {
    public:
      TaviXMLHelpers(xercesc::SAX2XMLReader *reader, std::vector<TaviHelperData> *helpers);
      // Defined out of line, since the unique_ptr members can delete the two child handlers only
      // where their types are complete.
      ~TaviXMLHelpers() override;

      void characters(const XMLCh *chars, const XMLSize_t length) override;
      void startElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname,
                        const xercesc::Attributes &attributes) override;
      void endElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname) override;

    private:
      // Not owned: it points into the parameter record, which must outlive this handler.
      std::vector<TaviHelperData> *m_helpers;
      std::unique_ptr<TaviXMLHelper> m_helperHandler;
      std::unique_ptr<TaviXMLIgnore> m_ignoreHandler;
  };
}

#endif
