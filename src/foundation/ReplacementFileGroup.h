#ifndef ReplacementFileGroup_h
#define ReplacementFileGroup_h

#include <vector>

namespace Tavi {
  class ReplacementFile;

  /**
   * Replacement files that change together, as a cube's data file and the
   * label that describes it, or an image and the world file that places it:
   * committed as one change, so that an old file never stands beside a new
   * one it was not written with.
   *
   * Every file is synced before any is renamed, so that a failed sync (a
   * full disk) leaves all the old files, and the renames follow one another
   * with the ending signals held (EndingSignals::Hold): a program ended by a
   * signal meanwhile ends after the last one. Only a kill or a power cut in
   * the moment between two renames could leave some files new and the rest
   * old, and the order given decides which: put first the file the others
   * name or describe, so that whatever is found under a final name finds
   * its own.
   */
  class ReplacementFileGroup {
    public:
      /**
       * Commits the files in the order given (null entries are skipped).
       * When a sync fails, its error, and every file stays as it was; when a
       * rename fails, its error, and the files before it are in place.
       */
      static void commit(const std::vector<ReplacementFile *> &files);

    private:
      ReplacementFileGroup() = delete;
  };
}

#endif
