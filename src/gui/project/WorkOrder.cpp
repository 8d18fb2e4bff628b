/*
 * Runs one command through redo and undo as a state machine, linked to its neighbours in a chain.
 * redo() and undo() are requests: each starts its three phases, leaves a queued action, or finds
 * nothing to do. attemptQueuedAction() replays a queued action when an awaited order finishes,
 * images arrive or the order's own phase ends. startAsync() sends the middle phase to the pool,
 * and the watcher's signal brings control back to asyncFinished(), which settles the status before
 * others hear of it. Images are kept by id as well as in a list, so that a list dropped with a
 * destroyed image can be built again.
 */
#include "WorkOrder.h"

#include <cmath>

#include <QMutexLocker>
#include <QRegExp>
#include <QTimer>
#include <QXmlStreamWriter>
#include <QtConcurrentRun>
#include <QtDebug>

#include "IException.h"
#include "Image.h"
#include "ImageList.h"
#include "Project.h"
#include "TabBar.h"
#include "ThreadHandOff.h"
#include "XmlStackedHandler.h"
#include "XmlStackedHandlerReader.h"

namespace Tavi {
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  //! Restores a work order's texts, time, status, internal data and context from its element.
  class WorkOrder::XmlHandler : public XmlStackedHandler {
    public:
      explicit XmlHandler(WorkOrder *workOrder) : m_workOrder(workOrder) {}

      bool startElement(const QString &namespaceURI, const QString &localName,
                        const QString &qName, const QXmlAttributes &atts) override {
        // Returning false would make the XML reader stop with an error, so an element the base
        // class turns down is skipped with true.
        if (!XmlStackedHandler::startElement(namespaceURI, localName, qName, atts)) {
          return true;
        }
        if (localName == "workOrder") {
          const QString actionText = atts.value("actionText");
          const QString undoText = atts.value("undoText");
          const QString executionTime = atts.value("executionTime");
          const QString status = atts.value("status");
          if (!actionText.isEmpty()) {
            // Both bases have a setText(), so the calls name theirs. A missing attribute reads as
            // an empty string and leaves the text the order already has.
            m_workOrder->QAction::setText(actionText);
          }
          if (!undoText.isEmpty()) {
            m_workOrder->QUndoCommand::setText(undoText);
          }
          if (!executionTime.isEmpty()) {
            m_workOrder->m_executionTime = QDateTime::fromString(executionTime, Qt::TextDate);
          }
          if (!status.isEmpty()) {
            m_workOrder->m_status = fromStatusString(status);
          }
          else {
            // An entry without a status counts as carried out: finished for an order that creates
            // a clean state, redone for the others.
            m_workOrder->m_status =
                m_workOrder->createsCleanState() ? StatusFinished : StatusRedone;
          }
        }
        else if (localName == "dataValue") {
          // Values are appended in document order, so data the order already holds stays in front
          // of them.
          m_workOrder->m_internalData.append(atts.value("value"));
        }
        else if (localName == "context" && atts.value("value") == "ProjectContext") {
          m_workOrder->m_context = ProjectContext;
        }
        return true;
      }

    private:
      WorkOrder *m_workOrder;
  };

  QT_WARNING_POP

  WorkOrder::WorkOrder(Project *project) : QAction(project), QUndoCommand() {
    m_project = project;
    if (!m_project) {
      throw IException(IException::ProgrammerError,
                       tr("Work orders cannot be created without a project."), TAVI_FILEINFO);
    }
    m_createsCleanState = false;
    m_modifiesDiskState = false;
    m_status = StatusNotStarted;
    m_queuedAction = NoQueuedAction;
    m_progressRangeMinValue = 0;
    m_progressRangeMaxValue = 100;
    m_progressValue = 0;
    m_context = NoContext;
    // The list starts empty, not null: a null list tells imageList() to rebuild it from the ids,
    // and redo() to wait if that fails.
    m_images = new ImageList;
    m_transparentConstMutex = std::make_unique<QMutex>();
    m_futureWatcher = new QFutureWatcher<void>;
    m_secondsElapsed = 0.0;
    connectOwnSignals();
  }

