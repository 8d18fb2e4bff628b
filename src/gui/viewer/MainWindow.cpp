#include "MainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QSettings>

#include "FileName.h"
#include "IException.h"
#include "SettingsFile.h"

namespace Tavi {
  namespace {
    //! The key beside "windowState" holding the digest of the state as it was written.
    const char *const StateDigestKey = "windowStateDigest";

    QString stateDigest(const QByteArray &state) {
      return QString::fromLatin1(QCryptographicHash::hash(state, QCryptographicHash::Sha256).toHex());
    }
  }


  MainWindow::MainWindow(QString title, QWidget *parent, Qt::WindowFlags flags)
      : QMainWindow(parent, flags) {
    setWindowTitle(title);
  }


  MainWindow::~MainWindow() {
    // A window destroyed while shown still keeps its state for the next run.
    if (isVisible()) {
      try {
        QWidget::close();
      }
      catch (IException &) {
        // A destructor must not throw: a window that cannot name its file keeps nothing.
      }
    }
  }


  QString MainWindow::settingsComponent(const QString &title) {
    QString component = title;
    component.replace('/', '_');
    component.replace('\\', '_');
    // A bare "." or ".." would name the folder itself or climb out of it.
    if (component == "." || component == "..") {
      component.replace('.', '_');
    }
    return component;
  }


  QString MainWindow::settingsFileName(QString objectTitle) {
    if (QCoreApplication::applicationName().isEmpty()) {
      throw IException(IException::ProgrammerError,
                       "You must set QApplication's application name before using the "
                       "Tavi::MainWindow class. Window state and geometry can not be saved and "
                       "restored",
                       TAVI_FILEINFO);
    }
    if (objectTitle.isEmpty()) {
      throw IException(IException::ProgrammerError,
                       tr("You must provide a valid objectTitle to MainWindow::settingsFileName"),
                       TAVI_FILEINFO);
    }
    const QDir folder = QFileInfo(FileName("$HOME/.Tavi/" +
                                           settingsComponent(QCoreApplication::applicationName()) +
                                           "/")
                                      .expanded())
                            .dir();
    return folder.filePath(settingsComponent(objectTitle) + ".config");
  }


  QString MainWindow::settingsFileName() const {
    if (objectName().isEmpty() && !QCoreApplication::applicationName().isEmpty()) {
      throw IException(IException::ProgrammerError,
                       tr("You must set the objectName of the widget titled [%1] before using the "
                          "instance. Window state and geometry can not be saved and restored")
                           .arg(windowTitle()),
                       TAVI_FILEINFO);
    }
    return settingsFileName(objectName());
  }


  void MainWindow::readSettings(QSize defaultSize) {
    QSettings settings(SettingsFile::checked(settingsFileName()), QSettings::NativeFormat);
    const bool placed = restoreGeometry(settings.value("geometry").toByteArray());
    // Qt reads a tool-bar and dock layout on trust: some damaged bytes crash it, others keep
    // it busy for minutes. Only a state that is byte for byte the one written is restored.
    const QByteArray state = settings.value("windowState").toByteArray();
    if (settings.value(StateDigestKey).toString() == stateDigest(state)) {
      restoreState(state, 0);
    }
    // The geometry puts the window where it was, frame and all. "pos" is where the frame
    // was, and a window whose native window exists before it is shown takes a move as the
    // place of its inside: moved there too, it opened a title bar higher at every start.
    if (placed) return;
    const QPoint pos = settings.value("pos", QPoint(0, 0)).toPoint();
    if (pos != QPoint(0, 0)) {
      move(pos);
    }
    resize(settings.value("size", defaultSize).toSize());
  }


  void MainWindow::writeSettings() const {
    QSettings settings(SettingsFile::checked(settingsFileName()), QSettings::NativeFormat);
    settings.setValue("geometry", saveGeometry());
    const QByteArray state = saveState(0);
    settings.setValue("windowState", state);
    settings.setValue("size", size());
    settings.setValue("pos", pos());
    settings.setValue(StateDigestKey, stateDigest(state));
  }


  void MainWindow::closeEvent(QCloseEvent *event) {
    writeSettings();
    QWidget::closeEvent(event);
  }


  PaletteWindow::PaletteWindow(QWidget *parent) : QMainWindow(parent) {
    if (parent) {
      m_parentTitle = parent->windowTitle();
      parent->installEventFilter(this);
    }
    readSettings();
  }


  QString PaletteWindow::settingsFileName() const {
    return FileName("$HOME/.Tavi/" + MainWindow::settingsComponent(m_parentTitle) + "/" +
                    MainWindow::settingsComponent(windowTitle()) + ".config")
        .expanded();
  }


  void PaletteWindow::readSettings() {
    QSettings settings(SettingsFile::checked(settingsFileName()), QSettings::NativeFormat);
    const QPoint pos = settings.value("pos", QPoint(300, 100)).toPoint();
    const QSize size = settings.value("size", QSize(900, 500)).toSize();
    resize(size);
    move(pos);
  }


  void PaletteWindow::writeSettings() const {
    if (!isVisible()) return;
    QSettings settings(SettingsFile::checked(settingsFileName()), QSettings::NativeFormat);
    settings.setValue("pos", pos());
    settings.setValue("size", size());
  }


  bool PaletteWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parent() && event->type() == QEvent::Close) {
      writeSettings();
    }
    return false;
  }


  void PaletteWindow::hideEvent(QHideEvent *) {
    writeSettings();
  }


  void PaletteWindow::closeEvent(QCloseEvent *event) {
    writeSettings();
    QMainWindow::closeEvent(event);
  }
}
