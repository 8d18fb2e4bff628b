/*
 * Reads a PDS label, finds which kind of product it describes, and sets up the inherited raw
 * importer from it: file, offsets, pixel type, dimensions, special values and scaling. Small PVL
 * tables held here as text probe the label for its kind, source and projection, while tables from
 * the translations directory map its keywords to the names the code asks for. SetPdsFile has to
 * come first, since it fills the stored label that the later steps read. Projection and imported
 * tables then go to the first output cube, and Finalize attaches the original label.
 */
#include "ProcessImportPds.h"

#include <cfloat>
#include <climits>
#include <sstream>

#include <QRegularExpression>

#include "Cube.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "ImportPdsTable.h"
#include "OriginalLabel.h"
#include "PdsFileCandidates.h"
#include "Preference.h"
#include "PvlTranslationManager.h"
#include "SpecialPixel.h"
#include "TProjection.h"

namespace Tavi {
  namespace {
    // Which product kind a label describes, whether it is JPEG 2000 coded and
    // what its coded file is called: the pointers that name each kind.
    const char *const productKindProbe = R"(
Group = PdsTypeImage
  InputPosition = ROOT
  InputPosition = FILE
  InputPosition = UNCOMPRESSED_FILE
  InputKey = ^IMAGE
EndGroup
Group = PdsTypeL0
  InputPosition = L0_FILE
  InputKey = ^L0_IMAGE
EndGroup
Group = PdsTypeRdn
  InputPosition = RDN_FILE
  InputKey = ^RDN_IMAGE
EndGroup
Group = PdsTypeLoc
  InputPosition = LOC_FILE
  InputKey = ^LOC_IMAGE
EndGroup
Group = PdsTypeObs
  InputPosition = OBS_FILE
  InputKey = ^OBS_IMAGE
EndGroup
Group = PdsTypeQube
  InputKey = ^QUBE
EndGroup
Group = PdsTypeSpectralQube
  InputKey = ^SPECTRAL_QUBE
EndGroup
Group = PdsEncodingType
  InputPosition = COMPRESSED_FILE
  InputKey = ENCODING_TYPE
  Translation = (*,*)
EndGroup
Group = PdsCompressedFile
  InputPosition = COMPRESSED_FILE
  InputKey = FILE_NAME
  Translation = (*,*)
EndGroup
END
)";

    // Whether a label is a PDS label or the label of an old-format cube,
    // which starts with its SFDU keyword instead.
    const char *const sourceProbe = R"(
Group = PdsFile
  InputPosition = ROOT
  InputKey = PDS_VERSION_ID
EndGroup
Group = Tavi2File
  InputPosition = ROOT
  InputKey = CCSD3ZF0000100000001NJPL3IF0PDS200000001
EndGroup
END
)";

    // Where a map-projected product keeps its projection object.
    const char *const projectionProbe = R"(
Group = PdsProjectionTypeImage
  InputPosition = IMAGE_MAP_PROJECTION
  InputPosition = IMAGE_MAP_PROJECTION_CATALOG
  InputKey = MAP_PROJECTION_TYPE
EndGroup
Group = PdsProjectionTypeQube
  InputPosition = (QUBE,IMAGE_MAP_PROJECTION)
  InputKey = MAP_PROJECTION_TYPE
EndGroup
Group = PdsProjectionTypeSpectralQube
  InputPosition = (SPECTRAL_QUBE,IMAGE_MAP_PROJECTION)
  InputKey = MAP_PROJECTION_TYPE
