#include "GuiEditFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "FileName.h"
#include "IString.h"
#include "ParameterWindowInterface.h"
#include "UserInterface.h"

namespace Tavi {
  GuiEditFile *GuiEditFile::m_instance = nullptr;

  namespace {
    /**
     * Stands for a carriage return in the text area. Qt 5's text documents
     * take every carriage return for a paragraph break, so a file's line
     * ends of "\r\n" would come back doubled; the symbol shows where each
     * one is and becomes the carriage return again when the file is saved.
     */
    const QChar CarriageReturnSymbol(0x240D);

    /**
     * An action of the editor's menu. Its shortcut acts while the editor's
     * window is active; there the text area still takes the keys of its own
     * editing (copy, select all) first.
     */
    QAction *editorAction(QWidget *parent, const QString &text, const QString &shortcut,
                          const QString &toolTip, const QString &whatsThis) {
      auto *action = new QAction(text, parent);
      action->setShortcut(QKeySequence(shortcut));
      action->setToolTip(toolTip);
      action->setWhatsThis(whatsThis);
      return action;
    }
  }


  void GuiEditFile::EditFile(UserInterface &ui, QString fileName) {
    if (m_instance && !m_instance->m_editWin) {
      // The parameter window that held the editor's window is gone.
      delete m_instance;
    }
    if (m_instance) {
      m_instance->showWindow(fileName);
    }
    else {
      m_instance = new GuiEditFile(ui, fileName);
    }
  }


  GuiEditFile::GuiEditFile(UserInterface &ui, QString fileName)
      : QObject(),
        m_parent(dynamic_cast<QWidget *>(ui.ParameterWindow())),
        m_fileName(fileName),
        m_editFile(nullptr),
        m_textChanged(false),
        m_unreadable(false) {
    m_editWin = new QMainWindow(m_parent, Qt::SubWindow);
    m_editWin->setWindowTitle(fileName);
    m_editWin->resize(400, 600);
    m_editWin->statusBar();

    QMenuBar *menuBar = m_editWin->menuBar();
    QMenu *fileMenu = menuBar->addMenu("&File");
    m_open = editorAction(menuBar, "&Open...", "Ctrl+O", "Open File",
                          "Open a file to edit");
    connect(m_open, &QAction::triggered, this, &GuiEditFile::open);
    fileMenu->addAction(m_open);
    m_save = editorAction(menuBar, "&Save...", "Ctrl+S", "Save File",
                          "Save the current file");
    connect(m_save, &QAction::triggered, this, &GuiEditFile::saveFile);
    fileMenu->addAction(m_save);
    m_saveAs = editorAction(menuBar, "Save &As...", "Ctrl+A", "Save As File",
                            "Save the current file into another file");
    connect(m_saveAs, &QAction::triggered, this, &GuiEditFile::saveAs);
    fileMenu->addAction(m_saveAs);
    m_close = editorAction(menuBar, "&Close...", "Ctrl+C", "Close File",
                           "Close the current file");
    connect(m_close, &QAction::triggered, this, &GuiEditFile::closeFile);
    fileMenu->addAction(m_close);
    m_exit = editorAction(menuBar, "&Exit...", "Ctrl+E", "Exit", "Exit the Editor");
    connect(m_exit, &QAction::triggered, this, &GuiEditFile::closeWin);
    menuBar->addAction(m_exit);

    m_txtEdit = new QTextEdit(m_editWin);
    m_txtEdit->document()->setUndoRedoEnabled(true);
    m_txtEdit->resize(400, 500);
    m_editWin->setCentralWidget(m_txtEdit);

    if (!fileName.isEmpty()) {
      OpenFile(fileName);
    }
    // Loading the file is no change of its text.
    connect(m_txtEdit, &QTextEdit::textChanged, this, &GuiEditFile::setTextChanged);
    m_editWin->show();
  }


  GuiEditFile::~GuiEditFile() {
    delete m_editFile;
    m_editFile = nullptr;
    delete m_editWin.data();
    if (m_instance == this) {
      m_instance = nullptr;
    }
  }


