/*
 * Places a tool into a viewport window and switches it between idle and active. addTo(window)
 * hooks the tool to the workspace, bars, pad and menu; from then on the workspace's signals choose
 * its viewport through setCubeViewport. The pad button's checked state and activate() drive each
 * other, and while the tool is active wireViewport ties it to the current viewport and the shared
 * rubber band. A ToolList must take the tool through append before addTo, because the stack of
 * pages and the rubber band are reached through that list.
 */
#include "Tool.h"

#include <QAction>
#include <QMenu>
#include <QStackedWidget>
#include <QToolBar>

#include "FileName.h"
#include "MdiCubeViewport.h"
#include "ToolPad.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"

namespace Tavi {
  Tool::Tool(QWidget *parent)
      : QObject(parent), m_active(false), m_toolList(nullptr) {
    m_toolIconDir = FileName("$base/icons").expanded();
  }


  Tool::~Tool() = default;


  Workspace *Tool::workspace() const {
    return m_workspace;
  }


  QAction *Tool::padAction() const {
    return m_padAction;
  }


  MdiCubeViewport *Tool::cubeViewport() const {
    return m_cubeViewport;
  }


  QWidget *Tool::toolBarWidget() const {
    return m_toolBarWidget;
  }


  void Tool::addTo(ViewportMainWindow *window) {
    addTo(window->workspace());
    addToPermanent(window->permanentToolBar());
    addToActive(window->activeToolBar());
    if (window->toolPad()) {
      addTo(window->toolPad());
    }
    // An empty name, which is the base's answer, keeps the tool out of the menus.
    if (!menuName().isEmpty()) {
      addTo(window->getMenu(menuName()));
    }
  }


  QString Tool::menuName() const {
    return QString();
  }


  void Tool::addTo(QMenu *) {
  }


  void Tool::addToPermanent(QToolBar *) {
  }


  void Tool::addTo(Workspace *workspace) {
    m_workspace = workspace;
    // The order matters: a new viewport becomes the current one before the
    // tool registers with it, so that its restretch signal reaches this tool.
    connect(workspace, &Workspace::cubeViewportAdded, this, &Tool::setCubeViewport);
    connect(workspace, &Workspace::cubeViewportActivated, this, &Tool::setCubeViewport);
    connect(workspace, &Workspace::cubeViewportAdded, this, &Tool::registerTool);
  }


  // The page joins the stack shared by the list's tools and stays greyed out until activation. A
  // tool that makes no page leaves m_toolBarWidget null, and the enable and disable calls then
  // pass over it.
  void Tool::addToActive(QToolBar *toolBar) {
    if (!m_toolList) return;
    QStackedWidget *stack = m_toolList->toolBarStack(toolBar);
    m_toolBarWidget = createToolBarWidget(stack);
    if (m_toolBarWidget) {
      stack->addWidget(m_toolBarWidget);
    }
    disableToolBar();
  }


  void Tool::addTo(ToolPad *toolPad) {
    m_padAction = toolPadAction(toolPad);
    if (m_padAction) {
      // A checkable action emits toggled, the button's way into activate: checking starts the
      // tool, unchecking stops it.
      m_padAction->setCheckable(true);
      toolPad->addAction(m_padAction);
      connect(m_padAction, &QAction::toggled, this, &Tool::activate);
    }
  }


  void Tool::paintViewport(MdiCubeViewport *, QPainter *) {
  }


  QVector<MdiCubeViewport *> *Tool::cubeViewportList() const {
    return m_workspace->cubeViewportList();
  }


  QObject *Tool::rubberBandTool() const {
    return m_toolList ? m_toolList->rubberBandTool() : nullptr;
  }


  void Tool::setList(ToolList *list) {
    m_toolList = list;
  }


