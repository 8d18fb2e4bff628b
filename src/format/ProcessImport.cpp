#include "ProcessImport.h"

#include <algorithm>
#include <cfloat>
#include <climits>

#include <QFileInfo>

#include "Application.h"
#include "BoxcarCachingAlgorithm.h"
#include "Buffer.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "EndianSwapper.h"
#include "FileIdentity.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "JP2Decoder.h"
#include "LineManager.h"
#include "Progress.h"
#include "SpecialPixel.h"
#include "UserInterface.h"

namespace Tavi {
  namespace {
    //! The pair that marks a special range as unset: no value lies in it.
    const double unsetMinimum = DBL_MAX;
    const double unsetMaximum = -DBL_MAX;

    bool isUnset(double min, double max) {
      return min == unsetMinimum || max == unsetMaximum;
    }

    void failProgrammer(const QString &message, const char *file, int line) {
      throw IException(IException::ProgrammerError, message, file, line);
    }

    //! Stores a byte count of an area, which may be 0 (no area) but not negative.
    void storeAreaSize(int &field, int bytes, const QString &area) {
      if (bytes < 0) {
        failProgrammer("Illegal " + area + " size [" + toString(bytes) + "]", TAVI_FILEINFO);
      }
      field = bytes;
    }

    void checkSaveable(int bytes, const QString &area, const QString &setter) {
      if (bytes == 0) {
        failProgrammer(area + " bytes equals 0.  There is nothing to save.  Use " + setter +
                           "() first.",
                       TAVI_FILEINFO);
      }
    }

    void checkSaved(bool saved, const QString &message) {
      if (!saved) {
        failProgrammer(message, TAVI_FILEINFO);
      }
    }

    bool isImportablePixelType(PixelType type) {
      return type == UnsignedByte || type == UnsignedWord || type == SignedWord || type == Real ||
             type == Double;
    }

    void checkImportablePixelType(PixelType type) {
      if (!isImportablePixelType(type)) {
        failProgrammer("Unsupported pixel type [" + pixelTypeText(type) + "]", TAVI_FILEINFO);
      }
    }

    //! Decoded samples as the stored type reads them (words unsigned or signed), widened.
    template <typename Stored, typename Decoded>
    void widen(const Decoded *decoded, int count, double *into) {
      for (int i = 0; i < count; i++) {
        into[i] = double(static_cast<Stored>(decoded[i]));
      }
    }

    QString dimensionsText(int samples, int lines, int bands, int pixelBytes) {
      return "[" + toString(samples) + "] samples, [" + toString(lines) + "] lines and [" +
             toString(bands) + "] bands of [" + toString(pixelBytes) + "] bytes";
    }
  }


  /**
   * Where a reader's converted lines go: a line of the first output cube,
   * or a buffer handed to the program's function. Either way the reader
   * converts into line() and then delivers it as a line of a band.
   */
  class ProcessImport::LineDelivery {
    public:
      /**
       * With a function the buffer is one line of samples values, or, with
       * bufferBands above one, samples x 1 x bufferBands values whose first
       * samples values hold the delivered line.
       */
      LineDelivery(Cube *cube, void funct(Buffer &), int samples, int bufferBands,
                   PixelType type)
          : m_cube(cube), m_funct(funct) {
        if (funct) {
          m_buffer.reset(new Buffer(samples, 1, bufferBands, type));
          m_values = m_buffer->DoubleData();
        }
        else {
          m_cubeLine.reset(new LineManager(*cube));
          m_values = m_cubeLine->DoubleData();
        }
      }

      double *line() const {
        return m_values;
      }

      void deliver(int line, int band) {
        if (m_funct) {
          m_buffer->SetBasePosition(1, line, band);
          m_funct(*m_buffer);
        }
        else {
          m_cubeLine->SetLine(line, band);
          m_cube->write(*m_cubeLine);
        }
      }

    private:
      Cube *m_cube;
      void (*m_funct)(Buffer &);
      std::unique_ptr<Buffer> m_buffer;
      std::unique_ptr<LineManager> m_cubeLine;
      double *m_values;
  };


  ProcessImport::ProcessImport()
      : p_pixelType(None), p_suffixPixelType(None), p_ns(0), p_nl(0), p_nb(0),
        p_byteOrder(NoByteOrder), p_suffixOffset(0), p_fileHeaderBytes(0),
        p_fileTrailerBytes(0), p_dataHeaderBytes(0), p_dataTrailerBytes(0), p_dataPreBytes(0),
        p_dataPostBytes(0), p_saveFileHeader(false), p_saveDataHeader(false),
        p_saveDataTrailer(false), p_saveDataPre(false), p_saveDataPost(false),
        p_saveFileTrailer(false), p_vax_convert(false), p_organization(BSQ), p_base{0.0},
        p_mult{1.0}, p_null(unsetMinimum, unsetMaximum), p_hrs(unsetMinimum, unsetMaximum),
        p_his(unsetMinimum, unsetMaximum), p_lrs(unsetMinimum, unsetMaximum),
        p_lis(unsetMinimum, unsetMaximum) {
    p_progress->SetText("Importing");
  }


