/*
 * Reads and changes the output settings held as words in a cube name. A getter takes the words
 * that the test for its kind accepts and lets the last one decide; a setter passes the same test
 * to setAttribute along with the new word. Nothing is cached here, so a getter answers from the
 * words as they are at the call. Minimum and maximum share one range word, so changing one end
 * means reading the other first.
 */
#include "CubeAttributeOutput.h"

#include <QRegExp>

#include "IString.h"
#include "SpecialPixel.h"

namespace Tavi {
  CubeAttributeOutput::CubeAttributeOutput()
      : CubeAttribute<CubeAttributeOutput>(testFunctions()) {
  }

  CubeAttributeOutput::CubeAttributeOutput(const FileName &fileName)
      : CubeAttribute<CubeAttributeOutput>(testFunctions()) {
    addAttributes(fileName);
  }

  CubeAttributeOutput::~CubeAttributeOutput() {
  }

  // True when no word names a pixel type; pixelType() then returns None.
  bool CubeAttributeOutput::propagatePixelType() const {
    return attributeList(&CubeAttributeOutput::isPixelType).isEmpty();
  }

  // Asks whether a range word exists, not what it holds: a lone ":" counts as one, though both of
  // its ends read as Null.
  bool CubeAttributeOutput::propagateMinimumMaximum() const {
    return attributeList(&CubeAttributeOutput::isRange).isEmpty();
  }

  Cube::Format CubeAttributeOutput::fileFormat() const {
    // An absent word comes back empty and matches neither spelling, so the layout falls to Tile.
    // byteOrder() falls to Lsb and labelAttachment() to Attached in the same way.
    const QString word = lastAttribute(&CubeAttributeOutput::isFileFormat);
    return (word == "BSQ" || word == "BANDSEQUENTIAL") ? Cube::Bsq : Cube::Tile;
  }

  QString CubeAttributeOutput::fileFormatString() const {
    return toString(fileFormat());
  }

  void CubeAttributeOutput::setFileFormat(Cube::Format fmt) {
    setAttribute(fmt == Cube::Tile ? "Tile" : "BandSequential",
                 &CubeAttributeOutput::isFileFormat);
  }

  ByteOrder CubeAttributeOutput::byteOrder() const {
    return lastAttribute(&CubeAttributeOutput::isByteOrder) == "MSB" ? Msb : Lsb;
  }

  QString CubeAttributeOutput::byteOrderString() const {
    return byteOrderText(byteOrder());
  }

  void CubeAttributeOutput::setByteOrder(ByteOrder order) {
    setAttribute(order == Msb ? "MSB" : "LSB", &CubeAttributeOutput::isByteOrder);
  }

  double CubeAttributeOutput::minimum() const {
    return rangeEnd(0);
  }

  double CubeAttributeOutput::maximum() const {
    return rangeEnd(1);
  }

  void CubeAttributeOutput::setMinimum(double min) {
    // Read before the word is rewritten, since both ends live in it. With 10:255 stored, a new
    // minimum of 0 keeps 255 as the upper end; a special minimum leaves only the colon and the
    // maximum, and two special ends give an empty word.
    const double max = maximum();
    QString word;
    if (IsSpecial(min)) {
      word = IsSpecial(max) ? QString() : ":" + Tavi::toString(max, 14);
    }
    else {
      word = Tavi::toString(min, 14) + ":" + (IsSpecial(max) ? QString() : Tavi::toString(max, 14));
    }
    setAttribute(word, &CubeAttributeOutput::isRange);
  }

  void CubeAttributeOutput::setMaximum(double max) {
    const double min = minimum();
    QString word;
    if (IsSpecial(max)) {
      word = IsSpecial(min) ? QString() : Tavi::toString(min, 14) + ":";
    }
    else {
      word = (IsSpecial(min) ? QString() : Tavi::toString(min, 14)) + ":" + Tavi::toString(max, 14);
    }
    setAttribute(word, &CubeAttributeOutput::isRange);
  }

