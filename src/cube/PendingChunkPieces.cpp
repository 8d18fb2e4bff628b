/*
 * Tracks, per chunk, a front made of stored bytes followed by waiting bytes. A caller asks follows
 * before append, writes out the waiting pieces, then calls markStored, which moves the boundary
 * between the two parts.
 */
#include "PendingChunkPieces.h"

namespace Tavi {
  bool PendingChunkPieces::follows(qint64 chunkIndex, int offset) const {
    const auto front = m_fronts.constFind(chunkIndex);
    if (front == m_fronts.constEnd()) {
      return offset == 0;
    }
    // With 4096 bytes stored and 1024 waiting, only offset 5120 follows; a gap or an overlap is
    // refused.
    return offset == front->storedBytes + front->waitingBytes;
  }

  bool PendingChunkPieces::holds(qint64 chunkIndex) const {
    return m_fronts.contains(chunkIndex);
  }

  QList<qint64> PendingChunkPieces::chunks() const {
    return m_fronts.keys();
  }

  QList<qint64> PendingChunkPieces::waitingChunks() const {
    QList<qint64> waiting;
    for (auto front = m_fronts.constBegin(); front != m_fronts.constEnd(); ++front) {
      if (front->waitingBytes > 0) {
        waiting.append(front.key());
      }
    }
    return waiting;
  }

  // Does not check the order itself, so the piece must already be known to follow. An unknown
  // chunk gets a new front with both counts at zero.
  void PendingChunkPieces::append(qint64 chunkIndex, const char *bytes, int count) {
    Front &front = m_fronts[chunkIndex];
    front.waitingBytes += count;
    // Pieces that lie one after another in memory (a band-sequential line
    // after the one before it in the same slab) go as one.
    if (!front.waiting.empty()) {
      iovec &last = front.waiting.back();
      if (static_cast<const char *>(last.iov_base) + last.iov_len == bytes) {
        last.iov_len += size_t(count);
        return;
      }
    }
    front.waiting.push_back(iovec{const_cast<char *>(bytes), size_t(count)});
  }

  int PendingChunkPieces::storedBytes(qint64 chunkIndex) const {
    return m_fronts.value(chunkIndex).storedBytes;
  }

  int PendingChunkPieces::waitingBytes(qint64 chunkIndex) const {
    return m_fronts.value(chunkIndex).waitingBytes;
  }

  const std::vector<iovec> &PendingChunkPieces::waitingPieces(qint64 chunkIndex) const {
    // Shared empty list, so that the returned reference stays valid for a chunk that is not held.
    static const std::vector<iovec> none;
    const auto front = m_fronts.constFind(chunkIndex);
    return front == m_fronts.constEnd() ? none : front->waiting;
  }

  void PendingChunkPieces::markStored(qint64 chunkIndex) {
    const auto front = m_fronts.find(chunkIndex);
    if (front == m_fronts.end()) {
      return;
    }
    // The entry stays after its pieces are cleared; otherwise follows would accept offset 0 again
    // instead of the next byte.
    front->storedBytes += front->waitingBytes;
    front->waitingBytes = 0;
    front->waiting.clear();
  }

  void PendingChunkPieces::forget(qint64 chunkIndex) {
    m_fronts.remove(chunkIndex);
  }
}