  ProcessImport::~ProcessImport() {
  }


  void ProcessImport::SetInputFile(const QString &file) {
    p_inFile = file;
    if (!FileName(file).fileExists()) {
      throw IException(IException::UserError, "File [" + file + "] does not exist",
                       TAVI_FILEINFO);
    }
    FileIdentity::requireRegularFile(file, "input file");
  }


  QStringList ProcessImport::inputFileNames() const {
    QStringList files = Process::inputFileNames();
    if (!p_inFile.isEmpty()) files.append(p_inFile);
    return files;
  }


  QString ProcessImport::InputFile() {
    if (p_inFile.isEmpty()) {
      failProgrammer("No input file has been set", TAVI_FILEINFO);
    }
    return p_inFile;
  }


  void ProcessImport::SetDimensions(int ns, int nl, int nb) {
    if (ns < 1 || nl < 1 || nb < 1) {
      failProgrammer("Illegal dimension [" + toString(ns) + ", " + toString(nl) + ", " +
                         toString(nb) + "]",
                     TAVI_FILEINFO);
    }
    p_ns = ns;
    p_nl = nl;
    p_nb = nb;
  }


  int ProcessImport::Samples() const {
    return p_ns;
  }


  int ProcessImport::Lines() const {
    return p_nl;
  }


  int ProcessImport::Bands() const {
    return p_nb;
  }


  void ProcessImport::SetPixelType(PixelType type) {
    checkImportablePixelType(type);
    p_pixelType = type;
  }


  void ProcessImport::SetSuffixPixelType(PixelType type) {
    checkImportablePixelType(type);
    p_suffixPixelType = type;
  }


  void ProcessImport::SetByteOrder(Tavi::ByteOrder order) {
    p_byteOrder = order;
  }


  void ProcessImport::SetOrganization(Interleave organization) {
    p_organization = organization;
  }


  ProcessImport::Interleave ProcessImport::Organization() const {
    return p_organization;
  }


  void ProcessImport::SetVAXConvert(bool vaxConvert) {
    p_vax_convert = vaxConvert;
  }


  void ProcessImport::SetSuffixOffset(int samples, int lines, int coreBands, int itemBytes) {
    p_suffixOffset = samples * lines * coreBands * itemBytes;
  }


  void ProcessImport::SetFileHeaderBytes(int bytes) {
    storeAreaSize(p_fileHeaderBytes, bytes, "file header");
  }


  void ProcessImport::SetFileTrailerBytes(int bytes) {
    storeAreaSize(p_fileTrailerBytes, bytes, "file trailer");
  }


  void ProcessImport::SetDataHeaderBytes(int bytes) {
    storeAreaSize(p_dataHeaderBytes, bytes, "data header");
  }


  void ProcessImport::SetDataTrailerBytes(int bytes) {
    storeAreaSize(p_dataTrailerBytes, bytes, "data trailer");
  }


  void ProcessImport::SetDataPrefixBytes(int bytes) {
    storeAreaSize(p_dataPreBytes, bytes, "data prefix");
  }


  void ProcessImport::SetDataSuffixBytes(int bytes) {
    storeAreaSize(p_dataPostBytes, bytes, "data suffix");
  }


  int ProcessImport::FileHeaderBytes() const {
    return p_fileHeaderBytes;
  }


  int ProcessImport::FileTrailerBytes() const {
    return p_fileTrailerBytes;
  }


  int ProcessImport::DataHeaderBytes() const {
    return p_dataHeaderBytes;
  }


  int ProcessImport::DataTrailerBytes() const {
    return p_dataTrailerBytes;
  }


  int ProcessImport::DataPrefixBytes() const {
    return p_dataPreBytes;
  }


  int ProcessImport::DataSuffixBytes() const {
    return p_dataPostBytes;
  }


  void ProcessImport::SaveFileHeader() {
    checkSaveable(p_fileHeaderBytes, "File header", "SetFileHeaderBytes");
    p_saveFileHeader = true;
  }


  void ProcessImport::SaveFileTrailer() {
    checkSaveable(p_fileTrailerBytes, "File trailer", "SetFileTrailerBytes");
    p_saveFileTrailer = true;
  }


  void ProcessImport::SaveDataHeader() {
    checkSaveable(p_dataHeaderBytes, "Data header", "SetDataHeaderBytes");
    p_saveDataHeader = true;
  }


  void ProcessImport::SaveDataTrailer() {
    checkSaveable(p_dataTrailerBytes, "Data trailer", "SetDataTrailerBytes");
    p_saveDataTrailer = true;
  }


