#include "GuiServices.h"

#include <QApplication>
#include <QPrintDialog>

#include "ProgramLauncher.h"

namespace Tavi {
  QString GuiServices::getOpenFileName(QWidget *parent, const QString &caption,
                                       const QString &start, const QString &filter) {
    if (hooks().openFileName) {
      return hooks().openFileName(parent, caption, start, filter);
    }
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
  }


  QString GuiServices::getSaveFileName(QWidget *parent, const QString &caption,
                                       const QString &start, const QString &filter,
                                       QFileDialog::Options options) {
    if (hooks().saveFileName) {
      return hooks().saveFileName(parent, caption, start, filter, options);
    }
    return QFileDialog::getSaveFileName(parent, caption, start, filter, nullptr, options);
  }


  QString GuiServices::getSaveFileNameWithSuffix(QWidget *parent, const QString &caption,
                                                 const QString &start, const QString &filter,
                                                 const QString &defaultSuffix) {
    if (hooks().saveFileNameWithSuffix) {
      return hooks().saveFileNameWithSuffix(parent, caption, start, filter, defaultSuffix);
    }
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return QString();
    }
    return dialog.selectedFiles().first();
  }


  void GuiServices::beep() {
    if (hooks().beep) {
      hooks().beep();
      return;
    }
    QApplication::beep();
  }


  bool GuiServices::startDetached(const QString &program, const QStringList &arguments,
                                  bool discardOutput) {
    if (hooks().startDetached) {
      return hooks().startDetached(program, arguments, discardOutput);
    }
    return ProgramLauncher::StartProgram(program, arguments, discardOutput);
  }


  bool GuiServices::printDialog(QPrinter *printer, QWidget *parent) {
    if (hooks().printDialog) {
      return hooks().printDialog(printer, parent);
    }
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
  }


  GuiServices::Hooks &GuiServices::hooks() {
    static Hooks theHooks;
    return theHooks;
  }


  void GuiServices::reset() {
    hooks() = Hooks();
  }
}
