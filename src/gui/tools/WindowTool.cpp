/*
 * Creates the window actions and keeps their enabled state, check mark and text in step with the
 * workspace's viewports. Cascading, tiling, cycling and closing go straight from an action to the
 * QMdiArea, while linking, resizing and cursor changes run through slots here that walk the
 * viewport list. The link action is tied both ways to a viewport by addConnections and untied by
 * removeConnections. The cursor action's text is itself the cursor state, which changeCursor flips
 * and updateViewportCursor reads.
 */
#include "WindowTool.h"

#include <QAction>
#include <QIcon>
#include <QMdiArea>
#include <QMenu>
#include <QToolBar>

#include "MdiCubeViewport.h"
#include "Workspace.h"

namespace Tavi {
  namespace {
    // The text names the change the next trigger makes, so it is the opposite of the cursor now
    // shown: ToArrow stands while the viewports have the crosshair. With any other wording on the
    // action, updateViewportCursor would match neither branch and do nothing.
    const char *ToArrow = "Change cursor to arrow.";
    const char *ToCrosshair = "Change cursor to crosshair.";
  }


  WindowTool::WindowTool(QWidget *parent) : Tool(parent) {
    // Actions start disabled, and their shortcuts with them, until updateTool finds a viewport to
    // act on. The empty default key leaves an action without a shortcut.
    auto action = [parent](const QString &text, QKeySequence key = QKeySequence()) {
      QAction *a = new QAction(parent);
      a->setText(text);
      if (!key.isEmpty()) a->setShortcut(key);
      a->setEnabled(false);
      return a;
    };
    m_cascadeWindows = action("&Cascade");
    m_tileWindows = action("&Tile");
    m_resizeWindows = action("Resize");
    // The exception to the disabled start: resizeWindows returns by itself when there is no active
    // viewport, so an early trigger does nothing.
    m_resizeWindows->setEnabled(true);
    m_resizeWindows->setWhatsThis("<b>Function: </b> Resize all linked viewports to the same    "
                                  "                size as the active viewport.");
    // Through triggered(): Qt 5 has no activated() on actions.
    connect(m_resizeWindows, &QAction::triggered, this, &WindowTool::resizeWindows);
    m_closeWindow = action("Close", Qt::Key_F3);
    m_closeAllWindows = action("Close All", Qt::CTRL + Qt::Key_F3);
    m_nextWindow = action("&Next", Qt::Key_F5);
    m_prevWindow = action("&Prev", Qt::Key_F6);

    m_linkWindow = action("&Link", Qt::CTRL + Qt::Key_L);
    m_linkWindow->setToolTip("Link viewports");
    // The On pixmap shows while the action is checked and the Off one while it is not, so the icon
    // follows the link state without further code.
    QIcon link;
    link.addPixmap(QPixmap(toolIconDir() + "/linked.png"), QIcon::Normal, QIcon::On);
    link.addPixmap(QPixmap(toolIconDir() + "/unlinked.png"), QIcon::Normal, QIcon::Off);
    m_linkWindow->setIcon(link);
    // Without this the action has no checked state to change, and the toggled signal that
    // addConnections relies on would not be emitted.
    m_linkWindow->setCheckable(true);
    m_linkWindow->setWhatsThis(
        QString("<b>Function:</b> Used to link viewports.  Some tools apply their       functions "
                "to all linked viewports.  For example, when the zoom tool       is used on a "
                "linked viewport then all other linked viewports will zoom       as well.       "
                "<p><b>Shortcut:</b>  Ctrl+L</p>       <p><b>Hint:</b> The icons <img src=") +
        "\"" + toolIconDir() + "/linked.png" + "\"" + " width=22 height=22> and <img src=" +
        "\"" + toolIconDir() + "/unlinked.png" + "\"" +
        " width=22 height=22> at the left edge       of each viewport titlebar indicate the "
        "current link state</p>       <p><b>Tools using Link:</b> Zoom, Pan, Blink, and "
        "Advanced Tracking </p>");

    m_linkAllWindows = action("&Link All", Qt::CTRL + Qt::SHIFT + Qt::Key_L);
    m_linkAllWindows->setToolTip("Link all viewports");
    m_linkAllWindows->setWhatsThis("<b>Function: </b> Links all open viewports                  "
                                   "                  together. <p><b>Shortcut: </b> "
                                   "Ctrl+Shift+L");
    connect(m_linkAllWindows, &QAction::triggered, this, &WindowTool::linkWindows);
    m_unlinkAllWindows = action("&Unlink All", Qt::CTRL + Qt::SHIFT + Qt::Key_U);
    m_unlinkAllWindows->setToolTip("Unlink all viewports");
    m_unlinkAllWindows->setWhatsThis("<b>Function: </b> Unlinks all open viewports.            "
                                     "                          <p><b>Shortcut: </b> "
                                     "Ctrl+Shift+U");
    connect(m_unlinkAllWindows, &QAction::triggered, this, &WindowTool::unlinkWindows);

    // Starting with ToArrow makes the crosshair the initial cursor.
    m_changeCursor = action(ToArrow);
    m_changeCursor->setWhatsThis("<b>Function: </b> Toggles the cursor shape between          "
                                 "                        and arrow and crosshair cursor when "
                                 "cursor is over the                                  viewport "
                                 "window.");
    connect(m_changeCursor, &QAction::triggered, this, &WindowTool::changeCursor);

    // Comes last because updateTool and the connection methods use the action pointers, which have
    // no value before the assignments above.
    activate(true);
  }


