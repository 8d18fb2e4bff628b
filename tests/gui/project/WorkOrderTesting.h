#ifndef WorkOrderTesting_h
#define WorkOrderTesting_h

#include <memory>

#include <QSemaphore>
#include <QStringList>
#include <QThread>

#include "IException.h"
#include "WorkOrder.h"

namespace Tavi {
  namespace Testing {
    /**
     * A work order whose asynchronous phases wait until the test releases
     * them, and that records which phases ran on which kind of thread.
     */
    class SlowWorkOrder : public WorkOrder {
      public:
        SlowWorkOrder(Project *project, const QString &undoText, bool dependent = true)
            : WorkOrder(project), m_dependent(dependent) {
          QUndoCommand::setText(undoText);
        }
        SlowWorkOrder(const SlowWorkOrder &other)
            : WorkOrder(other), m_dependent(other.m_dependent), m_throwAsync(other.m_throwAsync),
              m_throwSync(other.m_throwSync) {}

        //! A held phase is let go first, as a real one ends by itself: a dropped order waits for it.
        ~SlowWorkOrder() override {
          letGo();
          waitForAsyncPhase();
        }

        SlowWorkOrder *clone() const override { return new SlowWorkOrder(*this); }
        bool dependsOn(WorkOrder *) const override { return m_dependent; }

        void release(int phases = 1) { m_gate.release(phases); }
        //! Every phase from now on runs through, as a real one ends by itself.
        void letGo() { m_gate.release(1 << 16); }
        void setThrowInAsync(bool throwAsync) { m_throwAsync = throwAsync; }
        void setThrowInSync(bool throwSync) { m_throwSync = throwSync; }
        bool throwsInSync() const { return m_throwSync; }
        void setDiskChanging(bool changing) { setModifiesDiskState(changing); }
        void setCleanState(bool clean) { setCreatesCleanState(clean); }
        void setStored(const QStringList &data) { setInternalData(data); }
        QStringList stored() const { return internalData(); }

        QStringList phases;
        bool asyncOnPoolThread = true;
        //! A log outside the work order that outlives it, when given.
        std::shared_ptr<QStringList> outsideLog;

      protected:
        void syncRedo() override { noteOrThrow("syncRedo"); }
        void asyncRedo() override { waitAndNote("asyncRedo"); }
        void postSyncRedo() override { note("postSyncRedo"); }
        void syncUndo() override { noteOrThrow("syncUndo"); }
        void asyncUndo() override { waitAndNote("asyncUndo"); }
        void postSyncUndo() override { note("postSyncUndo"); }

      private:
        void note(const QString &phase) {
          phases << phase;
          if (outsideLog) {
            *outsideLog << phase;
          }
        }
        void noteOrThrow(const QString &phase) {
          note(phase);
          if (m_throwSync) {
            throw IException(IException::UnclassifiedError, "the phase failed", TAVI_FILEINFO);
          }
        }
        void waitAndNote(const QString &phase) {
          m_gate.acquire();
          asyncOnPoolThread = asyncOnPoolThread && QThread::currentThread() != thread();
          note(phase);
          if (m_throwAsync) {
            throw IException(IException::UnclassifiedError, "the phase failed", TAVI_FILEINFO);
          }
        }

        QSemaphore m_gate;
        bool m_dependent;
        bool m_throwAsync = false;
        bool m_throwSync = false;
    };
  }
}

#endif
