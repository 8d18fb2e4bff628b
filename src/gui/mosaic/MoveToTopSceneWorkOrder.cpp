/*
 * Makes "Bring to Front" undoable: redo passes the scene widget's moveToTop to the base class's
 * moveImages, and undo leaves the old z values to the base class's restoreZPositions.
 */
#include "MoveToTopSceneWorkOrder.h"

#include "MosaicSceneWidget.h"

namespace Tavi {
  MoveToTopSceneWorkOrder::MoveToTopSceneWorkOrder(MosaicSceneWidget *scene, Project *project)
      : MosaicSceneWorkOrder(tr("Bring to Front"), scene, project) {}

  MoveToTopSceneWorkOrder::MoveToTopSceneWorkOrder(Project *project) : MosaicSceneWorkOrder(project) {}

  MoveToTopSceneWorkOrder::MoveToTopSceneWorkOrder(const MoveToTopSceneWorkOrder &other) : MosaicSceneWorkOrder(other) {}

  MoveToTopSceneWorkOrder::~MoveToTopSceneWorkOrder() = default;

  MoveToTopSceneWorkOrder *MoveToTopSceneWorkOrder::clone() const {
    return new MoveToTopSceneWorkOrder(*this);
  }

  void MoveToTopSceneWorkOrder::syncRedo() {
    moveImages(&MosaicSceneWidget::moveToTop);
  }

  // Passes false, as "Send to Back" does; the one-step orders pass true.
  void MoveToTopSceneWorkOrder::syncUndo() {
    restoreZPositions(false);
  }
}
