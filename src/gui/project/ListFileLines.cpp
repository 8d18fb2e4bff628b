#include "ListFileLines.h"

#include <vector>

#include "ListLineReader.h"
#include "TextFile.h"

namespace Tavi {
  QStringList ListFileLines::read(const QString &listFile) {
    TextFile file(listFile, "input");
    std::vector<QString> lines;
    // The text file reads past a leading byte-order mark and splits at line
    // feeds; comments, blank lines, quotes and the other line ends are the
    // list reader's. A second mark is the first name's own, as in every
    // other reader of lists.
    file.GetFile(lines, 0, false);
    ListLineReader reader(ListLineReader::WholeLine, ListLineReader::PastTheMark);
    QStringList names;
    for (const QString &line : lines) {
      names += reader.read(line);
    }
    return names;
  }
}
