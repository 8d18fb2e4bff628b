/*
 * Drives an image export line by line: reads each channel's cube, stretches the line, passes the
 * buffers to the format's writer and finishes with the world file. initialize copies the
 * description and opens the cubes, and initializeProcess picks the member function that operator()
 * will call; write refuses to run without it and clears it at the end. The templates at the top
 * turn stretched doubles into interleaved integers for the line writers. Their vector form does
 * the bulk of a line and a plain loop the rest, so both must follow the same clamping rule.
 */
#include "ImageExporter.h"

#include <cstddef>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// The vector form relies on a GCC and Clang function attribute and CPU query; other builds send
// whole lines through clampPlain.
#define TAVI_CLAMP_AVX2 1
#endif

#include "Buffer.h"
#include "BufferManager.h"
#include "Cube.h"
#include "ExportDescription.h"
#include "FileName.h"
#include "IException.h"
#include "JP2Exporter.h"
#include "PartialFile.h"
#include "ProcessExport.h"
#include "Progress.h"
#include "QtExporter.h"
#include "TiffExporter.h"

namespace Tavi {
  namespace {
    //! The values from sample start on, one at a time.
    template <typename T, int Channels>
    void clampPlain(const double *const *values, int start, int count, double minimum,
                    double maximum, T *out) {
      // Starts where the vector form stopped; when that did the whole line, start equals count and
      // nothing happens.
      for (int i = start; i < count; i++) {
        for (int c = 0; c < Channels; c++) {
          // The cast keeps the low bits, so signed output survives in an unsigned type: -1 is
          // stored as 255 in a byte and as 65535 in 16 bits.
          out[size_t(i) * Channels + size_t(c)] =
              static_cast<T>(ImageExporter::clampedValue(values[c][i], minimum, maximum));
        }
      }
    }

#if defined(TAVI_CLAMP_AVX2)
    /**
     * Four samples at a time: each channel's four values clamped by
     * selection, in clampedValue's order (the minimum wins), and truncated
     * by the instruction that truncates a single value (which also gives a
     * NaN the same integer); then the low bytes of the four integers of
     * every channel shuffled into their interleaved places, 16 bytes a
     * store. A group's stores may run on into the next group's bytes, which
     * that group writes again; the groups whose stores would pass the end
     * of the line are left to the plain loop. Gives the samples done.
     */
    template <typename T, int Channels>
    __attribute__((target("avx2"))) int clampAvx2(const double *const *values, int count,
                                                  double minimum, double maximum, T *out) {
      constexpr int valueBytes = int(sizeof(T));
      constexpr int groupBytes = 4 * Channels * valueBytes;
      // Rounded up to whole 16-byte stores: three byte channels make a 12-byte group and one
      // store, three 16-bit channels 24 bytes and two stores.
      constexpr int stores = (groupBytes + 15) / 16;
      __m128i shuffles[stores][Channels];
      for (int q = 0; q < stores; q++) {
        for (int c = 0; c < Channels; c++) {
          alignas(16) unsigned char pick[16];
          for (int b = 0; b < 16; b++) {
            const int byte = 16 * q + b;
            const int value = byte / valueBytes;
            const bool ours = byte < groupBytes && value % Channels == c;
            // Finds which source byte belongs at this output byte. With three byte channels,
            // output byte 4 is value 4, which is sample 1 of channel 1, so that channel picks byte
            // 4, the low byte of its second integer. An index of 0x80 makes the shuffle write
            // zero, which leaves the place free for the channel that owns it.
            pick[b] = ours ? static_cast<unsigned char>(4 * (value / Channels) + byte % valueBytes)
                           : 0x80;
          }
          shuffles[q][c] = _mm_load_si128(reinterpret_cast<const __m128i *>(pick));
        }
      }
      const __m256d low = _mm256_set1_pd(minimum);
      const __m256d high = _mm256_set1_pd(maximum);
      const size_t lineBytes = size_t(count) * size_t(Channels * valueBytes);
      unsigned char *bytes = reinterpret_cast<unsigned char *>(out);
      int i = 0;
      // Three byte channels and 9 samples make a line of 27 bytes. The group at sample 4 would
      // store 16 bytes from byte 12, up to offset 28, so the loop stops with 4 samples done and
      // the plain loop takes the other 5.
      for (; i + 4 <= count && size_t(i) * size_t(Channels * valueBytes) + 16 * stores <= lineBytes;
           i += 4) {
        __m128i integers[Channels];
#pragma GCC unroll 4
        for (int c = 0; c < Channels; c++) {
          const __m256d value = _mm256_loadu_pd(values[c] + i);
          // The ordered comparisons are false for a NaN, so it passes both selections unchanged,
          // as it passes both tests of clampedValue. The second selection tests the original
          // value, not the result of the first.
          __m256d kept = _mm256_blendv_pd(value, high, _mm256_cmp_pd(value, high, _CMP_GT_OQ));
          kept = _mm256_blendv_pd(kept, low, _mm256_cmp_pd(value, low, _CMP_LT_OQ));
          integers[c] = _mm256_cvttpd_epi32(kept);
        }
        unsigned char *group = bytes + size_t(i) * size_t(Channels * valueBytes);
#pragma GCC unroll 2
        for (int q = 0; q < stores; q++) {
          // Each output byte is nonzero in at most one channel's shuffle, so OR merges the
          // channels without mixing them.
          __m128i packed = _mm_shuffle_epi8(integers[0], shuffles[q][0]);
#pragma GCC unroll 4
          for (int c = 1; c < Channels; c++) {
            packed = _mm_or_si128(packed, _mm_shuffle_epi8(integers[c], shuffles[q][c]));
          }
          // An unaligned store, because groups may start at any multiple of their size, such as
          // 12, and the caller's buffer promises no alignment.
          _mm_storeu_si128(reinterpret_cast<__m128i *>(group + 16 * q), packed);
        }
      }
      return i;
    }

