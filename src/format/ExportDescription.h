#ifndef ExportDescription_h
#define ExportDescription_h

#include <memory>
#include <vector>

#include "CubeAttributeInput.h"
#include "FileName.h"
#include "PixelType.h"

namespace Tavi {
  /**
   * What a program asks of an image export: the output pixel type, from
   * which follow the output values of Null pixels, of valid data and of the
   * whole range the type holds, and the channels in order (one for a grey
   * image, three for RGB, four for RGBA). Each channel names a single-band
   * cube and may carry its own input range in place of the automatic
   * stretch. The image exporters take a copy of it.
   */
  class ExportDescription {
    public:
      //! One channel of the export: a cube with its attributes and an optional input range.
      class ChannelDescription {
        public:
          ChannelDescription(const FileName &filename, const CubeAttributeInput &att);
          virtual ~ChannelDescription();

          FileName filename() const;
          CubeAttributeInput attributes() const;

          void setInputRange(double min, double max);
          double inputMinimum() const;
          double inputMaximum() const;
          bool hasCustomRange() const;

        private:
          FileName m_filename;
          CubeAttributeInput m_attributes;
          bool m_customRange;
          double m_inputMinimum;
          double m_inputMaximum;
      };

      ExportDescription();
      virtual ~ExportDescription();

      //! Copies re-apply the pixel type, so a description without a valid one cannot be copied.
      ExportDescription(const ExportDescription &other);
      ExportDescription &operator=(const ExportDescription &other);

      //! Sets the type and the five output values that follow from it.
      void setPixelType(PixelType type);
      PixelType pixelType() const;

      double outputPixelNull() const;
      double outputPixelValidMin() const;
      double outputPixelValidMax() const;
      double outputPixelAbsoluteMin() const;
      double outputPixelAbsoluteMax() const;

      //! Appends a channel; returns its index.
      int addChannel(const FileName &filename, const CubeAttributeInput &att);
      //! Appends a channel stretched from the given input range; returns its index.
      int addChannel(const FileName &filename, const CubeAttributeInput &att, double min,
                     double max);

      //! The channel at a 0-based index; an index outside the list is a programmer error.
      const ChannelDescription &channel(int i) const;
      int channelCount() const;

    private:
      void copyFrom(const ExportDescription &other);

      PixelType m_type;
      double m_outputPixelNull;
      double m_outputPixelValidMin;
      double m_outputPixelValidMax;
      double m_outputPixelAbsoluteMin;
      double m_outputPixelAbsoluteMax;
      std::vector<std::unique_ptr<ChannelDescription>> m_channels;
  };
}

#endif
