#ifndef BackgroundWriteBack_h
#define BackgroundWriteBack_h

#include <condition_variable>
#include <mutex>
#include <thread>

#include <QtGlobal>

#include <sys/types.h>

namespace Tavi {
  /**
   * Starts the write-back of a file that a writer of its own (an image
   * library, a file stream) fills from its start on, while it fills it:
   * a thread looks at the file's size now and then and hands what it grew
   * by to a WriteBackSchedule. For writers that cannot say what they wrote;
   * one that can tells a WriteBackSchedule itself.
   *
   * Invariants:
   * - The descriptor is the caller's; it must stay open until stop() has
   *   returned (the destructor stops too). The thread only reads the
   *   file's size and starts its write-back: it changes no byte and moves
   *   no file position.
   * - The thread blocks every signal, so a signal meant for the program is
   *   handled on the program's own threads, and one that is held there
   *   stays held.
   * - The owner's thread starts and stops it. In a child forked meanwhile
   *   there is no such thread, and stopping forgets it.
   */
  class BackgroundWriteBack {
    public:
      explicit BackgroundWriteBack(int descriptor);
      ~BackgroundWriteBack();

      BackgroundWriteBack(const BackgroundWriteBack &) = delete;
      BackgroundWriteBack &operator=(const BackgroundWriteBack &) = delete;

      //! Ends the thread; what it started goes on in the kernel.
      void stop();

    private:
      void watch();

      int m_descriptor;
      pid_t m_process;
      std::mutex m_mutex;
      std::condition_variable m_stopping;
      //! Set under the mutex by stop().
      bool m_stopped;
      std::thread m_thread;
  };
}

#endif
