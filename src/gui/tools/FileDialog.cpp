/*
 * Rewires Qt's own file dialog so that its buttons and file-type box run the slots below instead
 * of Qt's accept and reject handling. The constructor takes over the controls once and then
 * restores the geometry. After that the accept button closes the dialog and sends one signal per
 * chosen file, while the cancel button closes it and sends none; both store the directory reached
 * in the caller's object. The geometry is written while the dialog is still visible, on its own
 * close event or when its parent is hidden or closed.
 */
#include "FileDialog.h"

#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QHideEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include "FileName.h"
#include "MainWindow.h"
#include "SettingsFile.h"

namespace Tavi {
  FileDialog::FileDialog(QString title, QStringList &filterList, QDir &dir, QWidget *parent)
      : QFileDialog(parent, QString(), QString(), QString()), parentWindow(parent),
        filterList(filterList), dir(dir) {
    // The controls below are those of the widget-based dialog; a native one has none.
    setOption(QFileDialog::DontUseNativeDialog);
    setWindowTitle(title);
    setFileMode(QFileDialog::ExistingFiles);

    // Watching the parent lets the geometry be saved when the parent goes first. Its title at this
    // moment names the settings folder.
    if (parent) {
      parent->installEventFilter(this);
      settingsFolderName = parent->windowTitle();
    }

    connect(this, &QDialog::accepted, this, &FileDialog::sendSignal);

    setNameFilters(filterList);
    setViewMode(QFileDialog::Detail);
    setDirectory(dir.exists() ? dir.absolutePath() : QDir::currentPath());

    for (const char *name : {"lookInCombo", "fileTypeCombo"}) {
      if (QComboBox *box = findChild<QComboBox *>(name)) comboBoxes.append(box);
    }
    for (QComboBox *box : comboBoxes) {
      box->setEditable(true);
    }
    // Index 1 is the file-type box only when both boxes were found.
    if (comboBoxes.size() > 1) {
      QComboBox *types = comboBoxes[1];
      QLineEdit *edit = types->lineEdit();
      edit->disconnect();
      // Every change of the typed text counts as if that text had been chosen in the box.
      connect(edit, &QLineEdit::textChanged, types, &QComboBox::textActivated);
      // The dialog itself hears a chosen filter through the obsolete activated(QString).
      connect(types, &QComboBox::textActivated, this, &QFileDialog::filterSelected);
      connect(edit, &QLineEdit::editingFinished, this, &FileDialog::saveFilter);
    }

    pushButtons = findPushButtons();
    for (QPushButton *button : pushButtons) {
      // Drops Qt's own connections too, so a click reaches only the slot connected next.
      button->disconnect();
      if (button->text().contains("Open", Qt::CaseInsensitive)) {
        connect(button, &QPushButton::clicked, this, &FileDialog::done);
      }
      if (button->text() == "Cancel") {
        connect(button, &QPushButton::clicked, this, &FileDialog::cancel);
      }
    }

    // Comes last because the settings path is built from the window title and folder name set
    // above.
    readSettings();
  }


  FileDialog::~FileDialog() = default;


  // The first button of each role wins, and a role without a button is left out, so the list may
  // hold fewer than two entries.
  QList<QPushButton *> FileDialog::findPushButtons() const {
    QList<QPushButton *> found;
    QDialogButtonBox *box = findChild<QDialogButtonBox *>("buttonBox");
    if (!box) return found;
    QPushButton *accept = nullptr;
    QPushButton *reject = nullptr;
    for (QAbstractButton *button : box->buttons()) {
      QPushButton *push = qobject_cast<QPushButton *>(button);
      if (!push) continue;
      const QDialogButtonBox::ButtonRole role = box->buttonRole(button);
      if (role == QDialogButtonBox::AcceptRole && !accept) accept = push;
      if (role == QDialogButtonBox::RejectRole && !reject) reject = push;
    }
    if (accept) found.append(accept);
    if (reject) found.append(reject);
    return found;
  }


  void FileDialog::rememberDirectory() {
    dir = directory();
  }


  void FileDialog::sendSignal() {
    // Stored before the first signal, so a receiver already finds the new directory.
    rememberDirectory();
    const QStringList names = selectedFiles();
    for (const QString &name : names) {
      if (!name.isEmpty()) emit fileSelected(name);
    }
  }


  // The close event is accepted without going through accept(), so accepted is not emitted and the
  // files are sent once, by the direct call. Having no parameter, this slot does not override
  // QDialog::done(int).
  void FileDialog::done() {
    close();
    sendSignal();
  }


  void FileDialog::cancel() {
    close();
    rememberDirectory();
  }


  void FileDialog::saveFilter() {
    if (!pushButtons.isEmpty()) {
      // Return pressed in the file-type box also reaches the dialog, where it would click the
      // default button.
      pushButtons[0]->setDefault(false);
    }
    if (comboBoxes.size() < 2) return;
    const QString filter = comboBoxes[1]->currentText();
    if (filter.isEmpty() || filterList.contains(filter)) return;
    // Put first because setNameFilters selects the first entry, which keeps the typed filter
    // chosen.
    filterList.prepend(filter);
    setNameFilters(filterList);
  }


  QString FileDialog::settingsFileName() {
    if (settingsFolderName.isEmpty()) {
      settingsFolderName = windowTitle();
    }
    return Tavi::FileName("$HOME/.Tavi/" + MainWindow::settingsComponent(settingsFolderName) + "/" +
                    MainWindow::settingsComponent(windowTitle()) + ".config")
        .expanded();
  }


  void FileDialog::readSettings() {
    QSettings settings(SettingsFile::checked(settingsFileName()), QSettings::NativeFormat);
    resize(settings.value("size", QSize(355, 350)).toSize());
    move(settings.value("pos", QPoint(300, 100)).toPoint());
  }


  void FileDialog::writeSettings() {
    // During a close event the dialog still counts as visible, so this skips only a dialog not on
    // screen.
    if (!isVisible()) return;
    QSettings settings(SettingsFile::checked(settingsFileName()), QSettings::NativeFormat);
    settings.setValue("pos", pos());
    settings.setValue("size", size());
  }


  bool FileDialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWindow &&
        (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
      writeSettings();
    }
    // False lets the parent handle its own event as usual.
    return false;
  }


  void FileDialog::hideEvent(QHideEvent *event) {
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
      if (edit->completer() && edit->completer()->popup()) {
        edit->completer()->popup()->hide();
      }
    }
    QFileDialog::hideEvent(event);
  }


  void FileDialog::closeEvent(QCloseEvent *event) {
    writeSettings();
    // The dialog's own close handling would reject it: closing sends nothing.
    event->accept();
  }
}
