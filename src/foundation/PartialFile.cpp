#include "PartialFile.h"

#include <QFile>

#include "BackgroundWriteBack.h"
#include "FileName.h"
#include "Message.h"
#include "ReplacementFile.h"
#include "ReplacementFileGroup.h"

namespace Tavi {
  PartialFile::PartialFile(const QString &fileName, const QString &failure) {
    const QString path = FileName(fileName).expanded();
    m_file.reset(new ReplacementFile(path, failure.isEmpty() ? Message::FileWrite(path) : failure));
    m_writeBack.reset(new BackgroundWriteBack(m_file->descriptor()));
  }


  PartialFile::~PartialFile() = default;


  QString PartialFile::path() const {
    return m_file->path();
  }


  int PartialFile::descriptor() const {
    return m_file->descriptor();
  }


  std::ofstream PartialFile::stream() const {
    // In and out: a stream opened for output alone truncates its file.
    return std::ofstream(QFile::encodeName(path()).constData(),
                         std::ios::in | std::ios::out | std::ios::binary);
  }


  void PartialFile::keep() {
    m_writeBack->stop();
    m_file->commit();
  }


  void PartialFile::keepTogether(const std::vector<PartialFile *> &files) {
    std::vector<ReplacementFile *> replacements;
    for (PartialFile *file : files) {
      if (!file) continue;
      file->m_writeBack->stop();
      replacements.push_back(file->m_file.get());
    }
    ReplacementFileGroup::commit(replacements);
  }
}
