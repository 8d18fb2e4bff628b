#include "RegularFileInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace Tavi {
  RegularFileInput::RegularFileInput(const QString &path) : m_descriptor(-1), m_special(false) {
    const QByteArray name = QFile::encodeName(path);
    m_descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (m_descriptor >= 0) {
      const bool known = ::fstat(m_descriptor, &status) == 0;
      m_special = known && !S_ISREG(status.st_mode);
      if (!known || m_special) {
        ::close(m_descriptor);
        m_descriptor = -1;
      }
    }
    else {
      // A socket cannot be opened at all; it is told apart from a file
      // that is missing or not readable by its kind.
      m_special = ::stat(name.constData(), &status) == 0 && !S_ISREG(status.st_mode);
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


  bool RegularFileInput::isSpecial() const {
    return m_special;
  }


  // Opening a descriptor's entry opens the file it holds, whatever the path
  // leads to meanwhile; the file is regular, so that open does not block.
  QString RegularFileInput::checkedPath() const {
    return "/proc/self/fd/" + QString::number(m_descriptor);
  }
}
