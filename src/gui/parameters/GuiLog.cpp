#include "GuiLog.h"

#include <QSaveFile>
#include <QFont>
#include <QMessageBox>
#include <QTextEdit>
#include <QVBoxLayout>

#include "GuiServices.h"
#include "IString.h"

namespace Tavi {
  GuiLog::GuiLog(QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout;
    setLayout(layout);
    p_textEdit = new QTextEdit;
    setLogFont();
    layout->addWidget(p_textEdit);
  }


  GuiLog::~GuiLog() {
  }


  // Both the area's own font and the format of text still to come, since
  // clearing the area drops the format of what it held.
  void GuiLog::setLogFont() {
    QFont font("Courier");
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    p_textEdit->setFont(font);
    p_textEdit->setCurrentFont(font);
  }


  void GuiLog::Write(const QString &text) {
    p_textEdit->append(text);
  }


  void GuiLog::Clear() {
    p_textEdit->clear();
    setLogFont();
  }


  void GuiLog::Save() {
    const QString name = GuiServices::getSaveFileName(this, "Save log to file", "", "");
    if (name.isEmpty()) {
      return;
    }
    const QByteArray text = toEightBit(p_textEdit->toPlainText());
    // The log goes into a new file renamed over the old one once whole, so a
    // failed write leaves the old file as it was. A folder where no new file
    // may be made gets the log written into the file itself.
    QSaveFile file(name);
    file.setDirectWriteFallback(true);
    bool written = file.open(QIODevice::WriteOnly);
    written = written && file.write(text) == text.size();
    // The commit alone misses a failure of its last flush.
    written = written && file.flush();
    written = written && file.commit();
    const QString reason = file.errorString();
    if (!written) {
      auto *box = new QMessageBox(QMessageBox::Warning, "Error",
                                  "Unable to save the log to [" + name + "]: " + reason,
                                  QMessageBox::Ok, this);
      box->setModal(false);
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->show();
    }
  }
}
