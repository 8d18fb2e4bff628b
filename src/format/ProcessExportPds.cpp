/*
 * Builds a PDS3 label from the first input cube and puts it around the pixel stream that the base
 * exporter writes. StandardPdsLabel describes the image from the settings in force at that moment,
 * ExportTable adds tables, OutputLabel or OutputDetachedLabel fills in sizes and pointers, and
 * StartProcess writes the pixels followed by the attached tables. The steps go in that order
 * because each pointer counts the label, image lines and tables ahead of it. Image and tables
 * share one record length, LineBytes, so the output type and the first cube must not change in
 * between.
 */
#include "ProcessExportPds.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <sstream>

#include <QFile>

#include "Cube.h"
#include "ExportPdsTable.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "PartialFile.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlFormatPds.h"
#include "PvlObject.h"
#include "PvlTranslationManager.h"
#include "SpecialPixel.h"
#include "Table.h"

namespace Tavi {

  namespace {
    const QString Translations = "$base/translations/";

    // Rounds up to whole records: 1000 bytes in records of 500 give 1499 / 500 = 2, one byte more
    // gives 1500 / 500 = 3. The record length must not be zero.
    int recordsFor(qint64 bytes, int recordBytes) {
      return int((bytes + recordBytes - 1) / recordBytes);
    }

    //! How the stored pixels of one output type and byte order are described.
    struct StoredPixels {
      QString bits;
      // Decimal text with all the stored bits set, such as 65535 for 16 bits.
      QString mask;
      QString sampleType;
      // The file that tells the label's format the types of these keywords.
      QString typeFile;
    };

    // One byte has no order, so 8-bit pixels ignore the order argument. A 16-bit sample type names
    // its byte order, so NoByteOrder falls through to the error below, as does any pixel type not
    // listed.
    StoredPixels storedPixels(PixelType type, ByteOrder order) {
      const QString pixel16 = Translations + "pdsExportImageImagePixel16.typ";
      if (type == UnsignedByte) {
        return {"8", "255", "MSB_UNSIGNED_INTEGER", Translations + "pdsExportImageImagePixel8.typ"};
      }
      if (type == UnsignedWord && order != NoByteOrder) {
        return {"16", "65535", order == Msb ? "MSB_UNSIGNED_INTEGER" : "LSB_UNSIGNED_INTEGER",
                pixel16};
      }
      if (type == SignedWord && order != NoByteOrder) {
        return {"16", "65535", order == Msb ? "MSB_INTEGER" : "LSB_INTEGER", pixel16};
      }
      if (type == Real) {
        return {"32", "4294967295", order == Msb ? "IEEE_REAL" : "PC_REAL",
                Translations + "pdsExportImageImagePixel32.typ"};
      }
      throw IException(IException::UserError, "Unsupported PDS pixel type or sample size",
                       TAVI_FILEINFO);
    }

    // The format belongs to the label and decides how each keyword is written, so types have to be
    // added before the label is measured or written. A label without a format is left as it is.
    void addTypes(Pvl &label, const QString &typeFile) {
      if (PvlFormat *format = label.format()) {
        format->add(typeFile);
      }
    }

    // Carries values from the cube's label into the output label by the rules of a translation
    // table; the C++ code here only adjusts or completes what the table produced.
    void translate(Pvl &cubeLabel, const QString &table, Pvl &output) {
      PvlTranslationManager translation(cubeLabel, FileName(table).expanded());
      translation.Auto(output);
    }

    //! The value in another unit, written with the label's precision.
    void rescale(PvlKeyword &keyword, double divisor, const QString &unit) {
      // Replaces both value and unit, so 3396190 with divisor 1000 and unit KM becomes 3396.19
      // <KM>. Callers check the old unit first, since a second call would divide again.
      keyword.setValue(toString(toDouble(keyword[0]) / divisor, 14), unit);
    }

    // The object comes from the image translation, so this is used only after translateImage.
    PvlObject &rootImage(Pvl &label) {
      return label.findObject("IMAGE");
    }

    //! Readers take a bare pointer value for a byte or record number, so file names are quoted.
    void quoteFileName(Pvl &label, const QString &pointer) {
      // Declares the pointer a string in the label's format. The pointer keyword itself is added
      // by the caller.
      Pvl types;
      types += PvlKeyword(pointer, "string");
      if (PvlFormat *format = label.format()) {
        format->add(types);
      }
    }

    // In a JP2 label the image description sits inside UNCOMPRESSED_FILE, which FixedJP2ImageRoot
    // has to add before the translation runs.
    PvlObject &uncompressedImage(Pvl &label) {
      return label.findObject("UNCOMPRESSED_FILE").findObject("IMAGE");
    }
  }


