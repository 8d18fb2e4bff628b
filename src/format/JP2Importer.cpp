/*
 * Serves the components of a JPEG 2000 file as grey, RGB or ARGB pixels. Opening the file sets the
 * image dimensions and allocates one line buffer per component; updateRawBuffer then refills those
 * buffers, and the channel getters read from them. The "pixel" the getters take is just a sample
 * index, so it has meaning only for the line decoded last. The decoder is given no line number, so
 * lines have to be requested in order.
 */
#include "JP2Importer.h"

#include "IException.h"
#include "JP2Decoder.h"

namespace Tavi {
  JP2Importer::JP2Importer(FileName inputName)
      : ImageImporter(inputName), m_pixelType(None) {
    const QString path = inputName.expanded();
    try {
      open(path);
    }
    catch (IException &) {
      throw IException(IException::ProgrammerError,
                       "The file [" + path + "] cannot be opened as a JPEG 2000 file",
                       TAVI_FILEINFO);
    }
  }


  JP2Importer::~JP2Importer() = default;


  void JP2Importer::open(const QString &path) {
    m_decoder = std::make_unique<JP2Decoder>(path);
    m_decoder->OpenFile();
    // The dimensions come from the opened decoder and must be set before the buffers below, which
    // are sized by samples().
    setSamples(m_decoder->SampleCount());
    setLines(m_decoder->LineCount());
    setBands(m_decoder->BandCount());

    if (m_decoder->PixelBytes() == 1) {
      m_pixelType = UnsignedByte;
      m_bytes.assign(size_t(m_decoder->BandCount()),
                     std::vector<unsigned char>(size_t(samples())));
      for (std::vector<unsigned char> &line : m_bytes) m_byteLines.push_back(line.data());
    }
    else if (m_decoder->PixelBytes() == 2) {
      // Both word types share the short buffers; the type chosen here decides how getFromBuffer
      // interprets the stored bits.
      m_pixelType = m_decoder->IsSigned() ? SignedWord : UnsignedWord;
      m_words.assign(size_t(m_decoder->BandCount()), std::vector<short>(size_t(samples())));
      for (std::vector<short> &line : m_words) m_wordLines.push_back(line.data());
    }
    else {
      throw IException(IException::UserError,
                       "The file [" + path + "] contains unsupported data type", TAVI_FILEINFO);
    }
  }


  // This test and the two after it compare exact component counts, so a file of two or of five
  // components satisfies none of them.
  bool JP2Importer::isGrayscale() const {
    return m_decoder->BandCount() == 1;
  }


  bool JP2Importer::isRgb() const {
    return m_decoder->BandCount() == 3;
  }


  bool JP2Importer::isArgb() const {
    return m_decoder->BandCount() == 4;
  }


  void JP2Importer::updateRawBuffer(int, int band) const {
    // One Read fills the buffers for every component. For a three-component file, bands 2 and 3
    // return here; reading again for them would move the decoder on and mix lines.
    if (band != 1) return;
    // The line buffers hold the file's components alone, so no more bands can be served.
    if (bands() > m_decoder->BandCount()) {
      throw IException(IException::ProgrammerError,
                       "Cannot import [" + QString::number(bands()) +
                           "] bands from the JPEG 2000 file [" + filename().expanded() +
                           "] of [" + QString::number(m_decoder->BandCount()) + "] components",
                       TAVI_FILEINFO);
    }
    if (m_pixelType == UnsignedByte) {
      m_decoder->Read(m_byteLines.data());
    }
    else {
      m_decoder->Read(m_wordLines.data());
    }
  }


  // The line is ignored because the buffers hold a single line, the current one.
  int JP2Importer::getPixel(int sample, int) const {
    return sample;
  }


  // Components count from 0 here, while updateRawBuffer counts bands from 1.
  int JP2Importer::getFromBuffer(int sample, int component) const {
    switch (m_pixelType) {
      case UnsignedByte:
        return m_bytes[size_t(component)][size_t(sample)];
      case UnsignedWord:
        // The cast undoes the signed storage: 40000 is held as -25536 and would otherwise widen to
        // that negative int.
        return static_cast<unsigned short>(m_words[size_t(component)][size_t(sample)]);
      case SignedWord:
        return m_words[size_t(component)][size_t(sample)];
      default:
        throw IException(IException::ProgrammerError,
                         "Unknown pixel type [" + QString::number(int(m_pixelType)) + "]",
                         TAVI_FILEINFO);
    }
  }


  int JP2Importer::getGray(int pixel) const {
    return isGrayscale() ? getFromBuffer(pixel, 0) : convertRgbToGray(pixel);
  }


  int JP2Importer::getRed(int pixel) const {
    return getFromBuffer(pixel, 0);
  }


  int JP2Importer::getGreen(int pixel) const {
    return getFromBuffer(pixel, 1);
  }


  int JP2Importer::getBlue(int pixel) const {
    return getFromBuffer(pixel, 2);
  }


  // Index 3 exists only in a file of at least four components, and the access is unchecked, so
  // isArgb() should hold before this is called.
  int JP2Importer::getAlpha(int pixel) const {
    return getFromBuffer(pixel, 3);
  }
}
