#ifndef MeasuringTesting_h
#define MeasuringTesting_h

#include <QImage>
#include <QRegularExpression>
#include <QString>

namespace Tavi {
  namespace Testing {
    //! A box text with the source files and lines of its errors taken out, as the rendering without them reads.
    inline QString withoutFileLines(QString text) {
      return text.replace(QRegularExpression(" in [^ \n]+ at \\d+\\."), ".");
    }

    //! Whether the picture's pixel is of that colour (alpha ignored).
    inline bool pixelIs(const QImage &image, int x, int y, QRgb colour) {
      return (image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu);
    }
  }
}

#endif