  // Without further settings the product is an attached image label counted in bytes, with map
  // scale in metres and every optional keyword left switched on.
  ProcessExportPds::ProcessExportPds()
      : m_exportType(Stream),
        m_exportResolution(Meter),
        m_forceBands(true),
        m_forceBandName(true),
        m_forceCenterFilterWavelength(true),
        m_forceBandwidth(true),
        m_forceBandStorageType(true),
        m_forceOffset(true),
        m_forceScalingFactor(true),
        m_forceSampleBits(true),
        m_forceSampleBitMask(true),
        m_forceSampleType(true),
        m_forceCoreNull(true),
        m_forceCoreLrs(true),
        m_forceCoreLis(true),
        m_forceCoreHrs(true),
        m_forceCoreHis(true),
        m_detachedLabel(false),
        m_pdsFileType(Image) {
  }


  ProcessExportPds::~ProcessExportPds() = default;


  // Call this before StandardPdsLabel: the image pointer is a file name derived from this one when
  // detached and a position when attached, and the choice is made while the label is built.
  void ProcessExportPds::SetDetached(QString detachedLabelFile) {
    m_detachedLabel = true;
    m_detachedPdsLabelFile = detachedLabelFile;
  }


  void ProcessExportPds::SetAttached() {
    m_detachedLabel = false;
    m_detachedPdsLabelFile.clear();
  }


  // Needs the input cubes, output type, byte order, ranges and special outputs in place, because
  // their values are copied into the label as text here and later changes do not reach it. The
  // returned label stays owned by this object, and the next call replaces it, which ends the life
  // of earlier references.
  Pvl &ProcessExportPds::StandardPdsLabel(PdsFileType type) {
    m_label = std::make_unique<Pvl>();
    m_pdsFileType = type;
    if (type == JP2Image) {
      SetStorageOrder(JP2);
    }
    // The label is given only a plain pointer to the format, so the format is kept as a member.
    // The old label was already replaced above, so no label is left using the format destroyed
    // here.
    m_formatter = std::make_unique<PvlFormatPds>(Translations + "pdsExportRootGen.typ");
    m_label->setFormat(m_formatter.get());
    m_label->setTerminator("END");

    if (type != Image && type != JP2Image) {
      throw IException(IException::UserError, "Unsupported PDS output type", TAVI_FILEINFO);
    }
    CreateImageLabel();
    return *m_label;
  }


  // The root keywords come first because the JP2 image description is placed in an object that the
  // root step creates. The mapping comes last and adds nothing for a cube without a projection.
  void ProcessExportPds::CreateImageLabel() {
    Pvl &label = builtLabel("CreateImageLabel");
    const bool jp2 = m_pdsFileType == JP2Image;
    if (m_exportType == Stream) {
      jp2 ? StreamJP2ImageRoot(label) : StreamImageRoot(label);
    }
    else if (m_exportType == Fixed) {
      jp2 ? FixedJP2ImageRoot(label) : FixedImageRoot(label);
    }
    else {
      throw IException(IException::ProgrammerError, "Invalid PDS export type", TAVI_FILEINFO);
    }
    jp2 ? StandardJP2Image(label) : StandardImageImage(label);
    StandardAllMapping(label);
    addTypes(label, Translations + "pdsExportAllMapping.typ");
  }


  // Guards the methods that work on the label, naming the refused operation in the error, so that
  // they never dereference a null m_label.
  Pvl &ProcessExportPds::builtLabel(const char *operation) const {
    if (!m_label) {
      throw IException(IException::ProgrammerError,
                       QString("Unable to [") + operation + "] before the label is built. Use "
                       "ProcessExportPds::StandardPdsLabel() to build it first.",
                       TAVI_FILEINFO);
    }
    return *m_label;
  }


  // Names a file beside the label: for out/m01.lbl and the suffix .img the result is m01.img. Only
  // a lower-case .lbl is replaced; m01.txt becomes m01.txt.img. The folder is dropped because the
  // pointer is read relative to the label.
  QString ProcessExportPds::detachedSibling(const QString &suffix) const {
    QString name = m_detachedPdsLabelFile;
    const int lbl = name.indexOf(".lbl");
    if (lbl >= 0) {
      name.replace(lbl, 4, suffix);
    }
    else {
      name += suffix;
    }
    return FileName(name).name();
  }