  // Neither base can be copied, so both are built anew from the other's texts and icon. The links
  // to the neighbours, the progress bar, the timers and the XML handler are not taken over: a
  // clone starts outside the chain. Where no ancestor of the other action is a widget, the clone
  // has no parent to delete it.
  WorkOrder::WorkOrder(const WorkOrder &other)
      : QAction(other.icon(), other.QAction::text(), other.parentWidget()),
        QUndoCommand(other.QUndoCommand::text()) {
    m_project = other.project();
    m_context = other.m_context;
    m_imageIds = other.m_imageIds;
    m_images = new ImageList;
    if (other.m_images) {
      *m_images = *other.m_images;
    }
    m_controls = other.m_controls;
    m_internalData = other.m_internalData;
    m_createsCleanState = other.m_createsCleanState;
    m_modifiesDiskState = other.m_modifiesDiskState;
    m_executionTime = other.m_executionTime;
    m_status = other.m_status;
    m_queuedAction = other.m_queuedAction;
    m_secondsElapsed = other.m_secondsElapsed;
    m_progressRangeMinValue = other.m_progressRangeMinValue.load();
    m_progressRangeMaxValue = other.m_progressRangeMaxValue.load();
    m_progressValue = other.m_progressValue.load();
    m_transparentConstMutex = std::make_unique<QMutex>();
    m_futureWatcher = new QFutureWatcher<void>;

    if (!other.isInStableState()) {
      // A constructor that throws gets no destructor call, so what the guarded pointers refer to
      // is deleted by hand here. The mutex, held by a unique_ptr, frees itself.
      delete m_images;
      delete m_futureWatcher;
      throw IException(IException::UnclassifiedError,
                       tr("Can not copy work order [%1] because it is currently running")
                           .arg(other.QUndoCommand::text()),
                       TAVI_FILEINFO);
    }
    connectOwnSignals();
    listenForImageDestruction();
  }

  WorkOrder::~WorkOrder() {
    // A running phase uses this object; it must end before the object does.
    waitForAsyncPhase();
    delete m_images;
    delete m_futureWatcher;
    delete m_progressBar;
    delete m_progressBarDeletionTimer;
    delete m_progressBarUpdateTimer;
    m_nextWorkOrder = nullptr;
    m_previousWorkOrder = nullptr;
    m_project = nullptr;
  }

  // Waits for the pool task alone. The watcher's finished() still comes through the event loop, so
  // after a wait for a running phase the status is still redoing or undoing, and the
  // post-synchronous phase has not run.
  void WorkOrder::waitForAsyncPhase() {
    if (m_futureWatcher) {
      m_futureWatcher->waitForFinished();
      handOffTo(this);
    }
  }

  void WorkOrder::connectOwnSignals() {
    connect(this, SIGNAL(triggered()), this, SLOT(addCloneToProject()));
    connect(m_futureWatcher, SIGNAL(finished()), this, SLOT(asyncFinished()));
  }

  bool WorkOrder::isExecutable(Context) {
    return false;
  }

  bool WorkOrder::isExecutable(QList<Control *>) {
    return false;
  }

  bool WorkOrder::isExecutable(ImageList *) {
    return false;
  }

  void WorkOrder::setData(Context context) {
    m_context = context;
  }

  // The order keeps a list of its own, so the caller's stays with the caller. It must not be the
  // list this order already holds, which is deleted before the copy is made.
  void WorkOrder::setData(ImageList *images) {
    m_imageIds.clear();
    delete m_images;
    m_images = new ImageList(*images);
    listenForImageDestruction();
  }

  void WorkOrder::setData(QList<Control *> controls) {
    // Unlike the images, the controls are neither watched for destruction nor written by save().
    m_controls = controls;
  }

  bool WorkOrder::dependsOn(WorkOrder *) const {
    return true;
  }

  bool WorkOrder::createsCleanState() const {
    return m_createsCleanState;
  }

  bool WorkOrder::modifiesDiskState() const {
    return m_modifiesDiskState;
  }

  bool WorkOrder::isFinished() const {
    return m_status == StatusFinished;
  }

  bool WorkOrder::isRedoing() const {
    return m_status == StatusRedoing;
  }

  bool WorkOrder::isRedone() const {
    return m_status == StatusRedone;
  }