  // Activating an active tool again just clears warnings. With a pad button, activate(true) is
  // entered twice: setChecked(true) emits toggled, the nested call finds the button already
  // checked, connects the viewport and sets m_active, and the outer call then returns.
  void Tool::activate(bool on) {
    if (!m_active) {
      if (!on) return;
      if (m_padAction) {
        // Checking the button toggles it, which activates the tool already:
        // going on would connect the viewport twice and deliver every event twice.
        m_padAction->setChecked(true);
        if (m_active) return;
      }
      addViewportConnections();
      enableToolBar();
      emit toolActivated();
      m_active = true;
      return;
    }
    emit clearWarningSignal();
    if (!on) {
      removeViewportConnections();
      disableToolBar();
      // Marked inactive first, so that the unchecked button's toggled(false) finds nothing to undo.
      m_active = false;
      if (m_padAction) m_padAction->setChecked(false);
    }
  }


  void Tool::updateTool() {
  }


  // Moves an active tool from the old viewport to the new one. Disconnecting comes before the
  // assignment because wireViewport works on m_cubeViewport. Getting the same viewport again
  // refreshes the tool but emits no viewportChanged.
  void Tool::setCubeViewport(MdiCubeViewport *cvp) {
    if (cvp == m_cubeViewport) {
      updateTool();
      return;
    }
    if (m_active) removeViewportConnections();
    m_cubeViewport = cvp;
    if (m_active) {
      addViewportConnections();
      enableToolBar();
    }
    else {
      updateTool();
    }
    emit viewportChanged();
  }


  void Tool::rubberBandComplete() {
  }


  void Tool::screenPixelsChanged() {
  }


  void Tool::mouseEnter() {
  }


  void Tool::mouseMove(QPoint) {
  }


  void Tool::mouseMove(QPoint, Qt::MouseButton) {
  }


  void Tool::mouseLeave() {
  }


  void Tool::mouseDoubleClick(QPoint) {
    emit clearWarningSignal();
  }


  void Tool::mouseButtonPress(QPoint, Qt::MouseButton) {
    emit clearWarningSignal();
  }


  void Tool::mouseButtonRelease(QPoint, Qt::MouseButton) {
    emit clearWarningSignal();
  }


  void Tool::updateMeasure() {
  }


  void Tool::scaleChanged() {
  }


  void Tool::stretchRequested(MdiCubeViewport *, int) {
  }


  void Tool::registerTool(MdiCubeViewport *viewport) {
    viewport->registerTool(this);
    // This connection does not depend on activation and removeViewportConnections leaves it in
    // place, so an idle tool hears stretch requests too.
    if (m_cubeViewport) {
      connect(m_cubeViewport.data(), &MdiCubeViewport::requestRestretch, this,
              &Tool::stretchRequested);
    }
  }


  QAction *Tool::toolPadAction(ToolPad *) {
    return nullptr;
  }


  QWidget *Tool::createToolBarWidget(QStackedWidget *) {
    return nullptr;
  }


  void Tool::addConnections(MdiCubeViewport *) {
  }


  void Tool::removeConnections(MdiCubeViewport *) {
  }


  // Despite its name, this base version runs the band's disable(). With no band, or a band without
  // that slot, nothing happens.
  void Tool::enableRubberBandTool() {
    QObject *band = rubberBandTool();
    // The rubber band is looked up by its slot so that the tool layer does not depend on it.
    if (band && band->metaObject()->indexOfMethod("disable()") >= 0) {
      QMetaObject::invokeMethod(band, "disable");
    }
  }


  void Tool::disableToolBar() {
    if (m_toolBarWidget) m_toolBarWidget->setEnabled(false);
  }


  void Tool::enableToolBar() {
    updateTool();
    if (!m_toolBarWidget) return;
    // Without a viewport the page still comes to the front of the stack, but greyed out.
    m_toolBarWidget->setEnabled(m_cubeViewport != nullptr);
    if (m_toolList && m_toolList->toolBarStack()) {
      m_toolList->toolBarStack()->setCurrentWidget(m_toolBarWidget);
    }
  }