  void ProcessExportPds::StreamImageRoot(Pvl &mainPvl) {
    mainPvl += PvlKeyword("PDS_VERSION_ID", "PDS3");
    mainPvl += PvlKeyword("RECORD_TYPE", "UNDEFINED");
    // The question marks hold room for the number. Without attached tables fillStreamLabel takes
    // the size measured with them as final, so the number filled in must not be longer than the
    // seven characters reserved.
    mainPvl += PvlKeyword("LABEL_RECORDS", "???????", "BYTES");
    if (m_detachedLabel) {
      mainPvl += PvlKeyword("^IMAGE", detachedSibling(".img"));
      quoteFileName(mainPvl, "^IMAGE");
    }
    else {
      mainPvl += PvlKeyword("^IMAGE", "???????", "BYTES");
    }
  }


  // These placeholders may be narrower than their final numbers, because settleLabelRecords
  // measures the label again after filling it.
  void ProcessExportPds::FixedImageRoot(Pvl &mainPvl) {
    mainPvl += PvlKeyword("PDS_VERSION_ID", "PDS3");
    mainPvl += PvlKeyword("RECORD_TYPE", "FIXED_LENGTH");
    mainPvl += PvlKeyword("RECORD_BYTES", "???????");
    mainPvl += PvlKeyword("FILE_RECORDS", "???????");
    mainPvl += PvlKeyword("LABEL_RECORDS", "????");
    mainPvl += PvlKeyword("^IMAGE", m_detachedLabel ? detachedSibling(".img") : QString("???"));
    if (m_detachedLabel) {
      quoteFileName(mainPvl, "^IMAGE");
    }
  }


  // The translation creates the IMAGE object and yields scale and offset, so it must run before
  // completeImageObject looks that object up.
  void ProcessExportPds::StandardImageImage(Pvl &mainPvl) {
    addTypes(mainPvl, Translations + "pdsExportImageImage.typ");
    double scale = 1.0;
    double offset = 0.0;
    translateImage(mainPvl, Translations + "pdsExportImageImage.trn", scale, offset);
    completeImageObject(mainPvl, rootImage(mainPvl), scale, offset);
  }


  void ProcessExportPds::StreamJP2ImageRoot(Pvl &mainPvl) {
    // A JPEG 2000 label counts nothing of its own length, so the record
    // format changes nothing in it.
    FixedJP2ImageRoot(mainPvl);
  }


  void ProcessExportPds::FixedJP2ImageRoot(Pvl &mainPvl) {
    addTypes(mainPvl, Translations + "pdsExportImageJP2.typ");
    mainPvl += PvlKeyword("PDS_VERSION_ID", "PDS3");
    if (!m_detachedLabel) {
      throw IException(IException::ProgrammerError, "Labels must be detached for JP2 files",
                       TAVI_FILEINFO);
    }

    const Cube &cube = *InputCubes[0];
    const QString cubeName = FileName(cube.fileName()).name();
    PvlObject compressed("COMPRESSED_FILE");
    compressed += PvlKeyword("FILE_NAME", detachedSibling(".jp2"));
    compressed += PvlKeyword("RECORD_TYPE", "UNDEFINED");
    compressed += PvlKeyword("ENCODING_TYPE", "JP2");
    compressed += PvlKeyword("ENCODING_TYPE_VERSION_NAME", "ISO/IEC15444-1:2004");
    compressed += PvlKeyword("INTERCHANGE_FORMAT", "BINARY");
    compressed += PvlKeyword("UNCOMPRESSED_FILE_NAME", cubeName);
    if (p_pixelType == Real) {
      throw IException(IException::ProgrammerError,
                       "JPEG2000 does not support floating point data", TAVI_FILEINFO);
    }

    // The counts describe one band: the compressed file holds the first.
    const qint64 sampleBytes = (p_pixelType == UnsignedWord || p_pixelType == SignedWord) ? 2 : 1;
    // Computed in 64 bits, as the storage size below can pass the range of an int: 50000 samples
    // of 2 bytes over 50000 lines make 5000000000 bytes.
    const qint64 recordBytes = cube.sampleCount() * sampleBytes;
    compressed += PvlKeyword("REQUIRED_STORAGE_BYTES",
                             QString::number(recordBytes * cube.lineCount()));
    mainPvl.addObject(compressed);

    PvlObject uncompressed("UNCOMPRESSED_FILE");
    uncompressed += PvlKeyword("FILE_NAME", cubeName);
    uncompressed += PvlKeyword("RECORD_TYPE", "FIXED_LENGTH");
    uncompressed += PvlKeyword("RECORD_BYTES", QString::number(recordBytes));
    uncompressed += PvlKeyword("FILE_RECORDS", QString::number(cube.lineCount()));
    uncompressed += PvlKeyword("^IMAGE", cubeName);
    // The type goes to the format of the main label, since that is what writes the nested object
    // too.
    quoteFileName(mainPvl, "^IMAGE");
    mainPvl.addObject(uncompressed);
  }