  bool WorkOrder::isUndoing() const {
    return m_status == StatusUndoing;
  }

  bool WorkOrder::isUndone() const {
    return m_status == StatusUndone;
  }

  bool WorkOrder::isInStableState() const {
    // A queued action alone makes an order unstable, so one that merely waits to start can be
    // neither copied nor saved.
    return !isRedoing() && !isUndoing() && m_queuedAction == NoQueuedAction;
  }

  // Only these emit finished() once redone. An order undone before its redo ran, or while it
  // runs, or one undone for good, never would be, and a push may drop it: its waiter waited
  // for ever.
  bool WorkOrder::isOnItsWayToRedone() const {
    if (isRedone() || isFinished()) {
      return false;
    }
    // An order that is undoing with a redo queued counts, because asyncFinished() will replay that
    // redo. One that is redoing with an undo queued does not, as the undo follows at once.
    return (isRedoing() && m_queuedAction != QueuedUndo) || m_queuedAction == QueuedRedo;
  }

  WorkOrder::WorkOrderStatus WorkOrder::status() const {
    return m_status;
  }

  WorkOrder *WorkOrder::next() const {
    return m_nextWorkOrder;
  }

  WorkOrder *WorkOrder::previous() const {
    return m_previousWorkOrder;
  }

  // Sets this side of the link only; the neighbour's previous() has to be set as well. The pointer
  // is guarded, so after a neighbour's deletion it reads null and the walks in redo() and undo()
  // end there.
  void WorkOrder::setNext(WorkOrder *nextWorkOrder) {
    m_nextWorkOrder = nextWorkOrder;
  }

  void WorkOrder::setPrevious(WorkOrder *previousWorkOrder) {
    m_previousWorkOrder = previousWorkOrder;
  }

  ProgressBar *WorkOrder::progressBar() {
    return m_progressBar;
  }

  Project *WorkOrder::project() const {
    if (!m_project) {
      throw IException(IException::ProgrammerError,
                       tr("This work order no longer has a project."), TAVI_FILEINFO);
    }
    return m_project;
  }

  Directory *WorkOrder::directory() const {
    return project()->directory();
  }

  // A null list means that it has to be rebuilt. If one id of three is unknown to the project, the
  // partial list is discarded and null returned, and a later call tries again from the same ids.
  // No ids give an empty list, not null, so an order without images does not wait for any.
  ImageList *WorkOrder::imageList() {
    if (!m_images) {
      bool missingImages = false;
      ImageList *images = new ImageList;
      for (const QString &id : m_imageIds) {
        Image *image = project()->image(id);
        missingImages = missingImages || !image;
        images->append(image);
      }
      if (missingImages) {
        delete images;
      }
      else {
        m_images = images;
        listenForImageDestruction();
      }
    }
    return m_images;
  }

  const ImageList *WorkOrder::imageList() const {
    // A const call may still rebuild the list and write members, so const callers take turns. The
    // lock sits here and not in the overload called below, because locking a plain QMutex twice in
    // one thread deadlocks.
    QMutexLocker lock(m_transparentConstMutex.get());
    return const_cast<WorkOrder *>(this)->imageList();
  }

  QList<Control *> WorkOrder::controlList() {
    return m_controls;
  }

  QDateTime WorkOrder::executionTime() const {
    return m_executionTime;
  }

  QString WorkOrder::statusText() const {
    QString result = toString(m_status);
    // Zero means that no phase has been timed. Rounding comes before the split into minutes and
    // seconds, so 59.7 gives 1:00 and not 0:60, and 125.4 gives 2:05.
    if (m_secondsElapsed) {
      const int seconds = int(std::round(m_secondsElapsed));
      result += tr(" (elapsed: %1:%2)").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
    }
    return result;
  }

  QString WorkOrder::bestText() const {
    QString result = QUndoCommand::text().remove("&").remove("...");
    if (result.isEmpty()) {
      // The fallback turns Tavi::OpenListWorkOrder into "OpenList" and then "Open List". The
      // pattern wants a small letter or digit before the capital, so a run of capitals stays
      // together.
      result = QString(metaObject()->className()).remove("Tavi::").remove("WorkOrder");
      result.replace(QRegExp("([a-z0-9])([A-Z])"), "\\1 \\2");
      qWarning() << tr("WorkOrder::bestText(): Work order [%1] has no QUndoCommand text").arg(result);
    }
    return result;
  }

