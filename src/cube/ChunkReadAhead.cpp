/*
 * Runs a worker thread over a list of read requests shared with the callers under one mutex.
 * start() queues a request, work() carries it from Waiting through Reading to Read or Failed, and
 * take() or forget() removes it. One condition variable announces both new requests and finished
 * reads, so a waiter looks at the list again on waking.
 */
#include "ChunkReadAhead.h"

#include <algorithm>
#include <utility>

namespace Tavi {
  ChunkReadAhead::ChunkReadAhead(Reader reader) : m_reader(std::move(reader)), m_stopping(false) {
  }

  ChunkReadAhead::~ChunkReadAhead() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Set under the mutex, or the worker could test the flag, miss the notification and then
      // sleep for good, leaving join() waiting.
      m_stopping = true;
    }
    m_changed.notify_all();
    if (m_worker.joinable()) {
      m_worker.join();
    }
  }

  void ChunkReadAhead::start(qint64 chunkIndex, int offset, char *into, int count) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (count <= 0 || find(chunkIndex) != m_requests.end()) {
        return;
      }
      m_requests.push_back(Request{chunkIndex, offset, into, count, State::Waiting});
      if (!m_worker.joinable()) {
        m_worker = std::thread(&ChunkReadAhead::work, this);
      }
    }
    m_changed.notify_all();
  }

  int ChunkReadAhead::take(qint64 chunkIndex, int offset) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto request = settled(lock, chunkIndex);
    if (request == m_requests.end()) {
      return 0;
    }
    const bool ready = request->state == State::Read && request->offset == offset;
    const int count = ready ? request->count : 0;
    // Removed whatever the outcome: a read still waiting, failed or made at another offset gives 0
    // and is gone.
    m_requests.erase(request);
    return count;
  }

  void ChunkReadAhead::forget(qint64 chunkIndex) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto request = settled(lock, chunkIndex);
    if (request != m_requests.end()) {
      m_requests.erase(request);
    }
  }

  std::list<ChunkReadAhead::Request>::iterator ChunkReadAhead::find(qint64 chunkIndex) {
    return std::find_if(m_requests.begin(), m_requests.end(),
                        [chunkIndex](const Request &request) {
                          return request.chunkIndex == chunkIndex;
                        });
  }

  std::list<ChunkReadAhead::Request>::iterator ChunkReadAhead::settled(
      std::unique_lock<std::mutex> &lock, qint64 chunkIndex) {
    auto request = find(chunkIndex);
    while (request != m_requests.end() && request->state == State::Reading) {
      m_changed.wait(lock);
      // The wait let go of the mutex, so another caller may have erased the request and left the
      // old iterator dangling.
      request = find(chunkIndex);
    }
    return request;
  }

  void ChunkReadAhead::work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
      auto next = std::find_if(m_requests.begin(), m_requests.end(), [](const Request &request) {
        return request.state == State::Waiting;
      });
      if (next == m_requests.end()) {
        m_changed.wait(lock);
        continue;
      }
      // Reading keeps take() and forget() from erasing the request, so next stays valid while the
      // mutex is released for the read.
      next->state = State::Reading;
      const Request request = *next;
      lock.unlock();
      bool read = false;
      // An exception leaving the thread's function would end the program.
      try {
        read = m_reader(request.chunkIndex, request.offset, request.into, request.count);
      }
      catch (...) {
        // Failed, as a read that says so: the caller reads those bytes itself.
      }
      lock.lock();
      // The list's elements stay in place while others come and go.
      next->state = read ? State::Read : State::Failed;
      m_changed.notify_all();
    }
  }
}
