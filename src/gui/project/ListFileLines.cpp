#include "ListFileLines.h"

#include <vector>

#include "TextFile.h"

namespace Tavi {
  QStringList ListFileLines::read(const QString &listFile) {
    TextFile file(listFile, "input");
    std::vector<QString> lines;
    // The text file reads past a leading byte-order mark; comments are told
    // once the CR is gone, as on a line written here.
    file.GetFile(lines, 0, false);
    QStringList names;
    for (QString &line : lines) {
      if (line.endsWith('\r')) line.chop(1);
      if (!file.isCommentLine(line)) names << line;
    }
    return names;
  }
}