EndGroup
END
)";

    //! A manager over the label with a table held as PVL text.
    PvlTranslationManager probe(Pvl &label, const char *table) {
      // The manager is built from text in memory, so the probes need no file in the data
      // directory. Groups without a Translation serve only InputHasKeyword, which tells whether
      // one of the listed positions holds the key.
      std::istringstream text(table);
      return PvlTranslationManager(label, text);
    }

    // Read from the preferences at each call; the constructor already needs it, so the
    // DataDirectory group must be there before an importer is made.
    QString baseDirectory() {
      return Preference::Preferences().findGroup("DataDirectory")["Base"][0];
    }

    // Ties a kind to the probe group that detects it. The kinds must be separate bits, because
    // dispatch tests them against a mask.
    struct KindEntry {
      ProcessImportPds::PdsFileType kind;
      const char *probeGroup;
    };

    // The order is the precedence: dispatch takes the first entry that is both accepted and
    // present. A label with ^IMAGE and ^QUBE is read as an image unless the caller leaves Image
    // out of the accepted kinds.
    const KindEntry kindOrder[] = {
      {ProcessImportPds::Image, "PdsTypeImage"},
      {ProcessImportPds::Qube, "PdsTypeQube"},
      {ProcessImportPds::SpectralQube, "PdsTypeSpectralQube"},
      {ProcessImportPds::L0, "PdsTypeL0"},
      {ProcessImportPds::Rdn, "PdsTypeRdn"},
      {ProcessImportPds::Loc, "PdsTypeLoc"},
      {ProcessImportPds::Obs, "PdsTypeObs"},
    };

    // Case is ignored, and any other text gives NoByteOrder instead of an error.
    ByteOrder byteOrderOf(const QString &text) {
      const QString order = text.toUpper();
      if (order == "LSB") return Lsb;
      if (order == "MSB") return Msb;
      return NoByteOrder;
    }

    // Only the exact pairs in the table are accepted: "Real" with 32 bits gives Real, while "Real"
    // with 16 bits is refused. The type names are compared with case, so the translation tables
    // must spell them as here.
    PixelType pixelTypeOf(const QString &type, int bits) {
      struct Row {
        const char *type;
        int bits;
        PixelType pixelType;
      };
      static const Row rows[] = {
        {"Real", 64, Double}, {"Real", 32, Real},
        {"Integer", 8, UnsignedByte}, {"Integer", 16, SignedWord},
        {"Integer", 32, SignedInteger}, {"Natural", 8, UnsignedByte},
        {"Natural", 16, UnsignedWord}, {"Natural", 32, UnsignedInteger},
      };
      for (const Row &row : rows) {
        if (type == row.type && bits == row.bits) return row.pixelType;
      }
      throw IException(IException::IoError,
                       "Invalid PixelType and BitsPerPixel combination [" + type + ", " +
                           QString::number(bits) + "]",
                       TAVI_FILEINFO);
    }

    // For optional numbers: a value that cannot be translated and text that is no number, such as
    // N/A, both give the fallback. Numbers the import cannot do without must not be read this way,
    // because the error is lost.
    double numberOr(PvlTranslationManager &manager, const QString &name, double fallback) {
      try {
        return toDouble(manager.Translate(name));
      }
      catch (IException &) {
        return fallback;
      }
    }

    //! The first name present in the label, its first choice before its second.
    QString firstPresent(PvlTranslationManager &manager, const QString &first,
                         const QString &second) {
      // When neither name is present the second is returned, so the translation that follows has
      // to deal with the missing keyword.
      return manager.InputHasKeyword(first) ? first : second;
    }

    QString fixedText(double value) {
      return toString(value, 14);
    }

    /**
     * A byte count computed from label values, which a damaged label can make
     * too large for the raw importer's settings; it is refused before it can
     * wrap into a wrong count.
     */
    int areaBytes(qint64 bytes, const QString &area, const QString &labelFile) {
      // The count arrives in 64 bits because it must be tested before it is narrowed: 3000000000
      // would become -1294967296 in an int.
      if (bytes > INT_MAX) {
        throw IException(IException::IoError,
                         "The " + area + " of [" + labelFile + "] is too large, [" +
                             QString::number(bytes) + "] bytes",
                         TAVI_FILEINFO);
      }
      return int(bytes);
    }
  }


  // Null in the four limits means not given, and mappingGroup leaves such a limit out. m_transDir
  // is fixed here, so a later change of the preference does not move the tables read through it.
  ProcessImportPds::ProcessImportPds()
      : m_transDir(baseDirectory()), m_encoding(NoEncoding), m_equatorialRadius(0.0),
        m_polarRadius(0.0), m_longitudeDomain(360), m_minimumLatitude(Null),
        m_maximumLatitude(Null), m_minimumLongitude(Null), m_maximumLongitude(Null),
        m_pixelResolution(0.0), m_scaleFactor(0.0), m_rotation(0.0),
        m_sampleProjectionOffset(0.0), m_lineProjectionOffset(0.0), m_upperLeftX(0.0),
        m_upperLeftY(0.0), m_keepOriginalLabel(true), m_source(NoSource) {
  }


  ProcessImportPds::~ProcessImportPds() = default;


  // The caller's label is replaced by what the file holds and then copied, so changes made to it
  // afterwards do not reach the import. With an empty dataFileName the data are located through
  // the label itself. acceptedKinds is a mask of the kinds the caller can handle.
  void ProcessImportPds::SetPdsFile(const QString &labelFileName, const QString &dataFileName,
                                    Pvl &callerLabel, PdsFileType acceptedKinds) {
    try {
      // Read into a label of its own: reading appends, and what a reused
      // label already held would be taken for this product's keywords.
      callerLabel = Pvl(labelFileName);
    }
    catch (IException &e) {
      throw IException(e, IException::UserError,
                       "This image does not contain a pds label.  You will need an image with "
                       "a PDS label or a detached PDS label for this image.",
                       TAVI_FILEINFO);
    }
    m_pdsLabel = callerLabel;
    // The label file also gives the directory in which data files are looked for, and the name
    // that errors report.
    m_labelFile = labelFileName;
    ProcessLabel(dataFileName, acceptedKinds);
  }


  // For a label already in memory. No label file is known, so the data file takes its place in
  // messages, in the search for further files and in ImportTable.
  void ProcessImportPds::SetPdsFile(const Pvl &callerLabel, const QString &dataFileName,
                                    PdsFileType acceptedKinds) {
    m_pdsLabel = callerLabel;
    m_labelFile = dataFileName;
    ProcessLabel(dataFileName, acceptedKinds);
  }


  bool ProcessImportPds::IsTavi2() const {
    return m_source == Tavi2Source;
  }


  // Has an effect only before Finalize, which is where the label is written.
  void ProcessImportPds::OmitOriginalLabel() {
    m_keepOriginalLabel = false;
  }


  // The encoding must be known before dispatch, since the layout methods choose the JP2
  // organization and the coded file by it.
  void ProcessImportPds::ProcessLabel(const QString &dataFileName, PdsFileType acceptedKinds) {
    PvlTranslationManager kinds = probe(m_pdsLabel, productKindProbe);
    if (isVaxQube()) SetVAXConvert(true);
    processEncoding(kinds, dataFileName);
    dispatch(kinds, dataFileName, acceptedKinds);
    IdentifySource(m_pdsLabel);
    // Checked here, before any output cube is made the size the label claims.
    checkInputExtent();
  }


  bool ProcessImportPds::isVaxQube() const {
    // Only a qube whose items and band suffixes are both typed is taken as
    // VAX; a label that lacks any of these is simply not VAX.
    if (!m_pdsLabel.hasObject("QUBE")) return false;
    const PvlObject &qube = m_pdsLabel.findObject("QUBE");
    // Presence is checked before the value and the size before element 0, so a keyword without a
    // value gives false. BAND_SUFFIX_ITEM_TYPE only has to be present; its value is not compared.
    return qube.hasKeyword("CORE_ITEM_TYPE") && qube.hasKeyword("BAND_SUFFIX_ITEM_TYPE") &&
           qube.findKeyword("CORE_ITEM_TYPE").size() > 0 &&
           qube.findKeyword("CORE_ITEM_TYPE")[0] == "VAX_REAL";
  }


  void ProcessImportPds::processEncoding(PvlTranslationManager &kinds,
                                         const QString &dataFileName) {
    // No encoding keyword means that the data are not compressed, and there is nothing to set.
    if (!kinds.InputHasKeyword("PdsEncodingType")) return;
    if (kinds.Translate("PdsEncodingType") != "JP2") {
      throw IException(IException::IoError, "Unsupported encoding type in [" + m_labelFile + "]",
                       TAVI_FILEINFO);
    }
    m_encoding = Jp2Encoding;
    const QString coded = kinds.Translate("PdsCompressedFile");
    // A data file named by the caller takes precedence. Otherwise the coded file is looked for in
    // the label's directory, and a filled m_jp2File later tells setInputFromLabel to use it.
    if (dataFileName.isEmpty()) {
      m_jp2File = PdsFileCandidates(FileName(m_labelFile).path(), coded).found();
    }
  }


  void ProcessImportPds::dispatch(PvlTranslationManager &kinds, const QString &dataFileName,
                                  PdsFileType acceptedKinds) {
    for (const KindEntry &entry : kindOrder) {
      // The mask keeps out kinds the caller cannot take, even if the label has them. The first
      // match ends the search; a list that runs out without one is an error.
      if (!(acceptedKinds & entry.kind) || !kinds.InputHasKeyword(entry.probeGroup)) continue;
      switch (entry.kind) {
        case Image: ProcessPdsImageLabel(dataFileName); break;
        case Qube: ProcessPdsQubeLabel(dataFileName, "pdsQube.trn"); break;
        case SpectralQube: ProcessPdsQubeLabel(dataFileName, "pdsSpectralQube.trn"); break;
        default: ProcessPdsM3Label(dataFileName, entry.kind);
      }
      return;
    }
    throw IException(IException::IoError, "Unknown label type in [" + m_labelFile + "]",
                     TAVI_FILEINFO);
  }


  // The PDS keyword is tested first, so a label with both counts as PDS. With neither, the source
  // is set back to NoSource and no earlier answer lingers.
  void ProcessImportPds::IdentifySource(Pvl &label) {
    PvlTranslationManager sources = probe(label, sourceProbe);
    if (sources.InputHasKeyword("PdsFile")) m_source = PdsSource;
    else if (sources.InputHasKeyword("Tavi2File")) m_source = Tavi2Source;
    else m_source = NoSource;
  }


  QString ProcessImportPds::translationFile(const QString &name) const {
    return m_transDir + "/translations/" + name;
  }


  void ProcessImportPds::ProcessPdsImageLabel(const QString &dataFileName) {
    PvlTranslationManager manager(m_pdsLabel, translationFile("pdsImage.trn"));
    // With false, the bytes in front of each line's samples are set as a line prefix and not as a
    // data header.
    readImageLayout(manager, dataFileName, false);
  }


  void ProcessImportPds::ProcessPdsM3Label(const QString &dataFileName, PdsFileType kind) {
    QString table;
    // Each kind has its own table because its pointer has its own name, such as ^L0_IMAGE or
    // ^RDN_IMAGE. The tables must all yield the same output names, since readImageLayout serves
    // the four kinds alike.
    switch (kind) {
      case L0: table = "pdsL0.trn"; break;
      case Rdn: table = "pdsRdn.trn"; break;
      case Loc: table = "pdsLoc.trn"; break;
      case Obs: table = "pdsObs.trn"; break;
      default:
        throw IException(IException::ProgrammerError,
                         "ProcessImportPds::ProcessPdsM3Label can only be called with file "
                         "type of L0, Rdn, Loc or Obs.",
                         TAVI_FILEINFO);
    }
    PvlTranslationManager manager(m_pdsLabel, translationFile(table));
    // The M3 files keep a header before every line's samples, which the
    // tables give as the prefix; it is read as each band's header.
    readImageLayout(manager, dataFileName, true);
  }


  // Works for any table that yields the Core names asked for here, which is how plain images and
  // the M3 kinds can share it. prefixIsHeader decides where the prefix count goes; one call sets
  // either the data header or the line prefix, not both.
  void ProcessImportPds::readImageLayout(PvlTranslationManager &manager,
                                         const QString &dataFileName, bool prefixIsHeader) {
    const int prefix = labelInteger(manager, "CoreLinePrefixBytes");
    if (prefixIsHeader) SetDataHeaderBytes(prefix);
    else SetDataPrefixBytes(prefix);
    SetDataSuffixBytes(labelInteger(manager, "CoreLineSuffixBytes"));
    ProcessPixelBitandType(manager);
    SetByteOrder(byteOrderOf(manager.Translate("CoreByteOrder")));
    SetDimensions(labelInteger(manager, "CoreSamples"), labelInteger(manager, "CoreLines"),
                  labelInteger(manager, "CoreBands"));
    ProcessSpecialPixels(manager, false);
    setInputFromLabel(manager, dataFileName);
    SetBase(labelScale(manager, "CoreBase"));
    SetMultiplier(labelScale(manager, "CoreMultiplier"));

    const QString organization = manager.Translate("CoreOrganization");
    // With JPEG 2000 data the label's axis order is not compared, so a coded product is not
    // refused for an order that the raw formats lack.
    if (m_encoding == Jp2Encoding) SetOrganization(JP2);
    else if (organization == "BSQ") SetOrganization(BSQ);
    else if (organization == "BIP") SetOrganization(BIP);
    else if (organization == "BIL") SetOrganization(BIL);
    else {
      throw IException(IException::ProgrammerError,
                       "Unsupported axis order [" + organization + "]", TAVI_FILEINFO);
    }
  }


  void ProcessImportPds::setInputFromLabel(PvlTranslationManager &manager,
                                           const QString &dataFileName) {
    // The pointer is processed in all three cases, since it also gives the offset of the data. The
    // flag only tells whether its file name counts: a file named by the caller, or else the coded
    // file, wins over it.
    if (!dataFileName.isEmpty()) {
      SetInputFile(dataFileName);
      ProcessDataFilePointer(manager, true);
    }
    else if (m_jp2File.isEmpty()) {
      ProcessDataFilePointer(manager, false);
    }
    else {
      SetInputFile(m_jp2File);
      ProcessDataFilePointer(manager, true);
    }
  }


  // A qube label names its axes in the order in which they vary in the file, fastest first. From
  // that order come both the organization and the index under which each axis finds its size.
  void ProcessImportPds::ProcessPdsQubeLabel(const QString &dataFileName,
                                             const QString &tableFileName) {
    PvlTranslationManager manager(m_pdsLabel, translationFile(tableFileName));

    const int axes = manager.InputKeyword("CoreOrganization").size();
    // For (SAMPLE, BAND, LINE) the loop builds SAMPLEBANDLINE, hence BIL, with sampleAxis 0,
    // bandAxis 1 and lineAxis 2. If the sizes are (320, 12, 200), these indexes read 320 samples,
    // 12 bands and 200 lines.
    QString order;
    int sampleAxis = 0, lineAxis = 0, bandAxis = 0;
    for (int i = 0; i < axes; i++) {
      const QString axis = manager.Translate("CoreOrganization", i);
      order += axis;
      if (axis == "SAMPLE") sampleAxis = i;
      else if (axis == "LINE") lineAxis = i;
      else if (axis == "BAND") bandAxis = i;
      else {
        throw IException(IException::UserError, "Unknown file axis name [" + axis + "]",
                         TAVI_FILEINFO);
      }
    }

    if (m_encoding == Jp2Encoding) SetOrganization(JP2);
    else if (order == "SAMPLELINEBAND") SetOrganization(BSQ);
    else if (order == "BANDSAMPLELINE") SetOrganization(BIP);
    else if (order == "SAMPLEBANDLINE") SetOrganization(BIL);
    else {
      // Written through a stream so that the message shows the whole keyword with its axes.
      std::ostringstream axisNames;
      axisNames << manager.InputKeyword("CoreOrganization");
      throw IException(IException::ProgrammerError,
                       "Unsupported axis order [" + QString::fromStdString(axisNames.str()) + "]",
                       TAVI_FILEINFO);
    }

    SetDataPrefixBytes(0);
    // Held in 64 bits so that the line suffix is multiplied in 64 bits and areaBytes can judge it
    // before it is narrowed. Items of 4 bytes with a suffix count of 2 give a line suffix of 8
    // bytes.
    const qint64 itemBytes = labelInteger(manager, "SuffixItemSize");
    const int suffix = areaBytes(itemBytes * labelInteger(manager, "AxisSuffixCount", 0),
                                 "line suffix", m_labelFile);
    SetDataSuffixBytes(suffix);
    SetDataTrailerBytes(areaBytes(suffix + itemBytes *
                                               labelInteger(manager, "AxisSuffixCount", 1) *
                                               labelInteger(manager, "CoreSamples", sampleAxis),
                                  "band trailer", m_labelFile));

    ProcessPixelBitandType(manager);
    SetByteOrder(byteOrderOf(manager.Translate("CoreByteOrder")));
    SetDimensions(labelInteger(manager, "CoreSamples", sampleAxis),
                  labelInteger(manager, "CoreLines", lineAxis),
                  labelInteger(manager, "CoreBands", bandAxis));
    // With true, the second-choice names of the special values are not consulted.
    ProcessSpecialPixels(manager, true);
    setInputFromLabel(manager, dataFileName);

    // Scaling per band is used only when the label gives both lists; otherwise one base and one
    // multiplier serve the whole cube. The length of BandBase sets the number of passes, so
    // BandMultiplier needs a value for each base.
    if (manager.InputHasKeyword("BandBase") && manager.InputHasKeyword("BandMultiplier")) {
      std::vector<double> bases, multipliers;
      const int bands = manager.InputKeyword("BandBase").size();
      for (int i = 0; i < bands; i++) {
        bases.push_back(labelScale(manager, "BandBase", i));
        multipliers.push_back(labelScale(manager, "BandMultiplier", i));
      }
      SetBase(bases);
      SetMultiplier(multipliers);
    }
    else {
      SetBase(labelScale(manager, "CoreBase"));
      SetMultiplier(labelScale(manager, "CoreMultiplier"));
    }
  }


  // The type name alone does not fix the type: Integer may have 8, 16 or 32 bits, so both values
  // are looked up as a pair.
  void ProcessImportPds::ProcessPixelBitandType(PvlTranslationManager &manager) {
    const int bits = labelInteger(manager, "CoreBitsPerPixel");
    SetPixelType(pixelTypeOf(manager.Translate("CorePixelType"), bits));
  }


  void ProcessImportPds::ProcessSpecialPixels(PvlTranslationManager &manager,
                                              const bool &forQube) {
    struct Kind {
      const char *first;
      const char *second;
      double standard;
    };
    // The order Null, Lrs, Lis, Hrs, His is shared by this table, the arguments of
    // SetSpecialValues and the setters below. A row moved in one place alone would give a value to
    // the wrong kind of pixel.
    const Kind kinds[] = {
      {"CoreNull", "CoreNull2", Null}, {"CoreLrs", "CoreLrs2", Lrs}, {"CoreLis", "CoreLis2", Lis},
      {"CoreHrs", "CoreHrs2", Hrs}, {"CoreHis", "CoreHis2", His},
    };
    double values[5];
    for (int k = 0; k < 5; k++) {
      // The standard value is the starting point, and a missing keyword or the text NULL leaves it
      // in place. The second name counts only outside qubes and only when the first is absent. A
      // CoreNull of -32768 makes values[0] -32768, while kinds the label does not mention keep
      // their standard values.
      values[k] = kinds[k].standard;
      QString name;
      if (manager.InputHasKeyword(kinds[k].first)) name = kinds[k].first;
      else if (!forQube && manager.InputHasKeyword(kinds[k].second)) name = kinds[k].second;
      if (name.isEmpty()) continue;
      const QString value = manager.Translate(name);
      if (value != "NULL") values[k] = toDouble(value);
    }
    SetSpecialValues(values[0], values[1], values[2], values[3], values[4]);

    // A range that maps the standard special value onto itself changes no
    // pixel, yet testing it costs every pixel a comparison; it is cleared.
    void (ProcessImport::*const setters[])(double, double) = {
      &ProcessImport::SetNull, &ProcessImport::SetLRS, &ProcessImport::SetLIS,
      &ProcessImport::SetHRS, &ProcessImport::SetHIS,
    };
    for (int k = 0; k < 5; k++) {
      // A minimum of DBL_MAX with a maximum of -DBL_MAX makes a range in which no number lies, so
      // it can match no pixel.
      if (values[k] == kinds[k].standard) {
        (this->*setters[k])(DBL_MAX, -DBL_MAX);
      }
    }
  }


  void ProcessImportPds::ProcessDataFilePointer(PvlTranslationManager &manager,
                                                const bool &fileAlreadySet) {
    // The pointer may hold an offset, a file name, or both. An offset alone refers to the label's
    // own file, a name alone means that the data start at the first byte, and with both the unit
    // is that of the second value.
    const PvlKeyword &pointer = manager.InputKeyword("DataFilePointer");
    QString dataFile;
    int offset = 1;
    QString unit;
    if (pointer.size() == 1) {
      bool isOffset = false;
      // Whether the single value converts to an int tells an offset from a file name.
      offset = pointer[0].trimmed().toInt(&isOffset);
      if (isOffset) {
        dataFile = FileName(m_labelFile).name();
        unit = pointer.unit(0);
      }
      else {
        dataFile = pointer[0];
        // The failed conversion has set offset to 0, which the check below would refuse, so the
        // first byte is put back.
        offset = 1;
        unit = "BYTES";
      }
    }
    else if (pointer.size() == 2) {
      dataFile = pointer[0];
      offset = toInt(pointer[1]);
      unit = pointer.unit(1);
    }
    else if (pointer.size() == 0) {
      throw IException(IException::UnclassifiedError,
                       "Data file pointer ^IMAGE or ^QUBE has no value, musthave either file "
                       "name or offset or both, in [" + m_labelFile + "]",
                       TAVI_FILEINFO);
    }
    else {
      throw IException(IException::UnclassifiedError,
                       "Improperly formatted data file pointer keyword ^IMAGE or ^QUBE, in [" +
                           m_labelFile + "], must contain filename  or offset or both",
                       TAVI_FILEINFO);
    }

    // If the input is already set, the pointer's file name is ignored, but its offset still
    // applies below.
    if (!fileAlreadySet) {
      SetInputFile(PdsFileCandidates(FileName(m_labelFile).path(), dataFile, true).found());
    }

    // PDS offsets count from 1, in bytes or in records.
    unit = unit.trimmed();
    // Tested before the subtraction, since an offset of 0 or less would give a negative header
    // size.
    if (offset < 1) {
      throw IException(IException::UserError,
                       "The data pointer [" + pointer.name() + "] of [" + m_labelFile +
                           "] gives the offset [" + QString::number(offset) +
                           "]; offsets count from 1",
                       TAVI_FILEINFO);
    }
    const qint64 records = qint64(offset) - 1;
    qint64 header = records;
    // A missing unit counts as records. ^IMAGE = 5 with records of 1024 bytes skips 4 x 1024 =
    // 4096 bytes, while ^IMAGE = 2049 <BYTES> skips 2048. The record length is asked for only when
    // there are records to skip, so data that start at record 1 need none.
    if (unit != "BYTES" && unit != "B" && records > 0) {
      const int recordBytes = labelInteger(manager, "DataFileRecordBytes");
      if (recordBytes < 1) {
        throw IException(IException::UserError,
                         "The data pointer [" + pointer.name() + "] of [" + m_labelFile +
                             "] counts records, but the record length [" +
                             manager.InputKeyword("DataFileRecordBytes").name() + "] is [" +
                             QString::number(recordBytes) + "]",
                         TAVI_FILEINFO);
      }
      // Both factors come from ints, so the 64-bit product cannot overflow; areaBytes then refuses
      // what an int cannot hold.
      header = records * recordBytes;
    }
    SetFileHeaderBytes(areaBytes(header, "file header", m_labelFile));
  }


  namespace {
    /**
     * A number the label gives through a translation output, converted. One
     * that does not convert is refused naming the label's own keyword and
     * file, not the conversion, and what the value had to be.
     */
    template <typename Number>
    Number labelNumber(PvlTranslationManager &manager, const QString &output, int index,
                       const QString &labelFile, Number (*convert)(const QString &),
                       const char *wanted) {
      // This stands outside the try block, so a failed translation keeps its own error. Only a
      // value that was found but does not convert gets the message below.
      const QString text = manager.Translate(output, index);
      try {
        return convert(text);
      }
      catch (IException &e) {
        throw IException(e, IException::UserError,
                         "The keyword [" + manager.InputKeyword(output).name() + "] of [" +
                             labelFile + "] has the value [" + text + "], which is not " +
                             wanted + " that can be imported",
                         TAVI_FILEINFO);
      }
    }
  }


  //! A whole number of the label; one past what a count of the raw importer holds is refused.
  int ProcessImportPds::labelInteger(PvlTranslationManager &manager, const QString &output,
                                     int index) const {
    return labelNumber(manager, output, index, m_labelFile, toInt, "a whole number");
  }


  //! A base or multiplier of the label: no finite number would turn every pixel into a NaN.
  double ProcessImportPds::labelScale(PvlTranslationManager &manager, const QString &output,
                                      int index) const {
    return labelNumber(manager, output, index, m_labelFile, toFiniteDouble, "a finite number");
  }


  // The table alone decides which keywords go into outLabel, so a new keyword is added in the
  // table and not in the code.
  void ProcessImportPds::applyTable(const QString &tablePath, Pvl &outLabel) {
    PvlTranslationManager manager(m_pdsLabel, FileName(tablePath).expanded());
    manager.Auto(outLabel);
  }


  // For labels of PDS products; TranslateTavi2Labels is the counterpart for old cubes, and IsTavi2
  // tells the caller which one applies.
  void ProcessImportPds::TranslatePdsLabels(Pvl &outLabel) {
    TranslatePdsBandBin(outLabel);
    TranslatePdsArchive(outLabel);
  }


  void ProcessImportPds::TranslatePdsArchive(Pvl &outLabel) {
    applyTable(m_transDir + "/translations/pdsImageArchive.trn", outLabel);
  }


  void ProcessImportPds::TranslatePdsBandBin(Pvl &outLabel) {
    applyTable(m_transDir + "/translations/pdsImageBandBin.trn", outLabel);
  }


  void ProcessImportPds::TranslateTavi2Labels(Pvl &outLabel) {
    TranslateTavi2BandBin(outLabel);
    TranslateTavi2Instrument(outLabel);
  }


  void ProcessImportPds::TranslateTavi2BandBin(Pvl &outLabel) {
    applyTable(baseDirectory() + "/translations/tavi2bandbin.trn", outLabel);
  }


  void ProcessImportPds::TranslateTavi2Instrument(Pvl &outLabel) {
    applyTable(baseDirectory() + "/translations/tavi2instrument.trn", outLabel);
    // Both this and startTime are references, so the changed time ends up in the caller's label.
    PvlGroup &instrument = outLabel.findGroup("Instrument");
    if (instrument.hasKeyword("StartTime")) {
      PvlKeyword &startTime = instrument.findKeyword("StartTime");
      QString time = startTime[0];
      // Only a Z at the very end is removed: a time ending in 10:15:00Z then ends in 10:15:00.
      time.remove(QRegularExpression("[Zz]$"));
      startTime.setValue(time);
    }
  }


  void ProcessImportPds::TranslatePdsProjection(Pvl &outLabel) {
    // The projection may stand in one of three places, each with its own table. If none holds it,
    // the product is not projected and outLabel stays untouched.
    PvlTranslationManager projections = probe(m_pdsLabel, projectionProbe);
    QString table;
    if (projections.InputHasKeyword("PdsProjectionTypeImage")) {
      table = "pdsImageProjection.trn";
    }
    else if (projections.InputHasKeyword("PdsProjectionTypeQube")) {
      table = "pdsQubeProjection.trn";
    }
    else if (projections.InputHasKeyword("PdsProjectionTypeSpectralQube")) {
      table = "pdsSpectralQubeProjection.trn";
    }
    else {
      return;
    }
    // Placed after the return for unprojected products, so those need no output cube here.
    if (OutputCubes.empty()) {
      throw IException(IException::ProgrammerError,
                       "The map projection of [" + m_labelFile +
                           "] goes into the output cube; set the output cube first",
                       TAVI_FILEINFO);
    }

    PvlTranslationManager manager(m_pdsLabel, baseDirectory() + "/translations/" + table);
    // Fills the projection members, on which both mappingGroup and the name of the next table
    // depend. A projection named Sinusoidal leads to pdsImportSinusoidal.trn.
    ExtractPdsProjection(manager);

    PvlGroup mapping = mappingGroup();
    PvlTranslationManager particular(m_pdsLabel, FileName("$base/translations/pdsImport" +
                                                          m_projection + ".trn").expanded());
    // The common group must be in outLabel before the second table adds the projection's own
    // keywords. The center and pole longitudes are not in the common group, so they can be fixed
    // only after that, and the cube gets the finished group last.
    outLabel.addGroup(mapping);
    particular.Auto(outLabel);
    fixCenterLongitudes(outLabel);
    OutputCubes[0]->putGroup(outLabel.findGroup("Mapping"));
  }


  // Only formats members, so ExtractPdsProjection must have run before. Lengths are in meters by
  // then.
  PvlGroup ProcessImportPds::mappingGroup() const {
    PvlGroup mapping("Mapping");
    mapping += PvlKeyword("ProjectionName", m_projection);
    mapping += PvlKeyword("TargetName", m_targetName);
    mapping += PvlKeyword("EquatorialRadius", fixedText(m_equatorialRadius), "meters");
    mapping += PvlKeyword("PolarRadius", fixedText(m_polarRadius), "meters");
    mapping += PvlKeyword("LongitudeDirection", m_longitudeDirection);
    mapping += PvlKeyword("LongitudeDomain", QString::number(m_longitudeDomain));
    mapping += PvlKeyword("LatitudeType", m_latitudeType);
    const struct {
      const char *name;
      double value;
    } limits[] = {
      {"MinimumLatitude", m_minimumLatitude}, {"MaximumLatitude", m_maximumLatitude},
      {"MinimumLongitude", m_minimumLongitude}, {"MaximumLongitude", m_maximumLongitude},
    };
    for (const auto &limit : limits) {
      // A limit the label did not give is left out, so that Null is not written as if it were an
      // angle.
      if (limit.value != Null) mapping += PvlKeyword(limit.name, fixedText(limit.value));
    }
    mapping += PvlKeyword("PixelResolution", fixedText(m_pixelResolution), "meters/pixel");
    mapping += PvlKeyword("Scale", fixedText(m_scaleFactor), "pixels/degree");
    mapping += PvlKeyword("UpperLeftCornerX", fixedText(m_upperLeftX), "meters");
    mapping += PvlKeyword("UpperLeftCornerY", fixedText(m_upperLeftY), "meters");
    // Zero is what a label without a rotation gives, and it is not written.
    if (m_rotation != 0.0) mapping += PvlKeyword("Rotation", fixedText(m_rotation));

    // Equal limits, or a minimum past the maximum, mean the product circles the body.
    if (m_minimumLongitude != Null && m_maximumLongitude != Null &&
        !(m_minimumLongitude < m_maximumLongitude)) {
      // Limits of 0 and 0 become 0 to 360, or -180 to 180 in the 180 domain. Both keywords exist
      // at this point, because neither value is Null and so both were added above.
      const bool domain180 = m_longitudeDomain == 180;
      mapping["MinimumLongitude"].setValue(domain180 ? "-180" : "0");
      mapping["MaximumLongitude"].setValue(domain180 ? "180" : "360");
    }
    return mapping;
  }


  void ProcessImportPds::fixCenterLongitudes(Pvl &outLabel) const {
    PvlGroup &mapping = outLabel.findGroup("Mapping");
    // These longitudes come through the projection's own table and may lie in another domain than
    // the limits. They are brought into m_longitudeDomain so that the group agrees with itself; a
    // projection that lacks one of them is passed over.
    for (const char *name : {"CenterLongitude", "PoleLongitude"}) {
      if (!mapping.hasKeyword(name)) continue;
      PvlKeyword &keyword = mapping.findKeyword(name);
      const double longitude = toDouble(keyword[0]);
      keyword.setValue(fixedText(m_longitudeDomain == 180 ? TProjection::To180Domain(longitude)
                                                          : TProjection::To360Domain(longitude)));
    }
  }


  void ProcessImportPds::ExtractPdsProjection(PvlTranslationManager &manager) {
    // Name, target and radii are required, and each is refused by its own message when absent;
    // latitude limits and rotation fall back to Null and 0. The order counts: readLongitudes needs
    // the longitude direction, and the corner formulas need the resolution in meters.
    if (!manager.InputHasKeyword("ProjectionName")) {
      throw IException(IException::UnclassifiedError, "No projection name in labels",
                       TAVI_FILEINFO);
    }
    m_projection = manager.Translate("ProjectionName");
    if (!manager.InputHasKeyword("TargetName")) {
      throw IException(IException::UnclassifiedError, "No target name in labels", TAVI_FILEINFO);
    }
    m_targetName = manager.Translate("TargetName");
    if (!manager.InputHasKeyword("EquatorialRadius")) {
      throw IException(IException::UserError, "No equatorial radius name in labels",
                       TAVI_FILEINFO);
    }
    // Kilometers become the meters that mappingGroup writes: 3396.19 gives 3396190.
    m_equatorialRadius = toDouble(manager.Translate("EquatorialRadius")) * 1000.0;
    if (!manager.InputHasKeyword("PolarRadius")) {
      throw IException(IException::UserError, "No polar radius in labels", TAVI_FILEINFO);
    }
    m_polarRadius = toDouble(manager.Translate("PolarRadius")) * 1000.0;

    m_longitudeDirection =
        manager.Translate(firstPresent(manager, "LongitudeDirection", "LongitudeDirection2"));
    // On a sphere planetographic and planetocentric latitudes are the same, so the label's type is
    // read only when the radii differ. The name ending in 2 is tried first here, unlike in the
    // other pairs.
    if (m_polarRadius != m_equatorialRadius) {
      m_latitudeType = manager.Translate(firstPresent(manager, "LatitudeType2", "LatitudeType"));
    }
    else {
      m_latitudeType = "Planetocentric";
    }
    m_minimumLatitude = manager.InputHasKeyword("MinimumLatitude")
                            ? numberOr(manager, "MinimumLatitude", Null) : Null;
    m_maximumLatitude = manager.InputHasKeyword("MaximumLatitude")
                            ? numberOr(manager, "MaximumLatitude", Null) : Null;
    readLongitudes(manager);

    m_pixelResolution = toDouble(manager.Translate("PixelResolution"));
    const QString unit = manager.InputKeyword("PixelResolution").unit().toUpper();
    // Any unit other than these spellings, a missing one included, is taken as kilometers per
    // pixel, so 0.1 becomes 100 meters per pixel. A further spelling of meters has to be added
    // here, or the image would be scaled a thousandfold.
    if (unit != "METERS/PIXEL" && unit != "M/PIXEL" && unit != "M/PIX") {
      m_pixelResolution *= 1000.0;
    }
    m_scaleFactor = toDouble(manager.Translate("Scale"));
    m_rotation = numberOr(manager, "Rotation", 0.0);

    double xOff, yOff, xMult, yMult;
    GetProjectionOffsetMults(xOff, yOff, xMult, yMult);
    m_lineProjectionOffset = toDouble(
        manager.Translate(firstPresent(manager, "LineProjectionOffset", "LineProjectionOffset2")));
    // With the default convention and 100 meters per pixel, a line offset of 1000.5 gives (1000.5
    // - 0.5) x 1 x 100 = 100000 meters.
    m_upperLeftY = (m_lineProjectionOffset + yOff) * yMult * m_pixelResolution;
    m_sampleProjectionOffset = toDouble(manager.Translate(
        firstPresent(manager, "SampleProjectionOffset", "SampleProjectionOffset2")));
    // The default factor for X is negative: a sample offset of 2000.5 at 100 meters per pixel
    // gives (2000.5 - 0.5) x -1 x 100 = -200000 meters.
    m_upperLeftX = (m_sampleProjectionOffset + xOff) * xMult * m_pixelResolution;
  }


  void ProcessImportPds::readLongitudes(PvlTranslationManager &manager) {
    // The first-choice keywords name the limits by the body's east and west
    // sides, so under positive-east longitudes they come in reverse.
    bool namedBySide = false;
    // Reset first, so that no value of an earlier label survives. The second name is looked at
    // only if the first is absent; a first one that is present but no number leaves the limit
    // Null.
    m_minimumLongitude = Null;
    if (manager.InputHasKeyword("MinimumLongitude")) {
      m_minimumLongitude = numberOr(manager, "MinimumLongitude", Null);
      namedBySide = true;
    }
    else if (manager.InputHasKeyword("MinimumLongitude2")) {
      m_minimumLongitude = numberOr(manager, "MinimumLongitude2", Null);
    }
    m_maximumLongitude = Null;
    if (manager.InputHasKeyword("MaximumLongitude")) {
      m_maximumLongitude = numberOr(manager, "MaximumLongitude", Null);
      namedBySide = true;
    }
    else if (manager.InputHasKeyword("MaximumLongitude2")) {
      m_maximumLongitude = numberOr(manager, "MaximumLongitude2", Null);
    }

    m_longitudeDomain = labelInteger(manager, "LongitudeDomain");
    // Both limits must have been read before they change places. With PositiveEast, first-choice
    // values of 30 and 10 become a minimum of 10 and a maximum of 30.
    if (namedBySide && m_longitudeDirection == "PositiveEast") {
      std::swap(m_minimumLongitude, m_maximumLongitude);
    }
    // A minimum past the maximum crosses the 180 meridian. An absent
    // longitude is Null, below 0, and so leads to the 180 domain too.
    if (m_minimumLongitude > m_maximumLongitude) {
      // Limits of 350 and 10 lead here: the minimum becomes -10 and lies below the maximum again.
      m_longitudeDomain = 180;
      m_minimumLongitude = TProjection::To180Domain(m_minimumLongitude);
    }
    if (m_minimumLongitude < 0 || m_maximumLongitude < 0) {
      m_longitudeDomain = 180;
    }
  }


  void ProcessImportPds::GetProjectionOffsetMults(double &xOff, double &yOff, double &xMult,
                                                  double &yMult) {
    // These defaults stand when no convention of the file matches. They are assigned first because
    // the caller passes its variables without values.
    xMult = -1.0;
    yMult = 1.0;
    xOff = -0.5;
    yOff = -0.5;

    Pvl conventions(m_transDir + "/translations/pdsProjectionLineSampToXY.def");
    const PvlObject &mults = conventions.findObject("ProjectionOffsetMults", PvlObject::Traverse);
    // The first matching group wins, so the order in the definition file counts. A match needs the
    // keyword in the label and the pattern somewhere in its first value, compared as plain text
    // and with case.
    for (int g = 0; g < mults.groups(); g++) {
      const PvlGroup &convention = mults.group(g);
      const QString keyword = convention["Keyword"][0];
      if (!m_pdsLabel.hasKeyword(keyword)) continue;
      if (!m_pdsLabel.findKeyword(keyword)[0].contains(convention["Pattern"][0])) continue;
      xMult = toDouble(convention["xMult"][0]);
      yMult = toDouble(convention["yMult"][0]);
      xOff = toDouble(convention["xOff"][0]);
      yOff = toDouble(convention["yOff"][0]);
      return;
    }
  }


  Table &ProcessImportPds::ImportTable(QString tableObjectName) {
    ImportPdsTable pdsTable(m_labelFile, "", tableObjectName);
    QString name = pdsTable.getFormattedName(tableObjectName);
    // Five is the length of the word cut off, so a formatted name InstrumentTable becomes
    // Instrument.
    if (name.endsWith("Table")) name.chop(5);
    m_tables.push_back(pdsTable.importTable(name));
    // The caller gets the stored table and not a copy, so changes made to it before StartProcess
    // are written to the cube.
    return m_tables.back();
  }


  void ProcessImportPds::StartProcess() {
    // The pixels are processed first and the tables follow, into the first output cube only.
    ProcessImport::StartProcess();
    try {
      for (Table &table : m_tables) {
        OutputCubes[0]->write(table);
      }
    }
    catch (IException &) {
      // A cube with its pixels but without some of its tables could pass for a complete one, so
      // the output is discarded before the error goes on.
      discardOutputCubes();
      throw;
    }
  }


  QStringList ProcessImportPds::inputFileNames() const {
    QStringList files = ProcessImport::inputFileNames();
    // The label and the coded file are read besides the file the base class knows of. Either name
    // may be empty and is then left out.
    if (!m_labelFile.isEmpty()) files.append(m_labelFile);
    if (!m_jp2File.isEmpty()) files.append(m_jp2File);
    return files;
  }


  void ProcessImportPds::StartProcess(void funct(Buffer &out)) {
    // The caller's function takes the buffers here, and the tables kept by ImportTable are not
    // written on this path.
    ProcessImport::StartProcess(funct);
  }


  void ProcessImportPds::EndProcess() {
    // Both ways of ending the import lead to Finalize, so the original label is written in either
    // case.
    Finalize();
  }


  void ProcessImportPds::Finalize() {
    if (m_keepOriginalLabel) {
      OriginalLabel original(m_pdsLabel);
      // Every output cube gets the label, unlike the tables. The base class is finalized last,
      // because this loop still writes to its cubes.
      for (Cube *cube : OutputCubes) {
        cube->write(original);
      }
    }
    Process::Finalize();
  }
}
