#ifndef BufferToChunkWriter_h
#define BufferToChunkWriter_h

#include <QElapsedTimer>
#include <QList>
#include <QRunnable>

#include "CubeIoHandler.h"

namespace Tavi {
  class QueuedCopy;

  /**
   * One batch of write-behind: takes over the copies queued so far and
   * writes them into the handler's chunks on the handler's thread pool,
   * while the program goes on computing.
   *
   * It holds the handler's data file mutex for its whole life: it takes it
   * when it is made, in the caller's thread, and gives it back when it is
   * destroyed, in the pool's thread, after its run. So at most one writer
   * exists per handler, a read waits for a running writer, and while a
   * writer lives it alone touches the handler's chunk cache.
   *
   * A failure is kept in the handler's queue and raised at the caller's
   * next call; the copies the writer could not write go back to the front
   * of the queue, in their order. Its destruction adjusts the handler's
   * flush threshold by how long the batch took, so that batches stay near
   * 100 ms, and within maximumBatchBytes of copies: on a fast file system
   * 100 ms of copies is tens of megabytes held for no gain, since the
   * copies of one batch are written while the next one fills.
   */
  class CubeIoHandler::BufferToChunkWriter : public QRunnable {
    public:
      //! The flush threshold's bounds.
      static const int minimumThreshold = 32;
      static const int maximumThreshold = 5000;
      //! The bytes of copies a batch grows to at most, one write-queue slab (but minimumThreshold copies).
      static const qint64 maximumBatchBytes = 4 * 1024 * 1024;

      BufferToChunkWriter(CubeIoHandler *handler, QList<QueuedCopy *> buffers);
      ~BufferToChunkWriter() override;

      void run() override;

    private:
      CubeIoHandler *m_handler;
      QList<QueuedCopy *> m_buffers;
      //! The bytes of the batch's first copy, the size of its copies in a pass.
      qint64 m_copyBytes;
      QElapsedTimer m_timer;
  };
}

#endif
