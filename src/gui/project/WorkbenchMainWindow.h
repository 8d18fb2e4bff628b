#ifndef WorkbenchMainWindow_h
#define WorkbenchMainWindow_h

#include <memory>

#include <Qt>

#include "MainWindow.h"

class QCloseEvent;
class QTabWidget;

namespace Tavi {
  class Directory;

  /**
   * The window of the project program, workbench, around one Directory:
   * the directory fills its File and Project menus, the project tree, the
   * warnings and the history live in docks, and every view the directory
   * announces (cube display, network editor, footprint, file list) becomes a
   * tab of the central area. A view's tab closes the view.
   *
   * The window owns the directory and ends it first, before its own
   * children (the docks and the views) go. GUI thread only.
   *
   * Closing the window (File > Quit among the ways) while the project has
   * unsaved changes asks whether to save them: Save saves the project as
   * File > Save Project does and closes only once nothing is left unsaved,
   * Discard closes, Cancel keeps the window and its project.
   */
  class WorkbenchMainWindow : public MainWindow {
      Q_OBJECT

    public:
      explicit WorkbenchMainWindow(QWidget *parent = nullptr);
      ~WorkbenchMainWindow() override;

      Directory *directory() const;
      //! The central area, one tab per view.
      QTabWidget *viewArea() const;

    protected:
      void closeEvent(QCloseEvent *event) override;

    private slots:
      void addView(QWidget *view, Qt::DockWidgetArea area, Qt::Orientation orientation);
      void closeView(int index);
      void updateTitle();

    private:
      void createMenus();
      void createDocks();
      //! Whether the project may go: nothing unsaved, or the user's answer to the question.
      bool mayLeaveProject();
      //! Saves as File > Save Project does; true once nothing is left unsaved.
      bool saveProject();

      std::unique_ptr<Directory> m_directory;
      QTabWidget *m_views;
  };
}

#endif
