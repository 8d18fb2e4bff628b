#include "QtExporter.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>

#include "Buffer.h"
#include "ExportDescription.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "PartialFile.h"

namespace Tavi {
  namespace {
    //! The file extension of the formats that have one; the others get none.
    QString extensionOf(const QString &format) {
      if (format == "png") return "png";
      if (format == "jpeg") return "jpg";
      if (format == "tiff") return "tif";
      if (format == "gif") return "gif";
      if (format == "bmp") return "bmp";
      return QString();
    }

    /**
     * PNG's colour image is held as the red, green and blue bytes its rows
     * are written with: Qt's PNG writer gives the same file from them as
     * from 32-bit words, without the words' quarter more memory and without
     * stripping the filler byte from every pixel. The other writers get the
     * words, as they always did.
     */
    QImage::Format imageFormatFor(int channels, const QString &format) {
      switch (channels) {
        case 1:
          return QImage::Format_Indexed8;
        case 3:
          return format == "png" ? QImage::Format_RGB888 : QImage::Format_RGB32;
        default:
          return QImage::Format_ARGB32;
      }
    }

    const char *setterNameFor(int channels) {
      switch (channels) {
        case 1:
          return "grayscale";
        case 3:
          return "RGB";
        default:
          return "RGBA";
      }
    }
  }


  QtExporter::QtExporter(QString format) : m_format(format) {
    setExtension(extensionOf(format));
  }


  QtExporter::~QtExporter() = default;


  bool QtExporter::canWriteFormat(QString format) {
    for (const QByteArray &supported : QImageWriter::supportedImageFormats()) {
      if (QString::fromLatin1(supported) == format) return true;
    }
    return false;
  }


  void QtExporter::initialize(ExportDescription &desc) {
    if (desc.pixelType() != UnsignedByte) {
      throw IException(IException::UnclassifiedError,
                       "Invalid pixel type. The Qt exporter for file type [" + m_format +
                           "] requires an unsigned byte (i.e. 8BIT) output.",
                       TAVI_FILEINFO);
    }
    ImageExporter::initialize(desc);
  }


  void QtExporter::setGrayscale(ExportDescription &desc) {
    prepare(desc, 1);
  }


  void QtExporter::setRgb(ExportDescription &desc) {
    prepare(desc, 3);
  }


  void QtExporter::setRgba(ExportDescription &desc) {
    prepare(desc, 4);
  }


  /**
   * The line writer follows the channel count and the image format the
   * setter, so the two must agree: a colour writer would put 32-bit words
   * into an 8-bit image.
   */
  void QtExporter::prepare(ExportDescription &desc, int channels) {
    if (desc.channelCount() != channels) {
      throw IException(IException::ProgrammerError,
                       QString("A ") + setterNameFor(channels) + " export needs [" +
                           QString::number(channels) + "] channels, not [" +
                           QString::number(desc.channelCount()) + "]",
                       TAVI_FILEINFO);
    }
    initialize(desc);
    checkDataSize(samples(), lines(), channels);
    m_qimage = std::make_unique<QImage>(samples(), lines(), imageFormatFor(channels, m_format));
    if (channels == 1) {
      QVector<QRgb> grays(256);
      for (int i = 0; i < 256; i++) grays[i] = qRgb(i, i, i);
      m_qimage->setColorTable(grays);
    }
  }


  void QtExporter::checkDataSize(qint64 samples, qint64 lines, int bands) {
    const qint64 size = samples * lines * bands;
    if (size > 2147483647LL) {
      throw IException(IException::UserError,
                       "Cube exceeds max size of 2GB. Qimage cannot support that much raw data. "
                       "Your cube is " +
                           toString(double(size) / 1073741824.0, 14) + " GB.",
                       TAVI_FILEINFO);
    }
  }


  unsigned char *QtExporter::imageLine(const std::vector<Buffer *> &in) const {
    const int y = in[0]->Line() - 1;
    if (!m_qimage || m_qimage->isNull() || y < 0 || y >= m_qimage->height()) {
      throw IException(IException::UserError,
                       "Qt has detected your file size as exceeding 2GB. While your image might "
                       "be under 2GB, your image labels are more than likely pushing the file "
                       "size over 2GB.",
                       TAVI_FILEINFO);
    }
    return m_qimage->scanLine(y);
  }


  void QtExporter::writeGrayscale(std::vector<Buffer *> &in) const {
    const double *gray = in[0]->DoubleData();
    clampedLine(&gray, 1, in[0]->size(), imageLine(in));
  }


  void QtExporter::writeRgb(std::vector<Buffer *> &in) const {
    writeColour(in, false);
  }


  void QtExporter::writeRgba(std::vector<Buffer *> &in) const {
    writeColour(in, true);
  }


  void QtExporter::writeColour(std::vector<Buffer *> &in, bool alpha) const {
    if (m_qimage && m_qimage->format() == QImage::Format_RGB888) {
      const double *values[3] = {in[0]->DoubleData(), in[1]->DoubleData(), in[2]->DoubleData()};
      clampedLine(values, 3, in[0]->size(), imageLine(in));
      return;
    }
    QRgb *line = reinterpret_cast<QRgb *>(imageLine(in));
    const Buffer &red = *in[0];
    const Buffer &green = *in[1];
    const Buffer &blue = *in[2];
    for (int i = 0; i < red.size(); i++) {
      const int opacity = alpha ? clampedPixelValue((*in[3])[i]) & 0xFF : 255;
      line[i] = qRgba(clampedPixelValue(red[i]) & 0xFF, clampedPixelValue(green[i]) & 0xFF,
                      clampedPixelValue(blue[i]) & 0xFF, opacity);
    }
  }


  void QtExporter::write(FileName outputName, int quality, QString) {
    checkOutputName(outputName);
    m_quality = quality;
    PartialFile partial(outputName.expanded());
    m_imageDescriptor = partial.descriptor();
    ImageExporter::write(outputName, quality, "none");
    keepImage(partial);
  }


  /**
   * The image is saved whole once its last line is in, before its world
   * file is written. The file is the exporter's own, not the image
   * writer's: the writer leaves its last buffered bytes to a close whose
   * failure it does not report, and a disk that refuses them would leave
   * an image cut short at its end that passes for a whole one.
   */
  void QtExporter::finishImage(const FileName &outputName) {
    const QString path = outputName.expanded();
    // Through the temporary file's own descriptor: an opening of it for
    // writing alone would truncate it (see ReplacementFile).
    QFile file;
    bool saved = file.open(m_imageDescriptor, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    if (saved) {
      QImageWriter writer(&file, m_format.toLatin1());
      if (m_quality >= 0) writer.setQuality(qMin(m_quality, 100));
      saved = writer.write(*m_qimage) && file.flush();
      file.close();
      saved = saved && file.error() == QFileDevice::NoError;
    }
    if (!saved) {
      throw IException(IException::ProgrammerError, "Unable to save [" + path + "] to the disk",
                       TAVI_FILEINFO);
    }
  }
}
