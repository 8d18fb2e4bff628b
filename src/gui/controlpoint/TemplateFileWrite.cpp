#include "TemplateFileWrite.h"

#include <sstream>

#include <QByteArray>
#include <QMessageBox>
#include <QSaveFile>

#include "FileName.h"
#include "IException.h"
#include "Pvl.h"

namespace Tavi {
  bool writeTemplateText(QWidget *parent, const QString &fileName, const QString &text) {
    try {
      std::stringstream stream;
      stream << text.toStdString();
      Pvl check;
      stream >> check;
    }
    catch (IException &e) {
      QMessageBox::warning(parent, "Error", e.toString());
      return false;
    }

    // The flush is checked on its own, as the commit does not look at the
    // buffered bytes' fate.
    QSaveFile file(FileName(fileName).expanded());
    file.setDirectWriteFallback(true);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit()) {
      QMessageBox::warning(parent, "IO Error",
                           "Failed to save template file to \"" + fileName +
                               "\"\nDo you have permission?");
      return false;
    }
    return true;
  }
}
