/*
 * Decodes the whole image on construction, throwing if Qt cannot load it; getPixel then hands out
 * packed colours that the channel methods take apart.
 */
#include "QtImporter.h"

#include <QImage>

#include "IException.h"

namespace Tavi {
  QtImporter::QtImporter(FileName inputName)
      : ImageImporter(inputName), m_qimage(std::make_unique<QImage>()) {
    const QString path = inputName.expanded();
    if (!m_qimage->load(path)) {
      throw IException(IException::UserError,
                       "The file [" + path + "] does not contain a recognized image format",
                       TAVI_FILEINFO);
    }
    setSamples(m_qimage->width());
    setLines(m_qimage->height());
    setDefaultBands();
  }


  QtImporter::~QtImporter() = default;


  bool QtImporter::isGrayscale() const {
    return m_qimage->isGrayscale();
  }


  bool QtImporter::isArgb() const {
    return m_qimage->hasAlphaChannel();
  }


  bool QtImporter::isRgb() const {
    return !isGrayscale() && !isArgb();
  }


  // Nothing to fetch per line, as the constructor has already loaded every pixel.
  void QtImporter::updateRawBuffer(int, int) const {}


  int QtImporter::getPixel(int sample, int line) const {
    // An opaque pixel's top byte is 255, so this int is negative; the channel methods cast it back
    // to QRgb.
    return int(m_qimage->pixel(sample, line));
  }


  int QtImporter::getGray(int pixel) const {
    // The weights add up to 32, so white stays 255; pure red gives 2805 >> 5 = 87, rounded down.
    return (11 * getRed(pixel) + 16 * getGreen(pixel) + 5 * getBlue(pixel)) >> 5;
  }


  int QtImporter::getRed(int pixel) const {
    return qRed(QRgb(pixel));
  }


  int QtImporter::getGreen(int pixel) const {
    return qGreen(QRgb(pixel));
  }


  int QtImporter::getBlue(int pixel) const {
    return qBlue(QRgb(pixel));
  }


  int QtImporter::getAlpha(int pixel) const {
    return qAlpha(QRgb(pixel));
  }
}
