#ifndef RegularFileInput_h
#define RegularFileInput_h

#include <QFile>
#include <QString>

namespace Tavi {
  /**
   * A file opened for reading only when it is a regular file. The name is
   * opened without blocking (a plain open of a FIFO waits for a writer that
   * may never come) and the kind is asked of the descriptor so opened, so
   * that the file checked is the file read: a FIFO, a device, a socket or a
   * folder, reached directly or through a link, is refused as a file that
   * cannot be opened, before a byte is read (a device such as /dev/zero
   * never ends).
   *
   * The object owns the descriptor and closes it when it goes; the streams
   * and files it opens read the same file through descriptors of their own,
   * and outlive it freely. One thread at a time.
   */
  class RegularFileInput {
    public:
      //! Opens the path as given (expand "$" variables first); isOpen() tells whether it worked.
      explicit RegularFileInput(const QString &path);
      ~RegularFileInput();

      RegularFileInput(const RegularFileInput &) = delete;
      RegularFileInput &operator=(const RegularFileInput &) = delete;

      //! Whether the path led to a regular file that could be opened for reading.
      bool isOpen() const;

      /**
       * Whether the path led to a file that is not a regular file, so that
       * a refusal can say why (FileIdentity::notRegularFileMessage).
       */
      bool isSpecial() const;

      //! A name that opens the very file checked (not the path, which may lead elsewhere by now).
      QString checkedPath() const;

      /**
       * Opens a standard file stream on the file checked with the given
       * mode (which must read only); false for no regular file.
       */
      template <typename Stream, typename Mode> bool open(Stream &stream, Mode mode) const {
        if (!isOpen()) return false;
        stream.open(QFile::encodeName(checkedPath()).toStdString(), mode);
        return stream.is_open();
      }

    private:
      int m_descriptor;
      bool m_special;
  };
}

#endif
