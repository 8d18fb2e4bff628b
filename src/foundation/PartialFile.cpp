#include "PartialFile.h"

#include "FileName.h"
#include "Message.h"
#include "ReplacementFile.h"
#include "ReplacementFileGroup.h"

namespace Tavi {
  PartialFile::PartialFile(const QString &fileName, const QString &failure) {
    const QString path = FileName(fileName).expanded();
    m_file.reset(new ReplacementFile(path, failure.isEmpty() ? Message::FileWrite(path) : failure));
  }


  PartialFile::~PartialFile() = default;


  QString PartialFile::path() const {
    return m_file->path();
  }


  void PartialFile::keep() {
    m_file->commit();
  }


  void PartialFile::keepTogether(const std::vector<PartialFile *> &files) {
    std::vector<ReplacementFile *> replacements;
    for (PartialFile *file : files) {
      if (file) replacements.push_back(file->m_file.get());
    }
    ReplacementFileGroup::commit(replacements);
  }
}