  void ProcessExportPds::StandardJP2Image(Pvl &mainPvl) {
    addTypes(mainPvl, Translations + "pdsExportImageImage.typ");
    if (m_pdsFileType == JP2Image) {
      addTypes(mainPvl, Translations + "pdsExportImageJP2.typ");
    }
    double scale = 1.0;
    double offset = 0.0;
    translateImage(mainPvl, Translations + "pdsExportImageJP2.trn", scale, offset);
    completeImageObject(mainPvl, uncompressedImage(mainPvl), scale, offset);
  }


  // Besides translating the image keywords, gives the factors that turn a stored value back into a
  // DN: DN = stored * scale + offset. Without an input range, or for output that is not one of the
  // three integer types, they are 1 and 0.
  void ProcessExportPds::translateImage(Pvl &mainPvl, const QString &translationFile,
                                        double &scale, double &offset) {
    translate(*InputCubes[0]->label(), translationFile, mainPvl);

    const bool integerOutput =
        p_pixelType == UnsignedByte || p_pixelType == UnsignedWord || p_pixelType == SignedWord;
    if (p_inputMinimum.empty() || !integerOutput) {
      scale = 1.0;
      offset = 0.0;
      return;
    }
    // The label holds a single scale and offset, so the range spans all channels, from the
    // smallest minimum to the largest maximum.
    const double inMin = *std::min_element(p_inputMinimum.begin(), p_inputMinimum.end());
    const double inMax = *std::max_element(p_inputMaximum.begin(), p_inputMaximum.end());
    // For an input range of 0 to 508 and an output range of 1 to 255 the scale is 508 / 254 = 2
    // and the offset 0 - 1 * 2 = -2, so stored 1 reads back as 0 and stored 255 as 508. The output
    // range must not be empty, or this divides by zero.
    scale = (inMax - inMin) / (p_outputMaximum - p_outputMinimum);
    offset = inMin - p_outputMinimum * scale;
  }


  void ProcessExportPds::completeImageObject(Pvl &mainPvl, PvlObject &image, double scale,
                                             double offset) {
    if (!m_forceBands) {
      image.deleteKeyword("BANDS");
    }
    // The translation writes these only when the cube has the values. A cleared flag takes the
    // keyword out again; a set flag does not create a missing one.
    const std::pair<bool, const char *> optionalBandKeywords[] = {
      {m_forceBandName, "BAND_NAME"},
      {m_forceCenterFilterWavelength, "CENTER_FILTER_WAVELENGTH"},
      {m_forceBandwidth, "BANDWIDTH"}};
    for (const auto &optional : optionalBandKeywords) {
      if (!optional.first && image.hasKeyword(optional.second)) {
        image.deleteKeyword(optional.second);
      }
    }

    // From here on the keywords are added by this method rather than by the translation, so a
    // cleared flag simply leaves one out.
    if (m_forceBandStorageType) {
      image += PvlKeyword("BAND_STORAGE_TYPE", "BAND_SEQUENTIAL");
    }
    if (m_forceOffset) {
      image += PvlKeyword("OFFSET", toString(offset, 14));
    }
    if (m_forceScalingFactor) {
      image += PvlKeyword("SCALING_FACTOR", toString(scale, 14));
    }

    // Looked up even when the sample keywords are switched off, because the type file is needed
    // below; an unsupported pixel type is therefore refused in every case.
    const StoredPixels pixels = storedPixels(p_pixelType, p_endianType);
    const bool real = p_pixelType == Real;
    // Real pixels keep the cube's own four-byte special values (StartProcess
    // writes them); integer pixels carry the driver's special outputs.
    const std::pair<bool, PvlKeyword> described[] = {
      {m_forceSampleBits, PvlKeyword("SAMPLE_BITS", pixels.bits)},
      {m_forceSampleBitMask, PvlKeyword("SAMPLE_BIT_MASK", pixels.mask)},
      {m_forceSampleType, PvlKeyword("SAMPLE_TYPE", pixels.sampleType)},
      {m_forceCoreNull, PvlKeyword("CORE_NULL", real ? toString(INULL4)
                                                      : toString(int(OutputNull())))},
      {m_forceCoreLrs, PvlKeyword("CORE_LOW_REPR_SATURATION",
                                  real ? toString(ILOW_REPR_SAT4) : toString(int(OutputLrs())))},
      {m_forceCoreLis, PvlKeyword("CORE_LOW_INSTR_SATURATION",
                                  real ? toString(ILOW_INSTR_SAT4) : toString(int(OutputLis())))},
      {m_forceCoreHrs, PvlKeyword("CORE_HIGH_REPR_SATURATION",
                                  real ? toString(IHIGH_REPR_SAT4) : toString(int(OutputHrs())))},
      {m_forceCoreHis, PvlKeyword("CORE_HIGH_INSTR_SATURATION",
                                  real ? toString(IHIGH_INSTR_SAT4) : toString(int(OutputHis())))}};
    for (const auto &keyword : described) {
      if (keyword.first) {
        image += keyword.second;
      }
    }
    addTypes(mainPvl, pixels.typeFile);
  }