  QMainWindow *GuiEditFile::window() const {
    return m_editWin.data();
  }


  void GuiEditFile::setTextChanged() {
    m_textChanged = true;
  }


  void GuiEditFile::showWindow(QString fileName) {
    m_fileName = fileName;
    m_editWin->setWindowTitle(fileName);
    OpenFile(fileName);
    m_editWin->show();
  }


  void GuiEditFile::windowTitle(QString &fileName) {
    m_editWin->setWindowTitle(FileName(fileName).name());
  }


  void GuiEditFile::appendLines(const QStringList &lines) {
    QTextCursor cursor(m_txtEdit->document());
    cursor.movePosition(QTextCursor::End);
    // The first line of an empty area fills its one empty paragraph; each
    // later one, an empty line too, is a paragraph of its own.
    bool intoEmptyArea = m_txtEdit->document()->isEmpty();
    for (const QString &line : lines) {
      if (!intoEmptyArea) {
        cursor.insertBlock();
      }
      intoEmptyArea = false;
      cursor.insertText(line);
    }
  }


  void GuiEditFile::showStatus(const QString &message) {
    m_editWin->statusBar()->showMessage(message);
  }


  void GuiEditFile::OpenFile(QString fileName) {
    if (fileName.isEmpty()) {
      QMessageBox::information(nullptr, "Error", "No output file selected", QMessageBox::Ok);
      return;
    }
    if (m_editFile) {
      m_txtEdit->clear();
      m_editFile->close();
      delete m_editFile;
      m_editFile = nullptr;
    }

    m_editFile = new QFile(fileName);
    windowTitle(fileName);
    // Opening for reading and writing would create a missing file.
    m_unreadable = m_editFile->exists();
    if (m_unreadable && m_editFile->open(QIODevice::ReadWrite)) {
      m_unreadable = false;
      // A longer line arrives in reads of at most 1,023 bytes, each its own
      // paragraph. A line end read alone after a full read ends that read's
      // text: it is no empty line, which a save would add to the file.
      // A character the read cut short begins the next piece.
      char buffer[1024];
      qint64 length;
      QStringList chunks;
      bool lineOpen = false;
      QByteArray carried;
      while ((length = m_editFile->readLine(buffer, sizeof(buffer))) > 0) {
        QByteArray piece = carried + QByteArray(buffer, static_cast<int>(length));
        carried.clear();
        if (length == qint64(sizeof(buffer)) - 1 && !piece.endsWith('\n')) {
          // Taken apart, the bytes of a character the read cut short would
          // each become a character, which a save would write in its place.
          carried = piece.mid(wholeEightBitCharacters(piece.constData(), piece.size()));
          piece.chop(carried.size());
        }
        QString chunk = fromEightBit(piece);
        const bool endsLine = chunk.endsWith('\n');
        chunk.remove('\n');
        chunk.replace('\r', CarriageReturnSymbol);
        const bool lineEndAlone = chunk.isEmpty() || chunk == QString(CarriageReturnSymbol);
        if (lineOpen && endsLine && lineEndAlone) {
          chunks.last() += chunk;
        }
        else {
          chunks << chunk;
        }
        lineOpen = !endsLine;
      }
      // Cut short by the end of the file, not by a read: no character, but the file's bytes.
      if (!carried.isEmpty()) {
        chunks.last() += fromEightBit(carried);
      }
      appendLines(chunks);
    }
    else {
      appendLines(
          QStringList("\nThis file cannot be edited. Please check the file's Write permissions"));
    }
    m_textChanged = false;
  }


  void GuiEditFile::clearFile() {
    if (!m_editFile) {
      return;
    }
    m_editFile->close();
    m_editFile->open(QIODevice::ReadWrite | QIODevice::Truncate);
  }


