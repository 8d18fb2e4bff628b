/*
 * Opens a project folder in one of two ways: the constructor queues the one named on the command
 * line, and execute() asks the user for one. Both end in the project's open(). When execute()
 * returns false, Project::addToProject() deletes the order, so a refusal or a cancelled dialog
 * leaves nothing in the history.
 */
#include "OpenProjectWorkOrder.h"

#include <atomic>

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "Project.h"
#include "TabBar.h"

namespace Tavi {
  namespace {
    std::atomic<bool> commandLineProjectRequested(false);
  }

  OpenProjectWorkOrder::OpenProjectWorkOrder(Project *project) : WorkOrder(project) {
    QAction::setText(tr("&Open Project"));
    setCreatesCleanState(true);

    const QStringList arguments = QCoreApplication::arguments();
    // Two arguments are the program and one folder. The count is tested first, so another count
    // leaves the flag unset, and exchange() lets one order through even if two are made at once.
    if (arguments.count() == 2 && !commandLineProjectRequested.exchange(true)) {
      connect(this, SIGNAL(openProjectFromCommandLine(QString)), project, SLOT(open(QString)),
              Qt::QueuedConnection);
      emit openProjectFromCommandLine(arguments.last());
    }
  }

  OpenProjectWorkOrder::OpenProjectWorkOrder(const OpenProjectWorkOrder &other) : WorkOrder(other) {}

  OpenProjectWorkOrder::~OpenProjectWorkOrder() = default;

  OpenProjectWorkOrder *OpenProjectWorkOrder::clone() const {
    return new OpenProjectWorkOrder(*this);
  }

  void OpenProjectWorkOrder::resetCommandLineRequest() {
    commandLineProjectRequested = false;
  }

  bool OpenProjectWorkOrder::execute() {
    WorkOrder::execute();
    delete progressBar();

    // addToProject() appends an order only after execute() returns, so this one is not in the
    // history tested here.
    if (!project()->workOrderHistory().isEmpty()) {
      QMessageBox::critical(nullptr, tr("Unable To Open a Project"),
                            tr("If you have modified your current project, you cannot open a new "
                               "project because this is not yet implemented"));
      return false;
    }
    QWidget *parentWidget = qobject_cast<QWidget *>(parent());
    const QString projectFolder = QFileDialog::getExistingDirectory(
        parentWidget, tr("Open Project"), QString(), QFileDialog::ShowDirsOnly);
    if (projectFolder.isEmpty()) {
      return false;
    }
    project()->open(projectFolder);
    return true;
  }
}
