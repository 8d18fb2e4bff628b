/*
 * Scans a FITS file header by header, turns the cards of each header into a label group, and notes
 * where that header's data start. setFitsFile drives the scan and must run first;
 * extractFitsLabels then fills parallel vectors in which one index stands for the same header.
 * Cards pass through isEndCard and parseCard, and a finished label through describesImage,
 * refuseRandomGroups and dataBytes before it is stored. Later setProcessFileStructure takes a
 * stored label by number and hands its layout and scaling to the inherited raw importer. The
 * stream is open only during the scan, so later calls work from memory.
 */
#include "ProcessImportFits.h"

#include <climits>
#include <cstdlib>

#include "FileIdentity.h"
#include "IException.h"
#include "IString.h"
#include "PvlKeyword.h"

namespace Tavi {
  namespace {
    // A card is the unit of reading and a record the unit of padding, with 36 cards to a record.
    // Both sizes are fixed by the FITS standard, and the seek arithmetic of the scan depends on
    // them.
    const int cardBytes = 80;
    const int recordBytes = 2880;
    /**
     * The most cards one header may hold before it is refused: far beyond
     * real headers (a few thousand cards), and small enough that a file of
     * cards without END, such as one of NUL bytes, cannot fill memory.
     */
    const qint64 mostHeaderCards = 100000;

    QString labelsGroupName() {
      return "FitsLabels";
    }

    //! Only the card that is END followed by blanks ends a header: ENDTIME or END_OBS do not.
    bool isEndCard(const QByteArray &card) {
      if (!card.startsWith("END")) {
        return false;
      }
      for (int i = 3; i < card.size(); i++) {
        if (card[i] != ' ') {
          return false;
        }
      }
      return true;
    }

    // Takes characters of the set from the front in any mix: with the set " =", the text "=  16"
    // becomes "16". A text made only of such characters ends up empty.
    void removeLeading(QString &text, const QString &characters) {
      int first = 0;
      while (first < text.size() && characters.contains(text[first])) {
        first++;
      }
      text.remove(0, first);
    }

    // Cards are filled up with blanks to their full length, which would otherwise become part of
    // the value.
    void removeTrailingBlanks(QString &text) {
      int end = text.size();
      while (end > 0 && text[end - 1] == ' ') {
        end--;
      }
      text.truncate(end);
    }

    /**
     * Cuts a quoted value from the front of the text (its opening quote
     * already removed). Two quotes in a row stand for one quote inside the
     * value, so a name such as O'Hara survives.
     */
    QString cutQuotedValue(QString &text) {
      QString value;
      int i = 0;
      while (i < text.size()) {
        if (text[i] == '\'') {
          // The look at the next character must come before the quote is taken as the closing one.
          // In O''Hara' / name the pair adds one quote and the scan goes on, while the quote after
          // the last letter stops it.
          if (i + 1 < text.size() && text[i + 1] == '\'') {
            value += '\'';
            i += 2;
            continue;
          }
          // Steps past the closing quote so that it is removed with the value. Without a closing
          // quote the value runs to the end of the text and nothing is left for a comment.
          i++;
          break;
        }
        value += text[i];
        i++;
      }
      text.remove(0, i);
      removeLeading(text, " '");
      return value.trimmed();
    }

    //! The unit a card's comment gives: the text after its first "[", up to the next bracket.
    QString unitOfComment(const QString &comment) {
      const int open = comment.indexOf('[');
      if (open < 0) {
        return "";
      }
      QString unit = comment.mid(open + 1);
      // A second opening bracket ends the unit as well as a closing one. The comment "[deg] angle"
      // gives "deg", and "[km" with no closing bracket gives "km".
      const int close = unit.indexOf(QRegExp("[\\[\\]]"));
      return close < 0 ? unit : unit.left(close);
    }