  void ProcessImport::SaveDataPrefix() {
    checkSaveable(p_dataPreBytes, "Data prefix", "SetDataPrefixBytes");
    p_saveDataPre = true;
  }


  void ProcessImport::SaveDataSuffix() {
    checkSaveable(p_dataPostBytes, "Data suffix", "SetDataSuffixBytes");
    p_saveDataPost = true;
  }


  char *ProcessImport::FileHeader() {
    checkSaved(p_saveFileHeader, "File header was not saved.  Use SaveFileHeader().");
    return p_fileHeader.get();
  }


  char *ProcessImport::FileTrailer() {
    checkSaved(p_saveFileTrailer, "File trailer was not saved.  Use SaveFileTrailer()");
    return p_fileTrailer.get();
  }


  std::vector<char *> ProcessImport::DataHeader() {
    checkSaved(p_saveDataHeader, "Data header was not saved.  Use SaveDataHeader()");
    return pointers(p_dataHeader);
  }


  std::vector<char *> ProcessImport::DataTrailer() {
    checkSaved(p_saveDataTrailer, "Data trailer was not saved.  Use SaveDataTrailer()");
    return pointers(p_dataTrailer);
  }


  std::vector<std::vector<char *>> ProcessImport::DataPrefix() {
    checkSaved(p_saveDataPre, "Data prefix was not saved.  Use SaveDataPrefix()");
    return pointers(p_dataPre);
  }


  std::vector<std::vector<char *>> ProcessImport::DataSuffix() {
    checkSaved(p_saveDataPost, "Data suffix was not saved.  Use SaveDataSuffix()");
    return pointers(p_dataPost);
  }


  void ProcessImport::SetBase(double base) {
    p_base = {base};
  }


  void ProcessImport::SetBase(const std::vector<double> &base) {
    p_base = base;
  }


  void ProcessImport::SetMultiplier(double multiplier) {
    p_mult = {multiplier};
  }


  void ProcessImport::SetMultiplier(const std::vector<double> &multiplier) {
    p_mult = multiplier;
  }


  void ProcessImport::SetSpecialValues(double null, double lrs, double lis, double hrs,
                                       double his) {
    SetNull(null, null);
    SetLRS(lrs, lrs);
    SetLIS(lis, lis);
    SetHRS(hrs, hrs);
    SetHIS(his, his);
  }


  void ProcessImport::SetNull(double null_min, double null_max) {
    setRange(p_null, "Null", null_min, null_max);
  }


  void ProcessImport::SetLRS(double lrs_min, double lrs_max) {
    setRange(p_lrs, "LRS", lrs_min, lrs_max);
  }


  void ProcessImport::SetLIS(double lis_min, double lis_max) {
    setRange(p_lis, "LIS", lis_min, lis_max);
  }


  void ProcessImport::SetHRS(double hrs_min, double hrs_max) {
    setRange(p_hrs, "HRS", hrs_min, hrs_max);
  }


  void ProcessImport::SetHIS(double his_min, double his_max) {
    setRange(p_his, "HIS", his_min, his_max);
  }


  void ProcessImport::setRange(Range &range, const QString &name, double min, double max) {
    CheckPixelRange(name, min, max);
    range = Range(min, max);
  }


  /**
   * Refuses a range that overlaps one already set, the range of the same
   * kind included, so that one stored value never means two things. Ranges
   * that only share an end point do not overlap.
   */
  void ProcessImport::CheckPixelRange(const QString &pixelName, double min, double max) {
    if (isUnset(min, max)) {
      return;
    }
    const std::pair<const Range *, const char *> stored[] = {
      {&p_null, "NULL"}, {&p_lrs, "LRS"}, {&p_lis, "LIS"}, {&p_hrs, "HRS"}, {&p_his, "HIS"}};
    for (const auto &kind : stored) {
      const double smin = kind.first->first;
      const double smax = kind.first->second;
      if (isUnset(smin, smax)) {
        continue;
      }
      const bool overlaps = (smin < min && min < smax) || (smin < max && max < smax) ||
                            (min < smin && smax < max);
      if (overlaps) {
        throw IException(IException::UserError,
                         "The " + pixelName + " range [" + toString(min, 14) + "," +
                             toString(max, 14) + "] overlaps the " + kind.second + " range [" +
                             toString(smin, 14) + "," + toString(smax, 14) + "]",
                         TAVI_FILEINFO);
      }
    }
  }


