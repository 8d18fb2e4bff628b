#ifndef SettingsFile_h
#define SettingsFile_h

class QByteArray;
class QString;

namespace Tavi {
  /**
   * A window's settings file, checked before QSettings opens it. Qt decodes
   * every value of a section as soon as any key of it is read, and again
   * when it writes the file, and for a value stored as "@Variant(...)" or
   * "@DateTime(...)" it makes room for as many entries as a stored list,
   * map or string claims before reading any of them. A damaged file whose
   * value claims billions of entries would end the program on a failed
   * allocation however the window reads its keys, so every settings file
   * passes through checked() before a QSettings is made on it.
   *
   * Invariants:
   * - A value is sound when each of its comma-separated parts in the
   *   variant forms holds a whole value of a known type: the fixed-size (colours among them)
   *   types, strings and byte arrays no longer than the bytes left, string
   *   lists, lists, maps and hashes whose counts fit the bytes left at their
   *   smallest entry size, nested at most 32 deep. Any other type (a user
   *   type among them), a count past the bytes, or a read past the end makes
   *   the value unsound. Values in other forms are always sound.
   * - A file whose values are all sound (or that does not exist or cannot be
   *   read) is left untouched and its own path is returned.
   * - A file with an unsound value loses exactly the lines holding one
   *   (a line continued by a trailing backslash counts as one line); every
   *   other byte stays as it was. The rest replaces the file through a new
   *   file renamed over it, and the file's own path is returned.
   * - Where the file's folder cannot be written, the rest goes to a scratch
   *   copy in a folder of this process's own (removed when it ends) and
   *   that copy's path is returned: readers get every sound value, and
   *   writes, which could not have reached the real file, are lost. Where
   *   no copy can be written either, the path is empty: QSettings then
   *   gives every default and keeps nothing.
   * Safe from any thread; each call reads the file afresh.
   */
  class SettingsFile {
    public:
      //! The path to open settings from in place of path, repaired as above.
      static QString checked(const QString &path);
      //! Whether a payload, as QSettings streams a value into "@Variant(...)", is sound.
      static bool isSoundVariant(const QByteArray &payload);
      //! Whether a payload, as QSettings streams a date and time into "@DateTime(...)", is sound.
      static bool isSoundDateTime(const QByteArray &payload);
  };
}

#endif
