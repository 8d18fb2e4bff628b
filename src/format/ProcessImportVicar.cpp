#include "ProcessImportVicar.h"

#include <sstream>
#include <vector>

#include "FileIdentity.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlFormat.h"
#include "PvlKeyword.h"

namespace Tavi {
  namespace {
    //! The label begins with this keyword, and its value is the label's own length.
    const int sizeKeywordBytes = 8;
    const int longestSizeText = 1023;

    qint64 fileBytes(std::ifstream &file) {
      file.clear();
      file.seekg(0, std::ios::end);
      return qint64(file.tellg());
    }

    //! A whole number of at least 0 given by the label.
    qint64 labelCount(const Pvl &label, const QString &name) {
      const BigInt count = toBigInt(label.findKeyword(name)[0]);
      if (count < 0) {
        throw IException(IException::UserError,
                         "The vicar keyword [" + name + "] is negative", TAVI_FILEINFO);
      }
      return qint64(count);
    }

    /**
     * Appends the single-quoted value that opens at the position, as the
     * label reader takes it whole, and returns the position of its closing
     * quote (the text's end when it has none). In the value two single
     * quotes stand for one, and a double quote is text. The reader has no
     * escape: a value holding a single quote goes to it in double quotes,
     * and one holding both kinds is refused, since no label can hold it.
     */
    int appendSingleQuoted(const QString &text, int open, QString &items) {
      QString value;
      int at = open + 1;
      for (; at < text.size(); at++) {
        if (text[at] == '\'') {
          if (at + 1 < text.size() && text[at + 1] == '\'') {
            value += '\'';
            at++;
            continue;
          }
          break;
        }
        value += text[at];
      }
      const bool closed = at < text.size();
      if (!value.contains('\'')) {
        items += text.midRef(open, at + (closed ? 1 : 0) - open);
        return at;
      }
      if (PvlFormat::holdsBothQuoteKinds(value)) {
        throw IException(IException::UserError,
                         "The vicar label value ['" + text.mid(open + 1, at - open - 1) +
                             "'] holds both a single and a double quote, which no label "
                             "value can hold",
                         TAVI_FILEINFO);
      }
      items += '"' + value + (closed ? "\"" : "");
      return at;
    }


    /**
     * The label text with a line break for every blank outside a quoted
     * value: one KEYWORD=VALUE item a line. A value in double quotes, which
     * the format does not write, runs to the next double quote.
     */
    QString oneItemPerLine(const QString &text) {
      QString items;
      items.reserve(text.size());
      bool doubleQuoted = false;
      for (int at = 0; at < text.size(); at++) {
        const QChar c = text[at];
        if (c == '\'' && !doubleQuoted) {
          at = appendSingleQuoted(text, at, items);
          continue;
        }
        if (c == '"') {
          doubleQuoted = !doubleQuoted;
        }
        items += (c == ' ' && !doubleQuoted) ? QChar('\n') : c;
      }
      return items;
    }

    //! The first value of a label item, or what the format takes when the label has none.
    QString itemOr(const Pvl &label, const QString &item, const QString &absent) {
      return label.hasKeyword(item) ? label.findKeyword(item)[0] : absent;
    }

    Pvl parsedLabel(const QString &text) {
      std::istringstream stream(text.toStdString());
      Pvl label;
      stream >> label;
      return label;
    }

    //! The pixel type of a FORMAT, or None for a format the raw driver cannot read.
    PixelType pixelTypeOfFormat(const QString &format) {
      return format == "BYTE" ? UnsignedByte
             : format == "HALF" ? SignedWord
             : format == "REAL" ? Real
                                : None;
    }

    //! A label item the import cannot take; the caller says the file is no VICAR file it can read.
    [[noreturn]] void failItem(const QString &item, const QString &value) {
      throw IException(IException::UserError,
                       "The vicar label item [" + item + "] has the value [" + value +
                           "], which cannot be imported",
                       TAVI_FILEINFO);
    }
  }