  /**
   * The bytes the description needs from the start of the file to the end
   * of the last band's data, by the layout: headers, prefixes, pixels,
   * suffixes and trailers as each layout places them. The file trailer is
   * whatever follows and needs nothing. Products are capped at the file's
   * length, so that a damaged description cannot overflow: a result past
   * the length is length + 1.
   */
  qint64 ProcessImport::describedDataEnd(qint64 length) const {
    const qint64 cap = length;
    const qint64 pixelBytes = SizeOf(p_pixelType);
    const auto sum = [cap](qint64 a, qint64 b) { return std::min(a + b, cap + 1); };
    qint64 needed = sum(qint64(p_fileHeaderBytes), qint64(p_suffixOffset));
    if (p_organization == BSQ) {
      const qint64 line = sum(sum(p_dataPreBytes, cappedProduct(p_ns, pixelBytes, cap)),
                              p_dataPostBytes);
      const qint64 band = sum(sum(p_dataHeaderBytes, cappedProduct(p_nl, line, cap)),
                              p_dataTrailerBytes);
      needed = sum(needed, cappedProduct(p_nb, band, cap));
    }
    else {
      const qint64 across = p_organization == BIP ? qint64(p_nb) : 1;
      const qint64 lines = p_organization == BIP ? qint64(p_nl) : cappedProduct(p_nl, p_nb, cap);
      const qint64 line = sum(sum(p_dataPreBytes, cappedProduct(cappedProduct(p_ns, across, cap),
                                                                pixelBytes, cap)),
                              p_dataPostBytes);
      needed = sum(needed, cappedProduct(lines, line, cap));
    }
    return needed;
  }


  void ProcessImport::checkInputExtent() const {
    if (p_organization == JP2) return;
    FileIdentity::requireRegularFile(p_inFile, "input file");
    const qint64 length = QFileInfo(FileName(p_inFile).expanded()).size();
    const qint64 needed = describedDataEnd(length);
    if (needed > length) {
      throw IException(IException::IoError,
                       "The file [" + p_inFile + "] holds [" + QString::number(length) +
                           "] bytes, but the image described for it needs more than that",
                       TAVI_FILEINFO);
    }
  }


  /**
   * A saved file trailer is counted in an int: one longer is refused before
   * anything is read, where its count wrapped and a part of it was kept.
   */
  void ProcessImport::refuseUncountableTrailer(qint64 length) const {
    if (!p_saveFileTrailer) {
      return;
    }
    const qint64 trailer = length - describedDataEnd(length);
    if (trailer > INT_MAX) {
      throw IException(IException::UserError,
                       "The file trailer of [" + p_inFile + "] holds [" +
                           QString::number(trailer) + "] bytes; a saved file trailer holds at "
                           "most [" + QString::number(INT_MAX) + "]",
                       TAVI_FILEINFO);
    }
  }


  qint64 ProcessImport::cappedProduct(qint64 a, qint64 b, qint64 cap) {
    if (a == 0 || b == 0) {
      return 0;
    }
    return a > cap / b ? cap + 1 : a * b;
  }


  double ProcessImport::TestPixel(double pixel) const {
    return RawPixelConverter::classify(pixel, activeRanges());
  }


  //! The set ranges in the order in which they decide: Null, Hrs, Lrs, His, Lis.
  std::vector<RawPixelConverter::Range> ProcessImport::activeRanges() const {
    const std::pair<const Range *, double> kinds[] = {
      {&p_null, Null}, {&p_hrs, Hrs}, {&p_lrs, Lrs}, {&p_his, His}, {&p_lis, Lis}};
    std::vector<RawPixelConverter::Range> ranges;
    for (const auto &kind : kinds) {
      if (!isUnset(kind.first->first, kind.first->second)) {
        ranges.push_back({kind.first->first, kind.first->second, kind.second});
      }
    }
    return ranges;
  }


  RawPixelConverter ProcessImport::makeConverter() const {
    return RawPixelConverter(p_pixelType, p_byteOrder, p_vax_convert, activeRanges());
  }


  double ProcessImport::VAXConversion(void *ibuf) {
    return RawPixelConverter::vaxValue(static_cast<unsigned char *>(ibuf), p_byteOrder);
  }


  bool ProcessImport::IsVAXSpecial(unsigned int *vax, VAXSpecialPixel pix) {
    return RawPixelConverter::isVaxPattern(reinterpret_cast<const unsigned char *>(vax), pix);
  }


