#include "ProcessExport.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

#include "Application.h"
#include "BandManager.h"
#include "Buffer.h"
#include "BufferManager.h"
#include "Cube.h"
#include "EndianSwapper.h"
#include "Histogram.h"
#include "IException.h"
#include "IString.h"
#include "LineManager.h"
#include "Message.h"
#include "PartialFile.h"
#include "Progress.h"
#include "Projection.h"
#include "SpecialPixel.h"
#include "UserInterface.h"

namespace Tavi {
  namespace {
    // The largest four-byte float: Real output is clamped to it on both sides.
    const double RealLimit = 3.4028234663852886e38;

    void failProgrammer(const QString &message, const char *file, int line) {
      throw IException(IException::ProgrammerError, message, file, line);
    }

    //! The point halfway between two values, halved first so that no sum can overflow.
    double halfway(double low, double high) {
      return low / 2.0 + high / 2.0;
    }

    /**
     * Whether the stretch's slope form can overflow on a DN inside its pairs:
     * an output near the ends of the double range (the Real default range),
     * or a segment steeper than a double can hold.
     */
    bool slopeFormOverflows(const Stretch &stretch) {
      for (int pair = 0; pair < stretch.PairCount(); pair++) {
        if (!(std::fabs(stretch.Output(pair)) <= DBL_MAX / 4.0)) return true;
      }
      for (int pair = 1; pair < stretch.PairCount(); pair++) {
        const double rise = stretch.Output(pair) - stretch.Output(pair - 1);
        const double run = stretch.Input(pair) - stretch.Input(pair - 1);
        if (!std::isfinite(rise / run)) return true;
      }
      return false;
    }

    /**
     * The stretch's value for a DN, with a DN strictly inside the pairs
     * interpolated as a weighted sum of its segment's two outputs: neither
     * product nor sum then exceeds the larger output, where the slope form
     * of the stretch overflows to an infinity.
     */
    double mapByWeights(const Stretch &stretch, double dn) {
      const int last = stretch.PairCount() - 1;
      if (dn < ValidMinimum || last < 1 || dn <= stretch.Input(0) ||
          dn >= stretch.Input(last)) {
        return stretch.Map(dn);
      }
      int upper = 1;
      while (stretch.Input(upper) < dn) upper++;
      const double low = stretch.Input(upper - 1);
      const double weight = (dn - low) / (stretch.Input(upper) - low);
      return stretch.Output(upper - 1) * (1.0 - weight) + stretch.Output(upper) * weight;
    }

    // The conversions of stretched values to the output types. Each is written
    // so that a value that is not a number lands on the lowest code rather than
    // in an undefined conversion.

    unsigned char toUnsignedByte(double value) {
      if (!(value > 0.0)) return 0;
      if (value >= 255.0) return 255;
      return static_cast<unsigned char>(value + 0.5);
    }

    unsigned short toUnsignedWord(double value) {
      if (!(value > 0.0)) return 0;
      if (value >= 65535.0) return 65535;
      return static_cast<unsigned short>(value + 0.5);
    }

    //! Halves round away from zero.
    short toSignedWord(double value) {
      if (!(value > -32768.0)) return -32768;
      if (value >= 32767.0) return 32767;
      if (value < 0.0) return static_cast<short>(value - 0.5);
      return static_cast<short>(value + 0.5);
    }

    float toReal(double value) {
      if (value <= -RealLimit) return float(-RealLimit);
      if (value >= RealLimit) return float(RealLimit);
      return float(value);
    }
  }


  ProcessExport::ProcessExport()
      : p_format(BSQ),
        p_outputMinimum(0.0),
        p_outputMiddle(0.0),
        p_outputMaximum(0.0),
        p_endianType(Lsb),
        p_pixelType(Real) {
    SetOutputEndian(Lsb);
    SetOutputType(Real);
    p_progress->SetText("Exporting");
  }


  ProcessExport::~ProcessExport() = default;


