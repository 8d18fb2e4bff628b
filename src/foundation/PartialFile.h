#ifndef PartialFile_h
#define PartialFile_h

#include <QString>

namespace Tavi {
  /**
   * A file an export is writing, removed again unless the export completes
   * it: whatever ends the writing early (an error, a full disk, a file size
   * limit) takes the partial file with it, so that no truncated product is
   * left to pass for a whole one. The writer calls keep() once the file is
   * written and closed.
   */
  class PartialFile {
    public:
      //! A file about to be written; its name may hold "$" variables.
      explicit PartialFile(const QString &fileName);
      ~PartialFile();

      PartialFile(const PartialFile &) = delete;
      PartialFile &operator=(const PartialFile &) = delete;

      //! The expanded name, to open the file with.
      QString path() const { return m_path; }
      //! The file is complete: it stays.
      void keep() { m_kept = true; }

    private:
      QString m_path;
      bool m_kept;
  };
}

#endif
