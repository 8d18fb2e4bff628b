#ifndef FileIdentity_h
#define FileIdentity_h

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace Tavi {
  /**
   * The file a name leads to, told apart from its spelling: two names that
   * reach one file through another folder spelling, a relative path, a
   * symbolic link or a hard link have one identity. Programs name their
   * outputs freely, and an output created over one of its own inputs
   * truncates that input before it is read; the drivers compare every
   * output with every input through this class before anything is opened
   * for writing.
   *
   * It also says what kind of file a name leads to, so that a reader can
   * refuse a FIFO or a device before a blocking open() waits for a writer
   * that never comes, and before a length is asked of something that has
   * none.
   *
   * A value is taken once, from the file system as it is then.
   */
  class FileIdentity {
    public:
      //! The file a name leads to; "$" variables are expanded and links followed.
      explicit FileIdentity(const QString &fileName);

      //! The name as given.
      QString name() const { return m_name; }
      bool exists() const { return m_exists; }
      //! Whether the name leads to an existing file that is not a regular file.
      bool isSpecial() const { return m_exists && !m_regular; }

      //! Whether both names lead to one file (for a file not made yet, to one path).
      bool isSameFileAs(const FileIdentity &other) const;

      /**
       * Refuses, with a user error naming both, an output that leads to the
       * same file as one of the inputs.
       */
      static void refuseOutputOverInput(const QStringList &outputs, const QStringList &inputs);

      /**
       * Refuses, with an I/O error, a name that leads to a FIFO, a device,
       * a socket or a folder: such a file cannot be read as the role
       * ("label", "data file", "cube", ...) says, and opening a FIFO blocks.
       * A name that leads nowhere passes, for the open to report.
       */
      static void requireRegularFile(const QString &fileName, const QString &role);

      //! What requireRegularFile says of such a file, for readers that find out otherwise.
      static QString notRegularFileMessage(const QString &fileName, const QString &role);

    private:
      QString m_name;
      //! The absolute path with every link and "." or ".." resolved as far as the path exists.
      QString m_canonicalPath;
      bool m_exists;
      bool m_regular;
      dev_t m_device;
      ino_t m_inode;
  };
}

#endif