  // Adds IMAGE_MAP_PROJECTION to the given label and then brings its units to the ones written
  // here. A cube without a Mapping group leaves the label untouched, which CreateQubeLabel detects
  // by the absence of that object.
  void ProcessExportPds::StandardAllMapping(Pvl &outputPvl) {
    Pvl &cubeLabel = *InputCubes[0]->label();
    if (cubeLabel.hasObject("TaviCube") && !cubeLabel.findObject("TaviCube").hasGroup("Mapping")) {
      return;
    }
    const PvlGroup &mapping = cubeLabel.findGroup("Mapping", Pvl::Traverse);

    translate(cubeLabel, Translations + "pdsExportAllMapping.trn", outputPvl);
    // The table is found by the projection's name: Sinusoidal is translated through
    // pdsExportSinusoidal.trn. Exporting another projection therefore needs a table with the
    // matching name.
    translate(cubeLabel, Translations + "pdsExport" + ProjectionName(cubeLabel) + ".trn", outputPvl);
    translate(cubeLabel, Translations + "pdsExportTarget.trn", outputPvl);

    PvlObject &projection = outputPvl.findObject("IMAGE_MAP_PROJECTION");
    for (const char *axis : {"A_AXIS_RADIUS", "B_AXIS_RADIUS", "C_AXIS_RADIUS"}) {
      PvlKeyword &radius = projection.findKeyword(axis);
      const QString unit = radius.unit(0).toUpper();
      // A missing unit counts as metres. A radius in any other unit, such as one already in
      // kilometres, keeps its value and unit.
      if (unit.isEmpty() || unit == "METERS") {
        rescale(radius, 1000.0, "KM");
      }
    }

    PvlKeyword &mapScale = projection.findKeyword("MAP_SCALE");
    const QString scaleUnit = mapScale.unit(0).toUpper();
    if (scaleUnit.isEmpty() || scaleUnit == "METERS/PIX" || scaleUnit == "METERS/PIXEL") {
      if (m_exportResolution == Kilometer) {
        rescale(mapScale, 1000.0, "KM/PIXEL");
      }
      else {
        // A divisor of 1 leaves the scale as it is and only settles the precision and the spelling
        // of the unit.
        rescale(mapScale, 1.0, "METERS/PIXEL");
      }
    }

    PvlKeyword &mapResolution = projection.findKeyword("MAP_RESOLUTION");
    const QString resolutionUnit = mapResolution.unit(0).toUpper();
    if (resolutionUnit.isEmpty() || resolutionUnit == "PIXELS/DEGREE") {
      // Only the unit's spelling changes; the value is passed on as text and loses no digits.
      mapResolution.setValue(mapResolution[0], "PIX/DEG");
    }

    const QString direction = mapping.findKeyword("LongitudeDirection")[0].toUpper();
    if (mapping.hasKeyword("MaximumLongitude") && mapping.hasKeyword("MinimumLongitude")) {
      const double maximum = toDouble(mapping.findKeyword("MaximumLongitude")[0]);
      const double minimum = toDouble(mapping.findKeyword("MinimumLongitude")[0]);
      // Where longitude grows to the west, the larger value lies further west: a range of 10 to 40
      // then has 10 as its easternmost and 40 as its westernmost longitude.
      const bool east = direction == "POSITIVEEAST";
      projection += PvlKeyword("EASTERNMOST_LONGITUDE", toString(east ? maximum : minimum, 14));
      projection += PvlKeyword("WESTERNMOST_LONGITUDE", toString(east ? minimum : maximum, 14));
    }

    const double upperLeftX = toDouble(mapping.findKeyword("UpperLeftCornerX")[0]);
    const double upperLeftY = toDouble(mapping.findKeyword("UpperLeftCornerY")[0]);
    const double resolution = toDouble(mapping.findKeyword("PixelResolution")[0]);
    projection += PvlKeyword("LINE_PROJECTION_OFFSET",
                             toString(upperLeftY / resolution + 0.5, 14), "PIXEL");
    projection += PvlKeyword("SAMPLE_PROJECTION_OFFSET",
                             toString(0.5 - upperLeftX / resolution, 14), "PIXEL");

    // Done last so that the longitudes added above get their unit too. Which of these keywords
    // exist depends on the projection's table, hence the test for each.
    for (const char *angle : {"CENTER_LATITUDE", "CENTER_LONGITUDE", "REFERENCE_LONGITUDE",
                              "MAXIMUM_LATITUDE", "MINIMUM_LATITUDE", "EASTERNMOST_LONGITUDE",
                              "WESTERNMOST_LONGITUDE", "MAP_PROJECTION_ROTATION"}) {
      if (projection.hasKeyword(angle)) {
        PvlKeyword &keyword = projection.findKeyword(angle);
        keyword.setValue(keyword[0], "DEG");
      }
    }
  }


