/*
 * Switches the scene between panning and selecting: while the tool is active the view scrolls by
 * hand drag and footprints lose their selectable flag, and the same updateTool() call restores
 * both when the tool is left.
 */
#include "MosaicPanTool.h"

#include <QAction>

#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"

namespace Tavi {
  MosaicPanTool::MosaicPanTool(MosaicSceneWidget *scene) : MosaicTool(scene) {
  }

  MosaicPanTool::~MosaicPanTool() = default;

  // The action is parented to the tool and so is deleted with it.
  QAction *MosaicPanTool::getPrimaryAction() {
    QAction *action = new QAction(this);
    action->setIcon(getIcon("move.png"));
    action->setToolTip("Pan (p)");
    action->setShortcut(Qt::Key_P);
    action->setWhatsThis("<b>Function:</b>  Pan around the current mosaic.<br><br>This tool gives "
                         "you a <b>click and drag</b> to pan around the mosaic scene.<p><b>Shortcut:"
                         "</b>  p</p> ");
    return action;
  }

  void MosaicPanTool::updateTool() {
    // Leaving the pan tool gives the band drag back, whichever tool comes next.
    getWidget()->setCubesSelectable(!isActive());
    getWidget()->getView()->setDragMode(isActive() ? QGraphicsView::ScrollHandDrag
                                                   : QGraphicsView::RubberBandDrag);
  }
}
