/*
 * Takes the chosen network files through one redo: names are sorted out on the order's thread, the
 * files are read and rewritten on pool threads, and each resulting control goes to the project as
 * its result arrives. One index ties a read together throughout: position i in m_readFiles, in
 * m_readProgresses and in the future's results is the same file. execute() only stores the names;
 * syncRedo() starts the reads, asyncRedo() reports on them until the future finishes, and
 * postSyncRedo() tidies up and warns. m_listName links a redo to its undo, and is empty when there
 * is nothing to undo.
 */
#include "ImportControlNetWorkOrder.h"

#include <cmath>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QtConcurrentMap>

#include "ChosenFileName.h"
#include "Control.h"
#include "ControlList.h"
#include "ControlNet.h"
#include "IException.h"
#include "Progress.h"
#include "Project.h"
#include "ThreadHandOff.h"

namespace Tavi {
  ImportControlNetWorkOrder::ImportControlNetWorkOrder(Project *project) : WorkOrder(project) {
    QAction::setText(tr("Import &Control Networks..."));
    QUndoCommand::setText(tr("Import Control Networks"));
    setModifiesDiskState(true);
    connectWatcher();
  }

  // The copy gets a watcher of its own and none of the other order's reads, progresses or
  // failures, so the two destructors never delete the same objects.
  ImportControlNetWorkOrder::ImportControlNetWorkOrder(const ImportControlNetWorkOrder &other)
      : WorkOrder(other) {
    connectWatcher();
  }

  // The networks read but not yet handed to the project when the order goes are its own.
  ImportControlNetWorkOrder::~ImportControlNetWorkOrder() {
    // Both waits come before any deletion: asyncRedo() uses the watcher and the progresses, and
    // pool threads report into the progresses until the future has finished.
    waitForAsyncPhase();
    m_watcher->waitForFinished();
    const QFuture<Control *> reads = m_watcher->future();
    for (int i = 0; i < reads.resultCount(); i++) {
      // A delivered index is left alone because the project already has that control; a failed
      // read has a null result and needs no deleting.
      if (!m_deliveredReads.contains(i)) {
        if (Control *control = reads.resultAt(i)) {
          handOffTo(control);
          delete control;
        }
      }
    }
    delete m_watcher;
    qDeleteAll(m_readProgresses);
  }

  void ImportControlNetWorkOrder::connectWatcher() {
    m_watcher = new QFutureWatcher<Control *>;
    // Connected before syncRedo() sets a future, so no result can arrive unheard.
    connect(m_watcher, SIGNAL(resultReadyAt(int)), this, SLOT(cnetReady(int)));
  }

  ImportControlNetWorkOrder *ImportControlNetWorkOrder::clone() const {
    return new ImportControlNetWorkOrder(*this);
  }

  bool ImportControlNetWorkOrder::execute() {
    WorkOrder::execute();
    QWidget *parentWidget = qobject_cast<QWidget *>(parent());
    const QStringList fileNames = QFileDialog::getOpenFileNames(
        parentWidget, tr("Import Control Networks"), QString(),
        tr("Tavi control nets (*.net);;All Files (*)"));
    for (const QString &fileName : fileNames) {
      ChosenFileName::requireWhole(fileName);
    }
    if (!fileNames.isEmpty()) {
      QUndoCommand::setText(tr("Import %1 Control Networks").arg(fileNames.count()));
    }
    setInternalData(fileNames);
    // A cancelled dialog gives an empty list, and so false.
    return !internalData().isEmpty();
  }

  void ImportControlNetWorkOrder::syncRedo() {
    const QDir destination = project()->addCnetFolder("controlNetworks");
    m_listName = destination.dirName();
    // A redo may follow an undo, so what the previous run noted is dropped first; old indexes in
    // m_deliveredReads would otherwise be taken for reads of the new future.
    m_failedFiles.clear();
    m_duplicateFiles.clear();
    m_dollarFiles.clear();
    m_readFiles.clear();
    m_deliveredReads.clear();
    // A second file of an earlier one's name would replace its copy: it is not read.
    QSet<QString> names;
    for (const QString &fileName : internalData()) {
      const QString name = FileName(fileName).name();
      // The project file would give that name, and a project refuses a name with a variable.
      if (QFileInfo(fileName).fileName().contains('$')) {
        m_dollarFiles.append(fileName);
      }
      else if (names.contains(name)) {
        // With /a/x.net and /b/x.net chosen, the first is read and the second lands here, since
        // both would be written as x.net in the one folder.
        m_duplicateFiles.append(fileName);
      }
      else {
        names.insert(name);
        m_readFiles.append(fileName);
      }
    }
    QList<QPair<FileName, Progress *>> cnetFileNamesAndProgress;
    for (const QString &fileName : m_readFiles) {
      Progress *readProgress = new Progress;
      readProgress->DisableAutomaticDisplay();
      m_readProgresses.append(readProgress);
      cnetFileNamesAndProgress.append(qMakePair(FileName(fileName), readProgress));
    }
    // Qt works with copies of this functor; the one kept here shares their failure store, which
    // postSyncRedo() asks for reasons.
    m_reading = std::make_unique<CreateControlsFunctor>(project(), destination.canonicalPath(), thread());
    m_watcher->setFuture(QtConcurrent::mapped(cnetFileNamesAndProgress, *m_reading));
  }

