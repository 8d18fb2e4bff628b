#ifndef ListLineReader_h
#define ListLineReader_h

#include <QString>
#include <QStringList>

namespace Tavi {
  /**
   * The names of a list file's lines, as every reader of lists takes them:
   * `FileList` (cube, serial-number and point-id lists), footmap's and the
   * workbench's cube lists and pointgrid's. What they share is read here once,
   * so that one list names the same files in every program:
   *
   * - a line ends at an LF, a CR LF or a CR alone (old Mac OS editors end
   *   lines so), so no name is lost to a line end a reader does not know;
   * - a UTF-8 byte-order mark before the first line (Notepad writes one) is
   *   no part of it;
   * - empty lines and lines of blanks are passed over, in every line end;
   * - a comment line is passed over: its first character after blanks (the
   *   blank character only) is "#", or its first two are "//";
   * - once a line holds a double quote, that line and every later one are
   *   read as quoted: the double quotes at the very start and end of the line
   *   go, and a comma is part of a name;
   * - white space before the name is no part of it.
   *
   * What is left of a line gives one name. A reader of words (`FileList`)
   * ends the name at its first blank, tab or, outside quoted lines, comma,
   * and ignores the rest of the line; a reader of whole lines (footmap,
   * the workbench, pointgrid) takes the rest of the line without the white
   * space at its end, blanks inside included, so its lists may name files
   * whose names hold blanks.
   *
   * An object reads one list, in order: the byte-order mark and the quoted
   * lines depend on what came before. One thread at a time.
   */
  class ListLineReader {
    public:
      enum Names {
        //! A name ends at its first blank (or comma outside quoted lines).
        FirstWord,
        //! A name is the rest of its line.
        WholeLine
      };

      enum Start {
        //! The text is the list's from its first byte: a byte-order mark may begin it.
        AtTheStart,
        //! A reader of the file (TextFile) has passed the list's byte-order mark already.
        PastTheMark
      };

      explicit ListLineReader(Names names, Start start = AtTheStart);

      /**
       * The names of the next part of the list: a line as read up to its LF,
       * or more of them, or the whole text at once.
       */
      QStringList read(const QString &text);

    private:
      QString nameOf(const QString &line) const;

      Names m_names;
      bool m_firstLine = true;
      bool m_quoted = false;
  };
}

#endif
