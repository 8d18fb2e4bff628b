/*
 * Builds both candidate paths once, in the constructor, but looks at the disk on each query, so
 * the answer can change as files come and go.
 */
#include "PdsFileCandidates.h"

#include "FileName.h"
#include "IException.h"

namespace Tavi {
  // With directory "/vol" and name "/data/A.IMG", keepAbsolute makes the first "/data/A.IMG",
  // while the second is built from "/vol//data/a.img". Only the name is lower-cased, never the
  // directory.
  PdsFileCandidates::PdsFileCandidates(const QString &directory, const QString &name,
                                       bool keepAbsolute)
      : m_first(FileName(keepAbsolute && name.startsWith("/") ? name : directory + "/" + name)
                    .expanded()),
        m_second(FileName(directory + "/" + name.toLower()).expanded()) {
  }


  QString PdsFileCandidates::first() const {
    return m_first;
  }


  QString PdsFileCandidates::second() const {
    return m_second;
  }


  QString PdsFileCandidates::existing() const {
    if (FileName(m_first).fileExists()) return m_first;
    if (FileName(m_second).fileExists()) return m_second;
    return QString();
  }


  QString PdsFileCandidates::found() const {
    const QString file = existing();
    if (file.isEmpty()) {
      throw IException(IException::IoError,
                       "Unable to find input file [" + m_first + "] or [" + m_second + "]",
                       TAVI_FILEINFO);
    }
    return file;
  }
}
