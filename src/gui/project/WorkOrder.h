#ifndef WorkOrder_h
#define WorkOrder_h

#include <atomic>
#include <memory>

#include <QAction>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QUndoCommand>

class QTimer;
class QXmlStreamWriter;

namespace Tavi {
  class Control;
  class Directory;
  class ImageList;
  class ProgressBar;
  class Project;
  class XmlStackedHandlerReader;

  /**
   * One user command on a project: a menu action and an undoable command at
   * once. Triggering the action hands a clone to the project, which runs
   * execute() (dialogs, choices recorded in the internal data) and pushes
   * it on its undo stack. Redo and undo each run a synchronous phase on the
   * GUI thread, one asynchronous phase on the global thread pool and a
   * post-synchronous phase back on the GUI thread. A work order waits for
   * earlier orders it depends on before it redoes and for later running
   * ones before it undoes; a request made while it is busy is queued (the
   * latest wins) and replayed when it finishes. It waits only for earlier
   * orders on their way to redone (isOnItsWayToRedone()), never for one
   * undone, or undone before or while it ran: its finished() may never
   * come, and the undo stack drops it at the next push. An undo of an
   * order that waits to start takes back its queued redo. A queued redo or
   * undo whose synchronous phase raises leaves the order as it was, its
   * error among the project's warnings, and emits finished(): nobody called
   * for it to hear of the error, and its waiters look again. An order whose
   * undo failed is passed over by the undo of an earlier one, as one whose
   * redo failed is by a later redo.
   *
   * Threads: everything but the asynchronous phases runs on the GUI thread.
   * Those phases may only call setProgressRange() and setProgressValue(),
   * whose atomic ints the GUI thread's 100 ms timer copies into the bar
   * while the phase runs. An exception in an asynchronous phase stays
   * inside its task. The pool and the watcher order the phases inside Qt;
   * the hand-overs are told to the thread sanitizer through the work order
   * itself (ThreadHandOff.h).
   *
   * Lifetime: the project lets the undone orders that a push drops from its
   * undo stack end their phases first (with the undo queued behind a
   * running redo), and its end waits for every order on the stack. A work
   * order deleted otherwise while a phase of it runs (a clear() of a stack
   * of one's own) waits in its destructor for the phase, but a derived
   * class's members are gone by then: a derived class whose asynchronous
   * phases use its own members calls waitForAsyncPhase() first in its
   * destructor. The phase was called through the object's virtual table,
   * which each destructor on the way down resets to its own class's, so a
   * class derived from such a one (a test's among them) waits first too.
   */
  class WorkOrder : public QAction, public QUndoCommand {
      Q_OBJECT

    public:
      enum Context {
        NoContext = 0,
        ProjectContext = 1
      };

      enum WorkOrderStatus {
        StatusUnknown = 0,
        StatusNotStarted = 1,
        StatusRedoing = 2,
        StatusRedone = 3,
        StatusUndoing = 4,
        StatusUndone = 5,
        StatusFinished = 6
      };

      enum QueuedAction {
        NoQueuedAction = 0,
        QueuedRedo = 1,
        QueuedUndo = 2
      };

      explicit WorkOrder(Project *project);
      ~WorkOrder() override;

      virtual WorkOrder *clone() const = 0;

      virtual bool isExecutable(Context context);
      virtual bool isExecutable(QList<Control *> controls);
      virtual bool isExecutable(ImageList *images);

      using QAction::setData;
      virtual void setData(Context context);
      virtual void setData(ImageList *images);
      virtual void setData(QList<Control *> controls);

      //! False for an earlier work order this one need not wait for.
      virtual bool dependsOn(WorkOrder *other) const;

      bool createsCleanState() const;
      bool modifiesDiskState() const;
      bool isFinished() const;
      bool isRedoing() const;
      bool isRedone() const;
      bool isUndoing() const;
      bool isUndone() const;
      //! Neither redoing nor undoing, and nothing queued.
      bool isInStableState() const;
      /**
       * Not redone yet but going to be: redoing with no undo asked for
       * since, or with a redo queued. Later orders wait for these alone.
       */
      bool isOnItsWayToRedone() const;
      WorkOrderStatus status() const;