  void WorkOrder::save(QXmlStreamWriter &stream) const {
    // The check comes before the first write, so a refused order leaves no half-written element in
    // the stream.
    if (!isInStableState()) {
      throw IException(IException::UnclassifiedError,
                       tr("Can not store an unstable work order. The work order [%1] is currently "
                          "working")
                           .arg(bestText()),
                       TAVI_FILEINFO);
    }
    stream.writeStartElement("workOrder");
    stream.writeAttribute("actionText", QAction::text());
    stream.writeAttribute("undoText", QUndoCommand::text());
    stream.writeAttribute("executionTime", m_executionTime.toString(Qt::TextDate));
    stream.writeAttribute("type", metaObject()->className());
    stream.writeAttribute("status", toString(m_status));

    if (!m_imageIds.isEmpty()) {
      stream.writeStartElement("images");
      for (const QString &id : m_imageIds) {
        stream.writeStartElement("image");
        stream.writeAttribute("id", id);
        stream.writeEndElement();
      }
      stream.writeEndElement();
    }
    if (!m_internalData.isEmpty()) {
      stream.writeStartElement("internalDataValues");
      for (const QString &value : m_internalData) {
        stream.writeStartElement("dataValue");
        stream.writeAttribute("value", value);
        stream.writeEndElement();
      }
      stream.writeEndElement();
    }
    // ProjectContext is the only context besides none. A further one would need its own value here
    // and in the handler that reads it back.
    if (m_context != NoContext) {
      stream.writeStartElement("context");
      stream.writeAttribute("value", "ProjectContext");
      stream.writeEndElement();
    }
    stream.writeEndElement();
  }

  void WorkOrder::read(XmlStackedHandlerReader *xmlReader) {
    // The reader is given a raw pointer, so the handler is a member that lives on after this call.
    // It must last until the element is read; a second read() destroys the first handler.
    m_xmlHandler = std::make_unique<XmlHandler>(this);
    xmlReader->pushContentHandler(m_xmlHandler.get());
  }

  QString WorkOrder::toString(WorkOrderStatus status) {
    switch (status) {
      case StatusUnknown:
        return tr("Unknown");
      case StatusNotStarted:
        return tr("Not Started");
      case StatusRedoing:
        return tr("In Progress");
      case StatusRedone:
        return tr("Completed");
      case StatusUndoing:
        return tr("Undoing");
      case StatusUndone:
        return tr("Undone");
      case StatusFinished:
        return tr("Finished");
    }
    return QString();
  }

  WorkOrder::WorkOrderStatus WorkOrder::fromStatusString(QString statusString) {
    statusString = statusString.toUpper();
    // The loop relies on the status values running without gaps from StatusUnknown to
    // StatusFinished; a new status has to stay within that span. Case does not matter, and a text
    // that matches none gives StatusUnknown.
    for (int status = StatusUnknown; status <= StatusFinished; status++) {
      if (statusString == toString(WorkOrderStatus(status)).toUpper()) {
        return WorkOrderStatus(status);
      }
    }
    return StatusUnknown;
  }

  bool WorkOrder::execute() {
    if (createsCleanState()) {
      setStatus(StatusFinished);
    }
    m_executionTime = QDateTime::currentDateTime();
    // Makes a bar if there is none, which the unchecked use of m_progressBar below relies on.
    resetProgressBar();
    if (createsCleanState()) {
      setProgressToFinalText();
    }
    else {
      m_progressBar->setText(tr("Initializing..."));
    }
    return true;
  }

  QString WorkOrder::shortText(const WorkOrder *workOrder) {
    QString text = workOrder->bestText();
    // "Import" becomes "Impor...", while a text of five characters stays whole.
    if (text.count() > 5) {
      text = text.mid(0, 5) + "...";
    }
    return text;
  }

  void WorkOrder::showWaiting(const QString &text) {
    resetProgressBar();
    m_progressBar->setValue(m_progressBar->minimum());
    showText(text);
  }