    //! The keyword of one header card: its name, its value as written, its comment and unit.
    PvlKeyword parseCard(const QByteArray &card) {
      QString text = fromEightBit(card);
      // The name ends at the first blank or equals sign. A card with neither is all name and gets
      // an empty value.
      const int separator = text.indexOf(QRegExp("[ =]"));
      const QString name = separator < 0 ? text : text.left(separator);
      text = separator < 0 ? QString() : text.mid(separator + 1);
      removeLeading(text, " =");
      removeTrailingBlanks(text);

      // These two hold free text, so they leave before a slash or a quote in them can be taken for
      // the start of a comment or a string.
      if (name == "COMMENT" || name == "HISTORY") {
        return PvlKeyword(name, text);
      }

      QString value;
      // A slash inside quotes, as in 'KM/S', belongs to the value, so a quoted value is cut by its
      // quotes. Only an unquoted one is split at its first slash: "16 / bits per pixel" gives "16"
      // and the comment "bits per pixel".
      if (text.startsWith('\'')) {
        text.remove(0, 1);
        value = cutQuotedValue(text);
      }
      else {
        const int slash = text.indexOf('/');
        value = slash < 0 ? text : text.left(slash);
        removeTrailingBlanks(value);
        text = slash < 0 ? QString() : text.mid(slash + 1);
        removeLeading(text, " ");
      }

      if (text.isEmpty()) {
        return PvlKeyword(name, value);
      }
      // After a quoted value the slash still stands in front of the comment; after an unquoted one
      // it is already gone.
      removeLeading(text, " /");
      PvlKeyword keyword(name, value, unitOfComment(text));
      keyword.addComment(text);
      return keyword;
    }

    //! A count a header gives, which must be a whole number of at least 0.
    qint64 headerCount(const PvlGroup &label, const QString &name, qint64 absent) {
      // The caller chooses what a missing keyword means, because the neutral value differs: PCOUNT
      // is added and defaults to 0, while GCOUNT and the axis lengths are multiplied and default
      // to 1.
      if (!label.hasKeyword(name)) {
        return absent;
      }
      const BigInt count = toBigInt(label.findKeyword(name)[0]);
      if (count < 0) {
        throw IException(IException::UserError,
                         "The FITS keyword [" + name + "] has the negative value [" +
                             toString(count) + "]",
                         TAVI_FILEINFO);
      }
      return qint64(count);
    }

    // Only the presence of the keywords is tested, not their values. A first header without NAXIS1
    // makes the file refused; a later one ends the scan.
    bool describesImage(const PvlGroup &label) {
      return label.hasKeyword("BITPIX") && label.hasKeyword("NAXIS") &&
             label.hasKeyword("NAXIS1");
    }

    // Adding 2879 before the integer division rounds up: 0 stays 0, 1 becomes 2880, 2880 stays
    // 2880 and 2881 becomes 5760. Headers and data are padded alike, so both are measured here.
    qint64 roundedToRecords(qint64 bytes) {
      return (bytes + recordBytes - 1) / recordBytes * recordBytes;
    }
  }


  // The vector pointers stay null, which checkFileSet takes as the sign that no file has been
  // scanned.
  ProcessImportFits::ProcessImportFits() {
  }


  ProcessImportFits::~ProcessImportFits() {
  }


  void ProcessImportFits::setFitsFile(FileName fitsFile) {
    m_name = fitsFile;
    // A FITS file is scanned to its length, which a FIFO or a device has not.
    FileIdentity::requireRegularFile(fitsFile.expanded(), "FITS file");
    SetInputFile(fitsFile.toString());
    m_file.open(expandedFitsName().toLocal8Bit().constData(), std::ios::in | std::ios::binary);
    if (!m_file.is_open()) {
      throw IException(IException::UserError,
                       "Unable to open FITS formatted file [" + m_name.toString() + "]",
                       TAVI_FILEINFO);
    }
    // A failure must close m_file before it is passed on. Opening a stream that is still open
    // fails and leaves the old file attached, so a later call on this object would scan the wrong
    // file.
    try {
      extractFitsLabels();
      const PvlGroup &primary = m_fitsLabels->at(0);
      // The scan throws when it finds no image, so a first label exists here. With SIMPLE = F a
      // file declares that it does not conform to the standard.
      if (primary.findKeyword("SIMPLE")[0] == "F") {
        throw IException(IException::UserError,
                         "The file [" + m_name.toString() +
                             "] can not be processed. It is an unsupported format.",
                         TAVI_FILEINFO);
      }
    }
    catch (...) {
      m_file.close();
      throw;
    }
    m_file.close();
  }