    // Compiling the AVX2 function does not mean the processor can run it, so this must be asked
    // before the call. The answer is kept after the first time.
    bool haveAvx2() {
      static const bool have = __builtin_cpu_supports("avx2") != 0;
      return have;
    }
#endif

    template <typename T, int Channels>
    void clampChannels(const double *const *values, int count, double minimum, double maximum,
                       T *out) {
      // Stays 0 without AVX2, and the plain loop then does the whole line.
      int done = 0;
#if defined(TAVI_CLAMP_AVX2)
      if (haveAvx2()) done = clampAvx2<T, Channels>(values, count, minimum, maximum, out);
#endif
      clampPlain<T, Channels>(values, done, count, minimum, maximum, out);
    }

    template <typename T>
    void clampLineOf(const double *const *values, int channels, int count, double minimum,
                     double maximum, T *out) {
      // Turns the run-time channel count into a template argument, so the inner loops and shuffle
      // tables have fixed sizes.
      switch (channels) {
        case 1:
          return clampChannels<T, 1>(values, count, minimum, maximum, out);
        case 2:
          return clampChannels<T, 2>(values, count, minimum, maximum, out);
        case 3:
          return clampChannels<T, 3>(values, count, minimum, maximum, out);
        case 4:
          return clampChannels<T, 4>(values, count, minimum, maximum, out);
        default:
          throw IException(IException::ProgrammerError,
                           "Cannot export an image with [" + QString::number(channels) +
                               "] channels",
                           TAVI_FILEINFO);
      }
    }
  }


  // A null m_writer marks an exporter that is not prepared yet.
  ImageExporter::ImageExporter()
      : m_process(std::make_unique<ProcessExport>()),
        m_writer(nullptr),
        m_samples(0),
        m_lines(0),
        m_bands(0),
        m_outputMinimum(0.0),
        m_outputMaximum(0.0),
        m_exportDescription(std::make_unique<ExportDescription>()),
        m_pixelType(None) {}


  ImageExporter::~ImageExporter() = default;


