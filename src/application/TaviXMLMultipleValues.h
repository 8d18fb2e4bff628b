/*
 * Declares the handler that reads item lists for both parameters and list options, writing into a
 * vector that the caller owns.
 */
#ifndef TaviXMLMultipleValues_h
#define TaviXMLMultipleValues_h

#include <memory>
#include <vector>

#include <QString>

#include "TaviXMLHandler.h"

namespace Tavi {
  class TaviXMLIgnore;

  //! Reads the `item` children of a list element into one list of texts.
  class TaviXMLMultipleValues : public TaviXMLHandler {
    public:
      TaviXMLMultipleValues(xercesc::SAX2XMLReader *reader, std::vector<QString> *values);
      ~TaviXMLMultipleValues() override;

      void characters(const XMLCh *chars, const XMLSize_t length) override;
      void startElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname,
                        const xercesc::Attributes &attributes) override;
      void endElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname) override;

    private:
      // Not cleared at the start, so values already in the vector stay in front of the new ones.
      std::vector<QString> *m_values;
      std::unique_ptr<TaviXMLHandler> m_itemHandler;
      std::unique_ptr<TaviXMLIgnore> m_ignoreHandler;
  };
}

#endif
