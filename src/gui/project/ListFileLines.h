#ifndef ListFileLines_h
#define ListFileLines_h

#include <QString>
#include <QStringList>

namespace Tavi {
  /**
   * The cube names of a list file as footmap and the workbench's image
   * import read them: every line but the comment lines, whole, blanks
   * included, and a last line without its line break too. A list written on
   * Windows reads as the same list written here: the CR that ends a line
   * before its line feed is the line's end, and a byte-order mark before the
   * first line is no part of it (Notepad writes both). Kept in the names,
   * they named files that are not there ("b.cub^M"), and a first comment
   * line behind the mark was taken for a name.
   */
  class ListFileLines {
    public:
      //! The lines of the list, read through the text file service and its errors.
      static QStringList read(const QString &listFile);
  };
}

#endif
