#ifndef JP2Exporter_h
#define JP2Exporter_h

#include <memory>
#include <vector>

#include "StreamExporter.h"

namespace Tavi {
  class JP2Encoder;

  /**
   * Writes one, three or four channels as a lossless JPEG 2000 file, one
   * line of all channels at a time. Quality and compression have no effect:
   * the coding is always lossless.
   */
  class JP2Exporter : public StreamExporter {
    public:
      JP2Exporter();
      ~JP2Exporter() override;

      //! Only "jp2".
      static bool canWriteFormat(QString format);

      void write(FileName outputName, int quality = 100, QString compression = "none") override;

    protected:
      void createBuffer() override;
      void setBuffer(int sample, int channel, int value) const override;
      //! Lines go out in call order; the index is not needed.
      void writeLine(int line) const override;
      bool setBufferLine(const std::vector<Buffer *> &in, int channels) const override;
      void finishImage(const FileName &outputName) override;

    private:
      std::unique_ptr<JP2Encoder> m_encoder;
      // One line per channel, in the width the output type needs.
      mutable std::vector<std::vector<unsigned char>> m_bytes;
      mutable std::vector<std::vector<short>> m_words;
      //! The lines' starts, as the encoder takes them.
      mutable std::vector<unsigned char *> m_byteLines;
      mutable std::vector<short *> m_wordLines;
  };
}

#endif
