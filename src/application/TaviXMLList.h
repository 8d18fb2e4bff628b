/*
 * Declares the handler for a single list option, which writes into a record it does not own and
 * keeps child handlers for texts, for item lists and for unknown elements.
 */
#ifndef TaviXMLList_h
#define TaviXMLList_h

#include <memory>
#include <vector>

#include <QString>

#include "TaviXMLHandler.h"

namespace Tavi {
  struct TaviListOptionData;
  class TaviXMLIgnore;
  class TaviXMLMultipleValues;

  //! Reads one list option of a parameter: its texts and the parameters it excludes or requires.
  class TaviXMLList : public TaviXMLHandler {
    public:
      TaviXMLList(xercesc::SAX2XMLReader *reader, TaviListOptionData *option);
      ~TaviXMLList() override;

      void characters(const XMLCh *chars, const XMLSize_t length) override;
      void startElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname,
                        const xercesc::Attributes &attributes) override;
      void endElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname) override;

    private:
      // Points at an entry of the parameter's listOptions vector, so no option may be added there
      // while this handler is at work.
      TaviListOptionData *m_option;
      std::unique_ptr<TaviXMLHandler> m_textHandler;
      std::unique_ptr<TaviXMLMultipleValues> m_itemsHandler;
      std::unique_ptr<TaviXMLIgnore> m_ignoreHandler;
  };
}

#endif
