#ifndef WholeFileSave_h
#define WholeFileSave_h

#include <QByteArray>
#include <QString>

namespace Tavi {
  /**
   * Saves bytes as the whole new contents of a file through a replacement
   * file, for the windows that tell of a failed save in boxes of their own
   * wording: the file keeps what it held unless every byte reached the disk.
   * After a failure, opened() tells a save that could not begin (a missing
   * or read-only folder, a name that is no regular file) from one whose
   * bytes did not all reach the disk (a full disk, a file size limit), and
   * reason() gives the system's reason with the file it concerns.
   */
  class WholeFileSave {
    public:
      //! Saves at once; the name is used as given.
      WholeFileSave(const QString &target, const QByteArray &bytes);

      bool saved() const { return m_saved; }
      //! Whether the new file could be made beside the old one.
      bool opened() const { return m_opened; }
      //! Empty once saved.
      QString reason() const { return m_reason; }

    private:
      bool m_opened;
      bool m_saved;
      QString m_reason;
  };
}

#endif
