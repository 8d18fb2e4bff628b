#ifndef WriteBehindQueue_h
#define WriteBehindQueue_h

#include <QList>

#include <atomic>
#include <memory>
#include <mutex>

#include "PixelType.h"

namespace Tavi {
  class Buffer;
  class IException;
  class QueuedCopy;

  /**
   * The queue of write-behind: copies of written buffers waiting for the
   * background writer, oldest first, the written copies kept for reuse, and
   * the first failure of a writer, waiting to be raised at the caller's next
   * call.
   *
   * Ownership: the queue owns every copy in it and every spare copy; a
   * writer owns the copies it took until it hands them back (`recycle` once
   * their bytes are in the file or in the chunk cache, `putBack` when it
   * could not write them). Copies still queued when the queue is destroyed
   * are deleted unwritten.
   *
   * Locks: the queue, the spares and the failure are guarded by the queue's
   * own mutex, taken by the caller's thread and by the writer; it is never
   * held while a copy is converted or written. The slabs that new copies are
   * carved from are the caller's thread's alone (`copyFor`).
   */
  class WriteBehindQueue {
    public:
      WriteBehindQueue();
      ~WriteBehindQueue();

      /**
       * A copy of the buffer's shape whose stored elements are still to be
       * set: a spare one where the oldest spare has that shape, else a new
       * one. With pieces > 0 a whole line is split into that many pieces of
       * pieceSamples each (see splitFits). Caller's thread only.
       */
      QueuedCopy *copyFor(const Buffer &buffer, PixelType type, int pieces, int pieceSamples);
      //! Whether a line split into that many pieces fits the regions of one slab.
      static bool splitFits(int pieces, int pieceSamples, PixelType type);

      //! Queues the copy last; returns how many are queued now.
      int append(QueuedCopy *copy);
      //! How many copies are queued; asked without the lock, at every read among others.
      int count() const {
        return m_count;
      }
      //! Takes every queued copy, oldest first; the queue is left empty.
      QList<QueuedCopy *> takeAll();
      //! Queues copies that a writer could not write in front of the others, in their order.
      void putBack(QList<QueuedCopy *> &unwritten);
      //! Keeps written copies for the next ones as far as the budget goes, deletes the rest; takes them all.
      void recycle(QList<QueuedCopy *> &written);

      //! Keeps the first failure of a writer; later ones are dropped until it is taken.
      void noteFailure(const IException &failure);
      //! Whether a failure waits; asked without the lock at every call.
      bool hasFailed() const {
        return m_failed;
      }
      //! The waiting failure, or null; none waits afterwards.
      std::unique_ptr<IException> takeFailure();

    private:
      WriteBehindQueue(const WriteBehindQueue &) = delete;
      WriteBehindQueue &operator=(const WriteBehindQueue &) = delete;

      QueuedCopy *newCopy(const Buffer &buffer, PixelType type);
      QueuedCopy *newSplitCopy(const Buffer &buffer, PixelType type, int pieces, int pieceSamples);
      std::shared_ptr<char> newSlab();

      mutable std::mutex m_mutex;
      QList<QueuedCopy *> m_queued;
      //! The size of m_queued, set with it under the lock.
      std::atomic<int> m_count;
      QList<QueuedCopy *> m_spares;
      qint64 m_spareBytes;
      std::unique_ptr<IException> m_failure;
      std::atomic<bool> m_failed;

      // The caller's thread's alone.
      std::shared_ptr<char> m_slab;
      size_t m_slabUsed;
      std::shared_ptr<char> m_splitSlab;
      int m_splitSlabPieces;
      size_t m_splitSlabUsed;
  };
}

#endif
