#ifndef Workspace_h
#define Workspace_h

#include <QMdiSubWindow>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <QMdiArea>

namespace Tavi {
  class Cube;
  class CubeViewport;
  class MdiCubeViewport;
  class ToolList;

  /**
   * The multiple-document area of a viewer: every cube in a sub-window of
   * its own. It tells the tools when a viewport is added or activated.
   *
   * The viewport vector is a cache that only cubeViewportList() rebuilds;
   * sub-windows delete themselves (and their viewports) when closed.
   */
  class Workspace : public QWidget {
      Q_OBJECT

    public:
      explicit Workspace(bool selfContained, QWidget *parent = nullptr);
      Workspace(const Workspace &other);
      ~Workspace() override;
      Workspace &operator=(const Workspace &other);

      QMdiArea *mdiArea() const {
        return m_mdiArea;
      }
      QVector<MdiCubeViewport *> *cubeViewportList();
      bool confirmClose();

    signals:
      void cubeViewportAdded(MdiCubeViewport *viewport);
      void cubeViewportActivated(MdiCubeViewport *viewport);

    public slots:
      void addCubeViewport(QString cube);
      MdiCubeViewport *addCubeViewport(Cube *cube);
      void addBrowseView(QString cube);

    protected slots:
      void activateViewport(QMdiSubWindow *window);

    private:
      QPointer<QMdiArea> m_mdiArea;
      QVector<MdiCubeViewport *> *m_cubeViewportList;
      ToolList *m_toolList;
  };

  /**
   * One workspace sub-window: the viewport above a progress bar. It closes
   * only when its viewport agrees.
   */
  class ViewportMdiSubWindow : public QMdiSubWindow {
      Q_OBJECT

    public:
      ViewportMdiSubWindow(Cube *cube, QWidget *parent = nullptr);
      ~ViewportMdiSubWindow() override;

      MdiCubeViewport *viewport() const;

    signals:
      void closeViewport(CubeViewport *viewport);

    protected:
      void closeEvent(QCloseEvent *event) override;

    private:
      QPointer<MdiCubeViewport> m_viewport;
  };
}

#endif
