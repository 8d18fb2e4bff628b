#ifndef JP2Encoder_h
#define JP2Encoder_h

#include <memory>
#include <vector>

#include <QString>

#include "JP2Error.h"
#include "PixelType.h"

namespace Tavi {
  /**
   * Writes a JP2 file from image lines handed over one line of every
   * component at a time, from the top down, for the JPEG 2000 exporter. The
   * coding is fixed: lossless (the reversible 5/3 wavelet, one quality
   * layer), the whole image one tile, progression PCRL, 64 x 64 code-blocks,
   * precincts of 256 x 256 at every resolution level, and as many levels as
   * halve the image's smaller side while it is above 64 samples. Packet
   * lengths (PLT) and tile-part lengths (TLM) are written into the
   * codestream. Greyscale is declared for one or two bands, sRGB for more.
   *
   * OpenJPEG stands in for the codec this interface was first written
   * against, and codes a whole tile from memory: the lines are gathered and
   * the file is coded when the last line is written, so that a coding or
   * writing failure comes from that Write, never from the destructor. The
   * file is complete when the last Write returns; a file that is not (a
   * coding or writing failure, fewer lines than the image has) is removed. OpenJPEG does not
   * reproduce that codec's marker layout, nor its split of a large tile into
   * several tile-parts for the TLM index (here every tile has one
   * tile-part), nor its message texts; the coded samples decode to the same
   * values.
   */
  class JP2Encoder {
    public:
      JP2Encoder(const QString &jp2file, unsigned int nsamps, unsigned int nlines,
                 unsigned int nbands, PixelType type);
      ~JP2Encoder();

      JP2Encoder(const JP2Encoder &) = delete;
      JP2Encoder &operator=(const JP2Encoder &) = delete;

      //! Creates the file and prepares the codec.
      void OpenFile();

      //! Takes the next line of every component; the last line codes and closes the file.
      void Write(unsigned char **inbuf);
      void Write(short **inbuf);

      /**
       * Ends the writing: nothing more once the last line is written; before
       * it, the file is removed and the short image is an error. An encoder
       * destroyed before its last line removes its file the same way, but
       * only Close can say so.
       */
      void Close();

      //! The number of resolution levels the image is coded with.
      int ResolutionLevels() const {
        return p_resolutionLevels;
      }

    private:
      class Coding;

      template <typename Sample>
      void writeLine(Sample **inbuf);
      void code();

      QString p_jp2File;
      unsigned int p_sampleDimension;
      unsigned int p_lineDimension;
      unsigned int p_bandDimension;
      int p_resolutionLevels;
      bool p_signedData;
      int p_pixelBits;
      int p_pixelBytes;
      unsigned int p_linesWritten;
      JP2Error p_error;
      std::unique_ptr<Coding> p_coding;
  };
}

#endif