  void WorkOrder::showText(const QString &text) {
    m_progressBar->setText(text);
    m_progressBar->update();
  }

  void WorkOrder::redo() {
    // A new request clears the mark of a failed undo, so the undo of an earlier order waits for
    // this one again.
    m_undoFailed = false;
    if (!isInStableState()) {
      m_queuedAction = QueuedRedo;
    }
    if (isRedone()) {
      setProgressToFinalText();
      return;
    }

    WorkOrder *awaited = nullptr;
    // Only the nearest order in the way is awaited. When it finishes, attemptQueuedAction() calls
    // redo() again, which repeats the search: with A and B both under way, C waits for B first and
    // then, if need be, for A. The connection outlives the wait, but a later signal finds nothing
    // queued and does nothing.
    for (WorkOrder *earlier = previous(); earlier && !awaited; earlier = earlier->previous()) {
      if (earlier->isOnItsWayToRedone() && dependsOn(earlier)) {
        awaited = earlier;
        connect(earlier, SIGNAL(finished(WorkOrder *)), this, SLOT(attemptQueuedAction()),
                Qt::UniqueConnection);
      }
    }
    const bool missingImages = !imageList();
    if (missingImages) {
      connect(project(), SIGNAL(imagesAdded(ImageList *)), this, SLOT(attemptQueuedAction()),
              Qt::UniqueConnection);
    }
    if ((awaited || missingImages) && !isRedoing() && !isUndoing()) {
      m_queuedAction = QueuedRedo;
      showWaiting(awaited ? tr("Wait for [%1]").arg(shortText(awaited)) : tr("Wait for images"));
    }
    // A busy order was queued at the top, a waiting one just above, and both stop here. A replay
    // gets past because attemptQueuedAction() empties the queue before it calls.
    if (m_queuedAction != NoQueuedAction) {
      return;
    }

    const WorkOrderStatus before = m_status;
    setStatus(StatusRedoing);
    resetProgressBar();
    showText(tr("Starting..."));
    m_elapsedTimer = std::make_unique<QElapsedTimer>();
    m_elapsedTimer->start();
    try {
      syncRedo();
    }
    catch (...) {
      abandonPhase(before);
      throw;
    }
    showText(tr("Running..."));
    startAsync(&WorkOrder::asyncRedo);
  }

  void WorkOrder::undo() {
    m_undoFailed = false;
    if (!isInStableState()) {
      m_queuedAction = QueuedUndo;
    }
    if (isUndone() || m_status == StatusNotStarted) {
      // Nothing runs and nothing is to be undone: the redo it waited to start is off.
      m_queuedAction = NoQueuedAction;
      setProgressToFinalText();
      return;
    }

    WorkOrder *awaited = nullptr;
    // A later order that is already redone blocks as well as a running one, so that the newest is
    // undone first. With A, B and C redone and undo() called on C, B and A in turn, C starts, B
    // waits for C and A waits for B.
    for (WorkOrder *later = next(); later && !awaited; later = later->next()) {
      if (!later->isUndone() && !later->isFinished() && later->m_status != StatusNotStarted &&
          !later->m_undoFailed) {
        awaited = later;
        connect(later, SIGNAL(finished(WorkOrder *)), this, SLOT(attemptQueuedAction()),
                Qt::UniqueConnection);
        m_queuedAction = QueuedUndo;
      }
    }
    // While a phase of this order runs, the bar belongs to that phase, so the waiting text is left
    // out.
    if (awaited && !isUndoing() && !isRedoing()) {
      showWaiting(tr("Undo after [%1]").arg(shortText(awaited)));
    }
    if (m_queuedAction != NoQueuedAction) {
      return;
    }

    const WorkOrderStatus before = m_status;
    setStatus(StatusUndoing);
    resetProgressBar();
    showText(tr("Starting Undo..."));
    m_elapsedTimer = std::make_unique<QElapsedTimer>();
    m_elapsedTimer->start();
    try {
      syncUndo();
    }
    catch (...) {
      abandonPhase(before);
      // Without this mark, the orders that look again after the failure would find this one still
      // redone and wait for it once more.
      m_undoFailed = true;
      throw;
    }
    showText(tr("Undoing..."));
    startAsync(&WorkOrder::asyncUndo);
  }

