/*
 * Turns each image line into one write of a line buffer that the subclass owns. Every setter ends
 * in initialize, which makes that buffer, and every write method passes its channel count to
 * writeChannels, which fills the buffer and sends it out.
 */
#include "StreamExporter.h"

#include "Buffer.h"
#include "IException.h"

namespace Tavi {
  StreamExporter::StreamExporter() = default;


  StreamExporter::~StreamExporter() = default;


  void StreamExporter::setGrayscale(ExportDescription &desc) {
    initialize(desc);
  }


  void StreamExporter::setRgb(ExportDescription &desc) {
    initialize(desc);
  }


  void StreamExporter::setRgba(ExportDescription &desc) {
    initialize(desc);
  }


  void StreamExporter::initialize(ExportDescription &desc) {
    // createBuffer follows the base's setup because a subclass may size its buffer from samples(),
    // bands() and pixelType(), as TiffExporter does.
    ImageExporter::initialize(desc);
    createBuffer();
  }


  void StreamExporter::writeGrayscale(std::vector<Buffer *> &in) const {
    writeChannels(in, 1);
  }


  void StreamExporter::writeRgb(std::vector<Buffer *> &in) const {
    writeChannels(in, 3);
  }


  void StreamExporter::writeRgba(std::vector<Buffer *> &in) const {
    writeChannels(in, 4);
  }


  bool StreamExporter::setBufferLine(const std::vector<Buffer *> &, int) const {
    return false;
  }


  // Needs at least that many buffers in the vector, none shorter than the first, whose size and
  // line number stand for all.
  void StreamExporter::writeChannels(std::vector<Buffer *> &in, int channels) const {
    const Buffer &first = *in[0];
    if (setBufferLine(in, channels)) {
      writeLine(first.Line() - 1);
      return;
    }
    for (int i = 0; i < first.size(); i++) {
      for (int channel = 0; channel < channels; channel++) {
        // With three bands, sample 2 lands at indexes 6, 7 and 8 of TiffExporter's raster.
        setBuffer(i, channel, outputPixelValue((*in[size_t(channel)])[i]));
      }
    }
    writeLine(first.Line() - 1);
  }


  void StreamExporter::failInvalidPixelType() const {
    throw IException(IException::ProgrammerError,
                     "Invalid pixel type for data [" + QString::number(int(pixelType())) + "]",
                     TAVI_FILEINFO);
  }
}