  void GuiEditFile::saveFile() {
    if (!m_editFile) {
      return;
    }
    const QString name = m_editFile->fileName();
    // A file the user may not write keeps its text, whatever the folder allows.
    const QFileInfo info(name);
    if (info.exists() && !info.isWritable()) {
      showStatus("Unable to save [" + name + "]: the file cannot be written");
      return;
    }
    // The text area holds no text of such a file, only the note that it
    // cannot be edited; saving would put that note in place of its content.
    if (m_unreadable && info.exists()) {
      showStatus("Unable to save [" + name + "]: the file could not be read");
      return;
    }

    QSaveFile saved(name);
    bool written = saved.open(QIODevice::WriteOnly);
    if (written) {
      const QByteArray text =
          toEightBit(m_txtEdit->toPlainText().replace(CarriageReturnSymbol, '\r'));
      // The commit alone misses a failure of its last flush.
      written = saved.write(text) == text.size() && saved.flush() && saved.commit();
    }
    if (!written) {
      showStatus("Unable to save [" + name + "]: " + saved.errorString());
      return;
    }

    // The held file now names the new file on disk.
    m_editFile->close();
    m_editFile->open(QIODevice::ReadWrite);
    m_textChanged = false;
    m_editWin->statusBar()->clearMessage();
  }


  // A save that failed leaves the changes unsaved; what asked for it then
  // keeps the text and the file, so that the edits are not thrown away.
  bool GuiEditFile::saveHeldChanges() {
    saveFile();
    return !m_editFile || !m_textChanged;
  }


  // The chooser belongs to the editor's window: one without a parent, left
  // open when the program ends, would outlive the window and keep its
  // file-system thread running into the end of the process.
  QFileDialog *GuiEditFile::fileChooser() {
    auto *dialog = new QFileDialog(m_editWin, "Open", QDir::currentPath(), "All files (*)");
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
  }


  void GuiEditFile::saveAs() {
    QFileDialog *dialog = fileChooser();
    dialog->setLabelText(QFileDialog::Accept, "&Save");
    dialog->setLabelText(QFileDialog::Reject, "&Close");
    connect(dialog, &QFileDialog::fileSelected, this, &GuiEditFile::saveAsFile);
    dialog->show();
  }


  void GuiEditFile::saveAsFile(QString fileName) {
    if (m_editFile) {
      m_editFile->close();
      delete m_editFile;
      m_editFile = nullptr;
    }
    m_editFile = new QFile(fileName);
    m_editFile->open(QIODevice::ReadWrite);
    // The user chose this file to receive the text.
    m_unreadable = false;
    saveFile();
    windowTitle(fileName);
  }


  void GuiEditFile::open() {
    if (m_textChanged) {
      QMessageBox question(QMessageBox::Question, tr("Save File?"),
                           tr("Are you sure you want to save this file?"), QMessageBox::NoButton);
      QPushButton *save = question.addButton("&Save", QMessageBox::AcceptRole);
      QPushButton *cancel = question.addButton("&Cancel", QMessageBox::RejectRole);
      question.setDefaultButton(cancel);
      question.setEscapeButton(cancel);
      question.exec();
      if (question.clickedButton() == save && !saveHeldChanges()) {
        return;
      }
    }
    QFileDialog *dialog = fileChooser();
    connect(dialog, &QFileDialog::fileSelected, this, &GuiEditFile::OpenFile);
    dialog->show();
  }


  void GuiEditFile::closeFile() {
    if (m_textChanged) {
      const QMessageBox::StandardButton answer = QMessageBox::question(
          nullptr, tr("Save File?"),
          tr("Changes have been made to the file. Do you want to Save?"),
          QMessageBox::Save | QMessageBox::No, QMessageBox::No);
      if (answer == QMessageBox::Save && !saveHeldChanges()) {
        return;
      }
    }
    if (m_editFile) {
      m_editFile->close();
      delete m_editFile;
      m_editFile = nullptr;
    }
    m_txtEdit->clear();
    m_textChanged = false;
    m_editWin->setWindowTitle("");
  }


  void GuiEditFile::closeWin() {
    m_editWin->close();
    m_txtEdit->clear();
  }
}
