#ifndef DataFileLock_h
#define DataFileLock_h

#include "DataFileMutex.h"

namespace Tavi {
  //! Holds a cube's data file mutex for one scope, or until released; a null mutex holds nothing.
  class DataFileLock {
    public:
      explicit DataFileLock(DataFileMutex *mutex) : m_mutex(mutex) {
        if (m_mutex) {
          m_mutex->lock();
        }
      }
      ~DataFileLock() {
        release();
      }

      void release() {
        if (m_mutex) {
          m_mutex->unlock();
          m_mutex = nullptr;
        }
      }

    private:
      DataFileLock(const DataFileLock &) = delete;
      DataFileLock &operator=(const DataFileLock &) = delete;

      DataFileMutex *m_mutex;
  };
}

#endif