      WorkOrder *next() const;
      WorkOrder *previous() const;
      void setNext(WorkOrder *nextWorkOrder);
      void setPrevious(WorkOrder *previousWorkOrder);

      ProgressBar *progressBar();
      Project *project() const;
      Directory *directory() const;
      //! The work order's images, rebuilt from their ids; null while one is not in the project.
      ImageList *imageList();
      const ImageList *imageList() const;
      QList<Control *> controlList();
      QDateTime executionTime() const;
      QString statusText() const;
      //! The undo text without "&" and "...", or else the spaced class name.
      QString bestText() const;

      void save(QXmlStreamWriter &stream) const;
      void read(XmlStackedHandlerReader *xmlReader);

      static QString toString(WorkOrderStatus status);
      static WorkOrderStatus fromStatusString(QString statusString);

    public slots:
      virtual bool execute();
      void redo() override;
      void undo() override;

    signals:
      void creatingProgress(WorkOrder *);
      void deletingProgress(WorkOrder *);
      void finished(WorkOrder *);
      void statusChanged(WorkOrder *);

    protected:
      WorkOrder(const WorkOrder &other);

      void setCreatesCleanState(bool createsCleanState);
      void setModifiesDiskState(bool changesProjectOnDisk);
      QStringList internalData() const;
      void setInternalData(QStringList data);

      int progressMin() const;
      int progressMax() const;
      int progressValue() const;
      void setProgressRange(int minValue, int maxValue);
      void setProgressValue(int value);

      //! Returns once no asynchronous phase of this work order runs; takes the order back over.
      void waitForAsyncPhase();

      virtual void syncRedo();
      virtual void asyncRedo();
      virtual void postSyncRedo();
      virtual void syncUndo();
      virtual void asyncUndo();
      virtual void postSyncUndo();

    protected slots:
      void addCloneToProject();

    private slots:
      void attemptQueuedAction();
      void asyncFinished();
      void clearImageList();
      void deleteProgress();
      void updateProgress();

    private:
      class XmlHandler;

      void listenForImageDestruction();
      void resetProgressBar();
      void setProgressToFinalText();
      void setStatus(WorkOrderStatus status);
      //! Shows a text on the bar at its minimum and repaints it.
      void showWaiting(const QString &text);
      void showText(const QString &text);
      //! The awaited work order's text for a waiting message, cut after 5 characters.
      static QString shortText(const WorkOrder *workOrder);
      //! After a synchronous phase raised: the status it started from, the bar's last text.
      void abandonPhase(WorkOrderStatus before);
      //! Runs a phase on the global thread pool under the watcher, keeping its errors inside.
      void startAsync(void (WorkOrder::*phase)());
      //! The task on the pool: takes the work order over, runs the phase, hands it back.
      void runAsync(void (WorkOrder::*phase)());
      void connectOwnSignals();

      bool m_createsCleanState;
      bool m_modifiesDiskState;
      WorkOrderStatus m_status;
      QueuedAction m_queuedAction;
      //! Written by an asynchronous phase while the GUI thread's timer reads them.
      std::atomic<int> m_progressRangeMinValue;
      std::atomic<int> m_progressRangeMaxValue;
      std::atomic<int> m_progressValue;
      Context m_context;
      QStringList m_imageIds;
      QPointer<ImageList> m_images;
      QList<Control *> m_controls;
      QStringList m_internalData;
      QPointer<WorkOrder> m_nextWorkOrder;
      QPointer<WorkOrder> m_previousWorkOrder;
      QPointer<Project> m_project;
      std::unique_ptr<QMutex> m_transparentConstMutex;
      QDateTime m_executionTime;
      QPointer<QFutureWatcher<void>> m_futureWatcher;
      QPointer<ProgressBar> m_progressBar;
      QPointer<QTimer> m_progressBarUpdateTimer;
      QPointer<QTimer> m_progressBarDeletionTimer;
      std::unique_ptr<QElapsedTimer> m_elapsedTimer;
      double m_secondsElapsed;
      //! Its last undo raised and nothing was asked of it since: earlier orders' undos pass it over.
      bool m_undoFailed = false;
      std::unique_ptr<XmlHandler> m_xmlHandler;
  };
}

// The history tree keeps the work order of each row in the row's data.
Q_DECLARE_METATYPE(Tavi::WorkOrder *)

#endif
