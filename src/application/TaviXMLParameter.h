#ifndef TaviXMLParameter_h
#define TaviXMLParameter_h

#include <memory>
#include <vector>

#include <QString>

#include "TaviXMLHandler.h"

namespace Tavi {
  struct TaviParameterData;
  class TaviXMLHelpers;
  class TaviXMLIgnore;
  class TaviXMLList;
  class TaviXMLMultipleValues;

  /**
   * Reads one `parameter`: its texts, its lists of defaults and of related
   * parameters, its list options and its helper buttons. A `list` element is
   * transparent: its children are read as if they stood in the parameter.
   */
  class TaviXMLParameter : public TaviXMLHandler {
    public:
      TaviXMLParameter(xercesc::SAX2XMLReader *reader, TaviParameterData *parameter);
      ~TaviXMLParameter() override;

      void characters(const XMLCh *chars, const XMLSize_t length) override;
      void startElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname,
                        const xercesc::Attributes &attributes) override;
      void endElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname) override;

    private:
      QString *textField(const QString &elementName) const;
      std::vector<QString> *listField(const QString &elementName) const;

      TaviParameterData *m_parameter;
      std::unique_ptr<TaviXMLHandler> m_textHandler;
      std::unique_ptr<TaviXMLMultipleValues> m_itemsHandler;
      std::unique_ptr<TaviXMLIgnore> m_ignoreHandler;
      std::unique_ptr<TaviXMLList> m_optionHandler;
      std::unique_ptr<TaviXMLHelpers> m_helpersHandler;
  };
}

#endif
