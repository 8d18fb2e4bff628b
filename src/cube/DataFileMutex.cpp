/*
 * A short-held mutex guards only the flag, so the thread that clears the flag need not be the one
 * that set it.
 */
#include "DataFileMutex.h"

namespace Tavi {
  DataFileMutex::DataFileMutex() : m_locked(false) {
  }

  void DataFileMutex::lock() {
    std::unique_lock<std::mutex> guard(m_guard);
    // The predicate also covers spurious wakeups.
    m_released.wait(guard, [this] { return !m_locked; });
    m_locked = true;
  }

  bool DataFileMutex::tryLock() {
    std::lock_guard<std::mutex> guard(m_guard);
    if (m_locked) {
      return false;
    }
    m_locked = true;
    return true;
  }

  void DataFileMutex::unlock() {
    {
      std::lock_guard<std::mutex> guard(m_guard);
      m_locked = false;
    }
    m_released.notify_one();
  }
}