  // The range is set before the first look, so that reads that are over
  // before it still leave the bar its 100 units a file.
  void ImportControlNetWorkOrder::asyncRedo() {
    setProgressRange(0, 100 * m_readProgresses.count());
    do {
      int total = 0;
      for (int i = 0; i < m_readProgresses.count(); i++) {
        const Progress *progress = m_readProgresses[i];
        if (m_watcher->future().isResultReadyAt(i)) {
          total += 100;
        }
        else if (progress->MaximumSteps() > 0) {
          // Reading counts for at most 90 of a file's 100 units; the rest comes when its result is
          // ready, after the copy is written. At step 50 of 200 this gives floor(22.5 + 0.5) = 23,
          // so beside one finished file the total is 123. The check above keeps out a division by
          // zero.
          total += int(std::floor(double(progress->CurrentStep()) / progress->MaximumSteps() * 90 + 0.5));
        }
      }
      setProgressValue(total);
      QThread::yieldCurrentThread();
    } while (!m_watcher->future().isFinished());
  }

  void ImportControlNetWorkOrder::cnetReady(int ready) {
    // Marks the index as dealt with, so that the destructor does not delete a control the project
    // holds.
    m_deliveredReads.insert(ready);
    Control *control = m_watcher->resultAt(ready);
    if (control) {
      handOffTo(control);
      project()->addControl(control);
    }
    else {
      // Names are added as results arrive, which need not be the order the files were chosen in.
      m_failedFiles.append(m_readFiles.value(ready));
    }
  }

  void ImportControlNetWorkOrder::postSyncRedo() {
    qDeleteAll(m_readProgresses);
    m_readProgresses.clear();
    if (!project()->controlList(m_listName)) {
      // Every file failed: no list was made, and the empty folder goes.
      QDir(project()->cnetRoot()).rmdir(m_listName);
      // With the name empty, syncUndo() returns at once.
      m_listName.clear();
    }
    if (!m_failedFiles.isEmpty()) {
      // Each file's reason with its causes beneath it, in the order the files are named.
      IException reasons;
      for (int i = m_failedFiles.count() - 1; i >= 0; i--) {
        reasons.append(m_reading->failure(m_failedFiles[i]));
      }
      project()->warn(tr("Could not import the control networks [%1]").arg(m_failedFiles.join(", ")) +
                      "\n" + reasons.toString());
    }
    if (!m_dollarFiles.isEmpty()) {
      project()->warn(tr("The control networks [%1] have a \"$\" in their names, which a project "
                         "reads as a variable, and were not imported")
                          .arg(m_dollarFiles.join(", ")));
    }
    if (!m_duplicateFiles.isEmpty()) {
      project()->warn(tr("The control networks [%1] have the names of networks imported before "
                         "them and were not imported")
                          .arg(m_duplicateFiles.join(", ")));
    }
  }

  void ImportControlNetWorkOrder::syncUndo() {
    // Does nothing while reads are still running, or when the redo left no list.
    if (!m_watcher->future().isFinished() || m_listName.isEmpty()) {
      return;
    }
    QPointer<ControlList> list = project()->controlList(m_listName);
    if (list) {
      // The files go first, while the list and its controls still exist. The controls are then
      // deleted through a copy of the list, so that nothing done to the list meanwhile disturbs
      // the walk.
      list->deleteFromDisk(project());
      const QList<Control *> controls = *list;
      qDeleteAll(controls);
      delete list;
    }
    m_listName.clear();
  }

  ImportControlNetWorkOrder::CreateControlsFunctor::CreateControlsFunctor(Project *project,
                                                                          QString destinationPath,
                                                                          QThread *targetThread)
      : m_project(project), m_destinationPath(destinationPath), m_targetThread(targetThread),
        m_failures(std::make_shared<Failures>()) {}

  IException ImportControlNetWorkOrder::CreateControlsFunctor::failure(const QString &fileName) const {
    std::lock_guard<std::mutex> locker(m_failures->lock);
    return m_failures->byFileName.value(fileName);
  }

  Control *ImportControlNetWorkOrder::CreateControlsFunctor::operator()(
      const QPair<FileName, Progress *> &cnetFileNameAndProgress) const {
    m_handOver.takeOver();
    const QString cnetFileName = cnetFileNameAndProgress.first.original();
    try {
      ControlNet *cnet = new ControlNet;
      // Owns the network until release() below, so an exception from reading or writing frees it.
      std::unique_ptr<ControlNet> owned(cnet);
      cnet->SetMutex(m_project->mutex());
      cnet->ReadControl(cnetFileName, cnetFileNameAndProgress.second);
      // syncRedo() let each name through once, so no two pool threads write the same path.
      const QString newCnetFileName = m_destinationPath + "/" + FileName(cnetFileName).name();
      cnet->Write(newCnetFileName);
      // The control is made on a pool thread and belongs to it; Qt lets an object be moved only
      // from its own thread, so the move is made here and not in cnetReady().
      Control *control = new Control(owned.release(), newCnetFileName);
      // The project uses its controls on the GUI thread.
      control->moveToThread(m_targetThread);
      // The future carries it to the GUI thread inside Qt.
      handOffFrom(control);
      return control;
    }
    catch (IException &e) {
      std::lock_guard<std::mutex> locker(m_failures->lock);
      m_failures->byFileName.insert(cnetFileName, e);
    }
    // Null is a result like any other: cnetReady() still gets this index and names the file, and
    // the other reads go on.
    return nullptr;
  }
}
