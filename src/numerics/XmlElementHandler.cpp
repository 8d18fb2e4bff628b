/*
 * Walks a stream reader through one element, passing its events to the derived class's callbacks,
 * and throws if the element cannot be read to its end.
 */
#include "XmlElementHandler.h"

#include <QXmlStreamReader>

#include "IException.h"
#include "IString.h"

namespace Tavi {

  XmlElementHandler::~XmlElementHandler() = default;

  void XmlElementHandler::read(QXmlStreamReader &reader, const QString &elementName) {
    if (reader.isStartElement() || reader.readNextStartElement()) {
      int depth = 0;
      while (!reader.atEnd()) {
        if (reader.isStartElement()) {
          depth++;
          startElement(reader);
        }
        else if (reader.isCharacters()) {
          characters(reader);
        }
        else if (reader.isEndElement()) {
          endElement(reader);
          // With b nested in a, depth runs 1, 2, 1, 0; returning before readNext leaves the reader
          // on a's end.
          if (--depth == 0) return;
        }
        reader.readNext();
      }
    }

    // Reached when no start element was found, or parsing stopped before depth returned to 0.
    QString problem = reader.hasError() ? reader.errorString() : QString("no element found");
    throw IException(IException::UserError,
                     "Unable to read the [" + elementName + "] element at line [" +
                     toString(qint64(reader.lineNumber())) + "]: " + problem,
                     TAVI_FILEINFO);
  }
}
