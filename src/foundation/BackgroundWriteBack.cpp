#include "BackgroundWriteBack.h"

#include <algorithm>
#include <chrono>

#include <csignal>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "WriteBackSchedule.h"

namespace Tavi {
  namespace {
    /*
     * How often the size is looked at: often enough that a writer of a
     * gigabyte a second gathers about a step between looks, less often
     * while the file does not grow (an encoder that writes only at its end).
     */
    const std::chrono::milliseconds firstLook(10);
    const std::chrono::milliseconds longestWait(200);

    qint64 sizeOf(int descriptor) {
      struct stat status;
      return ::fstat(descriptor, &status) == 0 ? qint64(status.st_size) : -1;
    }
  }


  BackgroundWriteBack::BackgroundWriteBack(int descriptor)
      : m_descriptor(descriptor), m_process(::getpid()), m_stopped(false) {
    // Made with every signal blocked, which the thread inherits from its first instruction on.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
      m_thread = std::thread(&BackgroundWriteBack::watch, this);
    }
    catch (...) {
      // No thread to be had: the file is written back by its sync alone.
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }


  BackgroundWriteBack::~BackgroundWriteBack() {
    stop();
  }


  void BackgroundWriteBack::stop() {
    if (!m_thread.joinable()) {
      return;
    }
    if (::getpid() != m_process) {
      m_thread.detach();
      return;
    }
    {
      std::lock_guard<std::mutex> locker(m_mutex);
      m_stopped = true;
    }
    m_stopping.notify_one();
    m_thread.join();
  }


  void BackgroundWriteBack::watch() {
    WriteBackSchedule schedule(m_descriptor);
    qint64 seen = 0;
    std::chrono::milliseconds wait = firstLook;
    std::unique_lock<std::mutex> locker(m_mutex);
    while (!m_stopping.wait_for(locker, wait, [this] { return m_stopped; })) {
      const qint64 size = sizeOf(m_descriptor);
      if (size > seen) {
        schedule.written(seen, size - seen);
        seen = size;
        wait = firstLook;
      }
      else {
        wait = std::min(wait * 2, longestWait);
      }
    }
  }
}
