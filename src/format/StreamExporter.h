#ifndef StreamExporter_h
#define StreamExporter_h

#include "ImageExporter.h"

namespace Tavi {
  /**
   * The exporters that emit the image line by line through a line buffer of
   * their own (TIFF and JPEG 2000): each line's clamped values are put into
   * the buffer sample by sample, channel by channel, and the buffer is then
   * written as one line.
   */
  class StreamExporter : public ImageExporter {
    public:
      StreamExporter();
      ~StreamExporter() override;

      void setGrayscale(ExportDescription &desc) override;
      void setRgb(ExportDescription &desc) override;
      void setRgba(ExportDescription &desc) override;

    protected:
      void initialize(ExportDescription &desc) override;

      void writeGrayscale(std::vector<Buffer *> &in) const override;
      void writeRgb(std::vector<Buffer *> &in) const override;
      void writeRgba(std::vector<Buffer *> &in) const override;

      virtual void createBuffer() = 0;
      //! Puts an output value of a channel (both 0-based) at a sample into the line buffer.
      virtual void setBuffer(int sample, int channel, int value) const = 0;
      //! Writes the line buffer as the 0-based line.
      virtual void writeLine(int line) const = 0;

      //! Refuses an output type that the line buffers cannot hold (8- and 16-bit only).
      [[noreturn]] void failInvalidPixelType() const;

    private:
      void writeChannels(std::vector<Buffer *> &in, int channels) const;
  };
}

#endif