  // The mapping is built in a label of its own, because StandardAllMapping writes at the root
  // while a qube holds its projection inside the QUBE object. That object must already be in the
  // built label; without a projection neither is asked for.
  void ProcessExportPds::CreateQubeLabel() {
    Pvl mappingLabel;
    StandardAllMapping(mappingLabel);
    if (mappingLabel.hasObject("IMAGE_MAP_PROJECTION")) {
      builtLabel("CreateQubeLabel")
          .findObject("QUBE")
          .addObject(mappingLabel.findObject("IMAGE_MAP_PROJECTION"));
    }
  }


  void ProcessExportPds::CreateSpectralQubeLabel() {
    CreateQubeLabel();
  }


  QString ProcessExportPds::ProjectionName(Pvl &inputLabel) {
    return ProjectionFactory::Create(inputLabel, false)->Name();
  }


  // The record length of the product: 1000 samples of a two-byte type make 2000 bytes. Table rows
  // are laid out to the same length.
  int ProcessExportPds::LineBytes() const {
    return InputCubes[0]->sampleCount() * SizeOf(p_pixelType);
  }


  // One record per line and band, so 200 lines in 3 bands are 600 records. The total is the same
  // for BSQ, BIL and BIP, which only arrange the same bytes differently.
  int ProcessExportPds::imageRecords() const {
    return InputCubes[0]->lineCount() * InputCubes[0]->bandCount();
  }


  int ProcessExportPds::tableRecordTotal() const {
    int total = 0;
    for (int records : m_tableRecords) total += records;
    return total;
  }


  // Used for both measuring and writing, so that LabelSize counts exactly the bytes that
  // OutputLabel puts out, the closing line end included.
  void ProcessExportPds::writeLabel(std::ostream &os) {
    os << *m_label;
    PvlFormat *format = m_label->format();
    os << (format ? format->formatEOL() : QString("\n")).toStdString();
  }


  // Renders the whole label, so the result holds only until a keyword changes. A label its format
  // refuses throws here before a file is touched, which OutputDetachedLabel and ExportTable rely
  // on.
  int ProcessExportPds::LabelSize() {
    builtLabel("LabelSize");
    std::ostringstream text;
    writeLabel(text);
    return int(text.str().size());
  }


  // Measures the label, fills in sizes and pointers, then writes it and pads it to the length
  // those pointers assume. On an attached product this goes to the stream before StartProcess, at
  // its beginning, as positions count from the label's first byte.
  void ProcessExportPds::OutputLabel(std::ofstream &os) {
    const int measured = LabelSize();
    // Successful calls do not reset errno, so a value left from earlier work would still be there
    // if a write below failed.
    errno = 0;
    int paddedBytes = 0;
    if (m_pdsFileType == JP2Image) {
      // A JP2 label holds no count of its own length, so nothing is filled in or padded.
      paddedBytes = 0;
    }
    else if (m_exportType == Stream) {
      paddedBytes = fillStreamLabel(measured);
    }
    else if (m_exportType == Fixed) {
      paddedBytes = fillFixedLabel(measured);
    }
    else {
      return;
    }

    writeLabel(os);
    // Measured again because filling changed the text: seven question marks replaced by 2048 free
    // three bytes, which blanks then make up so that the image starts where its pointer says.
    const int blanks = paddedBytes - LabelSize();
    if (blanks > 0) {
      os << std::string(size_t(blanks), ' ');
    }
    requireWritten(os);
  }


  // The numbers written into the label can lengthen it past the record count they were computed
  // from. With records of 1000 bytes, a label of 990 starts as one record; if filling makes it
  // 1005, it is filled again for two. The count only grows, even if the text shrinks, so the loop
  // cannot swing between two sizes. The fill function must overwrite its keywords, as it may run
  // several times.
  int ProcessExportPds::settleLabelRecords(int measured, int recordBytes,
                                           const std::function<void(int)> &fill) {
    int records = recordsFor(measured, recordBytes);
    fill(records);
    for (int needed = recordsFor(LabelSize(), recordBytes); needed > records;
         needed = recordsFor(LabelSize(), recordBytes)) {
      records = needed;
      fill(records);
    }
    return records;
  }


