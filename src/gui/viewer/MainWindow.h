#ifndef MainWindow_h
#define MainWindow_h

#include <QMainWindow>
#include <QString>

namespace Tavi {
  /**
   * A main window that keeps its geometry, tool-bar state, position and size
   * between runs in "$HOME/.Tavi/<application>/<object name>.config". The
   * tool-bar state is kept with a digest of its bytes and restored only when
   * it matches: a state damaged in the file, or one written without its
   * digest, leaves the window's layout as it is.
   */
  class MainWindow : public QMainWindow {
      Q_OBJECT

    public:
      MainWindow(QString title, QWidget *parent = nullptr,
                 Qt::WindowFlags flags = Qt::WindowFlags());
      ~MainWindow() override;

      static QString settingsFileName(QString objectTitle);
      QString settingsFileName() const;
      //! A window title as one file or folder name that stays inside its folder.
      static QString settingsComponent(const QString &title);

      virtual void readSettings(QSize defaultSize = QSize());
      virtual void writeSettings() const;

    protected:
      void closeEvent(QCloseEvent *event) override;
  };

  /**
   * A floating palette of another window; it keeps its position and size in
   * "$HOME/.Tavi/<parent title>/<palette title>.config".
   */
  class PaletteWindow : public QMainWindow {
      Q_OBJECT

    public:
      explicit PaletteWindow(QWidget *parent = nullptr);

      QString settingsFileName() const;
      void readSettings();
      void writeSettings() const;

      bool eventFilter(QObject *watched, QEvent *event) override;

    protected:
      void hideEvent(QHideEvent *event) override;
      void closeEvent(QCloseEvent *event) override;

    private:
      QString m_parentTitle;
  };
}

#endif
