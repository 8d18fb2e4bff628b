/*
 * Loads the ids of a list file into a sorted list with one found flag per position. Look-ups by id
 * set the flags, and the closing statistics read them, so those mean something only after the
 * look-ups are done. Reading an id by its position leaves the flags alone.
 */
#include "ControlPointList.h"

#include "FileList.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlKeyword.h"

namespace Tavi {
  ControlPointList::ControlPointList(const FileName &psListFile) {
    try {
      const FileList list(psListFile);
      for (const FileName &id : list) {
        m_controlPoints << id.toString();
      }
      // Positions given out and flags both refer to the sorted order, so sorting has to come
      // before either exists.
      m_controlPoints.sort();
      m_controlPointFound.assign(m_controlPoints.size(), false);
    }
    catch (IException &e) {
      throw IException(e, IException::UserError,
                       "Can't open or invalid file list [" + psListFile.expanded() + "]",
                       TAVI_FILEINFO);
    }
  }


  ControlPointList::~ControlPointList() {
  }


  int ControlPointList::Size() const {
    return m_controlPoints.size();
  }


  // Of repeated ids only the first is ever marked.
  bool ControlPointList::HasControlPoint(const QString &ps_cpId) {
    // A linear search by exact, case-sensitive match.
    const int index = m_controlPoints.indexOf(ps_cpId);
    if (index < 0) {
      return false;
    }
    m_controlPointFound[index] = true;
    return true;
  }


  QString ControlPointList::ControlPointId(int piIndex) {
    // An empty list refuses every index, 0 included.
    if (piIndex < 0 || piIndex >= Size()) {
      throw IException(IException::ProgrammerError,
                       "Index [" + toString(piIndex) + "] is invalid", TAVI_FILEINFO);
    }
    return m_controlPoints[piIndex];
  }


  int ControlPointList::ControlPointIndex(const QString &ps_cpId) {
    // This check also sets the found flag, and once it passes, the search below cannot give -1.
    if (!HasControlPoint(ps_cpId)) {
      throw IException(IException::ProgrammerError,
                       "Requested control point id [" + ps_cpId + "] does not exist in the list",
                       TAVI_FILEINFO);
    }
    return m_controlPoints.indexOf(ps_cpId);
  }


  void ControlPointList::RegisterStatistics(Pvl &pcPvlLog) {
    QStringList invalid;
    for (int i = 0; i < Size(); i++) {
      if (!m_controlPointFound[i]) {
        invalid << m_controlPoints[i];
      }
    }
    pcPvlLog += PvlKeyword("TotalPoints", toString(Size()));
    // With five ids of which two were never marked, the log gets 5, 3 and 2.
    pcPvlLog += PvlKeyword("ValidPoints", toString(Size() - invalid.size()));
    pcPvlLog += PvlKeyword("InvalidPoints", toString(static_cast<int>(invalid.size())));
    pcPvlLog += PvlKeyword("InvalidPointIds", invalid.join(", "));
  }
}