  int ProcessExportPds::fillStreamLabel(int measured) {
    const auto fillBytes = [this](int labelBytes) {
      m_label->findKeyword("LABEL_RECORDS").setValue(QString::number(labelBytes), "BYTES");
      if (Attached()) {
        // Positions in a PDS label count from 1, so behind a label of 2048 bytes the image starts
        // at byte 2049.
        m_label->findKeyword("^IMAGE").setValue(QString::number(labelBytes + 1), "BYTES");
      }
    };
    if (m_attachedTables.empty() || Detached()) {
      fillBytes(measured);
      return measured;
    }

    // Attached tables are pointed to by record, so the label and the image
    // before them must fill whole records.
    const int recordBytes = LineBytes();
    // A measured size of 2300 with records of 1000 bytes becomes 3 records: the label is padded to
    // 3000 bytes, the image starts at byte 3001, and the table pointers count from record 3.
    const int records = settleLabelRecords(measured, recordBytes, [&](int labelRecords) {
      fillBytes(labelRecords * recordBytes);
      pointTables(labelRecords);
    });
    return records * recordBytes;
  }


  // Fills in the record counts and returns the padded length. A label of 3 records, an image of
  // 600 and a table of 5 give FILE_RECORDS 608, with the image at record 4 and the table at record
  // 604. A detached label is also padded to whole records, but its image pointer stays a file
  // name.
  int ProcessExportPds::fillFixedLabel(int measured) {
    const int recordBytes = LineBytes();
    const int records = settleLabelRecords(measured, recordBytes, [&](int labelRecords) {
      m_label->findKeyword("RECORD_BYTES").setValue(QString::number(recordBytes));
      if (m_label->hasKeyword("LABEL_RECORDS")) {
        m_label->findKeyword("LABEL_RECORDS").setValue(QString::number(labelRecords));
      }
      m_label->findKeyword("FILE_RECORDS")
          .setValue(QString::number(labelRecords + imageRecords() + tableRecordTotal()));
      if (Attached()) {
        m_label->findKeyword("^IMAGE").setValue(QString::number(labelRecords + 1));
        pointTables(labelRecords);
      }
    });
    return records * recordBytes;
  }


  // Numbers the tables in list order, the order in which StartProcess writes them; the two must
  // agree. After a label of 3 records and an image of 100, the first table is at 104, and if it
  // has 5 records the next is at 109.
  void ProcessExportPds::pointTables(int labelRecords) {
    int start = labelRecords + imageRecords() + 1;
    for (const AttachedTable &table : m_attachedTables) {
      m_label->findKeyword(table.pointer).setValue(QString::number(start));
      start += table.records;
    }
  }


  void ProcessExportPds::OutputDetachedLabel() {
    if (!m_detachedLabel) {
      throw IException(IException::UnclassifiedError,
                       "Unable to output detached label. Use ProcessExportPds::SetDetached() to "
                       "set the output PDS label file name.",
                       TAVI_FILEINFO);
    }
    builtLabel("OutputDetachedLabel");
    CheckOutputFiles({m_detachedPdsLabelFile});
    // Rendered before the file is opened, so that a label the PDS format
    // refuses leaves the file there whole.
    LabelSize();
    writeFile(m_detachedPdsLabelFile, "detached PDS label",
              [this](std::ofstream &os) { OutputLabel(os); });
  }


  /**
   * Writes a file of the product whole or not at all: a file that cannot
   * be created (its folder missing) or that fails a write or its close is
   * the I/O error naming it, and what was written of it is removed.
   */
  void ProcessExportPds::writeFile(const QString &fileName, const QString &what,
                                   const std::function<void(std::ofstream &)> &write) {
    // The file stays only if keep is reached; leaving by an exception before that removes it.
    PartialFile file(fileName, "Unable to create the " + what + " file [" + fileName + "]");
    std::ofstream os = file.stream();
    if (!os) {
      throw IException(IException::IoError,
                       "Unable to create the " + what + " file [" + fileName + "]",
                       TAVI_FILEINFO);
    }
    try {
      write(os);
      errno = 0;
      // Closed here and checked, because the last buffered bytes may only reach the disk now and a
      // stream's destructor would drop a failure silently.
      os.close();
      requireWritten(os);
    }
    catch (IException &e) {
      throw IException(e, IException::IoError,
                       "Unable to write the " + what + " file [" + fileName + "]",
                       TAVI_FILEINFO);
    }
    file.keep();
  }


