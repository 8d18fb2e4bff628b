#ifndef FileList_h
#define FileList_h

#include <iosfwd>
#include <string>
#include <vector>

#include <QList>

#include "FileName.h"

namespace Tavi {
  /**
   * An ordered list of file names read from or written to a list file: plain
   * text naming one file per line. Reading is forgiving (comment lines, blank
   * lines, quoted names, any line end, further text after a name), as every
   * reader of lists reads (ListLineReader), and a name ends at its first
   * blank; writing gives one expanded name per line. Cube lists,
   * serial-number lists and the lists of tonal equalization are read
   * through it.
   */
  class FileList : public QList<FileName> {
    public:
      FileList();
      explicit FileList(FileName listFile);
      explicit FileList(std::istream &in);

      void read(FileName listFile);
      void read(std::istream &in);
      /**
       * Writes each entry's expanded name on a line of its own. A name that
       * the list would not read back as it is (a blank, a tab, a comma or a
       * line end in it, a line read as a comment or a blank line) is refused
       * before anything is written.
       */
      void write(FileName outputFileList);
      void write(std::ostream &out);

    private:
      std::vector<std::string> listLines() const;
      static void writeLines(std::ostream &out, const std::vector<std::string> &lines);
  };
}

#endif
