/*
 * Turns the view's rubber-band dragging on and off with the tool's active state and supplies the
 * checkable button that switches it. The base class emits its activation signal after storing the
 * new state, and that signal runs updateTool.
 */
#include "MosaicSelectTool.h"

#include <QAction>

#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"

namespace Tavi {
  MosaicSelectTool::MosaicSelectTool(MosaicSceneWidget *scene) : MosaicTool(scene) {
  }

  MosaicSelectTool::~MosaicSelectTool() = default;

  // Makes a new action on each call, owned by the tool; the base class keeps the first one and
  // does not ask again.
  QAction *MosaicSelectTool::getPrimaryAction() {
    QAction *action = new QAction(this);
    action->setIcon(getIcon("mActionSelect.png"));
    action->setToolTip("Select (s)");
    action->setShortcut(Qt::Key_S);
    action->setWhatsThis("<b>Function:</b>  Select cubes in a mosaic.<br><br>This tool gives you a "
                         "<b>drag-select</b> to select multiple files (this selects files underneath "
                         "the top one), a <b>control-click</b> select to add files to the current "
                         "selection, and a <b>click</b> selection to replace the current selection "
                         "with the file you clicked on.<br><p><b>Shortcut:</b>  s</p>");
    return action;
  }

  // Deactivation sets NoDrag whatever drag mode the view had before activation.
  void MosaicSelectTool::updateTool() {
    getWidget()->getView()->setDragMode(isActive() ? QGraphicsView::RubberBandDrag
                                                   : QGraphicsView::NoDrag);
  }
}