  /**
   * The attribute gets the range of valid stored values mapped through the
   * first base and multiplier, so that a cube of the stored type receives
   * exactly the importer's scaling; per-band scaling needs a Real cube.
   */
  Cube *ProcessImport::SetOutputCube(const QString &parameter) {
    CubeAttributeOutput &att = Application::GetUserInterface().GetOutputAttribute(parameter);
    const bool perBand = p_base.size() > 1 || p_mult.size() > 1;
    if (att.propagateMinimumMaximum()) {
      const double b = p_base[0];
      const double m = p_mult[0];
      double min = 0.0;
      double max = 0.0;
      if (p_pixelType == Real || p_pixelType == Double || perBand) {
        min = double(VALID_MIN4);
        max = double(VALID_MAX4);
      }
      else if (p_pixelType == SignedWord) {
        min = b + double(VALID_MIN2) * m;
        max = b + double(VALID_MAX2) * m;
      }
      else if (p_pixelType == UnsignedWord) {
        min = b + double(VALID_MINU2) * m;
        max = b + double(VALID_MAXU2) * m;
      }
      else if (p_pixelType == UnsignedByte) {
        min = b + double(VALID_MIN1) * m;
        max = b + double(VALID_MAX1) * m;
      }
      else {
        failProgrammer("Unsupported pixel type [" + pixelTypeText(p_pixelType) + "]",
                       TAVI_FILEINFO);
      }
      att.setMinimum(min);
      att.setMaximum(max);
    }

    if (att.propagatePixelType()) {
      if (perBand || p_pixelType == UnsignedWord || p_pixelType == Double) {
        att.setPixelType(Real);
      }
      else {
        att.setPixelType(p_pixelType);
      }
    }

    const QString fileName = Application::GetUserInterface().GetFileName(parameter, "");
    return SetOutputCube(fileName, att);
  }


  Cube *ProcessImport::SetOutputCube(const QString &fileName, CubeAttributeOutput &att) {
    if (p_organization == JP2) {
      // A JPEG 2000 file says its own size; one that disagrees with the
      // description would fill a cube of the wrong shape.
      JP2Decoder decoder(p_inFile);
      decoder.OpenFile();
      checkJp2Dimensions(decoder.SampleCount(), decoder.LineCount(), decoder.BandCount(),
                         decoder.PixelBytes());
    }
    return Process::SetOutputCube(fileName, att, p_ns, p_nl, p_nb);
  }


  void ProcessImport::StartProcess() {
    StartProcess(static_cast<void (*)(Buffer &)>(nullptr));
  }


  /**
   * A run that fails part-way (a file shorter than described, a full disk)
   * takes the cube it was filling with it, so that no partial import is
   * left to pass for a whole one.
   */
  void ProcessImport::StartProcess(void funct(Buffer &in)) {
    try {
      readInput(funct);
    }
    catch (IException &) {
      if (!funct) discardOutputCubes();
      throw;
    }
  }


  void ProcessImport::readInput(void funct(Buffer &in)) {
    switch (p_organization) {
      case JP2:
        ProcessJp2(funct);
        break;
      case BSQ:
        ProcessBsq(funct);
        break;
      case BIL:
        ProcessBil(funct);
        break;
      case BIP:
        ProcessBip(funct);
        break;
      default:
        failProgrammer("File [" + p_inFile + "] is not in a supported organization.",
                       TAVI_FILEINFO);
    }
  }


  /**
   * The progress steps of the layouts that read a band's line at a time.
   * Progress counts in int, and so does every later pass over the cube, so
   * a description of more band lines than that is refused before the first
   * read instead of counting a negative number of steps.
   */
  int ProcessImport::bandLineSteps() const {
    const qint64 steps = qint64(p_nl) * p_nb;
    if (steps > INT_MAX) {
      throw IException(IException::UserError,
                       "File [" + p_inFile + "] is described with [" + QString::number(p_nl) +
                           "] lines in each of [" + QString::number(p_nb) +
                           "] bands; more than [" + QString::number(INT_MAX) +
                           "] lines of all bands cannot be imported",
                       TAVI_FILEINFO);
    }
    return int(steps);
  }


  void ProcessImport::ProcessBsq(void funct(Buffer &out)) {
    std::vector<char> raw;
    std::ifstream file = openRawFile(funct, 1, raw);
    const RawPixelConverter converter = makeConverter();

    LineDelivery delivery(OutputCubes.empty() ? nullptr : OutputCubes[0], funct, p_ns, 1,
                          p_pixelType);
    p_progress->SetMaximumSteps(bandLineSteps());
    p_progress->CheckStatus();

    for (int band = 1; band <= p_nb; band++) {
      const double base = bandBase(band);
      const double multiplier = bandMultiplier(band);
      passArea(file, p_dataHeaderBytes, p_saveDataHeader, &p_dataHeader);
      RecordList prefixes;
      RecordList suffixes;
      for (int line = 1; line <= p_nl; line++) {
        passArea(file, p_dataPreBytes, p_saveDataPre, &prefixes);
        readBytes(file, raw.data(), qint64(raw.size()));
        converter.convert(raw.data(), p_ns, 1, base, multiplier, delivery.line());
        delivery.deliver(line, band);
        p_progress->CheckStatus();
        passArea(file, p_dataPostBytes, p_saveDataPost, &suffixes);
      }
      if (p_saveDataPre) {
        p_dataPre.push_back(std::move(prefixes));
      }
      if (p_saveDataPost) {
        p_dataPost.push_back(std::move(suffixes));
      }
      passArea(file, p_dataTrailerBytes, p_saveDataTrailer, &p_dataTrailer);
    }
    readFileTrailer(file);
  }


