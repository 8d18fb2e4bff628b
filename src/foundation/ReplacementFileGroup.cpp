#include "ReplacementFileGroup.h"

#include "EndingSignals.h"
#include "IException.h"
#include "ReplacementFile.h"

namespace Tavi {
  void ReplacementFileGroup::commit(const std::vector<ReplacementFile *> &files) {
    for (ReplacementFile *file : files) {
      if (file) file->sync();
    }
    const EndingSignals::Hold hold;
    if (hold.endingBegun()) {
      // Another thread's handler is removing the new files and ends the program.
      throw IException(IException::IoError,
                       "The program is ending by a signal, so its new files are not put in place",
                       TAVI_FILEINFO);
    }
    for (ReplacementFile *file : files) {
      if (file) file->putInPlace();
    }
  }
}
