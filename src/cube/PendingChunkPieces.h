#ifndef PendingChunkPieces_h
#define PendingChunkPieces_h

#include <sys/uio.h>

#include <QHash>
#include <QList>

#include <vector>

namespace Tavi {
  /**
   * The chunks of a new cube that the background writer stores straight from
   * its queue, bypassing the chunk cache: whole lines written in order into a
   * chunk never loaded are gathered as pieces of the queued copies and go to
   * the file in a few calls. For each such chunk it keeps how far its front
   * already stands in the file and which pieces, next in line, still wait in
   * the queue's memory; the rest of the chunk is Null.
   *
   * It holds no bytes of its own: its owner stores the waiting pieces before
   * their copies are reused, and loads a chunk back into the cache (its front
   * read back, the waiting pieces placed after it) when it is asked for in
   * any other way.
   */
  class PendingChunkPieces {
    public:
      //! Whether a piece at this byte offset of the chunk would follow on from its front.
      bool follows(qint64 chunkIndex, int offset) const;
      //! Whether the chunk is kept here (its front stored or waiting).
      bool holds(qint64 chunkIndex) const;
      QList<qint64> chunks() const;
      //! The chunks with pieces waiting.
      QList<qint64> waitingChunks() const;

      //! Adds the next count bytes of the chunk, which stay at bytes until stored.
      void append(qint64 chunkIndex, const char *bytes, int count);

      //! Bytes of the chunk's front that stand in the file.
      int storedBytes(qint64 chunkIndex) const;
      //! Bytes waiting, right after the stored ones.
      int waitingBytes(qint64 chunkIndex) const;
      const std::vector<iovec> &waitingPieces(qint64 chunkIndex) const;
      //! The waiting pieces now stand in the file, after the stored front.
      void markStored(qint64 chunkIndex);
      void forget(qint64 chunkIndex);

    private:
      struct Front {
        int storedBytes = 0;
        int waitingBytes = 0;
        std::vector<iovec> waiting;
      };

      QHash<qint64, Front> m_fronts;
  };
}

#endif