  void ProcessExport::SetOutputType(PixelType pixelIn) {
    if (p_format < BSQ || p_format > JP2) {
      failProgrammer("Format of the output file must be set prior to calling this method "
                     "[ProcessExport::SetOutputType]", TAVI_FILEINFO);
    }
    if (pixelIn == Real && p_format == JP2) {
      failProgrammer("Unsupported bit type for JP2 formatted files "
                     "[ProcessExport::SetOutputType]", TAVI_FILEINFO);
    }
    switch (pixelIn) {
      case UnsignedByte:
        SetOutputRange(VALID_MIN1, VALID_MAX1);
        break;
      case UnsignedWord:
        SetOutputRange(VALID_MINU2, VALID_MAXU2);
        break;
      case SignedWord:
        SetOutputRange(VALID_MIN2, VALID_MAX2);
        break;
      case Real:
        SetOutputRange(-DBL_MAX, DBL_MAX);
        break;
      default:
        failProgrammer("Unsupported bit type [ProcessExport::SetOutputType]", TAVI_FILEINFO);
    }
    p_pixelType = pixelIn;
  }


  void ProcessExport::SetOutputRange(double minimum, double maximum) {
    if (minimum >= maximum) {
      failProgrammer("minimum must be less than the maximum [ProcessExport::SetOutputRange]",
                     TAVI_FILEINFO);
    }
    p_outputMinimum = minimum;
    p_outputMaximum = maximum;
    p_outputMiddle = halfway(minimum, maximum);
  }


  void ProcessExport::SetOutputEndian(ByteOrder byteOrderIn) {
    // Made first, so that a refused order leaves the previous swapper in place.
    auto swapper = std::make_unique<EndianSwapper>(byteOrderText(byteOrderIn).toUpper());
    p_endianSwap = std::move(swapper);
    p_endianType = byteOrderIn;
  }


  void ProcessExport::SetOutputNull(double value) {
    p_Null.choose(value);
  }


  void ProcessExport::SetOutputLis(double value) {
    p_Lis.choose(value);
  }


  void ProcessExport::SetOutputLrs(double value) {
    p_Lrs.choose(value);
  }


  void ProcessExport::SetOutputHis(double value) {
    p_His.choose(value);
  }


  void ProcessExport::SetOutputHrs(double value) {
    p_Hrs.choose(value);
  }


  double ProcessExport::OutputNull() const {
    return p_Null.valueOr(p_pixelType == Real ? double(NULL4) : p_outputMinimum);
  }


  double ProcessExport::OutputLis() const {
    return p_Lis.valueOr(p_pixelType == Real ? double(LOW_INSTR_SAT4) : p_outputMinimum);
  }


  double ProcessExport::OutputLrs() const {
    return p_Lrs.valueOr(p_pixelType == Real ? double(LOW_REPR_SAT4) : p_outputMinimum);
  }


  double ProcessExport::OutputHis() const {
    return p_His.valueOr(p_pixelType == Real ? double(HIGH_INSTR_SAT4) : p_outputMaximum);
  }


  double ProcessExport::OutputHrs() const {
    return p_Hrs.valueOr(p_pixelType == Real ? double(HIGH_REPR_SAT4) : p_outputMaximum);
  }


  void ProcessExport::SetInputRange() {
    p_inputMinimum.clear();
    p_inputMiddle.clear();
    p_inputMaximum.clear();
    for (Cube *cube : InputCubes) {
      appendChannelFromParameters(*cube);
    }
  }


