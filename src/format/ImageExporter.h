#ifndef ImageExporter_h
#define ImageExporter_h

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "PixelType.h"

namespace Tavi {
  class Buffer;
  class Cube;
  class ExportDescription;
  class FileName;
  class PartialFile;
  class ProcessExport;

  /**
   * The base of the exporters that write one, three or four single-band
   * cubes as one standard image file (TIFF, JPEG 2000 and the formats of
   * Qt's image writer). Its raw export driver opens the channel cubes and
   * stretches them; the base clamps each stretched value to the output type,
   * hands the lines to the format's writer and writes a world file beside
   * the image when the first cube is map-projected.
   *
   * An exporter is used once: made by fromFormat, prepared by the setter
   * that matches the channel count, written, destroyed.
   */
  class ImageExporter {
    public:
      ImageExporter();
      virtual ~ImageExporter();

      ImageExporter(const ImageExporter &) = delete;
      ImageExporter &operator=(const ImageExporter &) = delete;

      //! The exporter for a format name, in any case: tiff, a Qt writer's format, or jp2.
      static std::unique_ptr<ImageExporter> fromFormat(QString format);

      /**
       * Exports every line and writes the world file, which the format's
       * writer keeps with its image (keepImage); the base ignores quality
       * and compression.
       */
      virtual void write(FileName outputName, int quality = 100, QString compression = "none");

      virtual void setGrayscale(ExportDescription &desc) = 0;
      virtual void setRgb(ExportDescription &desc) = 0;
      virtual void setRgba(ExportDescription &desc) = 0;

      //! Hands one stretched buffer per channel to the writer chosen for the channel count.
      void operator()(std::vector<Buffer *> &in) const;

      // Inline: the line writers ask for the size and type at every pixel.
      int samples() const { return m_samples; }
      int lines() const { return m_lines; }
      int bands() const { return m_bands; }
      QString extension() const;
      //! The description's pixel type; None before a description is given.
      PixelType pixelType() const { return m_pixelType; }
      const ExportDescription &exportDescription() const;
      ProcessExport &process() const;
      double inputMinimum(int channel) const;
      double inputMaximum(int channel) const;

      //! The value as an integer DN of the output: clamped, then truncated toward zero.
      virtual int outputPixelValue(double dn) const;

      //! What this class's outputPixelValue gives, without the virtual call, for whole lines.
      int clampedPixelValue(double dn) const {
        return clampedValue(dn, m_outputMinimum, m_outputMaximum);
      }

      //! A value clamped to a range, then truncated toward zero: the one rule of every line form.
      static int clampedValue(double dn, double minimum, double maximum) {
        if (dn < minimum) return int(minimum);
        if (dn > maximum) return int(maximum);
        return int(dn);
      }

      /**
       * clampedPixelValue of the first count values of each of the
       * channels, stored channel-interleaved (value i of channel c at
       * out[i * channels + c]) with the value's low 8 or 16 bits, as a cast
       * of it to the type keeps them. Up to four channels.
       */
      void clampedLine(const double *const *values, int channels, int count,
                       unsigned char *out) const;
      void clampedLine(const double *const *values, int channels, int count,
                       std::uint16_t *out) const;

    protected:
      //! Copies the description and configures the driver; derived classes call it first.
      virtual void initialize(ExportDescription &desc) = 0;
      /**
       * Completes the image file after its last line, before the world file
       * is written: a format that finishes its file later than the last line
       * (a flush, a close, a save) reports the failure of that here.
       */
      virtual void finishImage(const FileName &outputName);
      //! Refuses an image or world file name that is one of the channels' cubes.
      void checkOutputName(const FileName &outputName) const;
      void initializeProcess();
      Cube *addChannel(int i);
      void createWorldFile(FileName outputName);
      /**
       * The image is complete: it takes its name, then its world file takes
       * its own, as one change, so that a world file never stands beside an
       * image it was not written with.
       */
      void keepImage(PartialFile &image);
      void setExtension(QString extension);
      void setOutputPixelRange(double outputMin, double outputMax);
      void setExportDescription(ExportDescription &desc);

      virtual void writeGrayscale(std::vector<Buffer *> &in) const = 0;
      virtual void writeRgb(std::vector<Buffer *> &in) const = 0;
      virtual void writeRgba(std::vector<Buffer *> &in) const = 0;

    private:
      using Writer = void (ImageExporter::*)(std::vector<Buffer *> &) const;

      std::unique_ptr<ProcessExport> m_process;
      //! The world file written by write(), kept with the image by keepImage().
      std::unique_ptr<PartialFile> m_worldFile;
      Writer m_writer;
      QString m_extension;
      QString m_worldExtension;
      int m_samples;
      int m_lines;
      int m_bands;
      double m_outputMinimum;
      double m_outputMaximum;
      std::unique_ptr<ExportDescription> m_exportDescription;
      //! The description's pixel type, kept beside it.
      PixelType m_pixelType;
      //! The channels' cubes; the driver owns them.
      std::vector<Cube *> m_channels;
  };
}

#endif