  /**
   * Reads header after header. Each header's data are skipped by seeking,
   * rounded up to whole records; a header that runs into the end of the
   * file is dropped, and the scan ends at the first header that describes
   * no image.
   */
  void ProcessImportFits::extractFitsLabels() {
    // New vectors drop what an earlier file left behind.
    m_fitsLabels.reset(new std::vector<PvlGroup>);
    m_headerSizes.reset(new std::vector<int>);
    m_dataStarts.reset(new std::vector<qint64>);
    // Clearing comes before seeking, because a stream in a failed state does not seek. The length
    // measured next is the limit for the sizes in dataBytes.
    m_file.clear();
    m_file.seekg(0, std::ios::end);
    const qint64 fileBytes = qint64(m_file.tellg());
    m_file.seekg(0, std::ios::beg);

    QByteArray card(cardBytes, ' ');
    for (;;) {
      const qint64 headerStart = qint64(m_file.tellg());
      PvlGroup label(labelsGroupName());
      bool complete = false;
      qint64 headerBytes = 0;
      // A short read at the end of the file fails this condition, so part of a card is never
      // parsed and complete stays false.
      while (m_file.read(card.data(), cardBytes) && m_file.gcount() == cardBytes) {
        headerBytes += cardBytes;
        if (isEndCard(card)) {
          complete = true;
          break;
        }
        // The test follows the END check, so a header may hold 100000 cards before its END; one
        // more card that is not END is refused.
        if (headerBytes > mostHeaderCards * cardBytes) {
          throw IException(IException::UserError,
                           "Header [" + toString(int(m_fitsLabels->size())) + "] of FITS file [" +
                               m_name.toString() + "] holds more than [" +
                               toString(BigInt(mostHeaderCards)) + "] cards without an END card",
                           TAVI_FILEINFO);
        }
        // Blank cards and cards that begin with a slash are left out of the label. They are
        // already counted in headerBytes, which keeps the data start right.
        if (card[0] != ' ' && card[0] != '/') {
          label.addKeyword(parseCard(card));
        }
      }
      if (!complete) {
        break;
      }

      // Data start at the next record border: a header of 37 cards has 2960 bytes, so its data
      // begin 5760 bytes after headerStart.
      const qint64 dataStart = headerStart + roundedToRecords(headerBytes);
      if (!describesImage(label)) {
        if (m_fitsLabels->empty()) {
          throw IException(IException::UserError,
                           "The FITS file does not contain a section header that looks like "
                           "it describes an image [" +
                               m_name.toString() + "]",
                           TAVI_FILEINFO);
        }
        break;
      }
      // Both checks run before anything is stored, so a label reaches the vectors only when its
      // data fit in the file.
      refuseRandomGroups(label, int(m_fitsLabels->size()));
      const qint64 data = dataBytes(label, dataStart, fileBytes, int(m_fitsLabels->size()));
      m_fitsLabels->push_back(label);
      m_headerSizes->push_back(int(roundedToRecords(headerBytes) / recordBytes));
      m_dataStarts->push_back(dataStart);
      m_file.clear();
      // BITPIX 16 with axes 100 and 50 gives 10000 bytes, padded to 11520, so data at byte 2880
      // put the next header at 14400. If the last image lacks its padding, this position lies past
      // the end, the next read fails and the scan stops with that image kept.
      m_file.seekg(std::streamoff(dataStart + roundedToRecords(data)), std::ios::beg);
    }

    if (m_fitsLabels->empty()) {
      throw IException(IException::UserError,
                       "The FITS file does not contain a section header that looks like it "
                       "describes an image [" +
                           m_name.toString() + "]",
                       TAVI_FILEINFO);
    }
  }


  /**
   * Random groups, the old form of the primary data (NAXIS1 = 0, GROUPS =
   * T), hold parameter blocks between arrays instead of an image; their
   * size does not follow the image rule, so reading on would take their
   * data for header cards.
   */
  void ProcessImportFits::refuseRandomGroups(const PvlGroup &label, int headerNumber) const {
    // GROUPS = T is refused in any header. The axis test is limited to header 0, since in an
    // extension NAXIS1 = 0 can simply mean an empty array.
    const bool groups = label.hasKeyword("GROUPS") && label.findKeyword("GROUPS")[0] == "T";
    const bool noFirstAxis = headerNumber == 0 && headerCount(label, "NAXIS", 0) > 0 &&
                             headerCount(label, "NAXIS1", 1) == 0;
    if (groups || noFirstAxis) {
      throw IException(IException::UserError,
                       "The FITS file [" + m_name.toString() +
                           "] holds random groups (NAXIS1 = 0, GROUPS = T), a form of data that "
                           "cannot be imported",
                       TAVI_FILEINFO);
    }
  }


