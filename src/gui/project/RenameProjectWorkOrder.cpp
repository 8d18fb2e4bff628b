/*
 * Changes the project's name through a work order that can be undone. The new name comes either
 * from the constructor or from a dialog in execute(); both store the old and the new name as a
 * pair, and redo and undo only apply one half of it.
 */
#include "RenameProjectWorkOrder.h"

#include <QInputDialog>
#include <QMessageBox>

#include "Project.h"

namespace Tavi {
  RenameProjectWorkOrder::RenameProjectWorkOrder(Project *project) : WorkOrder(project) {
    // Both base classes have a setText(), so each call names its own: the first sets the menu
    // entry, the second the undo text.
    QAction::setText(tr("&Rename Project..."));
    QUndoCommand::setText(tr("Rename Project"));
  }

  RenameProjectWorkOrder::RenameProjectWorkOrder(QString newName, Project *project)
      : RenameProjectWorkOrder(project) {
    // With the pair already stored, execute() asks nothing.
    setInternalData(QStringList{project->name(), newName});
  }

  RenameProjectWorkOrder::RenameProjectWorkOrder(const RenameProjectWorkOrder &other)
      : WorkOrder(other) {}

  RenameProjectWorkOrder::~RenameProjectWorkOrder() = default;

  RenameProjectWorkOrder *RenameProjectWorkOrder::clone() const {
    return new RenameProjectWorkOrder(*this);
  }

  bool RenameProjectWorkOrder::isExecutable(Context context) {
    return context == ProjectContext;
  }

  bool RenameProjectWorkOrder::isNameValid(QString nameToCheck) {
    return !nameToCheck.isEmpty();
  }

  bool RenameProjectWorkOrder::execute() {
    WorkOrder::execute();
    bool accepted = true;
    // Asks again while an empty name is confirmed; cancelling ends the loop and leaves the new
    // name empty.
    if (internalData().isEmpty()) {
      QString newName;
      do {
        newName = QInputDialog::getText(nullptr, tr("Enter Project Name"),
                                        tr("Please enter the new project name"), QLineEdit::Normal,
                                        project()->name(), &accepted);
        if (accepted && !isNameValid(newName)) {
          QMessageBox::critical(nullptr, tr("Invalid Project Name"),
                                tr("Project name [%1] is not valid").arg(newName));
        }
      } while (accepted && !isNameValid(newName));
      setInternalData(QStringList{project()->name(), newName});
    }
    QUndoCommand::setText(tr("Rename Project To [%1]").arg(internalData()[1]));
    // False when the dialog was cancelled or the name stays the same: "Moon" to "Mars" gives true,
    // "Moon" to "Moon" false.
    return accepted && internalData()[1] != project()->name();
  }

  // Each rename sets the whole name, so two of them run out of order would leave the wrong one.
  bool RenameProjectWorkOrder::dependsOn(WorkOrder *other) const {
    return qobject_cast<RenameProjectWorkOrder *>(other) != nullptr;
  }

  void RenameProjectWorkOrder::syncRedo() {
    project()->setName(internalData()[1]);
  }

  void RenameProjectWorkOrder::syncUndo() {
    project()->setName(internalData()[0]);
  }
}
