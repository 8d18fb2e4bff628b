#ifndef Workspace_h
#define Workspace_h

#include <memory>

#include <QMdiSubWindow>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <QMdiArea>

class QGridLayout;
class QStatusBar;

namespace Tavi {
  class Cube;
  class CubeViewport;
  class Image;
  class ImageList;
  class MdiCubeViewport;
  class Tool;
  class ToolList;

  /**
   * The multiple-document area of a viewer: every cube in a sub-window of
   * its own. It tells the tools when a viewport is added or activated. The
   * self-contained form is a whole viewer in one widget: a menu bar, the
   * permanent and active-tool bars, a tool pad, a status bar and the
   * viewer's tool set around the area.
   *
   * The viewport vector is a cache that only cubeViewportList() rebuilds;
   * sub-windows delete themselves (and their viewports) when closed. The
   * tool list only lists the tools: they belong to their Qt parents (the
   * workspace, the track tool the status bar).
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
      ToolList *toolList() const {
        return m_toolList.get();
      }

      /**
       * The viewer's tools in the order of the self-contained workspace's
       * tool list, a null entry for each separator, made with that parent
       * (the track tool with the status bar; none without one), with the
       * point editor's file tool, navigator and tool when asked (the point
       * editor then has the pad shortcut T, the match tool none). The cube
       * viewer program places the set without the point editor beside its own
       * file tool.
       */
      static QVector<Tool *> viewerTools(QWidget *parent, QStatusBar *statusBar,
                                         bool withPointEditor);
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
      void buildSelfContained(QGridLayout *layout);

      QPointer<QMdiArea> m_mdiArea;
      // Owned here, so that they go when a tool's construction raises in ours.
      std::unique_ptr<QVector<MdiCubeViewport *>> m_cubeViewportList;
      //! The viewports of the vector as last built, guarded: a closed one reads as null.
      QVector<QPointer<MdiCubeViewport>> m_guardedViewports;
      std::unique_ptr<ToolList> m_toolList;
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
