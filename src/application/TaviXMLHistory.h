/*
 * Declares the handler that fills a vector of change records owned by its caller, with one child
 * handler for a change's text and one for elements to be skipped.
 */
#ifndef TaviXMLHistory_h
#define TaviXMLHistory_h

#include <memory>
#include <vector>

#include <QString>

#include "TaviXMLHandler.h"

namespace Tavi {
  struct TaviChangeData;
  class TaviXMLIgnore;

  //! Reads the `change` children of `history`: who, when, and the text of the change.
  class TaviXMLHistory : public TaviXMLHandler {
    public:
      TaviXMLHistory(xercesc::SAX2XMLReader *reader, std::vector<TaviChangeData> *changes);
      // The definition must stay where TaviXMLIgnore is a complete type, or the unique_ptr to it
      // could not be destroyed.
      ~TaviXMLHistory() override;

      void characters(const XMLCh *chars, const XMLSize_t length) override;
      void startElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname,
                        const xercesc::Attributes &attributes) override;
      void endElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname) override;

    private:
      // Borrowed from the caller, and must outlive this handler.
      std::vector<TaviChangeData> *m_changes;
      std::unique_ptr<TaviXMLHandler> m_textHandler;
      std::unique_ptr<TaviXMLIgnore> m_ignoreHandler;
  };
}

#endif
