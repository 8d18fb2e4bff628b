#ifndef ChosenFileName_h
#define ChosenFileName_h

#include <QString>

namespace Tavi {
  /**
   * The checks a path chosen in a file dialog passes before it is read as a
   * file name, in which everything from the first "+", folders included, is
   * attributes and a "$" before the name of a data area or an environment
   * variable is replaced by its value: a path cut or expanded there would
   * have another file read or written in place of the one chosen, so it is
   * refused, before anything is written, with an I/O error that names it.
   * A path that goes whole to a writer of paths (a replacement file, a
   * QFile) needs no check; these are for the paths that the system's file
   * readers and writers take as file names.
   */
  class ChosenFileName {
    public:
      //! Refuses a path that holds a "+" or that its variables would change.
      static void requireWhole(const QString &path);

      /**
       * Refuses a path whose "+" does not start the attributes of a cube
       * typed after its name ("in.cub+3,2,1", "out.cub+8bit"): a "+" in a
       * folder, in the name of a file that exists, or before words that are
       * no attributes of an input cube (of an output cube with output); and
       * a path that its variables would change.
       */
      static void requireCubeName(const QString &path, bool output = false);
  };
}

#endif
