#ifndef StreamExporter_h
#define StreamExporter_h

#include "ImageExporter.h"

namespace Tavi {
  /**
   * The exporters that emit the image line by line through a line buffer of
   * their own (TIFF and JPEG 2000): each line's clamped values are put into
   * the buffer sample by sample, channel by channel, and the buffer is then
   * written as one line. The TIFF and JPEG 2000 writers take a whole line
   * at once, without two virtual calls for every value.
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

      /**
       * Puts a whole line of the first channels into the line buffer at
       * once, each value as outputPixelValue gives it; false when the
       * exporter has no such form, and then setBuffer takes the values one
       * at a time. A line buffer filled either way holds the same bytes. An
       * exporter that changes outputPixelValue must not take this form.
       */
      virtual bool setBufferLine(const std::vector<Buffer *> &in, int channels) const;

      //! Refuses an output type that the line buffers cannot hold (8- and 16-bit only).
      [[noreturn]] void failInvalidPixelType() const;

    private:
      void writeChannels(std::vector<Buffer *> &in, int channels) const;
  };
}

#endif
