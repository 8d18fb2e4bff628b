#include "History.h"

#include "Application.h"
#include "IException.h"
#include "PvlBlobText.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  History::History(const QString &name) : Blob(name, "History") {
    m_history.setTerminator("");
  }

  History::History(const QString &name, const QString &file) : Blob(name, "History") {
    Blob::Read(file);
  }

  History::~History() = default;

  // Only a cube without this history is an empty history; a history blob
  // that is there but cannot be read raises, so that the earlier runs are
  // not silently replaced by the new one when the history is written back.
  void History::Read(const Pvl &pvl, std::istream &is) {
    if (labelHoldsHistory(pvl)) {
      Blob::Read(pvl, is);
    }
  }

  void History::AddEntry(PvlObject &entry) {
    m_history.addObject(entry);
  }

  void History::AddEntry() {
    if (!iApp) {
      throw IException(IException::ProgrammerError,
                       "A history entry of the running program needs a running application",
                       TAVI_FILEINFO);
    }
    PvlObject entry = iApp->History();
    AddEntry(entry);
  }

  Pvl History::ReturnHist() {
    return pvlFromBlobText(p_buffer, p_nbytes);
  }

  void History::WriteInit() {
    appendPvlText(p_buffer, p_nbytes, m_history);
  }

  //! Whether the label has an object the blob lookup would take for this history.
  bool History::labelHoldsHistory(const Pvl &pvl) const {
    const QString wanted = Name().toUpper();
    for (int o = 0; o < pvl.objects(); o++) {
      const PvlObject &object = pvl.object(o);
      if (!PvlKeyword::stringEqual(object.name(), Type())) {
        continue;
      }
      // A History object without a Name is malformed, not absent.
      if (!object.hasKeyword("Name") || object["Name"][0].toUpper() == wanted) {
        return true;
      }
    }
    return false;
  }
}
