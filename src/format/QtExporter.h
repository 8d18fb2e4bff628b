#ifndef QtExporter_h
#define QtExporter_h

#include <memory>

#include "ImageExporter.h"

class QImage;

namespace Tavi {
  /**
   * Writes one, three or four 8-bit channels in any format Qt's image
   * writer supports (PNG, JPEG, BMP and the formats of its plug-ins). The
   * image is filled in memory line by line and saved at the end, so it is
   * refused before it is made when it would exceed the 2 GiB a QImage holds.
   */
  class QtExporter : public ImageExporter {
    public:
      explicit QtExporter(QString format);
      ~QtExporter() override;

      //! Whether Qt's writer lists the format, compared exactly (callers lower-case it).
      static bool canWriteFormat(QString format);

      // Each setter needs its own channel count: the image's format follows the setter.
      void setGrayscale(ExportDescription &desc) override;
      void setRgb(ExportDescription &desc) override;
      void setRgba(ExportDescription &desc) override;

      //! The quality is Qt's (0 to 100, -1 its default); the compression has no effect.
      void write(FileName outputName, int quality = 100, QString compression = "none") override;

    protected:
      void initialize(ExportDescription &desc) override;
      //! Refuses an image of more than 2,147,483,647 bytes.
      void checkDataSize(qint64 samples, qint64 lines, int bands);

      void writeGrayscale(std::vector<Buffer *> &in) const override;
      void writeRgb(std::vector<Buffer *> &in) const override;
      void writeRgba(std::vector<Buffer *> &in) const override;
      void finishImage(const FileName &outputName) override;

    private:
      void prepare(ExportDescription &desc, int channels);
      void writeColour(std::vector<Buffer *> &in, bool alpha) const;
      //! The image line of the buffers; refused when Qt could not make the image.
      unsigned char *imageLine(const std::vector<Buffer *> &in) const;

      std::unique_ptr<QImage> m_qimage;
      QString m_format;
      int m_quality = 100;
      //! The descriptor of the file the image is written into until it takes its name.
      int m_imageDescriptor = -1;
  };
}

#endif
