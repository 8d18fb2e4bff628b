/*
 * Writes bytes to a replacement file and commits it, turning a raised IException into flags and a
 * reason that the caller can query.
 */
#include "WholeFileSave.h"

#include <memory>

#include "IException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "ReplacementFile.h"

namespace Tavi {
  namespace {
    //! The message of the failure's first cause, where the replacement puts the system's reason.
    QString firstCause(const IException &failure) {
      const Pvl errors = failure.toPvl();
      const PvlGroup &cause = errors.group(errors.groups() - 1);
      return cause.hasKeyword("Message") ? cause["Message"][0] : QString();
    }
  }


  WholeFileSave::WholeFileSave(const QString &target, const QByteArray &bytes)
      : m_opened(false), m_saved(false) {
    std::unique_ptr<ReplacementFile> file;
    try {
      file.reset(new ReplacementFile(target, "Cannot save [" + target + "]"));
      // Set only once the replacement file exists: a failure above leaves both flags false, one in
      // writing or committing leaves just this one true.
      m_opened = true;
      file->writeContents(bytes);
      file->commit();
      m_saved = true;
    }
    catch (IException &e) {
      m_reason = firstCause(e);
    }
  }
}
