#include "SaveProjectWorkOrder.h"

#include "Project.h"

namespace Tavi {
  SaveProjectWorkOrder::SaveProjectWorkOrder(Project *project) : WorkOrder(project) {
    QAction::setText(tr("&Save Project"));
    QUndoCommand::setText(tr("Save Project"));
    setCreatesCleanState(true);
  }

  SaveProjectWorkOrder::SaveProjectWorkOrder(const SaveProjectWorkOrder &other) : WorkOrder(other) {}

  SaveProjectWorkOrder::~SaveProjectWorkOrder() = default;

  SaveProjectWorkOrder *SaveProjectWorkOrder::clone() const {
    return new SaveProjectWorkOrder(*this);
  }

  // A temporary project whose folder dialog was cancelled is saved nowhere: recorded, the save
  // marked it clean, so Save went grey and its close asked nothing before its folder went.
  bool SaveProjectWorkOrder::execute() {
    WorkOrder::execute();
    const bool wasTemporary = project()->isTemporaryProject();
    project()->save();
    return !(wasTemporary && project()->isTemporaryProject());
  }
}
