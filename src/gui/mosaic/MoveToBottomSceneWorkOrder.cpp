/*
 * Makes "Send to Back" undoable: redo passes the scene widget's moveToBottom to the base class's
 * moveImages, and undo leaves the old z values to the base class's restoreZPositions.
 */
#include "MoveToBottomSceneWorkOrder.h"

#include "MosaicSceneWidget.h"

namespace Tavi {
  MoveToBottomSceneWorkOrder::MoveToBottomSceneWorkOrder(MosaicSceneWidget *scene, Project *project)
      : MosaicSceneWorkOrder(tr("Send to Back"), scene, project) {}

  MoveToBottomSceneWorkOrder::MoveToBottomSceneWorkOrder(Project *project) : MosaicSceneWorkOrder(project) {}

  MoveToBottomSceneWorkOrder::MoveToBottomSceneWorkOrder(const MoveToBottomSceneWorkOrder &other) : MosaicSceneWorkOrder(other) {}

  MoveToBottomSceneWorkOrder::~MoveToBottomSceneWorkOrder() = default;

  MoveToBottomSceneWorkOrder *MoveToBottomSceneWorkOrder::clone() const {
    return new MoveToBottomSceneWorkOrder(*this);
  }

  void MoveToBottomSceneWorkOrder::syncRedo() {
    moveImages(&MosaicSceneWidget::moveToBottom);
  }

  // Passes false, as "Bring to Front" does; the two orders that move by one step pass true.
  void MoveToBottomSceneWorkOrder::syncUndo() {
    restoreZPositions(false);
  }
}
