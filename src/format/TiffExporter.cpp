#include "TiffExporter.h"

#include <cstdint>
#include <cstring>
#include <new>

#include <QFile>

#include <tiffio.h>

#include <fcntl.h>
#include <unistd.h>

#include "Buffer.h"
#include "FileName.h"
#include "IException.h"
#include "PartialFile.h"

namespace Tavi {
  namespace {
    std::uint16_t compressionTag(const QString &compression) {
      if (compression == "packbits") return COMPRESSION_PACKBITS;
      if (compression == "lzw") return COMPRESSION_LZW;
      if (compression == "deflate") return COMPRESSION_ADOBE_DEFLATE;
      if (compression == "none") return COMPRESSION_NONE;
      throw IException(IException::ProgrammerError,
                       "Invalid TIFF compression algorithm: " + compression, TAVI_FILEINFO);
    }
  }


  TiffExporter::TiffExporter() : m_image(nullptr) {
    setExtension("tif");
  }


  TiffExporter::~TiffExporter() {
    if (m_image) TIFFClose(m_image);
  }


  bool TiffExporter::canWriteFormat(QString format) {
    return format == "tiff";
  }


  void TiffExporter::createBuffer() {
    const size_t sampleBytes = pixelType() == UnsignedByte ? 1 : 2;
    try {
      // Held as words, so that 16-bit lines are written as words; bytes may alias them.
      m_raster.assign((size_t(samples()) * size_t(bands()) * sampleBytes + 1) / 2, 0);
    }
    catch (const std::bad_alloc &) {
      throw IException(IException::UnclassifiedError, "Could not allocate enough memory",
                       TAVI_FILEINFO);
    }
  }


  void TiffExporter::setBuffer(int sample, int channel, int value) const {
    const size_t index = size_t(sample) * size_t(bands()) + size_t(channel);
    switch (pixelType()) {
      case UnsignedByte:
        reinterpret_cast<unsigned char *>(m_raster.data())[index] =
            static_cast<unsigned char>(value);
        break;
      case UnsignedWord:
      case SignedWord:
        // Stored in the machine's order; libtiff records that order in the header.
        m_raster[index] = static_cast<std::uint16_t>(value);
        break;
      default:
        failInvalidPixelType();
    }
  }


  //! The pixel-interleaved line of every channel at once, as setBuffer stores each value.
  bool TiffExporter::setBufferLine(const std::vector<Buffer *> &in, int channels) const {
    const double *values[4];
    for (int channel = 0; channel < channels; channel++) {
      values[channel] = in[size_t(channel)]->DoubleData();
    }
    if (pixelType() == UnsignedByte) {
      clampedLine(values, channels, in[0]->size(), reinterpret_cast<unsigned char *>(m_raster.data()));
    }
    else if (pixelType() == UnsignedWord || pixelType() == SignedWord) {
      clampedLine(values, channels, in[0]->size(), m_raster.data());
    }
    else {
      failInvalidPixelType();
    }
    return true;
  }


  void TiffExporter::writeLine(int line) const {
    if (TIFFWriteScanline(m_image, m_raster.data(), std::uint32_t(line), 0) != 1) {
      throw IException(IException::ProgrammerError, "Could not write image", TAVI_FILEINFO);
    }
  }


  void TiffExporter::write(FileName outputName, int quality, QString compression) {
    const std::uint16_t compressionValue = compressionTag(compression);
    checkOutputName(outputName);
    const QString path = outputName.expanded();
    PartialFile partial(path);
    // libtiff closes the descriptor it is given: a duplicate of the
    // temporary file's own, which a TIFFOpen of its name would truncate.
    const int descriptor = ::fcntl(partial.descriptor(), F_DUPFD_CLOEXEC, 0);
    m_image = descriptor < 0
                  ? nullptr
                  : TIFFFdOpen(descriptor, QFile::encodeName(path).constData(), "w");
    if (!m_image) {
      if (descriptor >= 0) ::close(descriptor);
      throw IException(IException::ProgrammerError, "Could not open output image",
                       TAVI_FILEINFO);
    }
    TIFFSetField(m_image, TIFFTAG_IMAGEWIDTH, std::uint32_t(samples()));
    TIFFSetField(m_image, TIFFTAG_IMAGELENGTH, std::uint32_t(lines()));
    TIFFSetField(m_image, TIFFTAG_ROWSPERSTRIP, std::uint32_t(1));
    TIFFSetField(m_image, TIFFTAG_COMPRESSION, compressionValue);
    TIFFSetField(m_image, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(m_image, TIFFTAG_PHOTOMETRIC,
                 bands() == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(m_image, TIFFTAG_BITSPERSAMPLE, pixelType() == UnsignedByte ? 8 : 16);
    TIFFSetField(m_image, TIFFTAG_SAMPLESPERPIXEL, bands());

    try {
      ImageExporter::write(outputName, quality, "none");
    }
    catch (IException &) {
      closeImage();
      throw;
    }
    keepImage(partial);
  }


  /**
   * The directory and whatever libtiff still buffers go out here, so that
   * a full disk is an error of the export, not a truncated file that the
   * destructor's close cannot report.
   */
  void TiffExporter::finishImage(const FileName &outputName) {
    const bool flushed = TIFFFlush(m_image) == 1;
    closeImage();
    if (!flushed) {
      throw IException(IException::IoError,
                       "Could not write image [" + outputName.expanded() + "]", TAVI_FILEINFO);
    }
  }


  void TiffExporter::closeImage() {
    if (m_image) {
      TIFFClose(m_image);
      m_image = nullptr;
    }
  }
}
