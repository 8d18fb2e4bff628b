/*
 * Feeds an image to the JP2 encoder one line of all channels at a time. setBuffer or setBufferLine
 * fills a line buffer per channel, and writeLine passes the encoder pointers to those same
 * buffers, so no line is copied here. write() must create and open the encoder before it hands
 * over to the base class, because writeLine and finishImage use it unchecked.
 */
#include "JP2Exporter.h"

#include <cstdint>

#include "Buffer.h"
#include "FileName.h"
#include "IException.h"
#include "JP2Encoder.h"
#include "PartialFile.h"

namespace Tavi {
  JP2Exporter::JP2Exporter() {
    setExtension("jp2");
  }


  JP2Exporter::~JP2Exporter() = default;


  bool JP2Exporter::canWriteFormat(QString format) {
    // The comparison is case-sensitive, so "JP2" is refused.
    return format == "jp2";
  }


  void JP2Exporter::createBuffer() {
    if (pixelType() == UnsignedByte) {
      m_bytes.assign(size_t(bands()), std::vector<unsigned char>(size_t(samples())));
      // The pointers are taken only after the outer vector has its full size. Resizing a line
      // afterwards would leave its pointer dangling.
      for (std::vector<unsigned char> &line : m_bytes) m_byteLines.push_back(line.data());
    }
    else {
      m_words.assign(size_t(bands()), std::vector<short>(size_t(samples())));
      for (std::vector<short> &line : m_words) m_wordLines.push_back(line.data());
    }
  }


  void JP2Exporter::setBuffer(int sample, int channel, int value) const {
    switch (pixelType()) {
      case UnsignedByte:
        m_bytes[size_t(channel)][size_t(sample)] = static_cast<unsigned char>(value);
        break;
      case UnsignedWord:
      case SignedWord:
        // An unsigned 40000 is held as -25536, which has the same 16 bits. The encoder is told the
        // pixel type when it is constructed.
        m_words[size_t(channel)][size_t(sample)] = static_cast<short>(value);
        break;
      default:
        failInvalidPixelType();
    }
  }


  //! The line of every channel, a channel at a time, each value as setBuffer would store it.
  bool JP2Exporter::setBufferLine(const std::vector<Buffer *> &in, int channels) const {
    // The first channel's length serves for all of them, so the other buffers must be at least as
    // long, and none may exceed the line buffers.
    const int count = in[0]->size();
    for (int channel = 0; channel < channels; channel++) {
      const double *values = in[size_t(channel)]->DoubleData();
      if (pixelType() == UnsignedByte) {
        clampedLine(&values, 1, count, m_bytes[size_t(channel)].data());
      }
      else if (pixelType() == UnsignedWord || pixelType() == SignedWord) {
        // A short may be reached through its unsigned type: the same bits.
        clampedLine(&values, 1, count,
                    reinterpret_cast<std::uint16_t *>(m_words[size_t(channel)].data()));
      }
      else {
        failInvalidPixelType();
      }
    }
    return true;
  }


  void JP2Exporter::writeLine(int) const {
    if (pixelType() == UnsignedByte) {
      m_encoder->Write(m_byteLines.data());
    }
    else {
      m_encoder->Write(m_wordLines.data());
    }
  }


  void JP2Exporter::write(FileName outputName, int quality, QString) {
    checkOutputName(outputName);
    // Also a complete image goes when its world file cannot be written.
    PartialFile partial(outputName.expanded());
    m_encoder = std::make_unique<JP2Encoder>(partial.path(), unsigned(samples()),
                                             unsigned(lines()), unsigned(bands()), pixelType());
    m_encoder->OpenFile();
    try {
      ImageExporter::write(outputName, quality, "none");
    }
    catch (IException &) {
      // The encoder removes the file it could not complete.
      m_encoder.reset();
      throw;
    }
    // Reached only when the base class's write has returned normally; after an exception the
    // partial file is never kept.
    keepImage(partial);
  }


  void JP2Exporter::finishImage(const FileName &) {
    m_encoder->Close();
  }
}
