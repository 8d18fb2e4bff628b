#ifndef ScatterPlotTool_h
#define ScatterPlotTool_h

#include <QList>
#include <QPointer>

#include "Tool.h"

class QAction;

namespace Tavi {
  class ScatterPlotConfigDialog;
  class ScatterPlotWindow;

  /**
   * The viewer tool that makes two-band scatter plots: its pad button and
   * its page's "New Scatter Plot" open the configuration dialog (one at a
   * time), whose Create makes a scatter plot window. The tool relays
   * viewport mouse moves, leaves and paints to its windows, which is how
   * their alarming reaches the viewports.
   *
   * The tool owns the open dialog (deleted on Create and Cancel); the
   * windows belong to the tool's parent widget and are listed through
   * guarded pointers, whose null entries are dropped at the next relay.
   * GUI thread only.
   */
  class ScatterPlotTool : public Tool {
      Q_OBJECT

    public:
      explicit ScatterPlotTool(QWidget *parent);
      ~ScatterPlotTool() override;

      void paintViewport(MdiCubeViewport *viewport, QPainter *painter) override;
      QAction *toolAction();
      void setActionChecked(bool checked);
      //! The open configuration dialog, null when there is none.
      ScatterPlotConfigDialog *configDialog() const;
      //! The windows still open, in creation order.
      QList<ScatterPlotWindow *> windows();

    public slots:
      void onScatterPlotConfigAccepted();
      void onScatterPlotConfigRejected();
      void showNewScatterPlotConfig();

    protected slots:
      void mouseMove(QPoint p, Qt::MouseButton button) override;
      void mouseLeave() override;
      void repaintViewports();

    protected:
      QAction *toolPadAction(ToolPad *toolPad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;

    private:
      void dropClosedWindows();
      void closeDialog();

      QPointer<QAction> m_action;
      QPointer<ScatterPlotConfigDialog> m_configDialog;
      QList<QPointer<ScatterPlotWindow>> m_plotWindows;
  };
}

#endif
