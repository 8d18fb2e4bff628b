#ifndef ImageImporter_h
#define ImageImporter_h

#include <memory>

#include "FileName.h"

namespace Tavi {
  class Buffer;
  class Cube;
  class CubeAttributeOutput;
  class PvlGroup;

  /**
   * The base of the importers that turn a standard image file into a cube
   * (TIFF with GeoTIFF keys, JPEG 2000 and the formats of Qt's image
   * reader). The base creates the cube with a BandBin group naming the
   * channels and, where the format knows one, a Mapping group, then fills
   * it line by line, bands first: for every line of every band it asks the
   * format for the source pixels and decodes the band's channel from them.
   * Source values in the Null, Lrs and Hrs ranges become those special
   * pixels.
   *
   * The importer owns the cube it makes: it stays open for the caller and is
   * closed, its labels written, when the importer is destroyed.
   */
  class ImageImporter {
    public:
      explicit ImageImporter(FileName inputName);
      virtual ~ImageImporter();

      ImageImporter(const ImageImporter &) = delete;
      ImageImporter &operator=(const ImageImporter &) = delete;

      //! The importer for an existing file, chosen by what its contents are.
      static std::unique_ptr<ImageImporter> fromFileName(FileName inputName);

      Cube *import(FileName outputName);
      Cube *import(FileName outputName, CubeAttributeOutput &att);

      // Closed ranges of source values; Null wins over Hrs and Hrs over Lrs.
      void setNullRange(double min, double max);
      void setLrsRange(double min, double max);
      void setHrsRange(double min, double max);

      //! 1, 3 or 4 output bands; one band from a colour source is its grey value.
      void setBands(int bands);

      // Inline: the formats ask for the sizes at every pixel.
      int samples() const { return m_samples; }
      int lines() const { return m_lines; }
      int bands() const { return m_bands; }
      FileName filename() const;

      //! The value, or the special pixel whose range holds it.
      double testSpecial(double pixel) const;
      //! Whether any of the Null, Lrs and Hrs ranges holds a value at all.
      bool hasSpecialRanges() const;

      //! The cube's Mapping group; empty when the format knows no projection.
      virtual PvlGroup convertProjection() const;

      //! Fills one line of one band of the output cube.
      void operator()(Buffer &out) const;

    protected:
      using Channel = int (ImageImporter::*)(int) const;

      virtual bool isGrayscale() const = 0;
      virtual bool isRgb() const = 0;
      virtual bool isArgb() const = 0;

      virtual Channel getBandChannel(int band) const;
      //! (11 R + 5 G + 16 B) / 32 of the pixel's channels.
      virtual int convertRgbToGray(int pixel) const;

      //! Lets the format load the source of a line (both 1-based) before its pixels are read.
      virtual void updateRawBuffer(int line, int band) const = 0;
      //! The pixel at a 0-based sample and line, as the channel operations decode it.
      virtual int getPixel(int sample, int line) const = 0;
      /**
       * Fills a buffer of one line of one band at once, after updateRawBuffer
       * for it, each value as the band's channel (getBandChannel) of
       * getPixel through testSpecial gives it; false when the format has no
       * such form, and the values are then taken one at a time.
       */
      virtual bool fillLine(Buffer &out) const;

      virtual int getGray(int pixel) const = 0;
      virtual int getRed(int pixel) const = 0;
      virtual int getGreen(int pixel) const = 0;
      virtual int getBlue(int pixel) const = 0;
      virtual int getAlpha(int pixel) const = 0;

      Cube *createOutput(FileName outputName, CubeAttributeOutput &att);
      void setDefaultBands();
      void setSamples(int samples);
      void setLines(int lines);

    private:
      //! Labels and fills the cube just created, line by line.
      void fill(Cube &created);
      struct Range {
        double minimum;
        double maximum;
        bool holds(double value) const { return value >= minimum && value <= maximum; }
      };

      static Range emptyRange();

      FileName m_inputName;
      std::unique_ptr<Cube> m_outCube;
      int m_samples;
      int m_lines;
      int m_bands;
      Range m_null;
      Range m_lrs;
      Range m_hrs;
  };
}

#endif