  /**
   * One channel's range as the STRETCH parameter asks: MINIMUM and MAXIMUM
   * as given, none at all, or percentiles of the cube's histogram, which are
   * written back into MINIMUM and MAXIMUM so that the program's history
   * records the range used.
   */
  void ProcessExport::appendChannelFromParameters(Cube &cube) {
    UserInterface &ui = Application::GetUserInterface();
    const QString stretch = ui.GetString("STRETCH");
    if (stretch == "NONE") return;
    if (stretch == "MANUAL") {
      p_inputMinimum.push_back(ui.GetDouble("MINIMUM"));
      p_inputMiddle.push_back(Null);
      p_inputMaximum.push_back(ui.GetDouble("MAXIMUM"));
      return;
    }

    const std::unique_ptr<Histogram> histogram(cube.histogram(0, "Gathering histogram"));
    double minimum = histogram->Percent(ui.GetDouble("MINPERCENT"));
    double maximum = histogram->Percent(ui.GetDouble("MAXPERCENT"));
    double middle = Null;
    ui.Clear("MINIMUM");
    ui.Clear("MAXIMUM");
    ui.PutDouble("MINIMUM", minimum);
    ui.PutDouble("MAXIMUM", maximum);

    const bool piecewise = stretch == "PIECEWISE";
    if (piecewise) {
      middle = histogram->Median();
      if (middle == minimum || middle == maximum) middle = Null;
    }
    // A constant image still gets a range one DN wide.
    if (minimum == maximum) {
      maximum = minimum + 1.0;
      if (piecewise) middle = minimum + 0.5;
    }
    p_inputMinimum.push_back(minimum);
    p_inputMiddle.push_back(middle);
    p_inputMaximum.push_back(maximum);
  }


  void ProcessExport::SetInputRange(double minimum, double middle, double maximum) {
    checkInputRange(minimum, middle, maximum);
    const size_t channels = InputCubes.size();
    p_inputMinimum.assign(channels, minimum);
    p_inputMiddle.assign(channels, middle);
    p_inputMaximum.assign(channels, maximum);
  }


  void ProcessExport::SetInputRange(double minimum, double maximum) {
    SetInputRange(minimum, halfway(minimum, maximum), maximum);
  }


  void ProcessExport::SetInputRange(double minimum, double middle, double maximum, int index) {
    checkInputRange(minimum, middle, maximum);
    if (index < 0 || index >= int(InputCubes.size())) {
      failProgrammer("index out of bounds", TAVI_FILEINFO);
    }
    const size_t channels = size_t(index) + 1;
    p_inputMinimum.resize(channels, minimum);
    p_inputMiddle.resize(channels, middle);
    p_inputMaximum.resize(channels, maximum);
    p_inputMinimum[size_t(index)] = minimum;
    p_inputMiddle[size_t(index)] = middle;
    p_inputMaximum[size_t(index)] = maximum;
  }


  void ProcessExport::SetInputRange(double minimum, double maximum, int index) {
    SetInputRange(minimum, halfway(minimum, maximum), maximum, index);
  }


  void ProcessExport::checkInputRange(double minimum, double middle, double maximum) const {
    if (minimum >= middle) {
      failProgrammer("minimum must be less than the middle [ProcessExport::SetInputRange]",
                     TAVI_FILEINFO);
    }
    if (middle >= maximum) {
      failProgrammer("middle must be less than the maximum [ProcessExport::SetInputRange]",
                     TAVI_FILEINFO);
    }
  }


  bool ProcessExport::HasInputRange() const {
    return !p_inputMinimum.empty();
  }


  double ProcessExport::GetInputMinimum(unsigned int n) const {
    if (n >= p_inputMinimum.size()) {
      failProgrammer("There is no input minimum for channel " + toString(n), TAVI_FILEINFO);
    }
    return p_inputMinimum[n];
  }


  double ProcessExport::GetInputMaximum(unsigned int n) const {
    if (n >= p_inputMaximum.size()) {
      failProgrammer("There is no input maximum for channel " + toString(n), TAVI_FILEINFO);
    }
    return p_inputMaximum[n];
  }


  void ProcessExport::InitProcess() {
    if (InputCubes.empty()) {
      failProgrammer("You have not specified any input cubes", TAVI_FILEINFO);
    }
    const Cube &first = *InputCubes[0];
    // Progress counts in int: a cube of more steps than that is refused
    // before any output, rather than counted as a negative number.
    const bool bip = p_format == BIP;
    const qint64 steps = bip ? qint64(first.sampleCount()) * first.lineCount()
                             : qint64(first.lineCount()) * first.bandCount();
    if (steps > INT_MAX) {
      throw IException(IException::UserError,
                       "The cube [" + first.fileName() + "] has [" +
                           QString::number(steps) + "] " +
                           (bip ? "pixels" : "lines of all bands") + "; more than [" +
                           QString::number(INT_MAX) + "] cannot be exported " +
                           (bip ? "pixel by pixel" : "line by line"),
                       TAVI_FILEINFO);
    }
    p_progress->SetMaximumSteps(int(steps));

    p_str.clear();
    p_mapByWeights.clear();
    for (size_t channel = 0; channel < InputCubes.size(); channel++) {
      p_str.push_back(channelStretch(channel));
      p_mapByWeights.push_back(slopeFormOverflows(p_str.back()));
    }
    p_progress->CheckStatus();
  }


