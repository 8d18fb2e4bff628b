/*
 * Describes an export as an ordered list of input channels, each a file name with its cube
 * attributes and perhaps an input range, plus one output pixel type. The output Null, valid and
 * absolute limits are not set one by one: setPixelType() derives them together from the type.
 * addChannel() returns the index that channel() later takes. Copying rebuilds the channels and
 * limits through these same methods, so two descriptions never share a channel.
 */
#include "ExportDescription.h"

#include "IException.h"

namespace Tavi {
  // The 0 to 0 range is a placeholder; hasCustomRange() tells it from a range of 0 to 0 that was
  // really set.
  ExportDescription::ChannelDescription::ChannelDescription(const FileName &filename,
                                                            const CubeAttributeInput &att)
      : m_filename(filename),
        m_attributes(att),
        m_customRange(false),
        m_inputMinimum(0.0),
        m_inputMaximum(0.0) {}


  ExportDescription::ChannelDescription::~ChannelDescription() = default;


  FileName ExportDescription::ChannelDescription::filename() const {
    return m_filename;
  }


  CubeAttributeInput ExportDescription::ChannelDescription::attributes() const {
    return m_attributes;
  }


  void ExportDescription::ChannelDescription::setInputRange(double min, double max) {
    m_inputMinimum = min;
    m_inputMaximum = max;
    m_customRange = true;
  }


  double ExportDescription::ChannelDescription::inputMinimum() const {
    return m_inputMinimum;
  }


  double ExportDescription::ChannelDescription::inputMaximum() const {
    return m_inputMaximum;
  }


  bool ExportDescription::ChannelDescription::hasCustomRange() const {
    return m_customRange;
  }


  // Until setPixelType() runs, the valid range starts at 0, the Null value itself; UnsignedByte
  // moves its start to 1.
  ExportDescription::ExportDescription()
      : m_type(None),
        m_outputPixelNull(0.0),
        m_outputPixelValidMin(0.0),
        m_outputPixelValidMax(255.0),
        m_outputPixelAbsoluteMin(0.0),
        m_outputPixelAbsoluteMax(255.0) {}


  ExportDescription::~ExportDescription() = default;


  ExportDescription::ExportDescription(const ExportDescription &other) : ExportDescription() {
    copyFrom(other);
  }


  ExportDescription &ExportDescription::operator=(const ExportDescription &other) {
    // copyFrom() clears this object's channels before it reads the other's, so self-assignment
    // would lose them all.
    if (this != &other) copyFrom(other);
    return *this;
  }


  void ExportDescription::copyFrom(const ExportDescription &other) {
    m_channels.clear();
    for (const std::unique_ptr<ChannelDescription> &channel : other.m_channels) {
      // The flag decides the overload: passing an unset range on would mark the copy's channel as
      // custom with 0 to 0.
      if (channel->hasCustomRange()) {
        addChannel(channel->filename(), channel->attributes(), channel->inputMinimum(),
                   channel->inputMaximum());
      }
      else {
        addChannel(channel->filename(), channel->attributes());
      }
    }
    setPixelType(other.m_type);
  }


  // Null takes the type's lowest value and the valid range the rest: SignedWord has Null at -32768
  // and valid values from -32767 to 32767. Any type without a case throws.
  void ExportDescription::setPixelType(PixelType type) {
    m_type = type;
    switch (type) {
      case UnsignedByte:
        m_outputPixelNull = 0.0;
        m_outputPixelValidMin = 1.0;
        m_outputPixelValidMax = 255.0;
        break;
      case UnsignedWord:
        m_outputPixelNull = 0.0;
        m_outputPixelValidMin = 1.0;
        m_outputPixelValidMax = 65535.0;
        break;
      case SignedWord:
        m_outputPixelNull = -32768.0;
        m_outputPixelValidMin = -32767.0;
        m_outputPixelValidMax = 32767.0;
        break;
      default:
        throw IException(IException::ProgrammerError,
                         "Invalid export pixel type [" + QString::number(int(type)) + "]",
                         TAVI_FILEINFO);
    }
    // The Null value sits just below the valid range, so the whole range starts there.
    m_outputPixelAbsoluteMin = m_outputPixelNull;
    m_outputPixelAbsoluteMax = m_outputPixelValidMax;
  }


  PixelType ExportDescription::pixelType() const {
    return m_type;
  }


  double ExportDescription::outputPixelNull() const {
    return m_outputPixelNull;
  }


  double ExportDescription::outputPixelValidMin() const {
    return m_outputPixelValidMin;
  }


  double ExportDescription::outputPixelValidMax() const {
    return m_outputPixelValidMax;
  }


  double ExportDescription::outputPixelAbsoluteMin() const {
    return m_outputPixelAbsoluteMin;
  }


  double ExportDescription::outputPixelAbsoluteMax() const {
    return m_outputPixelAbsoluteMax;
  }


  int ExportDescription::addChannel(const FileName &filename, const CubeAttributeInput &att) {
    m_channels.push_back(std::make_unique<ChannelDescription>(filename, att));
    return channelCount() - 1;
  }


  int ExportDescription::addChannel(const FileName &filename, const CubeAttributeInput &att,
                                    double min, double max) {
    // The other overload appends, so back() is the channel just added and index is its position.
    const int index = addChannel(filename, att);
    m_channels.back()->setInputRange(min, max);
    return index;
  }


  // The reference is to an object the channel's unique_ptr owns, so it survives later addChannel()
  // calls, but not assignment to this description or its destruction.
  const ExportDescription::ChannelDescription &ExportDescription::channel(int i) const {
    // With 3 channels, 0 to 2 pass and 3 throws; negatives must be caught before the cast to
    // size_t, which would make them huge.
    if (i < 0 || i >= channelCount()) {
      throw IException(IException::ProgrammerError,
                       "Channel [" + QString::number(i) + "] does not exist; the export has [" +
                           QString::number(channelCount()) + "] channels",
                       TAVI_FILEINFO);
    }
    return *m_channels[size_t(i)];
  }


  int ExportDescription::channelCount() const {
    return int(m_channels.size());
  }
}