  /**
   * TIFF comes first, so that "tiff" in any case reaches libtiff and never
   * Qt's own TIFF writer, which has no compression choice and no GeoTIFF.
   */
  std::unique_ptr<ImageExporter> ImageExporter::fromFormat(QString format) {
    // Lowered once for all the tests below; the error message shows the lowered name too.
    format = format.toLower();
    if (TiffExporter::canWriteFormat(format)) return std::make_unique<TiffExporter>();
    if (QtExporter::canWriteFormat(format)) return std::make_unique<QtExporter>(format);
    if (JP2Exporter::canWriteFormat(format)) return std::make_unique<JP2Exporter>();
    throw IException(IException::ProgrammerError,
                     "Cannot export image as format [" + format + "]", TAVI_FILEINFO);
  }


  void ImageExporter::write(FileName outputName, int, QString) {
    if (!m_writer) {
      throw IException(IException::ProgrammerError,
                       "An image exporter writes once, after one of its channel setters",
                       TAVI_FILEINFO);
    }
    // A range that addChannel took from the description must not be replaced by the automatic one.
    if (!m_process->HasInputRange()) m_process->SetInputRange();
    std::vector<std::unique_ptr<BufferManager>> managers = m_process->GetBuffers();
    std::vector<Buffer *> buffers;
    for (int line = 0; line < m_lines; line++) {
      buffers.clear();
      for (size_t channel = 0; channel < managers.size(); channel++) {
        // The channel number indexes the managers, the cubes and the driver's stretch alike, so
        // all three must keep the order in which addChannel ran.
        m_channels[channel]->read(*managers[channel]);
        m_process->StretchBuffer(int(channel), *managers[channel]);
        buffers.push_back(managers[channel].get());
      }
      (*this)(buffers);
      // Only after the writer has used the line, since the pointers in buffers refer to these same
      // managers.
      for (const std::unique_ptr<BufferManager> &manager : managers) manager->advance();
      m_process->Progress()->CheckStatus();
    }
    // Comes before the world file, so a failure to complete the image is thrown before a world
    // file is made for it.
    finishImage(outputName);
    createWorldFile(outputName.addExtension(m_extension));
    // The driver has closed the channel cubes: a second write would read them.
    m_channels.clear();
    // Makes a second call fail at the check at the top.
    m_writer = nullptr;
  }


  void ImageExporter::finishImage(const FileName &) {
  }


  /**
   * The image and its world file are refused before either is opened when
   * one of them is a channel's cube: opening would truncate it.
   */
  void ImageExporter::checkOutputName(const FileName &outputName) const {
    QStringList outputs{outputName.expanded()};
    if (!m_worldExtension.isEmpty()) {
      // Builds the name by the same steps as write and createWorldFile, so the name checked is the
      // one opened later. A change to either must be made here too.
      outputs.append(outputName.addExtension(m_extension).setExtension(m_worldExtension).expanded());
    }
    m_process->CheckOutputFiles(outputs);
  }


  // The pointers name virtual functions of the base, so the call reaches the derived class's
  // override.
  void ImageExporter::operator()(std::vector<Buffer *> &in) const {
    (this->*m_writer)(in);
  }


  // Pure virtual but with a body, which overrides call. The description must be copied first
  // because initializeProcess reads the stored copy.
  void ImageExporter::initialize(ExportDescription &desc) {
    setExportDescription(desc);
    initializeProcess();
  }


  void ImageExporter::initializeProcess() {
    const ExportDescription &desc = *m_exportDescription;
    // Decided before any cube is opened; an unsupported count, two included, throws and leaves
    // m_writer as it was.
    switch (desc.channelCount()) {
      case 1:
        m_writer = &ImageExporter::writeGrayscale;
        break;
      case 3:
        m_writer = &ImageExporter::writeRgb;
        break;
      case 4:
        m_writer = &ImageExporter::writeRgba;
        break;
      default:
        throw IException(IException::ProgrammerError,
                         "Cannot export an image with [" + QString::number(desc.channelCount()) +
                             "] channels",
                         TAVI_FILEINFO);
    }

    // The first cube gives the image its samples and lines. Channels are added in index order
    // because their position in m_channels must equal their index in the description.
    const Cube *first = addChannel(0);
    m_samples = first->sampleCount();
    m_lines = first->lineCount();
    m_bands = desc.channelCount();
    for (int i = 1; i < desc.channelCount(); i++) addChannel(i);

    // Band-interleaved by line: one line of every channel is at hand at a time, which is what the
    // loop in write expects.
    m_process->SetStorageOrder(ProcessExport::BIL);
    m_process->SetOutputType(desc.pixelType());
    m_process->SetOutputRange(desc.outputPixelValidMin(), desc.outputPixelValidMax());
    m_process->SetOutputNull(desc.outputPixelNull());
    // The stretch aims at the valid range, but the clamp uses the absolute one. If valid data
    // began at 1 and Null were 0, clamping to the valid range would turn Null into data.
    setOutputPixelRange(desc.outputPixelAbsoluteMin(), desc.outputPixelAbsoluteMax());
  }