  /**
   * The records an image of the layout holds: a record is a line of one
   * band, except in a band-interleaved-by-pixel file, whose records are the
   * bands of one pixel.
   */
  qint64 ProcessImportVicar::imageRecords(const Pvl &label, qint64 cap) {
    const QString across = label.findKeyword("ORG")[0] == "BIP" ? "NS" : "NB";
    return cappedProduct(labelCount(label, "NL"), labelCount(label, across), cap);
  }


  ProcessImportVicar::ProcessImportVicar() {
  }


  ProcessImportVicar::~ProcessImportVicar() {
  }


  void ProcessImportVicar::SetVicarFile(QString vicarFile, Pvl &vicarLab) {
    FileIdentity::requireRegularFile(vicarFile, "vicar file");
    std::ifstream file(FileName(vicarFile).expanded().toLocal8Bit().constData(),
                       std::ios::in | std::ios::binary);
    if (!file.is_open()) {
      throw IException(IException::UserError, "Cannot open vicar file [" + vicarFile + "]",
                       TAVI_FILEINFO);
    }
    try {
      // The terminator goes on a line of its own: the last item need not end in a blank.
      Pvl label = parsedLabel(ExtractPvlLabel(0, file) + "\nEnd\n");
      describeImage(label, vicarFile);
      if (label.hasKeyword("EOL") && label.findKeyword("EOL")[0] == "1") {
        appendEndOfFileLabel(label, vicarFile);
      }
      vicarLab = label;
    }
    catch (IException &e) {
      // A size the file cannot hold is said as such; anything else wrong
      // in the label means the file is not a VICAR file this import reads,
      // with what stopped the reading (a keyword, a byte) under it.
      if (e.errorType() == IException::IoError) {
        throw;
      }
      throw IException(e, IException::UserError,
                       "Input file [" + vicarFile + "] does not appear to be a vicar file",
                       TAVI_FILEINFO);
    }
    SetInputFile(vicarFile);
  }


  /**
   * The label size is checked against what the file holds after the start
   * before anything is read, and only the bytes before the first NUL are
   * label text.
   */
  QString ProcessImportVicar::ExtractPvlLabel(qint64 startPos, std::ifstream &vicarFile) const {
    const qint64 length = fileBytes(vicarFile);
    vicarFile.clear();
    vicarFile.seekg(std::streamoff(startPos + sizeKeywordBytes), std::ios::beg);
    std::string sizeText;
    while (int(sizeText.size()) < longestSizeText && vicarFile.peek() != ' ' &&
           vicarFile.good()) {
      sizeText += char(vicarFile.get());
    }
    const BigInt labelBytes = toBigInt(QString::fromStdString(sizeText));
    if (labelBytes < 0 || labelBytes > length - startPos) {
      vicarFile.close();
      throw IException(IException::IoError,
                       "The vicar label at byte [" + toString(BigInt(startPos)) +
                           "] claims [" + toString(labelBytes) + "] bytes, but the file holds [" +
                           toString(BigInt(length)) + "]",
                       TAVI_FILEINFO);
    }
    std::vector<char> text(size_t(labelBytes) + 1, '\0');
    vicarFile.seekg(std::streamoff(startPos), std::ios::beg);
    vicarFile.read(text.data(), std::streamsize(labelBytes));
    vicarFile.close();
    return oneItemPerLine(fromEightBit(text.data()));
  }