  /**
   * A channel's pairs come from its input range. A channel without one (no
   * range set for it, or a range whose minimum is special) keeps its valid
   * DNs; either way the special pixels go to the special outputs.
   */
  Stretch ProcessExport::channelStretch(size_t channel) const {
    Stretch stretch;
    if (channel < p_inputMinimum.size() && IsValidPixel(p_inputMinimum[channel])) {
      stretch.AddPair(p_inputMinimum[channel], p_outputMinimum);
      if (IsValidPixel(p_inputMiddle[channel])) {
        stretch.AddPair(p_inputMiddle[channel], p_outputMiddle);
      }
      stretch.AddPair(p_inputMaximum[channel], p_outputMaximum);
    }
    stretch.SetNullTarget(OutputNull());
    stretch.SetLisTarget(OutputLis());
    stretch.SetLrsTarget(OutputLrs());
    stretch.SetHisTarget(OutputHis());
    stretch.SetHrsTarget(OutputHrs());
    // Valid DNs outside the input range are saturated onto the ends of the
    // output range (or where a program sends Lrs and Hrs pixels), not onto
    // the special codes of a Real output. The ends of the Real range are
    // taken at the float's limits, which write the same bytes and which the
    // stretch does not take for special values.
    const double low = p_Lrs.valueOr(p_outputMinimum);
    const double high = p_Hrs.valueOr(p_outputMaximum);
    stretch.SetBelowTarget(p_pixelType == Real ? std::max(low, -RealLimit) : low);
    stretch.SetAboveTarget(p_pixelType == Real ? std::min(high, RealLimit) : high);
    return stretch;
  }


  void ProcessExport::StretchBuffer(int channel, Buffer &buffer) const {
    const Stretch &stretch = p_str[size_t(channel)];
    double *values = buffer.DoubleData();
    const int count = buffer.size();
    if (p_mapByWeights[size_t(channel)]) {
      for (int i = 0; i < count; i++) values[i] = mapByWeights(stretch, values[i]);
    }
    else {
      stretch.MapValues(values, count);
    }
  }


  std::unique_ptr<BufferManager> ProcessExport::firstChannelManager(bool jp2AsBil) const {
    const Cube &first = *InputCubes[0];
    switch (p_format) {
      case BSQ:
        return std::make_unique<LineManager>(first);
      case BIL:
        return std::make_unique<LineManager>(first, true);
      case BIP:
        return std::make_unique<BandManager>(first);
      case JP2:
        if (jp2AsBil) return std::make_unique<LineManager>(first, true);
        break;
    }
    return nullptr;
  }


  void ProcessExport::StartProcess(void funct(Buffer &in)) {
    InitProcess();
    std::unique_ptr<BufferManager> buffer = firstChannelManager(true);
    if (!buffer) failProgrammer("Invalid storage order.", TAVI_FILEINFO);

    const Cube &first = *InputCubes[0];
    for (buffer->first(); !buffer->atEnd(); buffer->advance()) {
      first.read(*buffer);
      StretchBuffer(0, *buffer);
      funct(*buffer);
      p_progress->CheckStatus();
    }
  }