  Cube *ImageExporter::addChannel(int i) {
    const ExportDescription::ChannelDescription &channel = m_exportDescription->channel(i);
    Cube *cube = m_process->SetInputCube(channel.filename().expanded(), channel.attributes(),
                                         ProcessExport::OneBand);
    m_channels.push_back(cube);
    // Follows SetInputCube, so the range is set for a channel the driver already has. Channels
    // without their own range are left for write to settle.
    if (channel.hasCustomRange()) {
      m_process->SetInputRange(channel.inputMinimum(), channel.inputMaximum(), i);
    }
    return cube;
  }


  /**
   * A format without a world-file extension gets no world file: its name
   * would otherwise be the image's own, and one of the two files would be lost.
   */
  void ImageExporter::createWorldFile(FileName outputName) {
    if (!m_worldExtension.isEmpty()) {
      m_worldFile =
          m_process->WrittenWorldFile(outputName.setExtension(m_worldExtension).expanded());
    }
    // Last, and also without a world file: this closes the cubes, which the driver still needs
    // while it writes the world file.
    m_process->EndProcess();
  }


  // Without a world file the second pointer is null. The member is released only after both files
  // have been dealt with.
  void ImageExporter::keepImage(PartialFile &image) {
    PartialFile::keepTogether({&image, m_worldFile.get()});
    m_worldFile.reset();
  }


  void ImageExporter::setExtension(QString extension) {
    m_extension = extension;
    // First and last letter plus "w": "tif" gives "tfw" and "jp2" gives "j2w". An empty extension
    // has no first letter to take, and its empty result turns the world file off.
    m_worldExtension = extension.isEmpty()
                           ? QString()
                           : QString(extension.front()) + extension.back() + "w";
  }


  QString ImageExporter::extension() const {
    return m_extension;
  }


  int ImageExporter::outputPixelValue(double dn) const {
    return clampedPixelValue(dn);
  }


  void ImageExporter::clampedLine(const double *const *values, int channels, int count,
                                  unsigned char *out) const {
    clampLineOf(values, channels, count, m_outputMinimum, m_outputMaximum, out);
  }


  void ImageExporter::clampedLine(const double *const *values, int channels, int count,
                                  std::uint16_t *out) const {
    clampLineOf(values, channels, count, m_outputMinimum, m_outputMaximum, out);
  }


  // Sets the limits used by clampedPixelValue and both clampedLine forms, so it has to run before
  // any line is converted.
  void ImageExporter::setOutputPixelRange(double outputMin, double outputMax) {
    m_outputMinimum = outputMin;
    m_outputMaximum = outputMax;
  }


  const ExportDescription &ImageExporter::exportDescription() const {
    return *m_exportDescription;
  }


  ProcessExport &ImageExporter::process() const {
    return *m_process;
  }


  void ImageExporter::setExportDescription(ExportDescription &desc) {
    *m_exportDescription = desc;
    // Refreshed after the copy, which can throw, so the cached type never runs ahead of the
    // description.
    m_pixelType = m_exportDescription->pixelType();
  }


  // write requests automatic ranges as it starts; before that, the ranges set here are those the
  // description gave.
  double ImageExporter::inputMinimum(int channel) const {
    return m_process->GetInputMinimum(unsigned(channel));
  }


  double ImageExporter::inputMaximum(int channel) const {
    return m_process->GetInputMaximum(unsigned(channel));
  }
}
