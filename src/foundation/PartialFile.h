#ifndef PartialFile_h
#define PartialFile_h

#include <fstream>
#include <memory>
#include <vector>

#include <QString>

namespace Tavi {
  class BackgroundWriteBack;
  class ReplacementFile;

  /**
   * A file an export is writing: it is written under a temporary name
   * beside its own and takes that name only once keep() is called, so that
   * whatever ends the writing early (an error, a full disk, a file size
   * limit, a kill, a power cut) leaves no truncated product to pass for a
   * whole one, and a product of the name written before stays as it was. A
   * file never kept is removed when the PartialFile goes, and when a signal
   * ends the program (ReplacementFile). The writer writes through
   * descriptor() or a duplicate of it, or through stream() or another
   * opening of path() that does not truncate it (see ReplacementFile), and
   * calls keep() once the file is written and its own opening closed.
   * While it writes, a BackgroundWriteBack starts the write-back of what
   * it wrote, so that keep()'s sync finds little left to do.
   */
  class PartialFile {
    public:
      /**
       * A file about to be written; its name may hold "$" variables. When
       * the temporary file cannot be made (a missing folder, a permission)
       * or kept, the I/O error of the failure text ("Unable to write [name]"
       * when none is given) with the reason beneath it.
       */
      explicit PartialFile(const QString &fileName, const QString &failure = QString());
      ~PartialFile();

      PartialFile(const PartialFile &) = delete;
      PartialFile &operator=(const PartialFile &) = delete;

      //! The temporary file to write, beside the product's own name.
      QString path() const;
      //! The temporary file's descriptor, the PartialFile's own: a writer does not close it.
      int descriptor() const;
      //! A binary stream on the temporary file, from its start, not truncating it.
      std::ofstream stream() const;
      //! The file is complete: it takes its name (an I/O error when it cannot).
      void keep();
      /**
       * The files are complete and change together: they take their names as
       * one change, in the order given (ReplacementFileGroup); null entries
       * are skipped.
       */
      static void keepTogether(const std::vector<PartialFile *> &files);

    private:
      std::unique_ptr<ReplacementFile> m_file;
      //! Declared after the file, so that it ends before the file is removed.
      std::unique_ptr<BackgroundWriteBack> m_writeBack;
  };
}

#endif
