#ifndef QtImporter_h
#define QtImporter_h

#include <memory>

#include "ImageImporter.h"

class QImage;

namespace Tavi {
  /**
   * Imports any image that Qt's reader loads (PNG, JPEG, BMP, GIF and the
   * formats of its plug-ins), held whole as a QImage. Its grey value of a
   * colour pixel weighs green most, (11 R + 16 G + 5 B) / 32, as Qt's own
   * grey conversion does, unlike the TIFF and JPEG 2000 importers.
   */
  class QtImporter : public ImageImporter {
    public:
      explicit QtImporter(FileName inputName);
      ~QtImporter() override;

    protected:
      bool isGrayscale() const override;
      bool isRgb() const override;
      bool isArgb() const override;

      void updateRawBuffer(int line, int band) const override;
      int getPixel(int sample, int line) const override;

      int getGray(int pixel) const override;
      int getRed(int pixel) const override;
      int getGreen(int pixel) const override;
      int getBlue(int pixel) const override;
      int getAlpha(int pixel) const override;

    private:
      std::unique_ptr<QImage> m_qimage;
  };
}

#endif
