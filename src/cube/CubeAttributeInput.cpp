/*
 * Turns the band selection of a cube name into a list of band numbers and back. The constructors
 * hand the base class the one test, isBandRange, that tells which words belong here. bands()
 * parses the text anew on each call, and setBands replaces the whole selection with one
 * comma-joined word.
 */
#include "CubeAttributeInput.h"

#include <cstdlib>

#include <QRegExp>

#include "IException.h"
#include "IString.h"

namespace Tavi {
  namespace {
    const int mostBandsInARange = 100000;
  }

  CubeAttributeInput::CubeAttributeInput() : CubeAttribute<CubeAttributeInput>(testFunctions()) {
  }

  CubeAttributeInput::CubeAttributeInput(const FileName &fileName)
      : CubeAttribute<CubeAttributeInput>(testFunctions()) {
    addAttributes(fileName);
  }

  CubeAttributeInput::~CubeAttributeInput() {
  }

  std::vector<QString> CubeAttributeInput::bands() const {
    std::vector<QString> result;
    // The first character is dropped as the leading separator, and empty pieces are skipped:
    // "3,,5" gives 3 and 5, and no selection gives an empty list.
    const QStringList pieces = toString().mid(1).split(",", Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
      const int hyphen = piece.indexOf("-");
      if (hyphen < 0) {
        result.push_back(piece);
        continue;
      }
      const int first = toInt(piece.left(hyphen));
      const int last = toInt(piece.mid(hyphen + 1));
      // Counted in 64 bits: a range may end at the largest integer. A range
      // longer than any cube's band list would only exhaust the memory.
      const qint64 count = std::llabs(qint64(last) - qint64(first)) + 1;
      if (count > mostBandsInARange) {
        throw IException(IException::UserError,
                         "Band range [" + piece + "] names more than " +
                             Tavi::toString(mostBandsInARange) + " bands",
                         TAVI_FILEINFO);
      }
      // A falling range keeps its direction: 5-2 has count 4 and step -1 and gives 5, 4, 3, 2,
      // while 3-3 gives just 3.
      const int step = first <= last ? 1 : -1;
      for (qint64 i = 0; i < count; i++) {
        result.push_back(Tavi::toString(int(first + i * step)));
      }
    }
    return result;
  }

  QString CubeAttributeInput::bandsString() const {
    return toString(bands());
  }

  void CubeAttributeInput::setBands(const std::vector<QString> &bands) {
    clearAttributes();
    if (!bands.empty()) {
      addAttribute(toString(bands));
    }
  }

  // Checks the characters, not the form; the whole word must match, and an empty one fails.
  bool CubeAttributeInput::isBandRange(QString attribute) const {
    return QRegExp("[0-9,\\-]+").exactMatch(attribute);
  }

  QString CubeAttributeInput::toString(const std::vector<QString> &bands) {
    QStringList joined;
    for (const QString &band : bands) {
      joined.append(band);
    }
    return joined.join(",");
  }

  QList<CubeAttributeInput::TestFunction> CubeAttributeInput::testFunctions() {
    return QList<TestFunction>() << &CubeAttributeInput::isBandRange;
  }
}
