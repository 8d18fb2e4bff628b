/*
 * Checks template text and writes it to a file, reporting each failure in a message box and
 * returning false. The checks come before the file is opened, so refused text leaves an existing
 * file untouched. The registration variant adds a stricter test in front of the plain PVL one.
 */
#include "TemplateFileWrite.h"

#include <memory>
#include <sstream>

#include <QByteArray>
#include <QMessageBox>
#include <QSaveFile>

#include "AutoReg.h"
#include "AutoRegFactory.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"

namespace Tavi {
  namespace {
    //! The text read as PVL; false, after an "Error" box, when it is none.
    bool parsed(QWidget *parent, const QString &text, Pvl &pvl) {
      try {
        std::stringstream stream;
        // Converted just as for writing, so the bytes checked are the bytes saved.
        stream << toEightBit(text).toStdString();
        stream >> pvl;
      }
      catch (IException &e) {
        QMessageBox::warning(parent, "Error", e.toString());
        return false;
      }
      return true;
    }
  }


  // Accepts any text that parses as PVL, whether or not it describes a registration.
  bool writeTemplateText(QWidget *parent, const QString &fileName, const QString &text) {
    if (!isTemplateText(parent, text)) return false;

    // The flush is checked on its own, as the commit does not look at the
    // buffered bytes' fate.
    QSaveFile file(FileName(fileName).expanded());
    // Where no temporary file can be created beside the target, the target is written directly,
    // without the atomic replacement.
    file.setDirectWriteFallback(true);
    const QByteArray bytes = toEightBit(text);
    // The order matters: the first failing step stops the chain, so commit is reached only with
    // all bytes written and flushed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit()) {
      QMessageBox::warning(parent, "IO Error",
                           "Failed to save template file to \"" + fileName +
                               "\"\nDo you have permission?");
      return false;
    }
    return true;
  }


  bool writeRegistrationTemplate(QWidget *parent, const QString &fileName, const QString &text) {
    return isRegistrationTemplate(parent, text, fileName) &&
           writeTemplateText(parent, fileName, text);
  }


  bool isTemplateText(QWidget *parent, const QString &text) {
    Pvl check;
    return parsed(parent, text, check);
  }


  bool isRegistrationTemplate(QWidget *parent, const QString &text, const QString &fileName) {
    Pvl registration;
    if (!parsed(parent, text, registration)) return false;
    try {
      // Created only to see whether the factory throws; the object is released at once.
      std::unique_ptr<AutoReg> registrar(AutoRegFactory::Create(registration));
    }
    catch (IException &e) {
      // With "a.def" the message ends in "not saved to [a.def]"; with an empty name that part is
      // left out.
      const QString where = fileName.isEmpty() ? QString() : " to [" + fileName + "]";
      const IException refused(e, IException::UserError,
                               "The text is no registration template, so it was not saved" + where,
                               TAVI_FILEINFO);
      QMessageBox::warning(parent, "Error", refused.toString());
      return false;
    }
    return true;
  }
}
