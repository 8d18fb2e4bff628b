#ifndef MosaicMainWindow_h
#define MosaicMainWindow_h

#include <QFileInfo>
#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>

#include "MainWindow.h"

class QAction;
class QDockWidget;
class QEvent;
class QMenu;
class QToolBar;

namespace Tavi {
  class MosaicController;
  class ToolPad;

  /**
   * The window of the footprint mosaic program: menus, tool bars, the tool
   * pad, a file list dock and a world view dock around the main scene. It
   * holds one controller at a time, the open mosaic; closing a project
   * replaces it by a fresh, empty one, so there is always a mosaic to open
   * cubes into. Cubes, cube lists and one ".mos" project may be named on
   * the command line.
   *
   * Ownership: the window owns its controller, which owns the widgets the
   * window places; deleting the controller takes them out of the docks,
   * menus, tool bars and status bar. GUI thread only.
   */
  class MosaicMainWindow : public MainWindow {
      Q_OBJECT

    public:
      //! A window that handles the application's command line.
      MosaicMainWindow(QString title, QWidget *parent = nullptr);
      //! A window that handles these arguments as its command line (the program's name left out).
      MosaicMainWindow(QString title, const QStringList &arguments, QWidget *parent = nullptr);
      ~MosaicMainWindow() override;

      MosaicController *controller() const {
        return m_controller;
      }
      //! The ".mos" file of the open project; empty until one is loaded or saved.
      QString projectFileName() const {
        return m_filename;
      }

    public slots:
      void open();
      void openList();
      void saveProject();
      void saveProjectAs();
      void loadProject();
      void closeMosaic();

    protected:
      bool eventFilter(QObject *watched, QEvent *event) override;

    private slots:
      void enterWhatsThisMode();
      void showHelp();
      void updateMenuVisibility();
      /**
       * One box naming the images of the loaded project that could not be
       * opened, and why; it promises that a save keeps them only where the
       * mosaic can be saved.
       */
      void showImagesNotOpened(QStringList fileNames, QStringList reasons, bool savable);
      //! One box naming the cubes asked for that could not be opened, and why.
      void showCubesNotOpened(QStringList fileNames, QStringList reasons);

    private:
      void showNotOpened(const QString &title, const QString &lead, const QStringList &fileNames,
                         const QStringList &reasons);
      void setupMenus();
      void createController();
      void displayController();
      void openFiles(QStringList names);
      void loadProject(QString name);
      void handleCommandLine(const QStringList &arguments, QStringList *cubes);
      bool updateMenuVisibility(QMenu *menu);
      static QWidget *textHelpPage(const QList<QPair<QString, QString>> &sections);

      bool m_controllerVisible;
      ToolPad *m_toolpad;
      QToolBar *m_permToolbar;
      QToolBar *m_activeToolbar;
      QString m_filename;
      QMenu *m_viewMenu;
      QMenu *m_settingsMenu;
      QMenu *m_fileMenu;
      QMenu *m_exportMenu;
      MosaicController *m_controller;
      QList<QAction *> m_actionsRequiringOpen;
      QFileInfo m_lastOpenedFile;
      QSettings m_settings;
      QDockWidget *m_fileListDock;
      QDockWidget *m_mosaicPreviewDock;
  };
}

#endif