  void ProcessExport::StartProcess(std::ofstream &fout) {
    InitProcess();
    std::unique_ptr<BufferManager> buffer = firstChannelManager(false);
    if (!buffer) {
      failProgrammer("Output stream cannot be generated for requested storage order type.",
                     TAVI_FILEINFO);
    }

    const Cube &first = *InputCubes[0];
    for (buffer->first(); !buffer->atEnd(); buffer->advance()) {
      first.read(*buffer);
      StretchBuffer(0, *buffer);
      writeConverted(*buffer, fout);
      p_progress->CheckStatus();
    }
    // What the stream still holds reaches the file now, so that its failure is seen here.
    errno = 0;
    fout.flush();
    requireWritten(fout);
  }


  /**
   * Channels are single-band images here: a line order takes as many steps
   * as the first channel has lines, the pixel order one step per spectrum of
   * the first channel.
   */
  void ProcessExport::StartProcess(void funct(std::vector<Buffer *> &in)) {
    std::vector<std::unique_ptr<BufferManager>> managers = GetBuffers();
    const Cube &first = *InputCubes[0];
    const qint64 steps = p_format == BIP ? qint64(first.sampleCount()) * first.lineCount()
                                         : qint64(first.lineCount());
    std::vector<Buffer *> buffers;
    for (qint64 step = 0; step < steps; step++) {
      buffers.clear();
      for (size_t channel = 0; channel < managers.size(); channel++) {
        InputCubes[channel]->read(*managers[channel]);
        StretchBuffer(int(channel), *managers[channel]);
        buffers.push_back(managers[channel].get());
      }
      funct(buffers);
      for (const std::unique_ptr<BufferManager> &manager : managers) manager->advance();
      p_progress->CheckStatus();
    }
  }


  std::vector<std::unique_ptr<BufferManager>> ProcessExport::GetBuffers() {
    InitProcess();
    switch (p_format) {
      case BSQ:
        return GetBuffersBSQ();
      case BIL:
      case JP2:
        return GetBuffersBIL();
      case BIP:
        return GetBuffersBIP();
    }
    failProgrammer("Invalid storage order.", TAVI_FILEINFO);
    return {};
  }


  namespace {
    //! Refuses channels whose dimensions, as the count functions read them, differ from the first's.
    void requireChannelsLike(const std::vector<Cube *> &cubes, int (Cube::*one)() const,
                             int (Cube::*other)() const) {
      const Cube &first = *cubes[0];
      for (const Cube *cube : cubes) {
        if ((cube->*one)() != (first.*one)() || (cube->*other)() != (first.*other)()) {
          failProgrammer("All input cubes must have the same dimensions", TAVI_FILEINFO);
        }
      }
    }

    template <typename Manager>
    std::vector<std::unique_ptr<BufferManager>> managersOver(const std::vector<Cube *> &cubes,
                                                             bool reverse) {
      std::vector<std::unique_ptr<BufferManager>> managers;
      for (const Cube *cube : cubes) {
        managers.push_back(std::make_unique<Manager>(*cube, reverse));
        managers.back()->first();
      }
      return managers;
    }
  }


  std::vector<std::unique_ptr<BufferManager>> ProcessExport::GetBuffersBSQ() {
    requireChannelsLike(InputCubes, &Cube::sampleCount, &Cube::lineCount);
    return managersOver<LineManager>(InputCubes, false);
  }


  std::vector<std::unique_ptr<BufferManager>> ProcessExport::GetBuffersBIL() {
    requireChannelsLike(InputCubes, &Cube::sampleCount, &Cube::lineCount);
    return managersOver<LineManager>(InputCubes, true);
  }


  std::vector<std::unique_ptr<BufferManager>> ProcessExport::GetBuffersBIP() {
    requireChannelsLike(InputCubes, &Cube::bandCount, &Cube::sampleCount);
    return managersOver<BandManager>(InputCubes, false);
  }


  void ProcessExport::writeConverted(Buffer &buffer, std::ofstream &fout) {
    switch (p_pixelType) {
      case UnsignedByte:
        taviOut8(buffer, fout);
        break;
      case UnsignedWord:
        taviOut16u(buffer, fout);
        break;
      case SignedWord:
        taviOut16s(buffer, fout);
        break;
      default:
        taviOut32(buffer, fout);
        break;
    }
  }


