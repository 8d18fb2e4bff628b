#include "WriteBehindQueue.h"

#include "IException.h"
#include "QueuedCopy.h"
#include "SpareMemory.h"

namespace Tavi {
  namespace {
    //! Bytes of written copies kept for reuse.
    const qint64 maximumSpareBytes = 32 * 1024 * 1024;
    /*
     * Copies are small and many, and a new cube's first ones are fresh
     * memory: carved from slabs in large pages, they cost a page fault per
     * slab instead of one per copy.
     */
    const size_t slabBytes = 4 * 1024 * 1024;
    const size_t copyAlignment = 64;

    size_t slotFor(qint64 bytes) {
      return (size_t(bytes) + copyAlignment - 1) & ~(copyAlignment - 1);
    }

    bool sameShape(const Buffer &a, const Buffer &b) {
      return a.SampleDimension() == b.SampleDimension() &&
             a.LineDimension() == b.LineDimension() && a.BandDimension() == b.BandDimension();
    }
  }

  WriteBehindQueue::WriteBehindQueue()
      : m_count(0), m_spareBytes(0), m_failed(false), m_slabUsed(0), m_splitSlabPieces(0),
        m_splitSlabUsed(0) {
  }

  WriteBehindQueue::~WriteBehindQueue() {
    qDeleteAll(m_queued);
    qDeleteAll(m_spares);
  }

  QueuedCopy *WriteBehindQueue::copyFor(const Buffer &buffer, PixelType type, int pieces,
                                         int pieceSamples) {
    {
      // The oldest spare first: spares come back in the order they were
      // written, so that split copies taken in that order keep their pieces
      // one after another.
      std::lock_guard<std::mutex> locker(m_mutex);
      if (!m_spares.isEmpty() && sameShape(*m_spares.first(), buffer) &&
          m_spares.first()->pieceCount() == pieces) {
        QueuedCopy *spare = m_spares.takeFirst();
        m_spareBytes -= spare->byteCount();
        return spare;
      }
    }
    return pieces > 0 ? newSplitCopy(buffer, type, pieces, pieceSamples) : newCopy(buffer, type);
  }

  bool WriteBehindQueue::splitFits(int pieces, int pieceSamples, PixelType type) {
    // Each column's region must hold at least one piece, or the pieces of
    // neighbouring columns would overlap.
    return pieces > 0 &&
           slotFor(QueuedCopy::byteCount(pieceSamples, type)) <=
               (slabBytes / size_t(pieces) & ~(copyAlignment - 1));
  }

  QueuedCopy *WriteBehindQueue::newCopy(const Buffer &buffer, PixelType type) {
    const size_t slot = slotFor(QueuedCopy::byteCount(buffer.size(), type));
    if (slot == 0 || slot > slabBytes / 16) {
      return new QueuedCopy(buffer.SampleDimension(), buffer.LineDimension(),
                            buffer.BandDimension(), type, nullptr, nullptr);
    }
    if (!m_slab || m_slabUsed + slot > slabBytes) {
      m_slab = newSlab();
      m_slabUsed = 0;
    }
    char *bytes = m_slab.get() + m_slabUsed;
    m_slabUsed += slot;
    return new QueuedCopy(buffer.SampleDimension(), buffer.LineDimension(),
                          buffer.BandDimension(), type, m_slab, bytes);
  }

  QueuedCopy *WriteBehindQueue::newSplitCopy(const Buffer &buffer, PixelType type, int pieces,
                                             int pieceSamples) {
    const size_t slot = slotFor(QueuedCopy::byteCount(pieceSamples, type));
    const size_t columnStride = slabBytes / size_t(pieces) & ~(copyAlignment - 1);
    if (!m_splitSlab || m_splitSlabPieces != pieces || m_splitSlabUsed + slot > columnStride) {
      m_splitSlab = newSlab();
      m_splitSlabPieces = pieces;
      m_splitSlabUsed = 0;
    }
    char *first = m_splitSlab.get() + m_splitSlabUsed;
    m_splitSlabUsed += slot;
    return new QueuedCopy(buffer.SampleDimension(), type, pieces, pieceSamples, m_splitSlab,
                          first, columnStride);
  }

  std::shared_ptr<char> WriteBehindQueue::newSlab() {
    return std::shared_ptr<char>(SpareMemory::slab(slabBytes),
                                 [](char *bytes) { SpareMemory::keepSlab(bytes, slabBytes); });
  }

  int WriteBehindQueue::append(QueuedCopy *copy) {
    std::lock_guard<std::mutex> locker(m_mutex);
    m_queued.append(copy);
    m_count = m_queued.size();
    return m_count;
  }

  QList<QueuedCopy *> WriteBehindQueue::takeAll() {
    QList<QueuedCopy *> all;
    std::lock_guard<std::mutex> locker(m_mutex);
    all.swap(m_queued);
    m_count = 0;
    return all;
  }

  void WriteBehindQueue::putBack(QList<QueuedCopy *> &unwritten) {
    std::lock_guard<std::mutex> locker(m_mutex);
    unwritten.append(m_queued);
    m_queued.swap(unwritten);
    unwritten.clear();
    m_count = m_queued.size();
  }

  void WriteBehindQueue::recycle(QList<QueuedCopy *> &written) {
    // A pass writes buffers of one shape; keeping written copies spares an
    // allocation, and the page faults of fresh memory, for every write.
    QList<QueuedCopy *> surplus;
    {
      std::lock_guard<std::mutex> locker(m_mutex);
      for (QueuedCopy *copy : written) {
        if (m_spareBytes + copy->byteCount() <= maximumSpareBytes) {
          m_spares.append(copy);
          m_spareBytes += copy->byteCount();
        }
        else {
          surplus.append(copy);
        }
      }
    }
    written.clear();
    qDeleteAll(surplus);
  }

  void WriteBehindQueue::noteFailure(const IException &failure) {
    std::lock_guard<std::mutex> locker(m_mutex);
    if (!m_failure) {
      m_failure.reset(new IException(failure));
      m_failed = true;
    }
  }

  std::unique_ptr<IException> WriteBehindQueue::takeFailure() {
    std::lock_guard<std::mutex> locker(m_mutex);
    m_failed = false;
    return std::move(m_failure);
  }
}