  void Tool::addViewportConnections() {
    // With no viewport yet there is nothing to wire; setCubeViewport calls this again for an
    // active tool when one arrives.
    if (!m_cubeViewport) return;
    wireViewport(true);
    addConnections(m_cubeViewport);
    if (m_padAction) enableRubberBandTool();
  }


  void Tool::removeViewportConnections() {
    if (!m_cubeViewport) return;
    wireViewport(false);
    removeConnections(m_cubeViewport);
  }


  void Tool::wireViewport(bool on) {
    // One list for both directions, so that disconnecting undoes exactly what connecting did.
    MdiCubeViewport *vp = m_cubeViewport;
    // The connection type counts only when connecting; disconnect matches on sender, signal,
    // receiver and slot.
    auto wire = [this, on](auto *sender, auto signal, auto slot,
                           Qt::ConnectionType type = Qt::AutoConnection) {
      if (on) connect(sender, signal, this, slot, type);
      else disconnect(sender, signal, this, slot);
    };
    wire(vp, &CubeViewport::scaleChanged, &Tool::scaleChanged);
    // The band is known here just as a QObject, so its signals are named by string and are matched
    // at run time, not by the compiler.
    if (QObject *band = rubberBandTool()) {
      if (on) {
        connect(band, SIGNAL(measureChange()), this, SLOT(updateMeasure()));
        connect(band, SIGNAL(bandingComplete()), this, SLOT(rubberBandComplete()));
      }
      else {
        disconnect(band, SIGNAL(measureChange()), this, SLOT(updateMeasure()));
        disconnect(band, SIGNAL(bandingComplete()), this, SLOT(rubberBandComplete()));
      }
    }
    wire(vp, &CubeViewport::mouseEnter, &Tool::mouseEnter);
    wire(vp, &CubeViewport::screenPixelsChanged, &Tool::screenPixelsChanged);
    // A direct connection runs the slot inside the emit, so the move is handled before the
    // viewport goes on. qOverload picks one of the two mouseMove signatures.
    wire(vp, qOverload<QPoint>(&CubeViewport::mouseMove), qOverload<QPoint>(&Tool::mouseMove),
         Qt::DirectConnection);
    wire(vp, qOverload<QPoint, Qt::MouseButton>(&CubeViewport::mouseMove),
         qOverload<QPoint, Qt::MouseButton>(&Tool::mouseMove), Qt::DirectConnection);
    wire(vp, &CubeViewport::mouseLeave, &Tool::mouseLeave);
    wire(vp, &CubeViewport::mouseDoubleClick, &Tool::mouseDoubleClick);
    wire(vp, &CubeViewport::mouseButtonPress, &Tool::mouseButtonPress);
    wire(vp, &CubeViewport::mouseButtonRelease, &Tool::mouseButtonRelease);
  }


  ToolList::ToolList() = default;


  ToolList::~ToolList() {
    // If the tool bar has already deleted the stack, the guarded pointer is null and the delete
    // does nothing.
    delete m_toolBarStack.data();
  }


  void ToolList::append(Tool *tool) {
    m_tools.append(tool);
    if (!tool) return;
    tool->setList(this);
    // The class is recognised by its meta-object name, which needs no header. If several are
    // appended, the last one is kept.
    if (tool->inherits("Tavi::RubberBandTool")) {
      m_rubberBandTool = tool;
    }
  }


  QStackedWidget *ToolList::toolBarStack() const {
    return m_toolBarStack;
  }


  QStackedWidget *ToolList::toolBarStack(QToolBar *toolBar) {
    // The first call makes the stack and puts it into that tool bar; while the stack lives, later
    // calls return it and ignore their argument.
    if (!m_toolBarStack) {
      m_toolBarStack = new QStackedWidget;
      toolBar->addWidget(m_toolBarStack);
    }
    return m_toolBarStack;
  }
}
