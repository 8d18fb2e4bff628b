#ifndef WindowTool_h
#define WindowTool_h

#include "Tool.h"

class QAction;

namespace Tavi {
  class CubeViewport;

  /**
   * The viewer's "&Window" menu: cascading, tiling, cycling and closing the
   * workspace's sub-windows, linking viewports (other tools then act on all
   * linked ones), resizing the linked viewports alike and switching the
   * cursor over the viewports between a crosshair and an arrow. It has no
   * pad button and no page; it is active from construction on, so that it
   * follows every change of the active viewport.
   *
   * Its actions belong to its parent widget; the link flags are the
   * viewports'. GUI thread only.
   */
  class WindowTool : public Tool {
      Q_OBJECT

    public:
      explicit WindowTool(QWidget *parent);

      QString menuName() const override;
      using Tool::addTo;
      void addTo(QMenu *menu) override;
      void addToPermanent(QToolBar *toolBar) override;
      void addTo(Workspace *workspace) override;

    public slots:
      void updateTool() override;
      void changeCursor();
      void linkWindows();
      void unlinkWindows();
      void resizeWindows();
      void updateViewportCursor(MdiCubeViewport *viewport);

    protected:
      void addConnections(MdiCubeViewport *viewport) override;
      void removeConnections(MdiCubeViewport *viewport) override;

    private:
      QAction *m_cascadeWindows;
      QAction *m_tileWindows;
      QAction *m_resizeWindows;
      QAction *m_closeWindow;
      QAction *m_closeAllWindows;
      QAction *m_nextWindow;
      QAction *m_prevWindow;
      QAction *m_linkWindow;
      QAction *m_linkAllWindows;
      QAction *m_unlinkAllWindows;
      QAction *m_changeCursor;
  };

  //! Kept for callers that announce a new viewport; it does nothing.
  void newViewportOpened(CubeViewport *viewport);
}

#endif