  QString WindowTool::menuName() const {
    return "&Window";
  }


  void WindowTool::addTo(QMenu *menu) {
    menu->addAction(m_cascadeWindows);
    menu->addAction(m_tileWindows);
    menu->addAction(m_resizeWindows);
    menu->addSeparator();
    menu->addAction(m_changeCursor);
    menu->addSeparator();
    menu->addAction(m_nextWindow);
    menu->addAction(m_prevWindow);
    menu->addAction(m_closeWindow);
    menu->addAction(m_closeAllWindows);
    menu->addSeparator();
    menu->addAction(m_linkWindow);
    menu->addAction(m_linkAllWindows);
    menu->addAction(m_unlinkAllWindows);
  }


  void WindowTool::addToPermanent(QToolBar *toolBar) {
    // This is the same QAction as in the menu, so the check mark and enabled state of both entries
    // change together.
    toolBar->addAction(m_linkWindow);
  }


  void WindowTool::addTo(Workspace *ws) {
    // The workspace must not be null. A second call with the same one would add the connections
    // below again, and one trigger would then cascade, cycle or close twice.
    Tool::addTo(ws);
    QMdiArea *area = ws->mdiArea();
    connect(m_cascadeWindows, &QAction::triggered, area, &QMdiArea::cascadeSubWindows);
    connect(m_tileWindows, &QAction::triggered, area, &QMdiArea::tileSubWindows);
    connect(m_prevWindow, &QAction::triggered, area, &QMdiArea::activatePreviousSubWindow);
    connect(m_nextWindow, &QAction::triggered, area, &QMdiArea::activateNextSubWindow);
    connect(m_closeWindow, &QAction::triggered, area, &QMdiArea::closeActiveSubWindow);
    connect(m_closeAllWindows, &QAction::triggered, area, &QMdiArea::closeAllSubWindows);
    // Viewports opened later take the cursor now chosen, since changeCursor reaches only those
    // already in the list.
    connect(ws, &Workspace::cubeViewportAdded, this, &WindowTool::updateViewportCursor);
  }


  void WindowTool::addConnections(MdiCubeViewport *viewport) {
    // Unlike triggered, toggled also fires when code changes the check mark, so the setChecked
    // calls in updateTool reach a connected viewport too. The two connections do not circle
    // forever: setChecked with the state the action already has emits nothing.
    connect(m_linkWindow, &QAction::toggled, viewport, &MdiCubeViewport::setLinked);
    connect(viewport, &MdiCubeViewport::linkChanging, m_linkWindow, &QAction::setChecked);
  }