  // Writes the image and, for an attached product, the table rows directly behind it. OutputLabel
  // must already have written the label to the same stream, or the positions in it do not match.
  void ProcessExportPds::StartProcess(std::ofstream &fout) {
    if (p_pixelType == Real) {
      // The label describes Real pixels by the cube's own special values, so
      // those are what the specials become, whatever outputs were chosen.
      p_Null.choose(NULL4);
      p_Lrs.choose(LOW_REPR_SAT4);
      p_Lis.choose(LOW_INSTR_SAT4);
      p_Hrs.choose(HIGH_REPR_SAT4);
      p_His.choose(HIGH_INSTR_SAT4);
    }
    ProcessExport::StartProcess(fout);
    // Detached tables already have files of their own, written by ExportTable.
    if (m_detachedLabel) {
      return;
    }
    const size_t recordBytes = size_t(LineBytes());
    errno = 0;
    for (const AttachedTable &table : m_attachedTables) {
      // The length uses the current LineBytes while the rows were laid out with its value in
      // ExportTable, so a change of output type between the two would read the wrong number of
      // bytes.
      fout.write(table.rows.data(), std::streamsize(size_t(table.records) * recordBytes));
    }
    fout.flush();
    requireWritten(fout);
  }


  // The spelling of the byte order that is handed to the table conversion.
  QString ProcessExportPds::byteOrderText() const {
    switch (p_endianType) {
      case NoByteOrder: return "None";
      case Lsb: return "Lsb";
      case Msb: return "Msb";
    }
    return "Error";
  }


  // Converts the table to rows as long as an image line and enters it in the label. An attached
  // table is held in memory until StartProcess writes it; a detached one is written to its file at
  // once. The file name must be empty for an attached product and given for a detached one. Call
  // it after StandardPdsLabel and before the label is put out.
  void ProcessExportPds::ExportTable(Table table, QString detachedTableFile) {
    if (Attached() && !detachedTableFile.isEmpty()) {
      throw IException(IException::UnclassifiedError,
                       "The output PDS file has been set to attached and a detached PDS table "
                       "file name has been given. If detached is preferred, set the process to "
                       "detached SetDetached() and call StandardPdsLabel() before calling "
                       "ExportTable().",
                       TAVI_FILEINFO);
    }
    if (Detached() && detachedTableFile.isEmpty()) {
      throw IException(IException::UnclassifiedError,
                       "The output PDS file has been set to detached. A file name for the "
                       "detached ouput PDS table file is required. If an attached output file is "
                       "prefered, use the method ProcessExportPds::SetAttached() before calling "
                       "ExportTable().",
                       TAVI_FILEINFO);
    }

    builtLabel("ExportTable");
    ExportPdsTable pdsTable(table);
    const int recordBytes = LineBytes();
    // Multiplied as size_t, so that a large table does not overflow an int. The vector starts out
    // zeroed.
    std::vector<char> rows(size_t(recordBytes) * size_t(table.Records()));
    // Converted before anything is recorded, so that a refused table leaves
    // the label and the lists of tables as they were.
    const PvlObject metadata = pdsTable.exportTable(rows.data(), recordBytes, byteOrderText());
    const QString pointer = "^" + pdsTable.formatPdsTableName();

    if (Attached()) {
      // A first estimate; OutputLabel points the tables again from the label as written.
      const int start = recordsFor(LabelSize(), recordBytes) + tableRecordTotal() +
                        imageRecords() + 1;
      m_label->addKeyword(PvlKeyword(pointer, QString::number(start)));
      // The rows move into the list, so the local vector must not be used after this.
      m_attachedTables.push_back({pointer, table.Records(), std::move(rows)});
      m_label->addObject(metadata);
    }
    else {
      // The table file goes into the label's folder, while the pointer carries only the name given
      // by the caller.
      const QString path =
          FileName(m_detachedPdsLabelFile).path() + "/" + detachedTableFile;
      CheckOutputFiles({path});
      // A table goes with its label: the label is rendered with the table's
      // pointer and object before the table file is opened, so that one the
      // PDS format refuses leaves the table file there and the label as
      // they were.
      m_label->addKeyword(PvlKeyword(pointer, detachedTableFile));
      quoteFileName(*m_label, pointer);
      m_label->addObject(metadata);
      try {
        LabelSize();
        writeFile(path, "PDS table", [&rows](std::ofstream &file) {
          file.write(rows.data(), std::streamsize(rows.size()));
        });
      }
      catch (IException &) {
        // Undoes the two additions by position, so the pointer and the object must still be the
        // last ones in the label; anything added after them would be removed in their place.
        m_label->deleteKeyword(m_label->keywords() - 1);
        m_label->deleteObject(m_label->objects() - 1);
        throw;
      }
    }
    // Counted only once nothing can refuse the table any more, so a failed export does not enlarge
    // the record totals.
    m_tableRecords.push_back(table.Records());
  }
}
