#ifndef XmlElementTextHandler_h
#define XmlElementTextHandler_h

#include <QString>

#include "XmlStackedHandler.h"

namespace Tavi {

  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  /**
   * Base of the handlers of objects that keep their fields as the text of
   * simple elements. It gathers the text of each element, which the parser
   * may hand over in pieces, and passes it on when the element ends, so that
   * a derived handler only says which field an element fills. An element
   * without text is passed over and leaves its field as it was.
   */
  class XmlElementTextHandler : public XmlStackedHandler {
    public:
      bool startElement(const QString &namespaceURI, const QString &localName,
                        const QString &qName, const QXmlAttributes &atts) override;
      bool characters(const QString &ch) override;
      bool endElement(const QString &namespaceURI, const QString &localName,
                      const QString &qName) override;

    protected:
      //! Takes the whole text of an element that has just ended and held some.
      virtual void readElementText(const QString &localName, const QString &qName,
                                   const QString &text) = 0;

    private:
      QString m_characters;
  };

  QT_WARNING_POP
}

#endif