  // No phase follows a synchronous one that failed, so nothing would end the busy state: the
  // order would be unsaveable, and waited for by later orders and the closing project, for good.
  void WorkOrder::abandonPhase(WorkOrderStatus before) {
    // The guarded pointer becomes null with the deletion, so the next resetProgressBar() makes a
    // fresh timer.
    delete m_progressBarUpdateTimer;
    m_elapsedTimer.reset();
    // The final text depends on the status, so the status goes back first: a redo that failed from
    // undone shows "Undone", an undo that failed from redone shows "Finished".
    setStatus(before);
    setProgressToFinalText();
  }

  void WorkOrder::startAsync(void (WorkOrder::*phase)()) {
    // The hand-over has to be marked before the task exists, since a pool thread may start it at
    // once. The member pointer still calls virtually, so the derived class's override of the phase
    // runs.
    handOffFrom(this);
    m_futureWatcher->setFuture(QtConcurrent::run(this, &WorkOrder::runAsync, phase));
  }

  // The error of an asynchronous phase is the phase's own to report.
  void WorkOrder::runAsync(void (WorkOrder::*phase)()) {
    handOffTo(this);
    try {
      (this->*phase)();
    }
    catch (...) {
    }
    // Reached after an exception too. The watcher then sees a normal end, and asyncFinished() goes
    // on as it does after a phase that succeeded.
    handOffFrom(this);
  }

  void WorkOrder::asyncFinished() {
    handOffTo(this);
    delete m_progressBarUpdateTimer;
    // The direction is noted before the status changes. The post-synchronous phase still sees the
    // order as redoing or undoing.
    const bool undoing = isUndoing();
    if (undoing) {
      postSyncUndo();
    }
    else {
      postSyncRedo();
    }
    // The status is set without setStatus(), whose signal would come too early: listeners that ask
    // for statusText() on statusChanged() are to find the new elapsed time.
    m_status = undoing ? StatusUndone : StatusRedone;
    if (m_elapsedTimer) {
      m_secondsElapsed = m_elapsedTimer->elapsed() / 1000.0;
      m_elapsedTimer.reset();
    }
    emit statusChanged(this);
    setProgressToFinalText();
    // Waiting orders are told before this order's own queue is replayed. If an undo is queued here
    // and a later order starts its redo on this signal, the undo then finds that order running and
    // waits for it.
    emit finished(this);
    attemptQueuedAction();
  }

  // Run from the end of another phase or from newly added images, so nobody asked for the
  // phase that fails here: the error went on into the event loop, past the rest of the phase
  // that ended, and the orders waiting for this one waited for good.
  void WorkOrder::attemptQueuedAction() {
    const QueuedAction queued = m_queuedAction;
    // The queue is emptied first, because redo() and undo() take a queued action as a reason not
    // to start. A request already met is dropped: a redo queued during a running redo finds the
    // order redone.
    m_queuedAction = NoQueuedAction;
    try {
      if (queued == QueuedRedo && !isRedone()) {
        redo();
      }
      else if (queued == QueuedUndo && !isUndone()) {
        undo();
      }
    }
    catch (IException &e) {
      const QString failure =
          queued == QueuedRedo ? tr("Unable to redo [%1]") : tr("Unable to undo [%1]");
      project()->warn(failure.arg(bestText()) + "\n" + e.toString());
      emit finished(this);
    }
  }

  void WorkOrder::setStatus(WorkOrderStatus status) {
    m_status = status;
    emit statusChanged(this);
  }

  void WorkOrder::addCloneToProject() {
    project()->addToProject(clone());
  }

  void WorkOrder::listenForImageDestruction() {
    // The ids are rebuilt from the list, which must not be null; null entries in it are passed
    // over. Unique connections keep a second call for the same images from connecting them twice.
    m_imageIds.clear();
    for (Image *image : *m_images) {
      if (image) {
        m_imageIds.append(image->id());
        connect(image, SIGNAL(destroyed(QObject *)), this, SLOT(clearImageList()),
                Qt::UniqueConnection);
      }
    }
  }

