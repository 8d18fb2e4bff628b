#ifndef ChunkReadAhead_h
#define ChunkReadAhead_h

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace Tavi {
  /**
   * Reads the next parts of large chunks on a thread of its own while the
   * caller converts the parts before them. A pass by lines over a cube that
   * is only read then finds each part of its chunks in memory when it gets
   * there, instead of waiting for the file's bytes itself.
   *
   * It keeps at most one read per chunk. A read whose turn has not come when
   * the caller needs its bytes is withdrawn, and a read that fails only says
   * so: the caller reads those bytes itself, with the errors of its own path.
   * The memory a read fills is the caller's and must stay in place until the
   * read is taken or forgotten.
   */
  class ChunkReadAhead {
    public:
      //! Reads count bytes of a chunk from its byte offset on into the memory given; says whether all came.
      using Reader = std::function<bool(qint64 chunkIndex, int offset, char *into, int count)>;

      explicit ChunkReadAhead(Reader reader);
      //! Waits for the read under way and ends the thread; reads not yet begun are dropped.
      ~ChunkReadAhead();

      //! Asks for count bytes of the chunk from offset on, unless the chunk has a read already.
      void start(qint64 chunkIndex, int offset, char *into, int count);
      //! Bytes of the chunk ready from offset on (0 if none were read there), waiting for a read under way.
      int take(qint64 chunkIndex, int offset);
      //! Drops the chunk's read, waiting for it if it is under way.
      void forget(qint64 chunkIndex);

    private:
      enum class State { Waiting, Reading, Read, Failed };

      struct Request {
        qint64 chunkIndex;
        int offset;
        char *into;
        int count;
        State state;
      };

      ChunkReadAhead(const ChunkReadAhead &) = delete;
      ChunkReadAhead &operator=(const ChunkReadAhead &) = delete;

      void work();
      std::list<Request>::iterator find(qint64 chunkIndex);
      //! The chunk's request once no read of it is under way, or the end.
      std::list<Request>::iterator settled(std::unique_lock<std::mutex> &lock, qint64 chunkIndex);

      Reader m_reader;
      std::mutex m_mutex;
      std::condition_variable m_changed;
      std::list<Request> m_requests;
      bool m_stopping;
      //! Started with the first request.
      std::thread m_worker;
  };
}

#endif
