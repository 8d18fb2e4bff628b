/*
 * Makes "Send Backward" undoable: redo passes the scene widget's moveDownOne to the base class's
 * moveImages, and undo leaves the old z values to the base class's restoreZPositions.
 */
#include "MoveDownOneSceneWorkOrder.h"

#include "MosaicSceneWidget.h"

namespace Tavi {
  MoveDownOneSceneWorkOrder::MoveDownOneSceneWorkOrder(MosaicSceneWidget *scene, Project *project)
      : MosaicSceneWorkOrder(tr("Send Backward"), scene, project) {}

  MoveDownOneSceneWorkOrder::MoveDownOneSceneWorkOrder(Project *project) : MosaicSceneWorkOrder(project) {}

  MoveDownOneSceneWorkOrder::MoveDownOneSceneWorkOrder(const MoveDownOneSceneWorkOrder &other) : MosaicSceneWorkOrder(other) {}

  MoveDownOneSceneWorkOrder::~MoveDownOneSceneWorkOrder() = default;

  MoveDownOneSceneWorkOrder *MoveDownOneSceneWorkOrder::clone() const {
    return new MoveDownOneSceneWorkOrder(*this);
  }

  void MoveDownOneSceneWorkOrder::syncRedo() {
    moveImages(&MosaicSceneWidget::moveDownOne);
  }

  // Passes true, as "Bring Forward" does; the two orders that move to an end pass false.
  void MoveDownOneSceneWorkOrder::syncUndo() {
    restoreZPositions(true);
  }
}
