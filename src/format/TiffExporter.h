#ifndef TiffExporter_h
#define TiffExporter_h

#include <cstdint>
#include <vector>

#include "StreamExporter.h"

typedef struct tiff TIFF;

namespace Tavi {
  /**
   * Writes one, three or four channels as an 8- or 16-bit TIFF through
   * libtiff, one scanline per image line, pixel-interleaved, with PackBits,
   * LZW, Deflate or no compression. The tags are the baseline ones alone:
   * signed 16-bit data carry no sample-format tag and four channels no
   * extra-samples tag. The file is complete, and closed, when write returns;
   * one that write could not complete is removed.
   */
  class TiffExporter : public StreamExporter {
    public:
      TiffExporter();
      ~TiffExporter() override;

      //! Only "tiff": the other names of TIFF go to Qt's writer.
      static bool canWriteFormat(QString format);

      //! Compression "packbits", "lzw", "deflate" or "none", as written.
      void write(FileName outputName, int quality = 100, QString compression = "none") override;

    protected:
      void createBuffer() override;
      void setBuffer(int sample, int channel, int value) const override;
      void writeLine(int line) const override;
      bool setBufferLine(const std::vector<Buffer *> &in, int channels) const override;
      void finishImage(const FileName &outputName) override;

    private:
      void closeImage();

      TIFF *m_image;
      /**
       * One line, all channels of sample 0 first, as bytes or as words in
       * the machine's order; mutable as the line writers are const.
       */
      mutable std::vector<std::uint16_t> m_raster;
  };
}

#endif
