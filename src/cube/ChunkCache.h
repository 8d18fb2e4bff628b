#ifndef ChunkCache_h
#define ChunkCache_h

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>
#include <memory>

namespace Tavi {
  class RawCubeChunk;

  /**
   * The chunks of one cube held in memory, by chunk number, and the memory
   * they are made of.
   *
   * Ownership: the cache owns every chunk inserted into it until the chunk
   * is taken out again; whoever takes it owns it and hands it back to
   * `release` (which keeps its memory for the next chunk) or deletes it. A
   * chunk pointer handed out by `find` or `chunks` is valid only while the
   * chunk stays in the cache.
   *
   * It also remembers the chunks of the last whole line read or written, so
   * that the next line of a pass skips the chunk search. Every removal of a
   * chunk forgets that list, so that it can never name a chunk that left the
   * cache.
   *
   * It has no lock: the I/O handler touches it only from the thread that
   * holds the data file mutex (the caller's, or the background writer's).
   */
  class ChunkCache {
    public:
      ChunkCache();
      //! Deletes the chunks still held, unwritten; their memory goes to the process-wide store.
      ~ChunkCache();

      RawCubeChunk *find(qint64 index) const;
      bool holds(qint64 index) const {
        return m_chunks.count(index) > 0;
      }
      //! Takes ownership; no chunk of that number may be held already.
      void insert(qint64 index, std::unique_ptr<RawCubeChunk> chunk);
      //! Takes the chunk out of the cache, which no longer owns it.
      std::unique_ptr<RawCubeChunk> take(qint64 index);

      int size() const {
        return int(m_chunks.size());
      }
      bool isEmpty() const {
        return m_chunks.empty();
      }
      qint64 firstIndex() const {
        return m_chunks.begin()->first;
      }
      //! The held chunks in ascending chunk number.
      QList<RawCubeChunk *> chunks() const;
      qint64 bytesHeld() const;

      //! The chunks of the last whole line, or an empty list.
      const QList<RawCubeChunk *> &lastLineChunks() const {
        return m_lastLine;
      }
      void rememberLastLine(const QList<RawCubeChunk *> &chunks) {
        m_lastLine = chunks;
      }

      /**
       * Bytes for a new chunk, reusing those of a released chunk where one
       * of that size is kept; the contents are not set. What names the
       * chunk in the I/O error raised when no memory is left.
       */
      QByteArray bytesFor(int size, const QString &what);
      /**
       * Deletes a chunk taken out of the cache and keeps its memory: up to
       * keptChunks chunks' worth here (a pass by lines frees one row of
       * chunks and loads the next), large blocks beyond that in the
       * process-wide store.
       */
      void release(std::unique_ptr<RawCubeChunk> chunk, qint64 keptChunks);

    private:
      ChunkCache(const ChunkCache &) = delete;
      ChunkCache &operator=(const ChunkCache &) = delete;

      std::map<qint64, std::unique_ptr<RawCubeChunk>> m_chunks;
      QList<RawCubeChunk *> m_lastLine;
      QList<QByteArray> m_spareBytes;
  };
}

#endif
