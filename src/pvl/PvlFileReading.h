#ifndef PvlFileReading_h
#define PvlFileReading_h

#include <istream>

#include <QString>

namespace Tavi {
  class Pvl;

  /**
   * Reading a label file's text into a Pvl, by the file's name or through a
   * descriptor already open on it. A reader that keeps one open file for
   * the label and for what follows it (a cube's pixels, a network's
   * messages) reads one file whole, even when another process renames a new
   * file over the name meanwhile. Either way the label is named after the
   * file (its expanded path), and a failure is the same error, naming it.
   */
  namespace PvlFileReading {
    /**
     * Adds the text of the stream, open on the named file, to the label,
     * which takes the file's name; a text that does not read raises
     * "Unable to read PVL file [path]" over the reader's error.
     */
    void read(std::istream &stream, const QString &path, Pvl &label);

    /**
     * As read() of a stream, through the open descriptor of a regular file,
     * from its first byte on; the descriptor's own offset is left as it is.
     */
    void readOpenFile(int descriptor, const QString &path, Pvl &label);
  }
}

#endif
