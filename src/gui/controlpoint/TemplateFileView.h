#ifndef TemplateFileView_h
#define TemplateFileView_h

#include <QMessageBox>
#include <QString>

class QWidget;

namespace Tavi {
  /**
   * Shows a registration template file in a modal editor dialog titled with
   * its name, as the match and stereo tools view theirs. A file that cannot
   * be read is reported in a message box of the given kind (warning or
   * information) over the parent instead.
   */
  void viewTemplateFile(QWidget *parent, const QString &templateFileName,
                        QMessageBox::Icon errorKind);
}

#endif
