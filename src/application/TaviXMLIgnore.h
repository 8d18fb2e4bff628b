#ifndef TaviXMLIgnore_h
#define TaviXMLIgnore_h

#include <QString>

#include "TaviXMLHandler.h"

namespace Tavi {
  /**
   * Swallows an element that the description reader does not know where it
   * stands, with everything inside it, so that unknown or misplaced markup
   * never disturbs the records around it.
   */
  class TaviXMLIgnore : public TaviXMLHandler {
    public:
      TaviXMLIgnore(xercesc::SAX2XMLReader *reader, const QString &elementName);
      ~TaviXMLIgnore() override;

      void characters(const XMLCh *chars, const XMLSize_t length) override;
      void startElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname,
                        const xercesc::Attributes &attributes) override;
      void endElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname) override;

    private:
      QString m_elementName;
      //! Elements of the same name open inside the swallowed one.
      int m_nestedNamesakes;
  };
}

#endif
