#ifndef TreeModelFixtures_h
#define TreeModelFixtures_h

#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent>

#include "AbstractTreeModel.h"

namespace Tavi {
  namespace Testing {
    using ZeruRir::AbstractTreeModel;

    //! Waits until the model neither rebuilds nor filters and its notifications are in.
    inline bool settle(AbstractTreeModel &model, int milliseconds = 60000) {
      const bool idle = QTest::qWaitFor(
          [&]() { return !model.isFiltering() && !model.isRebuilding(); }, milliseconds);
      QCoreApplication::processEvents();
      return idle && !model.isFiltering() && !model.isRebuilding();
    }

    /**
     * Holds the global pool's one thread until released, so that work
     * handed to the pool waits: a test can look at a model whose pass has
     * started but not yet run. Restores the pool's size when it goes.
     */
    class PoolBlocker {
      public:
        PoolBlocker() : m_threads(QThreadPool::globalInstance()->maxThreadCount()) {
          QThreadPool::globalInstance()->waitForDone();
          QThreadPool::globalInstance()->setMaxThreadCount(1);
          m_blocker = QtConcurrent::run([this]() {
            m_started.release();
            m_go.acquire();
          });
          m_started.acquire();
        }

        ~PoolBlocker() {
          release();
          QThreadPool::globalInstance()->waitForDone();
          QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
        }

        void release() {
          if (!m_released) {
            m_released = true;
            m_go.release();
            m_blocker.waitForFinished();
          }
        }

      private:
        int m_threads;
        bool m_released = false;
        QSemaphore m_started;
        QSemaphore m_go;
        QFuture<void> m_blocker;
    };
  }
}

#endif
