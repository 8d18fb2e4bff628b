#include "ListFileLines.h"

#include <vector>

#include "TextFile.h"

namespace Tavi {
  QStringList ListFileLines::read(const QString &listFile) {
    TextFile file(listFile, "input");
    std::vector<QString> lines;
    // Comments are told after the mark and the CR are gone, as a line written here is.
    file.GetFile(lines, 0, false);
    const QChar byteOrderMark(0xFEFF);
    if (!lines.empty() && lines.front().startsWith(byteOrderMark)) {
      lines.front().remove(0, 1);
    }
    QStringList names;
    for (QString &line : lines) {
      if (line.endsWith('\r')) line.chop(1);
      if (!file.isCommentLine(line)) names << line;
    }
    return names;
  }
}
