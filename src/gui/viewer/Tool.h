#ifndef Tool_h
#define Tool_h

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVector>

class QAction;
class QMenu;
class QPainter;
class QStackedWidget;
class QToolBar;

namespace Tavi {
  class MdiCubeViewport;
  class ToolList;
  class ToolPad;
  class ViewportMainWindow;
  class Workspace;

  /**
   * The base of every interactive viewer tool. A tool places itself into a
   * window (workspace, permanent bar, active-tool page, pad button, named
   * menu), follows the workspace's current viewport, and, only while it is
   * the active tool, hears that viewport's mouse and the shared rubber band.
   *
   * Ownership: the tool belongs to its Qt parent; its page belongs to the
   * tool list's stacked widget, its pad button to the pad. The viewport
   * pointer is guarded, since a sub-window may close under the tool.
   */
  class Tool : public QObject {
      Q_OBJECT

    public:
      explicit Tool(QWidget *parent);
      ~Tool() override;

      void addTo(ViewportMainWindow *window);
      virtual QString menuName() const;
      virtual void addTo(QMenu *menu);
      virtual void addToPermanent(QToolBar *toolBar);
      virtual void addTo(Workspace *workspace);
      void addToActive(QToolBar *toolBar);
      void addTo(ToolPad *toolPad);

      virtual void paintViewport(MdiCubeViewport *viewport, QPainter *painter);

      Workspace *workspace() const;
      bool isActive() const {
        return m_active;
      }
      QWidget *toolBarWidget() const;
      QAction *padAction() const;
      QVector<MdiCubeViewport *> *cubeViewportList() const;
      QObject *rubberBandTool() const;
      void setList(ToolList *list);
      //! The folder of the tools' icons; the shape chooser of a tool's page reads it too.
      QString toolIconDir() const {
        return m_toolIconDir;
      }

    signals:
      void clearWarningSignal();
      void toolActivated();
      void viewportChanged();

    public slots:
      void activate(bool on);
      virtual void updateTool();
      void setCubeViewport(MdiCubeViewport *cvp);

    protected slots:
      virtual void rubberBandComplete();
      virtual void screenPixelsChanged();
      virtual void mouseEnter();
      virtual void mouseMove(QPoint p);
      virtual void mouseMove(QPoint p, Qt::MouseButton button);
      virtual void mouseLeave();
      virtual void mouseDoubleClick(QPoint p);
      virtual void mouseButtonPress(QPoint p, Qt::MouseButton button);
      virtual void mouseButtonRelease(QPoint p, Qt::MouseButton button);
      virtual void updateMeasure();
      virtual void scaleChanged();
      virtual void stretchRequested(MdiCubeViewport *viewport, int channel);
      void registerTool(MdiCubeViewport *viewport);

    protected:
      MdiCubeViewport *cubeViewport() const;
      virtual QAction *toolPadAction(ToolPad *toolPad);
      virtual QWidget *createToolBarWidget(QStackedWidget *parent);
      virtual void addConnections(MdiCubeViewport *viewport);
      virtual void removeConnections(MdiCubeViewport *viewport);
      virtual void enableRubberBandTool();
      void disableToolBar();
      void enableToolBar();

    private:
      void addViewportConnections();
      void removeViewportConnections();
      void wireViewport(bool on);

      QPointer<MdiCubeViewport> m_cubeViewport;
      QPointer<Workspace> m_workspace;
      bool m_active;
      QPointer<QWidget> m_toolBarWidget;
      QPointer<QAction> m_padAction;
      QString m_toolIconDir;
      ToolList *m_toolList;
  };

  /**
   * The ordered tools of one window (a null entry is a separator). It owns
   * the stacked widget of active-tool pages, not the tools, and remembers
   * the rubber-band tool among them.
   */
  class ToolList {
    public:
      ToolList();
      ~ToolList();

      void append(Tool *tool);
      Tool *operator[](int index) const {
        return m_tools[index];
      }
      int count() const {
        return m_tools.size();
      }
      QObject *rubberBandTool() const {
        return m_rubberBandTool;
      }
      QStackedWidget *toolBarStack() const;
      QStackedWidget *toolBarStack(QToolBar *toolBar);

    private:
      ToolList(const ToolList &) = delete;
      ToolList &operator=(const ToolList &) = delete;

      QVector<Tool *> m_tools;
      QPointer<QStackedWidget> m_toolBarStack;
      QPointer<Tool> m_rubberBandTool;
  };
}

#endif
