/*
 * Turns queued file names into controls on pool threads and returns them through networksReady().
 * A batch runs from read() through start() to mappedFinished(), which starts the next one if names
 * have gathered meanwhile; m_mappedRunning keeps batches from overlapping. Each file has a
 * Progress object that its pool task is given and the timer polls, so these objects must outlive
 * the tasks. The finished signal and the timer both need a running event loop in the reader's
 * thread.
 */
#include "ConcurrentControlNetReader.h"

#include <cmath>

#include <QThread>
#include <QTimer>
#include <QtConcurrentMap>

#include "Control.h"
#include "ControlNet.h"
#include "IException.h"
#include "Progress.h"
#include "TabBar.h"

namespace Tavi {
  ConcurrentControlNetReader::ConcurrentControlNetReader() : QObject(nullptr) {
    m_mappedRunning = false;
    m_progressBar = new ProgressBar(tr("Reading Control Nets"));
    m_watcher = new QFutureWatcher<Control *>;
    initProgress();
    connect(m_watcher, SIGNAL(finished()), this, SLOT(mappedFinished()));
  }

  ConcurrentControlNetReader::~ConcurrentControlNetReader() {
    // Only a batch still marked as running is cleaned up here. After mappedFinished() the
    // watcher's future still holds the same pointers, but those controls have been handed to the
    // receivers.
    if (m_mappedRunning) {
      m_watcher->cancel();
      // Cancelling does not stop tasks that have already begun. They still use the Progress
      // objects, so these may be deleted only after the wait.
      m_watcher->waitForFinished();
      // A cut-short batch is not handed on; its controls are nobody's.
      const QFuture<Control *> batch = m_watcher->future();
      for (int i = 0; i < batch.resultCount(); i++) {
        // A file that failed left a null result, which delete accepts.
        delete batch.resultAt(i);
      }
    }
    delete m_watcher;
    delete m_progressUpdateTimer;
    qDeleteAll(m_progress);
    delete m_progressBar;
  }

  void ConcurrentControlNetReader::read(QString filename) {
    read(QStringList(filename));
  }

  void ConcurrentControlNetReader::read(QStringList filenames) {
    m_backlog.append(filenames);
    if (m_progressBar) {
      m_progressBar->setRange(0, m_progressBar->maximum() + filenames.count());
    }
    start();
  }

  ProgressBar *ConcurrentControlNetReader::progressBar() {
    return m_progressBar;
  }

  void ConcurrentControlNetReader::initProgress() {
    if (m_progressBar) {
      m_progressBar->setVisible(false);
      m_progressBar->setRange(0, 100);
      m_progressBar->setValue(0);
    }
  }

  void ConcurrentControlNetReader::start() {
    // While a batch runs the names just stay in the backlog, and mappedFinished() calls here again
    // for them.
    if (m_backlog.isEmpty() || m_mappedRunning) {
      return;
    }
    if (m_progressBar) {
      m_progressBar->setVisible(true);
    }
    delete m_progressUpdateTimer;

    QList<QPair<FileName, Progress *>> batch;
    for (const QString &name : m_backlog) {
      Progress *progress = new Progress;
      progress->DisableAutomaticDisplay();
      // The list owns the object; the pair given to the pool only borrows it.
      m_progress.append(progress);
      batch.append(qMakePair(FileName(name), progress));
    }
    m_watcher->setFuture(
        QtConcurrent::mapped(batch, FileNameToControlFunctor(QThread::currentThread())));
    // The watcher delivers finished() through the event loop, so even a batch that is done at once
    // cannot reach mappedFinished() before this flag is set.
    m_mappedRunning = true;
    m_backlog.clear();

    m_progressUpdateTimer = new QTimer;
    connect(m_progressUpdateTimer, SIGNAL(timeout()), this, SLOT(updateProgressValue()));
    m_progressUpdateTimer->start(100);
  }

  void ConcurrentControlNetReader::updateProgressValue() {
    // Reached from mappedFinished(), when no task uses the counters any more.
    if (!m_mappedRunning) {
      qDeleteAll(m_progress);
      m_progress.clear();
    }
    // Waiting names count too: with two files running, one at step 3 of 8 and one done, and one
    // more name queued, the bar shows 375 + 1000 = 1375 of 3000.
    const int maximum = (m_progress.count() + m_backlog.count()) * 1000;
    int value = 0;
    for (const Progress *progress : m_progress) {
      // A task that has not set its step count yet adds nothing, and the division below never
      // meets a zero.
      if (progress->MaximumSteps() == 0) {
        continue;
      }
      if (progress->CurrentStep() >= progress->MaximumSteps()) {
        value += 1000;
      }
      else {
        value += int(std::floor(double(progress->CurrentStep()) / progress->MaximumSteps() * 1000));
      }
    }
    if (m_progressBar) {
      if (maximum > 0) {
        m_progressBar->setRange(0, maximum);
        m_progressBar->setValue(value);
      }
      else {
        m_progressBar->setRange(0, 100);
        m_progressBar->setValue(100);
      }
    }
  }

  void ConcurrentControlNetReader::mappedFinished() {
    // Cleared before updateProgressValue(), which frees the finished batch's counters only when it
    // finds the flag down.
    m_mappedRunning = false;
    delete m_progressUpdateTimer;
    updateProgressValue();

    const QFuture<Control *> batch = m_watcher->future();
    QList<Control *> networks;
    // Results lie in the order of the names, whichever task ended first. Failed files are nulls
    // and are skipped, so the list can be shorter than the batch, or empty.
    for (int i = 0; i < batch.resultCount(); i++) {
      if (Control *control = batch.resultAt(i)) {
        networks.append(control);
      }
    }
    emit networksReady(networks);

    if (!m_backlog.isEmpty()) {
      start();
    }
    else {
      initProgress();
    }
  }

  ConcurrentControlNetReader::FileNameToControlFunctor::FileNameToControlFunctor(
      QThread *targetThread)
      : m_targetThread(targetThread) {}

  Control *ConcurrentControlNetReader::FileNameToControlFunctor::operator()(
      const QPair<FileName, Progress *> &fileNameAndProgress) const {
    m_handOver.takeOver();
    const QString fileName = fileNameAndProgress.first.expanded();
    try {
      ControlNet *network = new ControlNet(fileName, fileNameAndProgress.second);
      Control *control = new Control(network, fileName);
      // Makes the network a child of the control, so that moveToThread() takes both along. The
      // move has to happen here, since an object can only be pushed away from the thread it lives
      // in.
      network->setParent(control);
      control->moveToThread(m_targetThread);
      return control;
    }
    catch (IException &e) {
      // Caught inside the task, so one bad file yields a null and the others carry on.
      e.print();
    }
    catch (std::exception &e) {
      IException(IException::UnclassifiedError, e.what(), TAVI_FILEINFO).print();
    }
    return nullptr;
  }
}