  //! Converts every value of the buffer into the kept array and writes it with one write.
  template <typename Stored, typename Convert>
  void ProcessExport::writeBuffer(const Buffer &buffer, std::ofstream &fout, Convert convert) {
    const size_t bytes = size_t(buffer.size()) * sizeof(Stored);
    if (p_converted.size() < bytes) p_converted.resize(bytes);
    // The array comes from the global allocator, aligned for every pixel type.
    Stored *stored = reinterpret_cast<Stored *>(p_converted.data());
    const double *values = buffer.DoubleData();
    for (int i = 0; i < buffer.size(); i++) stored[i] = convert(values[i]);
    errno = 0;
    fout.write(p_converted.data(), std::streamsize(bytes));
    requireWritten(fout);
  }


  /**
   * A stream that failed a write (a full disk, a file size limit) is an I/O
   * error at once: the export must not go on and report a product that is
   * not all there. The stream's owner removes the file. The writers clear
   * errno before they write, so that the stream's failing write is the last
   * call to have set it: its reason is the system's.
   */
  void ProcessExport::requireWritten(std::ostream &fout) {
    if (!fout) {
      const int reason = errno;
      throw IException(IException::IoError,
                       "Unable to write the exported image: the output file could not take "
                       "all its bytes" +
                           (reason ? ": " + Message::SystemReason(reason)
                                   : QString()),
                       TAVI_FILEINFO);
    }
  }


  void ProcessExport::taviOut8(Buffer &in, std::ofstream &fout) {
    writeBuffer<unsigned char>(in, fout, toUnsignedByte);
  }


  void ProcessExport::taviOut16u(Buffer &in, std::ofstream &fout) {
    EndianSwapper &swapper = *p_endianSwap;
    writeBuffer<unsigned short>(in, fout, [&swapper](double value) {
      unsigned short word = toUnsignedWord(value);
      return swapper.UnsignedShortInt(&word);
    });
  }


  void ProcessExport::taviOut16s(Buffer &in, std::ofstream &fout) {
    EndianSwapper &swapper = *p_endianSwap;
    writeBuffer<short>(in, fout, [&swapper](double value) {
      short word = toSignedWord(value);
      return swapper.ShortInt(&word);
    });
  }


  void ProcessExport::taviOut32(Buffer &in, std::ofstream &fout) {
    EndianSwapper &swapper = *p_endianSwap;
    writeBuffer<std::int32_t>(in, fout, [&swapper](double value) {
      float real = toReal(value);
      return std::int32_t(swapper.ExportFloat(&real));
    });
  }


  /**
   * Six lines in fixed notation with six decimals: the resolution, two
   * zeros, the negated resolution, and the projection x and y of the centre
   * of the upper-left pixel.
   */
  void ProcessExport::CreateWorldFile(const QString &worldFile) {
    const std::unique_ptr<PartialFile> written = WrittenWorldFile(worldFile);
    if (written) written->keep();
  }


  std::unique_ptr<PartialFile> ProcessExport::WrittenWorldFile(const QString &worldFile) {
    if (InputCubes.empty()) return nullptr;
    Projection *projection = nullptr;
    try {
      projection = InputCubes[0]->projection();
    }
    catch (IException &) {
      return nullptr;
    }
    if (!projection) return nullptr;
    projection->SetWorld(1.0, 1.0);

    CheckOutputFiles({worldFile});
    auto partial = std::make_unique<PartialFile>(
        worldFile, "Unable to create the world file [" + worldFile + "]");
    QFile file;
    if (!file.open(partial->descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
      throw IException(IException::IoError,
                       "Unable to create the world file [" + worldFile + "]", TAVI_FILEINFO);
    }
    QByteArray text;
    const double resolution = projection->Resolution();
    for (double value : {resolution, 0.0, 0.0, -resolution, projection->XCoord(),
                         projection->YCoord()}) {
      text += QString::number(value, 'f', 6).toLatin1() + "\n";
    }
    const bool written = file.write(text) == text.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
      throw IException(IException::IoError,
                       "Unable to write the world file [" + worldFile + "]", TAVI_FILEINFO);
    }
    return partial;
  }
}
