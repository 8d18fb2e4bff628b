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
  class Image;
  class ImageList;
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
      /**
       * The content widget of the first sub-window whose viewport shows the
       * image's cube, or null. It reads the viewport vector as last built,
       * skipping viewports closed since.
       */
      QWidget *imageToMdiWidget(Image *image);

    signals:
      void cubeViewportAdded(MdiCubeViewport *viewport);
      void cubeViewportActivated(MdiCubeViewport *viewport);

    public slots:
      void addCubeViewport(QString cube);
      MdiCubeViewport *addCubeViewport(Cube *cube);
      void addBrowseView(QString cube);
      //! One viewport per image, in list order; a sub-window closes before its image's cube goes.
      void addImages(ImageList *images);

    protected slots:
      void activateViewport(QMdiSubWindow *window);

    private:
      QPointer<QMdiArea> m_mdiArea;
      QVector<MdiCubeViewport *> *m_cubeViewportList;
      //! The viewports of the vector as last built, guarded: a closed one reads as null.
      QVector<QPointer<MdiCubeViewport>> m_guardedViewports;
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
