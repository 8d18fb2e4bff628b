#ifndef JP2Importer_h
#define JP2Importer_h

#include <memory>
#include <vector>

#include "ImageImporter.h"
#include "PixelType.h"

namespace Tavi {
  class JP2Decoder;

  /**
   * Imports a JPEG 2000 file one line of all components at a time: band 1
   * of each line decodes that line of every component, and the other bands
   * of the line read what it decoded. It relies on the importer base
   * visiting the bands of a line before the next line.
   */
  class JP2Importer : public ImageImporter {
    public:
      explicit JP2Importer(FileName inputName);
      ~JP2Importer() override;

    protected:
      bool isGrayscale() const override;
      bool isRgb() const override;
      bool isArgb() const override;

      void updateRawBuffer(int line, int band) const override;
      //! The sample index: the channels read the line buffers there.
      int getPixel(int sample, int line) const override;

      int getGray(int pixel) const override;
      int getRed(int pixel) const override;
      int getGreen(int pixel) const override;
      int getBlue(int pixel) const override;
      int getAlpha(int pixel) const override;

    private:
      int getFromBuffer(int sample, int component) const;
      void open(const QString &path);

      std::unique_ptr<JP2Decoder> m_decoder;
      // One line of every component, in the width the pixel type needs.
      mutable std::vector<std::vector<unsigned char>> m_bytes;
      mutable std::vector<std::vector<short>> m_words;
      //! The lines' starts, as the decoder takes them.
      mutable std::vector<unsigned char *> m_byteLines;
      mutable std::vector<short *> m_wordLines;
      PixelType m_pixelType;
  };
}

#endif
