#ifndef FileList_h
#define FileList_h

#include <iosfwd>

#include <QList>

#include "FileName.h"

namespace Tavi {
  /**
   * An ordered list of file names read from or written to a list file: plain
   * text naming one file per line. Reading is forgiving (comment lines, blank
   * lines, quoted names, further text after a name); writing gives one
   * expanded name per line. Cube lists, serial-number lists and the lists of
   * tonal equalization are read through it.
   */
  class FileList : public QList<FileName> {
    public:
      FileList();
      explicit FileList(FileName listFile);
      explicit FileList(std::istream &in);

      void read(FileName listFile);
      void read(std::istream &in);
      void write(FileName outputFileList);
      void write(std::ostream &out);
  };
}

#endif
