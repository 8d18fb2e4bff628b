/*
 * Shows a control network in a new pointgrid view: execute() only words the undo text, syncRedo()
 * adds the view and syncUndo() closes the last one in the directory's list. Both execute() and
 * syncRedo() ask controlList() afresh, because the network may be gone by the time of the redo.
 */
#include "PointgridViewWorkOrder.h"

#include "Control.h"
#include "ControlDisplayProperties.h"
#include "Directory.h"
#include "PointgridWidget.h"
#include "Project.h"

namespace Tavi {
  PointgridViewWorkOrder::PointgridViewWorkOrder(Project *project) : WorkOrder(project) {
    QAction::setText(tr("View &Network..."));
  }

  PointgridViewWorkOrder::PointgridViewWorkOrder(const PointgridViewWorkOrder &other)
      : WorkOrder(other) {}

  PointgridViewWorkOrder::~PointgridViewWorkOrder() = default;

  PointgridViewWorkOrder *PointgridViewWorkOrder::clone() const {
    return new PointgridViewWorkOrder(*this);
  }

  bool PointgridViewWorkOrder::isExecutable(QList<Control *> controls) {
    return controls.count() == 1;
  }

  // Undo picks its view by position in the list, not by a kept pointer, so the sequence of these
  // orders matters.
  bool PointgridViewWorkOrder::dependsOn(WorkOrder *other) const {
    return qobject_cast<PointgridViewWorkOrder *>(other) != nullptr;
  }

  bool PointgridViewWorkOrder::execute() {
    if (!WorkOrder::execute()) {
      return false;
    }
    const QList<Control *> controls = controlList();
    // Without a control the name stays empty and the text reads "View control network [] in new
    // pointgrid view"; syncRedo() then warns.
    const QString name =
        controls.isEmpty() ? QString() : controls.first()->displayProperties()->displayName();
    QUndoCommand::setText(tr("View control network [%1] in new pointgrid view").arg(name));
    return true;
  }

  void PointgridViewWorkOrder::syncRedo() {
    const QList<Control *> controls = controlList();
    if (controls.isEmpty()) {
      project()->warn(tr("The control network to view is no longer in the project"));
      return;
    }
    directory()->addPointgridView(controls.first());
  }

  void PointgridViewWorkOrder::syncUndo() {
    const QList<PointgridWidget *> views = directory()->pointgridViews();
    if (!views.isEmpty()) {
      // The whole view goes: the frame left behind was an empty tab of the window.
      directory()->closePointgridView(views.last());
    }
  }
}