  void WorkOrder::clearImageList() {
    // Only the list goes; the ids stay, so imageList() can rebuild it once the project has the
    // images again. When several images are destroyed, the later calls delete a null pointer,
    // which does nothing.
    delete m_images;
  }

  void WorkOrder::setCreatesCleanState(bool createsCleanState) {
    m_createsCleanState = createsCleanState;
  }

  void WorkOrder::setModifiesDiskState(bool changesProjectOnDisk) {
    m_modifiesDiskState = changesProjectOnDisk;
  }

  QStringList WorkOrder::internalData() const {
    return m_internalData;
  }

  void WorkOrder::setInternalData(QStringList data) {
    m_internalData = data;
  }

  int WorkOrder::progressMin() const {
    return m_progressRangeMinValue;
  }

  int WorkOrder::progressMax() const {
    return m_progressRangeMaxValue;
  }

  int WorkOrder::progressValue() const {
    return m_progressValue;
  }

  void WorkOrder::setProgressRange(int minValue, int maxValue) {
    // The bounds are two separate stores, so a timer tick may see one new and one old. The next
    // tick of the running phase puts that right.
    m_progressRangeMinValue = minValue;
    m_progressRangeMaxValue = maxValue;
  }

  void WorkOrder::setProgressValue(int value) {
    m_progressValue = value;
  }

  // A derived class overrides just the phases it needs. An empty asynchronous phase still goes
  // through the pool, so the order is not redone when redo() returns.
  void WorkOrder::syncRedo() {}
  void WorkOrder::asyncRedo() {}
  void WorkOrder::postSyncRedo() {}
  void WorkOrder::syncUndo() {}
  void WorkOrder::asyncUndo() {}
  void WorkOrder::postSyncUndo() {}

  void WorkOrder::resetProgressBar() {
    // A bar left from the last phase is used again, so its pending removal is called off;
    // otherwise it would vanish during the new phase.
    delete m_progressBarDeletionTimer;
    if (!m_progressBar) {
      m_progressBar = new ProgressBar;
      emit creatingProgress(this);
    }
    if (!m_progressBarUpdateTimer) {
      m_progressBarUpdateTimer = new QTimer;
      connect(m_progressBarUpdateTimer, SIGNAL(timeout()), this, SLOT(updateProgress()));
      m_progressBarUpdateTimer->start(100);
    }
    m_progressRangeMinValue = 0;
    m_progressRangeMaxValue = 100;
    m_progressValue = 0;
  }

  void WorkOrder::setProgressToFinalText() {
    if (!m_progressBar) {
      return;
    }
    if (isRedone()) {
      m_progressBar->setText(tr("Finished"));
    }
    else if (isUndone() || m_status == StatusNotStarted) {
      m_progressBar->setText(tr("Undone"));
    }
    // A range of 0 to 0 is Qt's busy indicator, which has no end to stand at, so it gets a real
    // range before it is filled.
    if (m_progressBar->minimum() != 0 || m_progressBar->maximum() != 0) {
      m_progressBar->setValue(m_progressBar->maximum());
    }
    else {
      m_progressBar->setRange(0, 100);
      m_progressBar->setValue(100);
    }
    delete m_progressBarDeletionTimer;
    m_progressBarDeletionTimer = new QTimer;
    m_progressBarDeletionTimer->setSingleShot(true);
    connect(m_progressBarDeletionTimer, SIGNAL(timeout()), this, SLOT(deleteProgress()));
    m_progressBarDeletionTimer->start(5000);
    m_progressBar->update();
  }

  void WorkOrder::deleteProgress() {
    if (m_progressBar) {
      ProgressBar *progress = m_progressBar;
      // The member is cleared before the signal and the bar deleted after it: listeners already
      // get null from progressBar(), while the widget itself still exists.
      m_progressBar = nullptr;
      emit deletingProgress(this);
      delete progress;
    }
  }

  void WorkOrder::updateProgress() {
    // The timer also ticks while an order merely waits or has just been executed. The status check
    // keeps it from changing the bar then.
    if (m_progressBar && (isRedoing() || isUndoing())) {
      m_progressBar->setRange(m_progressRangeMinValue, m_progressRangeMaxValue);
      m_progressBar->setValue(m_progressValue);
    }
  }
}
