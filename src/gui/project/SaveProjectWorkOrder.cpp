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

  bool SaveProjectWorkOrder::execute() {
    WorkOrder::execute();
    project()->save();
    return true;
  }
}