  /**
   * Lines are records of NBB binary prefix bytes followed by the pixels; a
   * record longer than that is padded, and the padding is skipped as the
   * line's suffix. Reals follow REALFMT where the label gives it, so that a
   * file written on a VAX host reads right.
   */
  void ProcessImportVicar::describeImage(const Pvl &vicarLab, const QString &vicarFile) {
    const qint64 labelBytes = labelCount(vicarLab, "LBLSIZE");
    const qint64 recordBytes = labelCount(vicarLab, "RECSIZE");
    const qint64 prefixBytes = labelCount(vicarLab, "NBB");

    std::ifstream file(FileName(vicarFile).expanded().toLocal8Bit().constData(),
                       std::ios::in | std::ios::binary);
    const qint64 length = fileBytes(file);
    const qint64 binaryLabelBytes =
        cappedProduct(labelCount(vicarLab, "NLB"), recordBytes, length);
    const qint64 imageBytes = cappedProduct(imageRecords(vicarLab, length), recordBytes, length);
    if (labelBytes + binaryLabelBytes + imageBytes > length) {
      throw IException(IException::IoError,
                       "The image of vicar file [" + vicarFile + "] and its label need more "
                       "than the [" + toString(BigInt(length)) + "] bytes the file holds",
                       TAVI_FILEINFO);
    }

    SetFileHeaderBytes(int(labelBytes + binaryLabelBytes));
    SetDataHeaderBytes(0);
    SetDataPrefixBytes(int(prefixBytes));
    SetDimensions(toInt(vicarLab.findKeyword("NS")[0]), toInt(vicarLab.findKeyword("NL")[0]),
                  toInt(vicarLab.findKeyword("NB")[0]));

    const QString format = vicarLab.findKeyword("FORMAT")[0];
    const PixelType type = pixelTypeOfFormat(format);
    if (type == None) {
      failItem("FORMAT", format);
    }
    SetPixelType(type);

    // Files written before INTFMT and REALFMT existed came from VAX hosts:
    // the format's defaults are LOW integers and VAX reals.
    const QString intFormat = itemOr(vicarLab, "INTFMT", "LOW");
    SetByteOrder(intFormat == "LOW" ? Lsb : Msb);
    SetVAXConvert(false);
    if (format == "REAL") {
      const QString realFormat = itemOr(vicarLab, "REALFMT", "VAX");
      SetByteOrder(realFormat == "IEEE" ? Msb : Lsb);
      SetVAXConvert(realFormat == "VAX");
    }

    const QString org = vicarLab.findKeyword("ORG")[0];
    const qint64 pixelBytes = SizeOf(type);
    qint64 pixelsOfRecord = 0;
    if (org == "BSQ" || org == "BIL") {
      SetOrganization(org == "BSQ" ? BSQ : BIL);
      pixelsOfRecord = labelCount(vicarLab, "NS") * pixelBytes;
    }
    else if (org == "BIP") {
      // The raw driver's prefix lies before a line; a BIP record is one pixel.
      if (prefixBytes > 0) {
        failItem("NBB", QString::number(prefixBytes));
      }
      SetOrganization(BIP);
      pixelsOfRecord = labelCount(vicarLab, "NB") * pixelBytes;
    }
    else {
      failItem("ORG", org);
    }
    const qint64 padding = recordBytes - prefixBytes - pixelsOfRecord;
    if (padding < 0 || (org == "BIP" && padding > 0)) {
      failItem("RECSIZE", QString::number(recordBytes));
    }
    SetDataSuffixBytes(int(padding));
  }


  //! The end-of-file label follows the image records; its keywords join the first label's.
  void ProcessImportVicar::appendEndOfFileLabel(Pvl &vicarLab, const QString &vicarFile) const {
    // The image fits the file, checked when it was described, so no product overflows.
    std::ifstream file(FileName(vicarFile).expanded().toLocal8Bit().constData(),
                       std::ios::in | std::ios::binary);
    const qint64 start = FileHeaderBytes() + imageRecords(vicarLab, fileBytes(file)) *
                                                 labelCount(vicarLab, "RECSIZE");
    const Pvl endLabel = parsedLabel(ExtractPvlLabel(start, file));
    for (int i = 0; i < endLabel.keywords(); i++) {
      vicarLab.addKeyword(endLabel[i], PvlContainer::Append);
    }
  }
}