  void ProcessImport::ProcessBil(void funct(Buffer &out)) {
    checkLayoutAreas("BIL");
    std::vector<char> raw;
    std::ifstream file = openRawFile(funct, 1, raw);
    const RawPixelConverter converter = makeConverter();

    if (!funct) {
      OutputCubes[0]->addCachingAlgorithm(new BoxcarCachingAlgorithm);
    }
    LineDelivery delivery(funct ? nullptr : OutputCubes[0], funct, p_ns, 1, p_pixelType);
    p_progress->SetMaximumSteps(bandLineSteps());
    p_progress->CheckStatus();

    for (int line = 1; line <= p_nl; line++) {
      for (int band = 1; band <= p_nb; band++) {
        RecordList prefixes;
        RecordList suffixes;
        passArea(file, p_dataPreBytes, p_saveDataPre, &prefixes);
        readBytes(file, raw.data(), qint64(raw.size()));
        converter.convert(raw.data(), p_ns, 1, bandBase(band), bandMultiplier(band),
                          delivery.line());
        delivery.deliver(line, band);
        p_progress->CheckStatus();
        passArea(file, p_dataPostBytes, p_saveDataPost, &suffixes);
        if (p_saveDataPre) {
          p_dataPre.push_back(std::move(prefixes));
        }
        if (p_saveDataPost) {
          p_dataPost.push_back(std::move(suffixes));
        }
      }
    }
    readFileTrailer(file);
  }


  /**
   * A line of a band-interleaved-by-pixel file is its prefix, the pixels of
   * every band with the bands of one pixel side by side, then its suffix.
   * The kept prefix and suffix of a line go into the lists of its first
   * band; the lists of its other bands stay empty.
   */
  void ProcessImport::ProcessBip(void funct(Buffer &out)) {
    checkLayoutAreas("BIP");
    std::vector<char> raw;
    std::ifstream file = openRawFile(funct, p_nb, raw);
    const RawPixelConverter converter = makeConverter();
    const int pixelBytes = SizeOf(p_pixelType);

    if (!OutputCubes.empty()) {
      OutputCubes[0]->addCachingAlgorithm(new BoxcarCachingAlgorithm);
    }
    LineDelivery delivery(funct ? nullptr : OutputCubes[0], funct, p_ns, p_nb, p_pixelType);
    p_progress->SetMaximumSteps(p_nl);
    p_progress->CheckStatus();

    for (int line = 1; line <= p_nl; line++) {
      RecordList prefixes;
      RecordList suffixes;
      passArea(file, p_dataPreBytes, p_saveDataPre, &prefixes);
      readBytes(file, raw.data(), qint64(raw.size()));
      passArea(file, p_dataPostBytes, p_saveDataPost, &suffixes);
      for (int band = 1; band <= p_nb; band++) {
        converter.convert(raw.data() + size_t(band - 1) * pixelBytes, p_ns, p_nb,
                          bandBase(band), bandMultiplier(band), delivery.line());
        delivery.deliver(line, band);
        if (p_saveDataPre) {
          p_dataPre.push_back(std::move(prefixes));
          prefixes.clear();
        }
        if (p_saveDataPost) {
          p_dataPost.push_back(std::move(suffixes));
          suffixes.clear();
        }
      }
      p_progress->CheckStatus();
    }
    readFileTrailer(file);
  }


