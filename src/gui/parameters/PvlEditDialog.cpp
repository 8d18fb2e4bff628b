/*
 * Loads the file a Pvl names into a text edit, and on saving parses the edited text into a fresh
 * Pvl, which is what gets written. Text that does not parse is reported before any file name is
 * asked for, and the Pvl given to the constructor serves only for its file name.
 */
#include "PvlEditDialog.h"

#include <QFile>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <sstream>

#include "ChosenFileName.h"
#include "GuiServices.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"

namespace Tavi {
  PvlEditDialog::PvlEditDialog(Pvl &pvl, QWidget *parent) : QDialog(parent) {
    m_textEdit = new QTextEdit;

    // Each line a paragraph of plain text, so markup-like text stays as written.
    QFile file(pvl.fileName());
    if (!pvl.fileName().isEmpty() && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
      QTextCursor cursor(m_textEdit->document());
      bool firstLine = true;
      while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // A blank line still carries its '\n' here, so an empty result means that nothing was
        // read. Stopping on an error keeps the loop from spinning on a file that never reports its
        // end.
        if (line.isEmpty() && file.error() != QFile::NoError) {
          break;
        }
        if (line.endsWith('\n')) {
          line.chop(1);
        }
        // Blocks go between lines, not after them: "A\nB\n" gives two paragraphs, without an empty
        // third.
        if (!firstLine) {
          cursor.insertBlock();
        }
        firstLine = false;
        cursor.insertText(fromEightBit(line));
      }
    }

    m_saveButton = new QPushButton("Save Changes &As...");
    m_saveButton->setEnabled(false);
    auto *closeButton = new QPushButton("&Close");

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_saveButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout;
    layout->addWidget(m_textEdit);
    layout->addLayout(buttons);
    setLayout(layout);

    setWindowTitle("Pvl File: " + pvl.fileName());

    // Connected only after the text is loaded, so that filling the edit does not enable the save
    // button; the first later change does.
    connect(m_textEdit, &QTextEdit::textChanged, this, &PvlEditDialog::enableSaveButton);
    connect(m_saveButton, &QPushButton::clicked, this, &PvlEditDialog::saveTextEdit);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
  }


  PvlEditDialog::~PvlEditDialog() {
  }


  void PvlEditDialog::enableSaveButton() {
    m_saveButton->setEnabled(true);
  }


  void PvlEditDialog::saveTextEdit() {
    Pvl pvl;
    try {
      std::stringstream text(toEightBit(m_textEdit->toPlainText()).toStdString());
      text >> pvl;
    }
    catch (IException &e) {
      QMessageBox::warning(parentWidget(), "Error", e.toString(), QMessageBox::Ok);
      return;
    }

    const QString name =
        GuiServices::getSaveFileName(parentWidget(), "Select a registration template", ".",
                                     "Select registration template (*.def *.pvl);;All (*)");
    if (!name.isEmpty()) {
      try {
        ChosenFileName::requireWhole(name);
        // Written beside the chosen file and renamed over it once whole, so
        // that a template the disk cannot take keeps what it held.
        pvl.replace(name);
      }
      catch (IException &e) {
        QMessageBox::warning(parentWidget(), "Error", e.toString(), QMessageBox::Ok);
        return;
      }
    }
    setWindowTitle("Pvl File: " + name);
  }
}
