/*
 * Makes "Bring Forward" undoable: redo passes the scene widget's moveUpOne to the base class's
 * moveImages, and undo leaves the old z values to the base class's restoreZPositions.
 */
#include "MoveUpOneSceneWorkOrder.h"

#include "MosaicSceneWidget.h"

namespace Tavi {
  MoveUpOneSceneWorkOrder::MoveUpOneSceneWorkOrder(MosaicSceneWidget *scene, Project *project)
      : MosaicSceneWorkOrder(tr("Bring Forward"), scene, project) {}

  MoveUpOneSceneWorkOrder::MoveUpOneSceneWorkOrder(Project *project) : MosaicSceneWorkOrder(project) {}

  MoveUpOneSceneWorkOrder::MoveUpOneSceneWorkOrder(const MoveUpOneSceneWorkOrder &other) : MosaicSceneWorkOrder(other) {}

  MoveUpOneSceneWorkOrder::~MoveUpOneSceneWorkOrder() = default;

  MoveUpOneSceneWorkOrder *MoveUpOneSceneWorkOrder::clone() const {
    return new MoveUpOneSceneWorkOrder(*this);
  }

  void MoveUpOneSceneWorkOrder::syncRedo() {
    moveImages(&MosaicSceneWidget::moveUpOne);
  }

  // Passes true, as "Send Backward" does; the move-to-end orders pass false.
  void MoveUpOneSceneWorkOrder::syncUndo() {
    restoreZPositions(true);
  }
}