  /**
   * |BITPIX| / 8 x GCOUNT x (PCOUNT + NAXIS1 x ... x NAXISn): an extension's
   * parameters and heap (PCOUNT) follow its array and must be skipped with
   * it. Products are capped at the file's length, so that no count a header
   * gives can overflow.
   */
  qint64 ProcessImportFits::dataBytes(const PvlGroup &label, qint64 dataStart,
                                      qint64 fileBytes, int headerNumber) const {
    const qint64 cap = fileBytes;
    const qint64 axes = headerCount(label, "NAXIS", 0);
    // No axes means no array, hence 0; otherwise the product starts from 1. An axis of length 0
    // ends the loop early, and an axis without its keyword counts as 1.
    qint64 elements = axes > 0 ? 1 : 0;
    for (qint64 axis = 1; axis <= axes && elements > 0; axis++) {
      elements = cappedProduct(elements,
                               headerCount(label, "NAXIS" + QString::number(axis), 1), cap);
    }
    const qint64 parameters = headerCount(label, "PCOUNT", 0);
    // PCOUNT is capped before it is added, so the sum cannot overflow. The result cap + 1 stands
    // for any count larger than the file has bytes.
    elements = std::min(elements + std::min(parameters, cap + 1), cap + 1);
    elements = cappedProduct(elements, headerCount(label, "GCOUNT", 1), cap);
    // The sign of BITPIX marks floating point and has no effect on the size: 32 and -32 both give
    // 4 bytes.
    const qint64 sampleBytes = std::llabs(toBigInt(label.findKeyword("BITPIX")[0])) / 8;
    const qint64 bytes = cappedProduct(elements, sampleBytes, cap);
    // The size is compared without padding, so a file that ends right after its last sample is
    // accepted.
    if (bytes > fileBytes - dataStart) {
      throw IException(IException::IoError,
                       "The data of header [" + toString(headerNumber) + "] of FITS file [" +
                           m_name.toString() + "] need [" +
                           (bytes > cap ? "more than " + toString(BigInt(cap))
                                        : toString(BigInt(bytes))) +
                           "] bytes from byte [" + toString(BigInt(dataStart)) +
                           "], but the file holds [" + toString(BigInt(fileBytes)) + "] bytes",
                       TAVI_FILEINFO);
    }
    return bytes;
  }


  PvlGroup ProcessImportFits::fitsLabel(int labelNumber) const {
    checkFileSet();
    if (labelNumber < 0) {
      throw IException(IException::ProgrammerError,
                       "The requested FITS label number does not exist from file [" +
                           m_name.toString() + "]",
                       TAVI_FILEINFO);
    }
    if (labelNumber >= int(m_fitsLabels->size())) {
      throw IException(IException::UserError,
                       "The requested label number [" + toString(labelNumber) +
                           "], from file [" + expandedFitsName() +
                           "] is past the last image in this FITS file. Image count is [" +
                           toString(int(m_fitsLabels->size()) - 1) + "]",
                       TAVI_FILEINFO);
    }
    return m_fitsLabels->at(labelNumber);
  }


