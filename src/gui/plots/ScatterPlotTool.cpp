/*
 * Lets the user open scatter plot windows and keeps them in step with the cube viewports. An
 * action or a tool bar button opens a single configuration dialog; accepting it builds a plot
 * window from the dialog's choices, while cancelling just discards it. Open windows are held in a
 * list of guarded pointers, through which mouse moves and viewport painting are passed on to each
 * window. In the other direction, a change in a plot repaints the viewports.
 */
#include "ScatterPlotTool.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>

#include "FrontWindow.h"
#include "IException.h"
#include "MdiCubeViewport.h"
#include "ScatterPlotConfigDialog.h"
#include "ScatterPlotWindow.h"
#include "ToolPad.h"

namespace Tavi {
  ScatterPlotTool::ScatterPlotTool(QWidget *parent) : Tool(parent) {
  }


  ScatterPlotTool::~ScatterPlotTool() {
    // The dialog is created without a parent, so no parent widget would delete it if the tool goes
    // while it is still open.
    delete m_configDialog.data();
  }


  QAction *ScatterPlotTool::toolPadAction(ToolPad *toolPad) {
    QAction *action = new QAction(toolPad);
    action->setText("Scatter Plot");
    action->setIcon(QPixmap(toolIconDir() + "/scatterplot.png"));
    action->setToolTip("Scatter Plot");
    action->setWhatsThis("<b>Function:</b>  Compare two bands of same image or of a different "
                         "image.       <p><b>Shortcut:</b>nonexsistant right now</p> ");
    connect(action, &QAction::triggered, this, &ScatterPlotTool::showNewScatterPlotConfig);
    // The tool pad owns the action as its parent; the pointer is kept for toolAction() and
    // setActionChecked().
    m_action = action;
    return action;
  }


  QWidget *ScatterPlotTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *page = new QWidget(parent);
    QHBoxLayout *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    QPushButton *create = new QPushButton("New Scatter Plot", page);
    connect(create, &QPushButton::clicked, this, &ScatterPlotTool::showNewScatterPlotConfig);
    layout->addWidget(create);
    layout->addStretch(1);
    return page;
  }


  QAction *ScatterPlotTool::toolAction() {
    return m_action;
  }


  void ScatterPlotTool::setActionChecked(bool checked) {
    if (m_action) m_action->setChecked(checked);
  }


  ScatterPlotConfigDialog *ScatterPlotTool::configDialog() const {
    return m_configDialog;
  }


  QList<ScatterPlotWindow *> ScatterPlotTool::windows() {
    dropClosedWindows();
    QList<ScatterPlotWindow *> open;
    for (const QPointer<ScatterPlotWindow> &window : m_plotWindows) open.append(window);
    return open;
  }


  void ScatterPlotTool::showNewScatterPlotConfig() {
    // At most one dialog is open: a second request brings the existing one forward with its
    // settings kept.
    if (m_configDialog) {
      FrontWindow::show(m_configDialog);
      return;
    }
    m_configDialog = new ScatterPlotConfigDialog(cubeViewport(), workspace(), nullptr);
    connect(m_configDialog.data(), &QDialog::accepted, this,
            &ScatterPlotTool::onScatterPlotConfigAccepted);
    connect(m_configDialog.data(), &QDialog::rejected, this,
            &ScatterPlotTool::onScatterPlotConfigRejected);
    m_configDialog->show();
  }


  //! The dialog goes once its signal has been delivered; a new one may open at once.
  void ScatterPlotTool::closeDialog() {
    if (m_configDialog) {
      m_configDialog->hide();
      m_configDialog->deleteLater();
    }
    m_configDialog = nullptr;
  }


  void ScatterPlotTool::onScatterPlotConfigRejected() {
    closeDialog();
  }


  void ScatterPlotTool::onScatterPlotConfigAccepted() {
    if (!m_configDialog) return;
    ScatterPlotConfigDialog *dialog = m_configDialog;
    QWidget *parentWidget = qobject_cast<QWidget *>(parent());
    try {
      // If construction throws an IException, nothing has been connected or listed yet, and the
      // handler below closes the dialog and reports the error.
      ScatterPlotWindow *window = new ScatterPlotWindow(
          "Scatter Plot", dialog->xAxisCube(), dialog->xAxisCubeBand(), dialog->xAxisBinCount(),
          dialog->yAxisCube(), dialog->yAxisCubeBand(), dialog->yAxisBinCount(),
          dialog->sampleRange(), dialog->lineRange(), parentWidget);
      // Closing a window deletes it later from the event loop; its entry in m_plotWindows then
      // turns null and the next dropClosedWindows() removes it.
      connect(window, &PlotWindow::closed, window, &QObject::deleteLater);
      connect(window, &PlotWindow::plotChanged, this, &ScatterPlotTool::repaintViewports);
      // Either viewport may be null. When both axes use the same viewport it is connected twice,
      // so forgetCubes runs twice on its destruction.
      for (MdiCubeViewport *viewport : {dialog->xAxisCubeViewport(), dialog->yAxisCubeViewport()}) {
        if (viewport) {
          connect(viewport, &QObject::destroyed, window, &ScatterPlotWindow::forgetCubes);
        }
      }
      // Comes after the last read of the dialog's choices. Should showWindow() throw, the second
      // closeDialog() finds a null pointer and does nothing.
      closeDialog();
      m_plotWindows.append(window);
      window->showWindow();
    }
    catch (IException &e) {
      closeDialog();
      // Told, not asked: the box never blocks the viewer.
      QMessageBox *box = new QMessageBox(QMessageBox::Critical, "Error", e.toString(false),
                                         QMessageBox::Ok, parentWidget);
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->setModal(false);
      box->show();
    }
  }


  // A guarded pointer whose window was deleted equals a null one. Callers loop over the list
  // without null checks, so they must call this first.
  void ScatterPlotTool::dropClosedWindows() {
    m_plotWindows.removeAll(QPointer<ScatterPlotWindow>());
  }


  void ScatterPlotTool::mouseMove(QPoint p, Qt::MouseButton) {
    dropClosedWindows();
    for (const QPointer<ScatterPlotWindow> &window : m_plotWindows) {
      window->setMousePosition(cubeViewport(), p);
    }
  }


  void ScatterPlotTool::mouseLeave() {
    dropClosedWindows();
    for (const QPointer<ScatterPlotWindow> &window : m_plotWindows) {
      window->setMousePosition(nullptr, QPoint(0, 0));
    }
  }


  void ScatterPlotTool::paintViewport(MdiCubeViewport *viewport, QPainter *painter) {
    dropClosedWindows();
    for (const QPointer<ScatterPlotWindow> &window : m_plotWindows) {
      window->paint(viewport, painter);
    }
  }


  void ScatterPlotTool::repaintViewports() {
    if (!workspace()) return;
    // repaint() draws immediately instead of queueing as update() would, so each plotChanged
    // signal costs a full paint of every listed viewport.
    for (MdiCubeViewport *viewport : *cubeViewportList()) viewport->viewport()->repaint();
  }
}
