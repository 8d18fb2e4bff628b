#include "RegularFileInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace Tavi {
  RegularFileInput::RegularFileInput(const QString &path) : m_descriptor(-1) {
    m_descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (m_descriptor >= 0 && (::fstat(m_descriptor, &status) != 0 || !S_ISREG(status.st_mode))) {
      ::close(m_descriptor);
      m_descriptor = -1;
    }
  }


  RegularFileInput::~RegularFileInput() {
    if (m_descriptor >= 0) {
      ::close(m_descriptor);
    }
  }


  bool RegularFileInput::isOpen() const {
    return m_descriptor >= 0;
  }


  // Opening a descriptor's entry opens the file it holds, whatever the path
  // leads to meanwhile; the file is regular, so that open does not block.
  QString RegularFileInput::checkedPath() const {
    return "/proc/self/fd/" + QString::number(m_descriptor);
  }
}
