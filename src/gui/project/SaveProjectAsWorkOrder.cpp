/*
 * Asks for a destination and has the project write itself there, leaving the choice of folder to
 * the dialog and the writing to Project::save().
 */
#include "SaveProjectAsWorkOrder.h"

#include <QFileDialog>
#include <QFileInfo>

#include "FileName.h"
#include "Project.h"

namespace Tavi {
  SaveProjectAsWorkOrder::SaveProjectAsWorkOrder(Project *project) : WorkOrder(project) {
    QAction::setText(tr("Save Project &As"));
    setCreatesCleanState(true);
  }

  SaveProjectAsWorkOrder::SaveProjectAsWorkOrder(const SaveProjectAsWorkOrder &other)
      : WorkOrder(other) {}

  SaveProjectAsWorkOrder::~SaveProjectAsWorkOrder() = default;

  SaveProjectAsWorkOrder *SaveProjectAsWorkOrder::clone() const {
    return new SaveProjectAsWorkOrder(*this);
  }

  bool SaveProjectAsWorkOrder::execute() {
    WorkOrder::execute();
    const QString destination =
        QFileDialog::getSaveFileName(nullptr, tr("Project Location"), QString("."));
    // An empty name means that the dialog was cancelled; returning here leaves the disk untouched.
    if (destination.isEmpty()) {
      return false;
    }
    QUndoCommand::setText(tr("Save project to [%1]").arg(destination));
    // The path is made absolute, so it no longer depends on the working directory.
    project()->save(FileName(QFileInfo(destination).absoluteFilePath()), true);
    return true;
  }
}
