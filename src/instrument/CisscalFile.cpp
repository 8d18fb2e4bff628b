#include "CisscalFile.h"

namespace Tavi {
  CisscalFile::CisscalFile(const QString &filename, const char *openmode, const char *extension)
      : TextFile(filename, openmode, extension), p_begindataFound(false) {
  }


  bool CisscalFile::GetLine(QString &line) {
    return p_GetLine(line);
  }


  bool CisscalFile::p_GetLine(QString &line) {
    while (true) {
      // The base reads one line unfiltered, raises its own errors for a file
      // that is not open or cannot be read, and reports the end of the file
      // with the text of a last line that lacks its line feed: that line is
      // a data line too, or a table would lose its last row.
      const bool beforeTheEnd = TextFile::p_GetLine(line, false);
      const bool lastWithoutLineFeed = !beforeTheEnd && !line.isEmpty();
      if (!beforeTheEnd && !lastWithoutLineFeed) {
        line.clear();
        return false;
      }
      if (p_begindataFound) {
        return true;
      }
      if (line.contains("\\begindata")) {
        p_begindataFound = true;
      }
      if (lastWithoutLineFeed) {
        line.clear();
        return false;
      }
    }
  }
}
