#include "PartialFile.h"

#include <QFile>

#include "FileName.h"

namespace Tavi {
  PartialFile::PartialFile(const QString &fileName)
      : m_path(FileName(fileName).expanded()), m_kept(false) {
  }


  PartialFile::~PartialFile() {
    if (!m_kept) {
      QFile::remove(m_path);
    }
  }
}
