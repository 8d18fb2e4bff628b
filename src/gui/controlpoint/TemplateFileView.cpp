/*
 * Reads a PVL template and blocks in an editor dialog until the user closes it, turning an
 * IException into a message box instead of passing it on.
 */
#include "TemplateFileView.h"

#include "FileName.h"
#include "IException.h"
#include "Pvl.h"
#include "PvlEditDialog.h"

namespace Tavi {
  void viewTemplateFile(QWidget *parent, const QString &templateFileName,
                        QMessageBox::Icon errorKind) {
    try {
      // The name is expanded for reading only; the title shows it as given.
      Pvl templatePvl(FileName(templateFileName).expanded());
      PvlEditDialog dialog(templatePvl, parent);
      dialog.setWindowTitle("View or Edit Template File: " + templateFileName);
      dialog.resize(550, 360);
      dialog.exec();
    }
    catch (IException &e) {
      // Any kind other than Warning gets the information box.
      if (errorKind == QMessageBox::Warning) {
        QMessageBox::warning(parent, "Error", e.toString());
      }
      else {
        QMessageBox::information(parent, "Error", e.toString());
      }
    }
  }
}