  // The organization and the prefix and suffix bytes must be set before this call, because they
  // enter the dimensions. An exception may come after some settings were already passed on, so the
  // raw importer then has to be set up again.
  void ProcessImportFits::setProcessFileStructure(int labelNumber) {
    checkFileSet();
    if (labelNumber < 0 || labelNumber >= int(m_fitsLabels->size())) {
      throw IException(IException::UserError,
                       "The requested label number [" + toString(labelNumber) +
                           "], from file [" + InputFile() +
                           "] is past the last image in this FITS file [" +
                           toString(int(m_fitsLabels->size()) - 1) + "]",
                       TAVI_FILEINFO);
    }
    const PvlGroup &label = m_fitsLabels->at(labelNumber);
    const qint64 dataStart = m_dataStarts->at(labelNumber);
    // The header size is passed on as an int, and a larger offset would wrap in the cast below.
    if (dataStart > INT_MAX) {
      throw IException(IException::UserError,
                       "The image of label [" + toString(labelNumber) + "] of FITS file [" +
                           InputFile() + "] starts at byte [" + toString(BigInt(dataStart)) +
                           "], beyond the 2 GiB that can be read",
                       TAVI_FILEINFO);
    }
    SetFileHeaderBytes(int(dataStart));

    const QString bitpix = label.findKeyword("BITPIX")[0];
    const int bitsPerPixel = toInt(bitpix);
    switch (bitsPerPixel) {
      case 8: SetPixelType(UnsignedByte); break;
      case 16: SetPixelType(SignedWord); break;
      case -32: SetPixelType(Real); break;
      case -64: SetPixelType(Double); break;
      case 32:
        throw IException(IException::UserError,
                         "Signed 32 bit integer (int) pixel type is not supported at this time",
                         TAVI_FILEINFO);
      case 64:
        throw IException(IException::UserError,
                         "Signed 64 bit integer (long) pixel type is not supported at this time",
                         TAVI_FILEINFO);
      default:
        throw IException(IException::UserError,
                         "Unknown pixel type [" + bitpix + "] is not supported for imported",
                         TAVI_FILEINFO);
    }

    // The line prefix and suffix of the raw driver lie inside NAXIS1.
    const int samples = toInt(label.findKeyword("NAXIS1")[0]) -
                        (DataPrefixBytes() + DataSuffixBytes()) / (std::abs(bitsPerPixel) / 8);
    const QString axes = label.findKeyword("NAXIS")[0];
    if (axes != "2" && axes != "3") {
      throw IException(IException::UserError,
                       "NAXIS count of [" + axes + "] is not supported at this time",
                       TAVI_FILEINFO);
    }
    const int second = toInt(label.findKeyword("NAXIS2")[0]);
    const int third = axes == "3" ? toInt(label.findKeyword("NAXIS3")[0]) : 1;
    // SetDimensions takes samples, lines, bands. In BSQ order NAXIS2 counts lines and NAXIS3
    // bands; in BIL order the two change places, so axes 100, 5, 200 mean 200 lines in 5 bands.
    if (Organization() == BSQ) {
      SetDimensions(samples, second, third);
    }
    else if (Organization() == BIL) {
      SetDimensions(samples, third, second);
    }
    else if (Organization() == BIP) {
      throw IException(IException::UserError,
                       "BIP (Band interleaved by pixel) organization is not supported at this "
                       "time.",
                       TAVI_FILEINFO);
    }
    else {
      throw IException(IException::UserError, "Unknown organization is not supported.",
                       TAVI_FILEINFO);
    }

    // A pixel is BZERO + BSCALE x stored value, so 0 and 1 leave it unchanged. With BZERO 32768 a
    // stored -32768 becomes 0, the usual way to keep unsigned words in signed ones.
    SetBase(scaling(label, "BZERO", 0.0, labelNumber));
    SetMultiplier(scaling(label, "BSCALE", 1.0, labelNumber));
    // FITS data are big-endian on every machine.
    SetByteOrder(Msb);
  }


  double ProcessImportFits::scaling(const PvlGroup &label, const QString &keyword,
                                    double absent, int headerNumber) {
    if (!label.hasKeyword(keyword)) {
      return absent;
    }
    // NaN or infinity would turn every pixel into a saturation code or NaN.
    const QString text = label.findKeyword(keyword)[0];
    try {
      // The conversion sees only the text, so its error is replaced by one that names the keyword,
      // the header and the file.
      return toFiniteDouble(text);
    }
    catch (IException &) {
      throw IException(IException::UserError,
                       "The keyword [" + keyword + "] of header [" + toString(headerNumber) +
                           "] of FITS file [" + InputFile() + "] holds [" + text +
                           "], which is not a finite number",
                       TAVI_FILEINFO);
    }
  }


  PvlGroup ProcessImportFits::standardInstrumentGroup(PvlGroup fitsLabel) const {
    // Each pair holds the FITS name and the name used in the group. Missing keywords are skipped,
    // so the group may come out empty, and only the first value is carried over, without unit or
    // comment.
    const std::pair<const char *, const char *> names[] = {{"DATE-OBS", "StartTime"},
                                                           {"OBJECT", "Target"},
                                                           {"INSTRUME", "InstrumentId"},
                                                           {"OBSERVER", "SpacecraftName"}};
    PvlGroup instrument("Instrument");
    for (const auto &name : names) {
      if (fitsLabel.hasKeyword(name.first)) {
        instrument.addKeyword(PvlKeyword(name.second, fitsLabel.findKeyword(name.first)[0]));
      }
    }
    return instrument;
  }


  void ProcessImportFits::checkFileSet() const {
    // The callers dereference this pointer right after the check.
    if (!m_fitsLabels) {
      throw IException(IException::ProgrammerError,
                       "The FITS label has not been initialized, call setFitsFile first",
                       TAVI_FILEINFO);
    }
  }


  QString ProcessImportFits::expandedFitsName() const {
    return m_name.expanded();
  }
}
