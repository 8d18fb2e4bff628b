/*
 * Asks which control network to export and where, then writes it to that file in the asynchronous
 * phase. execute() runs the dialogs and leaves its answers in the internal data. asyncRedo() reads
 * them back and looks the network up again, so a redo works without asking. A failure is kept in
 * m_warning until postSyncRedo() hands it to the project.
 */
#include "ExportControlNetWorkOrder.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMap>

#include "ChosenFileName.h"
#include "Control.h"
#include "ControlDisplayProperties.h"
#include "ControlList.h"
#include "ControlNet.h"
#include "FileName.h"
#include "IException.h"
#include "Project.h"

namespace Tavi {
  ExportControlNetWorkOrder::ExportControlNetWorkOrder(Project *project) : WorkOrder(project) {
    QAction::setText(tr("&Export Control Network..."));
  }

  // m_warning is not copied, so a clone starts without a pending warning.
  ExportControlNetWorkOrder::ExportControlNetWorkOrder(const ExportControlNetWorkOrder &other)
      : WorkOrder(other) {}

  ExportControlNetWorkOrder::~ExportControlNetWorkOrder() {
    // asyncRedo() uses m_warning, which is destroyed before the base class destructor runs, so the
    // wait has to happen here.
    waitForAsyncPhase();
  }

  ExportControlNetWorkOrder *ExportControlNetWorkOrder::clone() const {
    return new ExportControlNetWorkOrder(*this);
  }

  bool ExportControlNetWorkOrder::isExecutable(QList<Control *> controls) {
    return controls.count() == 1;
  }

  bool ExportControlNetWorkOrder::execute() {
    if (!WorkOrder::execute()) {
      return false;
    }
    bool success = true;
    // The layout depends on the selection: [control id, destination] if the network was chosen in
    // the dialog, [destination] alone if one was selected. asyncRedo() makes the same
    // controlList() test to pick the positions.
    QStringList data = internalData();
    Control *control = nullptr;
    if (controlList().isEmpty()) {
      QMap<Control *, QString> texts;
      for (ControlList *list : project()->controls()) {
        for (Control *listed : *list) {
          texts[listed] = tr("%1/%2").arg(list->name()).arg(listed->displayProperties()->displayName());
        }
      }
      if (texts.isEmpty()) {
        // Nothing to export: no network can be chosen.
        return false;
      }
      QStringList choices = texts.values();
      choices.sort();
      const QString chosen = QInputDialog::getItem(nullptr, tr("Select Control"),
                                                   tr("Please choose a control to export."),
                                                   choices, 0, false, &success);
      control = texts.key(chosen);
      data.append(control->id());
    }
    else {
      control = controlList().first();
    }
    const QString destination = QFileDialog::getSaveFileName(
        nullptr, "Export Control Network", "./" + FileName(control->fileName()).name());
    success = success && !destination.isEmpty();
    data.append(destination);
    setInternalData(data);
    return success;
  }

  void ExportControlNetWorkOrder::asyncRedo() {
    const QStringList data = internalData();
    QString destination;
    Control *control = nullptr;
    if (controlList().isEmpty()) {
      destination = data.value(1);
      control = project()->control(data.value(0));
    }
    else {
      destination = data.value(0);
      control = controlList().first();
    }
    if (!control) {
      m_warning = tr("The control network [%1] to export to [%2] is no longer in the project")
                      .arg(data.value(0))
                      .arg(destination);
      return;
    }
    // An error must not leave the asynchronous phase, so its text waits in m_warning.
    try {
      ChosenFileName::requireWhole(destination);
      control->controlNet()->Write(destination);
    }
    catch (IException &e) {
      m_warning = e.toString();
    }
  }

  void ExportControlNetWorkOrder::postSyncRedo() {
    if (!m_warning.isEmpty()) {
      project()->warn(m_warning);
      m_warning.clear();
    }
  }
}