  void WindowTool::removeConnections(MdiCubeViewport *viewport) {
    // Must mirror addConnections exactly; a connection left behind would let the link action go on
    // changing a viewport it no longer stands for.
    disconnect(m_linkWindow, &QAction::toggled, viewport, &MdiCubeViewport::setLinked);
    disconnect(viewport, &MdiCubeViewport::linkChanging, m_linkWindow, &QAction::setChecked);
  }


  void WindowTool::updateTool() {
    MdiCubeViewport *active = cubeViewport();
    QAction *all[] = {m_cascadeWindows, m_tileWindows,   m_resizeWindows,  m_closeWindow,
                      m_closeAllWindows, m_nextWindow,   m_prevWindow,     m_linkWindow,
                      m_linkAllWindows,  m_unlinkAllWindows, m_changeCursor};
    if (!active) {
      m_linkWindow->setChecked(false);
      for (QAction *action : all) action->setEnabled(false);
      return;
    }
    for (QAction *action : {m_cascadeWindows, m_tileWindows, m_resizeWindows, m_closeWindow,
                            m_closeAllWindows, m_changeCursor}) {
      action->setEnabled(true);
    }
    // Linking and cycling need a second viewport: with one open, Tile and Close are enabled but
    // Next and Link are not; with two, all eleven actions are. The workspace is tested first
    // because the list is dereferenced.
    const bool several = workspace() && cubeViewportList()->size() >= 2;
    for (QAction *action : {m_linkWindow, m_linkAllWindows, m_unlinkAllWindows, m_nextWindow,
                            m_prevWindow}) {
      action->setEnabled(several);
    }
    // With a single viewport the mark stays as it was, as the action is disabled then.
    if (several) m_linkWindow->setChecked(active->isLinked());
  }


  void WindowTool::linkWindows() {
    if (!workspace()) return;
    // Sets the flag on the viewports themselves, not through the check mark, whose toggled signal
    // reaches only viewports wired by addConnections.
    for (MdiCubeViewport *vp : *cubeViewportList()) vp->setLinked(true);
  }


  void WindowTool::unlinkWindows() {
    if (!workspace()) return;
    for (MdiCubeViewport *vp : *cubeViewportList()) vp->setLinked(false);
  }


  void WindowTool::resizeWindows() {
    MdiCubeViewport *active = cubeViewport();
    if (!active || !workspace() || !active->parentWidget()) return;
    const QSize size = active->parentWidget()->size();
    for (MdiCubeViewport *vp : *cubeViewportList()) {
      // Unlinked viewports keep their size. The active one serves as the model even when it is not
      // linked itself. Both parent levels are checked before they are followed.
      if (!vp->isLinked() || !vp->parentWidget() || !vp->parentWidget()->parentWidget()) continue;
      vp->parentWidget()->parentWidget()->resize(size);
    }
  }


  void WindowTool::changeCursor() {
    // The text flips before the loop because updateViewportCursor reads it: from ToArrow it
    // becomes ToCrosshair, and the viewports then get the arrow. Without a workspace the choice is
    // still kept in the text.
    m_changeCursor->setText(m_changeCursor->text() == ToArrow ? ToCrosshair : ToArrow);
    if (!workspace()) return;
    for (MdiCubeViewport *vp : *cubeViewportList()) updateViewportCursor(vp);
  }


  void WindowTool::updateViewportCursor(MdiCubeViewport *viewport) {
    QWidget *display = viewport->viewport();
    // The text offers the crosshair, so the arrow is due now. Comparing the shape first leaves a
    // viewport that already shows it untouched.
    if (m_changeCursor->text() == ToCrosshair) {
      if (display->cursor().shape() != Qt::ArrowCursor) display->setCursor(Qt::ArrowCursor);
    }
    else if (m_changeCursor->text() == ToArrow) {
      if (display->cursor().shape() != Qt::CrossCursor) display->setCursor(Qt::CrossCursor);
    }
  }


  void newViewportOpened(CubeViewport *) {
  }
}