  PixelType CubeAttributeOutput::pixelType() const {
    const QString word = lastAttribute(&CubeAttributeOutput::isPixelType);
    if (word.isEmpty()) return None;
    if (word == "8BIT" || word == "8-BIT" || word == "UNSIGNEDBYTE") return UnsignedByte;
    if (word == "16BIT" || word == "16-BIT" || word == "SIGNEDWORD") return SignedWord;
    if (word == "32BIT" || word == "32-BIT" || word == "REAL") return Real;
    // Reached only if isPixelType accepts a spelling that the lines above lack, so a new spelling
    // belongs in both places.
    return None;
  }

  void CubeAttributeOutput::setPixelType(PixelType type) {
    setAttribute(pixelTypeText(type), &CubeAttributeOutput::isPixelType);
  }

  LabelAttachment CubeAttributeOutput::labelAttachment() const {
    const QString word = lastAttribute(&CubeAttributeOutput::isLabelAttachment);
    if (word == "DETACHED") return Detached;
    if (word == "EXTERNAL") return External;
    return Attached;
  }

  void CubeAttributeOutput::setLabelAttachment(LabelAttachment attachment) {
    QString word;
    switch (attachment) {
      case Attached: word = "Attached"; break;
      case Detached: word = "Detached"; break;
      case External: word = "External"; break;
      default:
        // Thrown before setAttribute is reached, so a number outside the enum leaves the words as
        // they were.
        throw IException(IException::ProgrammerError,
                         "Invalid label attachment type [" + Tavi::toString(int(attachment)) + "]",
                         TAVI_FILEINFO);
    }
    setAttribute(word, &CubeAttributeOutput::isLabelAttachment);
  }

  bool CubeAttributeOutput::isByteOrder(QString attribute) const {
    return QRegExp("(M|L)SB").exactMatch(attribute);
  }

  bool CubeAttributeOutput::isFileFormat(QString attribute) const {
    // Knows capitals only, so the "Tile" that setFileFormat writes must reach this test in upper
    // case to be found again.
    return QRegExp("(BANDSEQUENTIAL|BSQ|TILE)").exactMatch(attribute);
  }

  bool CubeAttributeOutput::isLabelAttachment(QString attribute) const {
    return QRegExp("(ATTACHED|DETACHED|EXTERNAL)").exactMatch(attribute);
  }

  bool CubeAttributeOutput::isPixelType(QString attribute) const {
    return QRegExp("(8-?BIT|16-?BIT|32-?BIT|UNSIGNEDBYTE|SIGNEDWORD|REAL)").exactMatch(attribute);
  }

  bool CubeAttributeOutput::isRange(QString attribute) const {
    // One colon is required and either side may be empty, so 0:255, 0: and :255 all pass.
    return QRegExp("[\\-+E0-9.]*:[\\-+E0-9.]*").exactMatch(attribute);
  }

  QString CubeAttributeOutput::toString(Cube::Format format) {
    return format == Cube::Bsq ? "BandSequential" : "Tile";
  }

  QList<CubeAttributeOutput::TestFunction> CubeAttributeOutput::testFunctions() {
    // No word passes two of these tests: only a range holds a colon, and the other four share no
    // spelling.
    return QList<TestFunction>() << &CubeAttributeOutput::isByteOrder
                                 << &CubeAttributeOutput::isFileFormat
                                 << &CubeAttributeOutput::isLabelAttachment
                                 << &CubeAttributeOutput::isPixelType
                                 << &CubeAttributeOutput::isRange;
  }

  QString CubeAttributeOutput::lastAttribute(TestFunction test) const {
    const QStringList words = attributeList(test);
    return words.isEmpty() ? QString() : words.last();
  }

  double CubeAttributeOutput::rangeEnd(int part) const {
    const QString word = lastAttribute(&CubeAttributeOutput::isRange);
    if (word.isEmpty()) {
      return Null;
    }
    // The split keeps empty parts, so the position tells the end: ":255" gives an empty part 0,
    // hence Null for the minimum, and 255 as part 1.
    const QString text = word.split(":").value(part);
    return text.isEmpty() ? Null : toDouble(text);
  }
}