  /**
   * Decoded JPEG 2000 lines carry no prefix or suffix bytes, and the file's
   * own header says its size and sample type; byte order, VAX conversion
   * and the byte areas play no part.
   */
  void ProcessImport::ProcessJp2(void funct(Buffer &out)) {
    if (p_pixelType != UnsignedByte && p_pixelType != UnsignedWord &&
        p_pixelType != SignedWord) {
      failProgrammer("Unsupported pixel type [" + pixelTypeText(p_pixelType) + "]",
                     TAVI_FILEINFO);
    }
    JP2Decoder decoder(p_inFile);
    decoder.OpenFile();
    // Without a description a program's function takes the file's own size.
    const bool described = p_ns > 0 || p_nl > 0 || p_nb > 0;
    if (funct && !described) {
      p_ns = decoder.SampleCount();
      p_nl = decoder.LineCount();
      p_nb = decoder.BandCount();
    }
    checkJp2Dimensions(decoder.SampleCount(), decoder.LineCount(), decoder.BandCount(),
                       decoder.PixelBytes());
    checkBandScaling();
    checkOutputCubeShape(funct);

    const bool bytes = p_pixelType == UnsignedByte;
    std::vector<std::vector<unsigned char>> bytesOfBand;
    std::vector<std::vector<short>> wordsOfBand;
    std::vector<unsigned char *> byteLines;
    std::vector<short *> wordLines;
    for (int band = 0; band < p_nb; band++) {
      if (bytes) {
        bytesOfBand.emplace_back(p_ns);
        byteLines.push_back(bytesOfBand.back().data());
      }
      else {
        wordsOfBand.emplace_back(p_ns);
        wordLines.push_back(wordsOfBand.back().data());
      }
    }

    const RawPixelConverter converter = makeConverter();
    std::vector<double> widened(p_ns);
    LineDelivery delivery(funct ? nullptr : OutputCubes[0], funct, p_ns, 1, p_pixelType);
    p_progress->SetMaximumSteps(bandLineSteps());
    p_progress->CheckStatus();

    for (int line = 1; line <= p_nl; line++) {
      if (bytes) {
        decoder.Read(byteLines.data());
      }
      else {
        decoder.Read(wordLines.data());
      }
      for (int band = 1; band <= p_nb; band++) {
        if (bytes) {
          widen<unsigned char>(bytesOfBand[band - 1].data(), p_ns, widened.data());
        }
        else if (p_pixelType == UnsignedWord) {
          widen<unsigned short>(wordsOfBand[band - 1].data(), p_ns, widened.data());
        }
        else {
          widen<short>(wordsOfBand[band - 1].data(), p_ns, widened.data());
        }
        converter.convertValues(widened.data(), p_ns, bandBase(band), bandMultiplier(band),
                                delivery.line());
        delivery.deliver(line, band);
        p_progress->CheckStatus();
      }
    }
  }


  double ProcessImport::bandBase(int band) const {
    return p_base.size() < 2 ? p_base[0] : p_base[band - 1];
  }


  double ProcessImport::bandMultiplier(int band) const {
    return p_base.size() < 2 ? p_mult[0] : p_mult[band - 1];
  }


  //! Per-band scaling must give every band its pair; one pair serves all bands.
  void ProcessImport::checkBandScaling() const {
    const bool shared = p_base.size() < 2;
    const size_t needed = shared ? 1 : size_t(p_nb);
    if (p_base.size() < needed || p_mult.size() < needed) {
      failProgrammer("The base and multiplier lists hold [" + toString(int(p_base.size())) +
                         "] and [" + toString(int(p_mult.size())) + "] values, but [" +
                         toString(int(needed)) + "] are needed for [" + toString(p_nb) +
                         "] bands",
                     TAVI_FILEINFO);
    }
  }


  void ProcessImport::checkReadablePixelType() const {
    checkImportablePixelType(p_pixelType);
  }


  void ProcessImport::checkOutputCubeShape(void funct(Buffer &)) const {
    if (funct) {
      return;
    }
    if (OutputCubes.empty()) {
      failProgrammer("No output cube has been set for the import of [" + p_inFile +
                         "]; use SetOutputCube() first",
                     TAVI_FILEINFO);
    }
    const Cube &cube = *OutputCubes[0];
    if (cube.sampleCount() != p_ns || cube.lineCount() != p_nl || cube.bandCount() != p_nb) {
      failProgrammer("The output cube [" + cube.fileName() + "] has [" +
                         toString(cube.sampleCount()) + ", " + toString(cube.lineCount()) +
                         ", " + toString(cube.bandCount()) + "] samples, lines and bands, but [" +
                         p_inFile + "] has [" + toString(p_ns) + ", " + toString(p_nl) + ", " +
                         toString(p_nb) + "]",
                     TAVI_FILEINFO);
    }
  }


  //! Band headers and trailers lie between the bands of a band-sequential file only.
  void ProcessImport::checkLayoutAreas(const QString &layout) const {
    if (p_dataHeaderBytes > 0 || p_dataTrailerBytes > 0) {
      failProgrammer("Data headers and data trailers are not supported in " + layout +
                         " files; [" + p_inFile + "] would be misread",
                     TAVI_FILEINFO);
    }
  }


  void ProcessImport::checkJp2Dimensions(int samples, int lines, int bands,
                                         int pixelBytes) const {
    if (samples == p_ns && lines == p_nl && bands == p_nb &&
        pixelBytes == SizeOf(p_pixelType)) {
      return;
    }
    throw IException(IException::IoError,
                     "The JPEG 2000 file [" + p_inFile + "] holds " +
                         dimensionsText(samples, lines, bands, pixelBytes) +
                         ", but its description gives " +
                         dimensionsText(p_ns, p_nl, p_nb, SizeOf(p_pixelType)),
                     TAVI_FILEINFO);
  }


