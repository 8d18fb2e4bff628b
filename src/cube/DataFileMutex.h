#ifndef DataFileMutex_h
#define DataFileMutex_h

#include <condition_variable>
#include <mutex>

namespace Tavi {
  /**
   * The lock that serialises all access to a cube's data file. It is a binary
   * semaphore rather than a mutex because the background writer takes it in
   * the caller's thread and releases it in its own when its batch is done.
   * It is not recursive.
   */
  class DataFileMutex {
    public:
      DataFileMutex();

      void lock();
      //! Takes the lock when it is free; never waits.
      bool tryLock();
      void unlock();

    private:
      DataFileMutex(const DataFileMutex &) = delete;
      DataFileMutex &operator=(const DataFileMutex &) = delete;

      std::mutex m_guard;
      std::condition_variable m_released;
      bool m_locked;
  };
}

#endif
