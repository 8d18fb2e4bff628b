#ifndef XmlElementHandler_h
#define XmlElementHandler_h

#include <QString>

class QXmlStreamReader;

namespace Tavi {
  /**
   * Base of the readers that fill an object from the XML element it saved
   * itself as. read() hands the events of one element, from its start to its
   * end, to the three callbacks, which see the reader positioned on the event;
   * nested elements arrive at any depth, so a derived handler matches its
   * fields by name wherever they sit.
   */
  class XmlElementHandler {
    public:
      virtual ~XmlElementHandler();

      /**
       * Reads the element the reader stands on (or the next one, when it
       * stands before any) and leaves the reader on that element's end.
       * elementName names the element in the error raised for broken XML.
       */
      void read(QXmlStreamReader &reader, const QString &elementName);

    protected:
      virtual void startElement(const QXmlStreamReader &reader) = 0;
      virtual void characters(const QXmlStreamReader &reader) = 0;
      virtual void endElement(const QXmlStreamReader &reader) = 0;
  };
}

#endif