  /**
   * Checks the description, opens the file and moves past its header, and
   * makes the line array of bands x samples pixels. The line must fit in
   * what the file holds after the header before its memory is taken, so a
   * description far larger than the file fails as its first read would,
   * without asking for memory the file could never fill.
   */
  std::ifstream ProcessImport::openRawFile(void funct(Buffer &), int bands,
                                           std::vector<char> &raw) {
    EndianSwapper swapper(byteOrderText(p_byteOrder).toUpper());
    checkReadablePixelType();
    checkBandScaling();
    checkOutputCubeShape(funct);
    std::ifstream file = openInput();
    refuseUncountableTrailer(bytesLeft(file));
    readFileHeader(file);
    const qint64 lineBytes = qint64(p_ns) * bands * SizeOf(p_pixelType);
    const qint64 position = file.tellg();
    if (lineBytes > bytesLeft(file)) {
      throw readFailure(position + p_dataHeaderBytes + p_dataPreBytes, lineBytes);
    }
    raw.resize(size_t(lineBytes));
    return file;
  }


  //! The bytes of the file after the current position.
  qint64 ProcessImport::bytesLeft(std::ifstream &file) {
    const std::streamoff position = file.tellg();
    file.seekg(0, std::ios::end);
    const std::streamoff end = file.tellg();
    file.seekg(position, std::ios::beg);
    return qint64(end - position);
  }


  std::ifstream ProcessImport::openInput() {
    FileIdentity::requireRegularFile(p_inFile, "input file");
    std::ifstream file(FileName(p_inFile).expanded().toLocal8Bit().constData(),
                       std::ios::in | std::ios::binary);
    if (!file.is_open()) {
      throw IException(IException::IoError, "Cannot open input file [" + p_inFile + "]",
                       TAVI_FILEINFO);
    }
    return file;
  }


  //! Keeps or skips the file header, then moves to the first pixel data.
  void ProcessImport::readFileHeader(std::ifstream &file) {
    if (p_saveFileHeader) {
      p_fileHeader = newRecord(file, p_fileHeaderBytes);
    }
    file.seekg(std::streamoff(p_fileHeaderBytes) + p_suffixOffset, std::ios::beg);
    checkStream(file, 0, p_fileHeaderBytes);
  }


  /**
   * A kept file trailer is everything from the end of the data to the end
   * of the file. A last area skipped past the end of a short file leaves
   * the data ending beyond the file, and the trailer is the read that
   * notices it: there is nothing left to keep, not a negative count.
   */
  void ProcessImport::readFileTrailer(std::ifstream &file) {
    if (!p_saveFileTrailer) {
      return;
    }
    const std::streamoff dataEnd = file.tellg();
    file.seekg(0, std::ios::end);
    const std::streamoff fileEnd = file.tellg();
    if (fileEnd < dataEnd) {
      throw readFailure(dataEnd, 0);
    }
    p_fileTrailerBytes = int(fileEnd - dataEnd);
    file.seekg(dataEnd, std::ios::beg);
    p_fileTrailer = newRecord(file, p_fileTrailerBytes);
    checkStream(file, dataEnd, p_fileTrailerBytes);
  }


  void ProcessImport::passArea(std::ifstream &file, int bytes, bool keep, RecordList *into) {
    if (bytes == 0) {
      return;
    }
    const std::streamoff position = file.tellg();
    if (keep) {
      into->push_back(newRecord(file, bytes));
    }
    else {
      file.seekg(bytes, std::ios::cur);
    }
    checkStream(file, position, bytes);
  }


  void ProcessImport::readBytes(std::ifstream &file, char *into, qint64 bytes) {
    const std::streamoff position = file.tellg();
    file.read(into, bytes);
    checkStream(file, position, bytes);
  }


  void ProcessImport::checkStream(const std::ifstream &file, qint64 position, qint64 bytes) {
    if (!file.good()) {
      throw readFailure(position, bytes);
    }
  }


  IException ProcessImport::readFailure(qint64 position, qint64 bytes) const {
    return IException(IException::IoError,
                      "Cannot read file [" + p_inFile + "]. Position [" +
                          QString::number(position) + "]. Byte count [" +
                          QString::number(bytes) + "]",
                      TAVI_FILEINFO);
  }


  /**
   * A new record holding the next bytes of the file. An area longer than
   * what is left of the file fails before its memory is taken.
   */
  ProcessImport::Record ProcessImport::newRecord(std::ifstream &file, qint64 bytes) {
    const qint64 position = file.tellg();
    if (bytes > bytesLeft(file)) {
      throw readFailure(position, bytes);
    }
    Record record(new char[size_t(bytes)]);
    file.read(record.get(), bytes);
    return record;
  }


  std::vector<char *> ProcessImport::pointers(const RecordList &records) {
    std::vector<char *> list;
    for (const Record &record : records) {
      list.push_back(record.get());
    }
    return list;
  }


  std::vector<std::vector<char *>> ProcessImport::pointers(const std::vector<RecordList> &lists) {
    std::vector<std::vector<char *>> result;
    for (const RecordList &records : lists) {
      result.push_back(pointers(records));
    }
    return result;
  }
}
