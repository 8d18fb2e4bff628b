#ifndef JP2Decoder_h
#define JP2Decoder_h

#include <memory>

#include <QString>
#include <QtGlobal>

#include "JP2Error.h"

namespace Tavi {
  /**
   * Reads a JP2 file one image line of every component at a time, from the
   * top down, for the raw import driver and the JPEG 2000 importer. It
   * refuses files whose components differ in size, position, depth or sign,
   * and depths above 16 bits: each component's samples are handed out as
   * 8-bit (up to 8 bits) or 16-bit values at the component's own precision.
   *
   * Decoding goes through OpenJPEG by strips: the image is decoded a band
   * of rows at a time and the strip's lines are handed out one per Read, so
   * the decoded samples held at once are those of one strip, whatever the
   * image's height. (The compressed bytes of a tile are held while it is
   * read; a file of one tile is decoded strip by strip from those bytes, a
   * file of several tiles one row of tiles at a time.)
   *
   * OpenJPEG stands in for the codec this interface was first written
   * against. It reproduces the component count, sizes, depths, signs and
   * resolution levels, and decodes every conforming file to the same
   * samples; its error texts are its own.
   */
  class JP2Decoder {
    public:
      //! The decoded samples one strip holds at most by default: a few dozen lines of a wide image.
      static const qint64 defaultStripBytes = 16 * 1024 * 1024;

      /**
       * A decoder of the file whose strips hold about stripBytes of decoded
       * samples (never less than a code-block's height of rows).
       */
      explicit JP2Decoder(const QString &jp2file, qint64 stripBytes = defaultStripBytes);
      ~JP2Decoder();

      JP2Decoder(const JP2Decoder &) = delete;
      JP2Decoder &operator=(const JP2Decoder &) = delete;

      //! Opens and checks the file; does nothing when it is open already.
      void OpenFile();
      //! Applies the resolution level (full resolution) and takes the image size from it.
      void SetResolutionAndRegion();

      //! Decodes the next line of every component into one array per component.
      void Read(unsigned char **inbuf);
      void Read(short **inbuf);

      int SampleCount() const {
        return p_numSamples;
      }
      int LineCount() const {
        return p_numLines;
      }
      int BandCount() const {
        return p_numBands;
      }
      //! 1 for up to 8 bits per sample, 2 for 9 to 16.
      int PixelBytes() const {
        return p_pixelBytes;
      }
      bool IsSigned() const {
        return p_signedData;
      }
      int BitDepth() const {
        return p_pixelBits;
      }
      //! The codestream's smallest number of wavelet levels, plus one.
      int ResolutionLevelCount() const {
        return p_highestResLevel;
      }

      //! Whether the file opens as a JP2 file.
      static bool IsJP2(QString jp2file);

    private:
      class Strips;

      void checkComponents();
      void checkOpen() const;
      //! Makes the strip that holds the next line current.
      void nextLine();
      template <typename Sample>
      void readLine(Sample **inbuf);

      QString p_jp2File;
      qint64 p_stripBytes;
      int p_resolutionLevel;
      int p_numSamples;
      int p_numLines;
      int p_numBands;
      int p_pixelBits;
      int p_pixelBytes;
      bool p_signedData;
      int p_highestResLevel;
      int p_nextLine;
      JP2Error p_error;
      std::unique_ptr<Strips> p_strips;
  };
}

#endif
