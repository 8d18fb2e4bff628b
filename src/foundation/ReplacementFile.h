#ifndef ReplacementFile_h
#define ReplacementFile_h

#include <memory>

#include <QByteArray>
#include <QString>

#include "TemporaryFileRegistry.h"

namespace Tavi {
  /**
   * The new contents of a file, written beside it and renamed over it once
   * complete. Until commit() the file of that name keeps what it held, or
   * stays missing for a new name, so a write that fails part-way (a full
   * disk, a file size limit), a process killed while it writes or a power
   * cut leave the old file whole and nothing partial under the name; a
   * replacement that is never committed is removed when it goes, and the
   * new file is recorded with the TemporaryFileRegistry until then, so that
   * a program ended by a signal removes it too.
   *
   * The new file is made empty in the target's folder (a rename stays on
   * one file system), with the permissions of the file it replaces or, for
   * a new name, those any new file gets. A target that is a symbolic link
   * is replaced where the link leads. A target that exists and is no
   * regular file (a FIFO, a device, a folder) is refused, since the rename
   * would put a file in its place, and so is one that this process may not
   * write, as it could not write it in place. Replacing needs room for the
   * old and the new file at once.
   *
   * The descriptor and the writers:
   * - The descriptor that made the file (read and write, close-on-exec) is
   *   the replacement's own from its making to commit() or its end, which
   *   close it; the file is never opened again with truncation. A writer
   *   writes through descriptor() without closing it (a QFile opened on it
   *   with DontCloseHandle), through a duplicate of it that it closes
   *   itself, or through a descriptor of its own opened on path() without
   *   truncation. On ext4 a file truncated to nothing is written back
   *   whole when it is closed, in the closing thread, before any sync.
   * - path() names the descriptor's file until commit(): a writer never
   *   removes it or renames another file over it, or the sync would miss
   *   what the name then holds.
   * - commit() syncs the file through the descriptor before the rename, so
   *   that the name leads to the new contents whole after a power cut too.
   *   A writer that can say which ranges it wrote starts their write-back
   *   as it goes (WriteBackSchedule) and one that cannot lets a
   *   BackgroundWriteBack do it, so that this sync has little left to do.
   * - Failures name the target, which the user knows, not path(), which
   *   is gone by the time the message is read.
   *
   * One thread at a time.
   */
  class ReplacementFile {
    public:
      /**
       * Makes the new, empty file beside the target (its name expanded
       * already). When that fails, an I/O error with the failure text, the
       * reason beneath it.
       */
      ReplacementFile(const QString &target, const QString &failure);
      //! Removes the new file unless it was committed.
      ~ReplacementFile();

      ReplacementFile(const ReplacementFile &) = delete;
      ReplacementFile &operator=(const ReplacementFile &) = delete;

      //! The file the new contents go into until they are committed.
      QString path() const { return m_path; }
      //! The open descriptor of path(), the replacement's own (see above).
      int descriptor() const { return m_descriptor; }
      //! The file they replace.
      QString target() const { return m_target; }
      //! Whether a file of the target's name was there when the new one was made.
      bool replacing() const { return m_replacing; }

      /**
       * Puts the complete new file in the target's place, its data on the
       * disk first. When that fails, the I/O error of the failure text with
       * the reason, and the old file stays as it was.
       */
      void commit();
      //! The first step of commit(): the new file's data on the disk.
      void sync();
      /**
       * The second step of commit(), after sync(): the new file takes the
       * target's name. Group commits hold the ending signals around it
       * (ReplacementFileGroup).
       */
      void putInPlace();

      /**
       * Writes the bytes into path() as the whole new contents, to be
       * committed. When a write fails, the I/O error of the failure text
       * with the system's reason.
       */
      void writeContents(const QByteArray &bytes);

      //! Writes the bytes as the whole new contents of the target.
      static void write(const QString &target, const QByteArray &bytes, const QString &failure);

      /**
       * The I/O error of the failure text with the reason beneath it, for a
       * writer whose own writes into path() failed.
       */
      [[noreturn]] void fail(const QString &reason) const;

    private:
      //! Closes and removes the new file and forgets its name.
      void discard();

      QString m_target;
      QString m_path;
      QString m_failure;
      int m_descriptor;
      bool m_replacing;
      bool m_committed;
      //! The new file's name, recorded until it is committed or removed.
      std::unique_ptr<TemporaryFileRegistry::Registration> m_registration;
  };
}

#endif
