#ifndef ViewportMainWindow_h
#define ViewportMainWindow_h

#include <map>
#include <string>

#include "MainWindow.h"

class QMenu;
class QToolBar;

namespace Tavi {
  class ToolPad;
  class TrackTool;
  class Workspace;

  /**
   * The viewer's main window: the workspace in the centre, the "Standard
   * Tools" and "Active Tool" bars, the "Tool Pad" on the right, the track
   * tool on the status bar, and menus made on demand by name. Widgets and
   * tools belong to the window.
   */
  class ViewportMainWindow : public MainWindow {
      Q_OBJECT

    public:
      explicit ViewportMainWindow(QString title, QWidget *parent = nullptr);
      ~ViewportMainWindow() override;

      Workspace *workspace() const {
        return m_workspace;
      }
      QToolBar *permanentToolBar() const {
        return m_permanentToolBar;
      }
      QToolBar *activeToolBar() const {
        return m_activeToolBar;
      }
      ToolPad *toolPad() const {
        return m_toolPad;
      }
      TrackTool *trackTool() const {
        return m_trackTool;
      }
      QMenu *getMenu(const QString &name);

    signals:
      void closeWindow();

    public slots:
      void displayWarning(std::string &message, const std::string &details);
      void resetWarning();

    protected:
      void closeEvent(QCloseEvent *event) override;

    private:
      Workspace *m_workspace;
      QToolBar *m_permanentToolBar;
      QToolBar *m_activeToolBar;
      ToolPad *m_toolPad;
      std::map<QString, QMenu *> m_menus;
      TrackTool *m_trackTool;
  };
}

#endif
