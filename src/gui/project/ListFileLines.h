#ifndef ListFileLines_h
#define ListFileLines_h

#include <QString>
#include <QStringList>

namespace Tavi {
  /**
   * The cube names of a list file as footmap and the workbench's image
   * import read them: each line that names a file gives its whole name,
   * blanks inside included, read as every reader of lists reads its lines
   * (ListLineReader: any line end, a byte-order mark, comments, empty and
   * blank lines, quoted names), and a last line without its line break too.
   */
  class ListFileLines {
    public:
      //! The names of the list, read through the text file service and its errors.
      static QStringList read(const QString &listFile);
  };
}

#endif
